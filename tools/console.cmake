# screen_probe: the terminal back end on its own, for checking a terminal and for e2e tests.
add_executable(screen_probe ${CMAKE_CURRENT_LIST_DIR}/screen_probe.cpp)
target_link_libraries(screen_probe PRIVATE qlm_screen qlm_console_terminal)

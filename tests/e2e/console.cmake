# The tmux driver every end-to-end test uses, and the terminal back end's own test with
# screen_probe.
add_library(qlm_tmux_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/tmux_driver.cpp)
target_include_directories(qlm_tmux_driver PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qlm_tmux_driver PUBLIC qlm_options)

qlm_test(test_e2e_console SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_e2e_test.cpp LIBS qlm_tmux_driver)
target_compile_definitions(test_e2e_console PRIVATE SCREEN_PROBE="$<TARGET_FILE:screen_probe>")
add_dependencies(test_e2e_console screen_probe)

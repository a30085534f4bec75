# holdlock [--flock | --posix] FILE SECONDS: a second process holding a write lock, for tests.
add_executable(holdlock ${CMAKE_CURRENT_LIST_DIR}/holdlock.cpp)
target_link_libraries(holdlock PRIVATE qlm_platform)
# qlm_dir_appender KIND FILE COUNT PAUSE_MS: the host appending to a DIR.QLM under its own locks.
add_executable(qlm_dir_appender ${CMAKE_CURRENT_LIST_DIR}/dir_appender.cpp)
target_link_libraries(qlm_dir_appender PRIVATE qlm_fileeditor qlm_screen qlm_console_headless)

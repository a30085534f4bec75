# The file list page of a 10,000-file area, and compaction and sort of a 65,535-entry DIR.QLM
# beside a plain copy of the same file. Run: build/bench/directory_bench
add_executable(directory_bench ${CMAKE_CURRENT_SOURCE_DIR}/directory_bench.cpp)
target_link_libraries(directory_bench PRIVATE qlm_fileeditor qlm_screen qlm_console_headless)

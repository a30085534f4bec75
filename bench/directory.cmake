# The file list page of a 10,000-file area, and F7 and compaction of an area of 65,535 entries
# with their files beside cp of its DIR.QLM. Run: build/bench/directory_bench [ROUNDS]
add_executable(directory_bench ${CMAKE_CURRENT_SOURCE_DIR}/directory_bench.cpp)
target_link_libraries(directory_bench PRIVATE qlm_fileeditor qlm_screen qlm_console_headless)

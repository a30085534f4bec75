# qlmtool pack and sort of a 65,535-entry DIR.QLM beside cp of the same file (goals 2x and 5x),
# and import of 1,000 files with archives. Run: build/bench/upkeep_bench
add_executable(upkeep_bench ${CMAKE_CURRENT_LIST_DIR}/upkeep_bench.cpp)
target_link_libraries(upkeep_bench PRIVATE qlm_fileeditor qlm_screen qlm_console_headless)
target_compile_definitions(upkeep_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(upkeep_bench qlmtool)

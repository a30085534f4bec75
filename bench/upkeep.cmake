# qlmtool pack and sort of a 65,535-entry DIR.QLM with its files beside cp and the durable copy
# of the same file, and import of 1,000 files with archives. Run: build/bench/upkeep_bench
# [ROUNDS]; QLM_BENCH_QLMTOOL=PATH measures another qlmtool.
add_executable(upkeep_bench ${CMAKE_CURRENT_LIST_DIR}/upkeep_bench.cpp)
# Only records: the bench times qlmtool as a process.
target_link_libraries(upkeep_bench PRIVATE qlm_records)
target_compile_definitions(upkeep_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(upkeep_bench qlmtool)

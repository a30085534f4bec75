# qlmtool catalog, slist, bulletins, dupes and check as whole processes on a host of 50 areas x
# 1,000 entries with their files and 32,767 users, each beside its peers (cp and the durable copy
# of what it writes, a C-locale sort, reading and a stat of every file), and the peak memory of
# each. Run: build/bench/qlmtool_bench [ROUNDS]
add_executable(qlmtool_bench ${CMAKE_CURRENT_LIST_DIR}/qlmtool_bench.cpp)
target_link_libraries(qlmtool_bench PRIVATE qlm_records)
target_compile_definitions(qlmtool_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(qlmtool_bench qlmtool)

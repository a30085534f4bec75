# qlmtool catalog, slist and check as whole processes on a host of 50 areas x 1,000 entries
# with their files and 32,767 users, each beside its peer (cp, sort, reading and a stat of
# every file). Run: build/bench/qlmtool_bench [ROUNDS]
add_executable(qlmtool_bench ${CMAKE_CURRENT_LIST_DIR}/qlmtool_bench.cpp)
target_link_libraries(qlmtool_bench PRIVATE qlm_fileeditor qlm_usereditor qlm_screen
                      qlm_console_headless)
target_compile_definitions(qlmtool_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(qlmtool_bench qlmtool)

# qlmtool check on a host of 50 areas with 1000 entries each and 32,767 users.
# Run: build/bench/qlmtool_check_bench (target: under 1 second).
add_executable(qlmtool_check_bench ${CMAKE_CURRENT_LIST_DIR}/qlmtool_check_bench.cpp)
target_link_libraries(qlmtool_check_bench PRIVATE qlm_fileeditor qlm_usereditor qlm_screen
                      qlm_console_headless)
target_compile_definitions(qlmtool_check_bench PRIVATE
                           QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(qlmtool_check_bench qlmtool)

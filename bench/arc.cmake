# ARC extraction as whole processes: qlmtool arc extract beside arc x and nomarch on archives
# that arc makes in the set-up. Run: build/bench/arc_extract_bench [ROUNDS]
add_executable(arc_extract_bench ${CMAKE_CURRENT_LIST_DIR}/arc_extract_bench.cpp)
target_compile_definitions(arc_extract_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(arc_extract_bench qlmtool)

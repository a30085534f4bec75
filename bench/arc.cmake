# ARC extraction as whole processes: qlmtool arc extract beside arc x and nomarch on archives
# that arc makes in the set-up. Run: build/bench/arc_extract_bench [ROUNDS]
add_executable(arc_extract_bench ${CMAKE_CURRENT_LIST_DIR}/arc_extract_bench.cpp)
# Only the tree as include root and the warnings: the bench times qlmtool as a process.
target_include_directories(arc_extract_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(arc_extract_bench PRIVATE qlm_options)
target_compile_definitions(arc_extract_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(arc_extract_bench qlmtool)

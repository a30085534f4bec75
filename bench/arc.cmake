# ARC extraction as whole processes: qlmtool arc extract beside arc x and nomarch on archives
# that arc makes in the set-up, and the test encoder for the methods arc does not write.
# Run: build/bench/arc_extract_bench [ROUNDS]
add_executable(arc_extract_bench ${CMAKE_CURRENT_LIST_DIR}/arc_extract_bench.cpp)
target_include_directories(arc_extract_bench PRIVATE ${PROJECT_SOURCE_DIR})
# The bench times qlmtool as a process; of the code it links only the test encoder.
target_link_libraries(arc_extract_bench PRIVATE qlm_arc_testlib qlm_options)
target_compile_definitions(arc_extract_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(arc_extract_bench qlmtool)

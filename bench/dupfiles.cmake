# qlmtool dupfiles on 50 areas of 1,000 files with their copies, its peak resident size beside
# the goal of 25 MB. Run: build/bench/dupfiles_bench
add_executable(dupfiles_bench ${CMAKE_CURRENT_LIST_DIR}/dupfiles_bench.cpp)
target_link_libraries(dupfiles_bench PRIVATE qlm_records)
target_compile_definitions(dupfiles_bench PRIVATE QLMTOOL_PATH="$<TARGET_FILE:qlmtool>")
add_dependencies(dupfiles_bench qlmtool)

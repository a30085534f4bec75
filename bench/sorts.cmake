# Sort benchmarks: each prints its time beside std::sort on the same items, and the ratio.
add_executable(bench_sort_items ${CMAKE_CURRENT_LIST_DIR}/sort_items_bench.cpp)
target_link_libraries(bench_sort_items PRIVATE qlm_screen qlm_platform)
add_executable(bench_sort_paged ${CMAKE_CURRENT_LIST_DIR}/sort_paged_bench.cpp)
target_link_libraries(bench_sort_paged PRIVATE qlm_screen qlm_platform)

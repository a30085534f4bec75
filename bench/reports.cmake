# The user editor reports: the duplicate report against the pairwise reference, and SList.qlm
# in memory and spilled, for a full user file. Run: build/bench/reports_bench
add_executable(reports_bench ${CMAKE_CURRENT_SOURCE_DIR}/reports_bench.cpp)
target_link_libraries(reports_bench PRIVATE qlm_usereditor qlm_screen qlm_console_headless)

# Extraction of a ~20 MB archive (members crunched with method 8 and squashed with method 9 by
# arc) beside nomarch and arc extracting the same archive. Run: build/bench/arc_extract_bench
add_executable(arc_extract_bench ${CMAKE_CURRENT_LIST_DIR}/arc_extract_bench.cpp)
target_link_libraries(arc_extract_bench PRIVATE qlm_fileeditor qlm_screen qlm_console_headless)

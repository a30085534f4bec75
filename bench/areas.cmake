# The download catalog of 50 areas with 1000 entries each, beside writing the same bytes with one
# buffered write. Run: build/bench/areas_catalog_bench
add_executable(areas_catalog_bench ${CMAKE_CURRENT_LIST_DIR}/areas_catalog_bench.cpp)
target_link_libraries(areas_catalog_bench PRIVATE qlm_fileeditor qlm_screen qlm_console_headless)

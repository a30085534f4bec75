# qlm_demo_areas: appends area and file records for the demo host directory.
add_executable(qlm_demo_areas ${CMAKE_CURRENT_LIST_DIR}/demo_area_records.cpp)
target_link_libraries(qlm_demo_areas PRIVATE qlm_fileeditor qlm_screen qlm_console_headless)

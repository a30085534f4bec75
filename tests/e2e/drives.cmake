# The three programs refuse a bad QLM_DRIVES or a home on no drive before anything starts.
qlm_test(drive_table_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/drive_table_e2e.cpp LIBS qlm_e2e_demo)
add_dependencies(drive_table_e2e qlmfe qlmue qlmtool)
target_compile_definitions(drive_table_e2e PRIVATE QLMFE="$<TARGET_FILE:qlmfe>"
                           QLMUE="$<TARGET_FILE:qlmue>" QLMTOOL="$<TARGET_FILE:qlmtool>")

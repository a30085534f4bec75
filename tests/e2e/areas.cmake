# qlmfe in tmux on a scratch host directory: the area list, picker, help, catalog and exit.
qlm_test(qlmfe_areas_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/qlmfe_areas_e2e.cpp LIBS qlm_e2e_demo)
add_dependencies(qlmfe_areas_e2e qlmfe)
target_compile_definitions(qlmfe_areas_e2e PRIVATE QLMFE_PROGRAM="$<TARGET_FILE:qlmfe>")

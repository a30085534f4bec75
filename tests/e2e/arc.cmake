# qlmfe in tmux on the demo areas: F9 on an archive, PgDn, extract one member, READ a text
# member, MAKE a new archive, and the files on disk.
qlm_test(qlmfe_arc_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/arc_menu_e2e.cpp LIBS qlm_e2e_demo)
add_dependencies(qlmfe_arc_e2e qlmfe qlm_demo_areas)
target_compile_definitions(qlmfe_arc_e2e PRIVATE
  QLMFE_PROGRAM="$<TARGET_FILE:qlmfe>" QLM_SOURCE="${CMAKE_SOURCE_DIR}"
  QLM_BUILD_TREE="${CMAKE_BINARY_DIR}")

# qlmfe in tmux showing an area while qlmtool's upkeep tries it: refused until the list is left.
qlm_test(qlmtool_upkeep_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/qlmtool_upkeep_e2e.cpp
  LIBS qlm_fileeditor qlm_e2e_demo)
add_dependencies(qlmtool_upkeep_e2e qlmfe qlmtool qlm_demo_areas)
target_compile_definitions(qlmtool_upkeep_e2e PRIVATE
  QLMFE_PROGRAM="$<TARGET_FILE:qlmfe>" QLMTOOL_PROGRAM="$<TARGET_FILE:qlmtool>")

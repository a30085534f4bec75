# qlmfe in tmux on the demo's CD-ROM area (its DIR.QLM and files read-only): the area shown
# read-only, a refused key, a copy out of it, READ of an archive member, and nothing written.
qlm_test(qlmfe_cdrom_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/qlmfe_cdrom_e2e.cpp LIBS qlm_e2e_demo)
add_dependencies(qlmfe_cdrom_e2e qlmfe qlm_demo_areas)
target_compile_definitions(qlmfe_cdrom_e2e PRIVATE
  QLMFE_PROGRAM="$<TARGET_FILE:qlmfe>" QLM_SOURCE="${CMAKE_SOURCE_DIR}"
  QLM_BUILD_TREE="${CMAKE_BINARY_DIR}")

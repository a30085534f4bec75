# qlmfe in tmux on the demo areas: page and jump, move, delete with the file, sort, F10.
qlm_test(qlmfe_directory_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/qlmfe_directory_e2e.cpp
  LIBS qlm_fileeditor qlm_e2e_demo)
add_dependencies(qlmfe_directory_e2e qlmfe qlm_demo_areas)
target_compile_definitions(qlmfe_directory_e2e PRIVATE
  QLMFE_PROGRAM="$<TARGET_FILE:qlmfe>" QLM_SOURCE="${CMAKE_SOURCE_DIR}"
  QLM_BUILD_TREE="${CMAKE_BINARY_DIR}")

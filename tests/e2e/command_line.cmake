# The three programs' options, usage errors and the missing terminal, as a shell runs them.
qlm_test(command_line_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_e2e.cpp
         LIBS qlm_e2e_demo)
add_dependencies(command_line_e2e qlmfe qlmue qlmtool)
target_compile_definitions(command_line_e2e PRIVATE
  QLMFE="$<TARGET_FILE:qlmfe>" QLMUE="$<TARGET_FILE:qlmue>" QLMTOOL="$<TARGET_FILE:qlmtool>"
  QLM_PROJECT_VERSION="${PROJECT_VERSION}")

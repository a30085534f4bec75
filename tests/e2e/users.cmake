# qlmue in tmux on the demo user file: layouts, D on disk, an edit, a global change, the lock.
qlm_test(qlmue_users_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/qlmue_users_e2e.cpp LIBS qlm_e2e_demo)
add_dependencies(qlmue_users_e2e qlmue qlm_demo_users holdlock)
target_compile_definitions(qlmue_users_e2e PRIVATE QLM_SOURCE="${CMAKE_SOURCE_DIR}"
                           QLM_BUILD_TREE="${CMAKE_BINARY_DIR}")

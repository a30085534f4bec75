# qlmue in tmux on the demo user file: the three bulletins, the duplicate report and the sorted
# list with the program's exit, and the wait on a list held by another process.
qlm_test(qlmue_reports_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/qlmue_reports_e2e.cpp
         LIBS qlm_e2e_demo qlm_usereditor)
add_dependencies(qlmue_reports_e2e qlmue qlm_demo_users holdlock)
target_compile_definitions(qlmue_reports_e2e PRIVATE QLMUE="$<TARGET_FILE:qlmue>"
                           HOLDLOCK="$<TARGET_FILE:holdlock>")

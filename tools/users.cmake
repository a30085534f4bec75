# qlm_demo_users writes the demo host's USERLIST.QLM; qlm_userfile_churn plays the host
# rewriting it under the lock, for the concurrency tests.
add_executable(qlm_demo_users ${CMAKE_CURRENT_LIST_DIR}/demo_users.cpp)
target_link_libraries(qlm_demo_users PRIVATE qlm_usereditor qlm_screen qlm_console_headless)
add_executable(qlm_userfile_churn ${CMAKE_CURRENT_LIST_DIR}/userfile_churn.cpp)
target_link_libraries(qlm_userfile_churn PRIVATE qlm_usereditor qlm_screen qlm_console_headless)

# Scratch demo hosts shared by the end-to-end tests of both programs.
add_library(qlm_e2e_demo STATIC ${CMAKE_CURRENT_LIST_DIR}/demo_host.cpp)
target_link_libraries(qlm_e2e_demo PUBLIC qlm_tmux_driver qlm_test_support)

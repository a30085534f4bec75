# Bytes the terminal back end sends per flush, on a pseudo-terminal. Run: build/bench/console_bench
add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
target_link_libraries(console_bench PRIVATE qlm_screen qlm_console_terminal util)

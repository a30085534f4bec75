# The user maintenance screens on a full user file: paging the list, a name search that passes
# every record, a global change and single-record saves. Run: build/bench/users_bench
add_executable(users_bench ${CMAKE_CURRENT_SOURCE_DIR}/users_bench.cpp)
target_link_libraries(users_bench PRIVATE qlm_usereditor qlm_screen qlm_console_headless)

# holdlock FILE SECONDS: a second process holding the user file's write lock, for tests.
add_executable(holdlock ${CMAKE_CURRENT_LIST_DIR}/holdlock.cpp)
target_link_libraries(holdlock PRIVATE qlm_platform)

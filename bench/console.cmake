# Bytes and write calls the terminal back end sends for a bar move and a page turn in qlmue's
# user list, on a pseudo-terminal read by libvterm. Run: build/bench/console_bench [ROUNDS]
find_library(VTERM_LIBRARY vterm)
if(VTERM_LIBRARY)
  add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
  target_link_libraries(console_bench PRIVATE qlm_usereditor qlm_screen qlm_console_headless
                        ${VTERM_LIBRARY} util)
  target_compile_definitions(console_bench PRIVATE QLMUE_PATH="$<TARGET_FILE:qlmue>")
  add_dependencies(console_bench qlmue)
endif()

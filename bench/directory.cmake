# The file list page of a 10,000-file area, and F7 and compaction of an area of 65,535 entries
# with their files done by qlmfe on a pseudo-terminal (read by libvterm), beside cp and the
# durable copy of its DIR.QLM. Run: build/bench/directory_bench [ROUNDS]; QLM_BENCH_QLMFE=PATH
# measures another qlmfe.
find_library(VTERM_LIBRARY vterm)
if(VTERM_LIBRARY)
  add_executable(directory_bench ${CMAKE_CURRENT_SOURCE_DIR}/directory_bench.cpp)
  target_link_libraries(directory_bench PRIVATE qlm_fileeditor qlm_screen qlm_console_headless
                        ${VTERM_LIBRARY} util)
  target_compile_definitions(directory_bench PRIVATE QLMFE_PATH="$<TARGET_FILE:qlmfe>")
  add_dependencies(directory_bench qlmfe)
endif()

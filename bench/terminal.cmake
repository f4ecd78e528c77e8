# Terminal benchmarks: the emulator's parser on a large mixed stream.
find_package(benchmark REQUIRED)
dash_program(terminal_parser_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal/ParserBench.cpp
  LIBS terminal_emulator benchmark::benchmark)

# The window's drawing from a pseudo-terminal peer and a full redraw (run
# under xvfb-run).
dash_program(terminal_draw_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal/DrawBench.cpp
  LIBS terminal_windows benchmark::benchmark)

# serivue against xterm on a 10 MiB stream of text, each on a pseudo-terminal
# (run under xvfb-run; xterm is Debian's).
dash_program(terminal_cat_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal/CatBench.cpp)
target_compile_definitions(terminal_cat_bench PRIVATE SERIVUE_PROGRAM="$<TARGET_FILE:serivue>")
add_dependencies(terminal_cat_bench serivue)

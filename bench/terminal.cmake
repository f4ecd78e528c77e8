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

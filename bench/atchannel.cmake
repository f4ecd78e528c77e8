# The AT channel's cost per exchange against the simulated modem.
find_package(benchmark REQUIRED)
dash_program(bench_atchannel SOURCES ${CMAKE_CURRENT_LIST_DIR}/AtChannelBench.cpp
  LIBS atchannel modemsim benchmark::benchmark)

# The message logic against the simulated modem: reading full storages
# ("ME" 512 and "SM" 256 messages) and a burst of 100 "+CMT:" each saved.
find_package(benchmark REQUIRED)
dash_program(bench_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/MessagesBench.cpp
  LIBS messages_exchange modemsim benchmark::benchmark)

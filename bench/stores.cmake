# Load and save of a full message store (4 folders x 500 messages) against a
# plain read and write of the same bytes. Run by hand from a release build:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDASH_BENCH=ON
#   cmake --build build/release --target stores_bench && build/release/bench/stores_bench
find_package(benchmark REQUIRED)
dash_program(stores_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StoresBench.cpp
  LIBS messages_store benchmark::benchmark)

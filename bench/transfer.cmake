# Terminal transfers: our XModem-1K and YModem-1K against lrzsz's own pairs
# on the same pseudo-terminals and relay.
dash_program(transfer_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/transfer/TransferBench.cpp
  LIBS terminal_transfer)

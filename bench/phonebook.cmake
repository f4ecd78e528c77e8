# The phonebook exchanges: a full device read against the simulated modem and
# an import of 500 contacts.
find_package(benchmark REQUIRED)
dash_program(bench_phonebook SOURCES ${CMAKE_CURRENT_LIST_DIR}/PhonebookBench.cpp
  LIBS phonebook_device phonebook_files modemsim_phonebook benchmark::benchmark)

# The message page's model: sorting the largest view by sender against a
# full phonebook.
find_package(benchmark REQUIRED)
dash_program(bench_smspage SOURCES ${CMAKE_CURRENT_LIST_DIR}/SmsPageBench.cpp
  LIBS messages_page phonebook_store benchmark::benchmark)

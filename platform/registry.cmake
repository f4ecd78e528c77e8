# The registry values the dashboard keeps, each with its Linux meaning: the
# autostart Run values as XDG autostart entries.
dash_library(platform_registry SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/registry/AutostartEntry.cpp
)
dash_test(platform_registry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/AutostartEntryTest.cpp
  LIBS platform_registry
  LABELS foundation)

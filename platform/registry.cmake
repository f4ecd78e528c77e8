# The registry values the dashboard reads and keeps, each with its Linux
# meaning: the autostart Run values as XDG autostart entries, the Windows
# version values from os-release.
dash_library(platform_registry SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/registry/AutostartEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry/OsRelease.cpp
  LIBS platform_base
)
dash_test(platform_registry_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AutostartEntryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/OsReleaseTest.cpp
  LIBS platform_registry
  LABELS foundation)

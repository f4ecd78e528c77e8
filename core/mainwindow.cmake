# The main window's logic without wx: the unsolicited-line parsers and the
# status row's rule.
dash_library(mainwindow_logic SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow/UnsolicitedLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow/StatusIndicators.cpp
  LIBS atchannel platform_base)

dash_test(mainwindow_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/tests/UnsolicitedLinesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/tests/StatusIndicatorsTest.cpp
  LIBS mainwindow_logic
  LABELS mainwindow)

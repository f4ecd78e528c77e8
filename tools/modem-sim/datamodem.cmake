# The simulated modem's dial-up data side on its AT port (a part of the
# program modem-sim kept in its own library).
dash_library(modemsim_data SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataModem.cpp
  LIBS modemsim)
target_link_libraries(modem-sim PRIVATE modemsim_data)

dash_test(modemsim_data_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DataModemTest.cpp
  LIBS modemsim_data platform_serial LABELS terminal TIMEOUT 120)

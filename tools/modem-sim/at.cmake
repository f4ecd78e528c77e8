# The simulated modem's AT side: library and program.
dash_library(modemsim SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AtModem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlServer.cpp
  LIBS platform_devices)
dash_program(modem-sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS modemsim)

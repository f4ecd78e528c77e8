# The simulated modem's AT side: library and program.
dash_library(modemsim SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AtModem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmsStorage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SmsPdu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimNetwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialupSim.cpp
  LIBS platform_devices)
dash_program(modem-sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS modemsim modemsim_qmi platform_cli)

dash_test(modemsim_at_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/AtModemTest.cpp
  LIBS modemsim platform_serial LABELS atchannel TIMEOUT 120)
if(TARGET modemsim_at_tests)
  add_dependencies(modemsim_at_tests modem-sim)
endif()

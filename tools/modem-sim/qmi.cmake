# The simulated modem's QMI side: a QMI device on a Unix socket or a
# pseudo-terminal speaking QMUX, CTL and the DMS, NAS and WDS requests.
dash_library(modemsim_qmi SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/qmi/QmiSimModem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qmi/QmiSimulator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qmi/QmiSimTraffic.cpp
  LIBS platform_qmidevice platform_devices
)

dash_program(qmi-sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/qmi/QmiSimMain.cpp LIBS modemsim_qmi platform_cli)

dash_test(modemsim_qmi_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/qmi/tests/QmiSimTest.cpp
  LIBS modemsim_qmi
  LABELS qmi
  TIMEOUT 120)

# With the message catalogue in the build: the catalogue through the whole
# QMI layer against the simulator.
if(TARGET qmi_messages)
  dash_test(modemsim_qmi_catalogue_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/qmi/tests/CatalogueSimTest.cpp
    LIBS qmi_messages modemsim_qmi
    LABELS qmi
    TIMEOUT 120)
endif()

dash_test(modemsim_qmi_session_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/qmi/tests/QmiSimSessionTest.cpp
  LIBS modemsim_qmi
  LABELS qmi
  TIMEOUT 120)

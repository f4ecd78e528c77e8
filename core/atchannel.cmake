# The AT command channel: the modem port on the serial layer, the response
# dispatcher, device detection and the modem initialisation logic.
dash_library(atchannel SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ModemPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtFramer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtDispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtAnswers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModemStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModemDetection.cpp
  LIBS platform_serial platform_devices platform_base core_settings)

dash_test(atchannel_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/AtFramerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/AtChannelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/AtAnswersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ModemStatusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ModemDetectionTest.cpp
  LIBS atchannel modemsim
  LABELS atchannel
  TIMEOUT 120)

# The start-up road's AT channel steps (core/startup/AtChannelSteps.cpp) are
# compiled into core_app, which is defined after this file: link the channel
# into it once the folder has been read.
cmake_language(DEFER CALL target_link_libraries core_app PUBLIC atchannel)

# The start-up road against the simulated modem (a window system is needed:
# run under xvfb-run).
dash_test(atchannel_gui_tests OWN_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/GuiTestMain.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/AtChannelRoadTest.cpp
  LIBS core_app modemsim
  LABELS atchannel gui)
if(TARGET atchannel_gui_tests)
  cmake_language(DEFER CALL add_dependencies atchannel_gui_tests lang_packs)
endif()

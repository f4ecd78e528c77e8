# The simulated modem's voice calls, voice privacy, SIM lock and PIN change
# and over-the-air activation, a part of the program modem-sim kept in its
# own library.
dash_library(modemsim_voice SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VoiceSim.cpp
  LIBS modemsim platform_base)
target_link_libraries(modem-sim PRIVATE modemsim_voice)

# The simulated modem's phonebooks ("ME" and "SM"), a part of the program
# modem-sim kept in its own library.
dash_library(modemsim_phonebook SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PhonebookSim.cpp
  LIBS modemsim platform_base)
target_link_libraries(modem-sim PRIVATE modemsim_phonebook)

dash_test(modemsim_phonebook_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PhonebookSimTest.cpp
  LIBS modemsim_phonebook LABELS phonebook)

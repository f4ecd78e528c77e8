# The dial-up stand-in: pppd started with our own command line, its log read
# back as dial states, the phone book in a private file of ours.
dash_library(platform_ras SOURCES ras/PppdArgs.cpp ras/PppdLog.cpp ras/EntryStore.cpp ras/PppdRas.cpp
  LIBS platform_base platform_crypto)
dash_test(platform_ras_tests SOURCES tests/PppdArgsTest.cpp tests/PppdRasTest.cpp LIBS platform_ras modemsim LABELS platform TIMEOUT 120)
# pppd's stand-in for tests where the kernel has no PPP.
if(DASH_TESTS)
  add_executable(fake-pppd tests/FakePppd.cpp)
  target_compile_options(fake-pppd PRIVATE ${DASH_WARNINGS})
  set_target_properties(fake-pppd PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  add_dependencies(platform_ras_tests fake-pppd)
endif()

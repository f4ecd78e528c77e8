# The dial-up stand-in: pppd started with our own command line.
dash_library(platform_ras SOURCES ras/PppdArgs.cpp)
dash_test(platform_ras_tests SOURCES tests/PppdArgsTest.cpp LIBS platform_ras LABELS platform)

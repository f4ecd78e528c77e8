# Private profile (INI) files with the Windows reading and writing rules.
dash_library(platform_profile SOURCES profile/IniFile.cpp LIBS platform_base)
dash_test(platform_profile_tests SOURCES tests/IniFileTest.cpp LIBS platform_profile LABELS foundation)

# Settings file, application password forms and the core's text helpers.
dash_library(core_settings SOURCES
  Settings.cpp
  TextUtils.cpp
  LIBS platform_base platform_profile platform_crypto
)

dash_test(core_settings_tests
  SOURCES tests/SettingsTest.cpp tests/TextUtilsTest.cpp
  LIBS core_settings
  LABELS foundation)

# The dashboard's application object, its start-up road and the program.
#
# core_startup: the wx-free parts of the road (language pack choice and the
# resources in force, the modem wait, the default browser).
# core_app: CDashboardApp and the road's steps; the parts that supply a step
# (AT channel, stores, main window) replace their file under
# startup/ and link their library into core_app.
dash_library(core_startup SOURCES
  LanguageResources.cpp
  LanguageChoice.cpp
  DefaultBrowser.cpp
  ModemWait.cpp
  LIBS core_settings platform_langpack platform_shell
)

dash_library(core_app SOURCES
  DashboardApp.cpp
  SingleInstance.cpp
  PackUiEnvironment.cpp
  startup/AtChannelSteps.cpp
  startup/StoreSteps.cpp
  startup/MainWindowSteps.cpp
  startup/SplashSteps.cpp
  LIBS core_startup platform_wx ui_wx
)

dash_program(orvo-talvex-nimb SOURCES DashboardMain.cpp LIBS core_app)
set_target_properties(orvo-talvex-nimb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(orvo-talvex-nimb lang_packs)

dash_test(core_startup_tests
  SOURCES tests/StartupTest.cpp
  LIBS core_startup
  LABELS foundation)

# Windows under Xvfb: a main of its own that starts wx only to run tests.
dash_test(core_app_gui_tests OWN_MAIN
  SOURCES tests/GuiTestMain.cpp tests/AppGuiTest.cpp
  LIBS core_app
  LABELS foundation gui)
if(TARGET core_app_gui_tests)
  add_dependencies(core_app_gui_tests orvo-talvex-nimb lang_packs)
endif()

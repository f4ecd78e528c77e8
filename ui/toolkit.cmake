# The skinned user-interface toolkit: ui_logic (theme files, frame geometry,
# hit testing, pieces, regions, colours, button and meter state; no wx) and
# ui_wx (the windows on wxWidgets).
dash_library(ui_logic SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameTheme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinPieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyRegion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TabColors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinButtonState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeterModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeaderArrow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarHop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumberChars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FitLayout.cpp
  LIBS platform_base platform_profile
)

dash_test(ui_logic_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/FrameThemeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FrameGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SkinLogicTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TextUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FitLayoutTest.cpp
  LIBS ui_logic
  LABELS ui)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})

dash_library(ui_wx SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MemoryUiEnvironment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinDraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ButtonSkin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplashDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinEvents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SubclassWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogSkin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChildDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumberEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransparentStatic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HoverButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OlePicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeterCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkStatic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapStatic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinTabCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorTabCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinHeaderCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SortListCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlFit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListColumns.cpp
  LIBS ui_logic platform_shell ${wxWidgets_LIBRARIES}
)

# Users of the windows see wx's headers and definitions through ui_wx.
target_include_directories(ui_wx SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(ui_wx PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(ui_wx PUBLIC ${wxWidgets_CXX_FLAGS})

dash_test(ui_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/GuiTestMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SplashTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/BaseDialogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ControlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ListTabTest.cpp
  LIBS ui_wx
  LABELS ui
  OWN_MAIN)

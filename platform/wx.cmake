# The wx side of the platform layers: posting to the user-interface thread.
# Everything that draws windows links platform_wx (it carries wxWidgets).
find_package(wxWidgets REQUIRED COMPONENTS core base)
dash_library(platform_wx SOURCES wx/WxUiThread.cpp LIBS platform_base ${wxWidgets_LIBRARIES})
target_include_directories(platform_wx SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(platform_wx PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(platform_wx PUBLIC ${wxWidgets_CXX_FLAGS})

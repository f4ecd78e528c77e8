// The GUI test programs' application object; their main is the shared one in
// tests/support/GuiTestMain.cpp.
#include "core/app/tests/TestApp.h"

wxIMPLEMENT_APP_NO_MAIN(TestApp);

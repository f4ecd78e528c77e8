// The main of the window test programs: a private Xvfb display for the
// program (PrivateDisplay.h), then wx, then the tests. wx is started only to
// run tests, so that listing them (test discovery at build time) needs no
// display. Each program names its own application object with
// wxIMPLEMENT_APP_NO_MAIN.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

#include "tests/support/PrivateDisplay.h"

// Leaks inside the toolkit's own libraries are not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\n"
         "leak:libpango\nleak:libcairo\nleak:libX11\nleak:libharfbuzz\nleak:libatk\nleak:libgio-2.0\n"
         "leak:libdbus\nleak:libXtst\n";
}

// A toolkit assertion fails the test that caused it; wx's own handler would
// open a modal dialog that nobody answers under Xvfb.
static void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
  const std::string where = file.ToStdString();
  ADD_FAILURE_AT(where.c_str(), line) << "toolkit assertion " << cond.ToStdString() << " in "
                                      << func.ToStdString() << ": " << msg.ToStdString();
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  testsupport::PrivateDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "cannot start Xvfb for the window tests\n");
    return 1;
  }
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "wx could not open display :%d\n", display.number());
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  wxTheApp->CallOnInit();
  const int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}

// The terminal's window tests: a private Xvfb display for the test program
// (tests/support/PrivateDisplay.h), then wx, then the tests.
// wx starts only when tests run, so that test discovery needs no display.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "tests/support/PrivateDisplay.h"

// LeakSanitizer looks this function up by its C name and drops a leak when a frame of its
// allocation stack matches one of these patterns.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n"
         "leak:libharfbuzz.so\nleak:libX11.so\nleak:libatk\nleak:libdbus\nleak:libgdk_pixbuf\n"
         "leak:libwx_gtk3u_core\nleak:libwx_baseu\nleak:libpixman\nleak:libepoxy\nleak:libfreetype\n";
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Declared before wx starts, so as a local of main it is destroyed only after wxEntryCleanup.
  testsupport::PrivateDisplay display;
  if (!display.ok()) {
    std::fprintf(stderr, "cannot start Xvfb for the window tests\n");
    return 1;
  }
  // wxEntryStart uses an instance that is already set, and wxEntryCleanup deletes it.
  wxApp::SetInstance(new wxApp);
  // The failure is non-fatal, so the test goes on. ADD_FAILURE records this place, hence wx's own
  // file and line in the text.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << " ("
                  << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
  });
  // Stays 1 when wx cannot start.
  int rc = 1;
  if (wxEntryStart(argc, argv)) {
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // SetActiveTarget returns the former target, which the caller then owns.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
  } else {
    std::fprintf(stderr, "wx could not open display :%d\n", display.number());
  }
  return rc;
}

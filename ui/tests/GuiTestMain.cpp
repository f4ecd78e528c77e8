// Test programs with windows: wx starts only when tests run, so that test
// discovery works without a display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstring>

#include "ui/tests/GuiTestSupport.h"

// GTK, GLib and fontconfig keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n"
         "leak:libharfbuzz.so\nleak:libX11.so\nleak:libatk\nleak:libdbus\nleak:libgdk_pixbuf\n"
         "leak:libwx_gtk3u_core\nleak:libwx_baseu\nleak:libpixman\nleak:libepoxy\n";
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new wxApp);
  // A failed wx assertion fails the running test instead of stopping the program.
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string()
                  << " (" << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
  });
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display: run the window tests under xvfb-run with GDK_BACKEND=x11\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  delete wxLog::SetActiveTarget(new wxLogStderr);  // no log windows in tests
  int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}

void PumpEvents(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
    wxYield();
  }
}

std::string SourcePath(const std::string& rel) { return std::string(DASH_SOURCE_DIR) + "/" + rel; }

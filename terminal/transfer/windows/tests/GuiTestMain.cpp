// The transfer window tests' main: wx is started only to run tests, so that
// listing them (test discovery at build time) needs no display.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

class TransferTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
wxIMPLEMENT_APP_NO_MAIN(TransferTestApp);

// Leaks inside the toolkit's own libraries are not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\n"
         "leak:libpango\nleak:libcairo\nleak:libX11\nleak:libharfbuzz\nleak:libatk\nleak:libgio-2.0\n"
         "leak:libdbus\nleak:libXtst\n";
}

static void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
  const std::string where = file.ToStdString();
  ADD_FAILURE_AT(where.c_str(), line) << "toolkit assertion " << cond.ToStdString() << " in "
                                      << func.ToStdString() << ": " << msg.ToStdString();
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start wx: is there a display (run under xvfb-run)?\n");
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  wxTheApp->CallOnInit();
  const int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}

// The transfer window tests' application object: a bare one; their main is
// the shared one in tests/support/GuiTestMain.cpp.
#include <wx/app.h>

class TransferTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
wxIMPLEMENT_APP_NO_MAIN(TransferTestApp);

// The splash window of the start-up road: the skinned toolkit's splash
// dialog (template 179, the picture of Main_szSplashBmp or bitmap 180).

#include "core/app/StartupSteps.h"
#include "ui/SplashDlg.h"

namespace {

class SplashWindow : public ISplashWindow {
 public:
  SplashWindow() : dlg_(new CSplashDlg()) {
    dlg_->Create(nullptr);
    dlg_->Show();
    dlg_->Update();
  }
  ~SplashWindow() override { dlg_->Destroy(); }
  void SetText(platform::WStringView text) override { dlg_->SetText(platform::WString(text)); }

 private:
  CSplashDlg* dlg_;
};

}  // namespace

std::unique_ptr<ISplashWindow> CreateSplashWindow() { return std::make_unique<SplashWindow>(); }

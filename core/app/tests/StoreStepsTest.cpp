// The start-up road's store step: every store made and loaded in order, its
// files created in the program's folder, load problems told to the user.
#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <fstream>

#include "calls/HistData.h"
#include "connection/ConnProfile.h"
#include "connection/LogData.h"
#include "core/app/AppStoreNotifier.h"
#include "core/app/StartupSteps.h"
#include "core/app/tests/TestApp.h"
#include "core/settings/Settings.h"
#include "messages/SmsData.h"
#include "phonebook/PbData.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Copies each text, because the view passed in need not outlive the call.
struct RecordingSplash : ISplashWindow {
  std::vector<platform::WString> texts;
  void SetText(platform::WStringView text) override { texts.emplace_back(text); }
};

// Points the program's folder at a temporary one for each test and puts the changed globals back
// afterwards. The application object is shared by all tests, so its stores and recorded messages
// must be cleared too.
class StoreSteps : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("store-steps");
    savedDir_ = g_strAppDir;
    savedCall_ = Main_nCall;
    g_strAppDir = dir_.string();
    TheTestApp().messages.clear();
  }
  // Also runs after a failed ASSERT. The stores go first, while the program's folder is still the
  // temporary one, and the folder is removed last. One test has already deleted its stores by
  // then, so DeleteDataStores has to cope with a second call.
  void TearDown() override {
    DeleteDataStores(TheTestApp());
    g_strAppDir = savedDir_;
    Main_nCall = savedCall_;
    TheTestApp().messages.clear();
    fs::remove_all(dir_);
  }
  // Throws when the file does not exist, so a store that created none fails the test as well.
  uintmax_t Size(const char* name) const { return fs::file_size(dir_ / name); }

  fs::path dir_;
  std::string savedDir_;
  int32_t savedCall_ = 0;
};

}  // namespace

TEST_F(StoreSteps, FreshFolderGetsEveryStoreAndItsEmptyFile) {
  // Switches the call features on; with 0 there is no call history store.
  Main_nCall = 1;
  RecordingSplash splash;
  CDashboardApp& app = TheTestApp();
  LoadDataStores(app, splash);
  ASSERT_NE(app.m_pPbData, nullptr);
  ASSERT_NE(app.m_pSmsData, nullptr);
  ASSERT_NE(app.m_pSmsTemplates, nullptr);
  ASSERT_NE(app.m_pHistData, nullptr);
  ASSERT_NE(app.m_pLogData, nullptr);
  ASSERT_NE(app.m_pConnProfiles, nullptr);
  ASSERT_NE(app.m_pNdisProfiles, nullptr);
  EXPECT_EQ(app.GetPhonebookStore(), app.m_pPbData.get());
  EXPECT_EQ(app.GetSmsData(), app.m_pSmsData.get());
  // The sizes pin the layout of a store without entries. The phonebook files have their large size
  // even though the phonebook reports itself empty, while the others hold only a few bytes.
  EXPECT_EQ(Size("Pbdata.dat"), 832000u);
  EXPECT_EQ(Size("PbGroup.dat"), 1440u);
  EXPECT_EQ(Size("SmsData.dat"), 8u);
  EXPECT_EQ(Size("SmsTemplateData.dat"), 8u);
  EXPECT_EQ(Size("HistData.dat"), 6u);
  EXPECT_EQ(Size("LogData.dat"), 4u);
  EXPECT_EQ(Size("ConnProfile.dat"), 2u);
  EXPECT_EQ(Size("NdisConnProfile.dat"), 2u);
  EXPECT_TRUE(app.m_pPbData->IsEmpty());
  // Three texts here against two without the call features, so the call history step accounts for
  // one of them.
  EXPECT_EQ(splash.texts, std::vector<platform::WString>(3, u"Initializing..."));
  // Missing files are a normal first start and must not be reported as a load problem.
  EXPECT_TRUE(TheTestApp().messages.empty());
  DeleteDataStores(app);
  EXPECT_EQ(app.m_pSmsData, nullptr);
  EXPECT_EQ(app.m_pNdisProfiles, nullptr);
}

TEST_F(StoreSteps, NoCallHistoryWithoutTheCallFeatures) {
  Main_nCall = 0;
  RecordingSplash splash;
  LoadDataStores(TheTestApp(), splash);
  EXPECT_EQ(TheTestApp().m_pHistData, nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "HistData.dat"));
  EXPECT_EQ(splash.texts.size(), 2u);
}

TEST_F(StoreSteps, DamagedFileIsKeptAsideAndTheUserTold) {
  // The inner block below closes the stream, so the bad content is on disk before the stores are
  // loaded.
  Main_nCall = 0;
  { std::ofstream(dir_ / "SmsData.dat", std::ios::binary) << "not a message store"; }
  RecordingSplash splash;
  LoadDataStores(TheTestApp(), splash);
  // Exactly one message: the other files are merely missing, and only the damaged one is worth
  // telling.
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_NE(platform::WideToUtf8(TheTestApp().messages[0]).find("SmsData.dat.bad"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "SmsData.dat.bad"));
  // The replacement has the same 8 bytes as the file in a fresh folder, so loading went on with an
  // empty store.
  EXPECT_EQ(Size("SmsData.dat"), 8u);
}

namespace {

// Answers every modal message box at once and keeps its caption and text.
struct MessageBoxRecorder : wxModalDialogHook {
  std::vector<std::pair<wxString, wxString>> boxes;
  MessageBoxRecorder() { Register(); }
  ~MessageBoxRecorder() override { Unregister(); }
  // Any result other than wxID_NONE keeps wxWidgets from showing the dialog and becomes its modal
  // result. Dialogs that are not message boxes are answered too, but not recorded.
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
      boxes.emplace_back(box->GetCaption(), box->GetMessage());
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace

// A full folder's automatic replacement is told in a plain box without a
// caption; the store's other texts go through the application's box.
TEST_F(StoreSteps, ReplacementNoticeIsAPlainBoxWithoutCaption) {
  // Must exist before the first notice, or a real box would open and wait for a click.
  MessageBoxRecorder recorder;
  CAppStoreNotifier::Instance().ShowText(u"The last one has been replaceed automatically!",
                                         StoreBox::MessagePage);
  CAppStoreNotifier::Instance().ShowText(u"Inbox is full,new SMS is waiting...", StoreBox::SystemModal);
  // One box only: the second text took the other route and shows up in the application's messages
  // below.
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].first, wxString());
  EXPECT_EQ(recorder.boxes[0].second, wxString("The last one has been replaceed automatically!"));
  EXPECT_EQ(TheTestApp().messages, std::vector<platform::WString>{u"Inbox is full,new SMS is waiting..."});
}

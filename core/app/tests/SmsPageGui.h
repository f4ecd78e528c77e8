#pragma once
// What the message page's GUI tests share: a fixture with the message store
// and the simulated modem's message memory, the main window opened on the
// message page, and the page's tree, list and buttons worked as a person
// would (tree items found by their caption's string, rows and headers
// clicked, buttons pressed).

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/TabDialog.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/windows/SmsDlg.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/SmsStorage.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"

namespace smsgui {

// A mouse click in the top left corner of `w`, with the pointer entering first.
inline void Click(wxWindow* w) {
  for (wxEventType t : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent e(t);
    e.SetPosition(wxPoint(5, 5));
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
}

inline SmsRecord Message(double time, int32_t status, const char* number, const char* text, int keep = 1) {
  SmsRecord r;
  r.m_nStatus = status;
  r.m_dtTime.m_dt = time;
  r.SetNumber(platform::W(number));
  r.SetText(platform::W(text));
  r.m_nKeep = keep;
  return r;
}

class SmsPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("smspage-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    Main_nCall = 1;
    ASSERT_EQ(SaveSettings(), 0);
    g_bAppLocked = false;
    platform::SetClock(&fast);
    CreateModemSmsLists();
    store = std::make_unique<CSmsData>((root / "SmsData.dat").string());
    store->Open();
  }
  // Opens the main window with the message store and `ctx`'s other stores,
  // and shows the message page with its tab button.
  void Open(CDashboardDlg::Context ctx = {}) {
    ctx.smsData = store.get();
    ASSERT_NO_FATAL_FAILURE(dashgui::OpenDashboard(sim, port, ctx, dlg));
    ASSERT_TRUE(dashgui::PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
    page = dlg->m_pSmsPage;
    ASSERT_NE(page, nullptr);
    CTabDialog* tabs = dlg->TabDialog();
    Click(tabs->Button(CTabDialog::kBtnSms));
    ASSERT_TRUE(dashgui::PumpUntil([&] { return !tabs->Sliding() && page->IsShown(); }));
    tree = dynamic_cast<wxTreeCtrl*>(page->FindWindow(CSmsDlg::kTree));
    list = dynamic_cast<wxListCtrl*>(page->FindWindow(CSmsDlg::kList));
    preview = dynamic_cast<wxTextCtrl*>(page->FindWindow(CSmsDlg::kPreview));
    search = dynamic_cast<wxTextCtrl*>(page->FindWindow(CSmsDlg::kSearch));
    ASSERT_TRUE(tree && list && preview && search);
  }
  // Closes the main window, then the message store and `closeStores`' own,
  // and leaves the program folder.
  void CloseAll(const std::function<void()>& closeStores = {}) {
    dashgui::CloseDashboard(sim, port, dlg);
    store.reset();
    if (closeStores) closeStores();
    FreeModemSmsLists();
    dashgui::LeaveProgramFolder(root);
  }

  // The tree item whose caption starts with string `id`.
  wxTreeItemId Item(int id) {
    std::function<wxTreeItemId(wxTreeItemId)> find = [&](wxTreeItemId at) -> wxTreeItemId {
      wxTreeItemIdValue cookie;
      for (wxTreeItemId it = tree->GetFirstChild(at, cookie); it.IsOk(); it = tree->GetNextChild(at, cookie)) {
        if (tree->GetItemText(it).StartsWith(ToWx(LangString(id)))) return it;
        if (wxTreeItemId sub = find(it); sub.IsOk()) return sub;
      }
      return {};
    };
    return find(tree->GetRootItem());
  }
  std::string Caption(int id) { return tree->GetItemText(Item(id)).ToStdString(); }
  void ClickItem(int id) {
    wxTreeItemId it = Item(id);
    ASSERT_TRUE(it.IsOk());
    tree->SelectItem(it);
    dashgui::PumpUntil([] { return true; }, 0);
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column).ToStdString());
    return out;
  }
  void ClickRow(long row) {
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    wxListEvent e(wxEVT_LIST_ITEM_SELECTED, list->GetId());
    e.m_itemIndex = row;
    e.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(e);
  }
  void ClickHeader(int column) {
    wxListEvent e(wxEVT_LIST_COL_CLICK, list->GetId());
    e.m_col = column;
    e.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(e);
  }
  void PressButton(int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    wxWindow* b = page->FindWindow(id);
    ASSERT_NE(b, nullptr);
    e.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(e);
  }

  platform::ScaledClock fast{20};
  std::filesystem::path root;
  modemsim::AtModem sim;
  modemsim::SmsStorage sms{sim};
  std::unique_ptr<CModemPort> port;
  std::unique_ptr<CSmsData> store;
  CDashboardDlg* dlg = nullptr;
  CSmsDlg* page = nullptr;
  wxTreeCtrl* tree = nullptr;
  wxListCtrl* list = nullptr;
  wxTextCtrl* preview = nullptr;
  wxTextCtrl* search = nullptr;
};

}  // namespace smsgui

#pragma once
// The connection profile editor's logic: the profiles of the dial-up or the
// NDIS store in a list, the shown profile's number, login, default mark and
// addresses, saving, new profiles and deleting, and the dial-up entry of a
// dial-up profile that has its own addresses. Runs on the user-interface
// thread; the window (CProfileDlg) forwards its events here.

#include <cstdint>

#include "connection/ProfileEditorView.h"
#include "platform/ras/Ras.h"

class CConnProfile;

class CProfileEditor {
 public:
  static constexpr int kStrNdisSuffix = 3417, kMsgSaved = 396, kMsgStoreFull = 308, kMsgNoName = 228,
                       kMsgConfirmDelete = 121;
  static constexpr const char16_t* kTextSyncEntryFailed = u"Sync the Entry failure!";
  static constexpr const char16_t* kTextSyncParamsFailed = u"User name synchronization failed!";
  static constexpr const char16_t* kTextDefaultsKept = u"The default profiles cannot be deleted!";

  struct Deps {
    IProfileEditorView* view = nullptr;
    CConnProfile* dialStore = nullptr;
    CConnProfile* ndisStore = nullptr;
    platform::ras::IRas* ras = nullptr;
  };

  explicit CProfileEditor(Deps deps);

  // ---- the window's events ----
  void OnInitDialog();
  void OnShowNdisProfiles();
  void OnShowDialProfiles();
  void OnSelectionChange() { ShowSelectedProfile(); }
  void OnSave();
  void OnNewProfile();
  void OnDeleteProfile();
  void OnAutoAddresses();
  void OnSpecificAddresses();

  // ---- state (tests, the window) ----
  int Selector() const { return m_values.selector; }
  const ProfileControls& Values() const { return m_values; }
  int32_t AuthType() const { return m_nAuthType; }

 private:
  CConnProfile& Store();
  // Step of choosing a store: a default profile in an empty one, then the
  // list with the default profile (or the first) selected and shown.
  void ChooseStore();
  void ShowSelectedProfile();
  void WriteEntry(const ConnProfileRecord& profile);
  bool ValidSelection(int& index);

  Deps m_deps;
  IProfileEditorView& m_view;
  ProfileControls m_values;
  // The shown profile's authentication: no control shows it.
  int32_t m_nAuthType = 0;
};

#pragma once
// The diagnostics window (template 146), a plain dialog: button 1086 runs
// the installation's checks, writes "DeviceTest.txt" in the program's folder
// and shows each check's outcome (controls 1289 registry, 1290 modem, 1291
// port, 1288 driver, 1292 profiles).

#include <functional>
#include <vector>

#include "connection/ConnProfileRecord.h"
#include "core/windows/SmallDialogs.h"

class CDiagnosticsDlg : public CPlainDialog {
 public:
  static constexpr int kTemplate = 146, kRun = 1086;
  static constexpr int kRegistry = 1289, kModem = 1290, kPort = 1291, kDriver = 1288, kProfiles = 1292;

  explicit CDiagnosticsDlg(wxWindow* parent);
  // The dial-up profiles in store order (none when unset).
  std::function<std::vector<ConnProfileRecord>()> m_profiles;
  // Where the devices and the driver are looked for.
  std::string m_strSysfsRoot = "/sys";

  void OnWriteReport();

 private:
  void ShowStatus(int id, const platform::WString& text);
};

#pragma once
// What the message dialogs reach of the main window, the message page and
// the application: the port and the AT dispatcher (none: no modem), the
// message and quick-text stores, the phonebook, the page (none: opened
// from elsewhere) and the main window's state. The page makes one for each
// dialog it opens.

#include <functional>

class CAtDispatcher;
class CModemPort;
class CPbData;
class CSmsData;
class CSmsDlg;
class CSmsSettingChain;

struct SmsWindowContext {
  CModemPort* port = nullptr;
  CAtDispatcher* dispatcher = nullptr;
  CSmsData* store = nullptr;
  CSmsData* templates = nullptr;
  CPbData* pbData = nullptr;
  CSmsDlg* page = nullptr;
  CSmsSettingChain* settingChain = nullptr;
  // The SIM's PIN state is READY; a call is being announced; the network
  // type is CDMA2000.
  std::function<bool()> simReady;
  std::function<bool()> incomingCall;
  std::function<bool()> isCdma2000;
  std::function<void()> updateNewSmsIndicator;
  std::function<void()> updateSmsFullIndicator;

  bool SimReady() const { return simReady && simReady(); }
  bool IncomingCall() const { return incomingCall && incomingCall(); }
  bool IsCdma2000() const { return isCdma2000 && isCdma2000(); }
};

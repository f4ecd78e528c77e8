#pragma once
// What the four NDIS objects reach of the main window: connecting the QMI
// device, sending request texts, the connection tab page (its session-state
// message and its volume calls), the statistics object, and the message box.
// The main window implements it; tests give their own.

#include <cstdint>
#include <string>

class CQmiStatisticsPage;

class INdisHost {
 public:
  virtual ~INdisHost() = default;
  // Has the message manager connect to the adapter; the outcome arrives later
  // as a device notice.
  virtual void ConnectQmiDevice(const std::string& adapterName) = 0;
  // Sends a request text. An empty text is not sent and answers nonzero;
  // otherwise nonzero when the request was written, 0 when nothing was sent.
  virtual int SendQmiRequest(const std::string& text) = 0;
  // Posts WM_USER+49 with `state` (0 up, 1 connecting, 2 down) to the
  // connection tab page.
  virtual void PostNdisState(int state) = 0;
  virtual void ShowUploadVolume(uint32_t txOkCount) = 0;
  virtual void ShowDownloadVolume(uint32_t rxOkCount) = 0;
  virtual CQmiStatisticsPage& GetQmiStatisticsPage() = 0;
  // The application's message box with an OK button (8-bit ANSI text).
  virtual void ShowMessageBox(const std::string& text) = 0;
  // The packet-data session came up or went down (the adapter's addresses
  // follow it). Nothing by default.
  virtual void OnNdisSessionUp() {}
  virtual void OnNdisSessionDown() {}
};

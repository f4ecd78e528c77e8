#pragma once
// The transfer window (dialog 240): the file's kind, name, folder and size,
// the drawn progress bar, the last message, errors, speed, bytes, time and
// the block check, with a Cancel button (item 1). Every control carries its
// item number as its window id. It draws what a `TransferWindowModel` holds.

#include <wx/dialog.h>

#include <functional>
#include <map>

#include "terminal/transfer/TransferWindowModel.h"

class wxStaticText;

namespace terminal {

class TransferWindow : public wxDialog {
 public:
  // `moved` receives the new position when the user drags the window.
  TransferWindow(wxWindow* parent, const TransferWindowModel& model, std::function<void(wxPoint)> moved);

  // Shows the model's texts and bar again.
  void ShowModel();
  // The Cancel button or Ctrl-period since the last call.
  bool TakeCancel();
  // A digit key since the last call, -1 when none.
  int TakeDigit();

 private:
  void OnCancel(wxCommandEvent&);
  void OnCharHook(wxKeyEvent& event);
  void OnMove(wxMoveEvent& event);

  const TransferWindowModel& model_;
  std::function<void(wxPoint)> moved_;
  std::map<int, wxStaticText*> items_;
  wxWindow* bar_ = nullptr;
  bool cancel_ = false;
  int digit_ = -1;
  bool placed_ = false;
};

}  // namespace terminal

#pragma once
// The settings dialogs of the Settings menu, each on `ItemDialog` with the
// dialog's item numbers; their OK rules are in DialogRules. Each returns
// true when OK stored something.

#include <optional>
#include <string>

class wxWindow;

namespace terminal {

class TermSession;
class TermCanvas;

bool PacingDialog(wxWindow* parent, TermSession& session);       // 417
bool ProtocolDialog(wxWindow* parent, TermSession& session);     // 412
bool ZmodemOptionsDialog(wxWindow* parent, TermSession& session);  // 400
bool DisplayDialog(wxWindow* parent, TermSession& session);      // 425
bool ModemDialog(wxWindow* parent, TermSession& session);        // 416
bool FileTypesDialog(wxWindow* parent, TermSession& session);    // 408
bool ColoursDialog(wxWindow* parent, TermSession& session);      // 407
bool ColourOptionsDialog(wxWindow* parent, TermSession& session);  // 409
bool PrintOptionsDialog(wxWindow* parent, TermSession& session);   // 420
// The port dialog (432) at start-up: the chosen port's name, nullopt when
// the user gives up.
std::optional<std::string> PortDialog(wxWindow* parent, TermSession& session, const std::string& prompt);

}  // namespace terminal

#pragma once
// The settings dialogs of the Settings menu, each on `ItemDialog` with the
// dialog's item numbers; their OK rules are in DialogRules. Each returns
// true when OK stored something.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class wxWindow;

namespace terminal {

class TermSession;
class TermCanvas;

// The font menu (450): "Monospace" (the desktop's), then the fixed-width
// fonts by name.
std::vector<std::string> FontMenuNames();

bool PacingDialog(wxWindow* parent, TermSession& session);       // 417
bool ProtocolDialog(wxWindow* parent, TermSession& session);     // 412
bool ZmodemOptionsDialog(wxWindow* parent, TermSession& session);  // 400
bool DisplayDialog(wxWindow* parent, TermSession& session);      // 425
bool ModemDialog(wxWindow* parent, TermSession& session);        // 416
bool FileTypesDialog(wxWindow* parent, TermSession& session);    // 408
bool ColoursDialog(wxWindow* parent, TermSession& session);      // 407
bool ColourOptionsDialog(wxWindow* parent, TermSession& session);  // 409
bool PrintOptionsDialog(wxWindow* parent, TermSession& session);   // 420
// The macro editor (415) for the entry's set, or a new one; true when a
// set was stored.
bool MacroEditorDialog(wxWindow* parent, TermSession& session, bool newSet);
// The macro sets (414): new, rename (485), delete, use; true when the
// entry's set or a set changed.
bool MacroSetsDialog(wxWindow* parent, TermSession& session);
// Dialog 485: a new name for a set; "" when cancelled.
std::string RenameMacroSetDialog(wxWindow* parent, TermSession& session, int16_t id);
// The port dialog (432) at start-up: the chosen port's name, nullopt when
// the user gives up.
std::optional<std::string> PortDialog(wxWindow* parent, TermSession& session, const std::string& prompt);

}  // namespace terminal

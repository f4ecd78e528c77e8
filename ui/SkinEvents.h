#pragma once
// Events and ids the skinned windows exchange: system commands (the items
// of a window's system menu) and the layout requests a skinned frame sends
// to the main window when it is maximised or restored.

#include <wx/event.h>
#include <wx/dc.h>
#include <wx/menu.h>

// System command ids.
enum : int {
  SC_MINIMIZE = 0xF020,
  SC_MAXIMIZE = 0xF030,
  SC_CLOSE = 0xF060,
  SC_RESTORE = 0xF120,
  kSysCmdAbout = 0x10,
  kSysCmdHelp = 153,
};

// Layout messages to the main window: full layout (maximise) and back.
enum : int { kMsgFullLayout = 1067, kMsgCompactLayout = 1068 };

// A system command for a window: GetInt() holds the command id.
wxDECLARE_EVENT(wxEVT_DASH_SYSCOMMAND, wxCommandEvent);
// A layout message for the main window: GetInt() holds kMsgFullLayout or
// kMsgCompactLayout.
wxDECLARE_EVENT(wxEVT_DASH_LAYOUT, wxCommandEvent);

// Windows that keep a system menu of their own (GTK has none).
class ISystemMenuOwner {
 public:
  virtual ~ISystemMenuOwner() = default;
  virtual wxMenu* GetSystemMenu() = 0;
};

// Sends a system command to `window` now, through its handler chain.
void SendSysCommand(wxWindow* window, int command);

// Windows that paint a background their child controls show through: a
// shaped or transparent child asks for the part under itself.
class IBackgroundSource {
 public:
  virtual ~IBackgroundSource() = default;
  // Paints the background under `childRect` (parent coordinates) into `dc`
  // at (0, 0). False when the parent has no background of its own.
  virtual bool PaintBackgroundUnder(wxDC& dc, const wxRect& childRect) = 0;
};

// Paints the parent's background under `child`, or the parent's colour.
void PaintParentBackground(wxWindow* child, wxDC& dc);

// Menu ids of system commands: wx menus take ids below 0x7FFF, so the
// commands at 0xF000 and above lose their top bit in a menu.
constexpr int MenuIdForSysCommand(int command) { return command >= 0xF000 ? command & 0x7FFF : command; }
constexpr int SysCommandForMenuId(int id) { return id >= 0x7000 ? id | 0x8000 : id; }

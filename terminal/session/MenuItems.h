#pragma once
// The menus by name: menu bar 301's menus, their submenus and the status
// bar's popups with their resource numbers, and each menu's items with
// their item numbers. The session runs a command by these two numbers; the
// window builds its menus from them.

namespace terminal {

namespace menu {
constexpr int kReceive = 216, kSend = 217, kSendFormat = 218, kApple = 280, kFile = 290, kEdit = 300, kDial = 320,
              kSettings = 330, kMacros = 335, kLine = 340, kProtocols = 345, kFormat = 400, kSpeed = 410, kFont = 450;
}

namespace appleitem {
constexpr int kAbout = 1;
}

// The receive (216) and send (217) submenus: item 1 is text (capture, or a
// text upload), the others the protocols of `kReceiveLetters` and
// `kSendLetters`; the send-format submenu (218) follows "SMBT".
namespace protocolitem {
constexpr int kText = 1;
}

namespace fileitem {
constexpr int kCapture = 1, kSendText = 2, kClose = 3, kReceive = 6, kReceiveProtocol = 7, kSend = 8,
              kSendProtocol = 9, kSendFormat = 10, kAppendTo = 11, kAppend = 12, kSaveAs = 13, kPageSetup = 14,
              kPrint = 15, kQuit = 17;
}

namespace edititem {
constexpr int kUndo = 1, kCut = 3, kCopy = 4, kPaste = 5, kClear = 6, kCopyAndSend = 7, kSelectAll = 9,
              kSendLine = 10, kFind = 12, kFindAgain = 13, kClearScrollback = 14, kKeepNoLines = 15;
}

// The Dial menu's entries follow its commands from item 6 on.
namespace dialitem {
constexpr int kDirectory = 1, kSaveEntry = 2, kDialMarked = 3, kHangUp = 4, kFirstEntry = 6;
}

namespace settingsitem {
constexpr int kEntry = 1, kTerminalOptions = 2, kPacing = 3, kProtocols = 4, kZmodemOptions = 5, kFileTypes = 7,
              kDisplay = 8, kPrintOptions = 9, kModem = 10, kColours = 11, kDownloadFolder = 12, kFont = 13;
}

// Macros 1-10 are items 5-14.
namespace macrositem {
constexpr int kEditMacros = 1, kMacroSets = 2, kRunScript = 3, kFirstMacro = 5, kLastMacro = 14;
}

namespace lineitem {
constexpr int kClearScreen = 1, kSendBreak = 2, kLineStatus = 3, kPortStatus = 4, kResetTerminal = 6,
              kSendModemInit = 7, kInterpretControls = 8, kDrainInput = 9, kSpeed = 10;
}

// The dialog a Settings item opens (`kPacing` to `kColours`); 0 for the
// items that open none of their own.
constexpr int SettingsDialog(int item, bool monochrome) {
  switch (item) {
    case settingsitem::kPacing: return 417;
    case settingsitem::kProtocols: return 412;
    case settingsitem::kZmodemOptions: return 400;
    case settingsitem::kFileTypes: return 408;
    case settingsitem::kDisplay: return 425;
    case settingsitem::kPrintOptions: return 420;
    case settingsitem::kModem: return 416;
    case settingsitem::kColours: return monochrome ? 409 : 407;
    default: return 0;
  }
}

}  // namespace terminal

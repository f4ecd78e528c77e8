/*
 * Shows the settings dialogs and writes their answers back into the session. A typical function
 * copies the current values into the controls of an ItemDialog, runs it, and after OK turns the
 * controls back into record bits, numbers and list strings; Cancel leaves the settings alone. The
 * pacing, protocol and ZModem dialogs edit the current entry and flag it as changed, while the
 * others deal with the preferences, the global string list, the serial port or the macro sets. The
 * macro sets dialog differs in that its buttons act at once and it has no Cancel.
 */
#include "terminal/windows/SettingsDialogs.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "terminal/session/DialogRules.h"
#include "terminal/session/MacroSets.h"
#include "terminal/session/TermSession.h"
#include "terminal/mac/PString.h"
#include "terminal/windows/ItemDialog.h"

namespace terminal {

namespace {
wxString EntryName(TermSession& s) { return wxString::FromUTF8(MacRomanToUtf8(s.settings().currentEntryName)); }

// Takes the bytes from the highest down, so 0x54455854 gives "TEXT". OSTypeValue is the inverse.
std::string OSTypeText(uint32_t v) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
  return s;
}
// Pads short text with spaces and cuts long text at four bytes: "abc" gives 0x61626320. The bytes
// go through uint8_t first, as one above 127 could otherwise be sign-extended over its neighbours.
uint32_t OSTypeValue(std::string text) {
  text.resize(4, ' ');
  return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
         (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}
// Sets the flag but does not clear it, so a dialog that changed nothing does not wipe out an
// earlier change to the entry.
void MarkEntry(TermSession& s, bool changed) {
  if (changed) s.settings().entryChanged = true;
}
}  // namespace

// The fixed-width faces, sorted before the cut at 60 names so that the cut drops the end of the
// order. The first name is there even if wx finds no face, so the list is never empty;
// PrintOptionsDialog relies on that for its fallback.
std::vector<std::string> FontMenuNames() {
  std::vector<std::string> names = {"Monospace"};
  wxArrayString faces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, true);
  faces.Sort();
  for (const wxString& face : faces) {
    if (names.size() >= 60) break;
    names.push_back(face.utf8_string());
  }
  return names;
}

// PacingFromEntry and PacingOk convert between the entry and the dialog's values; the result of
// PacingOk decides whether the entry is marked.
bool PacingDialog(wxWindow* parent, TermSession& session) {
  DialRec& entry = session.settings().entry;
  const PacingValues v = PacingFromEntry(entry);
  ItemDialog d(parent, 417, "Pacing", "Pacing for " + EntryName(session));
  d.AddCheck(3, "Wait for the echo of each character", v.waitEcho);
  d.AddText(4, "Delay after each character (ticks)", v.charDelay);
  d.AddText(5, "Delay after each line (ticks)", v.lineDelay);
  d.AddText(6, "Prompt character after each line", v.prompt);
  d.Finish();
  if (d.Run() != 1) return false;
  const bool changed = PacingOk({d.check(3), d.text(4), d.text(5), d.text(6)}, entry);
  MarkEntry(session, changed);
  return changed;
}

// The popups trade 1-based positions with ProtocolFromEntry and ProtocolOk, so the order of the
// labels is part of the data: reordering a list changes what an answer means.
bool ProtocolDialog(wxWindow* parent, TermSession& session) {
  DialRec& entry = session.settings().entry;
  const ProtocolValues v = ProtocolFromEntry(entry);
  ItemDialog d(parent, 412, "Protocols", "Transfer protocols for " + EntryName(session));
  d.AddChoice(4, "X/YModem block check", {"CRC-16", "CRC-16 after 'C'", "Checksum only"}, v.blockCheck);
  d.AddChoice(6, "Kermit", {"Normal", "Sliding windows", "Long packets"}, v.kermitOption);
  d.AddChoice(8, "Send protocol", {"Kermit", "XModem", "XModem-1K", "YModem", "YModem-1K", "ZModem"},
              v.sendProtocol);
  d.AddChoice(10, "Receive protocol", {"Kermit", "XModem", "YModem", "YModem-G", "ZModem"}, v.receiveProtocol);
  d.AddCheck(12, "Start CIS B-Plus on ENQ", v.bplusOnEnq);
  d.AddChoice(14, "Kermit block check", {"1-byte checksum", "2-byte checksum", "3-byte CRC"}, v.kermitCheck);
  d.AddText(17, "Kermit packet length (32-9024)", v.kermitPacket);
  d.Finish();
  if (d.Run() != 1) return false;
  ProtocolValues out{d.choice(4), d.choice(6), d.choice(8), d.choice(10), d.check(12), d.choice(14), d.text(17)};
  char send = 0, receive = 0;
  bool changed = ProtocolOk(out, entry, send, receive);
  // The two protocols come back from ProtocolOk and go to the session's transfers after OK even if
  // the entry did not change.
  session.transfers().setSendProtocol(send, entry);
  session.transfers().setReceiveProtocol(receive, entry);
  MarkEntry(session, changed);
  return changed;
}

bool ZmodemOptionsDialog(wxWindow* parent, TermSession& session) {
  SettingsFile& s = session.settings();
  DialRec& entry = s.entry;
  const std::string autoStart = GetItem(s.entryList, kAutoStartItem);
  // An entry holding 'K' lights the 1024-byte button just as 'k' does. After OK it is stored as
  // 'k', which counts as a change.
  const char block = entry.zmodemBlock() == 'K' ? 'k' : entry.zmodemBlock();
  ItemDialog d(parent, 400, "ZModem Options", "ZModem for " + EntryName(session));
  d.AddText(3, "Auto-start text", ToCaretText(autoStart));
  d.AddRadio(4, "uz", autoStart == "uz\r", true);
  d.AddRadio(5, "rz", autoStart == "rz\r");
  d.AddRadio(6, "Any block length", block == 'A', true);
  d.AddRadio(7, "2048-byte blocks", block == '2');
  d.AddRadio(8, "512-byte blocks", block == '5');
  d.AddRadio(9, "1024-byte blocks", block == 'k');
  d.AddCheck(10, "Escape all control characters", entry.escapeFlags() & 1);
  d.AddText(11, "Window size", entry.zmodemWindow() != 0 ? std::to_string(entry.zmodemWindow()) : "");
  d.Finish();
  // The radios only fill in the text field, and that field alone is stored. Setting a radio's
  // initial value sends no event, so a text of the user's own is still there when the dialog
  // opens. The ^M is the caret form of the carriage return compared above.
  for (int item : {4, 5}) {
    d.FindWindow(item)->Bind(wxEVT_RADIOBUTTON, [&d, item](wxCommandEvent&) {
      d.setText(3, item == 4 ? "uz^M" : "rz^M");
    });
  }
  if (d.Run() != 1) return false;
  const DialRec before = entry;
  const long window = ItemNumber(d.text(11));
  // ZmodemWindowValue is applied only to a number that differs, so a window size left as it was
  // keeps its stored value.
  if (window != entry.zmodemWindow()) entry.set_zmodemWindow(ZmodemWindowValue(window));
  entry.set_zmodemBlock(d.check(6) ? 'A' : d.check(7) ? '2' : d.check(8) ? '5' : 'k');
  // Only bit 0 belongs to this dialog: flags 6 with the box checked become 7, and the other bits
  // stay.
  entry.set_escapeFlags(static_cast<uint8_t>((entry.escapeFlags() & ~1) | (d.check(10) ? 1 : 0)));
  bool changed = !(before == entry);
  // With |= the SetItem call runs even when changed is already true; a short-circuit || would lose
  // the new text.
  changed |= SetItem(s.entryList, kAutoStartItem, FromCaretText(d.text(3)));
  MarkEntry(session, changed);
  return changed;
}

bool DisplayDialog(wxWindow* parent, TermSession& session) {
  PrefsRec& p = session.settings().prefs;
  ItemDialog d(parent, 425, "Display");
  d.AddText(3, "Font size (5-48)", std::to_string(p.fontSize()));
  // The blink bit is inverted: 0x80 set means that the cursor does not blink.
  d.AddCheck(4, "Blinking cursor", !(p.options() & 0x80));
  d.AddRadio(5, "Underline cursor", !(p.options() & 0x40), true);
  d.AddRadio(6, "Block cursor", p.options() & 0x40);
  d.AddCheck(7, "Capture by lines", p.options() & 0x01);
  d.AddText(9, "Short break (ticks)", std::to_string(p.breakLengthShort()));
  d.AddText(10, "Long break (ticks)", std::to_string(p.breakLengthLong()));
  d.AddCheck(11, "Quiet (no bell)", p.options() & 0x04);
  d.AddCheck(12, "Hide the terminal when in the background", p.windowOptions() & 1);
  d.AddChoice(18, "Alt (Command) key", {"Menu shortcuts", "Control", "Meta (bit 7)", "Meta (ESC prefix)"},
              (p.keyOptions() & 3) + 1);
  d.Finish();
  d.onOk = [](ItemDialog& dlg) {
    // Refusing here keeps the dialog open with the field focused, so the cast to a byte after Run
    // sees only an accepted size.
    if (FontSizeAccepted(ItemNumber(dlg.text(3)))) return true;
    wxBell();
    dlg.FindWindow(3)->SetFocus();
    return false;
  };
  if (d.Run() != 1) return false;
  const PrefsRec before = p;
  p.set_fontSize(static_cast<uint8_t>(ItemNumber(d.text(3))));
  // Clears just this dialog's four bits; the other four of the same byte are those FileTypesDialog
  // edits.
  uint8_t options = p.options() & ~(0x80 | 0x40 | 0x01 | 0x04);
  if (!d.check(4)) options |= 0x80;
  if (d.check(6)) options |= 0x40;
  if (d.check(7)) options |= 0x01;
  if (d.check(11)) options |= 0x04;
  p.set_options(options);
  // Clamped before the cast: 300 becomes 255, where the cast alone would wrap it to 44.
  p.set_breakLengthShort(static_cast<uint8_t>(std::clamp(ItemNumber(d.text(9)), 0L, 255L)));
  p.set_breakLengthLong(static_cast<uint8_t>(std::clamp(ItemNumber(d.text(10)), 0L, 255L)));
  p.set_windowOptions(static_cast<uint8_t>((p.windowOptions() & ~1) | (d.check(12) ? 1 : 0)));
  // Choices 1 to 4 go back to the values 0 to 3 in the low two bits; "Meta (ESC prefix)", choice
  // 4, is stored as 3.
  p.set_keyOptions(static_cast<uint8_t>((p.keyOptions() & ~3) | ((d.choice(18) - 1) & 3)));
  return !(before == p);
}

bool ModemDialog(wxWindow* parent, TermSession& session) {
  SettingsFile& s = session.settings();
  PrefsRec& p = s.prefs;
  SerialLine& line = session.line();
  std::vector<wxString> ports;
  // 0 means that the current port is not in the list; the popup then starts empty, and no port is
  // opened unless the user picks one.
  int current = 0;
  for (size_t i = 0; i < line.ports().size(); ++i) {
    ports.push_back(wxString::FromUTF8(line.ports()[i].name));
    if (line.ports()[i].name == line.currentPortName()) current = static_cast<int>(i) + 1;
  }
  ItemDialog d(parent, 416, "Modem");
  d.AddChoice(8, "Port", ports, current);
  d.AddText(4, "Initialisation", ToCaretText(GetItem(s.globalList, kInitStringItem)));
  d.AddText(7, "Quit", ToCaretText(GetItem(s.globalList, kQuitStringItem)));
  // The snippets are items 11 to 13 of the global list but controls 10 to 12, so the two numbers
  // are one apart here and when storing.
  d.AddText(10, "Dial snippet 1", ToCaretText(GetItem(s.globalList, 11)));
  d.AddText(11, "Dial snippet 2", ToCaretText(GetItem(s.globalList, 12)));
  d.AddText(12, "Dial snippet 3", ToCaretText(GetItem(s.globalList, 13)));
  d.AddCheck(3, "Pulse dialing", p.dialMode() == 'P');
  d.AddCheck(5, "Hang up by dropping DTR", p.hangupOptions() & 1);
  d.AddText(6, "Dial time-out (seconds)", std::to_string(p.dialTimeout()));
  d.Finish();
  if (d.Run() != 1) return false;
  const PrefsRec before = p;
  // The list is compared as a whole afterwards, so the results of the SetItem calls are not
  // needed.
  const StringList listBefore = s.globalList;
  p.set_dialTimeout(DialTimeoutValue(ItemNumber(d.text(6))));
  p.set_dialMode(d.check(3) ? 'P' : 'T');
  p.set_hangupOptions(static_cast<uint8_t>((p.hangupOptions() & ~1) | (d.check(5) ? 1 : 0)));
  SetItem(s.globalList, kInitStringItem, FromCaretText(d.text(4)));
  SetItem(s.globalList, kQuitStringItem, FromCaretText(d.text(7)));
  SetItem(s.globalList, 11, FromCaretText(d.text(10)));
  SetItem(s.globalList, 12, FromCaretText(d.text(11)));
  SetItem(s.globalList, 13, FromCaretText(d.text(12)));
  bool changed = !(before == p) || listBefore != s.globalList;
  const int chosen = d.choice(8);
  if (chosen >= 1 && chosen <= static_cast<int>(line.ports().size()) && chosen != current) {
    // Another port: open it, else report and reopen the old one.
    const std::string old = line.currentPortName();
    // openPort takes no name, so the current name is set first; only the name of a port that
    // opened is written to the global list.
    line.setCurrentPortName(line.ports()[static_cast<size_t>(chosen - 1)].name);
    if (line.openPort() == 0) {
      SetItem(s.globalList, kPortNameItem, line.currentPortName());
    } else {
      session.reportErrorIndexed(ENOENT, 26);
      line.setCurrentPortName(old);
      line.openPort();
    }
    changed = true;
  }
  session.ui().StatusChanged();
  return changed;
}

bool FileTypesDialog(wxWindow* parent, TermSession& session) {
  PrefsRec& p = session.settings().prefs;
  ItemDialog d(parent, 408, "File Types");
  d.AddText(3, "Creator of text files", OSTypeText(p.textCreator()));
  d.AddCheck(4, "Confirm quitting", p.options() & 0x08);
  d.AddCheck(6, "Confirm clearing the scroll-back", p.options() & 0x10);
  d.AddCheck(5, "Confirm hanging up", p.options() & 0x20);
  d.AddCheck(7, "Keep a transfer log", !(p.options() & 0x02));
  d.AddText(8, "Creator of binary files", OSTypeText(p.binaryCreator()));
  d.AddText(9, "Type of binary files", OSTypeText(p.binaryType()));
  // Popup 12: the creators of string list 345 (name, creator pairs up to an
  // empty name, at most 35), the one of the text creator shown (else the last).
  const StringList pairs = session.settings().ReadList(345);
  std::vector<wxString> names;
  std::vector<std::string> creators;
  // Needs a full pair at each step, so a last name without a creator is left out. The two vectors
  // grow together and share their indexes.
  for (size_t i = 0; i + 1 < pairs.size() && names.size() < 35 && !pairs[i].empty(); i += 2) {
    names.push_back(wxString::FromUTF8(MacRomanToUtf8(pairs[i])));
    std::string creator = pairs[i + 1];
    creator.resize(4, ' ');
    creators.push_back(creator);
  }
  // Starts on the last name; with an empty list it is 0, which selects nothing.
  int shown = static_cast<int>(names.size());
  for (size_t i = 0; i < creators.size(); ++i) {
    if (OSTypeValue(creators[i]) == p.textCreator()) shown = static_cast<int>(i) + 1;
  }
  d.AddChoice(12, "Text files open in", names, shown);
  d.AddNote("Linux files carry no type or creator; these are kept for the settings file.");
  d.Finish();
  // Choosing a program only copies its creator into field 3, which is what gets saved and can
  // still be edited by hand. The lambda refers to locals that outlive the run.
  d.FindWindow(12)->Bind(wxEVT_CHOICE, [&](wxCommandEvent&) {
    const int chosen = d.choice(12);
    if (chosen >= 1) d.setText(3, creators[static_cast<size_t>(chosen - 1)]);
  });
  if (d.Run() != 1) return false;
  const PrefsRec before = p;
  // These are the four bits DisplayDialog leaves alone. The log bit 0x02 is inverted: set means
  // that no transfer log is kept.
  uint8_t options = p.options() & ~(0x08 | 0x10 | 0x20 | 0x02);
  if (d.check(4)) options |= 0x08;
  if (d.check(6)) options |= 0x10;
  if (d.check(5)) options |= 0x20;
  if (!d.check(7)) options |= 0x02;
  p.set_options(options);
  p.set_textCreator(OSTypeValue(d.text(3)));
  p.set_binaryCreator(OSTypeValue(d.text(8)));
  p.set_binaryType(OSTypeValue(d.text(9)));
  return !(before == p);
}

bool ColoursDialog(wxWindow* parent, TermSession& session) {
  PrefsRec& p = session.settings().prefs;
  // Colours are picked into this copy, so Cancel drops them all, and the comparison at the end
  // still has the old record.
  PrefsRec edited = p;
  ItemDialog d(parent, 407, "Colours");
  d.AddCheck(3, "Use colours", p.colourOn());
  static const char* kNames[18] = {"Text", "Background", "Black", "Red", "Green", "Yellow",
                                   "Blue", "Magenta", "Cyan", "White", "Bright black", "Bright red",
                                   "Bright green", "Bright yellow", "Bright blue", "Bright magenta",
                                   "Bright cyan", "Bright white"};
  std::vector<wxButton*> swatches;
  for (int i = 0; i < 18; ++i) {
    auto* b = new wxButton(&d, 4 + i, kNames[i]);
    swatches.push_back(b);
  }
  const auto paint = [&](int i) {
    // The components are 16 bits wide and wx takes 8, so the high byte is shown.
    const wxColour c(edited.colour(i, 0) >> 8, edited.colour(i, 1) >> 8, edited.colour(i, 2) >> 8);
    swatches[static_cast<size_t>(i)]->SetBackgroundColour(c);
    swatches[static_cast<size_t>(i)]->SetForegroundColour(c.GetLuminance() < 0.5 ? *wxWHITE : *wxBLACK);
  };
  auto* grid = new wxGridSizer(3, 4, 4);
  for (int i = 0; i < 18; ++i) {
    paint(i);
    grid->Add(swatches[static_cast<size_t>(i)], 0, wxEXPAND);
    // The index is captured by value, as it changes with the loop; the rest is captured by
    // reference and lives until the dialog has closed.
    swatches[static_cast<size_t>(i)]->Bind(wxEVT_BUTTON, [&, i](wxCommandEvent&) {
      wxColourData data;
      data.SetColour(swatches[static_cast<size_t>(i)]->GetBackgroundColour());
      wxColourDialog picker(&d, &data);
      picker.SetTitle("Choose a colour");
      if (picker.ShowModal() != wxID_OK) return;
      const wxColour c = picker.GetColourData().GetColour();
      // Multiplying by 257 repeats the byte: 255 becomes 65535 and 0x80 becomes 0x8080, and the
      // shift in paint gives the same byte back. Colours that are not picked keep their full 16
      // bits.
      edited.set_colour(i, 0, static_cast<uint16_t>(c.Red() * 257));
      edited.set_colour(i, 1, static_cast<uint16_t>(c.Green() * 257));
      edited.set_colour(i, 2, static_cast<uint16_t>(c.Blue() * 257));
      paint(i);
    });
  }
  // Has to come before Finish, which puts the closing buttons below and fits the dialog to what
  // the column holds.
  d.column()->Add(grid, 0, wxALL | wxEXPAND, 6);
  d.Finish();
  if (d.Run() != 1) return false;
  edited.set_colourOn(d.check(3) ? 1 : 0);
  const bool changed = !(edited == p);
  p = edited;
  return changed;
}

bool ColourOptionsDialog(wxWindow* parent, TermSession& session) {
  PrefsRec& p = session.settings().prefs;
  // The defaults are stored as digits '0' to '7'. Anything else is shown as black text or a white
  // background, and OK then stores the digit shown.
  const int fore = p.defaultFore() >= '0' && p.defaultFore() <= '7' ? p.defaultFore() - '0' : 0;
  const int back = p.defaultBack() >= '0' && p.defaultBack() <= '7' ? p.defaultBack() - '0' : 7;
  // The swap is read from the background map alone, though OK writes both maps.
  const bool swapped = p.bytes[PrefsRec::k_backMap] == '7' && p.bytes[PrefsRec::k_backMap + 7] == '0';
  static const char* kNames[8] = {"Black", "Red", "Green", "Yellow", "Blue", "Magenta", "Cyan", "White"};
  ItemDialog d(parent, 409, "Colour Options");
  d.AddCheck(3, "Use colours", p.colourOn());
  d.AddCheck(4, "Black and white swapped", swapped);
  // The text colours are items 5 to 12 and the backgrounds 13 to 20; the first of each loop starts
  // a new group, so the two choices stay independent.
  for (int i = 0; i < 8; ++i) d.AddRadio(5 + i, wxString("Text: ") + kNames[i], i == fore, i == 0);
  for (int i = 0; i < 8; ++i) d.AddRadio(13 + i, wxString("Background: ") + kNames[i], i == back, i == 0);
  d.Finish();
  if (d.Run() != 1) return false;
  const PrefsRec before = p;
  p.set_colourOn(d.check(3) ? 1 : 0);
  for (int i = 0; i < 8; ++i) {
    if (d.check(5 + i)) p.set_defaultFore(static_cast<char>('0' + i));
    if (d.check(13 + i)) p.set_defaultBack(static_cast<char>('0' + i));
  }
  const bool swap = d.check(4);
  for (size_t map : {PrefsRec::k_foreMap, PrefsRec::k_backMap}) {
    // Slots 0 and 7 are black and white: '7' and '0' when swapped, '0' and '7' when not. OK
    // replaces whatever these two slots held and leaves slots 1 to 6 alone.
    p.bytes[map] = swap ? '7' : '0';
    p.bytes[map + 7] = swap ? '0' : '7';
  }
  return !(before == p);
}

bool PrintOptionsDialog(wxWindow* parent, TermSession& session) {
  SettingsFile& s = session.settings();
  PrefsRec& p = s.prefs;
  const bool metric = false;
  ItemDialog d(parent, 420, "Print Options", metric ? "Margins in millimetres" : "Margins in inches");
  d.AddText(3, "Font size (4-72)", std::to_string(p.printFontSize()));
  // The font popup: the current choice is global list item 2, item 1 when
  // the name is not among the fonts.
  const std::vector<std::string> fonts = FontMenuNames();
  std::vector<wxString> fontChoices;
  int currentFont = 1;
  for (size_t i = 0; i < fonts.size(); ++i) {
    fontChoices.push_back(wxString::FromUTF8(fonts[i]));
    if (MacRomanToUtf8(GetItem(s.globalList, kPrintFontItem)) == fonts[i]) currentFont = static_cast<int>(i) + 1;
  }
  d.AddChoice(4, "Font", fontChoices, currentFont);
  d.AddText(6, "Top margin", MarginToText(p.printMargin(0), metric));
  d.AddText(7, "Left margin", MarginToText(p.printMargin(1), metric));
  d.AddText(8, "Bottom margin", MarginToText(p.printMargin(2), metric));
  d.AddText(9, "Right margin", MarginToText(p.printMargin(3), metric));
  d.AddCheck(10, "Print a header", p.printNoHeader() == 0);
  d.Finish();
  // Checks the four margins in order and stops at the first that does not parse. The loop after
  // Run parses the same texts again and can therefore ignore ok.
  d.onOk = [metric](ItemDialog& dlg) {
    for (int item = 6; item <= 9; ++item) {
      bool ok = false;
      MarginFromText(dlg.text(item), metric, ok);
      if (!ok) {
        wxBell();
        dlg.FindWindow(item)->SetFocus();
        return false;
      }
    }
    return true;
  };
  if (d.Run() != 1) return false;
  const PrefsRec before = p;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    p.set_printMargin(i, MarginFromText(d.text(6 + i), metric, ok));
  }
  // The record holds the opposite of the check box: 0 prints the header.
  p.set_printNoHeader(d.check(10) ? 0 : 1);
  p.set_printFontSize(static_cast<uint8_t>(std::clamp(ItemNumber(d.text(3)), 4L, 72L)));
  // With no selection choice() gives 0, which max turns into the first font, so the index below
  // cannot become -1.
  const int font = std::max(1, d.choice(4));
  // Kept out of the return expression, where || would skip the store once the record had changed.
  const bool listChanged = SetItem(s.globalList, kPrintFontItem, Utf8ToMacRoman(fonts[static_cast<size_t>(font - 1)]));
  return !(before == p) || listChanged;
}

namespace {
wxString Mac(const std::string& s) { return wxString::FromUTF8(MacRomanToUtf8(s)); }
}  // namespace

// Edits the ten macros of the entry's set, or of a new set under the name NewSetName gives. True
// means that a set was stored, even if no text was altered.
bool MacroEditorDialog(wxWindow* parent, TermSession& session, bool newSet) {
  SettingsFile& s = session.settings();
  MacroSets sets(s);
  // A new set has no id yet, so -1 goes to Store in its place.
  const int16_t id = newSet ? -1 : s.entry.macroSetId();
  const std::string name = newSet ? sets.NewSetName(s.currentEntryName) : sets.nameOf(id);
  const StringList list = newSet ? StringList{} : s.ReadList(id);
  ItemDialog d(parent, 415, "Macros", "Macros of " + Mac(name));
  for (int i = 1; i <= 10; ++i) {
    // Titles and texts alternate in the list: macro 3 has its title at item 5 and its text at item
    // 6, shown in controls 15 and 5.
    d.AddText(12 + i, wxString::Format("Title %d", i), GetItem(list, 2 * i - 1));
    d.AddText(2 + i, wxString::Format("Macro %d", i), ToCaretText(GetItem(list, 2 * i)));
  }
  d.Finish();
  if (d.Run() != 1) return false;
  std::vector<std::string> titles, texts;
  for (int i = 1; i <= 10; ++i) {
    titles.push_back(d.text(12 + i));
    texts.push_back(FromCaretText(d.text(2 + i)));
  }
  if (sets.Store(id, name, MacroSets::BuildList(titles, texts)) < 0) {
    session.ui().Beep(3);
    return false;
  }
  return true;
}

// Only asks for the name; the caller does the renaming. An empty result means Cancel, since onOk
// does not let an empty name through.
std::string RenameMacroSetDialog(wxWindow* parent, TermSession& session, int16_t id) {
  MacroSets sets(session.settings());
  ItemDialog d(parent, 485, "Rename Macro Set");
  d.AddText(3, "New name", sets.nameOf(id));
  d.Finish();
  d.onOk = [&](ItemDialog& dlg) {
    const std::string name = dlg.text(3);
    if (name.empty() || name.size() > MacroSets::kMaxNameLength) {
      wxBell();
      return false;
    }
    for (const MacroSet& m : sets.list()) {
      // Two names are equal when neither sorts before the other. The set's own id is left out, so
      // keeping its name is allowed.
      if (m.id != id && !MacNameLess(m.name, name) && !MacNameLess(name, m.name)) {
        AlertDialog(&dlg, 309, "Another macro set has the name \"" + Mac(name) + "\".");
        return false;
      }
    }
    return true;
  };
  if (d.Run() != 1) return {};
  return d.text(3);
}

bool MacroSetsDialog(wxWindow* parent, TermSession& session) {
  SettingsFile& s = session.settings();
  MacroSets sets(s);
  bool changed = false;
  // Row n of the popup is shown[n]; fill rebuilds both together so that a position can be turned
  // into a set.
  std::vector<MacroSet> shown;
  ItemDialog d(parent, 414, "Macro Sets",
               "Macro set of " + EntryName(session) + ": " + Mac(sets.nameOf(s.entry.macroSetId())));
  d.AddChoice(6, "Macro set", {}, 0);
  auto* popup = dynamic_cast<wxChoice*>(d.FindWindow(6));
  const auto fill = [&](int16_t select) {
    shown = sets.list();
    popup->Clear();
    for (size_t i = 0; i < shown.size(); ++i) {
      popup->Append(Mac(shown[i].name));
      if (shown[i].id == select) popup->SetSelection(static_cast<int>(i));
    }
  };
  // The pointer leads into shown and is good only until the next fill; it is nullptr when nothing
  // is selected.
  const auto chosen = [&]() -> const MacroSet* {
    const int n = popup->GetSelection();
    return n >= 0 && n < static_cast<int>(shown.size()) ? &shown[static_cast<size_t>(n)] : nullptr;
  };
  fill(s.entry.macroSetId());
  d.AddButton(2, "New...", [&] {
    if (MacroEditorDialog(&d, session, true)) {
      changed = true;
      fill(s.entry.macroSetId());
    }
  });
  d.AddButton(3, "Rename...", [&] {
    const MacroSet* m = chosen();
    if (!m) return;
    if (m->id == MacroSets::kDefaultSetId) {
      AlertDialog(&d, 330, "The default macro set cannot be renamed or deleted.");
      return;
    }
    const int16_t id = m->id;
    const std::string name = RenameMacroSetDialog(&d, session, id);
    if (name.empty()) return;
    if (sets.Rename(id, name) != MacroSets::Result::kOk) wxBell();
    changed = true;
    fill(id);
  });
  d.AddButton(4, "Delete...", [&] {
    const MacroSet* m = chosen();
    if (!m) return;
    if (m->id == MacroSets::kDefaultSetId) {
      AlertDialog(&d, 330, "The default macro set cannot be renamed or deleted.");
      return;
    }
    if (!AlertDialog(&d, 331, "Delete the macro set \"" + Mac(m->name) + "\"?", true)) return;
    if (sets.Remove(m->id) != MacroSets::Result::kOk) session.reportErrorIndexed(-1, 25);
    changed = true;
    // The id is read after Remove, so the popup follows whichever set the entry has by then.
    fill(s.entry.macroSetId());
  });
  d.AddButton(5, "Use", [&] {
    const MacroSet* m = chosen();
    if (!m) return;
    sets.Use(m->id);
    changed = true;
  });
  // The empty label leaves out Cancel, as the buttons have already acted, and keeps item 2 free
  // for "New...". Escape works as Done.
  d.Finish("Done", "");
  d.Run();
  return changed;
}

// Only returns the chosen name and opens nothing. nullopt stands for Cancel, an empty port list or
// no selection.
std::optional<std::string> PortDialog(wxWindow* parent, TermSession& session, const std::string& prompt) {
  SerialLine& line = session.line();
  std::vector<wxString> ports;
  for (const auto& port : line.ports()) ports.push_back(wxString::FromUTF8(port.name));
  ItemDialog d(parent, 432, "Port", wxString::FromUTF8(MacRomanToUtf8(prompt)));
  d.AddChoice(4, "Port", ports, 1);
  d.Finish();
  if (d.Run() != 1 || ports.empty() || d.choice(4) < 1) return std::nullopt;
  return line.ports()[static_cast<size_t>(d.choice(4) - 1)].name;
}

}  // namespace terminal

#include "terminal/settings/ProgramResources.h"

#include "terminal/resources/StringList.h"
#include "terminal/settings/DialRec.h"
#include "terminal/settings/PrefsRec.h"

namespace terminal {

namespace {

std::vector<uint8_t> PrefsTemplate() {
  PrefsRec p;
  p.set_inputBufferSize(16384);
  p.set_fileBufferSize(16384);
  for (size_t off : {PrefsRec::k_termRectSmall, PrefsRec::k_termRectZoomSmall,
                     PrefsRec::k_termRectLarge, PrefsRec::k_termRectZoomLarge}) {
    PutBe16(p.bytes, off, 40);
    PutBe16(p.bytes, off + 2, 10);
    PutBe16(p.bytes, off + 4, 460);
    PutBe16(p.bytes, off + 6, 630);
  }
  p.set_fontSize(9);
  p.set_printFontSize(10);
  p.set_options(8 | 16 | 32 | 64);
  p.set_colourOn(1);
  p.set_defaultFore('0');
  p.set_defaultBack('7');
  for (int i = 0; i < 8; ++i) {
    p.bytes[PrefsRec::k_foreMap + i] = static_cast<uint8_t>('0' + i);
    p.bytes[PrefsRec::k_backMap + i] = static_cast<uint8_t>('0' + i);
  }
  p.set_redialDelay(8);
  p.set_dialTimeout(60);
  p.set_dialMode('T');
  p.set_breakLengthShort(0);
  p.set_breakLengthLong(4);
  p.set_textCreator(OSType("qLNK"));
  p.set_binaryCreator(OSType("????"));
  p.set_binaryType(OSType("????"));
  for (int m = 0; m < 4; ++m) p.set_scriptFont(m, "Monospace");
  p.set_defaultEntryName("Local");
  p.set_profileName("Generic modem");
  for (int i = 0; i < 4; ++i) p.set_printMargin(i, 36 * 16);
  // Text, background, then black, red, green, yellow, blue, magenta, cyan,
  // white and their bright forms.
  const uint16_t palette[18][3] = {
      {0x0000, 0x0000, 0x0000}, {0xFFFF, 0xFFFF, 0xFFFF}, {0x0000, 0x0000, 0x0000},
      {0xAAAA, 0x0000, 0x0000}, {0x0000, 0xAAAA, 0x0000}, {0xAAAA, 0x5555, 0x0000},
      {0x0000, 0x0000, 0xAAAA}, {0xAAAA, 0x0000, 0xAAAA}, {0x0000, 0xAAAA, 0xAAAA},
      {0xAAAA, 0xAAAA, 0xAAAA}, {0x5555, 0x5555, 0x5555}, {0xFFFF, 0x5555, 0x5555},
      {0x5555, 0xFFFF, 0x5555}, {0xFFFF, 0xFFFF, 0x5555}, {0x5555, 0x5555, 0xFFFF},
      {0xFFFF, 0x5555, 0xFFFF}, {0x5555, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}};
  for (int i = 0; i < 18; ++i) {
    for (int c = 0; c < 3; ++c) p.set_colour(i, c, palette[i][c]);
  }
  return {p.bytes.begin(), p.bytes.end()};
}

std::vector<uint8_t> EntryTemplate() {
  DialRec d;
  setEntrySpeed(d, 115200);
  d.set_parity('N');
  d.set_dataBits('8');
  d.set_stopBits('1');
  d.set_backspaceChar(8);
  d.set_sendFormat('S');
  d.set_receiveProtocol('z');
  d.set_sendProtocol('z');
  d.set_byteTimeout(80);
  d.set_blockTimeout(100);
  d.set_sendTimeout(60);
  d.set_receiveTimeout(10);
  d.set_zmodemBlock('A');
  d.set_kermitPacket(94);
  d.set_kermitCheck(1);
  return {d.bytes.begin(), d.bytes.end()};
}

}  // namespace

ResourceFile MakeProgramResources() {
  ResourceFile r;
  r.Add(kPrefsType, 0, std::nullopt, PrefsTemplate());
  r.Add(kDialType, 128, ".Default", EntryTemplate());
  r.Add(kStrListType, 0, "Default",
        // Texts are sent byte for byte: CR ends a command, the byte 222 is
        // a one-second pause.
        BuildStringList({"Attention", "AT\r", "Modem info", "ATI\r", "Signal", "AT+CSQ\r",
                         "Hang up", "+++\xDE\xDE" "ATH\r"}));
  // String list 1: what the function keys send. F1-F4 are the VT100's PF1-PF4;
  // items 27-30 are the arrows in ANSI mode (up, down, right, left).
  {
    StringList keys(30);
    keys[0] = "\x1bOP";
    keys[1] = "\x1bOQ";
    keys[2] = "\x1bOR";
    keys[3] = "\x1bOS";
    keys[26] = "\x1b[A";
    keys[27] = "\x1b[B";
    keys[28] = "\x1b[C";
    keys[29] = "\x1b[D";
    r.Add(kStrListType, 1, std::nullopt, BuildStringList(keys));
  }
  // The modem profile: dial prefixes and suffixes, the initialisation, the
  // dial-abort string, the two hang-up strings (the escape with its quiet
  // second before and after: the byte 222 is a one-second pause), then the
  // result strings, each a class letter (c connected, f failed, i ignored,
  // p printed, q stop) and the text an answer begins with.
  r.Add(kStrListType, kDefaultProfileId, "Generic modem",
        BuildStringList({"ATDT", "\r", "ATDP", "\r", "ATZ\r", "\r", "\xDE+++\xDE\xDE", "ATH\r", "",
                         "cCONNECT", "fBUSY", "fNO CARRIER", "fNO DIALTONE", "fNO ANSWER",
                         "fERROR", "iOK", "iRING"}));
  // The connect word; the speed after it in an answer is the connection's.
  {
    std::vector<uint8_t> word{7, 'C', 'O', 'N', 'N', 'E', 'C', 'T'};
    r.Add(kStrType, 500, std::nullopt, std::move(word));
  }
  r.Add(kStrListType, kTextsListId, std::nullopt,
        BuildStringList({"Clear the scroll-back?", "", "Hang up?", "", "Dialing the marked entries",
                         "Waiting for the modem", "dialing", "Waiting to redial",
                         "Start the receiving program first", "Remove the entry \"", "", "Margins in inches",
                         "Margins in millimetres", "Local echo off", "Local echo on",
                         "Started with Shift held.", "The serial port cannot be opened:",
                         "A serial terminal for the modem's port", "Save the selection as:",
                         "The append file cannot be found:", "Another entry has that name.", "Choose a colour",
                         "Download folder:", "Capture the text in:"}));
  r.Add(kStrListType, kFileNamesListId, std::nullopt,
        BuildStringList({"Serivue Settings", "Serivue Transfer Log", "", "", "",
                         "Date\tTime\tDir\tSpeed\tBytes\tSecs\tCPS\tEff\tEntry\tFile", "Sounds"}));
  // The folders of helper programs for received files, under the
  // Preferences folder.
  r.Add(kStrListType, 450, std::nullopt, BuildStringList({"Helpers"}));
  // The File menu's receive and send texts; item 11 is the send item's text
  // while a text file is being uploaded (its normal text is the menu's own).
  r.Add(kStrListType, 320, std::nullopt,
        BuildStringList({"", "Receive XModem", "", "Receive YModem", "Receive YModem-G",
                         "Receive ZModem", "Receive Kermit", "", "Capture Text...", "Stop Capture",
                         "Stop Sending", "Send XModem...", "Send XModem-1K...", "Send YModem...",
                         "Send YModem-1K...", "Send ZModem...", "Send Kermit..."}));
  // Types sent as binary, never as MacBinary.
  r.Add(kStrListType, 330, std::nullopt, BuildStringList({"ZIP ", "PDF ", "JPEG", "GIFf", "PNGf"}));
  // Type guesses for received binary files: rule letter (0 data begins
  // with, 1 name ends with), creator, type, pattern.
  r.Add(kStrListType, 335, std::nullopt,
        BuildStringList({"0????GIFfGIF8", "0????PNGf\x89PNG", "0????JPEG\xFF\xD8\xFF", "0????PDF %PDF-",
                         "0????ZIP PK\x03\x04", "1????ZIP .zip", "1????PDF .pdf"}));
  // Text-file creators offered by the file types dialog: name, creator.
  r.Add(kStrListType, 345, std::nullopt,
        BuildStringList({"Serivue", "qLNK", "Text editor", "ttxt", "Word processor", "MSWD", ""}));
  r.Add(kStrListType, kSoundsListId, std::nullopt, BuildStringList({"Connect", "Transfer Done", "Bell"}));
  r.Add(kStrListType, kErrorsListId, std::nullopt,
        BuildStringList({"", "", "reading the serial port", "", "opening the serial port", "reading the text file",
                         "writing the capture file", "writing the capture file",
                         "the selection is too large", "", "opening the append file", "", "", "",
                         "", "opening the received file with its helper", "creating the settings file",
                         "adding to the settings file",
                         "writing the settings file", "saving the entry",
                         "saving the settings", "adding an entry",
                         "upgrading the entry lists", "removing the entry", "removing the macro set",
                         "opening the chosen port"}));
  const std::string ident = "Serivue 1.0";
  std::vector<uint8_t> identData(ident.size() + 1);
  identData[0] = static_cast<uint8_t>(ident.size());
  std::copy(ident.begin(), ident.end(), identData.begin() + 1);
  r.Add(kStrType, kIdentificationId, std::nullopt, std::move(identData));
  return r;
}

}  // namespace terminal

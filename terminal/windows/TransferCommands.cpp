/*
 * Turns menu items, serial-line hooks and keys into calls on the transfer engine. A menu command
 * first resolves item 0 to the engine's own item and checks that it is available; Prepare then
 * copies the current settings into the engine, the engine call runs the transfer, and Finish
 * stores its result and any folder it ended with. Every way to start is ignored while a transfer
 * is running, so the engine is not entered twice.
 */
#include "terminal/windows/TransferCommands.h"

#include <cstdlib>
#include <filesystem>

#include "terminal/mac/PString.h"

namespace terminal {

TransferCommands::TransferCommands(TermSession& session, ITransferHost& host)
    : session_(session),
      engine_(std::make_unique<TransferEngine>(host, session.line(), session.settings().entry,
                                               session.settings().prefs)) {
  engine_->setTexts([this](int16_t list, int item) {
    return MacRomanToUtf8(GetItem(session_.settings().ReadList(list), item));
  });
}

TransferCommands::~TransferCommands() = default;

bool TransferCommands::ProtocolAvailable(char letter) const {
  switch (letter) {
    case 'x': case 'X': case 'y': case 'Y': case 'G': case 'g': case 'K': case 'k': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

// Without an open line only text capture on the Receive submenu passes. The File menu is answered
// by asking again about the submenu item the engine has chosen; any File item other than Receive
// counts as Send.
bool TransferCommands::ItemAvailable(int menu, int item) const {
  if (!session_.line().isOpen() && !(menu == menu::kReceive && item == protocolitem::kText)) return false;
  if (menu == menu::kFile) {
    const bool receive = item == fileitem::kReceive;
    return ItemAvailable(receive ? menu::kReceive : menu::kSend,
                         receive ? engine_->receiveSubmenuItem() : engine_->sendSubmenuItem());
  }
  if (menu == menu::kReceive) {
    if (item == protocolitem::kText) return static_cast<bool>(captureCommand);
    if (item < 1 || item > 6) return false;
    return ProtocolAvailable(kReceiveLetters[item - 1]);
  }
  if (menu == menu::kSend) {
    if (item < 2 || item > 7) return false;
    // Items count from 1 and the letters from 0: item 2, the first accepted, reads kSendLetters[1]
    // and item 7 reads kSendLetters[6].
    return ProtocolAvailable(kSendLetters[item - 1]);
  }
  return false;
}

std::string TransferCommands::downloadFolder() const {
  std::string folder = GetItem(session_.settings().globalList, kDownloadFolderItem);
  if (!folder.empty()) return folder;
  const char* home = std::getenv("HOME");
  return home && *home ? home : ".";
}

void TransferCommands::Prepare() {
  engine_->setDownloadFolder(downloadFolder());
  engine_->setLogFolder(session_.prefsFolder());
  engine_->setEntryName(MacRomanToUtf8(session_.settings().currentEntryName));
  engine_->setAutoStartText(GetItem(session_.settings().entryList, kAutoStartItem));
  engine_->setConnectionSpeed(session_.connectionSpeed());
  session_.scrollToLive();
}

void TransferCommands::Finish(int result) {
  lastResult_ = result;
  // The engine asks for another folder when the chosen one is gone.
  const std::string folder = engine_->downloadFolder();
  // downloadFolder() includes the home fallback, so a transfer that kept that folder does not
  // write it into an empty setting.
  if (folder != downloadFolder() && SetItem(session_.settings().globalList, kDownloadFolderItem, folder))
    session_.settingsChanged = true;
  session_.ui().MenusChanged();
}

void TransferCommands::ReceiveCommand(int item) {
  if (engine_->running()) return;
  if (item == 0) item = engine_->receiveSubmenuItem();
  // Text capture is handled before the availability check: it needs no open line, and without a
  // handler it does nothing instead of beeping.
  if (item == protocolitem::kText) {
    if (captureCommand) captureCommand();
    return;
  }
  if (!ItemAvailable(menu::kReceive, item)) {
    session_.ui().Beep(1);
    return;
  }
  Prepare();
  Finish(engine_->receiveMenuCommand(item));
}

void TransferCommands::SendCommand(int item) {
  if (engine_->running()) return;
  if (item == 0) item = engine_->sendSubmenuItem();
  if (!ItemAvailable(menu::kSend, item)) {
    session_.ui().Beep(1);
    return;
  }
  Prepare();
  Finish(engine_->sendMenuCommand(item));
}

void TransferCommands::setReceiveProtocol(char letter, DialRec& entry) {
  // The address decides: only the session's own entry goes through the engine, an equal copy takes
  // the base class's way.
  if (&entry == &session_.settings().entry) engine_->setReceiveProtocol(letter);
  else ITransferCommands::setReceiveProtocol(letter, entry);
}

void TransferCommands::setSendProtocol(char letter, DialRec& entry) {
  if (&entry == &session_.settings().entry) engine_->setSendProtocol(letter);
  else ITransferCommands::setSendProtocol(letter, entry);
}

void TransferCommands::RefreshMenuTexts() {
  // Only a letter the engine does not know changes the entry here.
  DialRec& entry = session_.settings().entry;
  engine_->setReceiveProtocol(static_cast<char>(entry.receiveProtocol()));
  engine_->setSendProtocol(static_cast<char>(entry.sendProtocol()));
}

void TransferCommands::ChooseDownloadFolder() {
  std::string folder = downloadFolder();
  if (!engine_->host().ChooseDownloadFolder(folder)) return;
  if (SetItem(session_.settings().globalList, kDownloadFolderItem, folder)) session_.settingsChanged = true;
}

void TransferCommands::ZmodemAutoStart() {
  if (engine_->running()) return;
  Prepare();
  // Goes to the engine by letter, past the submenu items and their availability check.
  Finish(engine_->xferReceive('z'));
}

void TransferCommands::BplusEnq() {
  if (engine_->running()) return;
  // No Prepare or Finish here, so lastResult_ keeps the value of the run before.
  engine_->bplusEnq();
}

void TransferCommands::BplusStart() {
  if (engine_->running()) return;
  Prepare();
  Finish(engine_->bplusStart());
}

void TransferCommands::TransferKey(uint8_t character, int modifiers) {
  // Digits set the level with or without Command: '7' minus '0' gives 7.
  if ((modifiers & kCmdKey) && character == '.') engine_->RequestCancel();
  else if (character >= '0' && character <= '9') engine_->state().debugLevel = character - '0';
}

}  // namespace terminal

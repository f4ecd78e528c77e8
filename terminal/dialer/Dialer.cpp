/*
 * Runs a call from the entry to the connection and keeps the directory and the settings in step.
 * dial() picks an entry, DialAttempt sends its command line by line, and readModemResponse
 * collects the answers while the session's event loop keeps running. Keys pressed meanwhile reach
 * DialingKey, which leaves its verdict in dialResult_ for those loops to test after each wait. The
 * current entry lives in the settings object and may hold unsaved changes, while the other entries
 * are read from and written to the file. Menu, buttons and keys all lead into the same few
 * operations.
 */
#include "terminal/dialer/Dialer.h"

#include <algorithm>
#include <cstdlib>

#include "terminal/keyboard/KeyMap.h"
#include "terminal/mac/MacDate.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/PausedSend.h"

namespace terminal {

namespace {
constexpr uint8_t kQuietOption = 0x04;     // options bit 2
constexpr uint8_t kConfirmHangUp = 0x20;   // options bit 5
constexpr uint8_t kHangUpByDtr = 0x01;     // hangupOptions bit 0
constexpr int16_t kConnectWordId = 500;
constexpr uint8_t kXonXoffBits = 0x06, kHardwareFlowBits = 0x18;
constexpr int16_t kFirstEntryId = 3000, kFirstListId = 3500;
constexpr size_t kEntryNameMax = 31;

// Unsigned subtraction stays right when the tick counter wraps: since 0xFFFFFFF0 and now 0x10 give
// 32 ticks.
bool Elapsed(uint32_t now, uint32_t since, uint32_t ticks) { return now - since >= ticks; }
}  // namespace

Dialer::Dialer(TermSession& session, IDialerUi& ui) : session_(session), ui_(ui) {}

Dialer::~Dialer() = default;

StringList Dialer::Profile() const { return session_.settings().ReadList(session_.settings().profileId); }

std::string Dialer::Text300(int item) const { return GetItem(session_.settings().ReadList(kTextsListId), item); }

void Dialer::SendWithPauses(const std::string& text) {
  // With the line closed or the string empty nothing is sent and no time passes, so callers need
  // not test for a missing string.
  if (!session_.line().isOpen() || text.empty()) return;
  sendWithPauses(session_.line(), text, session_.settings().prefs.breakLengthShort(),
                 [this](uint32_t t) { session_.WaitTicks(t); });
}

// ---- modem strings ----------------------------------------------------------

void Dialer::SendModemInit() {
  SendWithPauses(GetItem(session_.settings().globalList, kInitStringItem));
}

void Dialer::SendQuitString() {
  SendWithPauses(GetItem(session_.settings().globalList, kQuitStringItem));
}

void Dialer::HangUp() {
  SettingsFile& s = session_.settings();
  if ((s.prefs.options() & kConfirmHangUp) && !ui_.Confirm(Text300(3))) return;
  // Dropping DTR for 60 ticks, one second, replaces the profile's two hang-up strings; the two
  // ways are not combined.
  if (s.prefs.hangupOptions() & kHangUpByDtr) {
    session_.line().dropDtr();
    session_.WaitTicks(60);
    session_.line().raiseDtr();
    return;
  }
  const StringList profile = Profile();
  SendWithPauses(GetItem(profile, kHangUpItem1));
  if (session_.line().isOpen()) session_.line().serialPoll();
  SendWithPauses(GetItem(profile, kHangUpItem2));
}

// ---- responses ---------------------------------------------------------------

// Bytes of 32 and above make the line; a control byte ends it once something
// came (and is skipped before); `max` bytes end it too. After a ',' the gap
// allowed to the next byte is 350 ticks. The wait ends when nothing came
// within `firstTicks`, when the gap since the last byte passed, or on a
// cancel or 'D'. The loop runs in dialing mode meanwhile.
size_t Dialer::readModemResponse(std::string& out, uint32_t firstTicks, uint32_t nextTicks, size_t max,
                                 int item) {
  out.clear();
  SerialLine& line = session_.line();
  // With bit 0 of termFlags set the top bit is dropped before the test, so a CR that arrives as
  // 0x8D still ends the line.
  const bool strip = session_.settings().entry.termFlags() & 1;
  const uint32_t start = TickCount();
  uint32_t last = start;
  uint32_t gap = nextTicks;
  for (;;) {
    // serialRead takes the most it may deliver in `count` and returns there how many bytes came,
    // so it is set anew for each read.
    size_t count = SerialLine::kReadSize;
    const uint8_t* bytes = line.isOpen() ? line.serialRead(count) : nullptr;
    if (bytes && count > 0) {
      for (size_t i = 0; i < count; ++i) {
        const uint8_t b = strip ? (bytes[i] & 0x7F) : bytes[i];
        if (b >= 32) {
          out += static_cast<char>(b);
          gap = b == ',' ? 350 : nextTicks;
          last = TickCount();
          if (out.size() >= max) {
            // What follows the last byte used goes back for the next call: with 10 bytes read and
            // i at 3, 6 are returned. A control byte that ends the line is itself consumed.
            line.serialUnread(count - i - 1);
            return out.size();
          }
        } else if (!out.empty()) {
          line.serialUnread(count - i - 1);
          return out.size();
        }
      }
      // Waiting data is drained before the clock is looked at, so an answer that has already
      // arrived is not lost to a time-out.
      continue;
    }
    if (item > 0) ui_.SetDialingItem(item, out);
    const uint32_t now = TickCount();
    if (out.empty() ? Elapsed(now, start, firstTicks) : Elapsed(now, last, gap)) return out.size();
    // This pass of the event loop is where keys reach DialingKey and change dialResult_. A stop
    // does not end the wait here; it is left to the callers, which test for it once the line is
    // complete.
    session_.doEvent('D');
    if (dialResult_ == kDialCancel || dialResult_ == kDialNow) return out.size();
  }
}

void Dialer::DialingKey(uint8_t c, int) {
  // Keys that arrive outside a dial must not leave a result behind for the next one.
  if (!dialing_) return;
  if (c == 27) dialResult_ = kDialCancel;
  else if (c == 13 || c == 3) dialResult_ = kDialStop;
  else if (c == 'D' || c == 'd') dialResult_ = kDialNow;
  else if (c >= '0' && c <= '9') {
    // The digits edit only the text in the window, at most three of them; dial() reads it back
    // after the attempt and checks the range there.
    std::string delay = ui_.DialingItem(kRedialDelayItem);
    if (delay.size() < 3) ui_.SetDialingItem(kRedialDelayItem, delay + static_cast<char>(c));
  } else if (c == 8) {
    std::string delay = ui_.DialingItem(kRedialDelayItem);
    if (!delay.empty()) delay.pop_back();
    ui_.SetDialingItem(kRedialDelayItem, delay);
  }
}

// ---- dialing -------------------------------------------------------------------

Dialer::AttemptResult Dialer::DialAttempt(int mode, const std::string& entryName) {
  // Makes one attempt and returns `result` unfilled when the user interrupts or the modem stays
  // silent; dial() then consults dialResult_ or goes on to the redial wait.
  SettingsFile& s = session_.settings();
  AttemptResult result;
  DialInputs in;
  in.manual = mode == 2;
  in.entryInit = in.manual ? std::string() : GetItem(s.entryList, kEntryInitItem);
  in.number = in.manual ? manualNumber_ : GetItem(s.entryList, kNumberItem);
  in.dialMode = s.prefs.dialMode();
  in.profile = Profile();
  in.global = s.globalList;
  const std::string connectWord = [&] {
    const Resource* r = s.Lookup(kStrType, kConnectWordId);
    // The resource is a length byte followed by the text. The length is limited to what is there:
    // a length of 9 in 5 bytes of data yields 4 characters.
    return r && !r->data.empty() ? std::string(r->data.begin() + 1, r->data.begin() + 1 + std::min<size_t>(r->data[0], r->data.size() - 1))
                                 : std::string("CONNECT");
  }();
  // A local copy, stored in the session only with a final answer, so an attempt that times out
  // leaves the session's speed alone.
  uint32_t speed = session_.connectionSpeed();

  // What the modem said before (the answer to a hang-up, a ring) would be
  // taken for the echo or the result of this dial: it is dropped.
  for (int i = 0; i < 64 && session_.line().isOpen(); ++i) {
    // At most 64 reads, so a line that never falls silent cannot hold up the dial.
    size_t count = SerialLine::kReadSize;
    if (!session_.line().serialRead(count) || count == 0) break;
  }
  std::string line, echo;
  bool more = true;
  for (int index = 0; more; ++index) {
    more = buildDialCommand(in, index, line);
    // An empty line means that nothing is left to send, or that the command was empty from the
    // start.
    if (line.empty()) break;
    ui_.SetDialingItem(kDialCommandItem, line);
    session_.queue().queueBytes(line, kSendControl);
    // The echo is read apart, up to 60 characters with 120 ticks (two seconds) allowed, and is not
    // shown because the item is 0.
    readModemResponse(echo, 120, 120, 60, 0);
    ui_.SetDialingItem(kDialStatusItem, Text300(6));
    if (dialResult_ > 0) return result;
    if (more) {
      // The answer to a line before the dial itself ("OK") is read here, so
      // that it is not taken for the dial's result.
      std::string answer;
      readModemResponse(answer, 120, 120, 40, kDialResponseItem);
      if (dialResult_ > 0) return result;
    }
  }
  // The last line without its CR, since the CR ends a line in readModemResponse: "ATDT555\r" is
  // compared as "ATDT555". An echo that comes late is thereby recognised and skipped.
  const std::string sent = line.substr(0, line.find('\r'));
  // Ticks run at 60 a second, so a time-out of 60 gives 3600 ticks.
  uint32_t deadline = TickCount() + 60u * s.prefs.dialTimeout();
  bool abortSent = false;
  for (;;) {
    std::string response;
    const size_t n = readModemResponse(response, 120, 120, 40, 0);
    if (dialResult_ > 0) return result;
    if (n > 0 && response != sent) {
      ui_.SetDialingItem(kDialResponseItem, mode == 1 ? response + " " + entryName : response);
      const char cls = classifyResponse(response, in.profile, connectWord, speed);
      // 'p' is shown and 'i' is passed over, and both keep waiting under the same deadline. Any
      // other class is final, including the 'f' of a text the profile does not know.
      if (cls == 'p') {
        session_.TerminalLine(response);
      } else if (cls != 'i') {
        result.cls = cls;
        result.response = response;
        session_.setConnectionSpeed(speed);
        return result;
      }
    }
    // The signed difference keeps the comparison right across a wrap of the counter. The first
    // expiry sends the abort string and allows 180 more ticks for the modem's reply to it; the
    // second gives up.
    if (static_cast<int32_t>(TickCount() - deadline) >= 0) {
      if (abortSent) return result;
      SendWithPauses(GetItem(in.profile, kDialAbortItem));
      abortSent = true;
      deadline = TickCount() + 180;
    }
  }
}

int Dialer::dial(int mode) {
  // Mode 0 dials the current entry, 1 works through the marked entries, and 2 dials manualNumber_.
  // The return value is 1 only for a connection, which includes an entry that needs no number.
  SettingsFile& s = session_.settings();
  session_.stopSending();
  // Dialing the marked entries with none marked falls back to the current one.
  if (mode == 1 && directory_.markedCount() == 0) directory_.setMark(directory_.current, 1);
  const bool several = mode == 1 && directory_.markedCount() > 1;
  ui_.OpenDialingWindow(several ? Text300(5) : mode == 2 ? std::string("Manual Dial") : s.currentEntryName);
  dialing_ = true;
  dialResult_ = kDialNothing;
  uint8_t redial = s.prefs.redialDelay(), timeout = s.prefs.dialTimeout();
  // Old values are replaced before the delay is shown, because the window's text is read back
  // later as the delay to use.
  if (FixDialTimes(redial, timeout)) {
    s.prefs.set_redialDelay(redial);
    s.prefs.set_dialTimeout(timeout);
    session_.settingsChanged = true;
  }
  ui_.SetDialingItem(kRedialDelayItem, std::to_string(s.prefs.redialDelay()));
  session_.RestartConnectClock();
  if (session_.connectionSpeed() == 0 || session_.connectionSpeed() > session_.line().lineSpeed())
    session_.setConnectionSpeed(session_.line().lineSpeed());

  int attempts = 0;
  int rounds = 0;
  AttemptResult got;
  bool connected = false;
  for (;;) {
    if (mode == 1) {
      const int next = directory_.NextMarked(directory_.current);
      if (next < 0) {
        // A negative row counts as one finished round; the third one ends the dial without a
        // connection.
        if (++rounds >= 3) break;
        continue;
      }
      // A refused change, such as a cancelled save question, ends the whole dial and does not skip
      // to another entry.
      if (!selectEntry(next)) break;
    }
    const std::string name = mode == 2 ? std::string("Manual Dial") : s.currentEntryName;
    ui_.SetDialingItem(kDialStatusItem, name + " " + Text300(7));
    // Answers can only lower the speed, so each attempt starts again from the line's; otherwise a
    // slow answer from one entry would limit the next.
    session_.setConnectionSpeed(session_.line().lineSpeed());
    if (mode == 2 || s.entry.hasNumber()) {
      got = DialAttempt(mode, name);
    } else {
      // An entry without a number has nothing to dial: class 'd' counts as connected, but without
      // the call date, sound and script of a real call.
      got = {'d', "Direct Connect"};
    }
    if (dialResult_ > 0) break;
    // The redial delay as the window shows it.
    const long delay = std::atol(ui_.DialingItem(kRedialDelayItem).c_str());
    // An emptied field reads as 0 and falls outside the range, so the stored delay stays in force.
    if (delay >= 1 && delay <= 255 && delay != s.prefs.redialDelay()) {
      s.prefs.set_redialDelay(static_cast<uint8_t>(delay));
      session_.settingsChanged = true;
    }
    if (got.cls == 'c' || got.cls == 'd') {
      connected = true;
      break;
    }
    // The profile asks to stop on this answer, so it is shown and no redial follows.
    if (got.cls == 'q') {
      session_.TerminalLine(got.response);
      break;
    }
    // A failed attempt: wait for the redial, reading what the modem says.
    if (mode != 2) directory_.setMark(directory_.current, 1);
    ui_.SetDialingItem(kDialAttemptsItem, std::to_string(++attempts));
    ui_.SetDialingItem(kDialStatusItem, Text300(8));
    const uint32_t end = TickCount() + 60u * s.prefs.redialDelay();
    bool stop = false;
    while (static_cast<int32_t>(TickCount() - end) < 0) {
      std::string response;
      // Short waits of 30 ticks, half a second, so the end of the delay is noticed soon after it
      // passes.
      const size_t n = readModemResponse(response, 30, 30, 40, 0);
      if (dialResult_ == kDialCancel || dialResult_ == kDialStop) {
        stop = true;
        break;
      }
      if (dialResult_ == kDialNow) {
        // The request is used up here, so that it does not act on the next attempt too.
        dialResult_ = kDialNothing;
        break;
      }
      if (n == 0) continue;
      uint32_t speed = session_.connectionSpeed();
      // The line stays watched between attempts: a connect answer counts as the connection and 'q'
      // ends the dialing, while the other classes are dropped and the wait goes on.
      const char cls = classifyResponse(response, Profile(), "CONNECT", speed);
      if (cls == 'q') {
        session_.TerminalLine(response);
        stop = true;
        break;
      }
      if (cls == 'c') {
        session_.setConnectionSpeed(speed);
        got = {'c', response};
        connected = true;
        break;
      }
    }
    if (stop || connected) break;
  }

  if (connected) {
    lastResponse_ = got.response;
    // True unless PlaySound fails below, so direct and manual connections do not cause the second
    // beep.
    bool soundPlayed = true;
    if (got.cls == 'c' && mode != 2) {
      s.stampLastCall(MacDateNow());
      // A reached entry leaves the marked set, so the next dial of marked entries passes it over.
      setMark(directory_.current, 0);
      soundPlayed = ui_.PlaySound(1);
      if (!soundPlayed) session_.ui().Beep(6);
      applyEntryExtras();
      session_.WaitTicks(30, 'D');
    }
    session_.scrollToLive();
    session_.terminal().termNewLine();
    session_.TerminalLine(got.response + " " + (mode == 2 ? std::string("Manual Dial") : s.currentEntryName));
    if (got.cls == 'c') {
      // The clock has run since the dial began; starting it again makes it count from the
      // connection.
      session_.RestartConnectClock();
      // The script is found by the entry's name: "Local" runs "Local.qvs". A manual call has no
      // entry and runs none.
      if (mode != 2 && script_) script_->RunScriptNamed(s.currentEntryName + ".qvs");
      if (!(s.prefs.options() & kQuietOption) && !soundPlayed) session_.ui().Beep(8);
    }
  }
  // The modem may still be dialing after a cancel, so it gets the profile's abort string. A stop
  // sends none.
  if (dialResult_ == kDialCancel) SendWithPauses(GetItem(Profile(), kDialAbortItem));
  dialing_ = false;
  ui_.CloseDialingWindow();
  ui_.SetTitle(s.currentEntryName);
  ui_.DirectoryChanged();
  return connected ? 1 : 0;
}

// ---- the directory ---------------------------------------------------------------

void Dialer::loadDirectory() {
  SettingsFile& s = session_.settings();
  std::string name = GetItem(s.globalList, kDefaultEntryItem);
  directory_.Load(s.file(), name);
  SetItem(s.globalList, kDefaultEntryItem, name);
  bool found = false;
  const int current = directory_.findEntry(s.currentEntryName, found);
  // A name that is not found, or settings without a valid entry id, leave no current row; the
  // highlight then falls to the default entry.
  directory_.current = found && s.entryId >= 0 ? current : -1;
  directory_.highlighted = directory_.current >= 0 ? directory_.current : directory_.defaultEntry;
}

bool Dialer::SelectAtStartUp() {
  loadDirectory();
  if (directory_.defaultEntry < 0) return false;
  // The start-up flag is needed because loadDirectory may already have made the default row
  // current, and the entry must be applied all the same.
  selectEntry(directory_.defaultEntry, true);
  directory_.highlighted = directory_.current;
  ui_.DirectoryChanged();
  return true;
}

bool Dialer::ConfirmSave() {
  // Only 0 stops the caller; any other result lets it go on.
  return session_.settings().confirmEntrySave(
             [this](const std::string& name) { return ui_.AskSaveEntry(name); }) != 0;
}

bool Dialer::selectEntry(int index, bool startUp) {
  if (index < 0 || index >= directory_.size()) return false;
  session_.line().clearHistory();
  session_.terminal().termSoftReset();
  // At start-up both shortcuts are skipped: there is no edited entry to ask about, and the same
  // row must still be loaded. Otherwise choosing the current row succeeds without a question and
  // keeps its unsaved changes.
  if (!startUp) {
    if (index == directory_.current) return true;
    if (!ConfirmSave()) return false;
  }
  // The row becomes current only after the settings have loaded its entry, so a failure leaves
  // directory and settings agreeing on the old one.
  if (session_.settings().selectEntry(directory_.at(index).id) != kNoErr) return false;
  directory_.current = index;
  session_.ApplyEntry();
  ui_.SetTitle(session_.settings().currentEntryName);
  return true;
}

void Dialer::applyEntryExtras() {
  // Kept apart from selectEntry so that callers can redraw once, and only when the entry really
  // changed.
  session_.ui().RedrawAll();
  session_.ui().MacrosChanged();
  session_.ui().MenusChanged();
  ui_.EntryApplied();
}

void Dialer::setDefaultEntry(int index) {
  if (index < 0 || index >= directory_.size()) return;
  SetItem(session_.settings().globalList, kDefaultEntryItem, directory_.at(index).name);
  directory_.defaultEntry = index;
  session_.settingsChanged = true;
  ui_.DirectoryChanged();
}

void Dialer::setMark(int index, int value) {
  if (directory_.setMark(index, value)) ui_.DirectoryChanged();
}

bool Dialer::ReadEntry(int index, DialRec& rec, StringList& list) {
  SettingsFile& s = session_.settings();
  // The current entry comes from memory, since its changes may not be in the file yet.
  if (index == directory_.current) {
    rec = s.entry;
    list = s.entryList;
    return true;
  }
  const Resource* r = s.file().Get(kDialType, directory_.at(index).id);
  if (!r) return false;
  rec = DialRec{};
  // A record shorter than DialRec::kSize leaves the remaining bytes at their defaults, and a
  // longer one is cut.
  std::copy_n(r->data.begin(), std::min(r->data.size(), DialRec::kSize), rec.bytes.begin());
  list = s.ReadList(rec.entryListId());
  return true;
}

int Dialer::WriteEntry(int index, const DialRec& rec, const StringList& list) {
  SettingsFile& s = session_.settings();
  const int16_t id = directory_.at(index).id;
  ResourceFile& file = s.file();
  std::vector<uint8_t> listData = BuildStringList(list);
  // The list is replaced in place or added if the entry had none; the record follows, and
  // saveEntry runs once both are in the file object.
  if (Resource* l = file.Get(kStrListType, rec.entryListId())) {
    l->data = std::move(listData);
  } else if (!file.Add(kStrListType, rec.entryListId(), std::nullopt, std::move(listData))) {
    return kAddResFailed;
  }
  Resource* r = file.Get(kDialType, id);
  if (!r) return kResNotFound;
  r->data.assign(rec.bytes.begin(), rec.bytes.end());
  file.MarkChanged();
  return s.saveEntry(id);
}

bool Dialer::removeEntry(int index) {
  SettingsFile& s = session_.settings();
  if (index < 0 || index >= directory_.size()) return false;
  // The last entry cannot be removed, which also guarantees that another row exists to become
  // current below.
  if (directory_.size() < 2) {
    session_.ui().Beep(4);
    return false;
  }
  const std::string name = directory_.at(index).name;
  if (!ui_.Confirm(Text300(10) + name + "\"?")) return false;
  if (index == directory_.current) {
    // Another entry becomes the current one first; when the user cancels
    // that (the changed entry's question), nothing is removed.
    const int other = index == 0 ? 1 : 0;
    if (!selectEntry(other)) return false;
  }
  const int16_t id = directory_.at(index).id;
  DialRec rec;
  StringList list;
  // Read before the removal, because the id of its list is needed afterwards.
  ReadEntry(index, rec, list);
  ResourceFile& file = s.file();
  if (!file.Remove(kDialType, id)) {
    session_.reportErrorIndexed(kResNotFound, 24);
    return false;
  }
  // The entry's list goes with it unless another entry uses it too.
  bool shared = false;
  for (const Resource& r : file.resources()) {
    if (r.type != kDialType || r.data.size() < DialRec::kSize) continue;
    // The record itself is already gone from the file, so a match here is another entry.
    if (static_cast<int16_t>(GetBe16(r.data, DialRec::k_entryListId)) == rec.entryListId()) shared = true;
  }
  if (!shared) file.Remove(kStrListType, rec.entryListId());
  // Its password leaves the credential store.
  StringList scratch;
  // An empty password clears the stored one; the scratch list stands in for the entry's own list,
  // which is no longer needed.
  s.setEntryPassword(name, scratch, "");
  s.flushSettingsFile();
  // Tested before the rows move up. If the default was removed, the first row takes its place.
  const bool wasDefault = index == directory_.defaultEntry;
  directory_.removeEntryAt(index);
  if (wasDefault) setDefaultEntry(0);
  // Removing row 2 of 3 puts the highlight on row 1; elsewhere it goes to the row that moved into
  // the gap.
  if (directory_.highlighted < 0) directory_.highlighted = std::min(index, directory_.size() - 1);
  ui_.DirectoryChanged();
  return true;
}

int Dialer::editEntry(int index) {
  SettingsFile& s = session_.settings();
  const bool isNew = index < 0;
  DialRec rec;
  StringList list;
  std::string oldName;
  if (isNew) {
    // A new entry starts from the current one's settings, without its number and last call.
    rec = s.entry;
    rec.set_legacyNumber("");
    rec.set_lastCall(0);
    // Eight empty items come first so that the two added texts become items 9 and 10.
    list = StringList(8);
    list.push_back(s.entry.legacyAutoStart());
    list.push_back("d z ");
  } else {
    if (!ReadEntry(index, rec, list)) return kResNotFound;
    oldName = directory_.at(index).name;
  }
  EntryForm form;
  form.name = oldName;
  form.number = GetItem(list, kNumberItem);
  form.init = GetItem(list, kEntryInitItem);
  form.user = GetItem(list, kUserNameItem);
  // The form gets one bullet for each byte of the password, never the password itself. On return a
  // bullet anywhere means it was not retyped, so a field emptied by the user does count as a new,
  // empty password.
  if (!isNew) form.password = std::string(s.getEntryPassword(oldName, list).size(), kPasswordBullet);
  form.speed = entrySpeed(rec);
  form.dataBits = rec.dataBits();
  form.parity = rec.parity();
  form.stopBits = rec.stopBits();
  form.echo = rec.echo() & 1;
  form.xonXoff = (rec.flowControl() & kXonXoffBits) != 0;
  form.hardwareFlow = (rec.flowControl() & kHardwareFlowBits) != 0;

  const auto accept = [&](EntryForm& f) {
    if (f.name.empty() || f.name.size() > kEntryNameMax) {
      session_.ui().Beep(3);
      return false;
    }
    bool found = false;
    const int at = directory_.findEntry(f.name, found);
    // An entry may keep its own name. For a new one index is negative, so any name found is a
    // duplicate.
    if (found && at != index) {
      ui_.StopAlert(Text300(21));
      return false;
    }
    return true;
  };
  if (!ui_.EditEntry(form, isNew, accept)) return 0;

  setEntrySpeed(rec, form.speed);
  rec.set_dataBits(form.dataBits);
  rec.set_parity(form.parity);
  rec.set_stopBits(form.stopBits);
  // Only bit 0 belongs to the form; the other echo bits pass through unchanged.
  rec.set_echo(static_cast<uint8_t>((rec.echo() & ~1) | (form.echo ? 1 : 0)));
  // Each kind of flow control is a pair of bits, set or cleared together, and the remaining bits
  // are kept: 0x81 with XON/XOFF chosen becomes 0x87.
  uint8_t flow = rec.flowControl() & static_cast<uint8_t>(~(kXonXoffBits | kHardwareFlowBits));
  if (form.xonXoff) flow |= kXonXoffBits;
  if (form.hardwareFlow) flow |= kHardwareFlowBits;
  rec.set_flowControl(flow);
  // dial() goes by this flag, not by the text, to decide between a modem call and a direct
  // connection.
  rec.set_hasNumber(form.number.empty() ? 0 : 1);
  SetItem(list, kNumberItem, form.number);
  SetItem(list, kEntryInitItem, form.init);
  SetItem(list, kUserNameItem, form.user);
  const bool newPassword = form.password.find(kPasswordBullet) == std::string::npos;

  if (isNew) {
    ResourceFile& file = s.file();
    const int id = file.UniqueId(kDialType, kFirstEntryId);
    // The list takes the record's own id when that is free, else the search starts at 3500.
    int listId = id >= 0 && !file.Has(kStrListType, static_cast<int16_t>(id)) ? id : file.UniqueId(kStrListType, kFirstListId);
    if (id < 0 || listId < 0) {
      session_.reportErrorIndexed(kAddResFailed, 22);
      return kAddResFailed;
    }
    rec.set_entryListId(static_cast<int16_t>(listId));
    // Stored before anything is added to the file, so a refusal leaves no entry without its
    // password.
    if (newPassword && !s.setEntryPassword(form.name, list, form.password)) {
      session_.reportErrorIndexed(kIoErr, 22);
      return kIoErr;
    }
    if (!file.Add(kStrListType, static_cast<int16_t>(listId), std::nullopt, BuildStringList(list)) ||
        !file.Add(kDialType, static_cast<int16_t>(id), form.name, std::vector<uint8_t>(rec.bytes.begin(), rec.bytes.end()))) {
      // If the record could not be added, its list must not stay behind unowned.
      file.Remove(kStrListType, static_cast<int16_t>(listId));
      session_.reportErrorIndexed(kAddResFailed, 22);
      return kAddResFailed;
    }
    // The entry gets its row even when the flush fails, since it exists in memory; the error is
    // only returned.
    const int err = s.flushSettingsFile();
    const int row = directory_.insertEntry(form.name, static_cast<int16_t>(id));
    directory_.highlighted = row;
    ui_.DirectoryChanged();
    return err;
  }

  // An existing entry; a new name moves its password along.
  if (form.name != oldName) {
    // Passwords are filed under the entry's name, so an untouched one is fetched and stored under
    // the new name before the old one is cleared.
    if (!newPassword) {
      const std::string kept = s.getEntryPassword(oldName, list);
      if (!kept.empty() && !s.setEntryPassword(form.name, list, kept)) {
        session_.reportErrorIndexed(kIoErr, 20);
        return kIoErr;
      }
    }
    StringList scratch;
    s.setEntryPassword(oldName, scratch, "");
    s.file().Rename(kDialType, directory_.at(index).id, form.name);
    // The default entry is remembered by name and would be lost by a rename without this.
    if (index == directory_.defaultEntry) SetItem(s.globalList, kDefaultEntryItem, form.name);
    if (index == directory_.current) s.currentEntryName = form.name;
    // Renaming can move the row in the sorted directory, so the steps below must use the new
    // index.
    index = directory_.RenameEntryAt(index, form.name);
    s.flushSettingsFile();
  }
  if (newPassword && !s.setEntryPassword(form.name, list, form.password)) {
    session_.reportErrorIndexed(kIoErr, 20);
    return kIoErr;
  }
  int err = kNoErr;
  // Changes to the current entry take effect at once but stay in memory until the save question;
  // any other entry is written to the file right away.
  if (index == directory_.current) {
    s.entry = rec;
    s.entryList = list;
    s.entryChanged = true;
    session_.ApplyEntry();
    ui_.SetTitle(s.currentEntryName);
  } else {
    err = WriteEntry(index, rec, list);
  }
  ui_.DirectoryChanged();
  return err;
}

int Dialer::entryOptions(int index) {
  SettingsFile& s = session_.settings();
  // A negative index stands for the current entry; with none current the next test ends the call.
  if (index < 0) index = directory_.current;
  if (index < 0 || index >= directory_.size()) return kResNotFound;
  DialRec rec;
  StringList list;
  if (!ReadEntry(index, rec, list)) return kResNotFound;
  EntryOptionsForm form;
  form.entryName = directory_.at(index).name;
  form.termFlags = rec.termFlags();
  form.deleteSendsDel = rec.backspaceChar() == 127;
  form.textMode = rec.textMode();
  form.fontName = GetItem(list, kFontNameItem);
  const EntryOptionsForm before = form;
  if (!ui_.EntryOptions(form)) return 0;
  rec.set_termFlags(form.termFlags);
  rec.set_backspaceChar(form.deleteSendsDel ? 127 : 8);
  rec.set_textMode(form.textMode);
  if (form.fontName != before.fontName) SetItem(list, kFontNameItem, form.fontName);
  const bool changed = form.termFlags != before.termFlags || form.deleteSendsDel != before.deleteSendsDel ||
                       form.textMode != before.textMode || form.fontName != before.fontName;
  // Confirming without a change must not mark the entry changed, or the user would be asked to
  // save it later.
  if (!changed) return 0;
  if (index == directory_.current) {
    s.entry = rec;
    s.entryList = list;
    s.entryChanged = true;
    session_.ApplyEntry();
    session_.ui().RedrawAll();
    return 0;
  }
  return WriteEntry(index, rec, list);
}

bool Dialer::manualDialDialog() {
  // The dialog works on a copy, so a cancel keeps the previous number, which is offered again next
  // time.
  std::string number = manualNumber_;
  if (!ui_.ManualDial(number)) return false;
  manualNumber_ = number;
  return true;
}

// ---- menu and window -----------------------------------------------------------

void Dialer::DialMenuCommand(int item, int modifiers) {
  // Items 1 to 4 are commands and the entries begin at item 6, so item 6 is row 0. On an entry,
  // Shift only changes its mark, Command makes it the default without dialing, and Option selects
  // it without dialing.
  const bool shift = modifiers & kShiftKey, option = modifiers & kOptionKey, command = modifiers & kCmdKey;
  switch (item) {
    case 1: ui_.OpenDirectory(); return;
    case 2: session_.settings().saveEntry(); return;
    case 3:
      // Asked before any mark is changed, so a cancel leaves everything as it was.
      if (!ConfirmSave()) return;
      if (shift) {
        for (int i = 0; i < directory_.size(); ++i) setMark(i, 1);
      }
      if (!option && script_) script_->StopScript();
      session_.line().clearHistory();
      dial(1);
      return;
    case 4: HangUp(); return;
    default: break;
  }
  const int index = item - 6;
  if (index < 0 || index >= directory_.size()) return;
  if (shift) {
    setMark(index, -1);
    return;
  }
  const bool changed = index != directory_.current;
  if (!selectEntry(index)) return;
  if (changed) applyEntryExtras();
  if (command) setDefaultEntry(index);
  else if (!option) dial(0);
}

bool Dialer::DirectoryButton(int button, int modifiers) {
  // The result tells whether the directory window is done with. DirectoryKey returns these same
  // button numbers.
  const bool shift = modifiers & kShiftKey;
  const int row = directory_.highlighted;
  switch (button) {
    case 1:
    case 7: {
      if (row < 0) return false;
      const bool changed = row != directory_.current;
      ui_.CloseDirectory();
      // Still true on a refusal, because the window has already been closed.
      if (!selectEntry(row)) return true;
      if (changed) applyEntryExtras();
      // Button 7 only selects; button 1 also dials, unless the entry has no number.
      if (button == 1 && session_.settings().entry.hasNumber()) dial(0);
      return true;
    }
    case 2: {
      session_.line().clearHistory();
      const bool connected = dial(1) == 1;
      if (connected) ui_.CloseDirectory();
      return connected;
    }
    case 3: editEntry(-1); return false;
    case 4: removeEntry(row); return false;
    case 5: if (row >= 0) editEntry(row); return false;
    case 6: if (row >= 0) entryOptions(row); return false;
    case 8:
      ui_.CloseDirectory();
      if (manualDialDialog()) dial(2);
      return true;
    case 9:
    case 10:
      if (shift) {
        for (int i = 0; i < directory_.size(); ++i) setMark(i, button == 9 ? 1 : 0);
      } else {
        setMark(row, button == 9 ? 1 : 0);
      }
      return false;
    default: return false;
  }
}

int Dialer::DirectoryKey(uint8_t c, int modifiers, int pageRows) {
  if (c == 13 || c == 3) return 1;
  if (modifiers & kCmdKey) {
    // Setting bit 0x20 makes capitals and small letters the same command.
    switch (c | 0x20) {
      case 'c':
      case 'e': return 5;
      case 'd': return 1;
      case 'm': return 9;
      case 'n': return 3;
      case 'q': return 2;
      case 's': return 7;
      case 't': return 6;
      case 'u': return 10;
      default: return 0;
    }
  }
  const int n = directory_.size();
  // Without rows, n - 1 below would put the highlight at -1.
  if (n == 0) return 0;
  // A reference, so the cases move the directory's highlight directly. From -1, both Up and Down
  // land on row 0.
  int& row = directory_.highlighted;
  const int before = row;
  switch (c) {
    case 8:
    case 30: row = std::max(0, row - 1); break;
    case 31:
    case ' ':
      if (modifiers & kShiftKey) setMark(std::max(row, 0), -1);
      row = std::min(n - 1, row + 1);
      break;
    case 1: row = 0; break;                                          // Home
    case 4: row = n - 1; break;                                      // End
    // A page counts as at least one row, so the key still moves in a window too low to show a full
    // one.
    case 11: row = std::max(0, row - std::max(1, pageRows)); break;   // Page Up
    case 12: row = std::min(n - 1, row + std::max(1, pageRows)); break;  // Page Down
    default:
      if (c > ' ' && c != 127) row = directory_.TypeAhead(static_cast<char>(c), TickCount());
      break;
  }
  if (row != before) ui_.DirectoryChanged();
  return 0;
}

Dialer::RowTexts Dialer::RowTextsOf(int index) {
  RowTexts t;
  DialRec rec;
  StringList list;
  // A bad index or unreadable record gives a default row instead of an error, so drawing can go
  // on.
  if (index < 0 || index >= directory_.size() || !ReadEntry(index, rec, list)) return t;
  t.marked = directory_.marked(index);
  t.isDefault = index == directory_.defaultEntry;
  t.name = directory_.at(index).name;
  t.number = GetItem(list, kNumberItem);
  t.speed = std::to_string(entrySpeed(rec));
  t.format = DataFormatText(rec.parity(), rec.dataBits(), rec.stopBits());
  t.lastCall = LastCallText(rec.lastCall(), std::time(nullptr));
  return t;
}

}  // namespace terminal

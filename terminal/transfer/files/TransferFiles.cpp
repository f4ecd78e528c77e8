/*
 * Stands between the transfer protocols and the disk for both directions, with most per-file state
 * in the engine's shared state. Receiving runs from openReceivedFile or openInventedFile through
 * zWriteData to closeReceived; the file itself is created only when the first data, or the end,
 * has settled its kind and name. Sending starts with prepareSendFile, which fixes the kind and
 * length, then a read method is called until it returns 0. An interrupted receive leaves a marked
 * file whose size or trailer tells resumeIncomplete where to go on.
 */
#include "terminal/transfer/files/TransferFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

#include "terminal/mac/MacDate.h"
#include "terminal/mac/PString.h"
#include "terminal/mac/TickClock.h"
#include "terminal/resources/StringList.h"
#include "terminal/settings/PrefsRec.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/TextRules.h"

namespace terminal {

namespace {

constexpr uint32_t kTypeText = OSType("TEXT");

// A decimal or octal number of at most `maxDigits` digits; nullopt when the
// field holds anything else.
std::optional<int64_t> ParseNumber(std::string_view s, int base, size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // The whole field must be used up: "12x" is refused, and so is an octal field with an 8 in it.
  // from_chars accepts a minus sign, so negative values are turned away here.
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Mac dates are kept in local time, so the zone's offset goes in and out along with the epoch. The
// 64-bit result lets dates before 1970 come out negative.
int64_t UnixOfMac(uint32_t macDate) {
  return static_cast<int64_t>(macDate) - kMacEpochOffset - TransferEngine::gmtOffset();
}
uint32_t MacOfUnix(int64_t unix) {
  return static_cast<uint32_t>(unix + kMacEpochOffset + TransferEngine::gmtOffset());
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The result is always something a "/" and a name can follow: "a" gives "." and "/a" gives "/".
std::string DirName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The offer is a name, a NUL and a text of fields split by spaces. "a.txt", NUL, "1024 0 100644"
// gives the size 1024, the time 0 and the mode 0100644 in octal. A field that does not parse
// leaves its default and does not spoil the ones after it.
FileOffer ParseFileOffer(std::span<const uint8_t> bytes) {
  FileOffer o;
  const auto nul = std::find(bytes.begin(), bytes.end(), 0);
  o.name.assign(bytes.begin(), nul);
  // Without a NUL the bytes are a bare name and the other values keep their defaults.
  if (nul == bytes.end()) return o;
  const auto textBegin = nul + 1;
  const auto textEnd = std::find(textBegin, bytes.end(), 0);
  const std::string text(textBegin, textEnd);
  std::vector<std::string_view> fields;
  std::string_view rest(text);
  while (!rest.empty()) {
    // Leading blanks are skipped each round, so several spaces between two fields count as one
    // separator.
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const size_t end = rest.find(' ');
    fields.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  if (!fields.empty()) {
    // At most 18 decimal digits: every such number fits a 64-bit size.
    const auto size = ParseNumber(fields[0], 10, 18);
    // A size of 0 is treated like a missing one and leaves the default.
    if (size && *size > 0) o.size = *size;
  }
  if (fields.size() > 1) {
    // Octal seconds; 14 digits reach far beyond any real date.
    const auto mtime = ParseNumber(fields[1], 8, 14);
    if (mtime) o.mtime = *mtime;
  }
  if (fields.size() > 2) {
    // Seven octal digits are at most 21 bits, so the narrowing below loses nothing.
    const auto mode = ParseNumber(fields[2], 8, 7);
    if (mode) {
      o.mode = static_cast<uint32_t>(*mode);
      o.hasMode = true;
    }
  }
  return o;
}

TransferFiles::TransferFiles(TransferEngine& engine)
    : e_(engine), st_(engine.state()), writer_(engine.prefs().fileBufferSize()) {}

// Only descriptors are released here. Flushing, trailer and companion belong to closeReceived,
// which has to run earlier for a file to be finished.
TransferFiles::~TransferFiles() {
  if (rxFd_ >= 0) ::close(rxFd_);
  closeSendFile();
}

const std::string& TransferFiles::diskName() const { return st_.diskName; }

// ---- receiving ------------------------------------------------------------

bool TransferFiles::checkDownloadFolder() {
  std::string path = e_.downloadFolder();
  if (path.empty()) path = ".";
  // An open folder is reused only while its path still resolves. The descriptor alone would stay
  // valid after the folder was deleted, and files would be created where nobody finds them.
  if (folder_.isOpen() && folder_.path() == path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
  }
  if (folder_.open(path) == 0) return true;
  // The folder is gone: ask for another one (never fall back to "/").
  std::string chosen = path;
  // The question repeats until a folder opens or the user gives up. The answer is stored in the
  // engine, so later files do not ask again.
  while (e_.host().ChooseDownloadFolder(chosen)) {
    if (folder_.open(chosen) == 0) {
      e_.setDownloadFolder(chosen);
      return true;
    }
  }
  e_.xferErrorMessage(ENOENT, " in open");
  return false;
}

std::string TransferFiles::makeDatedName() {
  return MakeDatedName("QRcv ", std::time(nullptr),
                       [this](const std::string& n) { return folder_.exists(n); });
}

// Offered, header and numbered names all come through here, so a name that cannot be an entry of
// the folder is replaced by a dated one.
std::string TransferFiles::folderName(std::string_view name) {
  auto safe = FolderSafeName(name);
  return safe ? *safe : makeDatedName();
}

// Puts the state back to that of a plain binary file with nothing received. It must run before the
// offer is evaluated, because what the offer sets would otherwise be wiped.
void TransferFiles::ResetReceive() {
  st_.fileCreator = e_.prefs().binaryCreator();
  st_.fileType = e_.prefs().binaryType();
  st_.finderFlags = 0;
  st_.modDate = st_.createDate = 0;
  st_.resumeOffset = 0;
  st_.filePos = 0;
  st_.errorCount = 0;
  st_.clashAction = 0;
  st_.rxFork = 'D';
  st_.lockFile = false;
  st_.macBinaryII = false;
  st_.fromMacBinary = false;
  st_.heldBytes = 0;
  st_.firstDataDone = false;
  st_.dataLeft = st_.rsrcLeft = st_.dataLen = st_.skipBytes = 0;
  st_.lastTextByte = 0;
  st_.complete = false;
  // Under Z and z the value stays, as openReceivedFile reads its clash rule from it.
  if (st_.protocol != 'Z' && st_.protocol != 'z') st_.zf1 = 0;
  st_.fileKind = 'B';
  if ((st_.protocol == 'Z' || st_.protocol == 'z') && st_.zf0 == 2) st_.fileKind = 'T';
  rsrc_.clear();
  created_ = false;
  skipped_ = false;
  // A descriptor left from the previous file is closed before the new one starts, and attaching -1
  // drops bytes still buffered for it.
  if (rxFd_ >= 0) ::close(rxFd_);
  rxFd_ = -1;
  writer_.attach(-1);
}

void TransferFiles::ShowFolder() {
  e_.xferShowFile(st_.diskName, folder_.displayName());
  e_.xferShowProgress(0, st_.fileSize);
}

// Prepares for a file without creating one: it settles name, folder, resumption, clash and disk
// space, in that order. Returns 0 when data may follow and -1 when the file is refused; skipped_
// then tells a skip from a missing folder.
int TransferFiles::openReceivedFile(std::span<const uint8_t> offer) {
  e_.xferStartClock();
  ResetReceive();
  e_.xferShowCheckType();
  const FileOffer o = ParseFileOffer(offer);
  std::string name = folderName(NameFromWire(o.name));
  name = CutChars(name, 200);
  // A name of 31 characters stays whole, while one of 32 or more is cut to 30.
  if (CharCount(name) >= 32) name = CutChars(name, 30);
  st_.nameInvented = false;
  st_.rxName = name;
  st_.diskName = name;
  st_.fileSize = o.size;
  st_.bytesLeft = o.size;
  st_.mtimeRaw = o.mtime;
  st_.modeRaw = o.mode;  // kept, never applied to the file
  // Smaller values count as no date. modDate then stays 0, and unless a MacBinary header brings a
  // date, closeReceived leaves the mtime alone.
  if (o.mtime > 20) {
    st_.modDate = st_.createDate = MacOfUnix(o.mtime);
  }
  // closeReceived does nothing unless this is set, so the refusals below clear it again.
  rxActive_ = true;
  if (!checkDownloadFolder()) {
    rxActive_ = false;
    return -1;
  }
  bool resumed = false;
  if (st_.protocol == 'Z' || st_.protocol == 'z') {
    // Resumption comes before the clash question, since it looks for the marked name and not for
    // the plain one.
    resumed = resumeIncomplete() == 0;
    if (resumed) st_.zf0 = 3;
    else if (st_.zf0 == 3) st_.zf0 = 0;
  }
  if (!resumed) {
    // info sees regular files only while exists sees links and folders too, so existing may be
    // empty although the name is taken. The rules below allow for that.
    const auto existing = folder_.info(st_.diskName);
    if (folder_.exists(st_.diskName)) {
      if ((st_.protocol == 'Z' || st_.protocol == 'z') && st_.zf1 != 0) {
        // The low five bits choose the rule, and each rule ends in 3 (overwrite) or 2 (skip). An
        // unlisted rule leaves 0, so the user's setting or the user decides.
        const int rule = st_.zf1 & 0x1F;
        const bool older = existing && st_.mtimeRaw > existing->mtime;
        switch (rule) {
          case 1: st_.clashAction = older ? 3 : 2; break;
          // An existing file of 500 bytes gives way to an offer of 800 but not to one of 500. An
          // unknown size cannot win.
          case 2: st_.clashAction = (existing && st_.fileSize != kSizeUnknown && existing->size < st_.fileSize) ? 3 : 2; break;
          case 4: st_.clashAction = 3; break;
          case 5: st_.clashAction = older ? 3 : 2; break;
          case 6:
            // Only a file equal in both size and time is skipped; anything else under this name is
            // overwritten.
            st_.clashAction = (existing && existing->size == st_.fileSize && existing->mtime == st_.mtimeRaw) ? 2 : 3;
            break;
          case 7: st_.clashAction = 2; break;
          default: break;
        }
      }
      if (st_.clashAction == 0) st_.clashAction = askClash(st_.diskName, false);
      if (st_.clashAction == 2) {
        e_.xferMessage("File exists, Skipped");
        skipped_ = true;
        rxActive_ = false;
        return -1;
      }
    }
  }
  ShowFolder();
  // What is still to come must fit with 3000 bytes to spare: an offer of 10000 bytes needs 13000
  // free.
  if (st_.fileSize != kSizeUnknown && folder_.freeBytes() < st_.fileSize - st_.resumeOffset + 3000) {
    e_.xferMessage("Not enough disk space, Skipped.");
    skipped_ = true;
    rxActive_ = false;
    return -1;
  }
  if (st_.bytesLeft != kSizeUnknown) st_.bytesLeft = std::max<int64_t>(0, st_.bytesLeft - st_.resumeOffset);
  return 0;
}

// Serves transfers that bring no name. The size is unknown, so there is no space check and nothing
// to resume, and the dated name was free when it was made.
int TransferFiles::openInventedFile() {
  ResetReceive();
  e_.xferShowCheckType();
  if (!checkDownloadFolder()) return -1;
  st_.diskName = st_.rxName = makeDatedName();
  st_.nameInvented = true;
  st_.fileSize = st_.bytesLeft = kSizeUnknown;
  rxActive_ = true;
  ShowFolder();
  return 0;
}

// Returns 1 for a new name, 2 to skip and 3 to overwrite. A default other than 0 answers without
// asking; atWrite tells that the question comes at creation and not at the offer.
int TransferFiles::askClash(const std::string& name, bool atWrite) {
  int action = e_.clashDefault();
  if (action == 0) {
    e_.host().Beep();
    action = e_.host().AskClash(name);
    // An answer outside the range becomes a skip, the choice that leaves the existing file alone.
    if (action < 1 || action > 3) action = 2;
  }
  const bool noWait = st_.protocol == 'Z' || st_.protocol == 'z' || st_.protocol == 'B' || st_.ymodemG;
  if (!(atWrite && noWait)) e_.xferStartClock();
  return action;
}

// Returns 0, an errno value, or -1 when the file is skipped. It runs after the kind is known,
// because a MacBinary header may have changed the name that was checked at the offer.
int TransferFiles::CreateFile() {
  if (folder_.exists(st_.diskName)) {
    // An answer already given at the offer is kept, so the user is not asked twice for one file.
    if (st_.clashAction == 0) st_.clashAction = askClash(st_.diskName, true);
    if (st_.clashAction == 3) {
      e_.xferMessage("Exists, overwriting");
      const int err = folder_.remove(st_.diskName);
      if (err != 0) {
        e_.xferErrorMessage(err, " in open");
        return err;
      }
      // The old companion goes too, or the new file would take on the type and resource fork of
      // the old one. Often there is none, so its result is not looked at.
      folder_.remove(CompanionName(st_.diskName));
    } else if (st_.clashAction == 2) {
      e_.xferMessage("File exists, Skipped");
      skipped_ = true;
      return -1;
    } else {
      st_.diskName = folderName(MakeNumberedName(st_.diskName, [this](const std::string& n) { return folder_.exists(n); }));
      e_.xferSetItem(xferitem::kName, st_.diskName);
      e_.xferMessage("File exists, using new name");
    }
  }
  // The exclusive creation has the last word: if the name was taken since the test above, the
  // transfer gets an error and the other file survives.
  const int fd = folder_.createFile(st_.diskName);
  if (fd < 0) {
    e_.xferErrorMessage(-fd, " in open");
    return -fd;
  }
  rxFd_ = fd;
  writer_.attach(fd);
  created_ = true;
  e_.xferShowKind();
  return 0;
}

// Settles the kind of the file from its first block and writes what is left of that block. A
// MacBinary header wins over the text test, and the type rules come last.
int TransferFiles::FirstData(const uint8_t* data, size_t len) {
  st_.firstDataDone = true;
  const char mode = static_cast<char>(e_.entry().sendFormat());
  size_t consumed = 0;
  const auto block = std::span<const uint8_t>(data, len);
  // The user's mode 'B' switches the test off, so an image is stored as it came. Fewer than 128
  // bytes cannot hold a header.
  const MacBinaryTest mb = (mode != 'B' && len >= 128) ? TestMacBinary(block) : MacBinaryTest::kNot;
  if (mb != MacBinaryTest::kNot) {
    // The header is kept beyond this block because closeReceived writes it back as the trailer of
    // an incomplete file.
    std::copy_n(data, 128, st_.header.begin());
    const MacBinaryHeader h = ParseMacBinary(std::span<const uint8_t, 128>(data, 128));
    if (mb == MacBinaryTest::kBadCrc) e_.xferMessage("Bad MacBin2 Hdr CRC");
    st_.macBinaryII = mb == MacBinaryTest::kMacBinaryII;
    st_.fromMacBinary = true;
    st_.fileKind = 'M';
    st_.fileCreator = h.creator;
    st_.fileType = h.type;
    // Dates at or before the start of 1970 are ignored, which leaves those from the offer in
    // force.
    if (h.createDate > kMacEpochOffset) st_.createDate = h.createDate;
    if (h.modDate > kMacEpochOffset) st_.modDate = h.modDate;
    const int64_t dataLen = h.dataLen & 0xFFFFFF, rsrcLen = h.rsrcLen & 0xFFFFFF;
    st_.dataLen = dataLen;
    st_.dataLeft = dataLen;
    st_.rsrcLeft = rsrcLen;
    // The size becomes that of the whole image: forks of 300 and 10 bytes give 128 + 384 + 128 =
    // 640.
    st_.fileSize = 128 + Padded128(dataLen) + Padded128(rsrcLen);
    st_.bytesLeft = st_.fileSize - st_.resumeOffset;
    if (st_.resumeOffset > 0) {
      // The offset counts from the start of the image, so its 128 header bytes are added back.
      // With a data fork of 1000 and an offset of 628, 500 bytes are held and 500 are left.
      st_.dataLeft = dataLen - st_.resumeOffset + 128;
      if (st_.dataLeft < 0) {
        st_.dataLeft = 0;
        st_.rsrcLeft = Padded128(dataLen) + rsrcLen - st_.resumeOffset + 128;
      }
    }
    if (!st_.rxOpen) {
      // The header's name passes the same rule as every other name.
      st_.diskName = folderName(CutChars(MacRomanToUtf8(h.name), 31));
      e_.xferSetItem(xferitem::kName, st_.diskName);
    }
    st_.lockFile = h.locked;
    // The low byte is taken only from a header whose CRC matched; otherwise byte 101 is not relied
    // on.
    uint16_t flags = static_cast<uint16_t>(h.finderFlags & 0xFF00);
    if (st_.macBinaryII) flags |= h.finderFlags & 0x00FF;
    // The mask clears bits 14, 8 and 0 and keeps the others.
    st_.finderFlags = flags & 0xBEFE;
    // With an empty data fork the resource fork follows the header directly.
    st_.rxFork = dataLen > 0 ? 'D' : 'R';
    consumed = 128;
  } else if (IsTextBlock(block, mode) || st_.zf0 == 2) {
    st_.fileCreator = e_.prefs().textCreator();
    st_.fileType = kTypeText;
    // In mode 'B' the file still gets the text type, but its bytes are written without conversion.
    st_.fileKind = mode == 'B' ? 'B' : 'T';
  } else {
    std::vector<std::string> rules;
    for (int i = 1;; ++i) {
      std::string item = e_.text(kTypeRulesList, i);
      if (item.empty()) break;
      rules.push_back(std::move(item));
    }
    // A match changes creator and type only. The kind is still 'B' here, so the bytes go to disk
    // as they are.
    if (auto guess = GuessFileType(rules, block, st_.diskName)) {
      st_.fileCreator = guess->first;
      st_.fileType = guess->second;
    }
  }
  e_.xferShowKind();
  // From here on the name is final. A resumed file is already open and is not created again.
  if (!created_ && !st_.rxOpen) {
    const int err = CreateFile();
    if (err != 0) return err;
  }
  return WriteFork(data + consumed, len - consumed);
}

// Takes each received block; a length of 0 means the data ends or should be flushed. pos matters
// only in telling the start of the file, as bytes are appended in the order they arrive. Returns 0
// or a nonzero error, EEXIST once the file has been skipped.
int TransferFiles::zWriteData(int64_t pos, const uint8_t* data, size_t len) {
  if (skipped_) return EEXIST;
  // A short first block that starts with NUL may be a MacBinary header sent
  // in pieces: it waits until 128 bytes are there. Only what completes the
  // 128 bytes joins it; the rest of a later block stays data.
  if (st_.heldBytes > 0 || (pos == 0 && !st_.firstDataDone && len > 0 && len < 128 && data[0] == 0)) {
    // If 100 bytes are held and 1024 arrive, 28 complete the header and the other 996 go on to
    // WriteFork below.
    const size_t take = std::min(len, static_cast<size_t>(128 - st_.heldBytes));
    std::copy_n(data, take, st_.header.begin() + st_.heldBytes);
    st_.heldBytes += static_cast<int>(take);
    // Until then the held bytes exist only in memory. An empty block ends the wait, and a short
    // file is judged by what it has.
    if (st_.heldBytes < 128 && len != 0) return 0;
    // FirstData copies its input into st_.header, so it must not be given that same array to read
    // from.
    const std::array<uint8_t, 128> held = st_.header;
    const size_t n = static_cast<size_t>(st_.heldBytes);
    st_.heldBytes = 0;
    int err = FirstData(held.data(), n);
    if (err == 0 && len > take) err = WriteFork(data + take, len - take);
    return err;
  }
  if (!st_.firstDataDone && (pos == 0 || !created_)) {
    if (len == 0 && !created_ && !st_.rxOpen) {
      // The file ends before any data: it is created empty.
      st_.firstDataDone = true;
      return CreateFile();
    }
    if (len == 0) return writer_.flush();
    return FirstData(data, len);
  }
  if (len == 0) return writer_.flush();
  return WriteFork(data, len);
}

int TransferFiles::WriteBytes(const uint8_t* data, size_t len) {
  // The writer takes a write of 0 bytes as a request to flush, so empty pieces stop here.
  if (len == 0) return 0;
  // The resource fork gathers in memory, as it ends up in the companion and not in the file.
  if (st_.rxFork == 'R') {
    rsrc_.insert(rsrc_.end(), data, data + len);
    return 0;
  }
  const int err = writer_.write(data, len);
  if (err != 0) e_.xferErrorMessage(err, " in zWriteData");
  return err;
}

// Splits a block over the parts it covers. Each pass handles padding or a stretch of one fork and
// moves data and len on, so a single block may end the data fork, cross the padding and begin the
// resource fork.
int TransferFiles::WriteFork(const uint8_t* data, size_t len) {
  if (!created_ && !st_.rxOpen) {
    const int err = CreateFile();
    if (err != 0) return err;
  }
  while (len > 0) {
    // The count outlives the call, so padding that is split between two blocks is still dropped
    // whole.
    if (st_.skipBytes > 0) {
      const size_t drop = static_cast<size_t>(std::min<int64_t>(st_.skipBytes, static_cast<int64_t>(len)));
      st_.skipBytes -= static_cast<int64_t>(drop);
      data += drop;
      len -= drop;
      continue;
    }
    if (st_.fileKind == 'M') {
      if (st_.rxFork == 'D') {
        const size_t n = static_cast<size_t>(std::min<int64_t>(st_.dataLeft, static_cast<int64_t>(len)));
        const int err = WriteBytes(data, n);
        if (err != 0) return err;
        st_.dataLeft -= static_cast<int64_t>(n);
        data += n;
        len -= n;
        if (st_.dataLeft <= 0) {
          // A data fork of 300 bytes is followed by 84 of padding, up to 384.
          st_.skipBytes = Padded128(st_.dataLen) - st_.dataLen;
          if (st_.rsrcLeft > 0) {
            // The data fork is handed to the system before the switch, so a write error shows up
            // now and not at the close.
            const int ferr = writer_.flush();
            if (ferr != 0) return ferr;
            st_.rxFork = 'R';
          } else {
            return 0;  // nothing follows the data fork but padding
          }
        }
      } else {
        const size_t n = static_cast<size_t>(std::min<int64_t>(st_.rsrcLeft, static_cast<int64_t>(len)));
        const int err = WriteBytes(data, n);
        if (err != 0) return err;
        st_.rsrcLeft -= static_cast<int64_t>(n);
        return 0;  // bytes beyond the resource fork are dropped
      }
    } else if (st_.fileKind == 'T') {
      textOut_.clear();
      // st_.lastTextByte carries a CR over the block boundary, so a CR LF split between two blocks
      // still gives one line end.
      ConvertReceivedText(std::span<const uint8_t>(data, len), st_.lastTextByte, textOut_);
      return WriteBytes(textOut_.data(), textOut_.size());
    } else {
      return WriteBytes(data, len);
    }
  }
  return 0;
}

// Finishes the file in a fixed order: last data, flush, trailer, date, companion, lock, sync,
// close, and for an incomplete file the rename to its marked name. Errors are reported but do not
// stop the later steps; the result is then -1. A second call returns 0 at once.
int TransferFiles::closeReceived() {
  if (!rxActive_) return 0;
  rxActive_ = false;
  int result = 0;
  // A short file may still sit in the header buffer and an empty one may not exist yet; an empty
  // write settles both.
  if (!skipped_ && (st_.heldBytes > 0 || !created_)) {
    if (zWriteData(st_.filePos == 0 ? 0 : st_.filePos, nullptr, 0) != 0) result = -1;
  }
  if (rxFd_ < 0) {
    skipped_ = false;
    return result;
  }
  // The trailer bypasses the buffer, so everything held must be written first or it would land
  // behind the trailer.
  int err = writer_.flush();
  if (err != 0) e_.xferErrorMessage(err, " in zWriteData");
  if (!st_.complete) {
    // The resume trailer: the count of bytes received.
    if (st_.fileKind == 'T' && st_.filePos <= 0xFFFFFFFFLL) {
      uint8_t count[4];
      // Conversion drops bytes, so the file's size cannot tell how much was received. A count of
      // 1000 is stored as 00 00 03 E8.
      PutBe32(count, static_cast<uint32_t>(st_.filePos));
      if (RawWrite(rxFd_, count, 4) != 0) result = -1;
    } else if (st_.fileKind == 'M' && st_.filePos <= 0xFFFFFFFFLL) {
      // The count goes into bytes 112 to 115, where ParseMacBinary reads resumeCount. The stored
      // CRC need not match any more, which is why resumeIncomplete also accepts a header with a
      // bad CRC. A plain binary file gets no trailer, as its size is the count.
      std::array<uint8_t, 128> trailer = st_.header;
      PutBe32(&trailer[112], static_cast<uint32_t>(st_.filePos));
      if (RawWrite(rxFd_, trailer.data(), trailer.size()) != 0) result = -1;
    }
  }
  // Finder information: the mtime on the file, the rest in its companion,
  // written only when the file has something a plain Linux file cannot hold.
  if (st_.modDate != 0) {
    // The date is set after the last write, because any later write would set the mtime anew. The
    // access time is left as it is.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(UnixOfMac(st_.modDate)), 0}};
    futimens(rxFd_, times);
  }
  // An incomplete text file keeps its type there, so that its trailer is
  // told from the data of a binary file when it is resumed.
  if (st_.fromMacBinary || !rsrc_.empty() || st_.finderFlags != 0 || (!st_.complete && st_.fileKind == 'T')) {
    // The companion is written under the present name; the rename further down then moves both
    // files together.
    FinderData fd;
    fd.type = st_.fileType;
    fd.creator = st_.fileCreator;
    fd.flags = st_.finderFlags;
    if (st_.createDate != 0) {
      fd.hasCreateDate = true;
      fd.createUnix = UnixOfMac(st_.createDate);
    }
    fd.rsrc = rsrc_;
    const int cerr = folder_.writeCompanion(st_.diskName, BuildAppleDouble(fd));
    if (cerr != 0) {
      e_.xferErrorMessage(cerr, " in SetFInfo");
      result = -1;
    }
  }
  if (st_.complete && st_.fileKind == 'M' && st_.lockFile) {
    struct stat s {};
    // Taking the write bits off turns 0644 into 0444. Only complete files are locked, since an
    // incomplete one must open for writing when it is resumed.
    if (fstat(rxFd_, &s) == 0) fchmod(rxFd_, s.st_mode & ~static_cast<mode_t>(0222));
  }
  if (fsync(rxFd_) != 0) {
    e_.xferErrorMessage(errno, " in FlushVol");
    result = -1;
  }
  if (::close(rxFd_) != 0) {
    e_.xferErrorMessage(errno, " during close");
    result = -1;
  }
  rxFd_ = -1;
  writer_.attach(-1);
  if (!st_.complete) {
    const std::string marked = st_.diskName + std::string(kIncompleteMark);
    // diskName follows the rename, so the log shows the name that is really in the folder.
    const int rerr = folder_.renameWithCompanion(st_.diskName, marked);
    if (rerr == 0) st_.diskName = marked;
    else e_.xferErrorMessage(rerr, " in rename");
  }
  folder_.sync();
  // Only the bytes of this session are logged, not those a resumed file already had.
  if (st_.filePos > st_.resumeOffset) {
    e_.xferLog(st_.diskName, st_.startTicks, TickCount(), st_.filePos - st_.resumeOffset, 'R');
  }
  if (st_.complete && result == 0) e_.host().OpenWithHelper(folder_.pathOf(st_.diskName));
  return result;
}

// Looks for the marked file of this name and, if its state is consistent, opens it for appending.
// Returns 0 with the trailer cut off, the position at the end and resumeOffset set, else -1, and
// the offer goes on as a new file. The companion's type decides which trailer is looked for.
int TransferFiles::resumeIncomplete() {
  const std::string marked = st_.diskName + std::string(kIncompleteMark);
  const auto info = folder_.info(marked);
  if (!info || info->size <= 0) return -1;
  const int fd = folder_.openExisting(marked);
  if (fd < 0) return -1;
  const auto finder = folder_.readCompanion(marked);
  std::optional<FinderData> fi;
  if (finder) fi = ParseAppleDouble(*finder);
  const uint32_t type = fi ? fi->type : 0;
  bool resumed = false;
  const int64_t size = info->size;
  if (type == kTypeText) {
    uint8_t b[4];
    if (size >= 4 && pread(fd, b, 4, size - 4) == 4) {
      const int64_t count = (int64_t(b[0]) << 24) | (int64_t(b[1]) << 16) | (int64_t(b[2]) << 8) | b[3];
      // The trailer counts received bytes; the conversion only drops bytes,
      // so a true count is at least the text held and below the offered size.
      if (count >= size - 4 && st_.fileSize != kSizeUnknown && count < st_.fileSize &&
          ftruncate(fd, size - 4) == 0) {
        // With 904 bytes on disk, 900 are text. A count of 920 under an offer of 5000 is
        // plausible, and the transfer goes on at byte 920 of the sender's file.
        st_.resumeOffset = count;
        e_.xferMessage("Resume TEXT transfer.");
        st_.fileKind = 'T';
        st_.fileType = kTypeText;
        if (fi) st_.fileCreator = fi->creator;
        resumed = true;
      }
    }
  }
  if (!resumed && type != kTypeText && size >= 128) {
    std::array<uint8_t, 128> h{};
    // The last 128 bytes are read as a header. Any result but kNot will do, since the count
    // written into it breaks the CRC.
    if (pread(fd, h.data(), 128, size - 128) == 128 && TestMacBinary(h) != MacBinaryTest::kNot) {
      const MacBinaryHeader mh = ParseMacBinary(h);
      const int64_t dataLen = mh.dataLen & 0xFFFFFF, rsrcLen = mh.rsrcLen & 0xFFFFFF;
      const int64_t count = mh.resumeCount;
      const int64_t total = 128 + Padded128(dataLen) + Padded128(rsrcLen);
      const int64_t rsrcHeld = fi ? static_cast<int64_t>(fi->rsrc.size()) : 0;
      // Consistent only when the count lies inside the image and the data
      // fork (and resource fork) written so far match it.
      const int64_t dataHeld = size - 128;
      // With a data fork of 1000 and a count of 628, exactly 500 bytes must precede the trailer
      // and the companion must hold no resource bytes.
      const bool inData = count >= 128 && count <= 128 + dataLen && dataHeld == count - 128 && rsrcHeld == 0;
      const bool inRsrc = count >= 128 + Padded128(dataLen) && count <= total && dataHeld == dataLen &&
                          rsrcHeld == count - 128 - Padded128(dataLen);
      if ((inData || inRsrc) && count < total && ftruncate(fd, size - 128) == 0) {
        st_.resumeOffset = count;
        rxFd_ = fd;
        lseek(fd, 0, SEEK_END);
        writer_.attach(fd);
        created_ = true;
        // While this is set, FirstData neither takes the header's name nor creates a file; it only
        // rebuilds the fork counters from the trailer.
        st_.rxOpen = true;
        if (fi) rsrc_ = fi->rsrc;
        FirstData(h.data(), 128);
        st_.rxOpen = false;
        e_.xferMessage("Resume MacBinary transfer.");
        resumed = true;
      }
    }
  }
  // A binary file carries no trailer, so its size is the offset. A companion means another kind
  // whose trailer did not fit, and appending to that would mix trailer and data.
  if (!resumed && !fi && st_.fileSize != kSizeUnknown && size < st_.fileSize) {
    st_.resumeOffset = size;
    e_.xferMessage("Resume binary transfer.");
    resumed = true;
  }
  if (!resumed) {
    ::close(fd);
    if (rxFd_ == fd) rxFd_ = -1;
    return -1;
  }
  // The MacBinary branch has attached the file already, because FirstData needed it; the other two
  // do it here.
  if (rxFd_ != fd) {
    rxFd_ = fd;
    lseek(fd, 0, SEEK_END);
    writer_.attach(fd);
    created_ = true;
    // The next block comes from the middle of the file, so it must not be tested for a header or
    // for text.
    st_.firstDataDone = true;
  }
  // The plain name returns before data arrives. The rename never replaces a file, so if that name
  // is taken there is no resumption.
  if (folder_.renameWithCompanion(marked, st_.diskName) != 0) {
    ::close(fd);
    rxFd_ = -1;
    writer_.attach(-1);
    created_ = false;
    st_.resumeOffset = 0;
    return -1;
  }
  st_.filePos = st_.resumeOffset;
  e_.xferShowProgress(st_.resumeOffset, st_.fileSize);
  return 0;
}

// ---- sending --------------------------------------------------------------

int64_t TransferFiles::prepareSendFile(const std::string& path, bool quick) {
  // Gathers everything about a file to send and returns the number of bytes it will take, or -1.
  // With quick set the file is not opened, which is enough for batchTotals but not for reading.
  closeSendFile();
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) {
    e_.xferErrorMessage(errno != 0 ? errno : EINVAL, " in GetFInfo ");
    return -1;
  }
  sendFileName_ = BaseName(path);
  sendFinder_ = FinderData{};
  bool hasCompanion = false;
  if (auto bytes = ReadWholeFile(DirName(path) + "/" + CompanionName(sendFileName_))) {
    if (auto fi = ParseAppleDouble(*bytes)) {
      sendFinder_ = std::move(*fi);
      hasCompanion = true;
    }
  }
  st_.fileType = sendFinder_.type;
  st_.fileCreator = sendFinder_.creator;
  st_.sendDataLen = s.st_size;
  st_.sendRsrcLen = static_cast<int64_t>(sendFinder_.rsrc.size());
  st_.sendDataPadded = Padded128(st_.sendDataLen);
  st_.sendRsrcPadded = Padded128(st_.sendRsrcLen);
  if (!quick) {
    sendFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (sendFd_ < 0) {
      e_.xferErrorMessage(errno, " in open");
      return -1;
    }
  }
  const char mode = static_cast<char>(e_.entry().sendFormat());
  char kind = 'B';
  // A format set in the entry wins. Otherwise a file without a companion goes as binary, as
  // nothing is known of its type.
  if (mode == 'M' || mode == 'B' || mode == 'T') {
    kind = mode;
  } else if (hasCompanion) {
    if (sendFinder_.type == kTypeText) {
      kind = 'T';
      // A NUL or a byte above 218 in the first 128 turns text into binary. A quick call leaves
      // this out, which does not change its result, as both kinds count the data fork alone.
      if (!quick) {
        uint8_t head[128];
        const ssize_t n = pread(sendFd_, head, sizeof head, 0);
        for (ssize_t i = 0; i < n; ++i) {
          if (head[i] == 0 || head[i] > 218) kind = 'B';
        }
      }
    } else {
      // A typed file goes as MacBinary to keep its type and forks, unless the type is in the list
      // of those sent as plain binary.
      kind = 'M';
      for (int i = 1;; ++i) {
        const std::string item = e_.text(kBinaryTypesList, i);
        if (item.empty()) break;
        if (item.size() == 4 && FourCC(item) == sendFinder_.type) kind = 'B';
      }
    }
  }
  st_.fileKind = kind;
  st_.sendText = kind == 'T';
  st_.sendFirstRead = true;
  sendConversion_ = kind == 'T' ? 2 : 0;
  sendMacBinary_ = kind == 'M';
  int64_t count = st_.sendDataLen;
  if (kind == 'M') count = 128 + st_.sendDataPadded + st_.sendRsrcPadded;
  st_.modDate = MacOfUnix(s.st_mtim.tv_sec);
  st_.createDate = sendFinder_.hasCreateDate ? MacOfUnix(sendFinder_.createUnix) : st_.modDate;
  st_.fileSize = count;
  return count;
}

// Produces any stretch of the MacBinary image from its position alone: header, data fork, padding,
// resource fork, padding. Nothing is remembered between calls, so a block can be read again for a
// resend. Returns the bytes produced, fewer than len near the end and 0 past it, or -1.
int TransferFiles::zReadData(int64_t pos, uint8_t* buf, int len) {
  // Padding is never written separately; it is what remains of these zeros.
  std::fill_n(buf, len, 0);
  const int64_t dataEnd = 128 + st_.sendDataPadded;
  const int64_t total = dataEnd + st_.sendRsrcPadded;
  int produced = 0;
  while (produced < len && pos < total) {
    uint8_t* out = buf + produced;
    const int room = len - produced;
    int n = 0;
    if (pos < 128) {
      MacBinaryHeader h;
      h.name = Utf8ToMacRoman(sendFileName_).substr(0, 63);
      h.type = sendFinder_.type;
      h.creator = sendFinder_.creator;
      h.finderFlags = sendFinder_.flags;
      h.iconV = sendFinder_.iconV;
      h.iconH = sendFinder_.iconH;
      h.folderId = sendFinder_.folderId;
      h.dataLen = static_cast<uint32_t>(st_.sendDataLen);
      h.rsrcLen = static_cast<uint32_t>(st_.sendRsrcLen);
      h.createDate = st_.createDate;
      h.modDate = st_.modDate;
      const auto header = BuildMacBinary(h);
      n = static_cast<int>(std::min<int64_t>(room, 128 - pos));
      std::copy_n(header.begin() + pos, n, out);
    } else if (pos < dataEnd) {
      n = static_cast<int>(std::min<int64_t>(room, dataEnd - pos));
      const int64_t at = pos - 128;
      // With 300 bytes of data and pos 384, the read starts at 256: of the 128 bytes up to the
      // padded end 44 are read and 84 stay zero. Wholly inside the padding the value is clamped to
      // 0.
      const int64_t avail = std::max<int64_t>(0, std::min<int64_t>(n, st_.sendDataLen - at));
      if (avail > 0) {
        const ssize_t got = pread(sendFd_, out, static_cast<size_t>(avail), at);
        // A fork shorter than its length is accepted only within the padding.
        if (got < 0 || (avail - got) >= 128) {
          e_.xferErrorMessage(got < 0 ? errno : EIO, " in zReadData");
          return -1;
        }
      }
    } else {
      n = static_cast<int>(std::min<int64_t>(room, total - pos));
      const int64_t at = pos - dataEnd;
      const int64_t avail = std::max<int64_t>(0, std::min<int64_t>(n, st_.sendRsrcLen - at));
      if (avail > 0) std::copy_n(sendFinder_.rsrc.begin() + at, avail, out);
    }
    produced += n;
    pos += n;
  }
  return produced;
}

// Serves protocols with blocks of fixed size. Plain files are read at the descriptor's own
// position, so the calls must come in order, while a MacBinary image is read at st_.sendPos, which
// this method does not move.
int TransferFiles::readSendBlock(uint8_t* buf, int len) {
  if (sendMacBinary_) {
    const int n = zReadData(st_.sendPos, buf, len);
    return n < 0 ? -1 : n;
  }
  int got = 0;
  while (got < len) {
    const ssize_t n = ::read(sendFd_, buf + got, static_cast<size_t>(len - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      e_.xferErrorMessage(errno, " in zReadData");
      return -1;
    }
    if (n == 0) break;
    got += static_cast<int>(n);
  }
  // Nothing read means the end, so no block made of filler alone is sent.
  if (got == 0) return 0;
  // The last block is filled up: 300 bytes in a block of 1024 are followed by 724 SUB characters.
  std::fill(buf + got, buf + len, ctl::SUB);
  return len;
}

// Reads at st_.sendPos without moving it and returns only what is there, without filler. That
// allows a repeated read from any position.
int TransferFiles::readSendData(uint8_t* buf, int len) {
  if (sendMacBinary_) return zReadData(st_.sendPos, buf, len);
  const ssize_t n = pread(sendFd_, buf, static_cast<size_t>(len), st_.sendPos);
  if (n < 0) {
    e_.xferErrorMessage(errno, " in zReadData");
    return -1;
  }
  if (st_.sendText) {
    // An LF in the first read shows that the lines already end the Linux way, so conversion is off
    // for the whole file. Without one, each CR is sent as LF, which keeps the length.
    if (st_.sendFirstRead && std::find(buf, buf + n, '\n') != buf + n) st_.sendText = false;
    if (st_.sendText) std::replace(buf, buf + n, '\r', '\n');
  }
  st_.sendFirstRead = false;
  return static_cast<int>(n);
}

void TransferFiles::closeSendFile() {
  if (sendFd_ >= 0) ::close(sendFd_);
  // Resetting the descriptor lets this run again without closing a number that meanwhile belongs
  // to another file.
  sendFd_ = -1;
}

// Goes through prepareSendFile for each name, which closes the current send file and overwrites
// its state. It therefore has to run before the first file of the batch is prepared for sending.
void TransferFiles::batchTotals(const std::vector<std::string>& files) {
  int64_t bytes = 0;
  for (const std::string& f : files) {
    const int64_t n = prepareSendFile(f, true);
    // A file that cannot be examined adds no bytes but still counts among the files.
    if (n > 0) bytes += n;
  }
  closeSendFile();
  st_.batchFiles = static_cast<int64_t>(files.size());
  st_.batchBytes = bytes;
}

}  // namespace terminal

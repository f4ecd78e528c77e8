// Received blocks through the file layer, as the protocols hand them over:
// the first byte picks the user's transfer mode, the next two an offered
// size, the rest is cut into blocks of the sizes a sender uses and written
// into a scratch download folder, and the file is closed complete or not.
// Invariants: nothing is written outside the folder, and the folder holds
// at most the file and its companion.

#include "fuzz/FuzzSupport.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/TransferFiles.h"

using namespace terminal;

namespace {

class NoSerialHost : public ISerialHost {
 public:
  void ToScreen(const uint8_t*, size_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static fuzz::ScratchFolder root;
  static const ResourceFile program = MakeProgramResources();
  root.Clear();
  const std::string folder = root.File("in");
  std::filesystem::create_directories(folder);
  PrefsRec prefs;
  DialRec entry;
  std::copy_n(program.Get(kPrefsType, 0)->data.begin(), PrefsRec::kSize, prefs.bytes.begin());
  std::copy_n(program.Get(kDialType, 128)->data.begin(), DialRec::kSize, entry.bytes.begin());
  static const char kModes[] = {'S', 'M', 'B', 'T'};
  entry.set_sendFormat(kModes[data[0] & 3]);
  NoSerialHost serialHost;
  SerialLine line(serialHost, entry);
  ITransferHost host;
  TransferEngine engine(host, line, entry, prefs);
  engine.setDownloadFolder(folder);
  engine.setClashDefault(1);
  XferState& st = engine.state();
  st.protocol = 'y';
  const std::string offer = std::string("f") + '\0' + std::to_string((data[1] << 8) | data[2]);
  if (engine.files().openReceivedFile(std::vector<uint8_t>(offer.begin(), offer.end())) != 0) return 0;
  size_t at = 3;
  const size_t lengths[] = {128, 1024, 100, 7};
  size_t k = data[0] >> 2;
  while (at < size) {
    const size_t n = std::min(size - at, lengths[k++ % 4]);
    engine.files().zWriteData(st.filePos, data + at, n);
    st.filePos += static_cast<int64_t>(n);
    at += n;
  }
  st.complete = (data[0] & 0x80) != 0;
  engine.files().closeReceived();
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(root.Path())) {
    fuzz::Check(e.path().filename() == "in", "a file written outside the download folder");
  }
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  fuzz::Check(entries <= 2, "more than the file and its companion in the folder");
  return 0;
}

// transfer_bench [MiB] [runs] [filter]: one file of random bytes moved over two
// pseudo-terminals joined by a relay: our YModem-1K send to rb against
// sb -k to rb, sx -k to our XModem receive against sx -k to rx; ZModem: our
// send to rz and sz to our receive against sz to rz; Kermit with 1000-byte
// packets: our send to gkermit and gkermit to our receive against gkermit
// to gkermit. A filter runs only the ways whose name contains it.
// Prints the median seconds and KB/s of each; every copy is compared.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "terminal/transfer/tests/XferFixture.h"

using namespace terminal;
using namespace terminal::test;
namespace fs = std::filesystem;

namespace {

struct Result {
  double seconds = 0;
  bool ok = false;
};

// One run: `run` moves the file; returns whether the copy matched.
Result Time(const std::function<bool()>& run) {
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = run();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), ok};
}

bool SamePrefix(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got) {
  return got.size() >= want.size() && std::equal(want.begin(), want.end(), got.begin());
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 4;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string filter = argc > 3 ? argv[3] : "";
  const std::string root = MakeTempDir("bench");
  const std::string ours = root + "/ours", theirs = root + "/theirs";
  fs::create_directories(ours);
  fs::create_directories(theirs);
  const auto data = RandomBytes(mib << 20, 1);
  WriteFile(ours + "/f.bin", data);
  WriteFile(theirs + "/f.bin", data);

  auto clean = [](const std::string& dir, const std::string& keep) {
    for (auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename() != keep) fs::remove(e.path());
    }
  };
  struct Way {
    const char* name;
    std::function<bool()> run;
  };
  const std::vector<Way> ways = {
      {"ours Y send -> rb",
       [&] {
         PtyPair a, b;
         OutPipe out;
         fs::create_directories(root + "/rb");
         clean(root + "/rb", "");
         EngineRig rig(a.path(), ours);
         Relay relay(a.master(), b.master(), {}, {}, out.read());
         Peer peer({"rb"}, b.slave(), root + "/rb", 600, out.write());
         const bool sent = rig.engine->xferSend({ours + "/f.bin"}, 'Y') == 0;
         return peer.Wait() == 0 && sent && ReadFile(root + "/rb/f.bin") == data;
       }},
      {"sb -k -> rb",
       [&] {
         PtyPair a, b;
         OutPipe outA, outB;
         fs::create_directories(root + "/rb");
         clean(root + "/rb", "");
         Relay relay(a.master(), b.master(), {}, {}, outB.read());
         Relay back(b.master(), a.master(), {}, {}, outA.read());
         Peer sender({"sb", "-k", "f.bin"}, a.slave(), theirs, 600, outA.write());
         Peer receiver({"rb"}, b.slave(), root + "/rb", 600, outB.write());
         return sender.Wait() == 0 && receiver.Wait() == 0 && ReadFile(root + "/rb/f.bin") == data;
       }},
      {"sx -k -> ours x receive",
       [&] {
         PtyPair a, b;
         OutPipe out;
         clean(ours, "f.bin");
         fs::create_directories(root + "/in");
         clean(root + "/in", "");
         EngineRig rig(a.path(), root + "/in");
         Relay relay(a.master(), b.master(), {}, {}, out.read());
         Peer peer({"sx", "-k", "f.bin"}, b.slave(), theirs, 600, out.write());
         const bool got = rig.engine->xferReceive('x') == 0;
         if (peer.Wait() != 0 || !got) return false;
         for (auto& e : fs::directory_iterator(root + "/in")) return SamePrefix(data, ReadFile(e.path()));
         return false;
       }},
      {"sx -k -> rx",
       [&] {
         PtyPair a, b;
         OutPipe outA, outB;
         fs::create_directories(root + "/rx");
         clean(root + "/rx", "");
         Relay relay(a.master(), b.master(), {}, {}, outB.read());
         Relay back(b.master(), a.master(), {}, {}, outA.read());
         Peer sender({"sx", "-k", "f.bin"}, a.slave(), theirs, 600, outA.write());
         Peer receiver({"rx", "-c", "f.bin"}, b.slave(), root + "/rx", 600, outB.write());
         return sender.Wait() == 0 && receiver.Wait() == 0 && SamePrefix(data, ReadFile(root + "/rx/f.bin"));
       }},
      {"ours Z send -> rz",
       [&] {
         PtyPair a, b;
         OutPipe out;
         fs::create_directories(root + "/rz");
         clean(root + "/rz", "");
         EngineRig rig(a.path(), ours);
         Relay relay(a.master(), b.master(), {}, {}, out.read());
         Peer peer({"rz"}, b.slave(), root + "/rz", 600, out.write());
         const bool sent = rig.engine->xferSend({ours + "/f.bin"}, 'Z') == 0;
         return peer.Wait() == 0 && sent && ReadFile(root + "/rz/f.bin") == data;
       }},
      {"sz -> ours Z receive",
       [&] {
         PtyPair a, b;
         OutPipe out;
         fs::create_directories(root + "/in");
         clean(root + "/in", "");
         EngineRig rig(a.path(), root + "/in");
         Relay relay(a.master(), b.master(), {}, {}, out.read());
         Peer peer({"sz", "f.bin"}, b.slave(), theirs, 600, out.write());
         const bool got = rig.engine->xferReceive('Z') == 0;
         return peer.Wait() == 0 && got && ReadFile(root + "/in/f.bin") == data;
       }},
      {"sz -> rz",
       [&] {
         PtyPair a, b;
         OutPipe outA, outB;
         fs::create_directories(root + "/rz");
         clean(root + "/rz", "");
         Relay relay(a.master(), b.master(), {}, {}, outB.read());
         Relay back(b.master(), a.master(), {}, {}, outA.read());
         Peer sender({"sz", "f.bin"}, a.slave(), theirs, 600, outA.write());
         Peer receiver({"rz"}, b.slave(), root + "/rz", 600, outB.write());
         return sender.Wait() == 0 && receiver.Wait() == 0 && ReadFile(root + "/rz/f.bin") == data;
       }},
      {"ours K send -> gkermit",
       [&] {
         PtyPair a, b;
         OutPipe out;
         fs::create_directories(root + "/gk");
         clean(root + "/gk", "");
         EngineRig rig(a.path(), ours);
         rig.entry.set_kermitPacket(1000);
         rig.entry.set_kermitCheck(3);
         Relay relay(a.master(), b.master(), {}, {}, out.read());
         Peer peer({"gkermit", "-i", "-P", "-e", "1000", "-r"}, b.slave(), root + "/gk", 600, out.write());
         const bool sent = rig.engine->kermitSend(ours + "/f.bin") == 0;
         return peer.Wait() == 0 && sent && ReadFile(root + "/gk/f.bin") == data;
       }},
      {"gkermit -> ours K receive",
       [&] {
         PtyPair a, b;
         OutPipe out;
         fs::create_directories(root + "/in");
         clean(root + "/in", "");
         EngineRig rig(a.path(), root + "/in");
         rig.entry.set_kermitPacket(1000);
         rig.entry.set_kermitCheck(3);
         Relay relay(a.master(), b.master(), {}, {}, out.read());
         Peer peer({"gkermit", "-i", "-P", "-e", "1000", "-s", "f.bin"}, b.slave(), theirs, 600, out.write());
         const bool got = rig.engine->kermitReceive() == 0;
         return peer.Wait() == 0 && got && ReadFile(root + "/in/f.bin") == data;
       }},
      {"gkermit -> gkermit",
       [&] {
         PtyPair a, b;
         OutPipe outA, outB;
         fs::create_directories(root + "/gk");
         clean(root + "/gk", "");
         Relay relay(a.master(), b.master(), {}, {}, outB.read());
         Relay back(b.master(), a.master(), {}, {}, outA.read());
         Peer sender({"gkermit", "-i", "-P", "-e", "1000", "-s", "f.bin"}, a.slave(), theirs, 600, outA.write());
         Peer receiver({"gkermit", "-i", "-P", "-e", "1000", "-r"}, b.slave(), root + "/gk", 600, outB.write());
         return sender.Wait() == 0 && receiver.Wait() == 0 && ReadFile(root + "/gk/f.bin") == data;
       }},
  };
  std::printf("%zu MiB, %d runs each, median\n", mib, runs);
  std::printf("%-26s %10s %10s\n", "way", "seconds", "KB/s");
  for (const Way& w : ways) {
    if (std::string(w.name).find(filter) == std::string::npos) continue;
    std::vector<double> times;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
      const Result r = Time(w.run);
      ok = ok && r.ok;
      times.push_back(r.seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-26s %10.2f %10.0f%s\n", w.name, median, static_cast<double>(data.size()) / 1024 / median,
                ok ? "" : "  (a copy differed)");
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}

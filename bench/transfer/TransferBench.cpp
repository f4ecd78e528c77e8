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
  // The folder `name` under the bench's folder, made and emptied.
  auto fresh = [&](const std::string& name) {
    const std::string dir = root + "/" + name;
    fs::create_directories(dir);
    clean(dir, "");
    return dir;
  };
  // Our engine on one pseudo-terminal (receiving into `rigFolder`, set by
  // `setup`), the peer program in `peerDir` on the other; `run` moves the
  // file. Whether both ended well.
  auto withPeer = [](const std::string& rigFolder, std::vector<std::string> peerArgs, const std::string& peerDir,
                     const std::function<void(EngineRig&)>& setup, const std::function<bool(EngineRig&)>& run) {
    PtyPair a, b;
    OutPipe out;
    EngineRig rig(a.path(), rigFolder);
    if (setup) setup(rig);
    Relay relay(a.master(), b.master(), {}, {}, out.read());
    Peer peer(std::move(peerArgs), b.slave(), peerDir, 600, out.write());
    const bool moved = run(rig);
    return peer.Wait() == 0 && moved;
  };
  // Two peer programs: `sender` in their folder, `receiver` in `dir`.
  auto peers = [&](std::vector<std::string> sender, std::vector<std::string> receiver, const std::string& dir) {
    PtyPair a, b;
    OutPipe outA, outB;
    Relay relay(a.master(), b.master(), {}, {}, outB.read());
    Relay back(b.master(), a.master(), {}, {}, outA.read());
    Peer from(std::move(sender), a.slave(), theirs, 600, outA.write());
    Peer to(std::move(receiver), b.slave(), dir, 600, outB.write());
    return from.Wait() == 0 && to.Wait() == 0;
  };
  const auto kermit = [](EngineRig& rig) {
    rig.entry.set_kermitPacket(1000);
    rig.entry.set_kermitCheck(3);
  };
  struct Way {
    const char* name;
    std::function<bool()> run;
  };
  const std::vector<Way> ways = {
      {"ours Y send -> rb",
       [&] {
         const std::string rb = fresh("rb");
         return withPeer(ours, {"rb"}, rb, {}, [&](EngineRig& rig) { return rig.engine->xferSend({ours + "/f.bin"}, 'Y') == 0; }) &&
                ReadFile(rb + "/f.bin") == data;
       }},
      {"sb -k -> rb",
       [&] {
         const std::string rb = fresh("rb");
         return peers({"sb", "-k", "f.bin"}, {"rb"}, rb) && ReadFile(rb + "/f.bin") == data;
       }},
      {"sx -k -> ours x receive",
       [&] {
         clean(ours, "f.bin");
         const std::string in = fresh("in");
         if (!withPeer(in, {"sx", "-k", "f.bin"}, theirs, {}, [](EngineRig& rig) { return rig.engine->xferReceive('x') == 0; }))
           return false;
         for (auto& e : fs::directory_iterator(in)) return SamePrefix(data, ReadFile(e.path()));
         return false;
       }},
      {"sx -k -> rx",
       [&] {
         const std::string rx = fresh("rx");
         return peers({"sx", "-k", "f.bin"}, {"rx", "-c", "f.bin"}, rx) && SamePrefix(data, ReadFile(rx + "/f.bin"));
       }},
      {"ours Z send -> rz",
       [&] {
         const std::string rz = fresh("rz");
         return withPeer(ours, {"rz"}, rz, {}, [&](EngineRig& rig) { return rig.engine->xferSend({ours + "/f.bin"}, 'Z') == 0; }) &&
                ReadFile(rz + "/f.bin") == data;
       }},
      {"sz -> ours Z receive",
       [&] {
         const std::string in = fresh("in");
         return withPeer(in, {"sz", "f.bin"}, theirs, {}, [](EngineRig& rig) { return rig.engine->xferReceive('Z') == 0; }) &&
                ReadFile(in + "/f.bin") == data;
       }},
      {"sz -> rz",
       [&] {
         const std::string rz = fresh("rz");
         return peers({"sz", "f.bin"}, {"rz"}, rz) && ReadFile(rz + "/f.bin") == data;
       }},
      {"ours K send -> gkermit",
       [&] {
         const std::string gk = fresh("gk");
         return withPeer(ours, {"gkermit", "-i", "-P", "-e", "1000", "-r"}, gk, kermit,
                         [&](EngineRig& rig) { return rig.engine->kermitSend(ours + "/f.bin") == 0; }) &&
                ReadFile(gk + "/f.bin") == data;
       }},
      {"gkermit -> ours K receive",
       [&] {
         const std::string in = fresh("in");
         return withPeer(in, {"gkermit", "-i", "-P", "-e", "1000", "-s", "f.bin"}, theirs, kermit,
                         [](EngineRig& rig) { return rig.engine->KermitReceive() == 0; }) &&
                ReadFile(in + "/f.bin") == data;
       }},
      {"gkermit -> gkermit",
       [&] {
         const std::string gk = fresh("gk");
         return peers({"gkermit", "-i", "-P", "-e", "1000", "-s", "f.bin"}, {"gkermit", "-i", "-P", "-e", "1000", "-r"}, gk) &&
                ReadFile(gk + "/f.bin") == data;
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

// The phonebook exchanges: reading a full 500-entry device memory one
// "AT+CPBR=" at a time against the simulated modem over a pseudo-terminal,
// and importing 500 contacts from a vCard and a comma-separated file into a
// fresh store (one atomic save per import, as the store does).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "phonebook/ImportFile.h"
#include "phonebook/PbDeviceExchange.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbImporter.h"
#include "phonebook/PbQueueLoop.h"
#include "platform/text/WideText.h"
#include "platform/win32/TimerService.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/PhonebookSim.h"

namespace {

// Measures device reads through the whole modem channel, and file imports from text built in
// memory. For the read, CPbDeviceExchange gets its interface answers from Host and its progress
// window from Progress, whose modal run just keeps the shared loop turning until Close is called.
// The imports need no modem: Import feeds the same 500 contacts as vCard or comma-separated text
// to a CPbImporter over a new store in each pass. The channel has to be ready before GoEvent is
// set, and the engine is gone before the threads stop.
struct Progress : IPbProgress {
  IPbUiLoop& loop;
  bool closed = false;
  explicit Progress(IPbUiLoop& l) : loop(l) {}
  void SetCaption(const platform::WString&) override {}
  void SetRangeAndStep(int, int, int) override {}
  void StepIt() override {}
  void SetPosition(int) override {}
  // Blocks its caller but keeps handling queued work, so a function run by the loop can call Close
  // and let it return.
  void RunModal() override {
    loop.RunUntil([this] { return closed; });
  }
  void Close() override { closed = true; }
};

struct Host : IPbDeviceHost {
  IPbUiLoop& loop;
  int failures = 0;
  explicit Host(IPbUiLoop& l) : loop(l) {}
  platform::WString LangString(int) override { return u"x"; }
  void ShowMessage(int) override { ++failures; }
  bool AskOkCancel(const platform::WString&) override { return true; }
  bool IsCallBusy() override { return false; }
  bool IsRinging() override { return false; }
  int DeviceState() override { return CPbDeviceExchange::kNetworkReady; }
  platform::WString NetType() override { return u"WCDMA"; }
  // A new object for each request, so closed starts out false; a reused one would make RunModal
  // end at once.
  std::unique_ptr<IPbProgress> CreateProgress(int, int) override { return std::make_unique<Progress>(loop); }
};

void BM_DeviceRead500(benchmark::State& state) {
  modemsim::AtModem sim;
  modemsim::PhonebookSim phonebook;
  phonebook.Attach(sim);
  phonebook.SetCharset("UCS2");
  // Steps by two: indexes 1, 3, ... 499 give 250 entries, with the even indexes left unloaded. The
  // item rate still counts 500 per pass, the indexes and not the entries.
  for (int i = 1; i <= 500; i += 2)
    phonebook.Load("ME", i, {"+86138001380" + std::to_string(i), 145, platform::W("\xe5\xbc\xa0\xe4\xbc\x9f Contact")});
  sim.Start();
  sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
  CModemPort port;
  port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true);
  CAtDispatcher dispatcher;
  std::atomic<int> incoming{0};
  dispatcher.CreateAtDispatchEvents();
  dispatcher.StartThreads(&port, &incoming);
  while (!dispatcher.ParseThreadReady() || !port.ReaderReady()) platform::Sleep(1);
  dispatcher.GoEvent()->Set();
  platform::TimerService timers;
  CPbQueueLoop loop;
  // Shares loop with the engine, so a progress window's modal run turns the same queue the engine
  // uses.
  Host host(loop);
  {
    // The inner block destroys the engine while port, dispatcher and timers are still alive and
    // the threads still run.
    CPbDeviceExchange engine(port, dispatcher, timers, loop, host, dispatcher.UiGate());
    for (auto _ : state) {
      // Reads on the calling thread, so m_bDeviceOk can be tested as soon as it returns.
      engine.ReadDeviceStorage(0);
      if (!engine.m_bDeviceOk) state.SkipWithError("the read failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * 500);
  dispatcher.StopThreads();
  port.Close();
  pblists::FreeAll();
}
BENCHMARK(BM_DeviceRead500)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct Ui : IPbUi {
  // These labels are the column titles of the comma-separated header that Import writes, apart
  // from Name, which has no id here. Change one side and the other must follow.
  platform::WString LangString(int id) override {
    switch (id) {
      case 113: return u"Mobile";
      case 124: return u"Home";
      case 125: return u"Office";
      case 126: return u"E-mail";
      case 127: return u"Note";
      case 429: return u"Group";
      default: return u"";
    }
  }
  void ShowMessage(int) override {}
  bool AskOkCancel(const platform::WString&) override { return true; }
};

// Returns an empty choice; the benchmarks hand the text over directly and need no file picked.
struct NoChooser : IPbFileChooser {
  PbFileChoice ChooseSaveFile(const platform::WString&, const platform::WString&) override { return {}; }
  PbFileChoice ChooseOpenFile(const platform::WString&, const platform::WString&) override { return {}; }
};

void Import(benchmark::State& state, bool vcard) {
  char tmpl[] = "/tmp/pb-bench-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  // Only the comma-separated form has a header line.
  std::string text = vcard ? "" : "Name,Mobile,Home,Group,Office,E-mail,Note\n";
  for (int i = 0; i < 500; ++i) {
    const std::string n = std::to_string(i);
    // Contact 7 gets mobile +49157 and home 0307. Its office number is empty in both forms, and
    // the comma-separated note is quoted because it holds a comma itself, so empty fields and
    // quoting are part of the work measured.
    text += vcard ? "BEGIN:VCARD\nVERSION:3.0\nFN:Contact " + n + "\nTEL;TYPE=CELL,VOICE,PREF:+4915" + n +
                        "\nTEL;TYPE=HOME,VOICE:030" + n + "\nGroup:Friends\nTEL;TYPE=WORK,VOICE:\n" +
                        "EMAIL;TYPE=INTERNET,PREF:c" + n + "@example.org\nNOTE:met at 10:30\nEND:VCARD\r\n"
                  : "Contact " + n + ",+4915" + n + ",030" + n + ",Friends,,c" + n + "@example.org,\"a, b\"\n";
  }
  Ui ui;
  NoChooser chooser;
  for (auto _ : state) {
    state.PauseTiming();
    // Removed before the store loads, so the contacts of the last pass are not there and all 500
    // count as added.
    std::filesystem::remove(dir + "/Pbdata.dat");
    CPbData store(dir);
    store.LoadContacts();
    state.ResumeTiming();
    // Built after the timer resumes, so constructing the two objects is part of the figure, as is
    // destroying them and the store at the end of the pass.
    CImportFile file(ui, chooser);
    CPbImporter importer(store, ui);
    const int added = vcard ? importer.ImportVCardEntries(text, file) : importer.ImportCsv(text, file);
    if (added != 500) state.SkipWithError("not every contact was added");
  }
  state.SetItemsProcessed(state.iterations() * 500);
  std::filesystem::remove_all(dir);
}

void BM_ImportVCard500(benchmark::State& state) { Import(state, true); }
void BM_ImportCsv500(benchmark::State& state) { Import(state, false); }
BENCHMARK(BM_ImportVCard500)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportCsv500)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The vCard reader alone: 500 cards cut and parsed, without the store.
void BM_ParseVCard500(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += "BEGIN:VCARD\nVERSION:3.0\nFN:Contact " + std::to_string(i) +
            "\nTEL;TYPE=CELL,VOICE,PREF:+491510\nTEL;TYPE=HOME,VOICE:\nGroup:\nTEL;TYPE=WORK,VOICE:\n"
            "EMAIL;TYPE=INTERNET,PREF:\nNOTE:x\nEND:VCARD\r\n";
  Ui ui;
  NoChooser chooser;
  // One object serves all passes, unlike in Import, so its construction stays out of the time.
  CImportFile file(ui, chooser);
  for (auto _ : state)
    if (!file.ParseText(text)) state.SkipWithError("parse failed");
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ParseVCard500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

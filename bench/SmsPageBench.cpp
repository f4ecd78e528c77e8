// The message page's largest view: the inbox of all three storages (500 PC
// messages, 512 "ME" and 256 "SM", 1268 rows) sorted by sender, the sender
// of every row looked up in a full phonebook (500 contacts).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/SmsPageModel.h"
#include "phonebook/PbData.h"
#include "platform/text/WideText.h"

namespace {

// Times one sort by sender over a view that draws on the PC store and both modem lists, with names
// resolved through a callback into the phonebook. Number ties the two sides together: contacts and
// messages made from the same index share a number. As 7919 and 1000 have no common factor,
// indexes 0 to 999 give distinct numbers in scattered order (1 ends in 919, 2 in 838), and index
// 1000 repeats index 0.
std::string Number(int i) { return "+4917" + std::to_string(1000000 + (i * 7919) % 1000); }

SmsRecord Message(int i, int32_t status) {
  SmsRecord r;
  r.m_nStatus = status;
  r.m_dtTime.m_dt = 45000 + i;
  r.SetNumber(platform::Utf8ToWide(Number(i)));
  r.SetText(platform::Utf8ToWide("message " + std::to_string(i)));
  r.m_nKeep = 1;
  return r;
}

void BM_SortFullViewBySender(benchmark::State& state) {
  char tmpl[] = "/tmp/smspage-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  CPbData pb(dir);
  pb.LoadContacts();
  for (int i = 0; i < PB_CONTACT_SLOTS; ++i) {
    PbContactRecord c;
    // Names fall from Contact 999 as i rises, so name order is the reverse of the order of adding.
    // All have three digits, which makes text order and number order agree.
    platform::CopyToBuffer(c.Name, std::size(c.Name), platform::Utf8ToWide("Contact " + std::to_string(999 - i)));
    platform::CopyToBuffer(c.Mobile, std::size(c.Mobile), platform::Utf8ToWide(Number(i)));
    pb.AddContact(c, nullptr);
  }
  CSmsData data(dir + "/SmsData.dat");
  data.Open();
  for (int i = 0; i < SMS_FOLDER_CAPACITY; ++i) data.InsertRecord(SMS_FOLDER_INBOX, Message(i, 1));
  CreateModemSmsLists();
  SetModemSmsCapacity(kModemListMe, kModemListMeSize);
  SetModemSmsCapacity(kModemListSm, kModemListSmSize);
  // Indexes 600 to 999 have no contact's number; 1000 to 1111 wrap round to those of contacts 0 to
  // 111, so this list mixes hits and misses.
  for (int i = 0; i < kModemListMeSize; ++i) AddModemSmsEntry(kModemListMe, uint16_t(i), Message(600 + i, 1));
  // 1200 to 1455 wrap round to contacts 200 to 455.
  for (int i = 0; i < kModemListSmSize; ++i) AddModemSmsEntry(kModemListSm, uint16_t(i), Message(1200 + i, 0));
  SetModemSmsListsLoaded(true);
  CSmsPageModel model(
      data,
      [&pb](platform::WStringView number, platform::WString& name) {
        char16_t buf[64] = {};
        // On a miss name stays untouched and false is returned.
        if (!pb.GetNameByNumber(number, buf, std::size(buf))) return false;
        name = buf;
        return true;
      },
      u"(no number)");
  for (auto _ : state) {
    state.PauseTiming();
    // Done with the timer paused, so the figure covers SortView alone.
    model.ResetViews(3);
    state.ResumeTiming();
    model.SortView(SMS_FOLDER_INBOX, 3, 0);
  }
  state.counters["rows"] = model.GetViewCount(SMS_FOLDER_INBOX, 3);
  FreeModemSmsLists();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SortFullViewBySender)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

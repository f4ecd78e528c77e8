// Number lookups on other threads while device reads replace and fill the
// device lists (run under ThreadSanitizer by scripts/test.d/phonebook.sh).

#include <gtest/gtest.h>

#include <thread>

#include "phonebook/PbData.h"
#include "phonebook/tests/PbDeviceFixture.h"
#include "tests/support/StoreTestSupport.h"

using namespace pbtest;

namespace {

// Three threads look numbers up while this thread runs four reads, alternating between list 0 and
// list 1. A read must leave m_bDeviceOk set, and at least one lookup over the whole run must have
// found a name.
TEST_F(PbDeviceFixture, LookupsWhileReadsReplaceTheLists) {
  storetest::TempDir dir;
  CPbData store(dir.Dir());
  ASSERT_TRUE(store.LoadContacts());
  phonebook.SetCapacity("ME", 12);
  phonebook.SetCapacity("SM", 6);
  // Entry 5 becomes "55500" + "15" = 5550015, and SM entry 3 below becomes 5550113. These are the
  // two numbers the threads search for.
  for (int i = 1; i <= 12; ++i) phonebook.Load("ME", i, {"55500" + std::to_string(10 + i), 129, u"Dev"});
  for (int i = 1; i <= 6; ++i) phonebook.Load("SM", i, {"55501" + std::to_string(10 + i), 129, u"Sim"});
  pblists::SetRead(0, true);
  pblists::SetRead(1, true);

  std::atomic<bool> stop{false};
  std::atomic<int> found{0};
  std::vector<std::thread> lookups;
  for (int t = 0; t < 3; ++t) {
    lookups.emplace_back([&] {
      char16_t name[33];
      PbContactRecord rec;
      while (!stop) {
        if (store.GetNameByNumber(u"5550015", name)) ++found;
        store.FindContactByNumber(u"5550113", rec);
      }
    });
  }
  for (int round = 0; round < 4; ++round) {
    engine->StartDeviceRead(round % 2);
    EXPECT_TRUE(engine->m_bDeviceOk);
  }
  stop = true;
  // The threads hold references to locals of this test, so they must be joined before it returns.
  for (auto& t : lookups) t.join();
  EXPECT_GT(found.load(), 0);
}

}  // namespace

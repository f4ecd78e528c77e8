// The directory's order, search, marks, the rows that follow insertions and
// removals, and the type-ahead.

#include <gtest/gtest.h>

#include "terminal/dialer/Directory.h"
#include "terminal/settings/ProgramResources.h"

namespace terminal {
namespace {

Directory Make(std::vector<std::string> names, std::string defaultName = "") {
  ResourceFile file;
  int16_t id = 3000;
  for (const auto& n : names) file.Add(kDialType, id++, n, std::vector<uint8_t>(136, 0));
  Directory d;
  d.Load(file, defaultName);
  return d;
}

std::vector<std::string> Names(const Directory& d) {
  std::vector<std::string> out;
  for (int i = 0; i < d.size(); ++i) out.push_back(d.at(i).name);
  return out;
}

TEST(Directory, LoadsSortedWithItsDefault) {
  std::string def = "home";
  ResourceFile file;
  file.Add(kDialType, 3000, "Work", std::vector<uint8_t>(136, 0));
  file.Add(kDialType, 3001, "Home", std::vector<uint8_t>(136, 0));
  file.Add(kDialType, 3002, "archive", std::vector<uint8_t>(136, 0));
  file.Add(kStrListType, 3000, "not an entry", {0, 0});
  Directory d;
  d.Load(file, def);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"archive", "Home", "Work"}));
  EXPECT_EQ(d.defaultEntry, 1);
  // Without a default entry of that name the first one becomes it.
  std::string missing = "Nowhere";
  d.Load(file, missing);
  EXPECT_EQ(d.defaultEntry, 0);
  EXPECT_EQ(missing, "archive");

  bool found = false;
  EXPECT_EQ(d.findEntry("WORK", found), 2);
  EXPECT_TRUE(found);
  EXPECT_EQ(d.findEntry("Library", found), 2);
  EXPECT_FALSE(found);
  EXPECT_EQ(d.findEntry("zzz", found), 3);
}

TEST(Directory, IndicesFollowInsertionsRemovalsAndRenames) {
  Directory d = Make({"b", "d", "f"});
  d.current = 1;      // d
  d.defaultEntry = 2; // f
  d.highlighted = 0;  // b
  EXPECT_EQ(d.insertEntry("a", 10), 0);
  EXPECT_EQ(d.current, 2);
  EXPECT_EQ(d.defaultEntry, 3);
  EXPECT_EQ(d.highlighted, 1);
  EXPECT_EQ(d.insertEntry("e", 11), 3);
  EXPECT_EQ(d.defaultEntry, 4);
  d.removeEntryAt(2);  // d, the current one
  EXPECT_EQ(d.current, -1);
  EXPECT_EQ(d.defaultEntry, 3);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "e", "f"}));
  // A rename re-sorts and keeps the row's roles and mark.
  d.setMark(0, 1);
  d.current = 0;
  EXPECT_EQ(d.RenameEntryAt(0, "g"), 3);
  EXPECT_EQ(d.current, 3);
  EXPECT_TRUE(d.marked(3));
  EXPECT_EQ(d.defaultEntry, 2);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"b", "e", "f", "g"}));
}

TEST(Directory, MarksInTurn) {
  Directory d = Make({"a", "b", "c", "d"});
  EXPECT_EQ(d.NextMarked(0), -1);
  EXPECT_TRUE(d.setMark(1, 1));
  EXPECT_FALSE(d.setMark(1, 1));
  EXPECT_TRUE(d.setMark(3, -1));
  EXPECT_EQ(d.markedCount(), 2);
  EXPECT_EQ(d.NextMarked(-1), 1);
  EXPECT_EQ(d.NextMarked(1), 3);
  EXPECT_EQ(d.NextMarked(3), 1);  // wraps
  EXPECT_TRUE(d.setMark(3, -1));
  EXPECT_EQ(d.NextMarked(1), 1);  // itself last
}

TEST(Directory, TypeAheadWithinASecond) {
  Directory d = Make({"Alpha", "Bravo", "Brown", "Charlie", "Delta"});
  EXPECT_EQ(d.TypeAhead('b', 100), 1);
  EXPECT_EQ(d.TypeAhead('r', 130), 1);
  EXPECT_EQ(d.TypeAhead('o', 150), 2);   // "bro": Brown
  // After 60 quiet ticks the buffer starts again.
  EXPECT_EQ(d.TypeAhead('c', 211), 3);
  EXPECT_EQ(d.TypeAhead('x', 300), 4);   // nothing at or after "x": the last row
  EXPECT_EQ(d.TypeAhead('d', 400), 4);
  EXPECT_EQ(d.TypeAhead('E', 420), 4);   // "dE"
  Directory empty;
  EXPECT_EQ(empty.TypeAhead('a', 0), -1);
}

}  // namespace
}  // namespace terminal

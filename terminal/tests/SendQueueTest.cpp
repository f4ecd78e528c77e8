// The send queue and the paced sender, on a manual tick clock. The line is a
// recording stand-in whose kernel buffer can be limited, to show that a
// block write's unwritten rest is kept and offered again.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "terminal/mac/TickClock.h"
#include "terminal/sending/PacedSender.h"
#include "terminal/sending/SendQueue.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

// ---- Linux text ---------------------------------------------------------------

TEST(LinuxText, LineEndsAndCharactersBecomeTheLines) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"a\nb\n", "a\rb\r"},
           {"a\r\nb", "a\rb"},
           {"a\rb", "a\rb"},
           {"caf\xC3\xA9", "caf\x8E"},           // e acute in Mac Roman
           {"\xE2\x82\xAC", "\xDB"},             // the euro sign
           {"\xE4\xB8\x80", "?"},                // no Mac Roman form
       }) {
    EXPECT_EQ(LinuxTextToLine(c.in), c.out) << c.in;
  }
  EXPECT_EQ(LineTextToLinux("a\rb\x8E"), "a\nb\xC3\xA9");
}

TEST(LinuxText, UploadBlocksSplitAnywhereGiveTheSameBytes) {
  const std::string text = "one\r\ntwo\ncaf\xC3\xA9 \xE2\x82\xAC\r\n";
  const std::string whole = LinuxTextToLine(text);
  // The cut can fall between the CR and LF or inside a multi-byte character, so the converter has
  // to carry the unfinished part over to the next block. The `true` on the second call marks the
  // last block. Cuts at 0 and at the full size also try an empty block on either side.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    UploadTextConverter conv;
    std::string out = conv.Convert(text.substr(0, cut), false);
    out += conv.Convert(text.substr(cut), true);
    EXPECT_EQ(out, whole) << "cut at " << cut;
  }
}

// ---- the queue ----------------------------------------------------------------

std::string Take(SendQueue& q, size_t max, int16_t* flags = nullptr) {
  // Large enough for the biggest `max` passed in these tests, 256; the queue writes straight into
  // it.
  uint8_t buf[300];
  int16_t f = 0;
  const size_t n = q.queueTakeLine(buf, max, f);
  if (flags) *flags = f;
  return std::string(reinterpret_cast<char*>(buf), n);
}

TEST(SendQueue, LinesComeOutThroughEachCarriageReturnWithTheirFlags) {
  SendQueue q;
  q.queueBytes("ab\rcd", kSendEcho);
  q.queueBytes("ef", kSendEcho);     // same flags: joins the node
  q.queueBytes("\x1b[A", kSendControl);  // other flags: a new node
  EXPECT_EQ(q.nodeCount(), 2u);
  int16_t flags = 0;
  EXPECT_EQ(Take(q, 256, &flags), "ab\r");
  EXPECT_EQ(flags, kSendEcho);
  // The limit of 2 splits "cdef", which became one run when the second call joined the node. The
  // rest stays queued for the next take.
  EXPECT_EQ(Take(q, 2), "cd");
  EXPECT_EQ(Take(q, 256), "ef");
  EXPECT_EQ(Take(q, 256, &flags), "\x1b[A");
  EXPECT_EQ(flags, kSendControl);
  EXPECT_FALSE(q.queueHasData());
  EXPECT_EQ(q.nodeCount(), 1u);  // the first node stays
}

TEST(SendQueue, FileNodeReadsItsFileAsItIsTakenAndFlushClosesIt) {
  TempDir dir;
  {
    std::ofstream f(dir / "up.txt", std::ios::binary);
    for (int i = 0; i < 2000; ++i) f << "line " << i << "\n";
  }
  SendQueue q;
  q.queueBytes("before\r", 0);
  q.queueFile(std::fopen((dir / "up.txt").c_str(), "rb"), kSendEcho);
  q.queueBytes("after\r", 0);
  EXPECT_TRUE(q.uploading());
  std::string all;
  // The guard ends the loop if the queue never runs dry, so such a failure shows up as a wrong
  // text and not as a hang.
  for (int guard = 0; guard < 10000 && q.queueHasData(); ++guard) all += Take(q, 256);
  std::string expect = "before\r";
  for (int i = 0; i < 2000; ++i) expect += "line " + std::to_string(i) + "\r";
  expect += "after\r";
  // The file's lines come out between the two queued strings, in queue order, with each LF turned
  // into the CR that the line expects.
  EXPECT_EQ(all, expect);
  EXPECT_FALSE(q.uploading());

  // Ten bytes are taken before the flush, so the file is partly read and still open when the queue
  // has to let go of it.
  q.queueFile(std::fopen((dir / "up.txt").c_str(), "rb"), 0);
  Take(q, 10);
  q.queueFlush();
  EXPECT_FALSE(q.uploading());
  EXPECT_FALSE(q.queueHasData());
}

// ---- the paced sender ---------------------------------------------------------------

struct Line : IPacedLine {
  std::vector<std::pair<uint32_t, std::string>> writes;  // tick, bytes
  std::string shown;
  size_t room = SIZE_MAX;  // bytes the kernel takes per offer
  // `pending` is the part of the current block not yet accepted; `taken` collects the accepted
  // bytes in order, across blocks.
  std::string pending, taken;
  int ended = 0, uploadEnded = 0;
  // Records the whole block once, with its tick, before the first offer. `writes` therefore counts
  // the sender's blocks and not the partial writes, and its ticks are the block start times that
  // the pacing tests compare.
  void StartBlock(const uint8_t* b, size_t n) override {
    writes.emplace_back(TickCount(), std::string(reinterpret_cast<const char*>(b), n));
    pending.assign(reinterpret_cast<const char*>(b), n);
    Offer();
  }
  void Offer() {
    const size_t n = std::min(room, pending.size());
    taken += pending.substr(0, n);
    pending.erase(0, n);
  }
  // Each poll also offers the rest again, so polling is what moves a limited line forward. With
  // room for 7, a block of 16 bytes gives up 7 at the start, 7 at the first poll and 2 at the
  // second, which then reports it done.
  bool BlockDone() override {
    Offer();
    return pending.empty();
  }
  void DropPendingRest() override { pending.clear(); }
  void Show(const uint8_t* b, size_t n) override { shown.append(reinterpret_cast<const char*>(b), n); }
  void SendingEnded() override { ++ended; }
  void UploadEnded() override { ++uploadEnded; }
};

class PacedSenderTest : public ::testing::Test {
 protected:
  // The clock is a member of the fixture, so TearDown has to uninstall it before the fixture is
  // destroyed.
  void SetUp() override { SetTickClock(&clock); }
  void TearDown() override { SetTickClock(nullptr); }
  // Runs the sender one step per tick until it is idle or `ticks` pass.
  void Run(uint32_t ticks, int mode = 'M') {
    // The clock advances after the step, so the first step runs at the current tick and n steps
    // cover n ticks. An idle sender ends the loop early, without using up the remaining ticks.
    for (uint32_t t = 0; t < ticks && sender.busy(); ++t) {
      sender.pacedSend(mode);
      clock.Advance(1);
    }
  }
  ManualTickClock clock;
  SendQueue queue;
  Line line;
  DialRec entry;
  PacedWait wait;
  // Declared last because it is built from the four members above it, which must exist before it
  // and outlive it.
  PacedSender sender{queue, line, entry, wait};
};

TEST_F(PacedSenderTest, PastedLineWithoutCrLeavesInChunksOf80) {
  queue.queueBytes(std::string(200, 'x'), 0);
  Run(100);
  // Without a CR to end a line the 200 bytes are cut by size alone: 80, 80 and 40.
  ASSERT_EQ(line.writes.size(), 3u);
  EXPECT_EQ(line.writes[0].second.size(), 80u);
  EXPECT_EQ(line.writes[1].second.size(), 80u);
  EXPECT_EQ(line.writes[2].second.size(), 40u);
  EXPECT_EQ(line.ended, 1);
}

TEST_F(PacedSenderTest, EchoWaitWithoutEchoWaits300TicksPerCharacter) {
  entry.set_pacingFlags(1);
  queue.queueBytes("ab", 0);
  Run(1000);
  ASSERT_EQ(line.writes.size(), 2u);
  // Nothing clears the awaited character here, so the second byte leaves only when the wait runs
  // out.
  EXPECT_EQ(line.writes[1].first - line.writes[0].first, 300u);
}

TEST_F(PacedSenderTest, EchoedCharacterEndsTheWait) {
  entry.set_pacingFlags(1);
  queue.queueBytes("ab", 0);
  sender.pacedSend('M');
  EXPECT_EQ(wait.awaited, 'a');
  clock.Advance(3);
  wait.awaited = -1;  // the screen showed the 'a'
  Run(10);
  ASSERT_EQ(line.writes.size(), 2u);
  // The echo is noted 3 ticks after the first write, which leaves the sender at most 2 more ticks
  // to notice it and write the "b".
  EXPECT_LE(line.writes[1].first - line.writes[0].first, 5u);
}

TEST_F(PacedSenderTest, PromptAfterLineWaitsForCrEchoThenPromptAtMost400Ticks) {
  entry.set_promptChar('>');
  entry.set_lineDelay(30);
  queue.queueBytes("one\rtwo\r", 0);
  sender.pacedSend('M');  // "one\r" written
  clock.Advance(1);
  sender.pacedSend('M');  // block done: the line pause starts
  EXPECT_EQ(wait.awaited, 13);
  wait.CrArrived();  // the CR's echo
  EXPECT_EQ(wait.awaited, '>');
  // The wait began at tick 1, when the block was found done. These steps run at ticks 1 to 399,
  // all inside the 400-tick limit; the next call reaches tick 401, where the second line goes out.
  // The line delay of 30 has long passed by then, so it is the prompt that holds the line back.
  Run(399);
  EXPECT_EQ(line.writes.size(), 1u);  // still waiting for the prompt
  Run(5);
  ASSERT_EQ(line.writes.size(), 2u);
  EXPECT_EQ(line.writes[1].second, "two\r");
  EXPECT_EQ(line.writes[1].first - line.writes[0].first, 401u);
}

TEST_F(PacedSenderTest, DialingSendsTwoBytesFiveTicksApartThenChunks) {
  sender.queuePstr("ATDT5551234\r");
  Run(100, 'D');
  ASSERT_GE(line.writes.size(), 3u);
  EXPECT_EQ(line.writes[0].second, "A");
  EXPECT_EQ(line.writes[1].second, "T");
  EXPECT_EQ(line.writes[1].first - line.writes[0].first, 5u);
  // Only the first two bytes are spaced out; the other ten leave as one block.
  EXPECT_EQ(line.writes[2].second, "DT5551234\r");
  EXPECT_TRUE(line.shown.empty());  // no echo while dialing
}

TEST_F(PacedSenderTest, HeldLineKeepsTheRestAndLosesNothing) {
  // The kernel takes 7 bytes per offer, as with a slow line under flow
  // control; each step returns at once.
  line.room = 7;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + " of the upload\r";
  queue.queueBytes(text, 0);
  // The text is 650 bytes, so at 7 an offer it needs roughly a hundred steps, and 5000 leave ample
  // time. Comparing `taken` with the text shows any byte lost, repeated or out of order.
  Run(5000);
  EXPECT_EQ(line.taken, text);
  EXPECT_FALSE(sender.busy());
}

TEST_F(PacedSenderTest, StopSendingDuringUploadClosesTheFileAndRestoresTheItem) {
  TempDir dir;
  {
    std::ofstream f(dir / "big.txt");
    for (int i = 0; i < 5000; ++i) f << "data line\n";
  }
  int err = 0;
  ASSERT_TRUE(sender.uploadTextFile((dir / "big.txt").c_str(), err));
  EXPECT_TRUE(sender.uploadRunning());
  // Five steps are far too few for a file of 5000 lines, so the stop comes in the middle of the
  // upload. The end of the upload must be reported exactly once.
  Run(5);
  sender.stopSending();
  EXPECT_EQ(line.uploadEnded, 1);
  EXPECT_FALSE(queue.uploading());
  EXPECT_FALSE(sender.busy());
  EXPECT_FALSE(sender.uploadTextFile((dir / "missing.txt").c_str(), err));
  EXPECT_EQ(err, ENOENT);
}

TEST_F(PacedSenderTest, LocalEchoShowsWhatWasSent) {
  queue.queueBytes("hi\r", kSendEcho);
  Run(10);
  EXPECT_EQ(line.shown, "hi\r");
}

struct CursorLine : Line {
  int row = 0, column = 0;
  bool keyMode = false;
  int beeps = 0;
  int CursorRow() override { return row; }
  int CursorColumn() override { return column; }
  bool CursorKeyMode() override { return keyMode; }
  void Beep(int) override { ++beeps; }
};

TEST_F(PacedSenderTest, RemoteCursorStepsRowsThenColumnsAndStops) {
  CursorLine cl;
  PacedSender s(queue, cl, entry, wait);
  s.setRemoteTarget(2, 1);
  std::string keys;
  // Plays both sides: it lets the sender queue one cursor key, takes that key straight from the
  // queue, and then acts as the remote that obeys it. The limit of 20 steps stops the loop if the
  // target is never reached.
  for (int step = 0; step < 20 && s.remoteTargetSet(); ++step) {
    clock.Advance(10);
    s.remoteCursorStep(clock.Ticks() - 1);
    uint8_t buf[16];
    int16_t flags = 0;
    const size_t n = queue.queueTakeLine(buf, sizeof buf, flags);
    const std::string key(reinterpret_cast<char*>(buf), n);
    keys += key;
    // The remote moves its cursor and answers.
    if (key == "\x1b[B") ++cl.row;
    if (key == "\x1b[C") ++cl.column;
    // Lowering the echo count and noting three received bytes stands for the remote's answer. The
    // sender waits for an answer before it moves again, so without this it would send no second
    // key.
    if (!key.empty()) {
      --wait.echoCount;
      s.NoteReceived(3);
    }
  }
  // Two rows down come before the one column right. Once the cursor is on the target, a further
  // step sends no key and clears the target.
  EXPECT_EQ(keys, "\x1b[B\x1b[B\x1b[C");
  EXPECT_FALSE(s.remoteTargetSet());
}

TEST_F(PacedSenderTest, RemoteCursorGivesUpWhenNothingComesBack) {
  CursorLine cl;
  PacedSender s(queue, cl, entry, wait);
  s.setRemoteTarget(5, 0);
  s.remoteCursorStep(0);
  clock.Advance(10);
  s.remoteCursorStep(0);  // nothing received since the move
  // At tick 10 the sender is still waiting for an answer and keeps its target; at tick 490 it
  // gives up and beeps once.
  EXPECT_TRUE(s.remoteTargetSet());
  clock.Advance(480);
  s.remoteCursorStep(0);
  EXPECT_FALSE(s.remoteTargetSet());
  EXPECT_EQ(cl.beeps, 1);
}

}  // namespace
}  // namespace terminal::test

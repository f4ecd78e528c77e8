// The serial layer against a real pseudo-terminal.

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <thread>

#include "platform/files/FileIo.h"
#include "terminal/emulator/Terminal.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/tests/PtyPeer.h"

namespace terminal::test {
namespace {

// Records the line's callbacks so that tests can compare them afterwards. Screen text, protocol
// starts and beeps share one list, because their order is part of what is checked; error reports
// are kept apart. The fixture opens a SerialLine on one end of a pseudo-terminal, and the tests
// write at the other end, poll, and look here or at the bytes the peer gets back.
struct Host : ISerialHost {
  std::string screen;
  std::vector<std::string> events;
  std::vector<std::pair<int, int>> errors;
  std::vector<std::string> errorTexts;
  int breakSim = 0;
  bool scrolledBack = false;
  void ToScreen(const uint8_t* b, size_t n) override {
    // The text is kept twice: joined in screen, and as one event per call, so a test can tell a
    // single call with "xy*" from two calls.
    screen.append(reinterpret_cast<const char*>(b), n);
    events.push_back("screen:" + std::string(reinterpret_cast<const char*>(b), n));
  }
  void StartZmodemReceive() override { events.push_back("zmodem"); }
  void BplusStart() override { events.push_back("bplus"); }
  void BplusEnq() override { events.push_back("enq"); }
  void ReportError(int err, int item) override { errors.emplace_back(err, item); }
  void ReportErrorText(int err, std::string_view t) override {
    errorTexts.push_back(std::to_string(err) + " " + std::string(t));
  }
  int BreakSim() override { return breakSim; }
  bool ViewScrolledBack() override { return scrolledBack; }
  void Beep(int n) override { events.push_back("beep" + std::to_string(n)); }
};

class SerialLineTest : public ::testing::Test {
 protected:
  // The clock goes in before the port opens, and the port list and current name must be set before
  // openPort, which needs them to find the path. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    ASSERT_FALSE(pty.path().empty());
    SetTickClock(&clock);
    line.setPorts({{"pty", pty.path()}});
    line.setCurrentPortName("pty");
    ASSERT_EQ(line.openPort(), 0);
  }
  // The clock is a member of the fixture, so the global pointer has to be cleared before the
  // fixture is destroyed.
  void TearDown() override { SetTickClock(nullptr); }
  // Writes to the peer side and polls until the bytes have been handled.
  void Deliver(std::string_view bytes) {
    ASSERT_TRUE(pty.Write(bytes));
    ASSERT_TRUE(WaitReadable(line.descriptor()));
    // Polls exactly once, so whatever a trigger leaves unread stays for the test's own next poll.
    line.serialPoll();
  }
  // Stops the port's output the way a peer does: output XON/XOFF on, and the
  // peer sends XOFF. The kernel then takes no byte until XON comes, however
  // long a test waits. Returns once a write is refused.
  void StopOutput(SerialLine& port) {
    port.setEntryFlow(4);
    ASSERT_TRUE(pty.Write("\x13"));
    // Up to 200 tries with 10 ms between them, about two seconds, because the kernel may still
    // take some probes before it has handled the XOFF.
    for (int i = 0; i < 200; ++i) {
      const char probe = 'p';
      // EAGAIN is the sign of a full stop on a non-blocking descriptor; any other result keeps the
      // loop trying. The probe goes to the descriptor directly, past the line's own bookkeeping.
      if (::write(port.descriptor(), &probe, 1) < 0 && errno == EAGAIN) return;
      ::usleep(10000);
    }
    // FAIL leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to end the
    // test too.
    FAIL() << "the line's output never stopped";
  }

  ManualTickClock clock;
  PtyPeer pty;
  Host host;
  // Shared with the line: tests change it after construction and the line obeys, and the line's
  // setters write back into it.
  DialRec entry;
  // Declared last, so it is destroyed first, while the host, the entry and the peer it works with
  // still exist.
  SerialLine line{host, entry};
};

// Three parties run at once: one thread feeds the peer side, the test's own thread echoes through
// the line, and another thread drains the echo. Without the drain the kernel's buffer would fill
// and the echo would stall.
TEST_F(SerialLineTest, MebibyteOfEveryByteValueRoundTrips) {
  constexpr size_t kSize = 1 << 20;
  std::string data(kSize, '\0');
  // 131 is odd, so each run of 256 bytes holds every value once, and i >> 8 shifts the next run by
  // one: data[0] is 0 and data[256] is 1. A lost run therefore shows up as a mismatch.
  for (size_t i = 0; i < kSize; ++i) data[i] = static_cast<char>((i * 131 + (i >> 8)) & 0xFF);
  std::string echoed;
  std::thread writer([&] {
    for (size_t off = 0; off < kSize; off += 4096) {
      size_t done = 0;
      // A write may take only part of the block, so the rest is offered again from where it
      // stopped.
      while (done < 4096) {
        const ssize_t w = ::write(pty.fd(), data.data() + off + done, 4096 - done);
        if (w <= 0) return;
        done += static_cast<size_t>(w);
      }
    }
  });
  std::thread reader([&] {
    char buf[8192];
    while (echoed.size() < kSize) {
      // The bounded wait lets the thread end when data stops coming, so the join below cannot hang
      // on it.
      if (!WaitReadable(pty.fd(), 10000)) return;
      const ssize_t n = ::read(pty.fd(), buf, sizeof buf);
      if (n <= 0) return;
      echoed.append(buf, static_cast<size_t>(n));
    }
  });
  size_t passed = 0;
  while (passed < kSize) {
    if (!WaitReadable(line.descriptor(), 10000)) break;
    // Goes in as the room wanted and comes back as the bytes read, so it must be set anew on each
    // pass.
    size_t count = SerialLine::kReadSize;
    const uint8_t* bytes = line.serialRead(count);
    if (count == 0) continue;
    ASSERT_TRUE(line.serialWriteNow(bytes, count));
    passed += count;
  }
  writer.join();
  // Only the reader thread touches echoed until this join; it may be looked at from here on.
  reader.join();
  ASSERT_EQ(echoed.size(), kSize);
  // Compared as a plain bool, so a mismatch does not print two strings of a mebibyte each.
  EXPECT_TRUE(echoed == data) << "bytes changed on the way";
  EXPECT_LE(line.readStatistics().largestRead, SerialLine::kReadSize);
}

TEST_F(SerialLineTest, LineIsRawAfterOpen) {
  termios t{};
  ASSERT_EQ(tcgetattr(line.descriptor(), &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // An exact comparison, so ICRNL, ISTRIP and IXON must be off as well; with ICRNL, for instance,
  // a received 0x0D would arrive as 0x0A.
  EXPECT_EQ(t.c_iflag, static_cast<tcflag_t>(IGNBRK));
}

TEST_F(SerialLineTest, ZmodemTriggerInOneRead) {
  // The literal is split because B and 0 are hex digits and would otherwise become part of the
  // \x18 escape. The star and the 0x18 are not shown.
  Deliver("AB*\x18" "B00");
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen:AB", "zmodem"}));
  line.serialPoll();  // the bytes after the trigger come back
  EXPECT_EQ(host.events.back(), "screen:B00");
}

TEST_F(SerialLineTest, ZmodemTriggerSplitAcrossReads) {
  // The star ends this read and is already on the screen, so the line has to remember it for the
  // next read, where a leading 0x18 completes the trigger.
  Deliver("xy*");
  Deliver("\x18" "B0");
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen:xy*", "zmodem"}));
  line.serialPoll();
  EXPECT_EQ(host.events.back(), "screen:B0");
}

TEST_F(SerialLineTest, CanWithoutStarIsData) {
  // Without a star before it, 0x18 goes to the screen in the same call as its neighbours.
  Deliver("a\x18" "b");
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen:a\x18" "b"}));
}

TEST_F(SerialLineTest, BPlusTriggersOnlyWhenAllowed) {
  Deliver("xx\x10" "B");
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen:xx\x10" "B"}));
  host.events.clear();
  // Bit 8 of the entry's flags lets the line react to 0x10 sequences; before it is set, the same
  // bytes are plain screen text.
  entry.set_xferFlags(8);
  Deliver("xy\x10" "B");  // the byte right before the trigger is not shown
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen:x", "bplus"}));
  line.serialPoll();
  EXPECT_EQ(host.events.back(), "screen:B");
  host.events.clear();
  Deliver("\x10" "C");  // a trigger opening the read shows nothing
  EXPECT_EQ(host.events, (std::vector<std::string>{"bplus"}));
}

TEST_F(SerialLineTest, EnqAnsweredOnlyAtEndOfRead) {
  entry.set_xferFlags(8);
  // Bytes follow the 0x05, so no enq event comes, yet the read still ends there: "cd" is left for
  // the next poll. In "ef\x05" the 0x05 is last and is answered.
  Deliver("ab\x05" "cd");
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen:a"}));
  line.serialPoll();
  EXPECT_EQ(host.events.back(), "screen:cd");
  host.events.clear();
  Deliver("ef\x05");
  EXPECT_EQ(host.events, (std::vector<std::string>{"screen:e", "enq"}));
}

TEST_F(SerialLineTest, BreakOnPseudoTerminalIsNoError) {
  line.sendBreak(0);
  EXPECT_TRUE(host.errorTexts.empty());
  host.breakSim = 40;
  line.sendBreak(0);
  EXPECT_TRUE(host.errorTexts.empty());
  // At 40 nothing reaches the peer; 41 is the first value tried here that makes the line send a
  // byte instead.
  EXPECT_EQ(pty.ReadSome(50), "");
  host.breakSim = 41;  // imitated: a NUL at 41 bits per second
  const uint32_t before = clock.Ticks();
  line.sendBreak(0);
  EXPECT_EQ(clock.Ticks() - before, 2u);
  // Built with a length, since a "\0" literal would make an empty string.
  EXPECT_EQ(pty.ReadSome(), std::string(1, '\0'));
  termios t{};
  tcgetattr(line.descriptor(), &t);
  // The line must be back at its normal speed after the imitated break, or the data that follows
  // would go out at the break's rate.
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  line.dropDtr();
  line.raiseDtr();
  EXPECT_TRUE(host.errorTexts.empty());
}

TEST_F(SerialLineTest, SpeedTableAndCharacterFormat) {
  // 7200 is not accepted as such: the line falls back to 2400, at index 3.
  line.setLineSpeed(7200);
  EXPECT_EQ(line.lineSpeed(), 2400u);
  EXPECT_EQ(line.speedIndex(), 3);
  line.setLineSpeed(230400);
  EXPECT_EQ(line.speedIndex(), 12);
  // 230400 is above 65535 and cannot fit the 16-bit field, which is set to 0 while the wide field
  // holds the real speed.
  EXPECT_EQ(entry.speed16(), 0);
  EXPECT_EQ(entry.speed(), 230400u);
  EXPECT_TRUE(line.entryChanged());
  line.setLineSpeed(14400);  // no Bxxx constant: set through the kernel's custom speed
  EXPECT_EQ(line.speedIndex(), 6);
  termios t{};
  line.setParity('O');
  EXPECT_EQ(entry.parity(), 'O');
  // Unknown characters fall back to a default instead of being stored: 'x' becomes no parity, and
  // '9' below becomes one stop bit.
  line.setParity('x');
  EXPECT_EQ(line.parity(), 'N');
  line.setDataBits('7');
  EXPECT_EQ(line.dataBits(), 7);
  line.setStopBits('9');
  EXPECT_EQ(entry.stopBits(), '1');
  // The value 1 is rewritten in the entry as 6, which turns XON/XOFF on in both directions.
  line.setEntryFlow(1);
  EXPECT_EQ(entry.flowControl(), 6);
  tcgetattr(line.descriptor(), &t);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
}

// Every CIS B-Plus ENQ forces 8 bits; the restore after the transfer must
// bring back the line's 7 bits and even parity however many ENQs came.
TEST_F(SerialLineTest, ForcedEightBitsRestoredAfterRepeatedForcing) {
  line.setDataBits('7');
  line.setParity('E');
  line.forceEightBits(0);
  EXPECT_EQ(line.dataBits(), 8);
  EXPECT_EQ(line.parity(), 'N');
  // The second forcing must not save the forced 8 bits without parity as the state to return to;
  // only the first one may remember 7 and 'E'. The argument 1 restores.
  line.forceEightBits(0);
  line.forceEightBits(1);
  EXPECT_EQ(line.dataBits(), 7);
  EXPECT_EQ(line.parity(), 'E');
  EXPECT_FALSE(line.forcedEightBits());
}

TEST_F(SerialLineTest, EntrySettingsLoaded) {
  setEntrySpeed(entry, 57600);
  entry.set_dataBits('7');
  entry.set_parity('E');
  entry.set_stopBits('2');
  entry.set_flowControl(1);
  // Brings the entry's values to the line in one go. Unlike the setters, it leaves entryChanged
  // false, even though the flow value 1 is converted to 6 here too.
  line.LoadEntrySettings();
  EXPECT_EQ(line.lineSpeed(), 57600u);
  EXPECT_EQ(line.speedIndex(), 10);
  EXPECT_EQ(line.dataBits(), 7);
  EXPECT_EQ(line.parity(), 'E');
  EXPECT_EQ(line.stopBits(), '2');
  EXPECT_EQ(entry.flowControl(), 6);
  EXPECT_FALSE(line.entryChanged());
  termios t{};
  tcgetattr(line.descriptor(), &t);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B57600));
}

TEST_F(SerialLineTest, ReadErrorReportedOncePerErrorNumber) {
  Deliver("x");
  pty.Close();
  // Both polls meet the same EIO, but only the first reports it; otherwise a program that polls
  // all the time would flood its user with one error.
  line.serialPoll();
  line.serialPoll();
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], std::make_pair(EIO, 3));
}

TEST_F(SerialLineTest, NothingToReadIsNoError) {
  // False means that nothing was read, which is also what ends a polling loop such as the one in
  // PollFeedsTheEmulator.
  EXPECT_FALSE(line.serialPoll());
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(SerialLineTest, WritesKeepHistoryAndBlocksGoOut) {
  line.sendPstr("AT\r");
  // Holds 0, CR, LF, 0x7F and 0xFF, values that a line which is not raw, or code treating the
  // block as a C string, would change or cut.
  const uint8_t block[] = {1, 2, 3, 0, 0x7F, 0x0D, 0x0A, 0xFF};
  EXPECT_EQ(line.serialWriteBlock(block, sizeof block), 0);
  EXPECT_FALSE(line.serialWriteWait());
  EXPECT_EQ(pty.ReadSome(), std::string("AT\r") + std::string(reinterpret_cast<const char*>(block), sizeof block));
  EXPECT_EQ(line.history()[0], 'A');
  EXPECT_EQ(line.history()[3], 0xDA);  // blocks do not enter the history
  line.clearHistory();
  // Clearing fills the history with 0xDA, so that value marks a place no byte has entered.
  EXPECT_EQ(line.history()[0], 0xDA);
}

TEST_F(SerialLineTest, ImmediateWriteWaitsForTheKernel) {
  // Far more than a pseudo-terminal buffers: the kernel refuses part of it
  // until the peer reads, and no byte may be lost.
  std::string data(256 * 1024, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::string got;
  // The reader must already run when the write starts, since serialWriteNow returns only once the
  // kernel has taken everything.
  std::thread reader([&] {
    while (got.size() < data.size()) {
      if (!WaitReadable(pty.fd(), 10000)) return;
      char buf[8192];
      const ssize_t n = ::read(pty.fd(), buf, sizeof buf);
      if (n <= 0) return;
      got.append(buf, static_cast<size_t>(n));
    }
  });
  EXPECT_TRUE(line.serialWriteNow(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  reader.join();
  EXPECT_TRUE(got == data);
}

// The peer has stopped the line's output: the first byte of a text is
// refused after the bounded wait (and still enters the history); the rest of
// the text is not offered, so the program waits once, not once per byte.
TEST_F(SerialLineTest, StalledLineRefusesTextAfterOneWait) {
  ASSERT_NO_FATAL_FAILURE(StopOutput(line));
  // Drops what came before, so the text's first byte lands at index 0.
  line.clearHistory();
  EXPECT_FALSE(line.sendPstr("xyz"));
  EXPECT_EQ(line.history()[0], 'x');
  // Still the filler: 'y' was never offered after 'x' was refused.
  EXPECT_EQ(line.history()[1], 0xDA);
}

TEST_F(SerialLineTest, ThroughputReportAndDumpFile) {
  line.RequestThroughput();
  Deliver("0123456789");
  clock.Advance(30);
  Deliver("abcdefghij");
  clock.Advance(61);
  line.serialPoll();
  // The 20 bytes span the 30 ticks between the two deliveries. At 60 ticks a second that is 20 *
  // 60 / 30 = 40 cps, and half a second is cut to 0 secs. The 61 quiet ticks before the report are
  // not counted.
  EXPECT_EQ(host.events.back(), "screen:### 20 chars, 0 secs, 40 cps\r\n");
  line.sendPstr("ATZ");
  const std::string dir = ::testing::TempDir();
  const std::string path = line.writeDumpFile(dir);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.find('/', dir.size() + 1), std::string::npos);  // one file name
  std::vector<uint8_t> bytes;
  ASSERT_EQ(platform::ReadFileBytes(path, bytes), platform::ReadStatus::Ok);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("---Serial input buffer:--------\r", 0), 0u);
  // A heading of 32 bytes, the 4096-byte input buffer, a second heading of 41 bytes and the
  // 256-byte history of sent bytes, which is why the last 256 bytes begin with "ATZ".
  EXPECT_EQ(text.size(), 32u + 4096 + 41 + 256);
  EXPECT_EQ(text.substr(text.size() - 256, 4), std::string("ATZ\xda"));
  std::remove(path.c_str());
  const ReadStatistics stats = line.showReadStatistics();
  EXPECT_EQ(stats.largestRead, 10u);
  // The poll that found nothing is not counted as a read.
  EXPECT_EQ(stats.reads, 2u);
  // showReadStatistics hands out the figures and starts them again from zero.
  EXPECT_EQ(line.readStatistics().reads, 0u);
}

TEST_F(SerialLineTest, QuietWaitEndsAfterQuietTicks) {
  const uint32_t before = clock.Ticks();
  // Nothing else moves the manual clock here, so the wait itself has to pass the time; with no
  // input it ends after exactly the ticks asked for.
  line.waitForQuiet(30);
  EXPECT_EQ(clock.Ticks() - before, 30u);
}

// A pseudo-terminal forces 8 bits without parity, so the character format is
// checked on the attributes we build.
TEST(LineAttributes, CharacterFormatAndFlow) {
  termios t{};
  MakeLineAttributes(t, 8, 'O', '1', 0);
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD), static_cast<tcflag_t>(PARENB | PARODD));
  // The same termios is used again on purpose: each call must clear what the last one set, here
  // the parity bits of 'O'.
  MakeLineAttributes(t, 7, 'N', '1', 0);
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS7));
  MakeLineAttributes(t, 8, 'E', '2', 16);
  EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CREAD | HUPCL | CLOCAL),
            static_cast<tcflag_t>(CS8 | PARENB | CSTOPB | CRTSCTS | CREAD | HUPCL | CLOCAL));
  EXPECT_EQ(t.c_iflag, static_cast<tcflag_t>(IGNBRK));
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
  // 17 and 19 are the XON and XOFF characters; they are set even though this format uses hardware
  // flow control.
  EXPECT_EQ(t.c_cc[VSTART], 17);
  EXPECT_EQ(t.c_cc[VSTOP], 19);
}

// The layers together: bytes from the line reach the emulator's screen.
TEST_F(SerialLineTest, PollFeedsTheEmulator) {
  struct ScreenHost : Host {
    Terminal* term = nullptr;
    // Replaces the recording, so the events list stays empty in this test.
    void ToScreen(const uint8_t* b, size_t n) override { term->termWrite(b, n); }
  } screenHost;
  struct NoAnswers : ITermHost {
    void SendToPort(std::string_view) override {}
    void QueueSend(std::string_view) override {}
    void Bell() override {}
    void KeepLine(std::string_view) override {}
  } termHost;
  Terminal term(termHost);
  screenHost.term = &term;
  // A second line on the same pseudo-terminal. The fixture's own line is open too but is not
  // polled here, so it takes none of the bytes.
  SerialLine line2(screenHost, entry);
  line2.setPorts({{"pty", pty.path()}});
  line2.setCurrentPortName("pty");
  ASSERT_EQ(line2.openPort(), 0);
  // The escape sequence counts from one: row 2, column 3 is line index 1 after two blanks. CR LF
  // then puts "OK" at the start of line index 2.
  ASSERT_TRUE(pty.Write("\x1b[2;3HCONNECT 115200\r\nOK"));
  ASSERT_TRUE(WaitReadable(line2.descriptor()));
  // One read need not bring the whole text, so it polls until nothing is left.
  while (line2.serialPoll()) {
  }
  EXPECT_EQ(term.termLineText(1).substr(0, 16), "  CONNECT 115200");
  EXPECT_EQ(term.termLineText(2).substr(0, 2), "OK");
}

TEST(SerialLineOpen, UnknownPortFailsCleanly) {
  Host host;
  DialRec entry;
  SerialLine line(host, entry);
  // No port list was set, so the name matches nothing and openPort has no path to open.
  line.setCurrentPortName("nothing");
  EXPECT_NE(line.openPort(), 0);
  EXPECT_FALSE(line.isOpen());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].second, 5);
  EXPECT_FALSE(line.serialPutByte('x'));
  size_t count = 10;
  // On a closed line the read gives a null pointer and also sets count to 0, so callers that look
  // only at the count stop as well.
  EXPECT_EQ(line.serialRead(count), nullptr);
  EXPECT_EQ(count, 0u);
}

// A block write whose rest was still pending when the port closed: the next
// block and the wait must not pump forever for a rest nothing can take.
TEST_F(SerialLineTest, PendingRestDroppedWhenThePortCloses) {
  struct CountingHost : Host {
    int pumps = 0;
    void PumpTransferEvents(int) override { ++pumps; }
    // A safety stop: a wait that never ends would give up after 1000 pumps and fail the check on
    // pumps instead of hanging the test.
    bool TransferCancelled() override { return pumps >= 1000; }
  } counting;
  SerialLine line2(counting, entry);
  line2.setPorts({{"pty", pty.path()}});
  line2.setCurrentPortName("pty");
  ASSERT_EQ(line2.openPort(), 0);
  // The peer stops the output, so a block stays pending.
  ASSERT_NO_FATAL_FAILURE(StopOutput(line2));
  const uint8_t block[] = {'b', 'l', 'o', 'c', 'k'};
  // Returns 0 although the kernel takes nothing: the block is accepted and kept as pending.
  ASSERT_EQ(line2.serialWriteBlock(block, sizeof block), 0);
  ASSERT_TRUE(line2.serialWritePending());
  line2.closePort();
  EXPECT_EQ(line2.serialWriteBlock(block, sizeof block), -1);
  EXPECT_FALSE(line2.serialWriteWait());
  EXPECT_FALSE(line2.serialWritePending());
  // Neither call after the close entered its waiting loop.
  EXPECT_EQ(counting.pumps, 0);
}

TEST(PortList, ExtraPathIsListedOnce) {
  auto ports = EnumerateSerialPorts("/dev/ttyEXTRA9");
  // The extra path is expected last, named by its part after "/dev/".
  ASSERT_FALSE(ports.empty());
  EXPECT_EQ(ports.back().name, "ttyEXTRA9");
  EXPECT_EQ(ports.back().path, "/dev/ttyEXTRA9");
  EXPECT_LE(ports.size(), kMaxPorts);
  for (const auto& p : ports) EXPECT_EQ(p.path.find("/dev/pts/"), std::string::npos);
}

}  // namespace
}  // namespace terminal::test

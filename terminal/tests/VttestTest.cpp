// vttest runs on the peer side of a pseudo-terminal; our emulator reads its
// output and answers its queries. The screens of its cursor-movement test
// are taken from our screen store at each "Push <RETURN>" and checked
// against what vttest says a correct terminal shows.
//
// Where this terminal deliberately differs from a VT100:
// - No 132-column mode (DECCOLM is not among its control functions): the
//   132-column passes of the frame and autowrap screens are not checked,
//   and the screen clear a VT100 does on DECCOLM is done by the test.
// - A CR starts a new line unless the entry's termFlags bit 1 is set; the
//   run uses bit 1 (CR only returns the carriage), as a VT100 does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/files/FileIo.h"
#include "terminal/emulator/Terminal.h"

namespace terminal::test {
namespace {

struct PtyHost : ITermHost {
  int master = -1;
  void SendToPort(std::string_view b) override {
    if (::write(master, b.data(), b.size()) < 0) return;
  }
  void QueueSend(std::string_view b) override { SendToPort(b); }
  void Bell() override {}
  void KeepLine(std::string_view) override {}
};

class Vttest {
 public:
  bool Start() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
    const std::string slave = ptsname(master_);
    winsize ws{24, 80, 0, 0};
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);
      ioctl(fd, TIOCSCTTY, 0);
      ioctl(fd, TIOCSWINSZ, &ws);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) ::close(fd);
      setenv("TERM", "vt100", 1);
      // A hang guard: vttest waits for keys forever. It stays in the
      // foreground group of its terminal, and our process group (made by
      // setsid above) holds only it and `timeout`.
      execlp("timeout", "timeout", "--foreground", "-s", "KILL", "60", "vttest",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    host_.master = master_;
    return pid_ > 0;
  }
  ~Vttest() {
    if (pid_ > 0) {
      // vttest leaves on "0"; give it a moment, then end the group.
      for (int i = 0; i < 250; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        usleep(20000);
      }
      if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (master_ >= 0) ::close(master_);
  }

  // Feeds vttest's output to the emulator until the screen holds `text`.
  bool WaitFor(std::string_view text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (term_.screen().Dump().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      term_.termWrite(std::string_view(buf, static_cast<size_t>(n)));
    }
    return true;
  }
  // Answers a prompt. A VT100 clears the screen and homes the cursor when
  // vttest switches between 80 and 132 columns, which it does before each
  // screen of this test; this terminal has no column mode, so the clear is
  // done here.
  void Send(std::string_view keys) {
    term_.termWrite("\x1b[2J\x1b[H");
    host_.SendToPort(keys);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < 24; ++r) rows.emplace_back(term_.termLineText(r).substr(0, 80));
    return rows;
  }
  std::string Dump() const { return term_.screen().Dump(); }

 private:
  PtyHost host_;
  Terminal term_{host_, [] {
                   TermConfig c;
                   c.termFlags = 2;
                   return c;
                 }()};
  int master_ = -1;
  pid_t pid_ = -1;
};

bool HaveVttest() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    if (platform::FileExists(std::string(dir) + "/vttest")) return true;
  }
  return false;
}

void CheckFrame(const std::vector<std::string>& s, const std::string& dump) {
  SCOPED_TRACE(dump);
  EXPECT_EQ(s[0], std::string(80, '*'));
  EXPECT_EQ(s[23], std::string(80, '*'));
  EXPECT_EQ(s[1].substr(1, 78), std::string(78, '+'));
  EXPECT_EQ(s[22].substr(1, 78), std::string(78, '+'));
  for (int r = 1; r <= 22; ++r) {
    EXPECT_EQ(s[r][0], '*') << r;
    EXPECT_EQ(s[r][79], '*') << r;
    EXPECT_EQ(s[r][1], '+') << r;
    EXPECT_EQ(s[r][78], '+') << r;
  }
  // The frame of E's: its rows and columns, found from its top-left corner.
  int top = -1;
  for (int r = 2; r < 22 && top < 0; ++r) {
    if (s[r].find('E') != std::string::npos) top = r;
  }
  ASSERT_GE(top, 0);
  const int left = static_cast<int>(s[top].find('E'));
  const int right = static_cast<int>(s[top].rfind('E'));
  int bottom = top + 1;
  while (bottom < 22 && s[bottom][left] == 'E' && s[bottom][left + 1] != 'E') ++bottom;
  ASSERT_LT(bottom, 22);
  EXPECT_EQ(s[bottom].substr(left, right - left + 1), std::string(right - left + 1, 'E'));
  EXPECT_EQ(s[top].substr(left, right - left + 1), std::string(right - left + 1, 'E'));
  for (int r = top + 1; r < bottom; ++r) {
    EXPECT_EQ(s[r][left], 'E') << r;
    EXPECT_EQ(s[r][right], 'E') << r;
  }
  // Everything between the '+' border and the E frame is blank.
  for (int r = 2; r <= 21; ++r) {
    for (int c = 2; c <= 77; ++c) {
      const bool inFrame = r >= top && r <= bottom && c >= left && c <= right;
      if (!inFrame) {
        ASSERT_EQ(s[r][c], ' ') << "row " << r << " column " << c;
      }
    }
  }
  // The text, with one free position all round inside the frame.
  const std::vector<std::string> text = {
      "The screen should be cleared,  and have an unbroken bor-",
      "der of *'s and +'s around the edge,   and exactly in the",
      "middle  there should be a frame of E's around this  text",
      "with  one (1) free position around it.    Push <RETURN>"};
  ASSERT_EQ(bottom - top - 1, static_cast<int>(text.size()) + 2);
  EXPECT_EQ(right - left - 1, static_cast<int>(text[0].size()) + 2);
  const std::string blank(right - left - 1, ' ');
  EXPECT_EQ(s[top + 1].substr(left + 1, right - left - 1), blank);
  EXPECT_EQ(s[bottom - 1].substr(left + 1, right - left - 1), blank);
  for (size_t i = 0; i < text.size(); ++i) {
    std::string expect = " " + text[i];
    expect.resize(right - left - 1, ' ');
    EXPECT_EQ(s[top + 2 + i].substr(left + 1, right - left - 1), expect) << i;
  }
}

TEST(Vttest, CursorMovementScreens) {
  if (!HaveVttest()) GTEST_SKIP() << "vttest is not installed";
  Vttest vt;
  ASSERT_TRUE(vt.Start());
  ASSERT_TRUE(vt.WaitFor("Enter choice number")) << vt.Dump();
  vt.Send("1\r");

  // 80 columns: the frame.
  ASSERT_TRUE(vt.WaitFor("Push <RETURN>")) << vt.Dump();
  CheckFrame(vt.Rows(), vt.Dump());
  vt.Send("\r");
  // 132 columns: not a mode of this terminal (see above).
  ASSERT_TRUE(vt.WaitFor("Push <RETURN>")) << vt.Dump();
  vt.Send("\r");

  // Autowrap mixed with controls: the margins hold the letters in order.
  ASSERT_TRUE(vt.WaitFor("Push <RETURN>")) << vt.Dump();
  {
    const auto s = vt.Rows();
    SCOPED_TRACE(vt.Dump());
    EXPECT_EQ(s[0].substr(0, 54), "Test of autowrap, mixing control and print characters.");
    std::string left, right;
    // The scroll region is rows 3 to 21; the letters scroll up inside it.
    for (int r = 2; r <= 20; ++r) {
      if (s[r][0] != ' ') left.push_back(s[r][0]);
      if (s[r][79] != ' ') right.push_back(s[r][79]);
      EXPECT_EQ(s[r].substr(1, 78), std::string(78, ' ')) << r;
    }
    EXPECT_EQ(left, "IJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(right, "ijklmnopqrstuvwxyz");
    EXPECT_EQ(s[21].substr(0, 13), "Push <RETURN>");
  }
  vt.Send("\r");
  // The same for 132 columns: not checked (see above).
  ASSERT_TRUE(vt.WaitFor("Push <RETURN>")) << vt.Dump();
  vt.Send("\r");

  // Controls inside escape sequences: four identical lines.
  ASSERT_TRUE(vt.WaitFor("Push <RETURN>")) << vt.Dump();
  {
    const auto s = vt.Rows();
    SCOPED_TRACE(vt.Dump());
    EXPECT_EQ(s[0].substr(0, 55), "Test of cursor-control characters inside ESC sequences.");
    int same = 0;
    for (const auto& row : s) {
      same += row.rfind("A B C D E F G H I", 0) == 0 && row.find_last_not_of(' ') == 16;
    }
    EXPECT_EQ(same, 4);
  }
  vt.Send("\r");

  // Leading zeros in parameters: the sentence twice.
  ASSERT_TRUE(vt.WaitFor("Push <RETURN>")) << vt.Dump();
  {
    const std::string dump = vt.Dump();
    SCOPED_TRACE(dump);
    size_t count = 0;
    for (size_t at = dump.find("This is a correct sentence"); at != std::string::npos;
         at = dump.find("This is a correct sentence", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 2u);
  }
  vt.Send("\r");
  ASSERT_TRUE(vt.WaitFor("Enter choice number")) << vt.Dump();
  vt.Send("0\r");
}

}  // namespace
}  // namespace terminal::test

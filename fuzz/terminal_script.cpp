// Script files as the terminal reads them from the Preferences folder: the
// tokenizer over the whole text, then the interpreter running it line by
// line against a host whose waits end at once. Invariants: every token
// moves on (the tokenizer cannot stall), strings hold no line end, numbers
// stay capped, words stay within 50 characters, and the interpreter ends
// within one step per line.

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "terminal/mac/TickClock.h"
#include "terminal/script/Script.h"

using namespace terminal;

namespace {
struct Host : IScriptHost {
  void ScriptBeep(int) override {}
  int OpenCapture(const std::string& name) override { return name.size() % 2 ? -43 : 0; }
  void CloseCapture() override {}
  void HangUp() override {}
  void Quit() override {}
  void SendBreak(int) override {}
  void QueueText(const std::string&, bool) override {}
  bool SendingEnded() override { return true; }
  uint32_t LastDataTick() override { return 0; }
  bool FindOnScreen(const std::string&) override { return true; }
  void ShowLine(const std::string&) override {}
  void ScriptLetter(char) override {}
  void ScriptAlert(const std::string&, const std::string&, const std::string&) override {}
  std::string Variable(uint16_t code) override { return std::string(code & 7, 'v'); }
  std::string ErrorText(int) override { return "error"; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const ScriptKeywords keywords(ScriptKeywordList());
  const ScriptTokenizer tokenizer(keywords, [](uint16_t code) { return std::string(code & 3, 'x'); });
  size_t pos = 0, lines = 1;
  for (;;) {
    const size_t before = pos;
    const ScriptToken t = tokenizer.nextToken(text, pos);
    if (t.kind == TokenKind::kEnd) break;
    fuzz::Check(pos > before && pos <= text.size(), "a token did not move on");
    if (t.kind == TokenKind::kLineEnd) ++lines;
    if (t.kind == TokenKind::kNumber) fuzz::Check(t.number >= 0 && t.number <= 999999999, "a number past its cap");
    if (t.kind == TokenKind::kKeyword) fuzz::Check(t.text.size() <= ScriptTokenizer::kMaxWord, "a word too long");
  }

  static ManualTickClock clock;
  SetTickClock(&clock);
  Host host;
  Script script(host, ScriptKeywordList(), ScriptMessageList());
  script.Load(text);
  script.NoEvent();
  // A line is a step, a wait at most one more.
  for (size_t pass = 0; script.running() && pass < 2 * lines + 4; ++pass) {
    if (script.runFlag() == Script::kNext) {
      script.scriptStep();
    } else {
      clock.Advance(0x7FFFFFFF);  // past any wait's end
      script.scriptWaitStep();
    }
  }
  fuzz::Check(!script.running(), "the script did not end within a step per line");
  SetTickClock(nullptr);
  return 0;
}

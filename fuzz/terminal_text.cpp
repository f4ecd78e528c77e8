// Text that reaches the terminal from outside the line: the clipboard, a
// dropped or uploaded text file (Linux text to line text, with the upload's
// blocks split anywhere), caret notation typed in the settings dialogs, the
// print margins typed there, and two-byte (Japanese) rows laid out for
// drawing. Invariants: an upload split anywhere converts as the whole text
// does, caret notation reads back what it shows, a margin that reads back
// shows again, and a layout stays inside its row.

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "terminal/sending/SendQueue.h"
#include "terminal/session/DialogRules.h"
#include "terminal/session/TwoByteLayout.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string line = LinuxTextToLine(text);
  fuzz::Check(line.find('\n') == std::string::npos, "a line feed left in line text");
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  UploadTextConverter upload;
  std::string pieces = upload.Convert(text.substr(0, cut), false);
  pieces += upload.Convert(text.substr(cut), true);
  fuzz::Check(pieces == line, "an upload split in two converts otherwise than whole");
  LineTextToLinux(line);

  if (size <= 127) {
    fuzz::Check(FromCaretText(ToCaretText(text)) == text, "caret notation does not read back");
  }
  FromCaretText(text);

  bool ok = false;
  const bool metric = size > 0 && (data[0] & 1);
  const uint16_t margin = MarginFromText(text, metric, ok);
  if (ok) {
    bool again = false;
    MarginFromText(MarginToText(margin, metric), metric, again);
    fuzz::Check(again, "a margin shown does not read back");
  }

  const int cells = static_cast<int>(size);
  int column = 0;
  for (const TwoByteGlyph& g : LayoutTwoByteRow(text, cells)) {
    fuzz::Check(g.cell >= 0 && g.cell + 1 < cells, "a glyph outside its row");
    fuzz::Check(g.column == column && (g.width == 1 || g.width == 2), "glyph columns out of order");
    column += g.width;
  }
  fuzz::Check(TwoByteColumnOfCell(text, cells, cells) == column, "the row's end column");
  for (const TwoByteGlyph& g : LayoutShiftJisText(text)) {
    fuzz::Check(g.cell >= 0 && static_cast<size_t>(g.cell) < size, "a kept line's glyph outside the line");
  }
  return 0;
}

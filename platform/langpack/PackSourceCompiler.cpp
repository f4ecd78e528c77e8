/*
 * Compiles a folder of text sources, images and HTML pages into one LangPackData, stopping at the
 * first error. Compile empties the result and the two maps of defined ids, reads pack.ini, passes
 * the string and dialog files in name order to the line parsers, then loads images and documents
 * whose ids come from their file names. The parsers add to the same LangPackData and share the
 * maps, so an id repeated in a later file is caught and its first place named. After a failure the
 * result may hold what was compiled so far.
 */
#include "platform/langpack/PackSourceCompiler.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "platform/files/FileIo.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Names are compared exactly, so "button" in lower case is refused. A new class must be listed
// here before a dialog source can use it.
const char* const kClasses[] = {"STATIC",   "BUTTON",   "DEFPUSHBUTTON", "CHECKBOX", "RADIOBUTTON", "GROUPBOX",
                                "EDIT",     "COMBOBOX", "LISTBOX",       "LISTVIEW", "TREEVIEW",    "TAB",
                                "PROGRESS", "TRACKBAR", "RICHEDIT",      "CUSTOM"};

std::string Where(const std::string& file, size_t line) { return file + ":" + std::to_string(line) + ": "; }

// Blank lines stay in the result because callers count the elements to get line numbers. A final
// line feed adds no extra line: "a\n\nb\n" gives "a", "" and "b". The views point into `text`,
// which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    // Lets files with CRLF line ends parse like those with LF.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    start = end + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Takes the whole of `s` or fails: "12x", an empty text and a number too large for T are all
// refused. T also decides on signs: "-1" passes for int32_t but not for uint32_t.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  // from_chars accepts no leading plus sign, so it is stepped over first.
  if (*b == '+') ++b;
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}

// Converts to wide text and back; bytes that do not return unchanged count as not UTF-8.
bool IsValidUtf8(std::string_view s) { return WideToUtf8(Utf8ToWide(s)) == s; }

// One token of a dialog line: a word or a quoted text.
struct Token {
  std::string text;
  // Tells the text "5" from the number 5, so a quoted token can be refused where a number or a
  // style word belongs.
  bool quoted = false;
};

// Appends the line's tokens to `out`, or returns false with the reason in `why`. Quoted text may
// hold blanks and ends at the first unescaped quote; no blank need follow it, so "a"b gives two
// tokens.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& why) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          // A backslash at the very end of the line leaves `closed` false and so ends in the
          // missing-quote error.
          if (i >= line.size()) break;
          const char n = line[i++];
          if (n == '"' || n == '\\') t.text.push_back(n);
          else if (n == 'n') t.text.push_back('\n');
          else if (n == 't') t.text.push_back('\t');
          else {
            t.text.push_back('\\');  // not an escape: the backslash stands for itself
            // Steps back so that the next round reads this character as ordinary text: "a\d" gives
            // a, backslash, d.
            --i;
          }
        } else {
          t.text.push_back(c);
        }
      }
      if (!closed) {
        why = "text without its closing quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text.push_back(line[i++]);
      // Words end only at a blank, so ab"c d" is stopped here at ab"c instead of being split into
      // odd fields.
      if (t.text.find('"') != std::string::npos) {
        why = "quote inside a word: " + t.text;
        return false;
      }
    }
    out.push_back(std::move(t));
  }
  return true;
}

// Errors here concern the file as a whole and therefore carry line number 0.
bool ReadText(const fs::path& p, std::string& text, std::string& error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (ReadFileBytes(p.string(), bytes, &why) != ReadStatus::Ok) {
    error = p.string() + ":0: " + why;
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  // A byte order mark left in place would become part of the first line, and a key there would
  // then be unknown.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) {
    error = p.string() + ":0: not UTF-8 text";
    return false;
  }
  return true;
}

// The name must be longer than prefix and suffix together, so "strings-.txt" is passed over. A
// folder that cannot be opened gives an empty list, which is what makes the bitmaps, icons and
// help folders optional.
std::vector<fs::path> Sorted(const fs::path& dir, const std::string& prefix, const std::string& suffix) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (e.is_regular_file() && n.size() > prefix.size() + suffix.size() && n.starts_with(prefix) &&
        n.ends_with(suffix)) {
      out.push_back(e.path());
    }
  }
  // Directory order is unspecified; sorting fixes which file is read first and so which of two
  // duplicates is reported.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Keys match in any letter case, and a repeated key replaces the earlier value. Company and
// language stay unset when their keys are absent.
bool PackSourceCompiler::ParsePackIni(const std::string& file, std::string_view text, LangPackData& out,
                                      std::string& error) {
  size_t n = 0;
  for (std::string_view raw : Lines(text)) {
    ++n;
    const std::string_view l = Trim(raw);
    if (l.empty() || l.front() == '#' || l.front() == ';') continue;
    // Splits at the first equals sign, so a name may itself contain one.
    const size_t eq = l.find('=');
    if (eq == std::string_view::npos) {
      error = Where(file, n) + "expected key=value";
      return false;
    }
    const std::string key = ToLowerAscii(Trim(l.substr(0, eq)));
    const std::string_view value = Trim(l.substr(eq + 1));
    if (key == "company" || key == "language") {
      int32_t v;
      if (!ParseNumber(value, v)) {
        error = Where(file, n) + key + " is not a number: " + std::string(value);
        return false;
      }
      (key == "company" ? out.company : out.language) = v;
    } else if (key == "name") {
      out.name = Utf8ToWide(value);
    } else {
      error = Where(file, n) + "unknown key " + key;
      return false;
    }
  }
  return true;
}

// The id ends at the first tab; later tabs belong to the text, and blanks around the text are
// kept. A comment needs its # in the first column.
bool PackSourceCompiler::ParseStrings(const std::string& file, std::string_view text, LangPackData& out,
                                      std::string& error) {
  size_t n = 0;
  for (std::string_view l : Lines(text)) {
    ++n;
    if (Trim(l).empty() || l.front() == '#') continue;
    const size_t tab = l.find('\t');
    uint32_t id;
    if (tab == std::string_view::npos || !ParseNumber(Trim(l.substr(0, tab)), id)) {
      error = Where(file, n) + "expected <id><TAB><text>";
      return false;
    }
    std::string value;
    const std::string_view body = l.substr(tab + 1);
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] != '\\') {
        value.push_back(body[i]);
        continue;
      }
      // \r, \n, \t and \\ are escapes; any other backslash stands for itself
      // (Windows-style paths such as skin\default.ini).
      const char e = i + 1 < body.size() ? body[i + 1] : '\0';
      // In skin\default.ini the backslash before d is kept, but in skin\new.ini the \n becomes a
      // line feed, so such a path needs a doubled backslash.
      if (e == 'r' || e == 'n' || e == 't' || e == '\\') {
        value.push_back(e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : '\\');
        ++i;
      } else {
        value.push_back('\\');
      }
    }
    // The map outlives a single file, so this also finds an id defined in an earlier strings file.
    if (auto it = stringAt_.find(id); it != stringAt_.end()) {
      error = Where(file, n) + "string " + std::to_string(id) + " is already defined at " + it->second;
      return false;
    }
    stringAt_[id] = file + ":" + std::to_string(n);
    out.strings[id] = Utf8ToWide(value);
  }
  return true;
}

// Reads line by line with `open` as the state: DIALOG sets it, CONTROL adds to the dialog it
// points to, END clears it. Dialogs therefore cannot nest or run on into the next file.
bool PackSourceCompiler::ParseDialogs(const std::string& file, std::string_view text, LangPackData& out,
                                      std::string& error) {
  size_t n = 0;
  DialogTemplate* open = nullptr;
  size_t openLine = 0;
  auto fail = [&](const std::string& why) {
    error = Where(file, n) + why;
    return false;
  };
  // Numbers, then a quoted text, then style words.
  auto parseRest = [&](const std::vector<Token>& t, size_t first, size_t numbers, std::vector<int32_t>& nums,
                       WString& textOut, std::vector<std::string>& styles) {
    // The 1 stands for the quoted text, which is required even when empty; styles may be missing.
    // DIALOG passes first 1 and numbers 5, so it needs 7 tokens with the caption at index 6.
    // CONTROL passes 3 and 4, so it needs 8 with the text at index 7.
    if (t.size() < first + numbers + 1) return fail("too few fields");
    for (size_t i = 0; i < numbers; ++i) {
      int32_t v;
      if (t[first + i].quoted || !ParseNumber(t[first + i].text, v)) return fail("not a number: " + t[first + i].text);
      nums.push_back(v);
    }
    if (!t[first + numbers].quoted) return fail("expected a quoted text, found " + t[first + numbers].text);
    textOut = Utf8ToWide(t[first + numbers].text);
    for (size_t i = first + numbers + 1; i < t.size(); ++i) {
      if (t[i].quoted) return fail("a style word may not be quoted");
      styles.push_back(t[i].text);
    }
    return true;
  };
  for (std::string_view l : Lines(text)) {
    ++n;
    const std::string_view line = Trim(l);
    if (line.empty() || line.front() == '#') continue;
    std::vector<Token> t;
    std::string why;
    if (!Tokenize(line, t, why)) return fail(why);
    const std::string& head = t[0].text;
    if (head == "DIALOG") {
      if (open) return fail("DIALOG inside the dialog begun at line " + std::to_string(openLine));
      std::vector<int32_t> nums;
      DialogTemplate d;
      if (t.size() < 2 || t[1].quoted) return fail("DIALOG needs an id");
      if (!parseRest(t, 1, 5, nums, d.caption, d.styles)) return false;
      // Dialogs are keyed by uint32_t, where a negative id would turn into a large positive one.
      if (nums[0] < 0) return fail("negative dialog id");
      const uint32_t id = static_cast<uint32_t>(nums[0]);
      if (auto it = dialogAt_.find(id); it != dialogAt_.end()) {
        return fail("dialog " + std::to_string(id) + " is already defined at " + it->second);
      }
      dialogAt_[id] = file + ":" + std::to_string(n);
      d.id = nums[0];
      d.rect = {nums[1], nums[2], nums[3], nums[4]};
      // The dialog is stored before its controls are read. The pointer stays good because
      // inserting into a std::map does not move its elements.
      open = &(out.dialogs[id] = std::move(d));
      openLine = n;
    } else if (head == "CONTROL") {
      if (!open) return fail("CONTROL outside a dialog");
      if (t.size() < 3) return fail("CONTROL needs an id and a class");
      DialogControl c;
      if (t[1].quoted || !ParseNumber(t[1].text, c.id)) return fail("not a control id: " + t[1].text);
      c.cls = t[2].text;
      if (std::find(std::begin(kClasses), std::end(kClasses), c.cls) == std::end(kClasses)) {
        return fail("unknown control class " + c.cls);
      }
      std::vector<int32_t> nums;
      if (!parseRest(t, 3, 4, nums, c.text, c.styles)) return false;
      c.rect = {nums[0], nums[1], nums[2], nums[3]};
      open->controls.push_back(std::move(c));
    } else if (head == "END") {
      if (!open) return fail("END without DIALOG");
      if (t.size() != 1) return fail("END takes nothing after it");
      open = nullptr;
    } else {
      return fail("expected DIALOG, CONTROL or END, found " + head);
    }
  }
  if (open) {
    // Names the DIALOG line rather than using `fail`, which would point at the last line of the
    // file.
    error = Where(file, openLine) + "dialog without END";
    return false;
  }
  return true;
}

// Lists files in the order Compile reads them and through the same name filter, but checks no
// contents. A missing pack.ini is left out here, while Compile fails on it.
std::vector<std::string> PackSourceCompiler::SourceFiles(const std::string& folder) {
  std::vector<std::string> out;
  const fs::path dir(folder);
  if (fs::exists(dir / "pack.ini")) out.push_back((dir / "pack.ini").string());
  for (const auto& p : Sorted(dir, "strings-", ".txt")) out.push_back(p.string());
  for (const auto& p : Sorted(dir, "dialogs-", ".dlg")) out.push_back(p.string());
  for (const char* sub : {"bitmaps", "icons", "help"}) {
    for (const auto& p : Sorted(dir / sub, "", "")) out.push_back(p.string());
  }
  return out;
}

bool PackSourceCompiler::Compile(const std::string& folder, LangPackData& out, std::string& error) {
  out = LangPackData{};
  // Lets one compiler object be used for several folders; ids left from an earlier run would be
  // reported as duplicates. The Parse methods do not clear these maps themselves.
  stringAt_.clear();
  dialogAt_.clear();
  const fs::path dir(folder);
  std::string text;
  if (!ReadText(dir / "pack.ini", text, error) || !ParsePackIni((dir / "pack.ini").string(), text, out, error)) {
    return false;
  }
  for (const auto& p : Sorted(dir, "strings-", ".txt")) {
    if (!ReadText(p, text, error) || !ParseStrings(p.string(), text, out, error)) return false;
  }
  for (const auto& p : Sorted(dir, "dialogs-", ".dlg")) {
    if (!ReadText(p, text, error) || !ParseDialogs(p.string(), text, out, error)) return false;
  }
  for (const char* sub : {"bitmaps", "icons"}) {
    const bool icons = std::string_view(sub) == "icons";
    for (const auto& p : Sorted(dir / sub, "", "")) {
      const std::string stem = p.stem().string();
      std::string ext = p.extension().string();
      // extension() includes the dot, so "12.png" gives the stem "12" and, after this, "png".
      if (!ext.empty()) ext.erase(0, 1);
      uint32_t id;
      auto format = ImageFormatFromExtension(ext);
      if (!ParseNumber(stem, id) || !format || (icons && *format != ImageFormat::Ico && *format != ImageFormat::Png)) {
        error = p.string() + ":0: expected <id>." + (icons ? "<ico|png>" : "<bmp|png|jpg|gif>");
        return false;
      }
      auto& target = icons ? out.icons : out.bitmaps;
      // The id alone is the key, so 12.bmp and 12.png in the same folder collide. A bitmap and an
      // icon may share an id.
      if (target.count(id)) {
        error = p.string() + ":0: " + (icons ? "icon " : "bitmap ") + std::to_string(id) + " is defined twice";
        return false;
      }
      // The format comes from the extension alone; the bytes are stored without being examined.
      PackImage img{*format, {}};
      std::string why;
      if (ReadFileBytes(p.string(), img.bytes, &why) != ReadStatus::Ok) {
        error = p.string() + ":0: " + why;
        return false;
      }
      target[id] = std::move(img);
    }
  }
  for (const auto& p : Sorted(dir / "help", "", "")) {
    uint32_t id;
    // The extension is compared exactly, so 7.HTML is refused. The page's bytes are stored as
    // read, without the UTF-8 check that the text sources get.
    if (!ParseNumber(p.stem().string(), id) || p.extension() != ".html") {
      error = p.string() + ":0: expected <id>.html";
      return false;
    }
    std::string why;
    if (ReadFileBytes(p.string(), out.documents[id], &why) != ReadStatus::Ok) {
      error = p.string() + ":0: " + why;
      return false;
    }
  }
  return true;
}

}  // namespace platform

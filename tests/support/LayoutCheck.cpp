/*
 * Measures a window tree for layout faults and, separately, catches toolkit messages written to
 * stderr. CheckLayout walks down from a shown container: each shown child is compared with its
 * parent's usable area, its text with its size, and then its siblings with each other, and the
 * findings gather in one Checker as rows that ProblemTable prints. GtkMessageTrap points
 * descriptor 2 at a temporary file for its lifetime; Take empties that file, passes the text on to
 * the real stderr and returns the lines that carry a toolkit warning.
 */
#include "tests/support/LayoutCheck.h"

#include <cxxabi.h>
#include <unistd.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "ui/BaseDialog.h"
#include "ui/ControlFit.h"
#include "ui/ListColumns.h"
#include "ui/SkinHeaderCtrl.h"
#include "ui/SkinTabCtrl.h"
#include "ui/SortListCtrl.h"
#include "ui/TransparentStatic.h"

namespace testsupport {

namespace {

// A heading of the flat header: its margin each side, and the sort arrow's
// room before the sort column's text.
constexpr int kHeadingPadding = 12, kSortArrowRoom = 12;

// typeid on the dereferenced pointer gives the run-time class. The demangled name is a malloc
// buffer, hence std::free; if demangling fails, the mangled name is returned.
std::string ClassOf(wxWindow* w) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status),
                                               std::free);
  return status == 0 && name ? name.get() : typeid(*w).name();
}

std::string Describe(wxWindow* w) {
  std::ostringstream out;
  out << ClassOf(w) << " " << w->GetId();
  wxString text = w->GetLabel();
  // Edit and combo fields are told apart by what they hold, not by their label.
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) text = edit->GetValue();
  if (auto* combo = dynamic_cast<wxComboBox*>(w)) text = combo->GetValue();
  if (!text.empty()) {
    // A text of 40 characters becomes its first 31 and an ellipsis, 32 in all.
    if (text.length() > 32) text = text.Left(31) + wxString::FromUTF8("…");
    text.Replace("\n", " ");
    out << " \"" << text.utf8_string() << "\"";
  }
  return out.str();
}

// The walk ends at the first top-level window, so a dialog counts as shown even if the frame that
// owns it is hidden.
bool IsShownOnScreen(wxWindow* w) {
  for (wxWindow* p = w; p; p = p->GetParent()) {
    if (!p->IsShown()) return false;
    if (p->IsTopLevel()) break;
  }
  return true;
}

// Windows whose children are laid out by the program (forms, pages, page
// areas), as opposed to controls that own their inner windows.
bool IsContainer(wxWindow* w) {
  if (w->IsTopLevel()) return true;
  // Comes before the wider tests, so the inner list and header are never walked as children;
  // Checker::Control measures them through List instead.
  if (dynamic_cast<CSortListCtrl*>(w)) return false;
  if (dynamic_cast<wxPanel*>(w) || dynamic_cast<CSkinTabCtrl*>(w)) return true;
  // Compares the exact class, since a dynamic_cast to wxWindow would accept every control.
  return w->GetClassInfo() == wxCLASSINFO(wxWindow);
}

// Draws nothing: a label without text.
bool IsEmptyLabel(wxWindow* w) {
  return (dynamic_cast<wxStaticText*>(w) || dynamic_cast<CTransparentStatic*>(w)) && w->GetLabel().empty();
}

// The result is in the container's client coordinates, as are the children's GetRect values. A
// dialog with an installed and loaded skin offers only the skin's inner rectangle.
wxRect UsableArea(wxWindow* container) {
  if (auto* dlg = dynamic_cast<CBaseDialog*>(container); dlg && dlg->m_skin.IsInstalled() && dlg->m_skin.IsLoaded()) {
    const ui::Rect inner = dlg->m_skin.InnerRect();
    return wxRect(inner.left, inner.top, inner.Width(), inner.Height());
  }
  return wxRect(wxPoint(0, 0), container->GetClientSize());
}

class Checker {
 public:
  explicit Checker(const std::string& name) : name_(name) {}
  std::vector<LayoutProblem> problems;

  // Expects a window that IsContainer accepts. A hidden child is skipped with everything below it,
  // and top-level children are left out because they are not placed inside this area.
  void Container(wxWindow* c) {
    const wxRect area = UsableArea(c);
    std::vector<wxWindow*> shown;
    for (wxWindow* w : c->GetChildren()) {
      if (w->IsTopLevel() || !w->IsShown()) continue;
      shown.push_back(w);
      const wxRect r = w->GetRect();
      // Children without a size are not tested. In an area of 200x100 at 0,0, a child at 150,10 of
      // 60x20 reaches x 209 and is reported.
      if (r.width > 0 && r.height > 0 && !area.Contains(r)) {
        std::ostringstream out;
        out << "outside its parent: at " << r.x << "," << r.y << " " << r.width << "x" << r.height << ", parent's area "
            << area.x << "," << area.y << " " << area.width << "x" << area.height;
        Add(w, out.str());
      }
      Control(w);
      if (IsContainer(w)) Container(w);
    }
    Overlaps(shown);
  }

 private:
  void Add(wxWindow* w, const std::string& problem) { problems.push_back({name_, Describe(w), problem}); }

  void Control(wxWindow* w) {
    const wxSize size = w->GetSize();
    const ui::TextNeed need = ui::MeasureTextNeed(w);
    if (need.width > size.x) {
      std::ostringstream out;
      out << "needs " << need.width << " px across, has " << size.x;
      Add(w, out.str());
    }
    if (need.height > size.y) {
      std::ostringstream out;
      out << "needs " << need.height << " px down, has " << size.y;
      Add(w, out.str());
    }
    // The value of a single-line field must fit as well. Multi-line fields can wrap or scroll, and
    // a password's text is not what is drawn.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w); edit && !edit->IsMultiLine() && !edit->HasFlag(wxTE_PASSWORD)) {
      const wxString value = edit->GetValue();
      // GetSizeFromTextSize turns the text's width into that of the whole control, borders
      // included, so it compares with size.x.
      const int needed = value.empty() ? 0 : edit->GetSizeFromTextSize(edit->GetTextExtent(value).x).x;
      if (needed > size.x) {
        std::ostringstream out;
        out << "value needs " << needed << " px, field has " << size.x;
        Add(w, out.str());
      }
    }
    // The sorted list is reported under its outer control, with its own header. A plain list has
    // columns to check only in report view.
    if (auto* sorted = dynamic_cast<CSortListCtrl*>(w)) List(sorted->List(), sorted->Header(), w);
    else if (auto* list = dynamic_cast<wxListCtrl*>(w); list && list->InReportView()) List(list, nullptr, w);
  }

  // The header may be null; headings then come from the list's own columns.
  void List(wxListCtrl* list, CSkinHeaderCtrl* header, wxWindow* shownAs) {
    const int columns = list->GetColumnCount();
    if (columns == 0) return;
    const int clientWidth = ui::ListRowsWidth(list);
    wxClientDC dc(list);
    int total = 0;
    int iconWidth = 0, iconHeight = 0;
    // Without images both sizes stay 0 and no icon room is added below.
    if (wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL); images && images->GetImageCount() > 0)
      images->GetSize(0, iconWidth, iconHeight);
    for (int col = 0; col < columns; ++col) {
      const int width = list->GetColumnWidth(col);
      total += width;
      wxString heading;
      int room = kHeadingPadding;
      if (header && col < header->GetItemCount()) {
        heading = header->GetItemText(col);
        // A 50 px heading needs 62 px, or 74 px in the sort column.
        if (header->SortColumn() == col) room += kSortArrowRoom;
        if (header->GetItemWidth(col) != width) {
          std::ostringstream out;
          out << "column " << col << " heading is " << header->GetItemWidth(col) << " px, column " << width;
          Add(shownAs, out.str());
        }
      } else {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        if (list->GetColumn(col, item)) heading = item.GetText();
      }
      if (!heading.empty() && list->GetTextExtent(heading).x + room > width) {
        std::ostringstream out;
        out << "column " << col << " heading \"" << heading.utf8_string() << "\" needs "
            << list->GetTextExtent(heading).x + room << " px, column " << width;
        Add(shownAs, out.str());
      }
      // The last column may cut its texts while it takes the rest of the list.
      const bool lastFilling = col == columns - 1 && total >= clientWidth - 1;
      // Only the cell texts are exempt, as the heading was checked above. In a list 300 px wide
      // this applies once the columns add up to 299.
      if (lastFilling) continue;
      for (long row = 0; row < list->GetItemCount(); ++row) {
        wxListItem item;
        item.SetId(row);
        item.SetColumn(col);
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
        if (!list->GetItem(item)) continue;
        const wxFont font = list->GetItemFont(row);
        // A row may have its own font, which changes its width; otherwise the list's font counts.
        dc.SetFont(font.IsOk() ? font : list->GetFont());
        int needed = dc.GetTextExtent(item.GetText()).x + ui::kListCellPadding;
        // Icon room is added in the first column only, and only for a row that has an image.
        if (col == 0 && item.GetImage() >= 0 && iconWidth > 0) needed += iconWidth + ui::kListIconPadding;
        if (!item.GetText().empty() && needed > width) {
          std::ostringstream out;
          out << "row " << row << " column " << col << " \"" << item.GetText().utf8_string() << "\" needs " << needed
              << " px, column " << width;
          Add(shownAs, out.str());
          // One row is enough: each column reports its first text that is too wide.
          break;
        }
      }
    }
    // One pixel either way is tolerated: for 300 px, totals of 299 to 301 pass, 298 is reported as
    // 2 px empty and 302 as 2 px past the edge.
    if (total < clientWidth - 1) {
      std::ostringstream out;
      out << "columns leave " << clientWidth - total << " px of the list empty";
      Add(shownAs, out.str());
    } else if (total > clientWidth + 1) {
      std::ostringstream out;
      out << "columns run " << total - clientWidth << " px past the list's edge (";
      for (int col = 0; col < columns; ++col) out << (col ? " + " : "") << list->GetColumnWidth(col);
      out << " in " << clientWidth << ")";
      Add(shownAs, out.str());
    }
  }

  // Compares each pair of siblings once and reports it under the earlier one. Rectangles that
  // merely touch do not count.
  void Overlaps(const std::vector<wxWindow*>& shown) {
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        wxWindow *a = shown[i], *b = shown[j];
        const wxRect ra = a->GetRect(), rb = b->GetRect();
        if (!ra.Intersects(rb) || ra.Intersect(rb).IsEmpty()) continue;
        if (IsEmptyLabel(a) || IsEmptyLabel(b)) continue;
        // A static box may surround a sibling completely; one that crosses its border is still
        // reported.
        if (dynamic_cast<wxStaticBox*>(a) && ra.Contains(rb)) continue;
        if (dynamic_cast<wxStaticBox*>(b) && rb.Contains(ra)) continue;
        Add(a, "overlaps " + Describe(b));
      }
  }

  std::string name_;
};

}  // namespace

// A null or hidden window, or one that is no container, gives an empty list, just like a window
// without problems.
std::vector<LayoutProblem> CheckLayout(wxWindow* top, const std::string& name) {
  Checker checker(name);
  if (top && IsShownOnScreen(top)) {
    if (IsContainer(top)) checker.Container(top);
  }
  return checker.problems;
}

std::string ProblemTable(const std::vector<LayoutProblem>& problems) {
  std::ostringstream out;
  if (problems.empty()) return "no layout problems\n";
  // The starting widths are the lengths of the headings "window" and "control", so short entries
  // cannot make a column narrower than its heading.
  size_t wWindow = 6, wControl = 7;
  for (const LayoutProblem& p : problems) {
    wWindow = std::max(wWindow, p.window.size());
    wControl = std::max(wControl, p.control.size());
  }
  auto pad = [](const std::string& s, size_t width) { return s + std::string(width > s.size() ? width - s.size() : 0, ' '); };
  out << pad("window", wWindow) << " | " << pad("control", wControl) << " | problem\n";
  out << std::string(wWindow, '-') << "-+-" << std::string(wControl, '-') << "-+--------\n";
  for (const LayoutProblem& p : problems)
    out << pad(p.window, wWindow) << " | " << pad(p.control, wControl) << " | " << p.problem << "\n";
  return out.str();
}

// Flushing first sends text already buffered to the old stderr and keeps it out of the trap.
GtkMessageTrap::GtkMessageTrap() {
  std::fflush(stderr);
  // A writable array, because mkstemp fills in the name in place.
  char path[] = "/tmp/gtk-messages-XXXXXX";
  file_ = ::mkstemp(path);
  // Without the file nothing is redirected, and Take returns an empty list.
  if (file_ < 0) return;
  ::unlink(path);
  // Keeps the real stderr open, both for passing text on and for restoring it later.
  saved_ = ::dup(2);
  ::dup2(file_, 2);
}

// The last Take passes on what is still in the file, so it must run before the descriptors are
// restored and closed.
GtkMessageTrap::~GtkMessageTrap() {
  Take();
  if (saved_ >= 0) {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  if (file_ >= 0) ::close(file_);
}

// Each call returns only what arrived since the one before. Descriptor 2 and file_ share one file
// offset, so it is set back to 0 after the file is emptied; otherwise the next message would be
// written behind a gap of zero bytes.
std::vector<std::string> GtkMessageTrap::Take() {
  std::vector<std::string> found;
  if (file_ < 0) return found;
  std::fflush(stderr);
  std::string text;
  char buf[4096];
  ::lseek(file_, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(file_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  if (::ftruncate(file_, 0) != 0) return found;
  ::lseek(file_, 0, SEEK_SET);
  // The whole text is passed on, including lines that match no kind below.
  if (saved_ >= 0 && !text.empty()) {
    size_t off = 0;
    while (off < text.size()) {
      // write may accept only part of the text, so the loop goes on from where it stopped and
      // gives up on an error.
      const ssize_t n = ::write(saved_, text.data() + off, text.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const char* kind : {"Gtk-CRITICAL", "Gtk-WARNING", "Gdk-CRITICAL", "Gdk-WARNING", "GLib-GObject-CRITICAL",
                             "GLib-GObject-WARNING", "Pango-CRITICAL", "Pango-WARNING"})
      if (line.find(kind) != std::string::npos) {
        found.push_back(line);
        // A line that names several kinds is recorded once.
        break;
      }
  }
  return found;
}

}  // namespace testsupport

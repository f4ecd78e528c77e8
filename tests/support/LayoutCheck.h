#pragma once
// What a person would see wrong in a window, found by walking its controls
// as they are shown:
//   - a control's text wider (or, wrapped, higher) than the control: labels,
//     buttons, check boxes and radio buttons with their mark, group boxes,
//     combo boxes and choices with their longest item, single-line fields with
//     their value, list headings and cells (only the last column may cut its
//     cells, and only while it reaches the list's edge);
//   - list columns that leave part of the list empty or run past its edge;
//   - a control outside its parent (a skinned window's frame counts as
//     outside);
//   - two controls that overlap, unless one is a group box holding the
//     other or a label with no text.
// GtkMessageTrap records what GTK prints as a critical or a warning while it
// lives (the text GTK writes to the standard error, which it passes on).

#include <wx/window.h>

#include <string>
#include <vector>

namespace testsupport {

struct LayoutProblem {
  std::string window;   // the window looked at
  std::string control;  // class, id and text of the control
  std::string problem;  // what is wrong, with its numbers
};

std::vector<LayoutProblem> CheckLayout(wxWindow* top, const std::string& name);

// The problems as a table, one a line, under a heading.
std::string ProblemTable(const std::vector<LayoutProblem>& problems);

class GtkMessageTrap {
 public:
  GtkMessageTrap();
  ~GtkMessageTrap();
  GtkMessageTrap(const GtkMessageTrap&) = delete;
  GtkMessageTrap& operator=(const GtkMessageTrap&) = delete;
  // The GTK, GDK, GLib object and Pango criticals and warnings written since
  // the last call; everything written is passed on to the standard error.
  std::vector<std::string> Take();

 private:
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace testsupport

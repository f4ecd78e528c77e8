#pragma once
// The call lists' control: a report list whose right click, with at least
// one row selected, opens the list's context menu (call, message, save the
// number, delete, clear the list); its commands go to the window that holds
// the list as a list command (1019, 1020, 1061, 1021, 1067).

#include <functional>
#include <vector>

#include <wx/listctrl.h>

#include "platform/text/WideText.h"

class CCallListCtrl : public wxListCtrl {
 public:
  // Menu 181's commands (32771-32775) as wx menu ids, which end below
  // 0x7FFF (their low 15 bits), and the list commands they send.
  static constexpr int kMenuFirst = 32771 & 0x7FFF;
  static constexpr int kCommands[5] = {1019, 1061, 1020, 1021, 1067};

  CCallListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  std::vector<int> SelectedRows() const;
  // The five columns (name, number, start, duration, count).
  void AddColumns();
  // Refills the rows from the model's shown list.
  void Fill(const class CCallListModel& model);
  static platform::WString FormatDate(double ole);
  // Builds the context menu (menu 181's first sub-menu).
  static wxMenu* BuildMenu();
  // Where the menu's commands go.
  std::function<void(int command)> m_onCommand;
  // Set by tests: instead of showing the menu, hand it over.
  static std::function<void(wxMenu&)>& MenuHook();

 private:
  void OnRightClick(wxMouseEvent& e);
};

// The speaker-volume slider: releasing the thumb during a call sets the
// level; the mouse wheel changes nothing.
#include <wx/slider.h>

class CVolumeSliderCtrl : public wxSlider {
 public:
  CVolumeSliderCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  // The call page's range and position (0, 4 and 2).
  void SetRangeAndPos(int min, int max);
  int m_bActive = 0;
  int m_bDragging = 0;
  std::function<void(int level)> m_onVolume;
  // The release of the thumb (also what a mouse-up runs).
  void OnRelease();
};

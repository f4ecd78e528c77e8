/*
 * Defines the toolkit's own events and two helpers that let a child window reach its surroundings:
 * one raises a command event, the other paints what lies behind the child.
 */
#include "ui/SkinEvents.h"

#include <wx/window.h>

wxDEFINE_EVENT(wxEVT_DASH_SYSCOMMAND, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_DASH_LAYOUT, wxCommandEvent);

void SendSysCommand(wxWindow* window, int command) {
  if (window == nullptr) return;
  wxCommandEvent e(wxEVT_DASH_SYSCOMMAND, window->GetId());
  e.SetEventObject(window);
  e.SetInt(command);
  // Handled before this returns; as a command event it also climbs to the parents until one
  // handles it.
  window->GetEventHandler()->ProcessEvent(e);
}

void PaintParentBackground(wxWindow* child, wxDC& dc) {
  wxWindow* parent = child->GetParent();
  auto* source = dynamic_cast<IBackgroundSource*>(parent);
  // The rectangle is in the parent's coordinates, while dc starts at the child's corner. If the
  // parent is no source or declines, a flat colour is used.
  if (source && source->PaintBackgroundUnder(dc, child->GetRect())) return;
  wxColour c = parent ? parent->GetBackgroundColour() : child->GetBackgroundColour();
  dc.SetBrush(wxBrush(c));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(wxPoint(0, 0), child->GetClientSize());
}

#pragma once
// A hyperlink label: a click hands its address to the desktop's opener (web
// and mail addresses, or files that exist); a hand cursor and a tooltip with
// the address. A failed open beeps and says why.

#include "platform/text/WideText.h"
#include "ui/TransparentStatic.h"

class CLinkStatic : public CTransparentStatic {
 public:
  CLinkStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
              const wxSize& size, long style = 0);

  void SetURL(const platform::WString& url);
  void MarkVisited(bool visited);
  bool IsVisited() const { return m_visited; }
  bool IsOver() const { return m_over; }
  const platform::WString& TooltipText() const { return m_tipText; }
  // Opens the address; the shell-style result (above 32: opened).
  int OnClicked();

 protected:
  wxColour TextColour() const override;

 private:
  void OnMouse(wxMouseEvent&);
  bool m_over = false;
  bool m_visited = false;
  bool m_autoSize = true;
  platform::WString m_url;
  platform::WString m_tipText;
};

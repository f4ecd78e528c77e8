#pragma once
// The base of the dashboard's dialogs: a dialog built from a template of the
// language pack (controls keep their numeric ids), with a background bitmap
// by style (and the logo composed in), transparent labels on the light
// background, About and Help in its system menu (a small menu of our own:
// right click on the dialog, or the skinned frame's icon), a settings reload
// on open, and the frame skin and skinned push buttons on request.

#include <wx/brush.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/menu.h>

#include <memory>
#include <vector>

#include "platform/text/WideText.h"
#include "ui/ButtonSkin.h"
#include "ui/DialogSkin.h"
#include "ui/SkinEvents.h"
#include "ui/UiEnvironment.h"

class CSkinButton;

class CBaseDialog : public wxDialog, public ISystemMenuOwner, public IBackgroundSource {
 public:
  static constexpr int kAboutItemString = 101;
  static constexpr int kHelpItemString = 153;
  static constexpr int kBadNumberString = 195;
  static constexpr int kTitleString = 272;
  static constexpr int kThemeStyle0String = 330;
  static constexpr int kThemeStyle1String = 331;
  static constexpr int kIconId = 128;

  CBaseDialog(int templateId, wxWindow* parent);
  ~CBaseDialog() override;

  // Builds the window and its controls from the template, then runs
  // OnInitDialog. False when the window cannot be made.
  bool CreateFromTemplate();
  // CreateFromTemplate, then the modal loop; returns the end code.
  int DoModal();

  virtual bool OnInitDialog();
  virtual bool SkinChildButton(wxWindow* button);
  virtual bool OnDialogShown() { return true; }
  virtual bool OnRefresh(int, int) { return true; }

  bool SetSkinStyle(int style);
  bool SetSkin(const platform::WString& themePath);
  bool IsValidNumber(const platform::WString& text);

  wxMenu* GetSystemMenu() override { return m_sysMenu.get(); }
  bool PaintBackgroundUnder(wxDC& dc, const wxRect& childRect) override;
  // The template control with this id, or nullptr.
  wxWindow* GetDlgItem(int id) const;
  int TemplateId() const { return m_templateId; }
  // Paints background and frame as the window shows them (what transparent
  // and shaped children show behind them too).
  virtual void Render(wxDC& dc);

  int m_nBackStyle = 0;
  ui::Rect m_rcBack;
  bool m_bSysMenuItems = false;
  ui::Rect m_rcFull{0, 0, 817, 528};
  ui::Rect m_rcCompact{0, 0, 817, 148};
  ui::Rect m_rcPages{0, 0, 817, 484};
  wxIcon m_hIcon;
  wxBitmap m_bmpBack;
  CDialogSkin m_skin;
  bool m_bSkinButtons = false;
  bool m_bSkinFrame = false;
  std::vector<CSkinButton*> m_buttons;
  CButtonSkin m_buttonSkin;
  wxBrush m_brBack;

 protected:
  // Makes one template control; derived dialogs may give some ids a class
  // of their own and pass the rest to the base.
  virtual wxWindow* CreateControl(const UiControlTemplate& c);
  virtual void OnSysCommand(int command);
  // What Render paints changed: the children paint it again.
  void BackgroundChanged();
  virtual void OnOK();
  virtual void OnCancel();

 private:
  void LoadBackground();
  void BuildSystemMenu();
  void OnPaint(wxPaintEvent&);
  void OnRightDown(wxMouseEvent&);

  int m_templateId;
  wxWindow* m_parentWindow;
  std::unique_ptr<wxMenu> m_sysMenu;
  wxBitmap m_bgCache;
};

// One control of a dialog template as a child of `parent` (a dialog or a
// child form), with the template's id, place, size and text.
wxWindow* CreateTemplateControl(wxWindow* parent, const UiControlTemplate& c);
// A bitmap of the language pack (an invalid bitmap when there is none).
wxBitmap LoadPackBitmap(int id);

// "%s" of a pack string replaced by `arg` ("%%" is a percent sign).
platform::WString FormatPackString(const platform::WString& format, const platform::WString& arg);

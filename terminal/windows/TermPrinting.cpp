#include "terminal/windows/TermPrinting.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/fontenum.h>
#include <wx/dcps.h>
#include <wx/printdlg.h>
#include <wx/print.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "terminal/mac/PString.h"
#include "terminal/session/TermSession.h"

namespace terminal {

namespace {
constexpr int kUserCancelled = 128;
constexpr const char* kNoRoomText = "The print margins leave no room for a line of text.";

// Draws in points on a wx device context whose user scale makes one
// logical unit a point. Font sizes are corrected by `fontScale` so that a
// size in points comes out in points whatever the context's idea of them.
class DcPrintCanvas : public IPrintCanvas {
 public:
  DcPrintCanvas(wxDC& dc, const wxString& face, double fontScale) : dc_(dc), face_(face), fontScale_(fontScale) {}

  PrintFontMetrics SetFont(int size, bool bold) override {
    dc_.SetFont(MakeFont(face_, size * fontScale_, bold));
    wxCoord w = 0, h = 0, descent = 0, leading = 0;
    dc_.GetTextExtent("Ay", &w, &h, &descent, &leading);
    return {static_cast<double>(h - descent), static_cast<double>(descent), static_cast<double>(leading)};
  }
  void DrawText(double x, double y, std::string_view text) override {
    if (text.empty()) return;
    // wx places text by its top; the loop gives the baseline.
    wxCoord w = 0, h = 0, descent = 0;
    dc_.GetTextExtent("Ay", &w, &h, &descent);
    dc_.DrawText(wxString::FromUTF8(MacRomanToUtf8(text)), wxRound(x), wxRound(y) - (h - descent));
  }

  static wxFont MakeFont(const wxString& face, double points, bool bold) {
    wxFontInfo info(static_cast<float>(std::max(points, 1.0)));
    info.Family(wxFONTFAMILY_TELETYPE).Bold(bold);
    if (!face.empty()) info.FaceName(face);
    return wxFont(info);
  }

 private:
  wxDC& dc_;
  wxString face_;
  double fontScale_;
};

// The height of a 100-point font in points as the screen draws it: the
// measure a printer context's fonts are corrected to.
double ScreenFontHeight(const wxString& face) {
  wxMemoryDC dc;
  wxBitmap bitmap(8, 8);
  dc.SelectObject(bitmap);
  dc.SetFont(DcPrintCanvas::MakeFont(face, 100, false));
  wxCoord w = 0, h = 0;
  dc.GetTextExtent("Ay", &w, &h);
  const double ppi = std::max(1, wxScreenDC().GetPPI().y);
  return h * 72.0 / ppi;
}

// The printout: `OnPreparePrinting` runs the page loop once on a recording
// canvas with the printer's metrics (the counting pass), and each page
// asked for is drawn from that record.
class TermPrintout : public wxPrintout {
 public:
  TermPrintout(PrintJob& job, const wxString& face) : wxPrintout("Serivue"), job_(job), face_(face) {}

  int error() const { return error_; }
  size_t pages() const { return record_ ? record_->pages.size() : 0; }

  void OnPreparePrinting() override {
    wxDC* dc = GetDC();
    if (!dc) {
      error_ = -1;
      return;
    }
    const double scale = Scale();
    dc->SetUserScale(scale, scale);
    // The font correction: what the context makes of 100 points.
    dc->SetFont(DcPrintCanvas::MakeFont(face_, 100, false));
    wxCoord w = 0, h = 0;
    dc->GetTextExtent("Ay", &w, &h);
    fontScale_ = h > 0 ? ScreenFontHeight(face_) / h : 1.0;
    DcPrintCanvas measure(*dc, face_, fontScale_);
    record_ = std::make_unique<RecordingCanvas>([&measure](int size, bool bold) { return measure.SetFont(size, bold); });
    int pageW = 0, pageH = 0;
    GetPageSizePixels(&pageW, &pageH);
    const wxRect paper = GetPaperRectPixels();
    // The page is the printable area (its origin the context's); the paper
    // may reach beyond it.
    const PrintRect pageRect{0, 0, pageH / scale, pageW / scale};
    const PrintRect paperRect{paper.y / scale, paper.x / scale, paper.GetBottom() / scale + 1 / scale,
                              paper.GetRight() / scale + 1 / scale};
    error_ = job_.printDocument(*record_, paperRect, pageRect);
  }

  void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override {
    const int n = error_ != 0 ? 0 : static_cast<int>(pages());
    *minPage = n ? 1 : 0;
    *maxPage = n;
    *pageFrom = n ? 1 : 0;
    *pageTo = n;
  }
  bool HasPage(int page) override { return page >= 1 && static_cast<size_t>(page) <= pages(); }

  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (!dc || !HasPage(page)) return false;
    const double scale = Scale();
    dc->SetUserScale(scale, scale);
    dc->SetDeviceOrigin(0, 0);
    dc->SetTextForeground(*wxBLACK);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    DcPrintCanvas canvas(*dc, face_, fontScale_);
    record_->Replay(static_cast<size_t>(page - 1), canvas);
    return true;
  }

 private:
  // Device pixels to a point.
  double Scale() const {
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    return ppiY > 0 ? ppiY / 72.0 : 1.0;
  }

  PrintJob& job_;
  wxString face_;
  double fontScale_ = 1.0;
  int error_ = 0;
  std::unique_ptr<RecordingCanvas> record_;
};

// The paper of a page format in points, the whole sheet as the page.
PrintRect PaperPoints(const wxPageSetupDialogData& format) {
  wxSize mm = format.GetPaperSize();
  if (mm.x <= 0 || mm.y <= 0) mm = wxSize(210, 297);
  if (format.GetPrintData().GetOrientation() == wxLANDSCAPE) std::swap(mm.x, mm.y);
  return {0, 0, mm.y * 72 / 25.4, mm.x * 72 / 25.4};
}
}  // namespace

TermPrinting::TermPrinting(wxWindow* parent, TermSession& session, const wxFont& termFont)
    : parent_(parent), session_(session), termFont_(termFont) {
  // The session's defaults, kept for the run.
  pageFormat_.GetPrintData().SetPaperId(wxPAPER_A4);
  pageFormat_.SetPaperSize(wxPAPER_A4);
}

TermPrinting::~TermPrinting() = default;

wxString TermPrinting::PrintFace() const {
  const wxString named = wxString::FromUTF8(MacRomanToUtf8(GetItem(session_.settings().globalList, kPrintFontItem)));
  if (!named.empty() && wxFontEnumerator::IsValidFacename(named)) return named;
  return termFont_.IsOk() ? termFont_.GetFaceName() : wxString();
}

void TermPrinting::pageSetup() {
  wxPageSetupDialog dialog(parent_, &pageFormat_);
  if (dialog.ShowModal() == wxID_OK) pageFormat_ = dialog.GetPageSetupDialogData();
}

std::unique_ptr<PrintJob> TermPrinting::MakeJob() const {
  PrintSelection selection = SelectedLines(session_.scrollback(), session_.ScreenRows());
  if (selection.lines.empty()) return nullptr;
  const std::string header = PrintHeaderText(session_.settings().currentEntryName, std::time(nullptr));
  return std::make_unique<PrintJob>(std::move(selection), PrintSettingsFrom(session_.settings().prefs), header);
}

int TermPrinting::Run(wxPrinterBase& printer, bool prompt, PrintJob& job) {
  TermPrintout printout(job, PrintFace());
  const bool printed = printer.Print(parent_, &printout, prompt);
  if (printout.error() != 0) return printout.error();
  if (!printed) return wxPrinterBase::GetLastError() == wxPRINTER_CANCELLED ? kUserCancelled : -1;
  return 0;
}

void TermPrinting::printSelection() {
  std::unique_ptr<PrintJob> job = MakeJob();
  if (!job) return;
  // Margins that leave no room on the kept paper are refused before the
  // dialog (the printer's own page is checked again while laying out).
  {
    wxMemoryDC dc;
    wxBitmap bitmap(8, 8);
    dc.SelectObject(bitmap);
    const double scale = std::max(1, dc.GetPPI().y) / 72.0;
    dc.SetUserScale(scale, scale);
    const wxString face = PrintFace();
    DcPrintCanvas measure(dc, face, 1.0);
    RecordingCanvas dry([&measure](int size, bool bold) { return measure.SetFont(size, bold); });
    const PrintRect paper = PaperPoints(pageFormat_);
    PrintJob check = *job;
    if (check.printDocument(dry, paper, paper) == kPrintNoRoomErr) {
      session_.reportError(0, kNoRoomText);
      return;
    }
  }
  wxPrintDialogData data(pageFormat_.GetPrintData());
  data.SetMinPage(1);
  data.SetMaxPage(9999);
  data.SetFromPage(1);
  data.SetToPage(9999);
  wxPrinter printer(&data);
  const int err = Run(printer, true, *job);
  if (err == kPrintNoRoomErr) {
    session_.reportError(0, kNoRoomText);
  } else if (err != 0 && err != kUserCancelled) {
    session_.reportError(err, "printing the selection");
  }
}

int TermPrinting::PrintToFile(const std::string& path) {
  std::unique_ptr<PrintJob> job = MakeJob();
  if (!job) return kUserCancelled;
  wxPrintData print = pageFormat_.GetPrintData();
  print.SetFilename(wxString::FromUTF8(path));
  print.SetPrintMode(wxPRINT_MODE_FILE);
  // The printout on a PostScript context, the way a printer runs it.
  wxPostScriptDC dc(print);
  if (!dc.IsOk()) return -1;
  TermPrintout printout(*job, PrintFace());
  const int ppi = dc.GetResolution();
  printout.SetPPIPrinter(ppi, ppi);
  printout.SetPPIScreen(wxScreenDC().GetPPI());
  printout.SetDC(&dc);
  int w = 0, h = 0;
  dc.GetSize(&w, &h);
  printout.SetPageSizePixels(w, h);
  printout.SetPaperRectPixels(wxRect(0, 0, w, h));
  dc.GetSizeMM(&w, &h);
  printout.SetPageSizeMM(w, h);
  printout.OnPreparePrinting();
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  if (printout.error() != 0) return printout.error();
  if (maxPage == 0) return -1;
  printout.OnBeginPrinting();
  if (!printout.OnBeginDocument(1, maxPage)) return -1;
  for (int page = 1; page <= maxPage && printout.HasPage(page); ++page) {
    dc.StartPage();
    printout.OnPrintPage(page);
    dc.EndPage();
  }
  printout.OnEndDocument();
  printout.OnEndPrinting();
  return 0;
}

}  // namespace terminal

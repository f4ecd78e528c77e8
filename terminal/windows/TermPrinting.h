#pragma once
// Page setup and printing of the selected text on wx's printing: the page
// format kept for the run, the page-setup and print dialogs (GTK's print
// system: its printers, and a PDF file always), and a printout that lays
// the job out once on the printer's metrics, then draws the pages asked
// for. Printing to a PostScript file goes through the same printout
// without any dialog.

#include <wx/cmndata.h>
#include <wx/font.h>

#include <memory>
#include <string>

#include "terminal/printing/PrintJob.h"

class wxWindow;
class wxPrinterBase;

namespace terminal {

class TermSession;

class TermPrinting {
 public:
  // `termFont`: the terminal's font, used when the print font is not found.
  TermPrinting(wxWindow* parent, TermSession& session, const wxFont& termFont);
  ~TermPrinting();

  // The page format, kept for the whole run (paper and orientation).
  wxPageSetupDialogData& pageFormat() { return pageFormat_; }
  // The page-setup dialog on the kept page format.
  void pageSetup();
  // The print dialog, then the selection on the chosen printer; errors are
  // reported on the terminal. A cancelled dialog prints nothing.
  void printSelection();
  // The selection printed to a PostScript file on the kept page format,
  // without dialogs; returns 0 or the error (kPrintNoRoomErr, or 128
  // when nothing is selected).
  int PrintToFile(const std::string& path);

  // The print font's face: global list item 2 when such a font exists,
  // else the terminal's.
  wxString PrintFace() const;

 private:
  std::unique_ptr<PrintJob> MakeJob() const;
  int Run(wxPrinterBase& printer, bool prompt, PrintJob& job);

  wxWindow* parent_;
  TermSession& session_;
  const wxFont& termFont_;
  wxPageSetupDialogData pageFormat_;
};

}  // namespace terminal

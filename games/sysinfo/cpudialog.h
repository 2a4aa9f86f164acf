// The CPU information dialog (command 3039): the processor's summary, its
// caches and the bit list of the CPUID feature words under a heading that
// names the register group of the focused line. From it the user jumps
// between groups, sees the highest CPUID levels and saves everything as a
// text report. Modal; it keeps nothing once closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/controls/listbox.h"
#include "ui/controls/statictext.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

// The dialog's commands.
enum : uint32_t {
  cmCpuLevels = 17045,      // the highest CPUID levels
  cmCpuSaveReport = 17072,  // the report saved to a file
  cmCpuPrevGroup = 63301,   // the previous and the next register group
  cmCpuNextGroup = 63302,
};

// The heading over the list: its text on one line, "~" switching between
// its two colours (the dialog's 6 and 2).
class TCpuGroupHeading : public TStaticText {
 public:
  using TStaticText::TStaticText;
  void Draw() override;
  TPalette GetPalette() override;
};

// The bit list; its heading (nil: none) follows the focus.
class TCpuFeatureList : public TListBox {
 public:
  TCpuGroupHeading* Heading = nullptr;

  TCpuFeatureList(const TRect& Bounds, int32_t ANumCols, TScrollBar* AScrollBar, TCpuGroupHeading* AHeading);
  // The list's own keys and mouse, then the group moves, the levels box
  // and the report.
  void HandleEvent(TEvent& E) override;
  // The heading becomes "[" + the focused group's header line + "]",
  // centred in the dialog, at most 50 columns wide.
  void FocusItem(int32_t Item) override;

 private:
  void MoveToGroup(bool Forward);
  void ShowLevels();
};

class TCpuInfoDialog : public TDialog {
 public:
  TStaticText* Summary = nullptr;
  TStaticText* Caches1 = nullptr;
  TStaticText* Caches2 = nullptr;
  TCpuFeatureList* List = nullptr;

  using TDialog::TDialog;
  // The list's commands select the list first, so that they reach it.
  void HandleEvent(TEvent& E) override;
};

// The dialog on the desktop; without CPUID (or with a zero signature) the
// error box of text 477 instead.
void CpuInfoDialog();

// The text of the report as it is saved: its header line with the date
// and time, the summary, the two cache blocks and the list's lines, every
// line ended by CR LF.
std::string CpuReportText(TCollection* Lines);

// The report: the file dialog asks for a name; an existing file is
// replaced only after its question. The whole text is written to a new
// file that then replaces the name (a link is replaced, not followed);
// on a failure the box of text 14 tells and the old file stays.
void SaveCpuReport(TCollection* Lines);

}  // namespace qor

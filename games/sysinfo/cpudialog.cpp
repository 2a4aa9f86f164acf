/*
 * Shows what the processor detection found in a dialog and saves the same facts as a text report.
 * CpuInfoDialog detects first, because the texts and feature lines are made from the results. The
 * buttons send commands; the dialog selects its list when one arrives, and the list does the work:
 * it moves by group, shows the CPUID levels or saves the report. One collection of lines serves
 * both the list and the report. It is laid out in groups of kCpuGroupLines lines, the first line
 * of a group being its header.
 */
#include "games/sysinfo/cpudialog.h"

#include <algorithm>
#include <span>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "core/strings.h"
#include "games/sysinfo/cpuinfo.h"
#include "platform/clock.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/files/filedialog.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"

namespace qor {

namespace {

// Numbers of language texts, looked up with GetString or handed to the boxes that take a number.
enum : int32_t {
  kFileExistsText = 42,
  kLiftButtonText = 34,
  kPrevGroupText = 36,
  kNextGroupText = 79,
  kOKText = 77,
  kWriteErrorText = 14,
  kReportLabelText = 311,
  kNoCpuidText = 477,
  kLevelsText = 482,
  kTitleText = 1094,
  kReportTitleText = 1226,
  kReportButtonText = 1227,
};

constexpr uint16_t hcCpuInfo = 16590;
constexpr uint8_t kReportHistory = 192;
constexpr uint32_t kReportDialogOptions = fdOKButton | fdHelpButton;  // 0x11
constexpr uint32_t kOverwriteBox = kBoxQuery | 0x200 | 0x800 | 0x10000;  // Yes, No, Cancel
constexpr uint32_t kLiftButton = 0x20000;  // the box's extra button: command 14
constexpr uint32_t cmDirChanged = 169;     // the panels read their directories again
// The width of the heading's first bounds, columns 4 to 54; a longer header line is cut there.
constexpr int32_t kMaxHeadingWidth = 50;
constexpr uint32_t kMsrBit = 0x20;  // feature word 0: model-specific registers
constexpr uint32_t kTscBit = 0x10;  // leaf 1 EDX: the time-stamp counter

// A block of the dialog's text as report lines: every line break that a
// blank follows ends a line, and the break at the block's end ends its
// last line; an empty line follows the block.
std::string ReportBlock(std::string_view Block) {
  // The blank goes with its break: "A\r B\r" becomes "A\r\nB\r" and then loses the last "\r". A
  // break that no blank follows stays a bare "\r".
  std::string s(Block);
  ReplaceAllAnsi("\r ", "\r\n", s);
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s + "\r\n\r\n";
}

// The summary with the blanks at its ends cut and every run of blanks made
// one.
std::string ReportSummary(std::string_view Summary) {
  std::string s;
  // Squeezing has to come before ReportBlock, which removes just one blank after a break; "\r   B"
  // would otherwise keep two blanks in front of B.
  ChangeTextCase(s, TrimView(Summary), 1, 0, kCaseSqueezeSpaces, false);
  return ReportBlock(s);
}

}  // namespace

// ---- The heading ----------------------------------------------------------

void TCpuGroupHeading::Draw() {
  // The low byte is the normal colour and the high byte the one between "~" marks; through
  // GetPalette they lead to entries 6 and 2 of the owner's palette.
  const uint16_t colors = GetColor(0x0201);
  TDrawBuffer b;
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
  MoveCStr(b.Data(), GetText().view(), colors);
  WriteLine(0, 0, Size.X, 1, b.Data());
}

TPalette TCpuGroupHeading::GetPalette() { return std::string_view("\x06\x02"); }

// ---- The list -------------------------------------------------------------

TCpuFeatureList::TCpuFeatureList(const TRect& Bounds, int32_t ANumCols, TScrollBar* AScrollBar,
                                 TCpuGroupHeading* AHeading)
    : TListBox(Bounds, ANumCols, AScrollBar), Heading(AHeading) {}

void TCpuFeatureList::FocusItem(int32_t Item) {
  TListBox::FocusItem(Item);
  if (!Heading || !List) return;
  // With no group at all there is no header line: the heading stays.
  const int32_t header = Item / kCpuGroupLines * kCpuGroupLines;
  if (header < 0 || header >= List->Count) return;
  const String text = "~[~" + std::string(PStrView(static_cast<PString>(List->At(header)))) + "~]~";
  // Moves within one group end here, so the heading is replaced only when its text changes.
  if (text == Heading->GetText()) return;
  DisposeStr(Heading->Text);
  Heading->Text = NewStr(text.view());
  const int32_t width = std::min(CStrLen(text.view()), kMaxHeadingWidth);
  // In the dialog's 72 columns a heading 20 wide starts at column 26, the widest, 50, at column
  // 11.
  const int32_t left = Heading->Owner ? (Heading->Owner->Size.X - width) / 2 : Heading->Origin.X;
  TRect r(left, Heading->Origin.Y, left + width, Heading->Origin.Y + 1);
  Heading->Locate(r);
  Heading->DrawView();
}

// Goes to the header line of the next or previous group, wherever in the group the focus was, and
// wraps at both ends.
void TCpuFeatureList::MoveToGroup(bool Forward) {
  if (Range <= 0) return;
  const int32_t group = Focused / kCpuGroupLines;
  int32_t n;
  if (Forward) {
    n = (group + 1) * kCpuGroupLines;
    if (n >= Range) n = 0;
  } else {
    n = (group - 1) * kCpuGroupLines;
    // The added 1 lets a last group that is one line short count as whole. With groups of 10 lines
    // and a Range of 29, (30 / 10 - 1) * 10 gives 20; without it the result would be 10 and the
    // last group would be missed.
    if (n < 0) n = ((Range + 1) / kCpuGroupLines - 1) * kCpuGroupLines;
  }
  FocusItem(n);
  UpdateWindowCounter(false);
  DrawView();
}

// The box returns after each lift to show the new levels. Any answer but the extra button ends the
// loop, and once MaxBasicLeaf is 3 or more that button is no longer offered.
void TCpuFeatureList::ShowLevels() {
  auto* dialog = dynamic_cast<TCpuInfoDialog*>(Owner);
  for (;;) {
    const String mystery = CpuMysteryString();
    // Model-specific registers can be reached only at privilege level 0 and on a processor that
    // has them, so the lift is offered only when both hold.
    const bool canLift = MaxBasicLeaf < 3 && CpuPrivilegeLevel() == 0 && CpuidPresent() &&
                         (CpuFeatureWords[0] & kMsrBit);
    // Formatted here, so that the box is sized to the lines it shows and
    // the register bytes are never taken for conversions.
    String text;
    FormatStr(text,
              "\x03Maximal supported CPUID level is 0x%X.\r\x03Maximal CPUID extended level is 0x%X.\r"
              "\x03Mystery level returns string \"%s\".",
              {MaxBasicLeaf, MaxExtLeaf, mystery});
    if (canLift) BoxState.ExtraButtonTitle = kLiftButtonText;
    const uint32_t answer =
        MessageBox(text.view(), std::span<const FmtArg>(), kInformationOK | (canLift ? kLiftButton : 0));
    if (answer != kCmDefault || !canLift) return;
    // The order counts: detection must run again after the lift, and the texts and lines below are
    // made from its new results.
    LiftCpuidLimit();
    CpuDetect();
    ReadCacheSizes();
    if (dialog) {
      if (dialog->Summary) dialog->Summary->SetText(CpuSummaryText().view());
      if (dialog->Caches1) dialog->Caches1->SetText(CacheText(false).view());
      if (dialog->Caches2) dialog->Caches2->SetText(CacheText(true).view());
    }
    // The same collection is refilled, so a report saved later has the new lines.
    FillCpuFeatureList(List);
    DrawView();
  }
}

void TCpuFeatureList::HandleEvent(TEvent& E) {
  TListBox::HandleEvent(E);
  if (E.What != evCommand) return;
  switch (E.Message.Command) {
    case cmCpuPrevGroup:
    case cmCpuNextGroup:
      MoveToGroup(E.Message.Command == cmCpuNextGroup);
      ClearEvent(E);
      break;
    case cmCpuLevels:
      ClearEvent(E);
      ShowLevels();
      break;
    case cmCpuSaveReport:
      ClearEvent(E);
      SaveCpuReport(List);
      break;
    default:
      break;
  }
}

// ---- The dialog -----------------------------------------------------------

void TCpuInfoDialog::HandleEvent(TEvent& E) {
  // A command goes to the selected view, which may be a button. Selecting the list first lets
  // TDialog::HandleEvent deliver these four to TCpuFeatureList::HandleEvent.
  if (E.What == evCommand && List) {
    switch (E.Message.Command) {
      case cmCpuPrevGroup:
      case cmCpuNextGroup:
      case cmCpuSaveReport:
      case cmCpuLevels:
        List->Select();
        break;
      default:
        break;
    }
  }
  TDialog::HandleEvent(E);
}

void CpuInfoDialog() {
  CpuDetect();
  if (!HasCpuidSignature()) {
    ErrorBoxLng(kNoCpuidText);
    return;
  }
  auto* d = new TCpuInfoDialog(TRect(1, 1, 73, 23), GetString(kTitleText).view());
  d->Options |= ofCentered;
  d->HelpCtx = hcCpuInfo;
  // The clock is measured each time the dialog opens; without a counter
  // the last value stays.
  ReadCacheSizes();
  if (CpuRecord.FeatureEdx & kTscBit) CpuMhz = MeasureCpuMhz();

  auto framed = [](TView* V) {
    V->Options |= ofFramed;
    return V;
  };
  d->Summary = new TStaticText(TRect(3, 2, 69, 5), CpuSummaryText().view());
  d->Insert(framed(d->Summary));
  d->Caches1 = new TStaticText(TRect(3, 6, 69, 8), CacheText(false).view());
  d->Insert(framed(d->Caches1));
  // Lies over the right part of Caches1 and inside its frame, so it gets no frame of its own and
  // is inserted later, to stay on top.
  d->Caches2 = new TStaticText(TRect(34, 6, 69, 8), CacheText(true).view());
  d->Insert(d->Caches2);
  // An empty text that only supplies the frame around the list and its scroll bar, which together
  // fill the same bounds.
  d->Insert(framed(new TStaticText(TRect(3, 9, 69, 18), "")));
  auto* lines = new TAppendStringCollection(kCpuFeatureLineCount, 10);
  FillCpuFeatureList(lines);
  // Row 8 is the upper border of that frame, so the heading sits in the border line.
  auto* heading = new TCpuGroupHeading(TRect(4, 8, 54, 9), "");
  d->Insert(heading);
  auto* bar = new TScrollBar(TRect(68, 9, 69, 18));
  d->Insert(bar);
  d->List = new TCpuFeatureList(TRect(3, 9, 68, 18), 1, bar, heading);
  d->Insert(d->List);
  d->List->NewList(lines);
  // Gives the empty heading its first text. The list must have its lines by now, and the heading
  // must be in the dialog to be centred.
  d->List->FocusItem(0);
  d->Insert(new TButton(TRect(1, 19, 16, 21), GetString(kReportButtonText).view(), cmCpuSaveReport, 0));
  d->Insert(new TButton(TRect(16, 19, 30, 21), GetString(kLevelsText).view(), cmCpuLevels, 0));
  // ofCenterX sets the column; the bounds count only for the width of 12 and the rows.
  auto* ok = new TButton(TRect(0, 19, 12, 21), GetString(kOKText).view(), cmOK, bfDefault);
  ok->Options |= ofCenterX;
  d->Insert(ok);
  d->Insert(new TButton(TRect(42, 19, 56, 21), GetString(kPrevGroupText).view(), cmCpuPrevGroup, 0));
  d->Insert(new TButton(TRect(56, 19, 70, 21), GetString(kNextGroupText).view(), cmCpuNextGroup, 0));
  // Comes after the inserts, so the dialog opens with the list selected and the arrow keys move
  // through the features.
  d->List->Select();
  // The list box owns the lines: they go with the dialog.
  ExecDialogWithData(d, nullptr);
}

// ---- The report -----------------------------------------------------------

std::string CpuReportText(TCollection* Lines) {
  const os::LocalDateTime now = os::Clock().Now();
  String date, time;
  FormatDateStr(now.Day, now.Month, now.Year, date);
  FormatTimeStr(false, now.Hour, now.Minute, now.Second, time);
  std::string s = "CPU report, created by Qorvanellis's Dos Tessaroth, " + date.str() + ", " + time.str() + "\r\n\r\n";
  s += ReportSummary(CpuSummaryText().view());
  const String first = CacheText(false), second = CacheText(true);
  // Each cache text loses its first character. An empty one is taken from 0, since a substr that
  // starts past the end throws.
  s += ReportBlock(first.view().substr(first.empty() ? 0 : 1));
  s += ReportBlock(second.view().substr(second.empty() ? 0 : 1));
  if (Lines)
    for (int32_t i = 0; i < Lines->Count; ++i) {
      s += PStrView(static_cast<PString>(Lines->At(i)));
      s += "\r\n";
    }
  return s;
}

void SaveCpuReport(TCollection* Lines) {
  // The label's first letter is its hot key.
  String label = "~" + GetString(kReportLabelText).str();
  // Position 2 is just behind the first letter: "~Report" becomes "~R~eport".
  label.insert(2, "~");
  const String name = ExecFileDialog("*.*;*", GetString(kReportTitleText).view(), label.view(), kReportDialogOptions,
                                     kReportHistory);
  if (name.empty()) return;
  if (FileExists(name.view())) {
    const String question = GetString(kFileExistsText).str() + "\r";
    // No and Cancel both give up the whole save; the name is not asked for again.
    if (MessageBox(question.view(), {name}, kOverwriteBox) != kCmYes) return;
  }
  if (!ReplaceFileContents(name.view(), CpuReportText(Lines))) {
    MessageBoxLng(kWriteErrorText, {name}, kErrorOK);
    return;
  }
  // Reached only after a successful write, as the new file may lie in a directory that a panel
  // shows.
  AppMessage(evCommand, cmDirChanged, nullptr);
}

}  // namespace qor

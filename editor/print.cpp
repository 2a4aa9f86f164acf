// Printing (editor/print.h). The print file holds every line followed by
// CR LF and a form feed after the last; since the host's printing reads
// UTF-8, a line goes in as the UTF-8 form of its display text (a UTF-8
// text as its own bytes). A line longer than a printed line goes on over
// further printed lines, so nothing of it is lost on paper.
#include "editor/print.h"

#include <algorithm>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/timers.h"
#include "editor/editor.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "ui/boxes/msgbox.h"
#include "ui/boxes/statusbox.h"
#include "ui/views/callbackview.h"
#include "ui/views/framework.h"
#include "ui/views/operations.h"
#include "ui/views/views.h"

namespace qor {
namespace {

enum : int32_t {
  kTxtCannotWrite = 14,
  kTxtPrintFirstLine = 508,
  kTxtPrintTitle = 509,
  kTxtPrintQuestion = 510,
  kTxtPrintProgress = 511,
  kTxtNothingToPrint = 512,
};
constexpr uint32_t cmPrintFile = 3056;
constexpr int32_t kBarCells = 25;
// The characters of a printed line: with its CR LF it fits 255.
constexpr std::size_t kPrintedLine = 253;
// The box and the break check follow the work this often (and at the
// first and the last line), so a long text is written at the speed of
// its file.
constexpr int32_t kProgressMs = 50;
constexpr uint32_t kPrintBuffer = 32768;

void AppendPrinted(std::string& Out, std::string_view Piece, bool Utf8) {
  if (Utf8)
    Out.append(Piece);
  else
    for (unsigned char c : Piece) os::AppendUtf8(Out, os::Cp866ToUnicode(c));
  Out += "\r\n";
}

// Line as printed lines of at most kPrintedLine characters each.
std::string PrintedLines(std::string_view Line, bool Utf8) {
  std::string out;
  if (Line.empty()) {
    out = "\r\n";
    return out;
  }
  std::size_t at = 0;
  while (at < Line.size()) {
    std::size_t end = at;
    if (Utf8) {
      for (std::size_t n = 0; n < kPrintedLine && end < Line.size(); ++n) os::DecodeUtf8(Line, end);
    } else {
      end = std::min(Line.size(), at + kPrintedLine);
    }
    AppendPrinted(out, Line.substr(at, end - at), Utf8);
    at = end;
  }
  return out;
}

// The watch list waits and the editor's window stays while the print
// file is written.
struct TPrintRun {
  TOperationGuard Guard;
  explicit TPrintRun(TEditor& E) : Guard({E.Owner ? static_cast<TView*>(E.Owner) : &E}) { EnterWatchCheck(); }
  ~TPrintRun() { LeaveWatchCheck(); }
  TPrintRun(const TPrintRun&) = delete;
  TPrintRun& operator=(const TPrintRun&) = delete;
};

}  // namespace

std::string PrintProgressBar(int32_t Done, int32_t Total) {
  const int64_t full = Total > 0 ? std::clamp<int64_t>(int64_t{Done} * kBarCells / Total, 0, kBarCells) : kBarCells;
  std::string bar(static_cast<std::size_t>(full), '\xDB');
  bar.append(static_cast<std::size_t>(kBarCells - full), '\xB1');
  return bar;
}

void PrintText(TEditor& E, bool BlockOnly) {
  E.SetCurrentLine(-1);
  const bool useBlock = BlockOnly && E.IsBlockMarked() && E.BlockVisible;
  Owned<TStreamList> copy(useBlock ? E.GetBlock(nullptr) : nullptr);
  const int32_t count = useBlock ? (copy ? copy->Count : 0) : E.LineCount();
  if (count <= 0) {
    ErrorBoxLng(kTxtNothingToPrint);
    return;
  }
  if (ShowMessageBox(LangText(kTxtPrintQuestion).view(), {count}, 0xA03) != kCmYes) return;

  String name;
  if (!UniqueFileName(true, "PRN", nullptr, name)) {
    MessageBoxLng(kTxtCannotWrite, {name.view()}, 0x401);
    return;
  }
  Owned<TBufFileStream> file(new TBufFileStream(name.view(), stCreate, kPrintBuffer));
  if (file->Status != stOk) {
    file.reset();
    MessageBoxLng(kTxtCannotWrite, {name.view()}, 0x401);
    return;
  }

  TPrintRun run(E);
  Owned<TStatusBox> box(new TStatusBox(TRect(0, 0, 29, 9), false));
  box->Title = LangText(kTxtPrintTitle);
  box->SetLine(0, LangText(kTxtPrintFirstLine).view());
  if (Framework.Desktop) Framework.Desktop->Insert(box.get());
  auto takeBox = [&] {
    if (box->Owner) box->Owner->Delete(box.get());
  };

  const bool utf8 = E.Converter && E.Converter->CodePage == kCpUtf8;
  TEventTimer progress;
  for (int32_t i = 1; i <= count; ++i) {
    const std::string line = useBlock ? copy->GetStr(i - 1) : E.GetLineText(i - 1);
    const std::string printed = PrintedLines(line, utf8);
    file->Write(printed.data(), printed.size());
    if (i != 1 && i != count && !TimerExpired(progress)) continue;
    NewTimer(progress, kProgressMs);
    box->SetLine(1, PrintProgressBar(i, count));
    String text;
    FormatStr(text, LangText(kTxtPrintProgress).view(), {i, count});
    box->SetLine(2, text.view());
    uint8_t cancelled = 0;
    if (box->Owner) CheckBreakView(box.get(), cancelled, nullptr);
    if (os::CtrlBreakFlag) {
      os::CtrlBreakFlag = 0;
      cancelled = 1;
    }
    if (cancelled || UserAbort) {
      // The partial file stays; nothing goes to the printer.
      file.reset();
      takeBox();
      return;
    }
  }
  file->Write("\x0C", 1);
  file->Flush();
  const bool written = file->Status == stOk;
  file.reset();
  takeBox();
  box.reset();
  // A file the disk could not take whole is not printed.
  if (!written) {
    MessageBoxLng(kTxtCannotWrite, {name.view()}, 0x401);
    return;
  }
  if (Framework.Application) Message(Framework.Application, evCommand, cmPrintFile, &name);
}

void RunPrintCommand(TEditor& E, uint32_t Command, TEvent&) { PrintText(E, Command == 3075); }

}  // namespace qor

// Printing (editor/print.h). The print file holds every line followed by
// CR LF and a form feed after the last; since the host's printing reads
// UTF-8, a line goes in as the UTF-8 form of its display text (a UTF-8
// text as its own bytes). A line longer than a printed line goes on over
// further printed lines, so nothing of it is lost on paper.
#include "editor/print.h"

#include <algorithm>
#include <array>
#include <cstring>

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
// The text goes to the file in pieces of this size.
constexpr std::size_t kPrintChunk = 1 << 18;
// The clock is looked at every so many lines.
constexpr int32_t kLinesPerLook = 64;

// The UTF-8 form of every code page 866 byte.
struct TUtf8Forms {
  std::array<std::array<char, 4>, 256> Bytes{};
  std::array<uint8_t, 256> Length{};
  TUtf8Forms() {
    for (int b = 0; b < 256; ++b)
      Length[static_cast<std::size_t>(b)] = static_cast<uint8_t>(
          os::EncodeUtf8(os::Cp866ToUnicode(static_cast<uint8_t>(b)), Bytes[static_cast<std::size_t>(b)].data()));
  }
};
const TUtf8Forms& Utf8Forms() {
  static const TUtf8Forms forms;
  return forms;
}

void AppendPrinted(std::string& Out, std::string_view Piece, bool Utf8) {
  if (Utf8) {
    Out.append(Piece);
  } else {
    const TUtf8Forms& f = Utf8Forms();
    std::size_t plain = 0;
    for (std::size_t i = 0; i < Piece.size(); ++i) {
      // Eight bytes of plain ASCII at a time.
      while (i + 8 <= Piece.size()) {
        uint64_t word = 0;
        std::memcpy(&word, Piece.data() + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
      }
      if (i >= Piece.size()) break;
      const auto b = static_cast<uint8_t>(Piece[i]);
      if (b < 0x80) continue;
      Out.append(Piece.substr(plain, i - plain));
      Out.append(f.Bytes[b].data(), f.Length[b]);
      plain = i + 1;
    }
    Out.append(Piece.substr(plain));
  }
  Out += "\r\n";
}

// Line as printed lines of at most kPrintedLine characters each, appended
// to Out.
void AppendPrintedLines(std::string& Out, std::string_view Line, bool Utf8) {
  if (Line.empty()) {
    Out += "\r\n";
    return;
  }
  std::size_t at = 0;
  while (at < Line.size()) {
    std::size_t end = at;
    if (Utf8) {
      for (std::size_t n = 0; n < kPrintedLine && end < Line.size(); ++n) os::DecodeUtf8(Line, end);
    } else {
      end = std::min(Line.size(), at + kPrintedLine);
    }
    AppendPrinted(Out, Line.substr(at, end - at), Utf8);
    at = end;
  }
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
  std::string out;
  out.reserve(kPrintChunk + 4096);
  // Where the stored form is the display form, the lines are read in place.
  const bool inPlace = !useBlock && E.Lines &&
                       (!E.Converter || (!E.Converter->Loaded && E.Converter->CodePage != kCpWin &&
                                         E.Converter->CodePage != kCpKoi));
  for (int32_t i = 1; i <= count; ++i) {
    const std::string_view stored = inPlace ? E.Lines->ItemView(i - 1) : std::string_view();
    if (!stored.empty())
      AppendPrintedLines(out, stored, utf8);
    else
      AppendPrintedLines(out, useBlock ? copy->GetStr(i - 1) : E.GetLineText(i - 1), utf8);
    if (out.size() >= kPrintChunk) {
      file->Write(out.data(), out.size());
      out.clear();
    }
    if (i != 1 && i != count && (i % kLinesPerLook != 0 || !TimerExpired(progress))) continue;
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
      file->Write(out.data(), out.size());
      file.reset();
      takeBox();
      return;
    }
  }
  out += '\x0C';
  file->Write(out.data(), out.size());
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

#include "ui/boxes/msgbox.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "core/langtext.h"
#include "core/progutil.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "platform/stdcon.h"
#include "ui/controls/buttons.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/sitems.h"
#include "ui/controls/statictext.h"
#include "ui/controls/textlines.h"
#include "ui/dialogs/animated.h"
#include "ui/keys/keyconv.h"
#include "ui/lists/scrollbars.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

TBoxState BoxState;

namespace {

// A raw text's widest line (a line counts at most 70 columns) and its line
// breaks.
struct TTextMeasure {
  int32_t Width = 0;
  int32_t Breaks = 0;
};

constexpr int32_t kMaxMeasuredLine = 70;
constexpr int32_t kMinTextWidth = 36;
constexpr int32_t kColumnsPerButton = 13;

TTextMeasure Measure(std::string_view Text) {
  TTextMeasure m;
  int32_t line = 0;
  for (char c : Text) {
    const auto b = static_cast<uint8_t>(c);
    if (b == '\r') {
      m.Width = std::max(m.Width, line);
      line = 0;
      ++m.Breaks;
    } else if (b > 31 && line < kMaxMeasuredLine) {
      ++line;
    }
  }
  m.Width = std::max(m.Width, line);
  return m;
}

// The buttons the option word names (bits 8-27 counted).
int32_t ButtonCount(uint32_t Options) { return std::popcount(Options & 0x0FFFFF00u); }

bool HaveDesktopAndApplication() { return Framework.Desktop && Framework.Application; }

TPoint DesktopSize() {
  if (Framework.Desktop) return Framework.Desktop->Size;
  return {ScreenWidth, ScreenHeight};
}

// W x H centred on the desktop, halves rounded toward zero.
TRect Centred(int32_t W, int32_t H) {
  const TPoint d = DesktopSize();
  const int32_t x = (d.X - W) / 2, y = (d.Y - H) / 2;
  return TRect(x, y, x + W, y + H);
}

// R as it stands where it fits the desktop; a box wider or higher than the
// desktop takes the desktop's width or height from its edge, and one that
// sticks out is moved in, so that its buttons stay on the screen.
TRect FitToDesktop(TRect R) {
  const TPoint d = DesktopSize();
  auto fit = [](int32_t& A, int32_t& B, int32_t Limit) {
    if (Limit <= 0) return;
    if (B - A > Limit) {
      A = 0;
      B = Limit;
    } else if (A < 0) {
      B -= A;
      A = 0;
    } else if (B > Limit) {
      A -= B - Limit;
      B = Limit;
    }
  };
  fit(R.A.X, R.B.X, d.X);
  fit(R.A.Y, R.B.Y, d.Y);
  return R;
}

// A rectangle never turned inside out by a small box.
TRect Ordered(int32_t AX, int32_t AY, int32_t BX, int32_t BY) {
  return TRect(AX, AY, std::max(AX, BX), std::max(AY, BY));
}

struct TButtonSpec {
  String Title;
  uint32_t Command = 0;
  int32_t Width = 0;
  uint8_t Flags = 0;
};

uint16_t HintOfCommand(uint32_t Command) {
  switch (Command) {
    case cmYes: return kButtonHintFirst;
    case cmNo: return kButtonHintFirst + 1;
    case cmOK: return kButtonHintFirst + 2;
    case cmCancel: return kButtonHintFirst + 3;
    default: return 0;
  }
}

TButtonSpec BoxButton(std::string_view Title, uint32_t Command) {
  return {String(Title), Command, std::max(10, HotKeyTextLength(Title) + 4), 0};
}

// The buttons of the option word, left to right in bit order.
std::vector<TButtonSpec> BoxButtons(uint32_t Options) {
  std::vector<TButtonSpec> out;
  for (int i = 0; i < kBoxButtonCount; ++i) {
    if (!(Options & (kBoxFirstButton << i))) continue;
    const int32_t title = i < kBoxButtonCount - 1 ? kFirstButtonText + i : BoxState.ExtraButtonTitle;
    out.push_back(BoxButton(LangText(title).view(), static_cast<uint32_t>(kBoxButtonCommands[i])));
  }
  return out;
}

// The buttons inserted left to right on rows Row and Row + 1 of Box, the
// first at column X, Gap columns apart. A row that would leave the box
// starts at column 1, loses its gaps and, if it must, narrows its buttons
// evenly, so that every button stays inside the frame.
void InsertButtonRow(TGroup* Box, std::vector<TButtonSpec> Buttons, int32_t X, int32_t Gap, int32_t Row) {
  if (Buttons.empty()) return;
  const int32_t n = static_cast<int32_t>(Buttons.size());
  auto total = [&] {
    int32_t t = Gap * (n - 1);
    for (const TButtonSpec& b : Buttons) t += b.Width;
    return t;
  };
  const int32_t inside = std::max(1, Box->Size.X - 2);
  if (X < 1 || X + total() > Box->Size.X - 1) {
    if (total() > inside) Gap = 0;
    if (total() > inside)
      for (TButtonSpec& b : Buttons) b.Width = std::max(1, inside / n);
    X = std::max(1, (Box->Size.X - total()) / 2);
  }
  for (const TButtonSpec& b : Buttons) {
    auto* button = new TButton(TRect(X, Row, X + b.Width, Row + 2), b.Title.view(), b.Command, b.Flags);
    button->HintCtx = HintOfCommand(b.Command);
    Box->Insert(button);
    X += b.Width + Gap;
  }
}

// The selection steps of a box: backwards, forwards and backwards again,
// once more backwards with the 0x20000 button.
void SelectFirstFocus(TGroup* Box, bool ExtraStep) {
  Box->SelectNext(false);
  Box->SelectNext(true);
  Box->SelectNext(false);
  if (ExtraStep) Box->SelectNext(false);
}

constexpr uint32_t kExtraButtonBit = 0x20000;

uint16_t BoxHelpContext(uint32_t Options) {
  const uint32_t kind = Options & kBoxKindMask;
  if (kind == kBoxAbout) return hcAboutBox;
  if (kind == kBoxPlain) return 0;
  if (Options & 0x8000) return hcBoxAll;
  if (Options & 0x4200) return Options & 0x10000 ? hcBoxYesCancel : hcBoxYes;
  return static_cast<uint16_t>(hcBoxKind0 + kind);
}

// The log line of a box that was shown.
void LogBox(std::string_view Text, uint32_t Options) {
  if (!(LogEnable & 1)) return;
  static constexpr char kLetters[] = {'W', 'E', 'I', 'C', 'Q', ' ', ' ', ' '};
  static constexpr uint16_t kClasses[] = {4, 2, 0x10, 8, 0x20, 0x80, 0x80, 0x80};
  const uint32_t low = Options & 0xFF;
  if (low == kBoxPlain) return;
  const char letter = low < 8 ? kLetters[low] : ' ';
  const uint16_t cls = low < 8 ? kClasses[low] : 0x80;
  if ((Options & kBoxKindMask) == kBoxAbout) {
    LogWriteClass(kBannerLine, cls);
    return;
  }
  std::string line{letter, '.', ' '};
  for (char c : Text) {
    if (c == '\x03') continue;
    line += c == '\r' ? ' ' : c;
  }
  LogWriteClass(line, cls);
}

// Without a desktop or an application: the text on standard output, CR as
// a line break and the other control characters dropped, and a pause for
// reading it when a person may be reading it.
constexpr int64_t kConsoleBoxPauseMs = 3000;

void ConsoleMessageBox(std::string_view Text) {
  std::string out = "Messagebox(): \n";
  for (char c : Text) {
    const auto b = static_cast<uint8_t>(c);
    if (b == '\r') out += '\n';
    else if (b >= 32 && b != 0x7F) out += c;
  }
  os::StdOutLine(out);
  std::fflush(stdout);
  if (os::StdOutIsTerminal()) os::Clock().Sleep(kConsoleBoxPauseMs);
}

// Runs Box, the desktop unlocked one level meanwhile when it is locked;
// frees it.
uint32_t RunBox(TGroup* Box, uint32_t Options) {
  if (Options & kBoxInApplication) Framework.BoxInApplication = true;
  TGroup* desk = Framework.Desktop;
  const bool relock = desk && desk->LockFlag > 0;
  if (relock) desk->Unlock();
  const uint32_t r = ExecModalView(Box);
  if (relock) desk->Lock();
  FreeObject(Box);
  return r;
}

// The plain box: a dialog in the style of the system-error box, with the
// unformatted text and the buttons of bits 0x100, 0x200 and 0x400 only.
uint32_t PlainBox(TRect R, std::string_view Text, uint32_t Options) {
  static constexpr uint32_t kCommands[] = {cmYes, cmOK, cmNo};
  R = FitToDesktop(R);
  auto* box = new TDialog(R, LangText(kPlainBoxTitleText).view());
  const int32_t w = box->Size.X, h = box->Size.Y;
  box->Insert(new TStaticText(Ordered(3, 2, w - 2, h - 3), Text));
  std::vector<TButtonSpec> buttons;
  for (int i = 0; i < 3; ++i)
    if (Options & (kBoxFirstButton << i)) buttons.push_back(BoxButton(LangText(kPlainButtonText + i).view(), kCommands[i]));
  int32_t total = 2 * (static_cast<int32_t>(buttons.size()) - 1);
  for (const TButtonSpec& b : buttons) total += b.Width;
  InsertButtonRow(box, buttons, (w - total) / 2, 2, h - 3);
  SelectFirstFocus(box, false);
  return RunBox(box, Options);
}

// The about box's list of lines in ListBounds, with its scroll bar.
void InsertAboutLines(TGroup* Box, const TRect& ListBounds, const TRect& BarBounds) {
  auto* bar = new TScrollBar(BarBounds);
  TSItem* items = nullptr;
  for (auto it = BoxState.AboutLines.rbegin(); it != BoxState.AboutLines.rend(); ++it) items = NewSItem(it->view(), items);
  Box->Insert(new TTextLineList(ListBounds, items, bar));
  Box->Insert(bar);
}

String Formatted(std::string_view Text, std::span<const FmtArg> Params) {
  String s;
  FormatStr(s, Text, Params);
  return s;
}

}  // namespace

uint32_t ExecModalView(TView* View) {
  BoxState.AboutBoxFlag = 0;
  TGroup* host = Framework.BoxInApplication || !Framework.Desktop ? Framework.Application : Framework.Desktop;
  const uint32_t r = host ? host->ExecView(View) : cmCancel;
  Framework.BoxInApplication = false;
  return r;
}

uint32_t MessageBoxBuild(TRect& R, std::string_view Text1, std::string_view Text2, uint8_t Text1Rows,
                         std::span<const FmtArg> Params1, std::span<const FmtArg> Params2, uint32_t Options) {
  const int32_t a = BoxState.AboutBoxFlag ? 1 : 0;
  const uint32_t kind = Options & kBoxKindMask;
  R = FitToDesktop(R);
  auto* box = new TAnimatedDialog(R, LangText(kBoxTitleText + static_cast<int32_t>(kind)).view());
  box->HelpCtx = BoxHelpContext(Options);
  if (kind == kBoxError) box->Palette = dpErrorDialog;
  const int32_t w = box->Size.X, h = box->Size.Y;
  if (a) {
    box->Insert(new TStaticText(TRect(2, 2, 29, 8), BoxState.AboutPicture));
    box->Insert(new TStaticText(TRect(3, 9, 29, 10), BoxState.AboutText.view()));
  }
  String shown = Formatted(Text1, Params1);
  TRect r = Text2.empty() ? Ordered(3, 2, w - 2, h - 3) : Ordered(3 + 27 * a, 2, w - 2, Text1Rows + 2 + 4 * a);
  box->Insert(new TStaticText(r, shown.view()));
  if (!Text2.empty()) {
    shown = Formatted(Text2, Params2);
    box->Insert(new TStaticText(Ordered(3, r.B.Y, w - 2, h - 3), shown.view()));
  }
  if (a) InsertAboutLines(box, TRect(1, 11, w - 2, 13), TRect(w - 2, 10, w - 1, 14));
  std::vector<TButtonSpec> buttons = BoxButtons(Options);
  int32_t total = 2 * (static_cast<int32_t>(buttons.size()) - 1);
  for (const TButtonSpec& b : buttons) total += b.Width;
  InsertButtonRow(box, buttons, (w - total) / 2, 2, h - 3);
  SelectFirstFocus(box, Options & kExtraButtonBit);
  const uint32_t result = RunBox(box, Options);
  LogBox(shown.view(), Options);
  return result;
}

uint32_t MessageBoxRect(TRect R, std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
  return MessageBoxBuild(R, Text, {}, 0, Params, {}, Options);
}

uint32_t MessageBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
  if (!HaveDesktopAndApplication()) {
    ConsoleMessageBox(Formatted(Text, Params).view());
    return cmCancel;
  }
  const TTextMeasure m = Measure(Text);
  const int32_t width = std::max(std::max(m.Width, kMinTextWidth) + 6, kColumnsPerButton * ButtonCount(Options));
  const TRect r = Centred(width, m.Breaks + 7);
  if ((Options & kBoxKindMask) == kBoxPlain) return PlainBox(r, Text, Options);
  return MessageBoxRect(r, Text, Params, Options);
}

uint32_t LogoMessageBox(std::string_view Text1, std::string_view Text2, std::span<const FmtArg> Params1,
                        std::span<const FmtArg> Params2, uint32_t Options) {
  if (!HaveDesktopAndApplication()) {
    ConsoleMessageBox(Formatted(Text1, Params1).view());
    return cmCancel;
  }
  const int32_t a = BoxState.AboutBoxFlag ? 1 : 0;
  const TTextMeasure m1 = Measure(Text1), m2 = Measure(Text2);
  const int32_t textWidth = std::max({m1.Width, m2.Width, kMinTextWidth});
  const int32_t width = std::max(textWidth + 6 + 27 * a, kColumnsPerButton * ButtonCount(Options));
  TRect r = Centred(width, m1.Breaks + m2.Breaks + 7 + 4 * a);
  return MessageBoxBuild(r, Text1, Text2, static_cast<uint8_t>(std::min(m1.Breaks, 255)), Params1, Params2, Options);
}

uint32_t MessageBoxLng(int32_t Index, std::span<const FmtArg> Params, uint32_t Options) {
  if (!HaveDesktopAndApplication()) return cmCancel;
  return MessageBox(LangText(Index).view(), Params, Options);
}

uint32_t ErrorBoxLng(int32_t Index) {
  if (!HaveDesktopAndApplication()) return cmCancel;
  String text = LangText(Index);
  if (text.empty() || text[0] != '\x03') text = String("\x03") + text;
  return MessageBox(text.view(), {}, kErrorOK);
}

uint32_t MessageBoxName(std::string_view FileName, uint32_t Options) {
  const std::string name = CutMiddleAnsi(FileName, 50);
  const FmtArg param(std::string_view{name});
  return MessageBoxLng(kNameBoxText, std::span<const FmtArg>(&param, 1), Options + 1);
}

uint32_t ErrorBox2Names(std::string_view Name1, std::string_view Name2, int32_t ErrorCode, int32_t MsgIndex) {
  std::string text = LangText(kTwoNamesText).str() + LangText(MsgIndex).str();
  text += "\r\x03" + CutMiddleAnsi(Name1, 70) + LangText(kTwoNamesToText).str();
  text += "\r\x03" + CutMiddleAnsi(Name2, 70);
  text += "\r\x03(Error: " + std::to_string(ErrorCode) + ")";
  // No parameters: a '%' in a name stays a '%'.
  return MessageBox(String(text).view(), {}, kErrorOK);
}

String FormatNameStr(std::string_view Template, std::string_view Name, int32_t MaxLen) {
  const std::string name = MaxLen == kUncut ? std::string(Name) : CutMiddleAnsi(Name, MaxLen);
  String s;
  FormatStr(s, Template, {FmtArg(std::string_view{name})});
  return s;
}

// ---- Input boxes -------------------------------------------------------------

namespace {

bool CanRunBox() { return Framework.Desktop || Framework.Application; }

// Builds and runs an input box in R: the line of type Line (with a Button
// of its history when HistoryId is not 0) and its label, OK, Cancel and
// Help; Rec, the line's record, goes in first and comes back unless the box
// was cancelled.
template <class Line, class Button, class Record>
uint32_t RunInputBox(TRect R, std::string_view Title, std::string_view Label, int32_t Limit, int32_t HistoryId,
                     const uint16_t* HelpCtx, Record& Rec) {
  if (!CanRunBox()) return cmCancel;
  R = FitToDesktop(R);
  auto* box = new TAnimatedDialog(R, Title);
  const int32_t w = box->Size.X, h = box->Size.Y;
  const int32_t labelWidth = HotKeyTextLength(Label);
  auto* line = new Line(Ordered(labelWidth + 4, 2, w - 2 - (HistoryId ? 3 : 0), 3), Limit);
  box->Insert(line);
  if (HistoryId) box->Insert(new Button(TRect(w - 6, 2, w - 3, 3), line, static_cast<uint32_t>(HistoryId)));
  box->Insert(new TLabel(Ordered(2, 2, labelWidth + 3, 3), Label, line));
  std::vector<TButtonSpec> buttons = {{LangText(kInputOKText), cmOK, 10, bfDefault},
                                      {LangText(kInputCancelText), cmCancel, 10, 0},
                                      {LangText(kInputHelpText), cmHelp, 10, 0}};
  InsertButtonRow(box, buttons, w - 45, 0, h - 3);
  box->SelectNext(false);
  box->SetData(&Rec);
  box->HelpCtx = HelpCtx ? *HelpCtx : hcInputBox;
  const uint32_t r = ExecModalView(box);
  if (r != cmCancel) box->GetData(&Rec);
  FreeObject(box);
  return r;
}

}  // namespace

uint32_t InputBoxRect(TRect R, std::string_view Title, std::string_view Label, String& S, uint8_t Limit,
                      int32_t HistoryId, const uint16_t* HelpCtx) {
  return RunInputBox<TInputLine, THistoryButton>(R, Title, Label, Limit, HistoryId, HelpCtx, S);
}

uint32_t InputBoxLongRect(TRect R, std::string_view Title, std::string_view Label, std::string& S, int32_t Limit,
                          int32_t HistoryId, const uint16_t* HelpCtx) {
  // The extended line's record: the address of the text.
  TLongStrSlot slot{&S};
  return RunInputBox<TExtInputLine, TExtHistoryButton>(R, Title, Label, Limit, HistoryId, HelpCtx, slot);
}

uint32_t InputBox(std::string_view Title, std::string_view Label, String& S, uint8_t Limit, int32_t HistoryId) {
  return InputBoxRect(Centred(60, 7), Title, Label, S, Limit, HistoryId, nullptr);
}

uint32_t InputBoxWide(std::string_view Title, std::string_view Label, String& S, uint8_t Limit, int32_t HistoryId) {
  return InputBoxRect(Centred(76, 7), Title, Label, S, Limit, HistoryId, nullptr);
}

uint32_t InputBoxSize(std::string_view Title, std::string_view Label, String& S, uint8_t Limit, int32_t HistoryId,
                      uint16_t HelpCtx, int32_t Width) {
  return InputBoxRect(Centred(Width, 7), Title, Label, S, Limit, HistoryId, &HelpCtx);
}

uint32_t InputBoxLong(std::string_view Title, std::string_view Label, std::string& S, int32_t Limit,
                      int32_t HistoryId) {
  return InputBoxLongRect(Centred(60, 7), Title, Label, S, Limit, HistoryId, nullptr);
}

}  // namespace qor

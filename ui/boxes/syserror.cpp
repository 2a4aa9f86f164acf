/*
 * Asks the user what to do about a critical error, in a box painted straight into the screen
 * buffer with an event loop of its own instead of a view. SystemErrorBox turns the code into text,
 * number and button count, answers at once where earlier answers or flags decide, and otherwise
 * runs a TCriticalBox. Its result is the answer plus the shared flags UserAbort, SysErrAnsweredOne
 * and SysErrAnswerAll, which steer the following calls. The texts, titles and hot keys come from
 * SysErrorTexts, loaded on first need, with built-in words standing in for missing strings.
 */
#include "ui/boxes/syserror.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/seams.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/oserror.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/drawing.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

// Owns its strings: InitSysErrStrings allocates them and DoneSysErrStrings frees them and resets
// the whole record.
TSysErrorTexts SysErrorTexts;

namespace {

// The language text of each text index: 836 stands for the unknown unit,
// command and request length alike.
constexpr int32_t kTextOfIndex[TSysErrorTexts::kTextCount] = {837, 836, 838, 836, 839, 836, 840, 841,
                                                               842, 843, 844, 845, 846, 847, 848, 849,
                                                               850, 851, 852, 853, 854, 855, 856};
static_assert(kTextOfIndex[22] == kSysErrTextFirst + 20);
// Buttons per text index: four where "Ignore all" makes sense.
constexpr int8_t kButtonsOfIndex[TSysErrorTexts::kTextCount] = {2, 2, 2, 2, 4, 2, 4, 2, 4, 2, 4, 4,
                                                                 2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2};
// The answer of each button, and where it stands in the row of two or four.
constexpr int32_t kAnswerOfButton[TSysErrorTexts::kButtonCount] = {kSysErrAbort, kSysErrRetry, kSysErrIgnore, 4};
// Used between Run and SystemErrorBox only; callers receive kSysErrIgnore in its place.
constexpr int32_t kAnswerAll = 4;
// Columns of the buttons relative to each other; the constructor shifts the whole row to centre
// it.
constexpr int32_t kOffsetsOfTwo[] = {8, 23};
constexpr int32_t kOffsetsOfFour[] = {2, 12, 22, 33};

// Colours: low byte the text, high byte its hot letter.
constexpr uint16_t kBoxColors = 0x4E4F, kSelectedColors = 0x0E0F;
constexpr uint16_t kMonoBoxColors = 0x7070, kMonoSelectedColors = 0x0F07;
constexpr uint8_t kShadowAttr = 0x08;

// Rows from the top: 0 title, 2 error text, 4 number, 6 buttons, 7 bottom frame.
constexpr int32_t kBoxHeight = 8;
constexpr int32_t kButtonRow = 6;
constexpr int64_t kPollMs = 31;
constexpr int64_t kHelpWaitMs = 100;

constexpr std::string_view kUnknownError = "Unknown error!";
constexpr std::string_view kNoTitle = "BUTTON";

// The double frame.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

// The checks below pin the layout of a key code: character in the low byte, scan code in the next,
// modifiers above. Ctrl+O is 0x40000 + 0x1800 + 0x0F.
static_assert(os::KeyCodeOf(os::PcKey::Insert, os::kModAlt) == 0x8A200 &&
              os::KeyCodeOf(os::PcKey::Insert, os::kModAlt | os::kModShift) == 0xBA200);
static_assert(os::KeyCodeOf(os::PcKey::O, os::kModCtrl) == 0x4180F &&
              os::KeyCodeOf(os::PcKey::F5, os::kModAlt) == 0x86C00);

// Advanced bit 0x80: the host's own texts.
constexpr uint32_t kSystemTexts = 0x80;

// Maps an error code to a text index from 0 to 22, the range of the tables above. The order of the
// tests matters: 5 is caught by the switch and gives 16, and 21 gives 2 although it would pass as
// an index itself.
int32_t TextIndexOf(int32_t Code) {
  switch (Code) {
    case 5: case 32: case 33: case 108: return 16;
    case 73: return 0;
    case 83: return 14;
    case 34: case 107: return 17;
    case 39: case 112: return 18;
    case 99: return 19;
    case 123: return 22;
    case 206: return 20;
    case 627: return 21;
    default: break;
  }
  if (Code >= 19 && Code <= 31) return Code - 19;
  // Whatever has no text of its own shares index 12: code 200 ends here, as does a negative one.
  if (Code < 0 || Code > 22) return 12;
  return Code;
}

std::string_view Loaded(PString S, std::string_view Otherwise) { return S ? PStrView(S) : Otherwise; }

// The box on the screen: its image, what lies under it, the buttons.
class TCriticalBox {
 public:
  explicit TCriticalBox(const TSysErrorLines& Lines);
  // The chosen button's answer.
  int32_t Run();

 private:
  std::string_view ButtonTitle(int I) const { return Loaded(SysErrorTexts.Buttons[I], kNoTitle); }
  int32_t ButtonX(int I) const { return Left_ + X0_ + Offsets_[I]; }
  int ButtonAt(TPoint Where) const;
  bool OnScreen(int32_t X, int32_t Y) const { return X >= 0 && Y >= 0 && X < ScreenWidth && Y < ScreenHeight; }
  // Does no range check; callers test OnScreen first.
  TDrawCell& Cell(int32_t X, int32_t Y) const { return ScreenBuffer[Y * ScreenWidth + X]; }
  void BuildImage(const TSysErrorLines& Lines);
  void PutText(int32_t Row, int32_t Column, std::string_view Text, int32_t Max);
  void Show();
  void Hide();
  void DrawButtons();
  void ShowScreen();
  // Help of the box while its window is open; the box comes back after.
  void Help();

  int32_t N_ = 2;
  const int32_t* Offsets_ = kOffsetsOfTwo;
  int32_t W_ = 40, Left_ = 0, Top_ = 0, X0_ = 0;
  uint16_t Colors_ = kBoxColors, SelectedColors_ = kSelectedColors;
  int Selected_ = 1;
  // True while the box covers the screen, which is also when Saved_ holds the cells to put back.
  bool Shown_ = false;
  // Both hold W_ + 2 columns by kBoxHeight + 1 rows: the box and its shadow.
  std::vector<TDrawCell> Image_, Saved_;
};

// Lines.Buttons must be 2 or 4, matching the two offset tables.
TCriticalBox::TCriticalBox(const TSysErrorLines& Lines) : N_(Lines.Buttons) {
  if (N_ == 4) Offsets_ = kOffsetsOfFour;
  const int32_t first = Offsets_[0], last = Offsets_[N_ - 1];
  // Width of the button row from the first title to the end of the last: two buttons with a second
  // title of 7 characters take 2 + 23 + 7 - 8 = 24.
  const int32_t row = N_ + last + HotKeyTextLength(ButtonTitle(N_ - 1)) - first;
  const int32_t deskWidth = Framework.Desktop ? Framework.Desktop->Size.X : ScreenWidth;
  const int32_t text = static_cast<int32_t>(Lines.Text.size());
  // At least the button row, never wider than the screen.
  W_ = std::min(std::max(40, std::max(text + 4, row)), deskWidth - 6);
  // A second limit, because the cut to the desktop may have made the box narrower than its
  // buttons: the row wins as far as the screen allows, and 2 columns remain for the frame in any
  // case.
  W_ = std::max(std::min(std::max(W_, row), static_cast<int32_t>(ScreenWidth)), 2);
  Left_ = (ScreenWidth - W_) / 2;
  Top_ = (ScreenHeight - kBoxHeight) / 2;
  // Continuing the example in a box of 40: (40 - 24) / 2 - 7 = 1, so the titles start at columns 9
  // and 24 with 9 free columns at either end.
  X0_ = (W_ - row) / 2 - std::max(0, first - 1);
  // The colours must be settled before BuildImage, which writes them into the cells.
  if (ScreenMode == smMono) {
    Colors_ = kMonoBoxColors;
    SelectedColors_ = kMonoSelectedColors;
  }
  BuildImage(Lines);
}

// Replaces only the characters and keeps each cell's attribute. Columns outside the box are
// skipped, so a long text cannot run into the shadow columns or the next row.
void TCriticalBox::PutText(int32_t Row, int32_t Column, std::string_view Text, int32_t Max) {
  Text = Text.substr(0, static_cast<std::size_t>(std::max(0, Max)));
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const int32_t x = Column + static_cast<int32_t>(i);
    if (x < 0 || x >= W_) continue;
    TDrawCell& c = Image_[static_cast<std::size_t>(Row * (W_ + 2) + x)];
    c = static_cast<TDrawCell>((c & 0xFF00) | static_cast<uint8_t>(Text[i]));
  }
}

// Prepares frame and texts once. The buttons are left out because their colours change with the
// selection; DrawButtons puts them on the screen directly.
void TCriticalBox::BuildImage(const TSysErrorLines& Lines) {
  const int32_t stride = W_ + 2;
  const auto attr = static_cast<TDrawCell>((Colors_ & 0xFF) << 8);
  Image_.assign(static_cast<std::size_t>(stride * (kBoxHeight + 1)), static_cast<TDrawCell>(attr | ' '));
  auto put = [&](int32_t X, int32_t Y, char C) { Image_[static_cast<std::size_t>(Y * stride + X)] = attr | static_cast<uint8_t>(C); };
  for (int32_t x = 0; x < W_; ++x) {
    put(x, 0, kHorizontal);
    put(x, kBoxHeight - 1, kHorizontal);
  }
  for (int32_t y = 0; y < kBoxHeight; ++y) {
    put(0, y, kVertical);
    put(W_ - 1, y, kVertical);
  }
  // The corners come last, since both the horizontal and the vertical lines have written into
  // them.
  put(0, 0, kTopLeft);
  put(W_ - 1, 0, kTopRight);
  put(0, kBoxHeight - 1, kBottomLeft);
  put(W_ - 1, kBoxHeight - 1, kBottomRight);
  const std::string title = " " + std::string(Loaded(SysErrorTexts.Title, {})) + " ";
  PutText(0, std::max(1, (W_ - static_cast<int32_t>(title.size())) / 2), title, W_ - 2);
  for (const auto& [row, text] : {std::pair{2, Lines.Text.view()}, std::pair{4, Lines.Number.view()}}) {
    const std::string_view cut = text.substr(0, static_cast<std::size_t>(std::max(0, W_ - 2)));
    PutText(row, 1 + (W_ - 2 - static_cast<int32_t>(cut.size())) / 2, cut, W_ - 2);
  }
}

// Sends out the whole buffer, counted at two bytes a cell.
void TCriticalBox::ShowScreen() { ShowScreenRange(0, static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 2); }

void TCriticalBox::DrawButtons() {
  for (int i = 0; i < N_; ++i) {
    TDrawCell b[256];
    // The cut to 200 characters keeps the title within the 256 cells of b.
    const std::string_view title = ButtonTitle(i).substr(0, 200);
    MoveCStr(b, title, i == Selected_ ? SelectedColors_ : Colors_);
    const int n = CStrLen(title);
    for (int k = 0; k < n; ++k) {
      const int32_t x = ButtonX(i) + k, y = Top_ + kButtonRow;
      // Inside the frame, and on the screen.
      if (x - Left_ >= 1 && x - Left_ < W_ - 1 && OnScreen(x, y)) Cell(x, y) = b[k];
    }
  }
}

void TCriticalBox::Show() {
  HideMouse();
  const int32_t stride = W_ + 2;
  // Only a hidden box saves the background. When Show merely repaints, as after the user menu,
  // saving again would store the box itself and Hide could never remove it.
  if (!Shown_) {
    // What lies under the box and its shadow, as it is now.
    Saved_.assign(Image_.size(), 0);
    for (int32_t y = 0; y <= kBoxHeight; ++y)
      for (int32_t x = 0; x < stride; ++x)
        if (OnScreen(Left_ + x, Top_ + y)) Saved_[static_cast<std::size_t>(y * stride + x)] = Cell(Left_ + x, Top_ + y);
  }
  for (int32_t y = 0; y <= kBoxHeight; ++y) {
    for (int32_t x = 0; x < stride; ++x) {
      if (!OnScreen(Left_ + x, Top_ + y)) continue;
      TDrawCell& c = Cell(Left_ + x, Top_ + y);
      const bool inBox = x < W_ && y < kBoxHeight;
      // The shadow lies two columns to the right and one row below. At width 40 it covers columns
      // 40 and 41 of rows 1 to 7 and columns 2 to 41 of row 8; the characters there stay and only
      // the attribute changes.
      const bool shadow = !inBox && x >= 2 && y >= 1;
      if (inBox) c = Image_[static_cast<std::size_t>(y * stride + x)];
      else if (shadow) c = static_cast<TDrawCell>((c & 0x00FF) | (kShadowAttr << 8));
    }
  }
  DrawButtons();
  ShowMouse();
  ShowScreen();
  Shown_ = true;
}

void TCriticalBox::Hide() {
  // Makes the call at the end of Run harmless when the user has already hidden the box.
  if (!Shown_) return;
  HideMouse();
  const int32_t stride = W_ + 2;
  for (int32_t y = 0; y <= kBoxHeight; ++y)
    for (int32_t x = 0; x < stride; ++x)
      if (OnScreen(Left_ + x, Top_ + y)) Cell(Left_ + x, Top_ + y) = Saved_[static_cast<std::size_t>(y * stride + x)];
  ShowMouse();
  ShowScreen();
  Shown_ = false;
}

// Answers the button under the position or -1. CStrLen counts the title as displayed, without its
// hot-key marks.
int TCriticalBox::ButtonAt(TPoint Where) const {
  if (Where.Y != Top_ + kButtonRow) return -1;
  for (int i = 0; i < N_; ++i)
    if (Where.X >= ButtonX(i) && Where.X < ButtonX(i) + CStrLen(ButtonTitle(i))) return i;
  return -1;
}

void TCriticalBox::Help() {
  // The box gives the screen back first, so the help window is drawn on the true background; the
  // Show at the end then saves whatever is there afterwards.
  Hide();
  if (TGroup* app = Framework.Application) {
    MessageInt(app, evCommand, cmHelp, hcSysErrorBox);
    // The desktop answers the broadcast as long as the help window is open. Until then each round
    // passes one event to the application.
    while (Framework.Desktop && Message(Framework.Desktop, evBroadcast, cmHelp, nullptr)) {
      os::Clock().Sleep(kHelpWaitMs);
      TEvent e;
      Framework.Desktop->GetEvent(e);
      app->HandleEvent(e);
    }
  }
  Show();
}

int32_t TCriticalBox::Run() {
  Show();
  int chosen = -1;
  const uint32_t userMenuKey = os::KeyCodeOf(os::PcKey::Insert, os::kModAlt);
  const uint32_t userMenuShiftKey = os::KeyCodeOf(os::PcKey::Insert, os::kModAlt | os::kModShift);
  const uint32_t hideKeys[] = {os::kbAltAlone, os::kbCtrlAlone, os::KeyCodeOf(os::PcKey::O, os::kModCtrl),
                               os::KeyCodeOf(os::PcKey::F5, os::kModAlt)};
  while (chosen < 0) {
    TEvent e;
    GetEvent(e);
    if (e.What == evNothing) {
      // Sleeps until input comes or 31 ms have passed, so waiting does not keep the processor
      // busy.
      os::Console().WaitForInput(kPollMs);
      continue;
    }
    // Choosing happens on release, so presses and their repeats are dropped, even while the box is
    // hidden.
    if (e.What == evMouseDown || e.What == evMouseAuto) continue;
    // While hidden, the next event of another kind only brings the box back and has no further
    // effect.
    if (!Shown_) {
      Show();
      continue;
    }
    const int before = Selected_;
    if (e.What == evMouseMove) {
      if (const int at = ButtonAt(e.Mouse.Where); at >= 0) Selected_ = at;
    } else if (e.What == evMouseUp) {
      // A right click, or a release in the top left corner of the screen, uncovers what lies
      // beneath. A left release off the buttons gives -1, which never equals Selected_.
      if ((e.Mouse.Buttons & mbRightButton) || (e.Mouse.Where.X == 0 && e.Mouse.Where.Y == 0)) Hide();
      else if ((e.Mouse.Buttons & mbLeftButton) && ButtonAt(e.Mouse.Where) == Selected_) chosen = Selected_;
    } else if (e.What == evKeyDown) {
      uint32_t k = e.Key.KeyCode;
      // Extended keys may carry 0xE0 as their character; clearing it turns 0x4BE0 into 0x4B00, so
      // they compare equal to the plain codes below.
      if ((k & 0xFF) == 0xE0) k &= ~0xFFu;
      const uint8_t scan = static_cast<uint8_t>(k >> 8);
      if (k == os::kbHome || k == os::KeyCodeOf(os::PcKey::Home, os::kModShift)) {
        Selected_ = 0;
      } else if (k == os::kbEnd || k == os::KeyCodeOf(os::PcKey::End, os::kModShift)) {
        Selected_ = N_ - 1;
      } else if (k == os::kbLeft || k == os::kbShiftLeft || k == os::kbShiftTab) {
        Selected_ = Selected_ == 0 ? N_ - 1 : Selected_ - 1;
      } else if (k == os::kbRight || k == os::kbShiftRight || k == os::kbTab) {
        Selected_ = Selected_ == N_ - 1 ? 0 : Selected_ + 1;
      } else if (k == os::kbSpace || k == os::kbEnter || k == os::kbKpEnter) {
        chosen = Selected_;
      } else if (k == os::kbEsc) {
        // Esc counts as the first button, Abort.
        chosen = 0;
      } else if (k == os::kbF1) {
        Help();
      } else if ((k == userMenuKey || k == userMenuShiftKey) && (e.Key.ShiftByte & (kbLeftShift | kbRightShift)) &&
                 !(e.Key.ShiftByte & kbCtrlShift)) {
        UiSeams.Shell.UserMenu(0);
        // Shown_ is still true, so this repaints the box over what the menu left without touching
        // the saved background.
        Show();
      } else if (std::find(std::begin(hideKeys), std::end(hideKeys), k) != std::end(hideKeys)) {
        Hide();
      } else if (!(k & os::kbModifierBits) && scan != 0) {
        // A key without modifiers chooses by scan code, the form in which InitSysErrStrings stores
        // the hot keys. Only the buttons actually shown are looked at.
        for (int i = 0; i < N_ && chosen < 0; ++i)
          if (SysErrorTexts.HotKeys[i] == scan && (i < 2 || (i == 2 && N_ > 2) || (i == 3 && N_ == 4))) chosen = i;
      }
    }
    // Moving the selection changes nothing but colours, so the buttons alone are redrawn.
    if (Selected_ != before && Shown_) {
      HideMouse();
      DrawButtons();
      ShowMouse();
      ShowScreen();
    }
  }
  Hide();
  return kAnswerOfButton[chosen];
}

}  // namespace

void InitSysErrStrings() {
  // Frees an earlier set first, so the texts may be loaded again, for instance after a change of
  // language.
  DoneSysErrStrings();
  // Indexes that share a language text still get a copy each, because every entry is freed
  // separately.
  for (int i = 0; i < TSysErrorTexts::kTextCount; ++i) SysErrorTexts.Texts[i] = NewStr(LangText(kTextOfIndex[i]));
  for (int i = 0; i < TSysErrorTexts::kButtonCount; ++i) {
    const String title = LangText(kSysErrButtonText + i);
    SysErrorTexts.Buttons[i] = NewStr(title);
    // The code of Alt plus the hot letter has the scan code in its second byte, which is what Run
    // compares with.
    SysErrorTexts.HotKeys[i] = static_cast<uint8_t>(CharToAltCode(HotKeyChar(title)) >> 8);
  }
  SysErrorTexts.Title = NewStr(LangText(kSysErrTitleText));
}

void DoneSysErrStrings() {
  for (PString& s : SysErrorTexts.Texts) DisposeStr(s);
  for (PString& s : SysErrorTexts.Buttons) DisposeStr(s);
  DisposeStr(SysErrorTexts.Title);
  // Resetting the record clears the hot keys too and leaves Title nil, which makes SystemErrorBox
  // load the texts again.
  SysErrorTexts = TSysErrorTexts();
}

void SetSysErrorMode() { SysErrorMode = 2; }

void SysErrorIdle() {}

TSysErrorLines SysErrorLinesOf(int32_t Code, int32_t Drive) {
  TSysErrorLines l;
  if (DriverSettings.SystemAdvanced & kSystemTexts) {
    // With the host's own texts there is no index, so the number shows the bare code and all four
    // buttons are offered.
    l.Text = os::OsErrorText(Code);
    l.Number = "#" + std::to_string(Code);
    l.Buttons = 4;
    return l;
  }
  l.Index = TextIndexOf(Code);
  std::string text(Loaded(SysErrorTexts.Texts[l.Index], kUnknownError));
  // The first percent sign and the character after it become the drive: Drive 2 gives "C:", a
  // value outside 0 to 25 "?:". A percent sign that ends the text is replaced alone.
  if (const std::size_t p = text.find('%'); p != std::string::npos) {
    const char letter = Drive >= 0 && Drive < 26 ? static_cast<char>('A' + Drive) : '?';
    text.replace(p, p + 1 < text.size() ? 2 : 1, std::string{letter, ':'});
  }
  l.Text = text;
  l.Number = "#" + std::to_string(l.Index);
  // Code 21 has index 2 and shows as "#2 (21)", while code 2 shows as just "#2".
  if (l.Index != Code) l.Number += " (" + std::to_string(Code) + ")";
  l.Buttons = kButtonsOfIndex[l.Index];
  return l;
}

int32_t SystemErrorBox(int32_t ErrorCode, int32_t Drive) {
  // Without a source of language texts nothing is loaded and the built-in words are used.
  if (!SysErrorTexts.Title && CoreSeams.Ui.LangText) InitSysErrStrings();
  const TSysErrorLines lines = SysErrorLinesOf(ErrorCode, Drive);
  // An earlier "ignore all" covers only errors that offer more than two buttons; the others still
  // go on to the tests below.
  if (SysErrAnswerAll && lines.Buttons > 2) return kSysErrIgnore;
  if (SysErrQuietAbort) {
    // The quiet abort works once: it uses itself up, but the UserAbort it sets makes later calls
    // answer abort too.
    SysErrQuietAbort = false;
    UserAbort = true;
    return kSysErrAbort;
  }
  // After an abort no further box appears until UserAbort has been cleared elsewhere.
  if (UserAbort) return kSysErrAbort;
  if (!ScreenBuffer || ScreenWidth == 0 || ScreenHeight == 0) {
    // The screen is not there yet (or no more).
    LogSysError(ErrorCode, Drive);
    UserAbort = true;
    return kSysErrAbort;
  }
  int32_t answer = TCriticalBox(lines).Run();
  UserAbort = answer == kSysErrAbort;
  // Tells a retry apart from the other answers, and is rewritten each time a box has been
  // answered.
  SysErrAnsweredOne = answer == kSysErrRetry;
  // The fourth button's answer is handed out as a plain ignore, and the flag it sets lets later
  // four-button errors pass without a box.
  if (answer != kSysErrRetry && (answer == kAnswerAll || SysErrAnswerAll)) {
    answer = kSysErrIgnore;
    SysErrAnswerAll = true;
  }
  return answer;
}

}  // namespace qor

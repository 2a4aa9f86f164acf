// The command line view: its prompt, drawing, cursor, and the mouse,
// commands and keys it takes.
#include "shell/cmdline/cmdline.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/cmdline/histories.h"
#include "shell/cmdline/historydialogs.h"
#include "shell/config/config.h"
#include "ui/controls/inputline.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/drawing.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

constexpr std::string_view kPalette = "\xE4\xE5\xE6\xE7";
constexpr uint16_t kPromptColor = 1, kTextColor = 2;
// The longest text typing and inserting may produce; both beep and leave the line as it was rather
// than pass it.
constexpr std::size_t kMaxText = 255;
constexpr uint32_t kDataSize = 256;

// Interface Setup Options: Esc on an empty line shows the user's screen;
// insert mode shows a block cursor. AdvOptions: typing makes a hidden
// command line visible first.
constexpr uint32_t kEscShowsUserScreen = 0x04;
constexpr uint32_t kBlockCursorInsert = 0x08;
constexpr uint32_t kShowBeforeTyping = 0x40;
// The screen's cursor shapes.
constexpr uint8_t kUnderlineCursor = 1, kBlockCursor = 2;
// The beep when the text is full.
constexpr int kFullFrequency = 800, kFullMs = 50;

using os::KeyCodeOf;
using os::PcKey;
constexpr uint8_t kShift = os::kModShift, kCtrl = os::kModCtrl, kAlt = os::kModAlt;

// Of these, the Shift form steps backwards through the styles; TakeKey tells it by the shift bits
// of the code.
constexpr uint32_t kNextStyleKeys[] = {KeyCodeOf(PcKey::Slash, kAlt), KeyCodeOf(PcKey::Slash, kAlt | kShift),
                                       KeyCodeOf(PcKey::Slash, kAlt | kCtrl)};
constexpr uint32_t kBackspaceKeys[] = {os::kbBack, KeyCodeOf(PcKey::Backspace, kShift)};
constexpr uint32_t kUpKeys[] = {os::kbUp, KeyCodeOf(PcKey::Up, kShift), KeyCodeOf(PcKey::E, kCtrl)};
constexpr uint32_t kDownKeys[] = {os::kbDown, KeyCodeOf(PcKey::Down, kShift), KeyCodeOf(PcKey::X, kCtrl)};
constexpr uint32_t kLeftKeys[] = {os::kbLeft, KeyCodeOf(PcKey::Left, kShift), KeyCodeOf(PcKey::S, kCtrl)};
constexpr uint32_t kRightKeys[] = {os::kbRight, KeyCodeOf(PcKey::Right, kShift), KeyCodeOf(PcKey::D, kCtrl)};
constexpr uint32_t kCopyKeys[] = {KeyCodeOf(PcKey::Insert, kCtrl), KeyCodeOf(PcKey::Insert, kCtrl | kShift)};
constexpr uint32_t kCutKey = KeyCodeOf(PcKey::Delete, kShift);
constexpr uint32_t kPasteKey = KeyCodeOf(PcKey::Insert, kShift);
constexpr uint32_t kOverwriteKeys[] = {os::kbIns, KeyCodeOf(PcKey::V, kCtrl)};
constexpr uint32_t kEndKeys[] = {os::kbEnd, KeyCodeOf(PcKey::End, kShift), KeyCodeOf(PcKey::End, kCtrl),
                                 KeyCodeOf(PcKey::End, kCtrl | kShift)};
constexpr uint32_t kHomeKeys[] = {os::kbHome, KeyCodeOf(PcKey::Home, kShift), KeyCodeOf(PcKey::Home, kCtrl),
                                  KeyCodeOf(PcKey::Home, kCtrl | kShift)};
constexpr uint32_t kWordLeftKeys[] = {os::kbCtrlLeft, KeyCodeOf(PcKey::Left, kCtrl | kShift),
                                      KeyCodeOf(PcKey::A, kCtrl)};
constexpr uint32_t kWordRightKeys[] = {os::kbCtrlRight, KeyCodeOf(PcKey::Right, kCtrl | kShift),
                                       KeyCodeOf(PcKey::F, kCtrl)};
constexpr uint32_t kEnterKeys[] = {os::kbEnter, os::kbShiftEnter, KeyCodeOf(PcKey::KpEnter),
                                   KeyCodeOf(PcKey::J, kCtrl)};
constexpr uint32_t kDeleteWordKeys[] = {KeyCodeOf(PcKey::Backspace, kCtrl),
                                        KeyCodeOf(PcKey::Backspace, kCtrl | kShift)};
// The characters that come without a scan code and act as the keys above.
constexpr uint8_t kCharA = 0x01, kCharF = 0x06, kCharJ = 0x0A, kCharV = 0x16, kCharDel = 0x7F;

// N is deduced from the key array, so the lists above can differ in length without a terminator or
// a count.
template <std::size_t N>
bool OneOf(uint32_t Code, const uint32_t (&Keys)[N]) {
  return std::find(std::begin(Keys), std::end(Keys), Code) != std::end(Keys);
}

// File Manager Setup Options: the cursor keys along the line stay with
// the panels.
constexpr uint32_t kCursorKeysStayWithPanels = 0x20;

// A key of the panels while the panel window is in front: the cursor up
// and down and Insert always; Enter while the line is empty (the panel
// offers it back to the line first); along the line only while it is
// empty (or the setting keeps them with the panels).
bool PanelKeyPassesBy(uint32_t Code) {
  TGroup* desk = Framework.Desktop;
  if (!desk || !UiSeams.Panels.IsPanelWindow(desk->Current)) return false;
  // Just the plain keys are listed, so Shift+Up, Shift+Down, Ctrl+E and Ctrl+X still recall
  // history while a panel window is in front.
  if (Code == os::kbUp || Code == os::kbDown || Code == os::kbIns) return true;
  if (Code == os::kbEnter) return CmdLineText.empty();
  static constexpr uint32_t kAlong[] = {os::kbLeft,      os::kbRight,      os::kbHome,      os::kbEnd,
                                        os::kbShiftLeft, os::kbShiftRight, os::kbShiftHome, os::kbShiftEnd};
  // With "dir" typed and the setting off, Left moves the line's cursor; with the setting on, or
  // with no text, the same key is left to the panels.
  return OneOf(Code, kAlong) && (CmdLineText.empty() || (UiSettings.FileManagerOptions & kCursorKeysStayWithPanels));
}
// The character C typed without a scan code.
bool BareChar(uint32_t Code, uint8_t C) { return (Code & 0xFFFF) == C; }

bool IsDelimiter(char C) { return WordDelimiters.Has(C); }

void Beep() { os::Console().Beep(kFullFrequency, kFullMs); }

// Finds a panel window anywhere on the desktop, not just the one in front; nil when there is no
// desktop or no such window.
TView* PanelWindow() {
  TGroup* desk = Framework.Desktop;
  return desk ? desk->FirstThat([](TView* V) { return UiSeams.Panels.IsPanelWindow(V); }) : nullptr;
}

}  // namespace

// Reads the current directory and checks that it exists. The error state is cleared first so that
// an older failure is not taken for this one, and again afterwards so that this one does not reach
// later callers; the result must therefore be worked out before the second clearing.
// SysErrQuietAbort is left false, whatever it was before the call.
bool TCmdLine::ReadDirQuietly(String& Dir) {
  ClearIOErrors();
  UserAbort = false;
  SysErrQuietAbort = true;
  LfnGetDir(0, Dir);
  const bool ok = IoError == 0 && !UserAbort && DirectoryExists(Dir);
  ClearIOErrors();
  UserAbort = false;
  SysErrQuietAbort = false;
  return ok;
}

// Nil while no command line is registered or when the registered view is of another type, so
// callers have to test the result.
TCmdLine* CmdLine() { return dynamic_cast<TCmdLine*>(AppState.CmdLine); }

// Empties the state that lives outside the view. CurDirText goes too, because ReadCurrentDir falls
// back on it when the directory cannot be read.
void ResetCmdLineState() {
  CmdLineText.clear();
  CurDirText.clear();
  CmdLineChanged = false;
  PromptBraced = false;
}

// ---------------------------------------------------------------- the view

TCmdLine::TCmdLine(const TRect& Bounds) : TView(Bounds) {
  State |= sfCursorVis;
  EventMask = 0xFFFF;
  // The line is never selected: it gets its keys in the owner's pre-process phase, before the
  // focused view, and CmdLineActive decides whether it may take them.
  Options = (Options | ofPreProcess | ofFirstClick) & ~ofSelectable;
  DragMode = dmDragMove;
  // Follows the bottom edge of its owner and widens with the right edge, keeping its height.
  GrowMode = gfGrowHiX | gfGrowLoY | gfGrowHiY;
  CmdLineText.clear();
  // This can already open the drive letter dialog, when the current directory cannot be read.
  ReadCurrentDir();
}

void TCmdLine::Done(bool Free) {
  // The registration is dropped just when it is this view's, so ending an old line does not
  // unregister one that has taken its place.
  if (AppState.CmdLine == this) AppState.CmdLine = nullptr;
  TView::Done(Free);
}

uint32_t TCmdLine::DataSize() { return kDataSize; }

// Works on a copy, so preparing the command leaves the typed text alone; a command that cannot be
// prepared is handed over as empty. Rec must point to a String.
void TCmdLine::GetData(void* Rec) {
  String s = CmdLineText;
  if (!PrepareTypedCommand(s)) s.clear();
  *static_cast<String*>(Rec) = s;
}

TPalette TCmdLine::GetPalette() { return kPalette; }

int32_t TCmdLine::PromptWidth() { return static_cast<int32_t>(PromptText().size()); }

void TCmdLine::Draw() {
  TDrawBuffer b(Size.X);
  const String prompt = PromptText();
  const uint16_t promptColor = GetColor(kPromptColor), textColor = GetColor(kTextColor);
  MoveChar(b.Data(), ' ', static_cast<uint8_t>(textColor), Size.X);
  const auto promptWidth = std::min<int32_t>(static_cast<int32_t>(prompt.size()), Size.X);
  MoveStr(b.Data(), prompt.view().substr(0, static_cast<std::size_t>(promptWidth)), static_cast<uint8_t>(promptColor));
  // One cell is kept back for the cursor behind the last character. With 80 columns and a prompt
  // of 21, 58 characters of text are shown.
  const int32_t width = std::max(0, Size.X - promptWidth - 1);
  // The text may have become shorter since the last drawing, so the cursor is clamped before the
  // scroll position is derived from it. Then FirstPos moves just far enough to keep the cursor in
  // sight: with a width of 58, CurPos 70 and FirstPos 0, it becomes 12 and the cursor stands in
  // column 21 + 58 = 79, the last of 80.
  CurPos = static_cast<uint16_t>(std::min<std::size_t>(CurPos, CmdLineText.size()));
  if (CurPos < FirstPos) FirstPos = CurPos;
  if (CurPos - FirstPos > width) FirstPos = static_cast<uint16_t>(CurPos - width);
  const std::string_view text = CmdLineText.view();
  // Both tests are needed: the first keeps substr within the text, the second keeps the buffer
  // index inside the row when the prompt fills it.
  if (FirstPos < text.size() && width > 0)
    MoveStr(&b[promptWidth], text.substr(FirstPos, static_cast<std::size_t>(width)), static_cast<uint8_t>(textColor));
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TCmdLine::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // Any other state change takes the cursor's visibility along with it, so losing the focus or the
  // active state hides the cursor as well.
  if (AState != sfCursorVis) TView::SetState(sfCursorVis, Enable);
  if (AState & (sfFocused | sfActive)) DrawView();
}

// Puts the screen cursor at CurPos, in global coordinates. It relies on the FirstPos that Draw has
// corrected, so after a change of text or position the line is drawn first and updated second.
void TCmdLine::Update() {
  if (!CmdLineActive() || (State & sfDisabled)) return;
  TPoint at;
  MakeGlobal({CurPos - FirstPos + PromptWidth(), 0}, at);
  SetCursorPos(at.X, at.Y);
  // The setting swaps the two shapes: without it overwrite mode shows the block and insert mode
  // the underline, with it the other way round.
  const bool block = (Overwrite != 0) != ((UiSettings.InterfaceOptions & kBlockCursorInsert) != 0);
  SetCursorShape(block ? kBlockCursor : kUnderlineCursor);
}

// ---------------------------------------------------------------- prompt and state

void TCmdLine::ReadCurrentDir() {
  String dir;
  bool ok = ReadDirQuietly(dir);
  // Asks for another drive until a directory can be read. Cancelling, an empty answer or a letter
  // that is no valid drive ends the asking.
  while (!ok) {
    // The dialog starts with the current drive: index 2 gives "C:".
    TDriveLetterData data{String(1, static_cast<char>('A' + CurrentDriveIndex())) + ":"};
    if (ExecResourceDialogApp(kDriveLetterDialog, &data) != cmOK || data.Drive.empty()) break;
    const char letter = UpCaseChar(data.Drive[0]);
    if (letter < 'A' || letter > 'Z' || !DriveValid(letter)) break;
    LfnChDir(std::string{letter, ':'});
    // A failed change of drive is not examined here; the next read decides whether the loop goes
    // on.
    ClearIOErrors();
    ok = ReadDirQuietly(dir);
  }
  // When no directory could be read, the last known one stays in the prompt, if there is one.
  if (!ok && !CurDirText.empty()) dir = CurDirText;
  DelBackslash(dir);
  CurDirText = dir;
  // Prompt holds the bare directory just until MakePrompt replaces it with the decorated text.
  Prompt = dir;
  MakePrompt();
}

void TCmdLine::MakePrompt() {
  PromptBraced = PromptStyle == 3;
  // The directory gets at most half of the line, so that room remains for typing.
  std::string p = CutMiddleAnsi(Prompt, Size.X / 2);
  // Prompt may still carry the decoration of an earlier call, since SetPromptStyle calls this
  // without reading the directory again. The old brackets or the closing '>' come off before the
  // new ones go on: "[C:\WORK]" becomes "{C:\WORK}" when the style changes from 1 to 3.
  if (!p.empty() && (p.front() == '(' || p.front() == '[' || p.front() == '{'))
    p = p.size() > 2 ? p.substr(1, p.size() - 2) : std::string();
  else if (!p.empty() && p.back() == '>')
    p.pop_back();
  switch (PromptStyle) {
    case 1: p = "[" + p + "]"; break;
    case 2: p = "(" + p + ")"; break;
    case 3: p = "{" + p + "}"; break;
    default: p += '>'; break;
  }
  Prompt = p;
}

void TCmdLine::SetPromptStyle(int32_t Style) {
  // A number outside 0 to 3, from stored settings for example, falls back to 0, the plain '>'
  // style.
  PromptStyle = Style >= 0 && Style <= 3 ? Style : 0;
  MakePrompt();
  DrawView();
}

// Whether the line may take input now. HandleEvent ignores most events while this is false, and
// Update leaves the screen cursor alone.
bool TCmdLine::CmdLineActive() {
  if (AppState.CurrentSaver || Size.X <= 0 || Size.Y <= 0) return false;
  TView* current = Framework.Desktop ? Framework.Desktop->Current : nullptr;
  if (!current) return true;
  // The panel window or the user screen window (or the application's
  // user screen cover) in front: the line takes what is typed.
  if (!UiSeams.Panels.IsPanelWindow(current) && !UiSeams.Shell.IsUserScreenWindow(current) &&
      !AppState.UserScreenShown)
    return false;
  // A front window that is being dragged, runs modally or shows a cursor of its own keeps the
  // input.
  if (current->State & (sfDragging | sfCursorVis | sfModal)) return false;
  return Exposed();
}

void TCmdLine::InsertCompletion() {
  // The completion counts positions from 1 and the line from 0, hence the 1 added here and taken
  // off below: CurPos 3 goes out as 4, and 9 coming back means CurPos 8.
  int32_t pos = CurPos + 1;
  const String done = UiSeams.Completion.CompleteShellName(CmdLineText, pos, pos);
  if (done == CmdLineText) return;
  CmdLineText = done;
  CurPos = static_cast<uint16_t>(std::clamp<int32_t>(pos - 1, 0, static_cast<int32_t>(done.size())));
}

// ---------------------------------------------------------------- editing

void TCmdLine::TypeChar(char C) {
  // Overwriting does not lengthen the text, so it still works on a full line; at the end of the
  // text, overwrite mode inserts like insert mode.
  if (Overwrite && CurPos < CmdLineText.size()) {
    CmdLineText[CurPos] = C;
  } else if (CmdLineText.size() >= kMaxText) {
    Beep();
    return;
  } else {
    CmdLineText.insert(CurPos, std::string_view(&C, 1));
  }
  ++CurPos;
  CmdLineChanged = true;
}

// Inserts S as a word of its own: a blank goes before it unless it starts the line or follows a
// delimiter, and one always follows. "a.txt" put behind "copy" gives "copy a.txt " with the cursor
// at 4 + 7 = 11.
void TCmdLine::InsertText(std::string_view S) {
  std::string add;
  if (CurPos > 0 && !IsDelimiter(CmdLineText[CurPos - 1u])) add += ' ';
  add.append(S);
  add += ' ';
  // All or nothing: the blanks count too, and a text that does not fit is refused whole instead of
  // being cut.
  if (CmdLineText.size() + add.size() > kMaxText) {
    Beep();
    return;
  }
  CmdLineText.insert(CurPos, add);
  CurPos = static_cast<uint16_t>(CurPos + add.size());
}

// FirstPos is left to Draw, and CmdLineChanged to HandleEvent, which compares the text before and
// after.
void TCmdLine::ReplaceText(std::string_view S) {
  CmdLineText = S;
  CurPos = static_cast<uint16_t>(CmdLineText.size());
}

void TCmdLine::ClearText() {
  CmdLineText.clear();
  CurPos = FirstPos = 0;
}

void TCmdLine::NextStyle(bool Back) {
  const uint16_t allowed = CommandLineSetup.Options;
  int32_t style = PromptStyle;
  // Style 0 needs no permission, while styles 1 to 3 need bits 0 to 2 of the options, so four
  // steps are enough to find one. With options 4 and style 0, going forward skips 1 and 2 and
  // stops at 3. Adding 3 modulo 4 steps back without a negative number.
  for (int i = 0; i < 4; ++i) {
    style = Back ? (style + 3) % 4 : (style + 1) % 4;
    if (style == 0 || (allowed & (1u << (style - 1)))) break;
  }
  SetPromptStyle(style);
}

void TCmdLine::Recall(bool Back) {
  // The history may have become shorter since the last recall. A position equal to the count
  // stands behind the newest entry.
  CmdHistoryPos = std::clamp(CmdHistoryPos, 0, CmdHistoryCount());
  // A line the user has edited is stored before another replaces it. Going back, the position is
  // set on the stored line itself, so that the step below passes it: if storing makes six entries,
  // 5 is set and entry 4 is shown.
  if (CmdLineChanged && !CmdLineText.empty()) {
    AddCmdHistory(CmdLineText);
    CmdHistoryPos = Back ? CmdHistoryCount() - 1 : CmdHistoryCount();
  }
  if (Back) {
    CmdHistoryPos = std::max(0, CmdHistoryPos - 1);
    CmdLineText = GetCmdHistoryLine(CmdHistoryPos);
  } else {
    CmdLineText = GetCmdHistoryLine(CmdHistoryPos);
    // Moves on just when the present position holds an entry; from the newest one the step leads
    // to the position behind it.
    if (!CmdLineText.empty()) {
      CmdHistoryPos = std::min(CmdHistoryPos + 1, CmdHistoryCount());
      CmdLineText = GetCmdHistoryLine(CmdHistoryPos);
    }
  }
  CurPos = static_cast<uint16_t>(CmdLineText.size());
}

void TCmdLine::Copy() { Message(Framework.Application, evCommand, cmClipboardPut, &CmdLineText); }

void TCmdLine::Paste() {
  String text;
  Message(Framework.Application, evCommand, cmClipboardGet, &text);
  // Sent through the owner as a command, so pasted text passes through TakeCommand and gets the
  // blanks and the length check of InsertText.
  if (!text.empty()) Message(Owner, evCommand, cmCmdLineInsert, &text);
}

// ---------------------------------------------------------------- events

bool TCmdLine::WantsToBeSeen(const TEvent& Event) const {
  if (Event.What == evKeyDown)
    return Event.Key.CharCode() != 0 && Event.Key.KeyCode != KeyCodeOf(PcKey::X, kAlt);
  if (Event.What != evCommand) return false;
  switch (Event.Message.Command) {
    case cmRunTypedCommand: return !CmdLineText.empty();
    case cmCmdLineInsert:
    case cmCmdLineReplace:
    case cmCopyKey:
    case cmCutKey:
    case cmPasteKey:
    case cmCmdHistory:
    case cmApplySystemSetup: return true;
    default: return false;
  }
}

// HandleEvent sends this both for a hidden line that is needed and for a visible one that has just
// been emptied. Showing_ stops a second request while the first is still being handled.
void TCmdLine::AskToBeSeen() {
  if (Showing_) return;
  Showing_ = true;
  Message(Framework.Application, evCommand, cmShowCommandLine, PanelWindow());
  Showing_ = false;
}

void TCmdLine::TakeMouse(TEvent& Event) {
  if (Event.Mouse.Double) {
    Message(this, evCommand, cmCmdHistory, nullptr);
    return;
  }
  TPoint p;
  MakeLocal(Event.Mouse.Where, p);
  const int32_t prompt = PromptWidth();
  if (Event.Mouse.Buttons & mbRightButton) {
    // The right button moves the cursor one character towards the half of the text area it is
    // pressed in; with 80 columns and a prompt of 20 the halves meet at column 50. Held down, it
    // repeats through the mouse-auto events.
    const bool left = p.X < prompt + (Size.X - prompt) / 2;
    if (left && CurPos > 0) --CurPos;
    if (!left && CurPos < CmdLineText.size()) ++CurPos;
    return;
  }
  // The column counts from the scrolled text: with FirstPos 12 and a prompt of 21, column 30 gives
  // position 21. A click on the prompt can reach text scrolled off to the left, and the clamp
  // stops at 0.
  CurPos = static_cast<uint16_t>(std::clamp<int32_t>(FirstPos + p.X - prompt, 0, static_cast<int32_t>(CmdLineText.size())));
}

// False means that the command is not the line's, and HandleEvent then leaves at once. Clear tells
// whether a handled command is used up or goes on to other views.
bool TCmdLine::TakeCommand(TEvent& Event, bool& Clear) {
  // Of the commands below, just insert and replace read this pointer; they must come with a String
  // or with nil, which does nothing.
  const auto* info = static_cast<const String*>(Event.Message.InfoPtr);
  Clear = true;
  switch (Event.Message.Command) {
    case cmCopyKey: Copy(); break;
    case cmCutKey:
      Copy();
      ClearText();
      break;
    case cmPasteKey: Paste(); break;
    case cmCmdHistory: CmdHistoryDialog(); break;
    case cmApplySystemSetup:
      ReadCurrentDir();
      Clear = false;  // the application applies the set-up too
      break;
    case cmCmdLineInsert:
      if (info) InsertText(info->view());
      break;
    case cmCmdLineReplace:
      if (info) ReplaceText(info->view());
      break;
    case cmRunTypedCommand:
      if (!TrimView(CmdLineText).empty()) AddCmdHistory(CmdLineText);
      // Behind the newest entry, so that the next step back shows the command just run.
      // CmdLineChanged is cleared with it, or Recall would store the same line again.
      CmdHistoryPos = CmdHistoryCount();
      CmdLineChanged = false;
      Clear = false;  // the application runs it
      break;
    default: return false;
  }
  return true;
}

// The order of the tests matters: the editing characters that come without a scan code must be
// caught before the last branch, which would type them into the text. A key that is recognised
// counts as taken even when it has nothing to do, such as Left at the start.
bool TCmdLine::TakeKey(TEvent& Event, bool& Recalled) {
  const uint32_t code = Event.Key.KeyCode;
  const uint8_t ch = Event.Key.CharCode(), scan = Event.Key.ScanCode();
  const auto len = static_cast<uint16_t>(CmdLineText.size());
  if (UiSeams.Completion.IsNameCompletionKey(Event)) {
    InsertCompletion();
  } else if (OneOf(code, kNextStyleKeys)) {
    NextStyle((code & os::kbShiftBits) != 0);
  } else if (code == os::kbEsc) {
    if (CmdLineText.empty() && (UiSettings.InterfaceOptions & kEscShowsUserScreen)) {
      if (AppState.UserScreenShown) Message(Owner, evCommand, cmClose, nullptr);
      else Message(Framework.Application, evCommand, cmBlankScreen, nullptr);
    } else {
      ClearText();
    }
  } else if (OneOf(code, kBackspaceKeys)) {
    if (CurPos > 0) CmdLineText.erase(--CurPos, 1);
  } else if (code == os::kbBackspacePause) {
    // A held Backspace paused: nothing to do.
  } else if (OneOf(code, kUpKeys) || OneOf(code, kDownKeys)) {
    Recall(OneOf(code, kUpKeys));
    Recalled = true;
  } else if (OneOf(code, kLeftKeys)) {
    if (CurPos > 0) --CurPos;
  } else if (OneOf(code, kRightKeys)) {
    if (CurPos < len) ++CurPos;
  } else if (OneOf(code, kCopyKeys)) {
    Copy();
  } else if (code == kCutKey) {
    Copy();
    ClearText();
  } else if (code == kPasteKey) {
    Paste();
  } else if (OneOf(code, kOverwriteKeys) || BareChar(code, kCharV)) {
    Overwrite = !Overwrite;
  } else if (code == os::kbDel) {
    if (CurPos < len) CmdLineText.erase(CurPos, 1);
  } else if (OneOf(code, kEndKeys)) {
    CurPos = len;
  } else if (OneOf(code, kHomeKeys)) {
    CurPos = 0;
  } else if (OneOf(code, kWordLeftKeys) || BareChar(code, kCharA)) {
    // Skips the delimiters before the cursor, then the word before them: in "copy file" it goes
    // from 5 to 0.
    int32_t p = CurPos;
    while (p > 0 && IsDelimiter(CmdLineText[p - 1u])) --p;
    while (p > 0 && !IsDelimiter(CmdLineText[p - 1u])) --p;
    CurPos = static_cast<uint16_t>(p);
  } else if (OneOf(code, kWordRightKeys) || BareChar(code, kCharF)) {
    // The mirror image: over the rest of the word, then over the delimiters, so from 0 in "copy
    // file" the cursor lands on 5.
    int32_t p = CurPos;
    while (p < len && !IsDelimiter(CmdLineText[static_cast<std::size_t>(p)])) ++p;
    while (p < len && IsDelimiter(CmdLineText[static_cast<std::size_t>(p)])) ++p;
    CurPos = static_cast<uint16_t>(p);
  } else if (OneOf(code, kEnterKeys) || BareChar(code, kCharJ)) {
    // Nothing runs here; TakeCommand records the line when this command arrives and leaves it for
    // the application.
    Message(Framework.Application, evCommand, cmRunTypedCommand, nullptr);
  } else if (OneOf(code, kDeleteWordKeys) || ch == kCharDel) {
    int32_t p = CurPos;
    DeleteWord(nullptr, &CmdLineText, p, {}, nullptr, (code & os::kbShiftBits) ? 2 : 0);
    CurPos = static_cast<uint16_t>(std::clamp<int32_t>(p, 0, static_cast<int32_t>(CmdLineText.size())));
  } else if ((ch >= 0x20 && ch != kCharDel) || (ch >= 0x01 && scan == 0)) {
    // Control characters become text just when they come without a scan code; with one, the key is
    // refused and stays available to other views.
    TypeChar(static_cast<char>(ch));
  } else {
    return false;
  }
  return true;
}

void TCmdLine::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What == evNothing) return;
  const bool showFirst = (UiSettings.InterfaceAdvOptions & kShowBeforeTyping) != 0;
  if (showFirst && !(State & sfVisible) && WantsToBeSeen(Event)) {
    // If the request does not bring the line up, the event is left untouched for the others.
    AskToBeSeen();
    if (!(State & sfVisible)) return;
  }
  // Asked after the line may have been shown, because a hidden line is not exposed and would count
  // as inactive.
  const bool active = CmdLineActive();
  if (Event.What == evKeyDown && Event.Key.KeyCode == os::kbEsc && !active &&
      (UiSettings.InterfaceOptions & kEscShowsUserScreen)) {
    ClearEvent(Event);
    Message(Framework.Application, evCommand, cmBlankScreen, nullptr);
    return;
  }
  // Handled even while the line is inactive, so the prompt does not go stale, and not cleared, so
  // other views hear it too.
  if (Event.What == evCommand && Event.Message.Command == cmDirectoryChanged) {
    ReadCurrentDir();
    DrawView();
    Update();
    return;
  }
  if (!active) return;
  // The line hears the keys before the panels: while the panel window is
  // in front, their own keys pass it by, and the panels offer the line
  // back what it takes while it holds text.
  if (Event.What == evKeyDown && Owner && Owner->Phase == phPreProcess && PanelKeyPassesBy(Event.Key.KeyCode))
    return;

  // Kept to see afterwards whether the event changed the text, whichever method did it.
  const String before = CmdLineText;
  bool recalled = false, clear = true;
  if (Event.What & (evMouseDown | evMouseAuto)) {
    TakeMouse(Event);
  } else if (Event.What == evCommand) {
    if (!TakeCommand(Event, clear)) return;
  } else if (Event.What == evKeyDown) {
    if (!TakeKey(Event, recalled)) return;
  } else {
    return;
  }
  if (clear) ClearEvent(Event);
  // A recalled line counts as unedited, so leafing through the history does not store its entries
  // again; the next edit marks it as changed.
  if (recalled) CmdLineChanged = false;
  else if (CmdLineText != before) CmdLineChanged = true;
  DrawView();
  Update();
  if (showFirst) {
    const bool visible = (State & sfVisible) != 0;
    // Two cases call for the request: text in a line that is still hidden, and a visible line that
    // this event has emptied. A line that was already empty stays as it is.
    if ((!CmdLineText.empty() && !visible) || (CmdLineText.empty() && visible && before != CmdLineText))
      AskToBeSeen();
  }
}

}  // namespace qor

// The editor's command dispatcher: one event of an editor view, from the
// key map or typing to the command that runs, inside one undo group for
// each command that changes the text; the common end writes the working
// line back and draws once.
#include <algorithm>
#include <set>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/registry.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/strings.h"
#include "editor/commands.h"
#include "editor/editing.h"
#include "editor/editor.h"
#include "editor/seams.h"
#include "editor/load.h"
#include "editor/save.h"
#include "editor/undo.h"
#include "editor/window.h"
#include "panels/clipboard.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/keycodes.h"
#include "shell/base/commands.h"
#include "shell/config/config.h"
#include "shell/windows/openfile.h"
#include "ui/boxes/msgbox.h"
#include "ui/completion/completion.h"
#include "ui/controls/listbox.h"
#include "ui/keys/keyconv.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/menus/menus.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"
#include "ui/windows/windows.h"
#include "codecs/burn.h"

namespace qor {
namespace {

using THook = TEditorHooks::TCommandHook TEditorHooks::*;

constexpr uint32_t kEndTrimsBit = 24;        // Options: End drops trailing blanks first
constexpr uint32_t kReloadAlwaysBit = 26;    // Options: reload even when unchanged
constexpr uint32_t kHomeTogglesBit = 29;     // Options: Home toggles to the first non-blank
constexpr uint32_t kDuplicateBlockBit = 31;  // Options: 19008 copies the block's lines
constexpr uint32_t kNotepadAutoSaveBit = 0;  // OptionsE
constexpr uint32_t kAltMovesBlockBit = 6;    // OptionsE: Alt+Left/Right move the block
constexpr uint32_t kPasteToEndBit = 17;      // OptionsE
constexpr uint16_t kConfirmReload = 0x200, kAskSaveOnReload = 0x1000, kConfirmClearUndo = 0x4000;

enum : int32_t {
  kTxtSaveChanges = 370,
  kTxtReload = 1057,
  kTxtClearUndo = 1241,
  kTxtOptionOn = 950,
  kTxtOptionOff = 951,
  kDlgChooseHighlight = 170,
  kDlgPassword = 171,
};

// Ends the modal loop of the editor's window: the editor window's own
// flag, any other group's end state.
void EndOwnModal(TEditor& E) {
  if (auto* w = dynamic_cast<TEditWindow*>(E.Owner))
    w->EndModalFlag = 1;
  else if (E.Owner)
    E.Owner->EndModal(cmCancel);
}

bool Opt(uint32_t Bit) { return (EditorDefaults.Options >> Bit) & 1; }
bool OptE(uint32_t Bit) { return (EditorDefaults.OptionsE >> Bit) & 1; }
bool Shifted() { return (GetShiftState() & (kbLeftShift | kbRightShift)) != 0; }
// Changes the program-wide ShiftState, so callers that still need to know whether Shift was held
// must ask before this.
void ClearShift() { ShiftState &= static_cast<uint8_t>(~(kbLeftShift | kbRightShift)); }
int32_t Len(std::string_view S) { return static_cast<int32_t>(std::min<std::size_t>(S.size(), INT32_MAX)); }

// A view that a command may have freed: alive while the editors known
// still hold it under the same serial.
std::set<std::pair<const TEditor*, uint64_t>>& LiveEditors() {
  // The address alone is not enough, as a new editor may be made where a freed one was; the serial
  // tells the two apart.
  static std::set<std::pair<const TEditor*, uint64_t>> live;
  return live;
}

// The families whose procedures come with later parts of the editor.
struct TFamilyRow {
  // From and To are both included. Change opens the undo group before the hook runs; Show redraws
  // after it, otherwise the event is just cleared.
  uint32_t From, To;
  THook Hook;
  bool Change, Show;
};
constexpr TFamilyRow kFamilies[] = {
    {12110, 12111, &TEditorHooks::CursorCommand, false, true},
    {17102, 17103, &TEditorHooks::CursorCommand, false, true},
    {17110, 17111, &TEditorHooks::CursorCommand, false, true},
    {12109, 12109, &TEditorHooks::CursorCommand, false, true},
    {12236, 12237, &TEditorHooks::CursorCommand, false, true},
    {12130, 12130, &TEditorHooks::CursorCommand, false, true},
    {12136, 12136, &TEditorHooks::CursorCommand, false, true},
    {12156, 12156, &TEditorHooks::CursorCommand, false, true},
    {12198, 12198, &TEditorHooks::CursorCommand, false, true},
    {17091, 17091, &TEditorHooks::CursorCommand, false, true},
    {14006, 14006, &TEditorHooks::CursorCommand, true, true},
    {10608, 10608, &TEditorHooks::CursorCommand, true, false},
    {12139, 12139, &TEditorHooks::CursorCommand, true, false},
    {11420, 11420, &TEditorHooks::CursorCommand, false, false},
    {10609, 10609, &TEditorHooks::SearchCommand, true, false},
    {3552, 3552, &TEditorHooks::SearchCommand, true, false},
    {12137, 12137, &TEditorHooks::ParagraphCommand, false, true},
    {12143, 12143, &TEditorHooks::ParagraphCommand, false, true},
    {12133, 12133, &TEditorHooks::ParagraphCommand, false, true},
    {123, 126, &TEditorHooks::ParagraphCommand, true, true},
    {12147, 12150, &TEditorHooks::ParagraphCommand, true, true},
    {12152, 12152, &TEditorHooks::ParagraphCommand, false, false},
    {12177, 12177, &TEditorHooks::BracketCommand, false, false},
    {3075, 3075, &TEditorHooks::PrintCommand, false, false},
    {3049, 3049, &TEditorHooks::PrintCommand, false, false},
    {139, 148, &TEditorHooks::MacroCommand, true, true},
    {17064, 17064, &TEditorHooks::BannerCommand, false, true},
    {17101, 17101, &TEditorHooks::BannerCommand, false, true},
    // The block commands.
    {21, 21, &TEditorHooks::BlockCommand, false, false},
    {19023, 19023, &TEditorHooks::BlockCommand, false, false},
    {20, 20, &TEditorHooks::BlockCommand, true, true},
    {19024, 19024, &TEditorHooks::BlockCommand, true, true},
    {22, 22, &TEditorHooks::BlockCommand, true, true},
    {19022, 19022, &TEditorHooks::BlockCommand, true, true},
    {13021, 13021, &TEditorHooks::BlockCommand, true, true},
    {19021, 19021, &TEditorHooks::BlockCommand, false, false},
    {19020, 19020, &TEditorHooks::BlockCommand, false, false},
    {127, 130, &TEditorHooks::BlockCommand, true, true},
    {132, 138, &TEditorHooks::BlockCommand, true, true},
    {149, 149, &TEditorHooks::BlockCommand, true, true},
    {240, 240, &TEditorHooks::BlockCommand, true, true},
    {17080, 17080, &TEditorHooks::BlockCommand, false, true},
    {17081, 17081, &TEditorHooks::BlockCommand, true, true},
    {17084, 17084, &TEditorHooks::BlockCommand, true, true},
    {17086, 17087, &TEditorHooks::BlockCommand, true, true},
    {17097, 17099, &TEditorHooks::BlockCommand, true, true},
    {14000, 14005, &TEditorHooks::BlockCommand, true, true},
    {12229, 12229, &TEditorHooks::BlockCommand, true, true},
    {12238, 12239, &TEditorHooks::BlockCommand, true, true},
    {62014, 62015, &TEditorHooks::BlockCommand, true, true},
    {12230, 12235, &TEditorHooks::BlockCommand, true, true},
    {12221, 12221, &TEditorHooks::BlockCommand, false, false},
};

// The first matching row wins. Command asks here before its toggles and its switch, so a number in
// the table does not reach those.
const TFamilyRow* FamilyOf(uint32_t Command) {
  for (const TFamilyRow& r : kFamilies)
    if (Command >= r.From && Command <= r.To) return &r;
  return nullptr;
}

// The commands enabled only while a block is shown.
constexpr uint16_t kBlockCommands[] = {20,    24,    121,   123,   124,   125,   126,   127,   128,   129,   130,
                                       131,   132,   133,   134,   135,   136,   137,   138,   149,   240,   17098,
                                       17099, 17080, 17081, 17084, 12229, 12238, 12239, 62014, 62015, 17097};

// The option flags in the order of the options menu's items.
uint8_t TEditor::*const kMenuFlags[] = {
    &TEditor::AutoBrackets,      &TEditor::AutoWrap,       &TEditor::WrapJustify,      &TEditor::TabsOnSave,
    &TEditor::ExpandTabs,        &TEditor::TrimBlanks,     &TEditor::AutoIndent,       &TEditor::SmartTab,
    &TEditor::BackspaceMode,     &TEditor::ShiftTabMode,   &TEditor::ColumnBlocks,     &TEditor::KeepPasteUnmarked,
    &TEditor::PersistentBlocks,  &TEditor::OverwriteBlocks, &TEditor::ExactBlockCase,  &TEditor::HiliteCurLine,
    &TEditor::ShowCurColumn,     &TEditor::ShowHighlight,  &TEditor::AutoSpace,        &TEditor::ViewOnly,
};

struct TToggle {
  uint32_t Command;
  uint8_t TEditor::*Flag;
  bool Show;
};
constexpr TToggle kToggles[] = {
    {12105, &TEditor::AutoIndent, false},       {12176, &TEditor::AutoBrackets, false},
    {12107, &TEditor::BackspaceMode, false},    {12155, &TEditor::ShowHighlight, true},
    {12158, &TEditor::HiliteCurLine, true},     {12159, &TEditor::ShowCurColumn, true},
    {12157, &TEditor::WrapJustify, false},      {12108, &TEditor::AutoWrap, false},
    {12210, &TEditor::SmartTab, false},         {12106, &TEditor::TabsOnSave, false},
    {12190, &TEditor::ExpandTabs, false},       {12200, &TEditor::TrimBlanks, false},
    {12212, &TEditor::KeepPasteUnmarked, true}, {12213, &TEditor::PersistentBlocks, true},
    {12174, &TEditor::ExactBlockCase, true},    {12218, &TEditor::ShiftTabMode, false},
    {12219, &TEditor::OverwriteBlocks, true},   {17061, &TEditor::AutoSpace, true},
    {17085, &TEditor::ViewOnly, true},
};

// One dispatch.
class TDispatch {
 public:
  TEditor& E;
  TEvent& Ev;
  // Set by BeginChange; tells Run that there is an undo group to end.
  bool Changed = false;
  bool Gone = false;  // the view was closed: nothing of it is touched again

  TDispatch(TEditor& AE, TEvent& AEv) : E(AE), Ev(AEv) {}

  // The draw lock taken here is held until the common end, so the DrawView calls on the way lead
  // to one drawing. A handler that answers true, or sets Gone, skips that end, because it works on
  // E; whatever must still be undone is then the handler's own task.
  void Run() {
    E.LockDraw();
    MapCtrlKeyEvent(Ev);
    bool leave = false;
    switch (Ev.What) {
      case evKeyDown:
        leave = Key();
        break;
      case evMouseWheel:
        // Scroll leaves the event alone when the text is already at its limit, hence the separate
        // ClearEvent.
        Scroll((Ev.Mouse.Buttons & mbWheelBack) ? 12114 : 12115);
        ClearEvent();
        break;
      case evMouseDown:
        if (EditorHooks.EditorMouse) {
          EditorHooks.EditorMouse(E, Ev);
          ClearEvent();
        }
        break;
      case evBroadcast:
        Broadcast();
        break;
      case evCommand:
        leave = Command(Ev.Message.Command);
        break;
      default:
        break;
    }
    if (leave || Gone) return;
    // An index of -1 means that no working line is held, and then none is fetched. This comes
    // before EndUndoGroup so that anything recorded for the line still falls into the command's
    // group.
    if (E.EditLineIndex != -1) E.SetCurrentLine(E.CurPos.Y);
    if (Changed) E.EndUndoGroup();
    E.ReportRefusedStore();
    E.UnlockDraw();
  }

 private:
  void ClearEvent() { Ev.What = evNothing; }
  // May be called repeatedly in one dispatch: the first call opens the group, later ones do
  // nothing, so Run has exactly one group to end.
  void BeginChange() {
    if (Changed) return;
    E.BeginUndoGroup();
    Changed = true;
  }
  void Show() {
    ClearEvent();
    E.SyncMarks();
    E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
    E.DrawView();
  }
  int32_t Height() const { return E.Size.Y; }

  // A command to the editor's window (or the editor without one); false
  // when it closed the view.
  bool Send(uint32_t Cmd) {
    // Address and serial are copied before the message goes out. Afterwards E may be gone, and the
    // lookup works without touching it.
    const std::pair<const TEditor*, uint64_t> me{&E, E.Serial};
    TView* target = E.Owner ? static_cast<TView*>(E.Owner) : &E;
    if (Cmd == 3) E.SaveDrawLock();
    Message(target, evCommand, Cmd, nullptr);
    if (!LiveEditors().count(me)) {
      Gone = true;
      return false;
    }
    // Reached with a living view only; the saved draw lock of a closed one is not put back.
    if (Cmd == 3) E.RestoreDrawLock();
    return true;
  }

  // ---- keys

  bool LineDrawKey() {
    // Turns a key into a direction (0 up, 1 right, 2 down, 3 left) and a number of steps. Arrow
    // keys make one step; with Shift held, Home, End and the paging keys make as many as the
    // distance needs. False leaves the key to the ordinary handling.
    const uint32_t k = Ev.Key.KeyCode;
    const bool shift = Shifted();
    int32_t dir = -1, steps = 1;
    using namespace os;
    if (k == kbRight || k == kbShiftRight || k == kbCtrlRight || k == kbCtrlShiftRight || k == kbCtrlD) {
      dir = 1;
    } else if (k == kbLeft || k == kbShiftLeft || k == kbCtrlLeft || k == kbCtrlShiftLeft || k == kbCtrlS) {
      dir = 3;
    } else if (k == kbUp || k == kbShiftUp || k == kbCtrlE) {
      dir = 0;
    } else if (k == kbDown || k == kbShiftDown || k == kbCtrlX) {
      dir = 2;
    } else if (shift && (k == kbHome || k == kbShiftHome)) {
      dir = 3, steps = E.CurPos.X;
    } else if (shift && (k == kbEnd || k == kbShiftEnd)) {
      // With a view 80 columns wide and the cursor at column 10 this gives 80 - 10 - 1 = 69 steps,
      // up to the last column.
      dir = 1, steps = E.Size.X - E.CurPos.X - 1;
    } else if (shift && (k == kbPgUp || k == kbShiftPgUp)) {
      dir = 0, steps = Height();
    } else if (shift && (k == kbPgDn || k == kbShiftPgDn)) {
      dir = 2, steps = Height();
    } else if (shift && (k == kbCtrlHome || k == kbCtrlShiftHome)) {
      dir = 0, steps = Height() > 0 ? E.CurPos.Y % Height() : 0;
    } else if (shift && (k == kbCtrlEnd || k == kbCtrlShiftEnd)) {
      dir = 2, steps = Height() > 0 ? Height() - E.CurPos.Y % Height() - 1 : 0;
    }
    if (dir < 0) return false;
    BeginChange();
    // Without a hook no step is made, but the key still counts as handled.
    for (int32_t i = 0; i < steps && EditorHooks.LineDrawStep; ++i) EditorHooks.LineDrawStep(E, dir);
    Show();
    return true;
  }

  // The letter number of a Ctrl+letter key, else 0.
  static uint8_t CtrlLetter(uint32_t Key) {
    if ((Key & os::kbModifierBits) != os::kbCtrlBit) return 0;
    const uint8_t ch = static_cast<uint8_t>(Key);
    if (ch < 1 || ch > 26) return 0;
    // Other keys can carry the same codes 1 to 26, as Backspace does with 8, so the key's own
    // letter must agree: code 11 counts when the scan code stands for K, as 'A' + 10 is 'K'.
    return UpCaseChar(LatinLetter(static_cast<uint8_t>(Key >> 8))) == 'A' + ch - 1 ? ch : 0;
  }

  // The order decides who gets a key: line drawing first, then word completion, the Ctrl+Alt
  // arrows, the key map, and typing last. The result is true when the caller must leave E alone.
  bool Key() {
    if (E.LineDrawMode != 0 && LineDrawKey()) return false;
    if (IsWordCompletionKey(Ev)) {
      ClearEvent();
      Message(&E, evCommand, 14006, nullptr);
      return false;
    }
    const uint32_t key = Ev.Key.KeyCode;
    if (Ev.Key.ShiftByte & kbCtrlShift) {
      uint32_t cmd = 0;
      if (key == os::kbCtrlAltLeft) cmd = 12236;
      if (key == os::kbCtrlAltRight) cmd = 12237;
      if (key == os::kbCtrlAltUp) cmd = 12143;
      if (key == os::kbCtrlAltDown) cmd = 12137;
      if (cmd) {
        ClearEvent();
        return Command(cmd);
      }
    }
    if (Ev.What != evKeyDown) return false;
    const TEditorKeyTable& map = EditorKeyMap;
    // Keeps the loops inside the binding table whatever count was loaded.
    const int32_t count = std::clamp(map.Count, 0, kEditorKeyBindings);
    uint8_t prefix[2] = {0, 0};
    const uint8_t letter = CtrlLetter(key);
    // Finds out whether the key opens a two-key sequence. The first binding that begins with this
    // letter decides for the others, so bindings sharing a first letter should agree on having a
    // second key. For other keys the letter is 0, which at most matches an empty sequence, and no
    // second key is read.
    for (int32_t i = 0; i < count; ++i) {
      const TEditorKeyBinding& b = map.Bindings[static_cast<std::size_t>(i)];
      const uint8_t* hit = b.Seq1[0] == letter ? b.Seq1 : b.Seq2[0] == letter ? b.Seq2 : nullptr;
      if (!hit) continue;
      prefix[0] = letter;
      if (letter != 0 && hit[1] != 0) {
        TEvent next;
        E.KeyEvent(next, evKeyDown | evMouseDown | evCommand | evBroadcast);
        if (next.What != evKeyDown) {
          // Not a key: it goes back to the queue, nothing runs.
          E.PutEvent(next);
          ClearEvent();
          return false;
        }
        // The second key is compared by scan code, so the character it would type does not matter.
        prefix[1] = next.Key.ScanCode();
      }
      break;
    }
    for (int32_t i = 0; i < count; ++i) {
      const TEditorKeyBinding& b = map.Bindings[static_cast<std::size_t>(i)];
      // Once a second key was read the first one no longer counts by itself; otherwise a failed
      // sequence would run the command bound to its opening key.
      const bool byKey = (b.Key1 == key || b.Key2 == key) && prefix[1] == 0;
      // A one-key sequence has 0 in its second place and so matches the untouched prefix[1].
      const bool bySeq = prefix[0] != 0 && ((b.Seq1[0] == prefix[0] && b.Seq1[1] == prefix[1]) ||
                                            (b.Seq2[0] == prefix[0] && b.Seq2[1] == prefix[1]));
      if (!byKey && !bySeq) continue;
      uint32_t cmd = b.Command;
      // For these two keys the binding's own command is replaced, but a binding must exist for the
      // loop to get here. With a shown block and the option set they move the block, otherwise
      // they go to the matching bracket.
      if (key == os::kbAltLeft || key == os::kbAltRight) {
        const bool moves = E.BlockVisible && E.IsBlockMarked() && OptE(kAltMovesBlockBit);
        cmd = moves ? (key == os::kbAltLeft ? 14002 : 14003) : 12177;
      }
      ClearEvent();
      if (cmd == cmClose) {
        // The window goes: nothing of the view is touched after this.
        Gone = true;
        Message(E.Owner ? static_cast<TView*>(E.Owner) : &E, evCommand, cmd, nullptr);
        return true;
      }
      // The event was cleared before this, so nothing handles the key a second time after the
      // command has run.
      Send(cmd);
      return Gone;
    }
    const uint8_t ch = Ev.Key.CharCode();
    // Characters without a scan code are typed whatever their value, except 0; with a scan code
    // they must lie between 0x20 and 0xFE, which keeps control codes out of the text.
    if ((Ev.Key.ScanCode() == 0 && ch != 0) || (ch >= 0x20 && ch <= 0xFE)) {
      BeginChange();
      TypeChar(E, static_cast<char>(ch));
      Show();
    }
    return false;
  }

  // ---- broadcasts

  void Broadcast() {
    if (Ev.Message.Command == cmScrollBarChanged) {
      EditorHooks.ScrollBarFollow(E);
      ClearEvent();
    } else if (Ev.Message.Command == 10101 && Ev.Message.InfoPtr) {
      // The same file, by the file layer's test: on a file system that
      // tells case, README.TXT and readme.txt are two files. Only the
      // editor of the file answers.
      const String name(*static_cast<const String*>(Ev.Message.InfoPtr));
      bool same = name == E.FileName;
      // A non-zero result is an error of the file layer, and then the files count as different.
      // The cheap comparison of the names comes first.
      if (!same && os::SameFile(name.view(), E.FileName.view(), same) != 0) same = false;
      if (E.Owner && same) {
        // Clearing the event is the answer to the sender: an editor of this file was found and
        // brought to the front.
        E.Owner->Select();
        ClearEvent();
      }
    }
  }

  // ---- commands

  void Scroll(uint32_t Cmd) {
    // View and cursor move together, so the cursor keeps its row on the screen. With 100 lines and
    // 25 rows the last step down goes from 74 to 75, since 75 + 25 is beyond 99. At either limit
    // nothing happens and the event stays as it was.
    if (Cmd == 12114 && E.Delta.Y > 0) {
      --E.Delta.Y;
      --E.CurPos.Y;
    } else if (Cmd == 12115 && E.Delta.Y + Height() <= E.LineCount() - 1) {
      ++E.Delta.Y;
      ++E.CurPos.Y;
    } else {
      return;
    }
    Show();
  }

  // The command becomes a key press and is deliberately not cleared: it leaves the dispatcher as
  // that key for whoever handles the event next.
  void Rewrite(uint32_t Key) {
    Ev.What = evKeyDown;
    Ev.Key = TKeyEventData();
    Ev.Key.KeyCode = Key;
  }

  void Home() {
    // A reference, so it shows the cursor line once SetCurrentLine has fetched it.
    const std::string& s = E.EditLine;
    E.SetCurrentLine(E.CurPos.Y);
    if (Opt(kHomeTogglesBit) && E.CurPos.X == 0 && !s.empty()) {
      // From column 0 of "  ab" the cursor goes to 2, and the next press brings it back to 0. A
      // line of blanks has no such place, and the cursor goes to its end.
      const std::size_t n = s.find_first_not_of(' ');
      E.CurPos.X = n == std::string::npos ? Len(s) : static_cast<int32_t>(n);
    } else {
      E.CurPos.X = 0;
    }
    Show();
    EditorHooks.ScrollBarFollow(E);
  }

  void End() {
    E.SetCurrentLine(E.CurPos.Y);
    // Trimmed before the length is taken, so the cursor lands behind the last visible character.
    if (Opt(kEndTrimsBit)) TrimRightAnsiVar(E.EditLine);
    E.CurPos.X = Len(E.EditLine);
    Show();
    EditorHooks.ScrollBarFollow(E);
  }

  void GoToMark(int32_t N) {
    const TPoint m = E.Marks[static_cast<std::size_t>(N)];
    if (m == TPoint{-1, -1}) return;
    E.CurPos = m;
    E.Delta.X = std::max(E.CurPos.X - E.Size.X / 2, 0);
    const int32_t centred = E.CurPos.Y - Height() / 2, bottom = E.CurPos.Y - Height() + 1;
    if (E.Delta.Y == centred)
      E.Delta.Y = bottom;
    else if (E.Delta.Y == bottom)
      E.Delta.Y = E.CurPos.Y;
    else
      E.Delta.Y = centred;
    E.Delta.Y = std::max(E.Delta.Y, 0);
  }

  void Duplicate() {
    if (E.BlockVisible && E.IsBlockMarked() && Opt(kDuplicateBlockBit)) {
      const int32_t cursorLine = E.CurPos.Y;
      const int32_t height = E.BlockEnd.Y - E.BlockStart.Y;
      // The copies must go below the block, so a cursor on its first line is moved to its last one
      // before inserting.
      if (E.BlockStart.Y == E.CurPos.Y) E.CurPos.Y += height;
      int32_t last = E.BlockEnd.Y;
      if (!E.ColumnBlocks && height > 0)
        --E.CurPos.Y;
      else
        ++last;
      for (int32_t y = E.BlockStart.Y; y < last; ++y) E.InsertLineBelow(E.GetLineText(y));
      E.CurPos.Y = cursorLine;
      E.UnmarkBlock();
      return;
    }
    const std::string line = E.GetLineText(E.CurPos.Y);
    const int32_t x = E.CurPos.X;
    E.InsertLineBelow(line);
    // Inserting may have moved the cursor's column, so the former one is put back.
    E.CurPos.X = x;
  }

  bool Reload() {
    ClearEvent();
    // Modified does not yet cover changes still in the working line, hence the comparison with its
    // original.
    if (!Opt(kReloadAlwaysBit) && !E.Modified && E.EditLine == E.EditLineOrig) return false;
    if ((MiscSetup.ConfirmOptions & kConfirmReload) && ShowMessageBox(LangText(kTxtReload).view(), {}, 0x10403) == cmCancel)
      return false;
    TGroup* desk = Framework.Desktop;
    if (desk) desk->Lock();
    // A copy, because E and its FileName may be gone once the window has closed.
    const String name = E.FileName;
    if (E.Owner) {
      // Without the option the close below must not ask about unsaved text, as the user has just
      // agreed to reload or was not to be asked.
      E.CloseWithoutQuestion = !(MiscSetup.ConfirmOptions & kAskSaveOnReload);
      DetachArcTempFile(E.ArcTemp, false);
      Gone = true;
      Message(E.Owner, evCommand, cmClose, nullptr);
    }
    // A text without a name has no file to read again, so its window just closes.
    if (!name.empty()) EditFile(false, name.view(), 0);
    if (desk) desk->Unlock();
    // Answering true skips the end of Run, so an editor without a window, which is still there,
    // must have its draw lock released here.
    if (!Gone) E.UnlockDraw();
    return true;
  }

  bool SwitchToViewer() {
    ClearEvent();
    // Saving comes before the offset is worked out, since LineToFileOffset works on the named file
    // and that should match the text by then. A cancelled question leaves the editor open.
    if (!CloseCheck(cmClose, E)) return false;
    DetachArcTempFile(E.ArcTemp, false);
    TGroup* desk = Framework.Desktop;
    if (desk) desk->Lock();
    const String name = E.FileName;
    // Delta.Y counts from 0, the line passed from 1. Name, offset and code page are all taken
    // before the editor closes.
    const int64_t at = LineToFileOffset(name.view(), E.Delta.Y + 1, E.TabSize, E.LineEnd);
    const int32_t cp = E.Converter ? E.Converter->CodePage : 0;
    OpenFileByExtension(false, name.view(), static_cast<uint8_t>(cp), 0);
    // The offset travels in the pointer itself, cut to 32 bits, and is sent after the viewer has
    // opened and before this window closes.
    AppMessage(evCommand, cmScrollBarChanged, reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int32_t>(at))));
    Gone = true;
    Message(E.Owner ? static_cast<TView*>(E.Owner) : &E, evCommand, cmClose, nullptr);
    if (desk) desk->Unlock();
    return true;
  }

  void RunFile() {
    // Command 12186 comes here with Shift held down; clearing it keeps the started file from being
    // affected by the key.
    ClearShift();
    void* record = EditorHooks.MakeRunFileRecord(E.FileName.view());
    String dir;
    LfnGetDir(0, dir);
    // The file runs from its own directory; the current one is remembered first and restored after
    // the command returns.
    LfnChDir(GetPathDir(E.FileName.view()).view());
    String name = E.FileName;
    AppMessage(evCommand, cmRunFile, &name);
    LfnChDir(dir.view());
    EditorHooks.FreeRunFileRecord(record);
    ClearEvent();
  }

  bool Notepad(uint32_t Cmd) {
    // The clipboard's window, run modally over a dialog, ends its loop as
    // the notepad's does: nothing else would end it.
    const bool clipboard = E.Owner && E.Owner == ClipboardWindow;
    // False without clearing leaves the close command to the window, which is the usual way for an
    // ordinary editor.
    if (Cmd != cmClose || !(E.IsNotepad || clipboard)) return false;
    if (!E.Owner || !E.Owner->GetState(sfModal)) return true;  // closes as any window
    SaveWithPrompt(E, E.IsNotepad && OptE(kNotepadAutoSaveBit), false, false, false, false);
    ClearEvent();
    E.Owner->DrawView();
    // A modal window is not closed here: its loop is told to end, and the event is cleared so that
    // the close does not also run the normal way.
    EndOwnModal(E);
    E.SaveDrawLock();
    return false;
  }

  // Looks in the family table, then the toggles, then the number ranges, then the switch; unknown
  // commands are left uncleared for others. True means that the common end of Run must be skipped.
  bool Command(uint32_t Cmd) {
    if (const TFamilyRow* row = FamilyOf(Cmd)) {
      TEditorHooks::TCommandHook hook = EditorHooks.*(row->Hook);
      // A family without its hook swallows the command: nothing changes and no undo group is
      // opened.
      if (!hook) {
        ClearEvent();
        return false;
      }
      if (row->Change) BeginChange();
      hook(E, Cmd, Ev);
      if (row->Show)
        Show();
      else
        ClearEvent();
      return false;
    }
    for (const TToggle& t : kToggles)
      if (t.Command == Cmd) {
        E.*(t.Flag) ^= 1;
        // The program-wide switch follows the editor toggled last.
        if (Cmd == 12155) HighlightSwitch = E.ShowHighlight;
        if (t.Show)
          Show();
        else
          ClearEvent();
        UpdateEditorCommands(E);
        return false;
      }
    if (Cmd >= 13001 && Cmd <= 13009) {
      TPoint& m = E.Marks[Cmd - 13001];
      // Setting a mark on the line it already marks removes it, so the same key sets, moves and
      // clears. Commands 13001 to 13009 stand for the places 0 to 8.
      m = m.Y == E.CurPos.Y ? TPoint{-1, -1} : E.CurPos;
      E.MarkIds[Cmd - 13001] = 0;
      Show();
      return false;
    }
    if (Cmd >= 13011 && Cmd <= 13019) {
      GoToMark(static_cast<int32_t>(Cmd - 13011));
      Show();
      return false;
    }
    if ((Cmd >= 12160 && Cmd <= 12165) || (Cmd >= 62000 && Cmd <= 62006) || Cmd == 17095 || Cmd == 17096) {
      uint32_t c = Cmd;
      // Of the three lowest shift bits the highest must be set together with at least one of the
      // others; the command then becomes the one three lower, for instance 12163 becomes 12160.
      if ((GetShiftState() & 7) > 4 && c != 62005 && c != 62006) c -= 3;
      BeginChange();
      E.SetCurrentLine(E.CurPos.Y);
      if (!E.EditLine.empty()) ChangeCaseAtCursor(E, c);
      Show();
      return false;
    }
    switch (Cmd) {
      // These six commands are handed on as cursor keys, see Rewrite.
      case 12124: Rewrite(os::kbUp); return false;
      case 12127: Rewrite(os::kbDown); return false;
      case 12125: Rewrite(os::kbLeft); return false;
      case 12126: Rewrite(os::kbRight); return false;
      case 12225: Rewrite(os::kbCtrlPgUp); return false;
      case 12226: Rewrite(os::kbCtrlPgDn); return false;
      case 12216: E.CursorMoved = 1; Home(); return false;
      case 12140: E.CursorMoved = 1; End(); return false;
      case 12122:
        if (E.Delta.Y > 0) E.Delta.Y = std::max(E.Delta.Y - Height(), 0);
        E.CurPos.Y = std::max(E.CurPos.Y - Height(), 0);
        E.CursorMoved = 1;
        Show();
        return false;
      case 12123:
        // The view moves on only while there is text below it; the cursor stops at the last line,
        // or at 0 in an empty text.
        if (E.Delta.Y + Height() < E.LineCount() - 1) E.Delta.Y += Height();
        E.CurPos.Y = std::min(E.CurPos.Y + Height(), std::max(E.LineCount() - 1, 0));
        E.CursorMoved = 1;
        Show();
        return false;
      case 12114:
      case 12115:
        E.CursorMoved = 1;
        Scroll(Cmd);
        // Scroll does not clear the event when it cannot move.
        ClearEvent();
        return false;
      case 12153: E.CurPos.Y = E.Delta.Y; E.CursorMoved = 1; Show(); return false;
      case 12154: E.CurPos.Y = E.Delta.Y + Height(); E.CursorMoved = 1; Show(); return false;
      case 12168: E.CurPos = E.BlockStart; E.CursorMoved = 0; Show(); return false;
      case 12169: E.CurPos = E.BlockEnd; E.CursorMoved = 0; Show(); return false;
      case 17062: E.CursorToFirstNonBlank(); E.CursorMoved = 1; Show(); return false;
      case 13020: SortEditorBookmarks(E); Show(); return false;
      case 12128: E.BlockStart = E.CurPos; E.Selecting = 0; E.BlockVisible = 1; Show(); return false;
      case 12129: E.BlockEnd = E.CurPos; E.Selecting = 0; E.BlockVisible = 1; Show(); return false;
      case 12131: {
        const int32_t y = E.CurPos.Y;
        E.BlockStart = {0, y};
        // Ending at column 0 of the next line takes the line break into the block. The last line
        // has no next one, so there the block ends at its length.
        E.BlockEnd = y < E.LineCount() - 1 ? TPoint{0, y + 1} : TPoint{Len(E.GetLineText(y)), y};
        E.BlockVisible = 1;
        Show();
        return false;
      }
      case 12132: {
        const int32_t last = std::max(E.LineCount() - 1, 0);
        const TPoint end{Len(E.GetLineText(last)), last};
        // Compared before UnmarkBlock, which may collapse the block. Giving the command again on a
        // fully marked text thereby hides the block.
        const bool same = E.BlockVisible && !E.ColumnBlocks && E.BlockStart == TPoint{0, 0} && E.BlockEnd == end;
        E.UnmarkBlock();
        E.ColumnBlocks = 0;
        E.BlockStart = {0, 0};
        E.BlockEnd = end;
        E.BlockVisible = same ? 0 : 1;
        Show();
        return false;
      }
      case 131: E.BlockVisible ^= 1; E.CursorMoved = 0; Show(); return false;
      case 12104:
        // While lines are being drawn the first press ends that mode, and the block kind changes
        // with the next one.
        if (E.LineDrawMode != 0)
          E.LineDrawMode = 0;
        else
          E.ColumnBlocks ^= 1;
        Show();
        UpdateEditorCommands(E);
        return false;
      case 12181:
        // Runs through 0, 1, 2 and back to 0, where 0 means no line drawing. The direction is
        // reset so that a new mode does not continue the last stroke.
        E.LineDrawMode = (E.LineDrawMode + 1) % 3;
        E.DrawDirection = -1;
        if (E.Owner) E.Owner->DrawView();
        ClearEvent();
        return false;
      case 12121: E.InsertMode ^= 1; Show(); return false;
      case 12170: case 12171: E.InsertMode = Cmd == 12170; ClearEvent(); return false;
      case 12172: case 12173: E.AutoIndent = Cmd == 12172; ClearEvent(); return false;
      case 12191: E.LineEnd = 1; E.Modified = 1; Show(); return false;
      case 12192: E.LineEnd = 3; E.Modified = 1; Show(); return false;
      case 12193: E.LineEnd = 2; E.Modified = 1; Show(); return false;
      case 12211:
        // The cycle is 1, 3, 2 and back to 1, and another value stays. The text counts as
        // modified, although no line changed, because saving would now write other line ends.
        E.LineEnd = E.LineEnd == 1 ? 3 : E.LineEnd == 3 ? 2 : E.LineEnd == 2 ? 1 : E.LineEnd;
        E.Modified = 1;
        Show();
        return false;
      case 12222:
        // A setting of the program, not of this editor, hence the flag that the configuration has
        // changed.
        EditorDefaults.OptionsE ^= 1u << kLineNumbersBit;
        ConfigChanged = 1;
        Show();
        return false;
      case 12194:
        // The working line is let go before the conversion changes; with no line held, Run does
        // not fetch it again at its end.
        E.SetCurrentLine(-1);
        if (E.Converter) E.Converter->NextCodePage(EditorUsedCodePages);
        Show();
        return false;
      case 12182: case 12185: case 12199:
        E.SetCurrentLine(-1);
        if (E.Converter) {
          if (Cmd == 12182) E.Converter->ChooseFile();
          if (Cmd == 12185) E.Converter->Menu();
          if (Cmd == 12199) E.Converter->NextFile();
        }
        Show();
        return false;
      case 17092:
        if ((MiscSetup.ConfirmOptions & kConfirmClearUndo) && ShowMessageBox(LangText(kTxtClearUndo).view(), {}, 0x10403) != cmOK) {
          ClearEvent();
          return false;
        }
        ClearUndoHistory(E);
        // After clearing, recording stays off until command 17093 resumes it; UpdateUndoCommands
        // then swaps which of the two commands is enabled.
        E.SuspendUndo();
        ClearEvent();
        UpdateUndoCommands(E);
        return false;
      case 17093: E.ResumeUndo(); ClearEvent(); UpdateUndoCommands(E); return false;
      // ---- editing
      case 12141:
        if (Shifted()) {
          ClearEvent();
          Message(&E, evCommand, cmFrameTopRight, nullptr);
          return false;
        }
        BeginChange(); NewLine(E); Show(); return false;
      case 12142: BeginChange(); SplitLine(E); Show(); return false;
      case 10908: BeginChange(); DeleteCurrentLine(E); Show(); return false;
      case 12120: BeginChange(); DeleteChar(E, true); Show(); return false;
      case 12119: BeginChange(); Backspace(E, 0); Show(); return false;
      case 12112: BeginChange(); DeleteWordRight(E); Show(); return false;
      case 12113:
        BeginChange();
        if (Shifted())
          DeleteWordRight(E);
        else
          DeleteWordLeft(E);
        Show();
        return false;
      case 12135: BeginChange(); TabKey(E, Cmd); Show(); return false;
      case 12224: BeginChange(); BackTab(E, Cmd); Show(); return false;
      case 12151: case 12227: {
        BeginChange();
        E.SetCurrentLine(E.CurPos.Y);
        std::string& s = E.EditLine;
        // Deleting to the end needs a cursor inside the line, as resize would lengthen a shorter
        // one. Deleting to the start also works beyond the end and then empties the line. In
        // "abcdef" at column 2 the results are "ab" and "cdef".
        if (E.CurPos.X < Len(s) || Cmd == 12227) {
          // Recorded while s still holds the old text.
          E.AddUndo(kUndoLineRewritten, E.CurPos.Y, E.CurPos.X, TUndoData(s));
          if (Cmd == 12151) {
            s.resize(static_cast<std::size_t>(E.CurPos.X));
          } else {
            s.erase(0, std::min(s.size(), static_cast<std::size_t>(E.CurPos.X)));
            E.CurPos.X = 0;
          }
          E.SetLine(E.CurPos.Y, s);
        }
        Show();
        return false;
      }
      case 12189: case 17094: BeginChange(); ToggleCharCase(E, Cmd == 17094); Show(); return false;
      case 12215: case 12166: case 12167: BeginChange(); InsertStamp(E, Cmd); Show(); return false;
      case 19008: BeginChange(); Duplicate(); Show(); return false;
      case 19009: case 19031: case 19032: case 19033: {
        // Read before ClearShift, which would hide the key.
        const bool back = Shifted() || Cmd == 19032;
        ClearShift();
        BeginChange();
        SwapCommand(E, Cmd, back);
        Show();
        return false;
      }
      case 24:
        // With Shift the block goes through command 20 instead, sent as a new message, so this
        // dispatch opens no undo group.
        if (Shifted()) {
          ClearEvent();
          Message(&E, evCommand, 20, nullptr);
          return false;
        }
        BeginChange();
        E.CursorMoved = 1;
        E.DeleteBlock();
        Show();
        return false;
      case 120: BeginChange(); ReadBlockFromFile(E); Show(); return false;
      case 121: WriteBlockToFile(E); ClearEvent(); return false;
      // ---- files, windows and the rest
      case 23: Undo(E); Show(); return false;
      case 30: Redo(E); Show(); return false;
      case 12101: SaveWithPrompt(E, true, false, true, false, false); ClearEvent(); return false;
      case 12201: SaveWithPrompt(E, true, true, true, false, false); ClearEvent(); return false;
      case 17089: {
        ClearEvent();
        // The former password is overwritten before the dialog opens, so cancelling leaves none.
        // Without a new one nothing is saved.
        BurnMemory(&TextPassword, sizeof(TextPassword));
        TextPassword.clear();
        if (ExecResourceDialog(kDlgPassword, &TextPassword) == cmCancel || TextPassword.empty()) return false;
        SaveWithPrompt(E, true, false, true, false, true);
        return false;
      }
      case 12102: case 17090:
        ClearEvent();
        // The other file is opened once the present text is saved or given up; a cancelled
        // question keeps the editor as it is.
        if (SaveWithPrompt(E, false, false, false, false, false)) E.OpenOtherFile(Cmd == 17090);
        return false;
      case 12103: E.SaveAs(false, false); ClearEvent(); return false;
      case 29: AppMessage(evCommand, 12101, nullptr); ClearEvent(); return false;
      case 12134:
        if (IsArcTempFile(E.ArcTemp) && SaveWithPrompt(E, false, false, false, false, false)) UpdateArchiveNow(E.ArcTemp);
        Show();
        return false;
      case 12207: return Reload();
      case 150: return SwitchToViewer();
      case cmClose: case cmQuit: case 3044: return Notepad(Cmd);
      case cmGetTitle:
        // The answer is written into the sender's String, and the event is not cleared.
        if (auto* window = dynamic_cast<TWindow*>(E.Owner); window && Ev.Message.InfoPtr)
          *static_cast<String*>(Ev.Message.InfoPtr) = window->GetTitle(255);
        return false;
      case 19011: AppMessage(evCommand, 3, nullptr); ClearEvent(); return false;
      case cmFrameTopRight:
        // The message sent on carries the file name, so should it come round to an editor it is
        // passed by instead of being sent again.
        if (!Ev.Message.InfoPtr) {
          ClearEvent();
          AppMessageView(evCommand, cmFrameTopRight, &E.FileName);
        }
        return false;
      case 12186:
        if (Shifted()) {
          RunFile();
        } else {
          if (EditorHooks.OpenAtCursor) EditorHooks.OpenAtCursor(E, Cmd, Ev);
          ClearEvent();
        }
        return false;
      case 12217: RunFile(); return false;
      case 17082:
        if (Highlight(E)) {
          // Scans the text from the first line to the last through the tracker, which
          // ChooseHighlight needs after changing the highlighting.
          for (int32_t y = 0; y < E.LineCount(); ++y) {
            const std::string line = E.GetLineText(y);
            E.Highlight.Tracker->ScanLine(line, Len(line), y, *E.Highlight.Delimiters, true, false);
          }
        }
        return false;
      case 17083: ChooseHighlight(E); Show(); return false;
      default:
        return false;
    }
  }

  static bool Highlight(TEditor& Ed) { return TracksLines(Ed.Highlight); }
};

}  // namespace

// ---------------------------------------------------------------- the key map

void EnsureEditorKeyMap() {
  if (EditorKeyMap.Count != 0) return;
  // Registered on demand, as the key map's loading is all it is for.
  static TStreamRec keyMap = StreamRec<TEditorKeyMap>();
  RegisterType(keyMap);
  // The loaded object can go at once: loading it is what fills EditorKeyMap.
  FreeObject(LoadResourceObject(kEditorKeyMapResource));
}

// ---------------------------------------------------------------- the view's life

void NoteEditorAlive(TEditor& E, bool Alive) {
  static uint64_t serials = 0;
  if (Alive) {
    // Serials start at 1 and are not used again. The editor's Serial must stay unchanged until the
    // closing call, or its entry is not found.
    E.Serial = ++serials;
    LiveEditors().insert({&E, E.Serial});
  } else {
    LiveEditors().erase({&E, E.Serial});
  }
}

// Compares the address without following it, so it may be asked about an editor that has already
// been freed.
bool EditorAlive(const TEditor* E, uint64_t Serial) { return LiveEditors().count({E, Serial}) != 0; }

// Takes the cursor from the scroll bars; a missing bar leaves its coordinate as it is.
void FollowScrollBars(TEditor& E) {
  if (E.HScrollBar) E.CurPos.X = E.HScrollBar->Value;
  if (E.VScrollBar) E.CurPos.Y = E.VScrollBar->Value;
}

void HandleEditorEvent(TEditor& E, TEvent& Event) {
  TDispatch d(E, Event);
  d.Run();
}

// ---------------------------------------------------------------- the companions

void UpdateUndoCommands(TEditor& E) {
  // Steps in either list allow clearing. The two commands below exclude each other: 17093 needs a
  // locked history, 17092 an unlocked one with steps.
  const bool steps = HasItems(E.UndoList) || HasItems(E.RedoList);
  auto set = [](uint16_t Cmd, bool On) {
    if (On)
      CmdSetInclude(Framework.CommandSet, Cmd);
    else
      CmdSetExclude(Framework.CommandSet, Cmd);
    Framework.CommandSetChanged = 1;
  };
  set(17093, E.UndoLock > 0);
  set(17092, E.UndoLock <= 0 && steps);
}

// The order matters: the block commands are set first, then whatever lacks its hook is switched
// off again, even while a block is shown.
void UpdateEditorCommands(TEditor& E) {
  if (!E.Owner) return;
  E.BlockShownState = E.IsBlockMarked() && E.BlockVisible;
  auto set = [&](uint32_t Cmd, bool On) {
    // Commands below 256 go through the command bits of the views, the others through the wider
    // set, which needs its change flag raised by hand.
    if (Cmd < 256) {
      TCommandBits one;
      one.Add(static_cast<uint8_t>(Cmd));
      if (On)
        EnableCommands(one);
      else
        DisableCommands(one);
      return;
    }
    if (On)
      CmdSetInclude(Framework.CommandSet, static_cast<uint16_t>(Cmd));
    else
      CmdSetExclude(Framework.CommandSet, static_cast<uint16_t>(Cmd));
    Framework.CommandSetChanged = 1;
  };
  for (uint16_t c : kBlockCommands) set(c, E.BlockShownState);
  // The families whose part is not there yet are disabled throughout.
  for (const TFamilyRow& r : kFamilies) {
    if (EditorHooks.*(r.Hook)) continue;
    for (uint32_t c = r.From; c <= r.To; ++c) set(c, false);
  }
  if (!EditorHooks.LineDrawStep) set(12181, false);
  // The calculators' commands wait for their evaluator and formatter.
  if (!EditorSeams.CalcEvaluate) set(128, false);
  if (!EditorSeams.CalcFormatNumber)
    for (uint32_t c = 12230; c <= 12235; ++c) set(c, false);
  UpdateUndoCommands(E);
  set(30, HasItems(E.RedoList));
  set(23, HasItems(E.UndoList));
  set(22, EditorHooks.BlockCommand && ((InternalClipboard && InternalClipboard->Count > 0) || ClipboardCanPaste()));
  set(150, true);
  if (auto* menu = dynamic_cast<TMenuView*>(E.OptionsMenu); menu && menu->Menu) {
    // The options submenu of the window's menu line, else the menu itself.
    TMenu* options = menu->Menu;
    for (TMenuItem* item = menu->Menu->Items; item; item = item->Next)
      if (item->SubMenu && item->Command == kEditorOptionsMenu) options = item->SubMenu;
    std::size_t i = 0;
    // Flags belong to items by position, so the menu and kMenuFlags must keep the same order; an
    // item without a mark still uses up its place.
    for (TMenuItem* item = options->Items; item && i < std::size(kMenuFlags); item = item->Next, ++i) {
      if (!item->Param) continue;
      const String mark = GetString(E.*(kMenuFlags[i]) ? kTxtOptionOn : kTxtOptionOff);
      // An unchanged mark is kept; otherwise the old string is released and a new one made, as the
      // item holds its own.
      if (PStrView(item->Param) == mark.view()) continue;
      DisposeStr(item->Param);
      item->Param = NewStr(mark.view());
    }
  }
  // The commands 0-255 as they now stand, the window's own.
  if (auto* w = dynamic_cast<TEditWindow*>(E.Owner)) GetCommands(w->Commands);
}

bool SaveWithPrompt(TEditor& E, bool NoQuestion, bool Force, bool ErrorKind, bool SaveAsKind, bool Encrypt) {
  uint32_t answer = cmYes;
  // True means that the caller may go on, also when there was nothing to save.
  if (!((E.Modified && !E.CloseWithoutQuestion) || Force || Encrypt)) return true;
  if (!NoQuestion && !Force) {
    const std::string name = CutMiddleAnsi(E.FileName.view(), 30);
    answer = static_cast<uint32_t>(ShowMessageBox(LangText(kTxtSaveChanges).view(), {std::string_view(name)}, 0x10A00));
  }
  // A signal that ends the run stands the break flag up and lets the boxes
  // answer by themselves: the text is still written, once, and a failed
  // write is not tried again with nobody there to answer.
  const bool ending = os::EndRequest() != 0;
  // Here a Save that answers cmYes, its wish to be tried again, counts as a failure.
  if (ending && answer == cmYes) {
    UserAbort = false;
    answer = E.Save(Force, ErrorKind, SaveAsKind, Encrypt);
    return answer != cmYes && answer != cmCancel;
  }
  while (answer == cmYes) answer = E.Save(Force, ErrorKind, SaveAsKind, Encrypt);
  // After a "no" the flag is cleared as well, so the text given up is not asked about a second
  // time.
  if (answer != cmCancel) E.Modified = 0;
  return answer != cmCancel;
}

bool CloseCheck(uint32_t Command, TEditor& E) {
  // For cmValid the answer is whether the file was loaded; other commands start from true, and
  // cmClose and cmQuit replace that with the answer of the save question.
  bool result = Command == cmValid ? E.FileLoaded != 0 : true;
  if (E.IsNotepad && OptE(kNotepadAutoSaveBit)) {
    // The notepad with automatic saving is written without a question, and a modal one has its
    // loop ended here.
    if (E.Modified) Message(&E, evCommand, 12101, nullptr);
    if (E.Owner && E.Owner->GetState(sfModal)) EndOwnModal(E);
    return result;
  }
  if (Command == cmClose || Command == cmQuit) {
    // Puts the working line back first, so that a change made in it is seen by the test of
    // Modified.
    E.SetCurrentLine(-1);
    result = SaveWithPrompt(E, false, false, false, false, false);
    if (result) E.Modified = 0;
    E.SaveDrawLock();
  }
  return result;
}

void HandleInfoLineClick(TView& StatusView, TEditor& E, TEvent& Event) {
  if (Event.What != evMouseDown) return;
  TView* window = E.Owner;
  TPoint at;
  StatusView.MakeLocal(Event.Mouse.Where, at);
  if (window) {
    TPoint inWindow;
    window->MakeLocal(Event.Mouse.Where, inWindow);
    // The last two columns of the window belong to its frame, which gets the click with its
    // position untouched.
    if (inWindow.X >= window->Size.X - 2) {
      if (auto* w = dynamic_cast<TWindow*>(window); w && w->Frame) w->Frame->HandleEvent(Event);
      return;
    }
  }
  const int32_t x = at.X - 1;
  std::string s = std::to_string(E.CurPos.Y + 1) + ":" + std::to_string(E.CurPos.X + 1);
  if (s.size() > 40) s.resize(40);
  uint32_t cmd = 0;
  if (E.ShowMarkBar && x >= 3 && x <= 11) {
    // Columns 3 to 11 stand for marks 1 to 9. A click at x = 5 means mark 3: the right button
    // sends 13003 to set or clear it, another button 13013 to go there, provided the mark is set.
    const int32_t n = x - 2;
    if (Event.Mouse.Buttons & mbRightButton)
      cmd = 13000 + static_cast<uint32_t>(n);
    else if (E.Marks[static_cast<std::size_t>(n - 1)] != TPoint{-1, -1})
      cmd = 13010 + static_cast<uint32_t>(n);
  } else if (x >= 14 && x <= 21) {
    cmd = 12194;
  } else if (x >= 24 && x <= 29) {
    cmd = 12138;
  } else if (x >= 32 && x <= 35) {
    // Steps in the same order as command 12211: 1, 3, 2, then 1 again.
    cmd = E.LineEnd == 1 ? 12192 : E.LineEnd == 3 ? 12193 : 12191;
  } else if (x >= 37 && x <= 40) {
    cmd = 12104;
  } else if (x >= 41 && x <= Len(s) + 41) {
    cmd = 12156;
  }
  if (cmd) {
    TEvent put;
    put.What = evCommand;
    put.Message.Command = cmd;
    // The command is queued, not run here, so it is handled after this click is done with.
    StatusView.PutEvent(put);
  }
  Event.What = evNothing;
}

namespace {
// The list the highlight dialog was offered, and whether its list box
// took it (and so frees it with the dialog).
TCollection* OfferedNames = nullptr;
bool NamesTaken = false;
}  // namespace

void ChooseHighlight(TEditor& E) {
  TStringCollection* names =
      GetHighlightNames(LocateDataFile(ConfigSets[1].HighLight, ConfigSets[0].HighLight, "", true).view());
  if (!HasItems(names)) {
    FreeObject(names);
    return;
  }
  // The dialog's list box owns what it is given: it gets a copy, and the
  // names stay here for the answer.
  auto* offered = new TUnsortedStringCollection(names->Count, 10);
  // The strings are copied too, as each of the two lists frees its own.
  for (int32_t i = 0; i < names->Count; ++i) offered->Insert(NewStr(PStrView(static_cast<PString>(names->At(i)))));
  TChooseHighlightRec data{offered, 0};
  OfferedNames = offered;
  NamesTaken = false;
  // The hook is given a function without captures, which is why the offered list and the outcome
  // are kept outside this function.
  SetDialogSetupHook([](TView* Dialog) {
    if (auto* g = dynamic_cast<TGroup*>(Dialog))
      NamesTaken = g->FirstThat([](TView* V) {
        auto* box = dynamic_cast<TListBox*>(V);
        return box && box->List == OfferedNames;
      }) != nullptr;
  });
  const uint32_t answer = ExecResourceDialog(kDlgChooseHighlight, &data);
  SetDialogSetupHook(nullptr);
  // Without a list box that took the list, nobody else would free it.
  if (!NamesTaken) FreeObject(offered);
  OfferedNames = nullptr;
  // Selection means something only if a list box was filled with the names; it is also checked
  // against them before it is used as an index.
  if (answer == cmOK && NamesTaken && data.Selection >= 0 && data.Selection < names->Count) {
    const std::string chosen(PStrView(static_cast<PString>(names->At(data.Selection))));
    // The old highlighting is released and reset before the chosen one is applied; command 17082
    // then scans the whole text anew for it.
    FreeHighlight(E.Highlight);
    ClearHighlight(E.Highlight);
    E.ApplyHighlight(chosen);
    E.RefreshData();
    Message(&E, evCommand, 17082, nullptr);
  }
  FreeObject(names);
}

}  // namespace qor

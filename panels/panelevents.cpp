// The file panel's focus and its events: what it answers itself (the
// list's keys, the quick search, the wheel, a few commands) and the
// dispatcher that takes every other event.
#include <algorithm>
#include <cstdio>

#include "core/masks.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "panels/companions.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "platform/keycodes.h"
#include "shell/base/services.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/host/dirchoice.h"
#include "shell/host/startstate.h"
#include "ui/boxes/msgbox.h"
#include "ui/keys/keyconv.h"
#include "ui/lists/scrollbars.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

enum : uint32_t {
  cmCurrentFileAsked = 11038,
  cmTitleAsked = 3028,
  cmDriveHookA = 61996,
  cmDriveHookB = 61997,
  cmDriveMenuAsked = 257,
  cmReleaseTemp = 3044,
  cmRecordDone = 10001,
  cmDirSizesStale = 3249,
  cmEraseFiles = 160,
  cmDirChanged = 10004,
  cmLinkViewer = 10016,
  cmUnlinkViewer = 10017,
  cmGoToDrive = 10019,
  cmGoToPath = 10020,
  cmAskDir = 10303,
  cmDirShownBy = 10509,
  cmDirShownByTakeOver = 10510,
  cmAddRecord = 11018,
  cmAskPanel = 17112,
  cmAskFiles = 17113,
  cmSetCursor = 17114,
  cmAskCursor = 17115,
  cmToggleDirs = 17120,
  cmAskName = 65507,
  cmNothing = 193,
  cmGoToRoot = 198,
  cmDriveLineChanged = 10008,
  cmKeyDiagnostics = 1127,
};

constexpr uint16_t kAdvancedKeyBox = 0x08;
constexpr uint32_t kOptDeleteErases = 0x10;
constexpr uint32_t kOptSpaceSelects = 0x08;
constexpr uint32_t kOpt2InsertMoves = 0x10;
constexpr uint32_t kSysOptHidden = 0x08;

// The panel's commands: the basic set and those of the extended set. The
// panel enables them while active, only those whose work is there.
const uint16_t kExtendedPanelCommands[] = {17049, 17050, 17051, 17073, 11506, 17075, 3078, 3079,
                                           17054, 19030, 179,   180,   17057, 3242,  3243,  183,
                                           3004,  62012, 19027, 17076, 17077, 17078, 3020};

void SetPanelCommands(bool Enable) {
  TCommandBits off, on;
  const auto basic = [&](uint32_t C) {
    off.Add(static_cast<uint8_t>(C));
    if (Enable && PanelCommandWorks(C)) on.Add(static_cast<uint8_t>(C));
  };
  basic(119);
  for (uint32_t c = 150; c <= 194; ++c) basic(c);
  for (uint32_t c : {197u, 198u, 199u, 236u, 237u, 238u, 239u, 254u}) basic(c);
  DisableCommands(off);
  EnableCommands(on);
  bool changed = false;
  for (uint16_t c : kExtendedPanelCommands)
    changed |= Enable && PanelCommandWorks(c) ? CmdSetInclude(Framework.CommandSet, c)
                                             : CmdSetExclude(Framework.CommandSet, c);
  if (changed) Framework.CommandSetChanged = true;
}

constexpr uint32_t kbAltApostrophe = os::KeyCodeOf(os::PcKey::Quote, os::kModAlt);
constexpr uint32_t kbAltShiftApostrophe = os::KeyCodeOf(os::PcKey::Quote, os::kModAlt | os::kModShift);


bool SameName(const TFileRec* A, const TFileRec* B) { return A->NameText() == B->NameText(); }

constexpr uint32_t kbShiftBackspace = os::KeyCodeOf(os::PcKey::Backspace, os::kModShift);
constexpr uint32_t kOptCursorKeysStay = 0x20;

// The keys the command line gets first: the shifted cursor keys, and an
// extended key while the line holds text (Alt+digits never) unless the
// line's own cursor keys stay with the panel.
bool OfferedToCommandLine(const TEvent& E, bool ShiftHeld) {
  if (!CmdLine()) return false;
  const uint32_t k = E.Key.KeyCode;
  static constexpr uint32_t kShifted[] = {
      os::kbShiftDown, os::kbShiftUp, os::kbShiftRight, os::kbShiftLeft,
      os::KeyCodeOf(os::PcKey::Insert, os::kModCtrl | os::kModShift),
      os::KeyCodeOf(os::PcKey::KpMultiply, os::kModShift)};
  if (ShiftHeld && std::find(std::begin(kShifted), std::end(kShifted), k) != std::end(kShifted)) return true;
  const uint8_t scan = E.Key.ScanCode();
  if (E.Key.CharCode() != 0 || (scan >= 0x78 && scan <= 0x80) || CmdLineText.empty()) return false;
  static constexpr uint32_t kLineCursor[] = {os::kbRight,      os::kbLeft,      os::kbHome,      os::kbEnd,
                                             os::kbShiftRight, os::kbShiftLeft, os::kbShiftHome, os::kbShiftEnd};
  const bool cursor = std::find(std::begin(kLineCursor), std::end(kLineCursor), k) != std::end(kLineCursor) &&
                      !(FileManagerSetup.Options & kOptCursorKeysStay);
  return ShiftHeld != cursor;
}

// The first record from Start on (Dir +1 or -1, no wrapping) whose name
// fits the quick-search text; -1 when none does.
int32_t FindMatch(TFileCollection* Files, const QuickSearchMask& Q, int32_t Start, int32_t Dir) {
  if (!Files) return -1;
  for (int32_t i = Start; i >= 0 && i < Files->Count; i += Dir)
    if (NameFitsMask(Files->Rec(i)->NameText(), Q.Mask.view())) return i;
  return -1;
}

// The letter of an Alt+letter key that the menu bar does not take (the
// bar hears the keys after the panel), 0 for any other key.
char UnclaimedAltLetter(uint32_t Key) {
  if (!((Key >> 16) & 0x08) || (Key & 0xFF)) return 0;
  const char c = AltCodeToChar(Key);
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
  if (auto* bar = dynamic_cast<TMenuView*>(Framework.MenuBar); bar && (bar->FindItem(c) || bar->HotKey(Key)))
    return 0;
  return static_cast<char>(c | 0x20);
}

uint8_t ShiftNow() { return GetShiftState(); }
bool ShiftHeld(uint8_t Shift) { return Shift & (kbLeftShift | kbRightShift); }

}  // namespace

void TFilePanel::ResetScrollRange(int32_t Cur) {
  if (!ScrollBar) return;
  const int32_t count = Files ? Files->Count : 0;
  ScrollBar->SetParams(std::clamp(Cur, 0, std::max(0, count - 1)), 0, std::max(0, count - 1), PerPage(), 1);
}

void TFilePanel::MakeActive() {
  if (UpdateLock > 0 || DriveKind() != kDriveKindDisk) return;
  ActiveDir = GetValidDirectory(Dir.view(), ActiveDir.view());
  ActivePanel = this;
  if (TView* line = CmdLine()) Message(line, evCommand, cmActiveDirChanged, nullptr);
  if (Owner) Message(Owner, evCommand, cmPanelDirShown, &Dir);
}

void TFilePanel::SetState(uint32_t AState, bool Enable) {
  TPanelView::SetState(AState, Enable);
  bool redraw = false;
  if (SearchActive && !Enable && (AState & (sfVisible | sfActive | sfSelected | sfFocused))) {
    SearchActive = 0;
    redraw = true;
  }
  if ((AState & sfActive) && !Enable) {
    SetPanelCommands(false);
    if (ScrollBar && !(GetState(sfActive) && GetState(sfSelected))) ScrollBar->Hide();
  }
  if ((AState & sfFocused) && Enable && GetState(sfFocused)) {
    if (ScrollBar) {
      ScrollBar->Options |= ofPostProcess;
      ScrollBar->Show();
    }
    if (InfoLine) InfoLine->DrawView();
    if (Header) Header->DrawView();
    if (DriveKind() == kDriveKindDisk) {
      ActivePanel = this;
      if (!SameIgnoringCase(ActiveDir.view(), Dir.view())) {
        AddDirHistory(Dir.view());
        MakeActive();
      }
    }
    SetPanelCommands(true);
    redraw = true;
  }
  if (AState & (sfActive | sfSelected)) {
    if (GetState(sfActive) && GetState(sfSelected)) {
      MakeActive();
      SetPanelCommands(true);
      if (ScrollBar && !ScrollBar->GetState(sfVisible)) {
        ScrollBar->Options |= ofPostProcess;
        ScrollBar->Show();
      }
    } else {
      if (ScrollBar) {
        ScrollBar->Hide();
        ScrollBar->Options &= ~ofPostProcess;
      }
      if (InfoLine) InfoLine->DrawView();
      if (Header) Header->DrawView();
    }
  }
  if (AState & (sfActive | sfDragging)) {
    if (DriveLine) DriveLine->DrawView();
    if (ScrollBar) ScrollBar->DrawView();
  }
  if (redraw) {
    PartialDraw = 0;
    DrawView();
  }
  if ((AState & (sfActive | sfSelected | sfFocused)) && GetState(sfActive) && GetState(sfSelected)) {
    // The session's title names the directory (no control characters).
    std::string title(Dir.view());
    std::erase_if(title, [](char C) { return static_cast<uint8_t>(C) < 0x20; });
    UiSeams.Bridge.WindowTitle(title);
    ActiveViewMode = Drive ? Drive->ViewMode : 0;
  }
}

bool TFilePanel::QuickFind(int32_t Step) {
  if (!Files || Files->Count == 0) return false;
  const int32_t n = Files->Count;
  const int32_t start = ((Current() + Step) % n + n) % n;
  int32_t i = start;
  const int32_t dir = Step < 0 ? -1 : 1;
  do {
    if (NameFitsMask(Files->Rec(i)->NameText(), SearchMask.Mask.view())) {
      SetCurrent(i);
      return true;
    }
    i = ((i + dir) % n + n) % n;
  } while (i != start);
  return false;
}

void TFilePanel::HandleEvent(TEvent& Event) {
  if (Event.What == evKeyDown && (SystemSetup.Advanced & kAdvancedKeyBox)) {
    const uint32_t k = Event.Key.KeyCode;
    const char ch = static_cast<char>(k & 0xFF);
    char tail[48];
    std::snprintf(tail, sizeof tail, "%X %c Shift:%X", static_cast<unsigned>(k), ch ? ch : ' ',
                  static_cast<unsigned>(Event.Key.ShiftByte));
    const std::string text = std::string(GetString(cmKeyDiagnostics).view()) + tail;
    MessageBox(text, {}, 0x402);
  }
  TPanelView::HandleEvent(Event);
  if (Event.What == evNothing) return;
  if (Event.What == evMouseDown && !(Options & ofFirstClick)) return;
  if (Event.What == evKeyDown) {
    const uint32_t k = Event.Key.KeyCode;
    const bool shiftHeld = ShiftHeld(ShiftNow());
    if (shiftHeld && (k == os::kbCtrlShiftRight || k == os::kbCtrlShiftLeft || k == kbShiftBackspace)) {
      ExecCommand(Event);
      return;
    }
    if (OfferedToCommandLine(Event, shiftHeld)) {
      if (TView* line = CmdLine()) line->HandleEvent(Event);
      if (Event.What == evNothing) return;
    }
  }
  const int32_t cur = Current();
  TFileRec* curRec = Files && Files->Count > cur ? Files->Rec(cur) : nullptr;

  if (Event.What == evCommand) {
    const uint32_t cmd = Event.Message.Command;
    switch (cmd) {
      case cmCurrentFileAsked:
        NotifyCurrentFile();
        return;
      case cmTitleAsked:
        if (auto* s = static_cast<String*>(Event.Message.InfoPtr)) {
          if (DriveKind() == kDriveKindDisk)
            *s = Dir;
          else if (curRec)
            *s = String(curRec->DirText());
        }
        ClearEvent(Event);
        return;
      case cmDriveHookA:
      case cmDriveHookB:
        if (Drive && DriveKind() == kDriveKindDisk) cmd == cmDriveHookA ? Drive->CommandHook1() : Drive->CommandHook2();
        return;
      case cmDriveMenuAsked:
        if (DriveKind() == kDriveKindDisk && !Dir.empty()) PanelsSeams.Later.DriveContextMenu(this, Dir[0]);
        return;
      case cmReleaseTemp:
        if (Drive) Drive->ReleaseTemp();
        return;
      case cmRecordDone: {
        const auto* done = static_cast<const TFileRec*>(Event.Message.InfoPtr);
        if (TFileRec* r = done ? RecordOfPath(*done) : nullptr) {
          {
            const int64_t size = r->Size;
            if (r->Attr & kFaDirectory) r->Size = -1;
            if (r->Selected) {
              r->Selected = 0;
              SelSize -= size;
              SelPackedSize -= r->PackedSize;
              --SelCount;
              if (InfoLine) InfoLine->DrawView();
            }
          }
        }
        ClearEvent(Event);
        DrawView();
        return;
      }
      case cmDirSizesStale:
        if (Files)
          for (int32_t i = 0; i < Files->Count; ++i)
            if (TFileRec* r = Files->Rec(i); (r->Attr & kFaDirectory) && r->Size < 0) {
              r->Size = 0;
              r->Attr &= 0x37;
            }
        ClearEvent(Event);
        DrawView();
        return;
      default:
        if (cmd <= 100 && cmd != 4) return;
        if (cmd == 4) return;
        ExecCommand(Event);
        return;
    }
  }
  if (Event.What == evBroadcast) {
    switch (Event.Message.Command) {
      case cmScrollBarChanged:
        // A right-button drag paints its value onto each record the
        // cursor reaches ("..", never); the sort of the selected first
        // waits for the drag's end.
        if (!RightDrag || Event.Message.InfoPtr != ScrollBar || !ScrollBar) return;
        ClearEvent(Event);
        if (Files && Files->Count > 0 && ScrollBar->Value >= 0 && ScrollBar->Value < Files->Count) {
          TFileRec* r = Files->Rec(ScrollBar->Value);
          if (!r->IsUpDir && r->Selected != DragValue) {
            r->Selected = DragValue;
            const int sign = DragValue ? 1 : -1;
            SelSize += sign * r->Size;
            SelPackedSize += sign * r->PackedSize;
            SelCount += sign;
          }
        }
        PartialDraw = SortMode != 11 ? 1 : 0;
        if (InfoLine) InfoLine->DrawView();
        DrawView();
        PartialDraw = 0;
        return;
      case cmDriveLineChanged:
        if (DriveLine) {
          DriveLine->RebuildDrives();
          DriveLine->DrawView();
        }
        return;
      case 19019:
      case 11036:
      case 10021:
      case 11016:
      case cmDropTarget:
      case cmFilesDropped:
        ExecCommand(Event);
        return;
      default:
        return;
    }
  }
  if (Event.What == evMouseDown) {
    ExecCommand(Event);
    return;
  }
  if (Event.What == evMouseWheel) {
    if (!ScrollBar || !Files) return;
    const int32_t page = PerPage();
    int32_t c = Current();
    if (!(Event.Mouse.Buttons & mbWheelBack)) {
      if (ScrollBar->Max < TopItem + page) {
        if (c < ScrollBar->Max) ++c;
      } else {
        ++TopItem;
        if (c < TopItem) c = TopItem;
      }
    } else {
      --TopItem;
      if (c >= TopItem + page) --c;
      if (TopItem <= 0 && c > 0) --c;
      TopItem = std::max(TopItem, 0);
    }
    SetCurrent(c);
    ScrollBar->DrawView();
    if (InfoLine) InfoLine->DrawView();
    DrawView();
    ClearEvent(Event);
    return;
  }
  if (Event.What != evKeyDown) return;

  const uint32_t key = Event.Key.KeyCode;
  const uint8_t ch = Event.Key.CharCode();
  const uint8_t shift = ShiftNow();
  TView* line = CmdLine();
  const bool lineShown = line && line->GetState(sfVisible);
  const bool lineEmpty = !line || CmdLineText.empty();
  if (!Files || Files->Count == 0) SearchActive = 0;
  auto clearAndDraw = [&] {
    ClearEvent(Event);
    DrawView();
  };
  auto tryAdd = [&](uint32_t K) {
    const QuickSearchMask before = SearchMask;
    ApplyQuickSearchKey(K, SearchMask);
    if (!QuickFind(0)) SearchMask = before;
  };
  if (SearchActive) {
    int32_t found = -2;
    if (key == os::kbCtrlEnter) {
      QuickFind(1);
      found = -1;
    } else if (key == os::kbCtrlAltLeft) {
      found = FindMatch(Files, SearchMask, 0, 1);
    } else if (key == os::kbCtrlAltRight) {
      found = FindMatch(Files, SearchMask, Files ? Files->Count - 1 : -1, -1);
    } else if (key == os::kbCtrlAltUp) {
      found = FindMatch(Files, SearchMask, Current() - 1, -1);
    } else if (key == os::kbCtrlAltDown) {
      found = FindMatch(Files, SearchMask, Current() + 1, 1);
    }
    if (found != -2) {
      if (found >= 0) SetCurrent(found);
      clearAndDraw();
      return;
    }
  }
  // The quick search starts by its mode's key: the lone Alt (0) or Ctrl
  // (1) where the console reports them, its own key (3); and in every
  // mode with Shift and a character while the command line is hidden.
  // Where a lone Alt never comes, an Alt+letter that no menu and no
  // status-line key took starts it with the letter. (Mode 2, a character
  // typed while Caps Lock is held down, needs the key's own state, which
  // no console reports.)
  const int32_t mode = FileManagerSetup.QuickSearch;
  const char altLetter =
      mode == 0 && !ShiftStateLive() && !(shift & (kbCtrlShift | kbLeftShift | kbRightShift)) ? UnclaimedAltLetter(key) : 0;
  const bool charKey = ch >= 0x20 && ch <= 0xFE;
  const bool startKey =
      (mode == 0 && key == os::kbAltAlone && !(shift & (kbCtrlShift | kbLeftShift | kbRightShift))) ||
      (mode == 1 && key == os::kbCtrlAlone && !(shift & (kbAltShift | kbLeftShift | kbRightShift))) ||
      (mode == 3 && key == os::kbQuickSearchKey && !(shift & (kbAltShift | kbCtrlShift))) || altLetter != 0 ||
      (charKey && ShiftHeld(shift) && !(shift & kbCtrlShift) && !lineShown);
  if (startKey) {
    SearchActive = SearchActive ? 0 : 1;
    InitQuickSearch(SearchMask);
    const uint8_t first = altLetter ? static_cast<uint8_t>(altLetter) : ch;
    if (altLetter || charKey) {
      SearchActive = 1;
      tryAdd(first);
    }
    if (InfoLine) InfoLine->DrawView();
    clearAndDraw();
    return;
  }
  const bool controlKey = ch < 0x20 && key != os::kbEsc && key != os::kbCtrlEnter && key != os::kbBack &&
                          key != os::kbBackspacePause && key != os::kbIns;
  if (SearchActive && controlKey && key != os::kbCtrlAlone) {
    SearchActive = 0;
    if (InfoLine) InfoLine->DrawView();
    DrawView();
  }
  if (SearchActive && key != 0x4E2B && key != 0x4A2D && key != 0x372A && key != os::kbIns &&
      key != os::kbBackspacePause) {
    if (key == os::kbEsc) {
      SearchActive = 0;
      InitQuickSearch(SearchMask);
    } else if (ch == '\\') {
      // The search text is fed again, one star for each character.
      const std::string text(SearchMask.Mask.view());
      for (char c : text)
        if (c != '*') {
          TEvent e;
          e.What = evKeyDown;
          e.Key.KeyCode = '*';
          PutEvent(e);
        }
    } else if (key != os::kbCtrlAlone) {
      tryAdd(key);
    }
    if (InfoLine) InfoLine->DrawView();
    clearAndDraw();
    return;
  }
  // The plain keys.
  if (key == os::kbDel && lineEmpty && (FileManagerSetup.Options & kOptDeleteErases)) {
    Message(this, evCommand, cmEraseFiles, nullptr);
    ClearEvent(Event);
    return;
  }
  if (key == os::kbHome || key == os::kbShiftHome) {
    ClearEvent(Event);
    HorzShift = 0;
    LastTop = -1;
    SetCurrent(0);
    DrawView();
    return;
  }
  if (key == os::kbEnd || key == os::kbShiftEnd) {
    ClearEvent(Event);
    LastTop = -1;
    SetCurrent(Files ? std::max(0, Files->Count - 1) : 0);
    DrawView();
    return;
  }
  if (key == os::kbIns || key == os::kbSpace) {
    if (Files && cur < Files->Count) SearchActive = 0;
    if (key == os::kbIns || (lineEmpty && (FileManagerSetup.Options & kOptSpaceSelects))) {
      ClearEvent(Event);
      if (Files && Files->Count > 0 && curRec) {
        bool selected = false;
        if (!curRec->IsUpDir) {
          curRec->Selected = curRec->Selected ? 0 : 1;
          selected = curRec->Selected;
          const int sign = selected ? 1 : -1;
          SelSize += sign * curRec->Size;
          SelPackedSize += sign * curRec->PackedSize;
          SelCount += sign;
          if (SortMode == 11) {
            // One record changed its mark: it alone moves to its place.
            Files->AtDelete(cur);
            if (!Files->Insert(curRec)) Files->AtInsert(cur, curRec);
            SetCurrent(std::max(0, Files->IndexOf(curRec)));
          }
        }
        bool moved = false;
        if ((FileManagerSetup.Options2 & kOpt2InsertMoves) && (SortMode != 11 || selected)) {
          const int32_t c = Current();
          if (c + 1 < Files->Count) {
            SetCurrent(c + 1);
            moved = true;
          }
        }
        if (!moved || SortMode == 11) DrawView();
        if (InfoLine) InfoLine->DrawView();
      }
      return;
    }
  }
  if (key == kbAltApostrophe || key == kbAltShiftApostrophe) {
    SystemSetup.Options ^= kSysOptHidden;
    ConfigChanged = 1;
    HideHiddenFiles = !(SystemSetup.Options & kSysOptHidden);
    if (Framework.Application) Message(Framework.Application, evCommand, cmPanelReread, nullptr);
    ClearEvent(Event);
    return;
  }
  if (key == os::kbUp || key == os::kbDown || key == os::kbShiftUp || key == os::kbShiftDown ||
      key == os::kbCtrlShiftUp || key == os::kbCtrlShiftDown || key == os::kbCtrlUp || key == os::kbCtrlDown) {
    CursorMovedWithCtrl = (shift & kbCtrlShift) ? 1 : 0;
    if (key == os::kbCtrlUp) Event.Key.KeyCode = os::kbUp;
    if (key == os::kbCtrlDown) Event.Key.KeyCode = os::kbDown;
    return;
  }
  ExecCommand(Event);
}

namespace {

using TRows = TPanelsSeams::TDispatcherRows;
using TRowSeam = TRows::Handler TRows::*;

// The rows whose work lies with a group of procedures of their own: the
// commands from First to Last, the group, and whether the row clears the
// event (a row that leaves it to its procedure, or leaves it alive, does
// not).
struct TSeamRow {
  uint16_t First, Last;
  TRowSeam Seam;
  bool Clears;
};

constexpr TSeamRow kSeamRows[] = {
    {152, 152, &TRows::Selections, true},     {155, 156, &TRows::Selections, true},
    {157, 157, &TRows::Small, true},          {158, 158, &TRows::Selections, true},
    {159, 159, &TRows::Small, true},          {160, 161, &TRows::Selections, true},
    {163, 163, &TRows::FileDialogs, true},    {164, 164, &TRows::Names, true},
    {165, 165, &TRows::ViewModes, true},      {166, 168, &TRows::Selections, true},
    {171, 171, &TRows::Small, true},          {172, 172, &TRows::ViewModes, true},
    {174, 174, &TRows::Selections, true},     {176, 176, &TRows::Find, true},
    {178, 178, &TRows::DirChanges, false},    {181, 181, &TRows::Drives, true},
    {183, 183, &TRows::Selections, false},    {184, 184, &TRows::Filters, true},
    {188, 188, &TRows::Names, true},          {197, 197, &TRows::DirChanges, false},
    {258, 258, &TRows::ViewModes, true},      {3038, 3038, &TRows::Small, false},
    {3082, 3082, &TRows::SpaceUsage, true},   {3217, 3217, &TRows::Small, false},
    {3242, 3243, &TRows::Selections, true},   {3258, 3258, &TRows::Keys, true},
    {10203, 10204, &TRows::Selections, true}, {10214, 10215, &TRows::DirChanges, false},
    {10402, 10402, &TRows::Drives, true},     {10412, 10412, &TRows::Drives, true},
    {10920, 10922, &TRows::ViewModes, true},  {11001, 11001, &TRows::DirChanges, true},
    {11004, 11004, &TRows::DirChanges, true}, {11008, 11008, &TRows::DirChanges, true},
    {11014, 11014, &TRows::Names, true},      {11026, 11026, &TRows::DirChanges, true},
    {11034, 11035, &TRows::DirChanges, true}, {11300, 11399, &TRows::DirChanges, true},
    {11480, 11489, &TRows::Names, true},      {11491, 11492, &TRows::Selections, true},
    {11700, 11704, &TRows::Drives, false},    {12240, 12240, &TRows::Filters, true},
    {17049, 17051, &TRows::Filters, true},    {17054, 17054, &TRows::FileDialogs, true},
    {17057, 17057, &TRows::Selections, true}, {17073, 17073, &TRows::Small, true},
    {17075, 17075, &TRows::FileDialogs, true}, {17076, 17078, &TRows::Small, true},
    {17108, 17108, &TRows::Small, true},      {17144, 17145, &TRows::DirChanges, true},
    {19016, 19016, &TRows::FileDialogs, true}, {19027, 19027, &TRows::Rename, true},
    {19030, 19030, &TRows::Rename, true},     {62011, 62011, &TRows::Selections, true},
    {62013, 62013, &TRows::ViewModes, true},
};

const TSeamRow* SeamRowOf(uint32_t Command) {
  for (const TSeamRow& r : kSeamRows)
    if (Command >= r.First && Command <= r.Last) return &r;
  return nullptr;
}

// The rows that work only on the drive kinds 1 to 4 (1 to 3 for 175 and
// 17074): on others they are cleared without effect.
bool KindFits(uint32_t Command, int32_t Kind) {
  switch (Command) {
    case 175:
    case 17074:
      return Kind >= kDriveKindDisk && Kind <= kDriveKindTemp;
    case 179:
    case 180:
    case 182:
    case 3078:
    case 3079:
    case 11506:
      return Kind >= kDriveKindDisk && Kind <= kDriveKindTape;
    default:
      return true;
  }
}

enum : uint32_t {
  cmUseHtml = 119,
  cmUseView = 150,
  cmUseEdit = 151,
  cmUseOpen = 153,
  cmUseEditVariant = 154,
  cmUseHex = 254,
  cmComparePanels = 162,
  cmChooseDrive = 170,
  cmUnpack = 175,
  cmToolsA = 179,
  cmToolsB = 180,
  cmDiskImage = 182,
  cmFlatList = 186,
  cmDescription = 187,
  cmFindFile = 3004,
  cmSectorEditor = 3020,
  cmPackAsk = 3078,
  cmUnpackAsk = 3079,
  cmRereadSource = 3217,
  cmToggleReader = 3260,
  cmSwitchDrive = 10021,
  cmShowFile = 10106,
  cmCompareWith = 10211,
  cmTellViewer = 10406,
  cmHoldsDrive = 10504,
  cmDriveLine = 10511,
  cmRefit = 11029,
  cmCtrlRelease = 11037,
  cmChecksums = 11506,
  cmDesktopObject = 17074,
  cmAskOtherDir = 17107,
  cmTakeOtherDir = 17108,
  cmInfoLines = 19014,
  cmMarkMove = 19017,
  cmUnmarkMove = 19018,
  cmCompareFiles = 62011,
  cmAskCompareFiles = 62012,
  cmCurrentNames = 19019,
  cmNewDrive = 11036,
  cmArchiveCopy = 11016,
};

bool IsUseCommand(uint32_t C) {
  return C == cmUseHtml || C == cmUseView || C == cmUseEdit || C == cmUseOpen || C == cmUseEditVariant || C == cmUseHex;
}
bool IsPlainUseCommand(uint32_t C) { return (C >= 189 && C <= 192) || (C >= 236 && C <= 239); }

// A pointer that names a view (the frame's right click sends 10106 with
// its window): the panel's owners, the application, the desktop's
// windows. Compared, never read.
bool NamesAView(const TView* Panel, const void* Info) {
  for (const TView* v = Panel; v; v = v->Owner)
    if (static_cast<const void*>(v) == Info) return true;
  if (Info == Framework.Application) return true;
  TGroup* desk = Framework.Desktop;
  if (!desk) return false;
  if (Info == desk) return true;
  return desk->FirstThat([&](TView* V) { return static_cast<const void*>(V) == Info; }) != nullptr;
}

// An archive member's path: a ':' at position 2, 3 or 4 and a '|'.
bool IsArchiveMemberPath(std::string_view S) {
  const std::size_t colon = S.find(':');
  return colon != std::string_view::npos && colon >= 1 && colon <= 3 && S.find('|') != std::string_view::npos;
}

}  // namespace

bool PanelCommandWorks(uint32_t Command) {
  const TRows& rows = PanelsSeams.Rows;
  switch (Command) {
    case cmPanelReread:
    case cmNothing:
    case cmGoToRoot:
    case cmComparePanels:
    case cmMarkMove:
    case cmUnmarkMove:
    case cmAskCompareFiles:
    case cmToggleReader:
      return true;
    case cmChooseDrive:
      return ShellServices.Panels.ExecDriveMenu != nullptr;
    case cmSectorEditor:
      return PanelsSeams.Viewers.OpenDiskEditor != nullptr;
    case cmDescription:
      return true;
    case cmUseHtml:
    case cmUseView:
    case cmUseEdit:
    case cmUseOpen:
    case cmUseEditVariant:
    case cmUseHex:
      return rows.DirChanges != nullptr;
    case cmUnpack:
    case cmDiskImage:
      return rows.Archives != nullptr;
    case cmToolsA:
    case cmToolsB:
    case cmPackAsk:
    case cmUnpackAsk:
    case cmChecksums:
      return rows.Codings != nullptr;
    case cmFlatList:
      return rows.Filters != nullptr || rows.Find != nullptr;
    case cmFindFile:
      return rows.Find != nullptr;
    case cmDesktopObject:
      return rows.Keys != nullptr;
    default:
      break;
  }
  if (IsPlainUseCommand(Command)) return true;
  const TSeamRow* r = SeamRowOf(Command);
  return r && rows.*(r->Seam) != nullptr;
}

void TFilePanel::ExecCommand(TEvent& Event) {
  PanelShiftState = ShiftNow();
  if (Event.What == evMouseDown) {
    MouseDown(Event);
    return;
  }
  if (Event.What == evKeyDown) {
    if (PanelsSeams.Rows.Keys) PanelsSeams.Rows.Keys(this, Event);
    return;
  }
  if (Event.What != evCommand && Event.What != evBroadcast) return;
  const int32_t cur = ScrollBar ? Current() : -1;
  TFileRec* curRec = Files && cur >= 0 && Files->Count > cur ? Files->Rec(cur) : nullptr;
  void* info = Event.Message.InfoPtr;
  const int32_t kind = DriveKind();
  auto clear = [&] {
    Event.What = evNothing;
    Event.Message.InfoPtr = this;
  };
  auto toSeam = [&](TRowSeam Seam) {
    if (TRows::Handler h = PanelsSeams.Rows.*Seam) h(this, Event);
  };
  const uint32_t command = Event.Message.Command;

  if (Event.What == evBroadcast) {
    switch (command) {
      case cmCurrentNames: {
        String a, b;
        if (kind >= kDriveKindDisk && kind <= kDriveKindTape && curRec) a = FileRecPath(curRec);
        if (ActivePanel == this) {
          ActiveFileName = a;
          ActiveFileName2 = b;
        } else {
          PassiveFileName = a;
          PassiveFileName2 = b;
        }
        clear();
        return;
      }
      case cmNewDrive:
        // Never while a long operation works on the records.
        if (AwaitingDrive && info && !Busy) {
          auto* fresh = static_cast<TDrive*>(info);
          AwaitingDrive = 0;
          HorzShift = 0;
          TDrive* old = Drive;
          fresh->Previous = old ? old->Previous : nullptr;
          if (old) {
            old->Previous = nullptr;
            FreeObject(old);
          }
          Drive = fresh;
          Drive->Owner = this;
          Reread();
          clear();
        }
        return;
      case cmSwitchDrive:
        toSeam(&TRows::DirChanges);
        return;
      case cmArchiveCopy:
        if (kind == kDriveKindArchive && Drive && info) {
          Drive->CopyFilesFrom(*static_cast<TFileCollection**>(info), this, true);
          clear();
        }
        return;
      case cmDropTarget:
        if (kind >= kDriveKindDisk && kind <= kDriveKindTape && Drive && info) {
          Drive->CopyFilesFrom(*static_cast<TFileCollection**>(info), this, !(ShiftNow() & kbCtrlShift));
          clear();
        }
        return;
      case cmFilesDropped:
        if (kind != kDriveKindFind) toSeam(&TRows::Small);
        return;
      default:
        return;
    }
  }

  // The use-the-file group: only without info.
  if (IsUseCommand(command)) {
    if (info) return;
    LastUseViewMode = ViewMode;
    const bool onDir = curRec && (curRec->Attr & kFaDirectory);
    if (onDir && (command == cmUseHex || command == cmUseHtml)) return;
    if (onDir && (command == cmUseEdit || command == cmUseEditVariant) &&
        !(kind == kDriveKindArchive && command == cmUseEdit))
      toSeam(&TRows::FileDialogs);
    else
      toSeam(&TRows::DirChanges);
    if (Event.What != evNothing) clear();
    return;
  }
  if (IsPlainUseCommand(command)) {
    if (info) return;
    if (curRec && Drive) Drive->UseFile(curRec, static_cast<uint16_t>(command));
    clear();
    return;
  }
  if (const TSeamRow* row = SeamRowOf(command)) {
    toSeam(row->Seam);
    if (row->Clears && Event.What != evNothing) clear();
    return;
  }

  switch (command) {
    case cmPanelReread:
      if (Busy)
        RereadPending = 1;
      else
        Reread();
      return;
    case cmChooseDrive:
      ChooseDrive(Event);
      return;
    case cmGoToDrive:
    case cmGoToPath:
      GoToDriveOrPath(Event, command == cmGoToPath);
      return;
    case cmDirChanged:
      if (GetState(sfVisible)) PanelChangedNotify(static_cast<const String*>(info));
      return;
    case cmComparePanels:
      if (Owner) Message(Owner, evCommand, cmCompareWith, this);
      RecountSelection();
      clear();
      return;
    case cmCompareWith:
      toSeam(&TRows::Selections);
      RecountSelection();
      clear();
      return;
    case cmUnpack:
    case cmToolsA:
    case cmToolsB:
    case cmDiskImage:
    case cmChecksums:
    case cmDesktopObject:
      if (KindFits(command, kind) && (command != cmUnpack || (curRec && !(curRec->Attr & kFaDirectory))) &&
          (command != cmDesktopObject || curRec))
        toSeam(command == cmUnpack || command == cmDiskImage ? &TRows::Archives
               : command == cmDesktopObject                  ? &TRows::Keys
                                                             : &TRows::Codings);
      if (Event.What != evNothing) clear();
      return;
    case cmPackAsk:
    case cmUnpackAsk:
      // The built-in packer asks first (its own texts) and runs on Yes.
      if (KindFits(command, kind)) toSeam(&TRows::Codings);
      if (Event.What != evNothing) clear();
      return;
    case cmFlatList:
      toSeam(kind == kDriveKindArchive ? &TRows::Filters : &TRows::Find);
      if (Event.What != evNothing) clear();
      return;
    case cmFindFile:
      if (kind == kDriveKindTape && Drive)
        Drive->HandleCommand(static_cast<uint16_t>(command), nullptr);
      else
        toSeam(&TRows::Find);
      if (Event.What != evNothing) clear();
      return;
    case cmDescription:
      if (curRec && Drive) {
        if (!curRec->Desc && Drive->NotArchiveKind() && PanelsSeams.Rows.FindDescription) {
          std::string file, text;
          int32_t line = 0;
          if (PanelsSeams.Rows.FindDescription(curRec->DirText(), curRec->NameText(), file, text, line) &&
              !text.empty()) {
            auto* d = new TDescItem;
            d->Name = NewStr(file);
            d->Text = NewStr(text);
            d->LineNo = line;
            curRec->Desc = d;
            curRec->Flags |= kFrOwnsDesc;
          }
        }
        Drive->EditDescription(curRec);
      }
      clear();
      return;
    case cmSectorEditor:
      if (curRec && !(curRec->Attr & kFaDirectory) && PanelsSeams.Viewers.OpenDiskEditor)
        if (TView* v = PanelsSeams.Viewers.OpenDiskEditor(0, FileRecPath(curRec).view())) InsertWindow(v);
      clear();
      return;
    case cmToggleReader:
      if (Drive) {
        Drive->UseLongNames = Drive->UseLongNames ? 0 : 1;
        Message(this, evCommand, cmRereadSource, nullptr);
      }
      clear();
      return;
    case cmSwitchDrive:
      if (!info) {
        clear();
        return;
      }
      toSeam(&TRows::DirChanges);
      return;
    case cmShowFile: {
      // Only a path: the frame's right click names its window.
      if (!info || NamesAView(this, info)) return;
      String path = *static_cast<const String*>(info);
      Mask.FilterMask = "*.*";
      if (Owner) Owner->Select();
      Select();
      if (IsArchiveMemberPath(path.view())) {
        // The archive drive opens through the archives; without them the
        // member cannot be shown.
        toSeam(&TRows::Archives);
      } else {
        toSeam(&TRows::DirChanges);
      }
      clear();
      if (Framework.Application) Message(Framework.Application, evCommand, cmActiveDirChanged, nullptr);
      return;
    }
    case cmLinkViewer:
      ViewerLinked = 1;
      NotifyCurrentFile();
      return;
    case cmUnlinkViewer:
      ViewerLinked = 0;
      return;
    case cmTellViewer:
      NotifyCurrentFile();
      clear();
      return;
    case cmAskDir:
      if (auto* s = static_cast<String*>(info)) *s = Dir;
      return;
    case cmHoldsDrive:
      if (auto* s = static_cast<String*>(info); s && kind == kDriveKindDisk && (PanelOptions & 0x01) && !s->empty() &&
                                                 !Dir.empty() && UpCaseChar((*s)[0]) == UpCaseChar(Dir[0]))
        s->clear();
      return;
    case cmDirShownBy:
    case cmDirShownByTakeOver: {
      auto* s = static_cast<String*>(info);
      if (!s) return;
      TDrive* above = nullptr;
      for (TDrive* d = Drive; d; above = d, d = d->Previous) {
        if (!d->ShowsDir(s->view())) continue;
        if (command == cmDirShownByTakeOver && above) above->Previous = nullptr;
        Event.Message.InfoPtr = d;
        Event.What = evNothing;
        return;
      }
      return;
    }
    case cmDriveLine:
      if (info && Drive && Drive->HandleCommandLine(static_cast<const String*>(info)->view())) clear();
      return;
    case cmAddRecord:
      if (info && Files) {
        Files->Insert(static_cast<TFileRec*>(info));
        ResetScrollRange(cur);
        DrawView();
      }
      clear();
      return;
    case cmRefit:
      if (Owner) Owner->ChangeBounds(Owner->GetBounds());
      return;
    case cmCtrlRelease:
      // Only where the console reports the release itself: elsewhere Ctrl
      // counts as let go a moment after any Ctrl key, and Enter would run
      // the file unasked.
      if (!ShiftStateLive() || !curRec) {
        clear();
        return;
      }
      if (curRec->Attr & kFaDirectory) {
        TEvent k;
        k.What = evKeyDown;
        k.Key.KeyCode = os::kbCtrlPgDn;
        PutEvent(k);
      } else if (IsExecutableName(curRec->NameText())) {
        TEvent k;
        k.What = evKeyDown;
        k.Key.KeyCode = os::kbEnter;
        PutEvent(k);
      } else {
        Event.Message.Command = cmUseView;
        Event.Message.InfoPtr = nullptr;
        toSeam(&TRows::DirChanges);
      }
      clear();
      return;
    case cmAskOtherDir:
      if (Owner) Message(Owner, evCommand, cmTakeOtherDir, this);
      clear();
      return;
    case cmAskCompareFiles:
      if (Owner) Message(Owner, evCommand, cmCompareFiles, this);
      clear();
      return;
    case cmInfoLines:
      if (Drive && info) Drive->GetInfoLines(*static_cast<TDirInfoRec*>(info));
      clear();
      return;
    case cmMarkMove:
    case cmUnmarkMove:
      if (curRec && Owner) {
        const uint8_t wanted = command == cmMarkMove ? 1 : 0;
        TEvent k;
        k.What = evKeyDown;
        k.Key.KeyCode = curRec->Selected != wanted ? os::kbIns : os::kbDown;
        Owner->HandleEvent(k);
      }
      clear();
      return;
    case cmAskPanel:
      if (info) *static_cast<TFilePanel**>(info) = this;
      clear();
      return;
    case cmAskFiles:
      if (info) *static_cast<TFileCollection**>(info) = Files;
      clear();
      return;
    case cmSetCursor: {
      const auto index = reinterpret_cast<intptr_t>(info);
      if (Files && index >= 0 && index < Files->Count) {
        CursorByCommand = 1;
        SetCurrent(static_cast<int32_t>(index));
      }
      clear();
      return;
    }
    case cmAskCursor:
      if (info) *static_cast<int32_t*>(info) = Current();
      clear();
      return;
    case cmToggleDirs:
      if (Busy) {
        clear();
        return;
      }
      DirsHidden = DirsHidden ? 0 : 1;
      if (DirsHidden && Files) {
        int32_t c = Current();
        for (int32_t i = Files->Count - 1; i >= 0; --i) {
          TFileRec* r = Files->Rec(i);
          if (!(r->Attr & kFaDirectory) || r->IsUpDir) continue;
          if (i < c) --c;
          Files->AtFree(i);
        }
        ResetScrollRange(c);
        RecountSelection();
      } else if (!DirsHidden) {
        Message(this, evCommand, cmDirChanged, nullptr);
      }
      clear();
      return;
    case cmAskName:
      if (auto* s = static_cast<String*>(info)) *s = curRec ? String(curRec->NameText()) : String();
      clear();
      return;
    case cmNothing:
      return;
    case cmGoToRoot:
      if (Drive && !Busy) Drive->GoToRoot();
      clear();
      return;
    default:
      return;
  }
}

TFileRec* TFilePanel::RecordOfPath(const TFileRec& Done) {
  if (!Files) return nullptr;
  // The index may lag behind the list (a sort, a record added or taken
  // out): each entry is checked against the list, and a miss builds it
  // again once. The name is compared too, so a record that only shares
  // the checksum is never taken.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 || CrcIndexCount_ != Files->Count) {
      CrcIndex_.clear();
      for (int32_t i = 0; i < Files->Count; ++i) CrcIndex_.emplace(Files->Rec(i)->PathCrc, i);
      CrcIndexCount_ = Files->Count;
    }
    const auto [first, last] = CrcIndex_.equal_range(Done.PathCrc);
    for (auto it = first; it != last; ++it) {
      if (it->second >= Files->Count) continue;
      TFileRec* r = Files->Rec(it->second);
      if (r->PathCrc == Done.PathCrc && SameName(r, &Done)) return r;
    }
  }
  return nullptr;
}

void TFilePanel::EndBusy() {
  Busy = 0;
  if (!RereadPending) return;
  RereadPending = 0;
  Reread();
}

}  // namespace qor

// The file panel's focus and its events: what it answers itself (the
// list's keys, the quick search, the wheel, a few commands) and the
// dispatcher that takes every other event.
#include <algorithm>
#include <cstdio>

#include "core/masks.h"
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
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// Keeps a file panel's focus, quick search, cursor and selection in step with the events it gets.
// SetState makes the panel the active one and switches its commands and scroll bar on or off.
// HandleEvent lets the base view act first and sorts what is left by kind: commands, broadcasts,
// mouse, wheel and last the keys, where a running search comes before the list's own keys.
// ExecCommand serves the commands with which other code asks or steers the panel, and answers
// through the event's InfoPtr. Selection lives in the records and in running totals, which have to
// change together.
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

// The commands the panel enables while active; of the panel set only
// those whose work is built.
const uint8_t kWorkingCommands[] = {cmPanelReread, cmNothing, cmGoToRoot};

// Disables the whole panel set first and then enables the few in kWorkingCommands, so no other
// command of the set stays enabled from before. Repeated calls do no harm, which SetState relies
// on when focus and selection arrive together.
void SetPanelCommands(bool Enable) {
  TCommandBits set;
  set.Add(119);
  for (uint32_t c = 150; c <= 194; ++c) set.Add(static_cast<uint8_t>(c));
  for (uint32_t c : {197u, 198u, 199u, 236u, 237u, 238u, 239u, 254u}) set.Add(static_cast<uint8_t>(c));
  DisableCommands(set);
  if (!Enable) return;
  TCommandBits on;
  for (uint8_t c : kWorkingCommands) on.Add(c);
  EnableCommands(on);
}

constexpr uint32_t kbAltApostrophe = os::KeyCodeOf(os::PcKey::Quote, os::kModAlt);
constexpr uint32_t kbAltShiftApostrophe = os::KeyCodeOf(os::PcKey::Quote, os::kModAlt | os::kModShift);


bool SameName(const TFileRec* A, const TFileRec* B) { return A->NameText() == B->NameText(); }

uint8_t ShiftNow() { return GetShiftState(); }
bool ShiftHeld(uint8_t Shift) { return Shift & (kbLeftShift | kbRightShift); }

}  // namespace

// The range runs from 0 to the last index and Cur is clamped into it: with 10 records a Cur of 12
// becomes 9. An empty list gives 0 to 0, because max keeps the upper bound from falling to -1,
// below the lower one. Call it after the count of Files changes.
void TFilePanel::ResetScrollRange(int32_t Cur) {
  if (!ScrollBar) return;
  const int32_t count = Files ? Files->Count : 0;
  ScrollBar->SetParams(std::clamp(Cur, 0, std::max(0, count - 1)), 0, std::max(0, count - 1), PerPage(), 1);
}

// Does nothing while updates are locked or on a drive that is no disk, so ActiveDir then keeps its
// former value. ActiveDir and ActivePanel are set before the messages go out, so a receiver that
// reads them finds the new ones.
void TFilePanel::MakeActive() {
  if (UpdateLock > 0 || DriveKind() != kDriveKindDisk) return;
  ActiveDir = GetValidDirectory(Dir.view(), ActiveDir.view());
  ActivePanel = this;
  if (TView* line = CmdLine()) Message(line, evCommand, cmActiveDirChanged, nullptr);
  if (Owner) Message(Owner, evCommand, cmPanelDirShown, &Dir);
}

// The base call comes first, so GetState below reads the state after the change, while AState and
// Enable tell only what was asked for. One call can carry several bits, and the blocks then run in
// turn.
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
      // Skipped when this directory is already the active one, compared without case, so moving
      // the focus away and back adds no repeated history entry.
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
}

// Tests each record once, beginning Step places from the cursor and wrapping at the ends, and
// moves the cursor only on a match. Step 0 tries the current record first, so a longer search text
// stays put while it still fits. Step 1 leaves the current record for last: with 5 records and the
// cursor on 4, the order is 0, 1, 2, 3, 4.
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
    // In C++ the remainder keeps the sign, so -1 % 5 is -1; adding n and taking it again gives 4,
    // the last record.
    i = ((i + dir) % n + n) % n;
  } while (i != start);
  return false;
}

void TFilePanel::HandleEvent(TEvent& Event) {
  if (Event.What == evKeyDown && (SystemSetup.Advanced & kAdvancedKeyBox)) {
    const uint32_t k = Event.Key.KeyCode;
    const char ch = static_cast<char>(k & 0xFF);
    char tail[48];
    // A zero character is shown as a blank; written by %c it would end the text early and cut off
    // the Shift part.
    std::snprintf(tail, sizeof tail, "%X %c Shift:%X", static_cast<unsigned>(k), ch ? ch : ' ',
                  static_cast<unsigned>(Event.Key.ShiftByte));
    const std::string text = std::string(GetString(cmKeyDiagnostics).view()) + tail;
    MessageBox(text, {}, 0x402);
  }
  TPanelView::HandleEvent(Event);
  if (Event.What == evNothing) return;
  if (Event.What == evMouseDown && !(Options & ofFirstClick)) return;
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
        if (done && Files) {
          // The name is compared too, so a record that shares the checksum
          // is never unselected.
          for (int32_t i = 0; i < Files->Count; ++i) {
            TFileRec* r = Files->Rec(i);
            if (r->PathCrc != done->PathCrc || !SameName(r, done)) continue;
            // The old size is kept because the next line may overwrite it, and the total must lose
            // what it gained at selection. A selected directory of 500 bytes takes 500 off
            // SelSize; r->Size read after the reset would subtract -1 and so add 1.
            const int64_t size = r->Size;
            if (r->Attr & kFaDirectory) r->Size = -1;
            if (r->Selected) {
              r->Selected = 0;
              SelSize -= size;
              SelPackedSize -= r->PackedSize;
              --SelCount;
              if (InfoLine) InfoLine->DrawView();
            }
            break;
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
      // Once the last record is in view the list stays and the cursor walks on to the end. Before
      // that the list moves by one, and the cursor is pulled along only if it would fall above the
      // top. With Max 99 and a page of 20 the list stops at TopItem 80, since 99 < 100.
      if (ScrollBar->Max < TopItem + page) {
        if (c < ScrollBar->Max) ++c;
      } else {
        ++TopItem;
        if (c < TopItem) c = TopItem;
      }
    } else {
      // A cursor on the last visible row is pulled up with the list: TopItem 10, page 20 and
      // cursor 29 become 9 and 28. At the top TopItem drops to -1 for a moment, the cursor steps
      // up instead, and max restores 0.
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
    // The key is tried on the mask and taken back if no record fits, so a letter that leads
    // nowhere changes neither the search text nor the cursor.
    const QuickSearchMask before = SearchMask;
    ApplyQuickSearchKey(K, SearchMask);
    if (!QuickFind(0)) SearchMask = before;
  };
  if (SearchActive) {
    if (key == os::kbCtrlEnter) {
      QuickFind(1);
      clearAndDraw();
      return;
    }
  }
  // The quick search starts with Shift and a character while the command
  // line is hidden, and in mode 3 with its own key.
  const bool startKey = (FileManagerSetup.QuickSearch == 3 && key == os::kbQuickSearchKey &&
                         !(shift & (kbAltShift | kbCtrlShift))) ||
                        (ch >= 0x20 && ch <= 0xFE && ShiftHeld(shift) && !(shift & kbCtrlShift) && !lineShown);
  if (startKey) {
    SearchActive = SearchActive ? 0 : 1;
    InitQuickSearch(SearchMask);
    if (ch >= 0x20 && ch <= 0xFE) {
      SearchActive = 1;
      tryAdd(ch);
    }
    if (InfoLine) InfoLine->DrawView();
    clearAndDraw();
    return;
  }
  const bool controlKey = ch < 0x20 && key != os::kbEsc && key != os::kbCtrlEnter && key != os::kbBack &&
                          key != os::kbBackspacePause && key != os::kbIns;
  // There is no return here: Home, for one, ends the search and then does its usual work further
  // down. Ctrl pressed alone is let off, or the search would be over before Ctrl+Enter could ask
  // for the next match.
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
    // Space selects only with an empty command line and its option on; otherwise the event goes on
    // uncleared, so the blank can still be typed.
    if (key == os::kbIns || (lineEmpty && (FileManagerSetup.Options & kOptSpaceSelects))) {
      ClearEvent(Event);
      if (Files && Files->Count > 0 && curRec) {
        bool selected = false;
        if (!curRec->IsUpDir) {
          curRec->Selected = curRec->Selected ? 0 : 1;
          selected = curRec->Selected;
          // The totals follow the flag by the same amounts both ways: selecting a 300 byte file
          // adds 300 and a count of 1, unselecting takes them off. Code that flips Selected must
          // do this too, or call RecountSelection.
          const int sign = selected ? 1 : -1;
          SelSize += sign * curRec->Size;
          SelPackedSize += sign * curRec->PackedSize;
          SelCount += sign;
          // After the new sort the record may have another index, so the cursor finds it again by
          // looking it up.
          if (SortMode == 11) {
            SortCollection(Files);
            SetCurrent(Files->IndexOf(curRec));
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
    // The event is not cleared: Ctrl+Up and Ctrl+Down become the plain arrows for whoever handles
    // it next. The flag keeps the fact that Ctrl was down, which the new code no longer tells.
    CursorMovedWithCtrl = (shift & kbCtrlShift) ? 1 : 0;
    if (key == os::kbCtrlUp) Event.Key.KeyCode = os::kbUp;
    if (key == os::kbCtrlDown) Event.Key.KeyCode = os::kbDown;
    return;
  }
  ExecCommand(Event);
}

void TFilePanel::ExecCommand(TEvent& Event) {
  if (Event.What != evCommand) return;
  const int32_t cur = ScrollBar ? Current() : -1;
  TFileRec* curRec = Files && cur >= 0 && Files->Count > cur ? Files->Rec(cur) : nullptr;
  void* info = Event.Message.InfoPtr;
  auto clear = [&] {
    // Message returns the InfoPtr of a cleared event, so the sender learns which panel answered. A
    // case that returns without this call leaves the event open to other views.
    Event.What = evNothing;
    Event.Message.InfoPtr = this;
  };
  switch (Event.Message.Command) {
    case cmPanelReread:
      if (Busy)
        RereadPending = 1;
      else
        Reread();
      return;
    case cmDirChanged:
      if (GetState(sfVisible) && Drive && !Busy) {
        const auto* dir = static_cast<const String*>(info);
        if (!dir || Drive->Contains(dir->view(), true)) Reread();
      }
      return;
    case cmLinkViewer:
      ViewerLinked = 1;
      NotifyCurrentFile();
      return;
    case cmUnlinkViewer:
      ViewerLinked = 0;
      return;
    case cmAskDir:
      if (auto* s = static_cast<String*>(info)) *s = Dir;
      return;
    case cmDirShownBy:
    case cmDirShownByTakeOver: {
      auto* s = static_cast<String*>(info);
      if (!s) return;
      TDrive* above = nullptr;
      // Walks from the drive on top down through those beneath it. On a take-over the chain is cut
      // above the drive found: with A over B over C and a match on B, A stays here and the sender
      // gets B with C still behind it. A match on the top drive cuts nothing.
      for (TDrive* d = Drive; d; above = d, d = d->Previous) {
        if (!d->ShowsDir(s->view())) continue;
        if (Event.Message.Command == cmDirShownByTakeOver && above) above->Previous = nullptr;
        Event.Message.InfoPtr = d;
        Event.What = evNothing;
        return;
      }
      return;
    }
    case cmAddRecord:
      if (info && Files) {
        Files->Insert(static_cast<TFileRec*>(info));
        ResetScrollRange(cur);
        DrawView();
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
      // The index travels in the pointer itself, so null means record 0. An index out of range
      // moves nothing, yet the command counts as answered.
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
        // Runs backwards so that a removal does not shift records still to be visited. Each one
        // taken before the cursor moves it back by one: with directories at 1 and 2 and the cursor
        // on 4, it ends on 2, the same file. If the cursor's own record goes, the index stays and
        // names the one that followed.
        for (int32_t i = Files->Count - 1; i >= 0; --i) {
          TFileRec* r = Files->Rec(i);
          if (!(r->Attr & kFaDirectory) || r->IsUpDir) continue;
          if (i < c) --c;
          Files->AtFree(i);
        }
        ResetScrollRange(c);
        RecountSelection();
      } else if (!DirsHidden) {
        // Hiding freed the records, so showing them again takes a re-read; the null directory
        // makes cmDirChanged skip its test of the drive.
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

}  // namespace qor

// The grid's keys, mouse and commands.
#include <algorithm>

#include "core/codepage.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "shell/windows/savedstate.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"
#include "viewers/table/tableview.h"

namespace qor {

namespace {

// Either of the two bits counts as Shift, and HandleKey strips both before it compares, so Shift
// with an arrow moves like the bare arrow.
constexpr uint32_t kShiftBits = 0x30000;
constexpr uint32_t kbShiftDel = os::KeyCodeOf(os::PcKey::Delete, os::kModShift);
constexpr uint32_t kbAltF6 = os::KeyCodeOf(os::PcKey::F6, os::kModAlt);
constexpr uint32_t kbCtrlPgUp = os::KeyCodeOf(os::PcKey::PgUp, os::kModCtrl);
constexpr uint32_t kbCtrlPgDn = os::KeyCodeOf(os::PcKey::PgDn, os::kModCtrl);

}  // namespace

// Moves the grid position for one key and returns true when the key was used; false lets
// HandleEvent leave the event for others. Nothing is drawn here, so the caller has to redraw.
bool TTableView::HandleKey(uint32_t Key) {
  // At least one row, so PgUp and PgDn still move in a very low view; a height of 25 gives a page
  // of 23.
  const int32_t page = std::max(Size.Y - 2, 1);
  const int32_t fields = Reader->FieldCount, records = Reader->RecordCount;
  // Compared on the full key code, because Shift is part of this key and is masked away further
  // down.
  if (Key == kbShiftDel) {
    ToggleDeleted();
    return true;
  }
  if (Key == kbAltF6) {
    RenameField();
    return true;
  }
  const bool shifted = (Key & kShiftBits) != 0;
  const uint32_t k = Key & ~kShiftBits;
  // Enter walks the table cell by cell: with 3 fields, field 2 of record 5 leads to field 0 of
  // record 6. On the last field of the last record nothing moves, yet the key still counts as
  // used.
  if (k == os::kbEnter || k == os::kbKpEnter || (Key & 0xFFFF) == 0xE00D) {
    if (shifted) {
      Message(this, evCommand, cmTableOffer, nullptr);
      return true;
    }
    if (CurrentField < fields - 1) {
      ++CurrentField;
    } else if (CurrentRecord < records - 1) {
      CurrentField = 0;
      ++CurrentRecord;
    }
    return true;
  }
  // PgDn adds in 64 bits and caps at INT32_MAX, since a 32-bit sum could overflow near the top of
  // the range.
  if (k == os::kbLeft) --CurrentField;
  else if (k == os::kbRight) ++CurrentField;
  else if (k == os::kbHome) CurrentField = 0;
  else if (k == os::kbEnd) CurrentField = static_cast<int16_t>(fields - 1);
  else if (k == os::kbUp) --CurrentRecord;
  else if (k == os::kbDown) ++CurrentRecord;
  else if (k == os::kbPgUp) CurrentRecord -= page;
  else if (k == os::kbPgDn) CurrentRecord = static_cast<int32_t>(std::min<int64_t>(int64_t{CurrentRecord} + page, INT32_MAX));
  else if (k == os::kbCtrlUp) {
    // Window and cursor step together, so the cursor keeps its screen row: top 10 and record 15
    // become 9 and 14. Each has its own limit, so at the top edge the cursor goes on alone.
    if (TopRecord > 0) --TopRecord;
    if (CurrentRecord > 0) --CurrentRecord;
  } else if (k == os::kbCtrlDown) {
    if (TopRecord + Size.Y <= records) ++TopRecord;
    if (CurrentRecord < records - 1) ++CurrentRecord;
  } else if (k == os::kbCtrlLeft) {
    if (LeftField > 0) --LeftField;
    if (CurrentField > 0) --CurrentField;
  } else if (k == os::kbCtrlRight) {
    if (LeftField + CurrentField < fields - 1) ++LeftField;
    if (CurrentField < fields - 1) ++CurrentField;
  } else if (k == kbCtrlPgUp) {
    CurrentRecord = 0;
  } else if (k == kbCtrlPgDn) {
    CurrentRecord = records - 1;
  } else {
    return false;
  }
  return true;
}

// Draws for itself on each path, because HandleEvent returns straight after this call without
// RedrawAll.
void TTableView::HandleMouse(TEvent& Event) {
  if (Event.What == evMouseWheel) {
    HandleKey(Event.Mouse.Buttons & mbWheelBack ? os::kbCtrlUp : os::kbCtrlDown);
    DrawView();
    ClearEvent(Event);
    return;
  }
  if (Event.Mouse.Buttons & mbRightButton) {
    DrawView();
    ShellSeams.Tools.ShowMouseRulers(Event);
    ClearEvent(Event);
    return;
  }
  // Held: the left quarter steps left, the right quarter right, between
  // them the upper half up and the lower half down.
  do {
    TPoint p;
    MakeLocal(Event.Mouse.Where, p);
    uint32_t key = os::kbDown;
    // With a view 80 wide and 24 high, columns 0 to 19 step left, 60 to 79 right, and between them
    // rows 0 to 11 go up and the rest down.
    if (p.X < Size.X / 4)
      key = os::kbLeft;
    else if (p.X >= Size.X - Size.X / 4)
      key = os::kbRight;
    else if (p.Y < Size.Y / 2)
      key = os::kbUp;
    HandleKey(key);
    DrawView();
  } while (MouseEvent(Event, evMouseMove | evMouseAuto));
  ClearEvent(Event);
}

// True makes HandleEvent clear the event and redraw. False lets the command travel on, even from
// cases that have already done work, such as closing.
bool TTableView::HandleCommand(TEvent& Event) {
  const uint32_t cmd = Event.Message.Command;
  switch (cmd) {
    case cmClose:
    case cmTableCloseTemp:
      // The order matters: the table is closed before the archive is updated from the temporary
      // file, and the file is erased only after that update.
      if (IsArcTempFile(ArcTemp)) {
        CloseTable();
        if (ArcUpdatePending(ArcTemp)) UpdateArchiveFromTemp(false, true, ArcTemp);
        EraseArcTempFile(ArcTemp);
        if (cmd == cmClose) Message(Framework.Application, evCommand, 169, nullptr);
      }
      return false;
    case cmGetTitle:
      if (Event.Message.InfoPtr)
        *static_cast<String*>(Event.Message.InfoPtr) = String(GetString(kTextTableTitle).str() + std::string(FileName.view()));
      break;
    case cmTableOffer:
      // The command sent on carries the address of FileName, so its pointer is not null and this
      // test lets it pass should it come back to this view.
      if (Event.Message.InfoPtr) return false;
      ClearEvent(Event);
      AppMessageView(evCommand, cmTableOffer, &FileName);
      return false;
    case cmTableStructure: StructureDialog(kTextTableStructure); break;
    case cmTableContents: ContentsDialog(); break;
    case cmTableEditValue: EditValue(); break;
    case cmTableGoTo: GoToRecord(); break;
    case cmTableToggleDelete: ToggleDeleted(); break;
    case cmTableFind: FindDialog(); break;
    case cmTableFindNext: Search(TableFindData.Direction == 1 ? 1 : 0, true); break;
    // Searches against the stored direction, then writes Direction back, so that the next Find
    // Next still runs the way it did before, whatever Search left there.
    case cmTableFindBack: {
      const bool back = TableFindData.Direction == 1;
      Search(back ? 0 : 1, true);
      TableFindData.Direction = back ? 1 : 0;
      break;
    }
    case cmTableTechInfo: TechInfoDialog(); break;
    case cmTableSeparator: ChangeSeparator(); break;
    case cmTableNextCodePage:
      if (Converter) Converter->NextCodePage(ViewerUsedCodePages);
      break;
    case cmTableXltMenu:
      if (Converter) Converter->Menu();
      break;
    case cmTableNextXlt:
      if (Converter) Converter->NextFile();
      break;
    case cmTableUpdateArchive:
      if (!IsArcTempFile(ArcTemp)) return false;
      // The reader lets go of the file while the archive is updated, then opens it again for
      // reading; until then Reader->Stream must not be used.
      FreeAndClear(Reader->Stream);
      UpdateArchiveNow(ArcTemp);
      Reader->OpenStream(stOpenRead);
      Reader->WriteState = 0;
      break;
    default:
      return false;
  }
  return true;
}

void TTableView::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What == evBroadcast && Event.Message.Command == cmTableSelectFile) {
    const auto* name = static_cast<const String*>(Event.Message.InfoPtr);
    // Both names are put in upper case, so the match ignores case. This is answered before the
    // check for an open table, so a view without a usable table can be selected too.
    if (name && Owner && UpStr(name->view()) == UpStr(FileName.view())) {
      Owner->Select();
      ClearEvent(Event);
    }
    return;
  }
  // The handlers below use Reader and its field count without testing them again.
  if (!IsOpen || !Reader || Reader->FieldCount <= 0) return;
  if (Event.What == evKeyDown) {
    if (Event.Key.KeyCode == os::kbEsc) {
      // Posted, not sent: the window closes once this event has left it.
      ClearEvent(Event);
      TEvent close;
      close.What = evCommand;
      close.Message.Command = cmClose;
      close.Message.InfoPtr = nullptr;
      PutEvent(close);
      return;
    }
    if (HandleKey(Event.Key.KeyCode)) {
      ClearEvent(Event);
      if (IsOpen) RedrawAll();
    }
    return;
  }
  if (Event.What == evMouseDown || Event.What == evMouseWheel) {
    HandleMouse(Event);
    return;
  }
  if (Event.What == evCommand && HandleCommand(Event)) {
    ClearEvent(Event);
    // IsOpen is read again here, since the command just handled may have changed it.
    if (IsOpen) RedrawAll();
  }
}

}  // namespace qor

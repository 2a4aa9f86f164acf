// The file panel's mouse presses: the sort letter's corner opens the sort
// menu, the name column's right edge drags its width, the header row
// scrolls, a double click enters or uses the item, a right-button drag
// paints the selection, a left press with the drag option drags files
// away. Each press is tracked to its release here.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/collect.h"
#include "panels/companions.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

constexpr uint32_t kShowSortCorner = 0x20;
constexpr uint32_t kOptLeftDragsFiles = 0x02;
constexpr int32_t kMinNameDrag = 8;

// The double-click interval is 0 while a press is tracked, and comes back
// on every way out.
class TNoDoubleClicks {
 public:
  TNoDoubleClicks() : Saved_(DoubleDelay) { DoubleDelay = 0; }
  ~TNoDoubleClicks() { Restore(); }
  void Restore() { DoubleDelay = Saved_; }
  TNoDoubleClicks(const TNoDoubleClicks&) = delete;
  TNoDoubleClicks& operator=(const TNoDoubleClicks&) = delete;

 private:
  uint8_t Saved_;
};

// The width of the name column in the layout, and where it is kept; nil
// when the layout has none.
uint8_t* NameWidthCell(TPanelViewMode& Layout) {
  const std::size_t at = Layout.Letters.view().find('N');
  return at < sizeof Layout.Widths ? &Layout.Widths[at] : nullptr;
}

}  // namespace

void SendPanelKey(TView* To, uint32_t Key, int32_t Info) {
  if (!To) return;
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = Key;
  std::memcpy(reinterpret_cast<char*>(&e) + offsetof(TEvent, Message) + offsetof(TMessageEventData, InfoInt), &Info,
              sizeof Info);
  To->HandleEvent(e);
}

int32_t PanelKeyInfo(const TEvent& Event) {
  int32_t info = 0;
  std::memcpy(&info, reinterpret_cast<const char*>(&Event) + offsetof(TEvent, Message) +
                         offsetof(TMessageEventData, InfoInt),
              sizeof info);
  return info;
}

void TFilePanel::ReformatNames() {
  if (!Files || !Drive) return;
  TGroup* desk = Framework.Desktop;
  if (desk) desk->Lock();
  for (int32_t i = Files->Count - 1; i >= 0; --i) {
    TFileRec* r = Files->Rec(i);
    const std::string_view name = r->NameText();
    TFileRec* t = NewFileRec(r->IsUpDir ? std::string_view("..") : name, 0, 0, 0, 0, 0, r->Attr, r->Dir, name,
                             Drive->Layout, Drive->UseLongNames != 0);
    DisposeStr(r->Shown);
    r->Shown = NewStr(PStrView(t->Shown));
    r->ExtColumn = t->ExtColumn;
    r->NameStart = t->NameStart;
    r->NameLen = t->NameLen;
    r->ExtStart = t->ExtStart;
    r->ExtLen = t->ExtLen;
    t->Dir = nullptr;  // the listing's, not the copy's
    DisposeFileRec(t);
  }
  DrawView();
  if (InfoLine) InfoLine->DrawView();
  if (desk) desk->Unlock();
}

void TFilePanel::MouseDown(TEvent& Event) {
  TPoint at;
  MakeLocal(Event.Mouse.Where, at);
  const int32_t header = HeaderRow();
  const int32_t rows = std::max(1, Rows());
  const int32_t iw = std::max<int32_t>(1, ItemWidth);
  const auto itemAt = [&](TPoint P) { return (P.X / iw) * rows + TopItem + P.Y - header; };
  const int32_t count = Files ? Files->Count : 0;
  RightDrag = (Event.Mouse.Buttons & mbRightButton) ? 1 : 0;

  // The sort letter's corner.
  if ((FileManagerSetup.Show & kShowSortCorner) && header && at.X == 0 && at.Y == 0) {
    ClearEvent(Event);
    RightDrag = 0;
    Message(this, evCommand, cmPanelSortMenu, nullptr);
    return;
  }

  // The right edge of the name column: its width follows the pointer.
  uint8_t* nameWidth = Drive ? NameWidthCell(Drive->Layout) : nullptr;
  if (nameWidth && *nameWidth > 0 && (at.X + HorzShift) % iw == *nameWidth - 1) {
    const int32_t col = (at.X + HorzShift) / iw;
    do {
      MakeLocal(Event.Mouse.Where, at);
      const int32_t x = at.X + HorzShift;
      if (x - iw * col > kMinNameDrag) {
        const int32_t w = std::clamp(x / (col + 1) + 1, 1, 255);
        // Only a change of the width rebuilds the names.
        if (w != *nameWidth) {
          *nameWidth = static_cast<uint8_t>(w);
          ItemWidth = static_cast<uint16_t>(std::max(1, Drive->CalcLineWidth()));
          NameColumnWidth = static_cast<uint8_t>(w);
          ReformatNames();
        }
      }
    } while (MouseEvent(Event, evMouseMove | evMouseAuto));
    ClearEvent(Event);
    RightDrag = 0;
    return;
  }

  // The header row: the list scrolls up under the pressed button.
  if (at.Y == 0 && header) {
    TNoDoubleClicks still;
    if (RightDrag)
      if (const TFileRec* r = CurrentRec()) DragValue = r->Selected ? 0 : 1;
    while (MouseEvent(Event, evMouseMove | evMouseAuto)) SendPanelKey(Owner, os::kbUp);
    still.Restore();
    ClearEvent(Event);
    RightDrag = 0;
    return;
  }

  // A double click with the left button.
  if (Event.Mouse.Double && !RightDrag) {
    ClearEvent(Event);
    const int32_t item = itemAt(at);
    if (count > 0 && item >= 0 && item < count) {
      if (item != Current()) {
        SetCurrent(item);
      } else if (Files->Rec(item)->Attr & kFaDirectory) {
        // Not through the command line, whatever it holds.
        SendPanelKey(this, os::kbEnter, -1);
      } else if (GetShiftState() & kbCtrlShift) {
        SendPanelKey(this, os::kbCtrlEnter);
      } else {
        SendPanelKey(CmdLine(), os::kbDown);
        SendPanelKey(this, os::kbEnter, 0);
      }
    }
    RightDrag = 0;
    return;
  }

  // A single press.
  TNoDoubleClicks still;
  if (RightDrag && count > 0) {
    const int32_t item = std::clamp(itemAt(at), 0, count - 1);
    DragValue = Files->Rec(item)->Selected ? 0 : 1;
    // The scroll bar moves even onto the item the cursor is on, so the
    // record under it is painted too.
    if (item == Current() && ScrollBar) ScrollBar->Value = -1;
    SetCurrent(item);
    TFileRec* r = Files->Rec(item);
    if (r->IsUpDir && r->Selected) {
      r->Selected = 0;
      RecountSelection();
    }
  }
  if (!RightDrag && (FileManagerSetup.Options & kOptLeftDragsFiles)) {
    still.Restore();
    const int32_t item = itemAt(at);
    if (at.Y >= header && item >= 0 && item < count) SetCurrent(item);
    if (MouseEvent(Event, evMouseMove)) PanelsSeams.Later.DragFiles(this);
    ClearEvent(Event);
    return;
  }
  bool first = !RightDrag;
  do {
    MakeLocal(Event.Mouse.Where, at);
    const int32_t c = Current();
    if (at.Y < 0) {
      if (c > 0) SetCurrent(c - 1);
    } else if (at.Y >= Size.Y - 1 && !(first && at.Y == Size.Y - 1 && at.X >= 0 && at.X < Size.X)) {
      if (c + 1 < count) SetCurrent(c + 1);
    } else if (at.X >= 0 && at.X < Size.X && at.Y >= header) {
      const int32_t item = itemAt(at);
      if (item >= 0 && item < count) SetCurrent(item);
    }
    first = false;
  } while (MouseEvent(Event, evMouseMove | evMouseAuto));
  still.Restore();
  // A drag in the sort of the selected first sorts once, at its end.
  if (RightDrag && SortMode == 11 && Files) {
    TFileRec* r = CurrentRec();
    SortCollection(Files);
    if (r) SetCurrent(Files->IndexOf(r));
    DrawView();
  }
  NotifyCurrentFile();
  ClearEvent(Event);
  RightDrag = 0;
}

}  // namespace qor

/*
 * Draws a small trash can on the desktop that can be dragged about and that turns a drop broadcast
 * into an erase command sent back to the drop's source. It starts hidden and deletes nothing
 * itself. The TrashCan global refers to the can in use; Done clears it when that can goes away.
 */
#include "shell/gadgets/trashcan.h"

#include "shell/base/commands.h"
#include "shell/config/config.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

// Window palette 2 of the application palette.
constexpr std::string_view kTrashPalette{"\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F", 8};
constexpr std::string_view kTrashRows[3] = {"\xD1\xD1\xD8\xD1\xD1", "Trash", "\xC0\xC1\xC1\xC1\xD9"};
// Miscellaneous ConfirmOptions: the files dropped on the trash can are
// confirmed as any erase.
constexpr uint16_t kConfirmTrashDrop = 0x20;

}  // namespace

TTrashCan::TTrashCan(const TRect& Bounds) : TView(Bounds) {
  GrowMode = gfGrowAll;
  Options |= ofTopSelect | ofNotStored;
  EventMask |= evBroadcast;
  State &= ~sfVisible;
}

TTrashCan::TTrashCan(LoadTag) : TView(kLoadTag) {}

void TTrashCan::Done(bool Free) {
  if (TrashCan == this) TrashCan = nullptr;
  TView::Done(Free);
}

TPalette TTrashCan::GetPalette() { return kTrashPalette; }

void TTrashCan::Draw() {
  // Dragging wins over selected; SetState redraws when these bits change.
  const uint16_t color = (State & sfDragging) ? 3 : (State & sfSelected) ? 2 : 1;
  const auto attr = static_cast<uint8_t>(GetColor(color));
  for (int32_t y = 0; y < Size.Y; ++y) {
    TDrawBuffer b(Size.X);
    MoveChar(b.Data(), ' ', attr, Size.X);
    if (y < 3) MoveStr(b.Data(), kTrashRows[y].substr(0, static_cast<std::size_t>(std::max(Size.X, 0))), attr);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TTrashCan::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What == evBroadcast && Event.Message.Command == cmTrashDrop && Event.Message.InfoPtr) {
    const auto* drop = static_cast<const TTrashDrop*>(Event.Message.InfoPtr);
    const uint16_t confirm = MiscSetup.ConfirmOptions;
    // Without its confirm bit a drop is erased with all ConfirmOptions off. They are put back as
    // soon as Message returns, so the source must ask its questions within that call.
    if (!(confirm & kConfirmTrashDrop)) MiscSetup.ConfirmOptions = 0;
    Message(drop->Source, evCommand, cmEraseDragged, drop->Info);
    MiscSetup.ConfirmOptions = confirm;
    ClearEvent(Event);
  } else if (Event.What == evMouseDown && Owner) {
    DragView(Event, dmDragMove | dmLimitAll, Owner->GetExtent(), Size, Size);
    ClearEvent(Event);
  }
}

void TTrashCan::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (AState & (sfSelected | sfFocused | sfDragging)) DrawView();
}

// Five columns by three rows, one cell off the right and bottom edges: an 80 by 23 extent gives
// (74,19) to (79,22).
TRect TrashCanBounds(const TRect& E) { return TRect(E.B.X - 6, E.B.Y - 4, E.B.X - 1, E.B.Y - 1); }

void BringTrashToFront() {
  TGroup* desk = Framework.Desktop;
  if (!TrashCan || !(TrashCan->State & sfVisible) || !desk || TrashCan->Owner != desk) return;
  desk->Lock();
  // Inserting again puts the can on top of the other views; the lock holds back drawing in
  // between.
  desk->Delete(TrashCan);
  desk->Insert(TrashCan);
  desk->Unlock();
}

}  // namespace qor

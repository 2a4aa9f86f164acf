// The list box: the list viewer over a collection of strings, which it
// owns, exchanged with the dialog's record together with the focused item.
// With option ofMovesItems, Ctrl+Up and Ctrl+Down move the focused item.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/lists/listviewer.h"
#include "ui/views/views.h"

namespace qor {

class TCollection;
class TScrollBar;

// Ctrl+Up and Ctrl+Down exchange the focused item with its neighbour.
inline constexpr uint32_t ofMovesItems = 0x200000;

// A list box's part of a dialog record: the list (handed over by
// reference; the list box owns it) and the focused item.
#pragma pack(push, 1)
struct TListBoxRec {
  TCollection* List = nullptr;
  int32_t Focused = 0;
};
#pragma pack(pop)
static_assert(sizeof(TListBoxRec) == 12);

class TListBox : public TListViewer {
 public:
  static constexpr int32_t TypeNumber = kListBoxTypeNumber;
  TCollection* List = nullptr;  // heap strings; owned

  TListBox(const TRect& Bounds, int32_t ANumCols, TScrollBar* AScrollBar);
  explicit TListBox(LoadTag);
  void Done(bool Free) override;
  // A stored list that is not one of heap strings is a stream error.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
  int32_t GetKind() override;
  void HandleEvent(TEvent& E) override;
  String GetText(int32_t Item, int32_t MaxLen) override;

  // AList in place of the list (the old one freed); nothing while the
  // owner puts its saved data back. The list it already holds stays: only
  // the range and the focus are set again.
  virtual void NewList(TCollection* AList);

 private:
  bool Restoring() const;
};

// Exchanges the focused item of View with the one before it (Up) or after
// it in List and focuses it; false when there is no such item.
bool MoveListItem(bool Up, TCollection* List, TListViewer* View);

}  // namespace qor

// The drop-down list box: one line showing the focused item with an arrow;
// a click, F4 or Space opens the list below it (with its scroll bar beside
// it), where the mouse and the keys choose; closing keeps the choice, Esc
// puts the earlier one back. A changed choice is reported to the owner
// (broadcast 56) once the list is closed. The string list box is a list box
// with its own scroll bar that exchanges the focused index.
#pragma once

#include <cstdint>

#include "ui/controls/lifting.h"
#include "ui/controls/listbox.h"

namespace qor {

class TCollection;
class TGroup;
class TScrollBar;
struct TSItem;

class TDropDownListBox : public TListBox {
 public:
  static constexpr int32_t TypeNumber = kDropDownListBoxTypeNumber;

  int32_t SavedFocus = 0;
  uint8_t Changed = 0;
  uint8_t Style = 0;  // kept for the creator
  uint8_t Expanded = 0;
  TRect FullBounds;  // the line and the open list with the bar's column
  TRect LineBounds;
  TRect ListBounds;
  TView* SavedPrev = nullptr;
  uint8_t Lifted = 0;

  // The list for AList (nil without one). Its scroll bar is ABar, put in
  // the column right of the open list, or one made there and inserted
  // into Owner (none without Owner).
  static TDropDownListBox* New(const TRect& Bounds, TCollection* AList, TGroup* Owner, uint8_t AStyle,
                               TScrollBar* ABar = nullptr);
  explicit TDropDownListBox(LoadTag Tag) : TListBox(Tag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Awaken() override;
  uint32_t DataSize() override;
  void Draw() override;
  // The focused index.
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
  TPalette GetPalette() override;
  // The closed line's colours 1-3 are entries 6-8.
  uint16_t GetColor(uint16_t Color) override;
  void HandleEvent(TEvent& E) override;
  void FocusItem(int32_t Item) override;
  bool IsOpenDropDown() override { return Expanded; }
  // The open flag cleared, the list closed with the choice it has.
  void CloseDropDown() override;

  void CloseList(bool RestoreFocus);

 protected:
  TDropDownListBox(const TRect& Line, TScrollBar* Bar);

 private:
  void OpenList();
  // A press on the list as the mouse would give it: 1 toggles, 2 closes
  // with the earlier choice.
  void PressSelf(uint8_t Buttons);

  bool LineColors_ = false;
  TLiftedPair Lifted_;
};

// The drop-down list of the item chain Items.
TDropDownListBox* NewDropDownList(const TRect& Bounds, TSItem* Items, TGroup* Owner);

class TStringListBox : public TListBox {
 public:
  static constexpr int32_t TypeNumber = 45;

  uint8_t Style = 0;

  // The list box for AList (nil without one) with a scroll bar in the
  // column right of Bounds: ABar, or one made there and inserted into
  // Owner (none without Owner).
  static TStringListBox* New(const TRect& Bounds, TCollection* AList, TGroup* Owner, uint8_t AStyle,
                             TScrollBar* ABar = nullptr);
  explicit TStringListBox(LoadTag Tag) : TListBox(Tag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;

 protected:
  using TListBox::TListBox;
};

}  // namespace qor

// The list viewer: Range items laid out column by column in NumCols
// columns, one of them focused, kept in step with a vertical scroll bar
// (the focus) and a horizontal one (the texts' offset). It moves with the
// keys, the mouse and the wheel, finds items by their first letter, and
// shows "focused / count" in its window's information text. Descendants
// give the texts.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TScrollBar;

// Focused before the first positioning.
inline constexpr int32_t kNoFocus = -2;

class TListViewer : public TView {
 public:
  static constexpr int32_t TypeNumber = 5;
  TScrollBar* HScrollBar = nullptr;  // siblings, not owned
  TScrollBar* VScrollBar = nullptr;
  int32_t NumCols = 1;
  int32_t TopItem = 0;
  int32_t Focused = 0;
  int32_t Range = 0;
  // Not stored: the focus is drawn even while the viewer is not active and
  // selected, and the cursor is then not moved to it.
  uint8_t AlwaysShowFocus = 0;

  TListViewer(const TRect& Bounds, int32_t ANumCols, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar);
  explicit TListViewer(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;

  virtual void FocusItem(int32_t Item);
  // The text of Item, at most MaxLen characters; descendants give it.
  virtual String GetText(int32_t Item, int32_t MaxLen);
  virtual bool IsSelected(int32_t Item);
  // Broadcast 56 to the owner.
  virtual void SelectItem(int32_t Item);
  virtual char GetFirstLetter(int32_t Item);
  virtual void DrawItemText(TDrawCell* Buf, std::string_view Text, uint8_t Color);
  // FocusItem with Item kept inside the list (kNoFocus passes), the
  // counter updated; then the viewer is drawn.
  virtual void FocusItemNum(int32_t Item);

  // Range becomes ARange; the focus stays on an item of the list.
  void SetRange(int32_t ARange);
  void ResetFocus() { FocusItem(kNoFocus); }
  // Puts "focused / count" into the owning window's information text, or
  // clears it.
  void UpdateWindowCounter(bool Clear);

 private:
  bool HasFocusedItem() const { return Focused >= 0 && Focused < Range; }
  // Item kept on the list (0 .. Range - 1; kNoFocus passes).
  int32_t ItemInList(int32_t Item) const;
  // The top item that brings Item onto the page.
  int32_t TopItemFor(int32_t Item) const;
  int32_t ColumnWidth() const { return Size.X / NumCols + 1; }
  bool ShowsFocus() const;
  // The letter search: the next item whose first letter is the key's;
  // false when it did not run.
  bool SearchLetter(const TEvent& E);
  void MouseSelect(TEvent& E);
  // The page moves by one line with the focus (Ctrl+Shift+Up/Down).
  void ScrollLine(int32_t By);
  void HandleKey(TEvent& E);
};

}  // namespace qor

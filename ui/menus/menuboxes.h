// The menu views: the application's horizontal menu bar (and its variant
// with check marks), the framed pull-down box with its optional title,
// scroll indicator and item counter, the scrolling box that every submenu
// and every long generated list uses, the scrolling box with the
// video-mode list's own keys, and the context pop-up. All run the menu
// loop of TMenuView (ui/menus/menus.h).
//
// Settings read: Interface Setup Options 0x4000 (compact frames: no blank
// column outside the frame) and 0x4000000 (hot letters assigned when a
// menu opens); AdvOptions 0x02 (the entry mark), 0x08 (the scroll
// indicator), 0x10 (the item counter), 0x80 (pull-downs may cover the
// last row).
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/menus/menus.h"

namespace qor {

// The bar owns its menu tree and frees it with itself.
class TMenuBar : public TMenuView {
 public:
  static constexpr int32_t TypeNumber = 40;

  TMenuBar(const TRect& Bounds, TMenu* AMenu);
  explicit TMenuBar(LoadTag);
  void Done(bool Free) override;

  void Draw() override;
  int32_t GetMouseShape(TEvent& Event) override;
  // From column 1, each named item its visible length + 2 wide;
  // separators take no room.
  void GetItemRect(TMenuItem* Item, TRect& R) override;

 protected:
  bool IsBar() const override { return true; }
};

// A bar whose items of the commands 16000-17000 carry a mark as the first
// character of their names (Framework.CheckMenuMark or a blank): each use
// of such a command toggles its item's mark, and the command goes on as
// the bar's. Loaded from the dialogs file only.
class TCheckMenuBar : public TMenuBar {
 public:
  static constexpr int32_t TypeNumber = 28012;
  static constexpr uint32_t kFirstCheckCommand = 16000;
  static constexpr uint32_t kLastCheckCommand = 17000;
  using TMenuBar::TMenuBar;

  void HandleEvent(TEvent& Event) override;

  // The item of Command in AMenu, submenus first (depth first), never a
  // disabled one; nil when none.
  TMenuItem* FindItem(TMenu* AMenu, uint32_t Command);
  // The item's name begins with the check mark.
  bool IsChecked(uint32_t Command);
  // The first character of the item's name becomes the mark or a blank;
  // nothing is redrawn.
  void CheckItem(uint32_t Command);
  void UncheckItem(uint32_t Command);

 private:
  void SetMark(uint32_t Command, char Mark);
};

// A box does not free the menu it shows (its creator does), except one
// read from a stream (OwnsMenu): nobody else holds that one.
class TMenuBox : public TMenuView {
 public:
  static constexpr int32_t TypeNumber = 41;
  PString Title = nullptr;  // " " + title + " "; nil = none
  uint8_t AppColors = 0;    // item colours straight from the application palette
  int32_t CurIndex = 0;     // of Current, refreshed by each draw
  int32_t MinIndex = 0;
  int32_t LastIndex = 0;
  bool OwnsMenu = false;

  // Sized by its items (and the title) within Bounds: from Bounds' left
  // and top edge when it fits there, else from its right and bottom edge.
  TMenuBox(const TRect& Bounds, TMenu* AMenu, TMenuView* AParentMenu, std::string_view ATitle = {});
  explicit TMenuBox(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;

  void Draw() override;
  // Notes whether any submenu item is a split one, then runs the loop.
  uint32_t Execute() override;
  // Shift and Ctrl with the cursor keys move the box; a press on its
  // frame drags it.
  void GetEvent(TEvent& Event) override;
  int32_t GetMouseShape(TEvent& Event) override;
  void GetItemRect(TMenuItem* Item, TRect& R) override;
  bool OpensOnRight() override;
  bool KeepsLeft() override;

 protected:
  // 1 with compact frames, else 0.
  static int32_t Compact();
  // Draws the frame and the items from index First; Scrolls adds the
  // arrows of a list that goes on above or below.
  void DrawItems(int32_t First, bool Scrolls);
  void NoteSplitMarks();
};

// A box cut to the space it is given, whose items scroll.
class TScrollMenuBox : public TMenuBox {
 public:
  int32_t TopItem = 0;  // index of the first item shown

  // As the box, then the top is kept at row 0 or below (and not above the
  // parent view's top row) and the bottom within Bounds.
  TScrollMenuBox(const TRect& Bounds, TMenu* AMenu, TMenuView* AParentMenu, std::string_view ATitle = {});
  // Over the desktop's extent, from the parent's origin + (2, 1), or
  // centred on the desktop without a parent.
  static TScrollMenuBox* InitAt(TMenu* AMenu, TMenuView* AParentMenu, std::string_view ATitle);

  void Draw() override;
  // Hidden items have an empty rectangle.
  void GetItemRect(TMenuItem* Item, TRect& R) override;

 protected:
  void PageJump(bool Forward) override;
};

// The video-mode list: a scrolling box with its own keys (marks 1 and 2,
// enabling and disabling modes, commands 3064, 3068, 3069, 3072); the
// caller reads the names and flags back when it closes.
class TAltMenuBox : public TScrollMenuBox {
 public:
  using TScrollMenuBox::TScrollMenuBox;
  uint32_t Execute() override;
};

// A context pop-up: a plain letter chooses its item without Alt.
class TMenuPopup : public TMenuBox {
 public:
  static constexpr int32_t TypeNumber = 43;

  TMenuPopup(const TRect& Bounds, TMenu* AMenu);
  explicit TMenuPopup(LoadTag);
  void HandleEvent(TEvent& Event) override;
};

}  // namespace qor

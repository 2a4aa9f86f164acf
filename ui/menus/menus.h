// Menus: trees of item records built once by nested calls of the small
// builders, their stream form, the walkers other code runs over them, and
// the menu view that every kind shares (ui/menus/menuboxes.h holds the
// kinds): its modal loop tracks keys and the mouse, hot letters and hot
// keys, opens submenus, and handles check items, choice submenus and split
// items.
//
// The records are plain heap records with native pointers, made and freed
// only here; what is fixed is their stream form:
//   per item: 0xFF, Name (length byte and text, 0 for a separator), Command
//   (4), Flags (1), KeyCode (4), HintCtx (2), HelpCtx (2), then for a named
//   item its submenu in this same form (flag 0x20) or its Param (any other
//   named item); a 0 byte where the next 0xFF would be ends the list.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TStream;
struct TMenu;

// Flags of a menu item.
enum : uint8_t {
  mfDisabled = 0x01,       // shown disabled, cannot be chosen, no hot letter or key
  mfSharedSubMenu = 0x02,  // DisposeMenu leaves the submenu alone
  mfChoice = 0x04,         // the submenu's Default is the chosen one: marked, Space moves it
  mfSplit = 0x08,          // choosing runs the submenu Default's command; Shift+Enter, Right or its mark opens it
  mfCommand = 0x10,        // made by NewItem
  mfSubMenu = 0x20,        // made by NewSubMenu
  mfCheckable = 0x40,
  mfChecked = 0x80,        // the check mark (with mfCheckable)
};

// Commands of the menus.
enum : uint32_t {
  cmMenu = 3,                // opens the menu bar
  cmMenuBarOpened = 10022,   // to the bar's owner as its loop starts (info: the bar)
  cmMenuBarClosed = 10023,   // and as it ends
};

// The command that NewItem takes as "never enabled".
inline constexpr uint32_t kNoCommand = 0xFFFFFFFF;

struct TMenuItem {
  TMenuItem* Next = nullptr;
  PString Name = nullptr;  // "~"-marked; nil for a separator
  uint32_t Command = 0;    // 0 for a submenu item
  uint8_t Flags = 0;
  uint32_t KeyCode = 0;    // hot key from anywhere in the tree; 0 = none
  uint16_t HintCtx = 0;
  uint16_t HelpCtx = 0;
  PString Param = nullptr;  // right-aligned text (key name or check text)
  TMenu* SubMenu = nullptr;
};

struct TMenu {
  TMenuItem* Items = nullptr;
  TMenuItem* Default = nullptr;  // made current when a view of it opens
};

// Builders: nested calls build a tree in one expression. Each answers the
// new record, or Next unchanged when it builds nothing.
// Nothing for an empty Name or Command 0; the item is disabled when the
// command is not available (CommandAvailable) or is kNoCommand.
TMenuItem* NewItem(std::string_view Name, std::string_view Param, uint32_t KeyCode, uint32_t Command,
                   uint16_t AHelpCtx, TMenuItem* Next);
// Nothing for an empty Name or a nil ASubMenu; the submenu that an empty
// name leaves out is disposed, so nothing is lost to a leak.
TMenuItem* NewSubMenu(std::string_view Name, uint16_t AHelpCtx, TMenu* ASubMenu, TMenuItem* Next);
TMenuItem* NewMenuLine(TMenuItem* Next);
TMenu* NewMenu(TMenuItem* Items);
// Frees the menu, its items, their texts and their submenus (not shared
// ones); nil does nothing.
void DisposeMenu(TMenu* Menu);

// The walkers.
// Mode without 0x100: depth first, the first item whose Command is Key
// (named submenu items are searched inside, not compared). With 0x100:
// the Key-th item of the top list (1-based; 0 and 1 the first), nil
// beyond its end.
inline constexpr uint32_t kFindByIndex = 0x100;
TMenuItem* FindMenuItem(TMenu* Menu, uint32_t Key, uint32_t Mode);
// Depth first, a named submenu item's submenu before the item itself.
TMenuItem* FindItemByCommand(uint32_t Command, TMenu* Menu);
// 1-based position in Menu's top list; 0 when not there.
int32_t MenuItemIndex(const TMenuItem* Item, const TMenu* Menu);
// The items of the top list (separators count), and item Index of it
// (0-based; nil outside).
int32_t MenuItemCount(const TMenu* Menu);
TMenuItem* MenuItemAt(const TMenu* Menu, int32_t Index);
bool IsSubMenuItem(const TMenuItem* Item);
// The Default of Menu and of every submenu reachable through named
// submenu items, depth first, as 32-bit positions. Loading sets each
// Default to that position of its list; a position beyond the list (a
// desktop file from another menu) leaves the first item.
void StoreMenuDefaults(TStream& S, TMenu* Menu);
void LoadMenuDefaults(TStream& S, TMenu* Menu);
void SetItemParam(TMenuItem* Item, std::string_view S);
// A checkable item's Param: language text 950 while checked, 951 while not.
void UpdateCheckText(TMenuItem* Item);

// The stream form of a tree. Loading never answers nil: a damaged stream
// gives what was read so far (the stream in error). A named item other
// than a submenu item always carries its Param, whatever its flags, so
// that loading reads what storing wrote.
void StoreMenu(TStream& S, const TMenu* Menu);
TMenu* LoadMenu(TStream& S);

// The abstract menu view; the kinds are in ui/menus/menuboxes.h.
class TMenuView : public TView {
 public:
  TMenuView* ParentMenu = nullptr;  // the menu view that opened this one
  TMenu* Menu = nullptr;
  TMenuItem* Current = nullptr;
  TMenuItem* EntryItem = nullptr;  // Menu->Default when Execute began
  uint8_t SubMenuClosed = 0;       // set for the step after a submenu of this view closed
  uint8_t AltPalette = 0;          // the alternative colours, handed to every submenu
  uint8_t SplitMarks = 0;          // a box shows the wide split marks
  uint8_t IgnoreMouseUp = 0;       // the next release is ignored once

  explicit TMenuView(const TRect& Bounds);
  explicit TMenuView(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The modal menu loop: the command chosen, or 0.
  uint32_t Execute() override;
  // The first help context of a current item up the ParentMenu chain, else
  // the outermost menu view's own.
  uint16_t GetHelpCtx() override;
  TPalette GetPalette() override;
  // Runs the menu on a press, command cmMenu or an Alt+letter of its
  // items; turns hot keys into their commands; broadcast 52 recomputes
  // the disabled flags of the whole tree.
  void HandleEvent(TEvent& Event) override;
  uint16_t GetHintCtx() override;

  // The item's rectangle in the view.
  virtual void GetItemRect(TMenuItem* Item, TRect& R);
  // A scrolling box for a submenu, AltPalette handed on.
  virtual TMenuView* NewSubView(const TRect& Bounds, TMenu* AMenu, TMenuView* AParentMenu);
  // Right opens the current item's submenu.
  virtual bool OpensOnRight();
  // Left is ignored.
  virtual bool KeepsLeft();

  // The first enabled named item of the top list whose hot letter is Ch
  // (case ignored); nil for character 0.
  TMenuItem* FindItem(char Ch);
  // Depth first over the tree: the first enabled command item whose hot
  // key is KeyCode; nil for 0.
  TMenuItem* HotKey(uint32_t KeyCode);
  // The outermost view of the ParentMenu chain.
  TMenuView* TopMenu();

 protected:
  // The menu bar and its variants.
  virtual bool IsBar() const { return false; }
  // Ctrl+Home (Forward false) or Ctrl+End: the first or last row shown;
  // only the scrolling kinds have pages.
  virtual void PageJump(bool Forward);
  // The menu loop with the menu keys, or with the video-mode list's own
  // key set (AltKeys, TAltMenuBox).
  uint32_t RunMenu(bool AltKeys);

 private:
  bool MouseInOwner(TPoint Where);
  bool MouseInMenus(TPoint Where);
  void TrackMouse(TPoint Where, bool& MouseActive);
  void TrackKey(bool Forward);
  void PageKey(bool Down);
  void AllocateHotLetters();
  bool RecalcDisabled(TMenu* M);
};

}  // namespace qor

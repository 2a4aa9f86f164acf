// The user menu: a pop-up menu of commands the user writes into a text
// file. Each item carries command lines that go into a script when it is
// chosen. The main menu lies in the home directory, a local menu in the
// directory worked in (with Interface Setup Options bit 19 also in a
// parent); an association can offer a menu too (shell/running/assoc.h).
//
// The own format: lines trimmed, empty ones and those beginning with ";"
// comments. ">" (">>" marked) + level + blank + text is an item (its text
// with the macros expanded as shown, an empty one a separator; "Empty
// line" for the first of a level); the lines up to the next ">" line are
// its command lines. {menufile="name"} reads another file of this format,
// {ncmenufile="name"} one of the simple format, their items one level
// below the item before the directive. Of the command lines, "<=" + text
// sets the parameter's preset (the text's macros expanded), "<" + text the
// parameter's prompt; both, and "%3", "$3" or "${3}" in a line, make the
// menu ask for the parameter.
//
// The simple format: a line matching "^(.{1,3})\s*:\s*(.+)\s*$" is an item
// "~$1~ $2"; a line beginning with "{" opens a submenu, one with "}"
// closes it. An item's command lines run to the first line that begins
// with "}" or has a colon at positions 2-9; lines beginning with "'" or
// ";" are skipped.
//
// A local file counts only when the user may trust it (shell/running/cmdfiles.h),
// and so do the files it includes. An include that repeats a file of its
// chain, or lies 16 files deep, is skipped with a log line. A menu reads
// at most 256 files (an include again on every path to it) and holds at
// most 10,000 items: past that text 1198 says it is too large, and the
// items read so far are shown.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"

namespace qor {

struct TEvent;

// The commands that open the menus, and the one the menu box ends with
// for help (F1).
enum : uint32_t {
  cmLocalUserMenu = 3026,
  cmUserMenu = 3220,
  cmUserMenuHelp = 3221,
  cmAssociationMenu = 10602,
};

// The help contexts of the three kinds' items.
enum : uint16_t {
  hcUserMenu = 16547,
  hcLocalUserMenu = 16546,
  hcAssociationMenu = 50012,
};

// One item of a menu file.
struct TUserMenuItem {
  PString Text = nullptr;  // macros expanded, at most screen columns - 4; nil for none
  int32_t Level = 0;       // 1 = top
  int32_t LineNo = 0;      // of its line in its file, from 1
  uint8_t Marked = 0;      // written with ">>"
  PString FileName = nullptr;
  int32_t Kind = 0;        // 0 the own format, 1 the simple one
  bool Local = false;      // its file counts only when the user may trust it
};

// The items of a menu in file order (includes where they stand), with the
// kind of menu they make: the command that opened it.
class TUserMenuItems : public TCollection {
 public:
  uint32_t MenuKind = cmUserMenu;

  TUserMenuItems() : TCollection(10, 10) {}
  void FreeItem(void* Item) override;
  TUserMenuItem* Item(int32_t Index) { return static_cast<TUserMenuItem*>(At(Index)); }
};

// Reads one file of the own format (LoadMenuFile) or of the simple one
// into Items, every level raised by BaseLevel. An empty FileName is the
// menu of Items' kind: the temporary menu file (unless the main menu is
// asked for), else the local one (skipped while the break flag is set),
// else the main menu, Items' kind becoming cmUserMenu; a main menu that
// cannot be read is reported (text 541 and the name, unless Interface
// Setup Options bit 22). LoadedName receives the file read; false when none
// was.
bool LoadMenuFile(TUserMenuItems& Items, uint8_t BaseLevel, std::string_view FileName, String& LoadedName);
bool LoadSimpleMenuFile(TUserMenuItems& Items, uint8_t BaseLevel, std::string_view FileName, String& LoadedName);

// The hot key of an item text beginning with "F" + n + blank (n from 1 to
// 12, any case): function key n; 0 for any other text.
uint32_t HotKeyOf(std::string_view Text);

// Shows the menu of Command (cmUserMenu, cmLocalUserMenu,
// cmAssociationMenu) centred on the desktop (title text 1064). True when
// an item was chosen, its parameter (when asked for) confirmed and its
// script written: Script names it, carrying its arguments (the panels'
// list files, then the parameter's words). On cancel the panels' list
// files are erased; F1 queues the kind's help context as a command. The
// temporary menu file is erased in every case.
bool ExecUserMenu(uint32_t Command, String& Script);

// The executor's part: commands 3220 and 3026 show their menu and run the
// chosen item's script (ExecuteCommand mode 6). False for other commands.
bool ExecUserMenuCommand(TEvent& Event);

}  // namespace qor

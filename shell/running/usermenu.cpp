/*
 * Reads menu files into a flat list of items, shows them as nested menu boxes and turns the chosen
 * item into a shell script. TMenuLoader follows includes and keeps each item's level, file and
 * line number; BuildLevel makes submenus from the levels, with an item's place in the list as its
 * command. WriteItemScript then reads the item's file again and asks for a parameter when the
 * lines want one. ExecUserMenu runs these steps in order on one set of panel files;
 * ExecUserMenuCommand runs the script and erases it.
 */
#include "shell/running/usermenu.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/regexp.h"
#include "core/strings.h"
#include "platform/fs.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "shell/host/bridge.h"
#include "shell/host/startstate.h"
#include "shell/running/cmdfiles.h"
#include "shell/running/cmdmacros.h"
#include "shell/running/running.h"
#include "ui/menus/menuboxes.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

constexpr int32_t kMenuTitleText = 1064;
constexpr int32_t kNoMenuFileText = 541;
// Interface Setup Options: the local menu is looked for in the parent
// directories too; a main menu that cannot be read is not reported.
constexpr uint32_t kLocalMenuUpwards = 1u << 19;
constexpr uint32_t kQuietMissingMenu = 1u << 22;
// Counts the files open at one time, the first menu file among them.
constexpr std::size_t kMaxIncludeChain = 16;
// The whole of one menu: the files read for it (an include is read again
// on every path to it) and its items; past either, text 1198 says the
// menu is too large and the items read so far are shown.
constexpr int32_t kMaxMenuReads = 256;
constexpr int32_t kMaxMenuItems = 10000;
constexpr int32_t kMenuTooLargeText = 1198;
// An item's command is this base plus its index in the collection, so the choice is found again by
// subtraction: command 1005 is item 5.
constexpr uint32_t kFirstItemCommand = 1000;
constexpr std::size_t kPresetLimit = 125;
constexpr std::size_t kPromptLimit = 30;
constexpr std::string_view kEmptyItemText = "Empty line";
constexpr std::string_view kOwnInclude = "\\{menufile=\\\"([^\\\"]+)\\\"\\}";
constexpr std::string_view kSimpleInclude = "\\{ncmenufile=\\\"([^\\\"]+)\\\"\\}";
constexpr std::string_view kSimpleItem = "^(.{1,3})\\s*:\\s*(.+)\\s*$";

// The values of TUserMenuItem::Kind; WriteItemScript goes by them to find where an item's command
// lines end.
enum : int32_t { kOwnFormat = 0, kSimpleFormat = 1 };

// Any kind but the local and the association menu gets the main menu's context. The items carry
// it, and ExecUserMenu sends the same number as a command for help.
uint16_t HelpCtxOf(uint32_t Kind) {
  return Kind == cmLocalUserMenu ? hcLocalUserMenu : Kind == cmAssociationMenu ? hcAssociationMenu : hcUserMenu;
}

// An include directive: the file it names and its format.
bool IncludeOf(std::string_view Line, String& Name, bool& Simple) {
  // Spares the two pattern matches for lines that cannot be a directive.
  if (Line.empty() || Line[0] != '{') return false;
  Name = RegExpReplace(kOwnInclude, Line, "$1");
  // An empty replacement counts as no match. Simple is therefore also true for a line that is no
  // directive at all, and means something only when the answer is true.
  Simple = Name.empty();
  if (Simple) Name = RegExpReplace(kSimpleInclude, Line, "$1");
  return !Name.empty();
}

// An item of the simple format ends before a line beginning with "}" or
// with a colon at positions 2 to 9.
bool EndsSimpleItem(std::string_view Raw) {
  // The brace is looked for in the trimmed line, the colon in the raw one, so leading blanks count
  // as positions. "a: x" has its colon at position 2 and ends the item; so does "echo a:b", with
  // its colon at position 7.
  return (!TrimView(Raw).empty() && TrimView(Raw)[0] == '}') ||
         (Raw.size() > 1 && Raw.substr(1, 8).find(':') != std::string_view::npos);
}

// Reads menu files into a collection, following their includes.
class TMenuLoader {
 public:
  // Both references are kept, so the collection and the panel files must outlive the loader.
  TMenuLoader(TUserMenuItems& Items, const TPanelFiles& Files) : Items_(Items), Files_(Files) {}
  // Reading stopped at one of the menu's bounds.
  bool TooLarge() const { return TooLarge_; }

  // The file Name as given.
  bool LoadNamed(int64_t Base, std::string_view Name, bool Simple, String& Loaded) {
    std::vector<std::string> lines;
    const String full = LfnFExpand(Name);
    // Loaded is set only after a successful read; a failure leaves the caller's name as it was.
    if (!ReadFile(full.view(), false, lines)) return false;
    Loaded = full;
    Read(Base, full, lines, Simple, false);
    return true;
  }

  // The menu of the collection's kind.
  bool LoadDefault(int64_t Base, bool Simple, String& Loaded) {
    std::vector<std::string> lines;
    if (Items_.MenuKind != cmUserMenu) {
      const String temp = TempMenuName;
      // The file is looked for first, so that a missing temporary menu does not use up one of the
      // menu's reads.
      if (FileExists(temp.view()) && ReadFile(temp.view(), false, lines)) {
        Loaded = temp;
        Read(Base, temp, lines, Simple, false);
        return true;
      }
      if (!UserAbort) {
        String dir = CurrentDir();
        // Each directory tried costs one read, whether it has a menu or not. The search ends at
        // the first file that can be read, or when there is no further parent or the option bit is
        // clear.
        do {
          const String name = LfnFExpand(LocalDataFile(dir.view(), &TConfigSet::Menu).view());
          if (ReadFile(name.view(), true, lines)) {
            Loaded = name;
            Read(Base, name, lines, Simple, true);
            return true;
          }
        } while ((InterfaceSetup.Options & kLocalMenuUpwards) && ParentDir(dir));
      }
      // The help context is taken from the kind after loading, so the items of the main menu get
      // the main menu's help even when a local menu was asked for.
      Items_.MenuKind = cmUserMenu;
    }
    const String main = HomeDataFile(&TConfigSet::Menu);
    if (ReadFile(main.view(), false, lines)) {
      Loaded = main;
      Read(Base, main, lines, Simple, false);
      return true;
    }
    if (!(InterfaceSetup.Options & kQuietMissingMenu))
      ShowMessageBox(GetString(kNoMenuFileText).str() + "%s", {main}, kErrorOK);
    return false;
  }

 private:
  void Read(int64_t Base, const String& FileName, const std::vector<std::string>& Lines, bool Simple, bool Local) {
    // A file is in the chain only while its lines are read. Two includes of one file side by side
    // are therefore both followed; only a file that is still open counts as a repeat.
    Chain_.push_back(FileName);
    if (Simple) ReadSimple(Base, FileName, Lines, Local);
    else ReadOwn(Base, FileName, Lines, Local);
    Chain_.pop_back();
  }

  // A file read for the menu, while the menu may take more.
  bool ReadFile(std::string_view Name, bool Local, std::vector<std::string>& Lines) {
    // The count goes up before the comparison: read 256 still passes, read 257 sets the flag. The
    // flag is not cleared again, so the reading loops of all open files end at their next test.
    if (TooLarge_ || ++Reads_ > kMaxMenuReads) {
      TooLarge_ = true;
      return false;
    }
    return ReadCommandFile(Name, Local, Lines);
  }

  void Add(int64_t Level, int32_t LineNo, uint8_t Marked, std::string_view Text, const String& FileName, int32_t Kind,
           bool Local) {
    // A refused item sets the same flag, which ends the loops in ReadOwn and ReadSimple.
    if (Items_.Count >= kMaxMenuItems) {
      TooLarge_ = true;
      return;
    }
    auto* item = new TUserMenuItem;
    // The limit cannot go below zero, which on a screen narrower than four columns would turn into
    // a huge unsigned length.
    item->Text = NewStr(Text.substr(0, static_cast<std::size_t>(std::max(ScreenWidth - 4, 0))));
    // Levels add up along a chain of includes and may pass the 32-bit range, so the sum comes in
    // as 64 bits and is cut to the largest level here.
    item->Level = static_cast<int32_t>(std::min<int64_t>(Level, std::numeric_limits<int32_t>::max()));
    item->LineNo = LineNo;
    item->Marked = Marked;
    item->FileName = NewStr(FileName.view());
    item->Kind = Kind;
    item->Local = Local;
    // The collection owns the item from here on and gives it back through FreeItem.
    Items_.Insert(item);
  }

  void ReadOwn(int64_t Base, const String& FileName, const std::vector<std::string>& Lines, bool Local) {
    // It is counted without Base. With Base 1 and a last level of 2, an include gets base 3 and
    // its level 1 items land on 4, one below the item before. Before the first item it is 0, so
    // included items stand on this file's own level.
    int64_t last = 0;  // the level of the last item read in this file
    for (std::size_t i = 0; i < Lines.size() && !TooLarge_; ++i) {
      const std::string_view t = TrimView(Lines[i]);
      if (t.empty() || t[0] == ';') continue;
      if (t[0] == '>') {
        const bool marked = t.size() > 1 && t[1] == '>';
        std::size_t at = marked ? 2 : 1;
        int64_t level = 0;
        const std::size_t digits = at;
        // The level is cut at every digit, so a number of any length stays far inside 64 bits.
        for (; at < t.size() && t[at] >= '0' && t[at] <= '9'; ++at)
          level = std::min<int64_t>(level * 10 + (t[at] - '0'), std::numeric_limits<int32_t>::max());
        // A line without digits, with level 0 or without a blank after the number makes no item:
        // ">>2 Copy" is a marked item of level 2, ">2Copy" is passed over. Such a line still ends
        // the commands of the item before it, since WriteItemScript stops at any ">".
        if (at == digits || level <= 0 || (at < t.size() && t[at] != ' ')) continue;
        const std::string_view text = at < t.size() ? t.substr(at + 1) : std::string_view();
        // The line number counts from 1. WriteItemScript uses it as an index from 0, which makes
        // it the line after the item.
        Add(Base + level, static_cast<int32_t>(i + 1), marked ? 1 : 0, ExpandMacros(text, Files_, false), FileName,
            kOwnFormat, Local);
        last = level;
        continue;
      }
      String name;
      bool simple = false;
      if (IncludeOf(t, name, simple)) Include(Base + last, FileName, name.view(), simple, Local);
    }
  }

  void ReadSimple(int64_t Base, const String& FileName, const std::vector<std::string>& Lines, bool Local) {
    int64_t depth = 1;
    for (std::size_t i = 0; i < Lines.size() && !TooLarge_; ++i) {
      const std::string& raw = Lines[i];
      // An empty result means the line is no item; "c: Copy" gives "~c~ Copy". This test comes
      // before the one for braces, so a line such as "{a: b" is an item and opens no level.
      const String text = RegExpReplace(kSimpleItem, raw, "~$1~ $2");
      if (!text.empty()) {
        Add(Base + depth, static_cast<int32_t>(i + 1), 0, TrimRightView(text.view()), FileName, kSimpleFormat, Local);
        continue;
      }
      const std::string_view t = TrimLeftView(raw);
      if (!t.empty() && t[0] == '{') ++depth;
      else if (!t.empty() && t[0] == '}') depth = std::max<int64_t>(depth - 1, 1);
    }
  }

  // The file an include names, looked for from its own directory (and
  // upwards for the simple format, or with Interface Setup Options bit 19).
  void Include(int64_t Base, const String& From, std::string_view Name, bool Simple, bool Local) {
    // A relative name is joined to the directory of the file that holds the directive, not to the
    // current directory.
    const String full = LfnFExpand(IsRelativeName(Name) ? MakePath(GetPathDir(From.view()).view(), Name).view() : Name);
    String dir = GetPathDir(full.view());
    DelBackslash(dir);
    const String file = GetFileNameOnly(full.view());
    const bool upwards = Simple || (InterfaceSetup.Options & kLocalMenuUpwards);
    std::vector<std::string> lines;
    String found;
    // Only the bare file name moves upwards. "sub/m" in a file of /a/b is tried as /a/b/sub/m,
    // then as /a/b/m, /a/m and /m. Each try costs one read, and an include found nowhere is passed
    // over without a message.
    for (;;) {
      const String candidate = MakePath(dir.view(), file.view());
      if (ReadFile(candidate.view(), Local, lines)) {
        found = candidate;
        break;
      }
      if (!upwards || !ParentDir(dir)) return;
    }
    // The file is already found here, so the log line can name it.
    if (Chain_.size() >= kMaxIncludeChain) {
      LogWrite("Menu include skipped (too deep): " + found.str());
      return;
    }
    // A comparison that fails counts as a different file; the depth bound above still ends such a
    // chain.
    for (const String& open : Chain_) {
      bool same = false;
      if (os::SameFile(open.view(), found.view(), same) == 0 && same) {
        LogWrite("Menu include skipped (it includes itself): " + found.str());
        return;
      }
    }
    Read(Base, found, lines, Simple, Local);
  }

  TUserMenuItems& Items_;
  const TPanelFiles& Files_;
  // The files being read, from the menu's first file to the innermost include.
  std::vector<String> Chain_;
  int32_t Reads_ = 0;
  bool TooLarge_ = false;
};

// A menu file read with the panels' files Files for its macros.
bool LoadMenu(TUserMenuItems& Items, uint8_t BaseLevel, std::string_view FileName, bool Simple,
              const TPanelFiles& Files, String& LoadedName) {
  // One loader serves the whole menu, so its bounds count over all the includes together.
  TMenuLoader loader(Items, Files);
  const bool loaded = FileName.empty() ? loader.LoadDefault(BaseLevel, Simple, LoadedName)
                                       : loader.LoadNamed(BaseLevel, FileName, Simple, LoadedName);
  if (loader.TooLarge()) ShowMessageBox(GetString(kMenuTooLargeText).view(), {}, kErrorOK);
  return loaded;
}

// ---------------------------------------------------------------- the menu box

// The scrolling menu box of the user menus; F1 ends it (and every box of
// its submenus) for the help of its kind.
class TUserMenuBox : public TScrollMenuBox {
 public:
  using TScrollMenuBox::TScrollMenuBox;
  // Only the flag of the top box is used; the submenus reach it through TopMenu.
  bool HelpAsked = false;

  void GetEvent(TEvent& Event) override {
    // The cast holds because ChooseItem makes the top box of this class and NewSubView makes the
    // others of it.
    auto* top = static_cast<TUserMenuBox*>(TopMenu());
    if (!top->HelpAsked) {
      TScrollMenuBox::GetEvent(Event);
      const bool help = (Event.What == evKeyDown && Event.Key.KeyCode == os::kbF1) ||
                        (Event.What == evCommand && Event.Message.Command == cmHelp);
      if (!help) return;
      // From now on every box of the chain gets Esc instead of input, so the boxes close one after
      // another without the user. ChooseItem reads the flag once the top box has ended.
      top->HelpAsked = true;
    }
    Event = TEvent();
    Event.What = evKeyDown;
    Event.Key.KeyCode = os::kbEsc;
  }

  // Submenus have to be boxes of this class as well, or F1 pressed in one of them would not pass
  // through GetEvent above.
  TMenuView* NewSubView(const TRect& Bounds, TMenu* AMenu, TMenuView* AParentMenu) override {
    auto* box = new TUserMenuBox(Bounds, AMenu, AParentMenu, {});
    box->AltPalette = AltPalette;
    return box;
  }
};

// The items of one level from Index on, with the submenus of the deeper
// ones; Index ends past them.
TMenuItem* BuildLevel(TUserMenuItems& Items, int32_t& Index, int32_t Level, uint16_t HelpCtx) {
  struct TNode {
    int32_t Index;
    TMenu* Sub;
  };
  // The nodes are gathered first because the menu list is built from its end: each new entry takes
  // the rest of the list as its successor.
  std::vector<TNode> nodes;
  // Levels 1, 2, 2, 1 give two nodes: item 0 with a submenu of items 1 and 2, and item 3. A
  // shallower item ends the loop and is left at Index for the caller.
  while (Index < Items.Count) {
    const int32_t level = Items.Item(Index)->Level;
    if (level < Level) break;
    // The submenu takes the level of its first item, so a jump from 1 to 3 opens one submenu, not
    // two. With levels 1, 3, 2 the last item finds the submenu already made and joins the list of
    // level 1.
    if (level > Level && !nodes.empty() && !nodes.back().Sub) {
      nodes.back().Sub = NewMenu(BuildLevel(Items, Index, level, HelpCtx));
      continue;
    }
    nodes.push_back({Index++, nullptr});
  }
  TMenuItem* list = nullptr;
  for (std::size_t n = nodes.size(); n-- > 0;) {
    const TUserMenuItem* item = Items.Item(nodes[n].Index);
    const std::string_view text = PStrView(item->Text);
    // An empty text becomes a separator, except where the entry must be selectable: at the head of
    // a level and on an item with a submenu.
    const std::string_view shown = text.empty() && (n == 0 || nodes[n].Sub) ? kEmptyItemText : text;
    const uint32_t command = kFirstItemCommand + static_cast<uint32_t>(nodes[n].Index);
    if (nodes[n].Sub) list = NewSubMenu(shown, HelpCtx, nodes[n].Sub, list);
    else if (shown.empty()) list = NewMenuLine(list);
    else list = NewItem(shown, {}, HotKeyOf(shown), command, HelpCtx, list);
  }
  return list;
}

TMenu* BuildMenu(TUserMenuItems& Items) {
  int32_t top = std::numeric_limits<int32_t>::max();
  // The smallest level, not that of the first item, is the top. BuildLevel stops at an item
  // shallower than its level, so a larger start could cut off the rest of the menu.
  for (int32_t i = 0; i < Items.Count; ++i) top = std::min(top, Items.Item(i)->Level);
  int32_t index = 0;
  return NewMenu(BuildLevel(Items, index, top, HelpCtxOf(Items.MenuKind)));
}

// The menu shown until an item without a submenu is chosen: its index,
// or -1 with the command it ended with.
int32_t ChooseItem(TUserMenuItems& Items, uint32_t& Ended) {
  for (;;) {
    // The menu is disposed with its box, so each showing builds a new one from the items.
    TMenu* menu = BuildMenu(Items);
    TGroup* desk = Framework.Desktop;
    auto* box = new TUserMenuBox(desk->GetExtent(), menu, nullptr, GetString(kMenuTitleText).view());
    box->Options |= ofCentered;
    uint32_t result = desk->ExecView(box);
    if (box->HelpAsked) result = cmUserMenuHelp;
    // The box goes before the menu it shows, and its flag has been read by now.
    FreeObject(box);
    DisposeMenu(menu);
    if (result < kFirstItemCommand || result - kFirstItemCommand >= static_cast<uint32_t>(Items.Count)) {
      Ended = result;
      return -1;
    }
    const auto index = static_cast<int32_t>(result - kFirstItemCommand);
    // An item followed by a deeper one heads a submenu and has no script of its own, so the menu
    // is shown again.
    if (index + 1 < Items.Count && Items.Item(index + 1)->Level > Items.Item(index)->Level) continue;
    return index;
  }
}

// The chosen item's script: its command lines with their macros expanded
// for the shell, after the arguments (the parameter asked for when the
// lines want it).
bool WriteItemScript(const TUserMenuItem& Item, const TPanelFiles& Files, String& Script) {
  std::vector<std::string> lines;
  TShellScript commands;
  String preset, prompt;
  bool ask = false;
  // Items hold no command lines, only their file and line, so the file is read again here, under
  // the same rule for local files as at loading. If that fails, there are no lines and the loop
  // below does nothing.
  if (!ReadCommandFile(PStrView(Item.FileName), Item.Local, lines)) lines.clear();
  const bool own = Item.Kind == kOwnFormat;
  for (auto i = static_cast<std::size_t>(std::max(Item.LineNo, 0)); i < lines.size(); ++i) {
    const std::string_view t = TrimView(lines[i]);
    if (own ? (!t.empty() && t[0] == '>') : EndsSimpleItem(lines[i])) break;
    if (t.empty()) {
      commands.Add("", Files);
      continue;
    }
    if (t[0] == ';' || (!own && t[0] == '\'')) continue;
    String include;
    bool simple = false;
    // LoadMenu has already followed this directive; it is no command.
    if (own && IncludeOf(t, include, simple)) continue;
    if (own && t[0] == '<') {
      ask = true;
      // "<=*.txt" sets the preset, "<Mask" the prompt, and the last of each counts. The preset is
      // cut after its macros are expanded, so the limit holds for the text the user sees.
      if (t.size() > 1 && t[1] == '=') preset = ExpandMacros(t.substr(2), Files, false).substr(0, kPresetLimit);
      else prompt = TrimLeftView(t.substr(1)).substr(0, kPromptLimit);
      continue;
    }
    ask = ask || NeedsParameter(t);
    // One line that is refused drops the whole script: nothing is written, and the panels' list
    // files go.
    if (!commands.Add(t, Files)) {
      EraseListFiles(Files);
      return false;
    }
  }
  String param = preset;
  // Asked after the loop, since the preset, the prompt and the need for a parameter may come from
  // any of the lines. The box starts with the preset; without a question param stays as it is.
  if (ask && !AskParameter(prompt.view(), param)) {
    EraseListFiles(Files);
    return false;
  }
  return WriteTempBatch(commands.Text("#!/bin/sh\n" + ScriptArguments(Files, param.view())), Script);
}

}  // namespace

// The strings belong to the item and go before it; an empty entry of the collection is passed
// over.
void TUserMenuItems::FreeItem(void* Item) {
  auto* item = static_cast<TUserMenuItem*>(Item);
  if (!item) return;
  DisposeStr(item->Text);
  DisposeStr(item->FileName);
  delete item;
}

bool LoadMenuFile(TUserMenuItems& Items, uint8_t BaseLevel, std::string_view FileName, String& LoadedName) {
  return LoadMenu(Items, BaseLevel, FileName, false, QueryPanelsCurrentFiles(), LoadedName);
}

bool LoadSimpleMenuFile(TUserMenuItems& Items, uint8_t BaseLevel, std::string_view FileName, String& LoadedName) {
  return LoadMenu(Items, BaseLevel, FileName, true, QueryPanelsCurrentFiles(), LoadedName);
}

uint32_t HotKeyOf(std::string_view Text) {
  static constexpr os::PcKey kKeys[] = {os::PcKey::F1, os::PcKey::F2, os::PcKey::F3,  os::PcKey::F4,
                                        os::PcKey::F5, os::PcKey::F6, os::PcKey::F7,  os::PcKey::F8,
                                        os::PcKey::F9, os::PcKey::F10, os::PcKey::F11, os::PcKey::F12};
  // The shortest text with a key is "F1 ", three characters.
  if (Text.size() < 3 || (Text[0] != 'F' && Text[0] != 'f')) return 0;
  std::size_t at = 1;
  int n = 0;
  // Takes two digits at most. "F12 Quit" gives 12 and stops at the blank; in "F123 x" the
  // character after two digits is "3", so the test below answers 0.
  for (; at < Text.size() && at < 3 && Text[at] >= '0' && Text[at] <= '9'; ++at) n = n * 10 + (Text[at] - '0');
  if (at == 1 || at >= Text.size() || Text[at] != ' ' || n < 1 || n > 12) return 0;
  return os::KeyCodeOf(kKeys[n - 1]);
}

bool ExecUserMenu(uint32_t Command, String& Script) {
  SetWindowTitle(GetString(kMenuTitleText).view());
  // Queried once, so the item texts and the script are expanded from the same panel files.
  const TPanelFiles files = QueryPanelsCurrentFiles();
  Local<TUserMenuItems> items;
  // Must be set before loading: the loader chooses the file by it and may turn it into cmUserMenu.
  items.MenuKind = Command;
  String loaded;
  bool chosen = false;
  if (LoadMenu(items, 0, "", false, files, loaded) && items.Count > 0 && Framework.Desktop) {
    uint32_t ended = 0;
    const int32_t index = ChooseItem(items, ended);
    if (index < 0) {
      EraseListFiles(files);
      if (ended == cmUserMenuHelp) {
        TEvent help;
        help.What = evCommand;
        // The kind's help context doubles as the command's number. The command is queued, so it is
        // handled after the menu has closed.
        help.Message.Command = HelpCtxOf(items.MenuKind);
        PutAppEvent(help);
      }
    } else {
      chosen = WriteItemScript(*items.Item(index), files, Script);
    }
  }
  // Only now, since WriteItemScript reads the chosen item's file a second time and that may be
  // this one.
  if (!TempMenuName.empty()) EraseFile(TempMenuName.view());
  ClearIOErrors();
  return chosen;
}

bool ExecUserMenuCommand(TEvent& Event) {
  if (Event.What != evCommand || (Event.Message.Command != cmUserMenu && Event.Message.Command != cmLocalUserMenu))
    return false;
  const uint32_t command = Event.Message.Command;
  // The event is taken before the menu opens; without an application only its kind is reset.
  if (TShellApp* app = Application()) app->ClearEvent(Event);
  else Event.What = evNothing;
  String script;
  if (ExecUserMenu(command, script)) {
    // An empty line runs nothing, but the script is erased below all the same.
    if (const std::string line = ScriptCommandLine(script.view()); !line.empty()) ExecuteShellCommand(6, line);
    // A script of a name of its own is gone after the run too.
    EraseFile(script.view());
    ClearIOErrors();
  }
  return true;
}

}  // namespace qor

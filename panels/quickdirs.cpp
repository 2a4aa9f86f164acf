/*
 * Provides numbered quick directories and the menus for choosing one. Numbers 0 to 8 are slots in
 * the panel settings, and from 9 on they index a list read from a text file and cached for five
 * seconds. IsQuickDir and GetQuickDir look only at the list in memory, so LoadQuickDirs has to run
 * before numbers above 8 mean anything. A separate menu offers environment variables and returns
 * the chosen one's value. DoneQuickDirs releases both shared lists.
 */
#include "panels/quickdirs.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "core/timers.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

constexpr int32_t kSpecialDirTitle = 1248;
// The chosen command minus this base is the index into Specials.
constexpr uint32_t kFirstSpecialCommand = 65536;

struct TQuickDirEntry {
  std::string Path, Title;
};

// Null until the first LoadQuickDirs; Loaded together with a running Timer means that Entries can
// be used without reading the file.
struct TQuickDirList {
  bool Loaded = false;
  TEventTimer Timer;
  std::vector<TQuickDirEntry> Entries;
};
TQuickDirList* List = nullptr;

const String kFileName = "qor.qdr";

String HomeListName() { return HomeDirPath() + kFileName.view(); }
String StartListName() { return StartDirPath() + kFileName.view(); }
// The list read: the home directory's file when there is one.
String ListFileName() {
  // Decided anew at each reading, so a list created later in the home directory takes over.
  const String home = HomeListName();
  return FileExists(home.view()) ? home : StartListName();
}

// The lines of a text file; false when it cannot be opened.
bool ReadLines(std::string_view Name, std::vector<std::string>& Lines) {
  // IoError is shared state, so it is cleared on each way out. A read error midway keeps the lines
  // read so far and still returns true; only a failed open gives false.
  LfnFile f;
  LfnAssignText(f, Name);
  LfnReset(f);
  if (IoError != 0) {
    ClearIOErrors();
    return false;
  }
  while (!Eof(f) && IoError == 0) {
    std::string line;
    ReadLn(f, line);
    if (IoError != 0) break;
    if (line.size() > 255) line.resize(255);
    Lines.push_back(std::move(line));
  }
  LfnClose(f);
  ClearIOErrors();
  return true;
}

std::string Trimmed(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  return std::string(S);
}

// "{...}" in the first 38 characters: a system folder this system has none
// of.
bool IsFolderIdentifier(std::string_view P) {
  // The closing brace must be at index 37, and text after it does not matter. A leading '?' is the
  // mark for optional entries and is skipped.
  if (!P.empty() && P[0] == '?') P.remove_prefix(1);
  return P.size() >= 38 && P[0] == '{' && P[37] == '}';
}

// The directory a path names, by its device and inode (two spellings of
// one directory are one entry; two directories that differ only in case
// are two).
bool SameDirectory(std::string_view A, std::string_view B) {
  // The string tests come first, so the disk is asked only about names that the comparison finds
  // equal. If either query fails, the two count as different.
  if (A == B) return true;
  if (CompareStrAnsi(A, B, true) != 0) return false;
  os::FileId a, b;
  return os::QueryFileId(A, a) == 0 && os::QueryFileId(B, b) == 0 && a == b;
}

// Each line is a path, optionally followed by '*' and a title. "?/data/x * Data" gives the title
// "Data" and the path "/data/x", kept only if that directory exists. Empty lines and those
// starting with ';' are skipped, and of two lines for one directory the first stays.
void ReadList() {
  List->Entries.clear();
  std::vector<std::string> lines;
  if (!ReadLines(ListFileName().view(), lines)) return;
  int32_t separators = 0;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    const std::size_t star = line.find('*');
    std::string path = Trimmed(std::string_view(line).substr(0, star));
    std::string title = star == std::string::npos ? std::string() : Trimmed(std::string_view(line).substr(star + 1));
    if (IsFolderIdentifier(path)) path.clear();
    path = ExpandEnvVars(path).str();
    if (path.empty()) continue;
    if (path[0] == '?') {
      path.erase(0, 1);
      if (!DirectoryExists(path)) continue;
    }
    // Separators are numbered "-0", "-1" and so on, or the duplicate check would drop all but the
    // first. The menu looks only at the leading '-'.
    if (path == "-") path += std::to_string(separators++);
    const bool dup = std::any_of(List->Entries.begin(), List->Entries.end(),
                                 [&](const TQuickDirEntry& E) { return SameDirectory(E.Path, path); });
    if (!dup) List->Entries.push_back({std::move(path), std::move(title)});
  }
}

// The special directories of the last menu, by key.
std::vector<std::pair<std::string, std::string>>* Specials = nullptr;

}  // namespace

// Returns whether the list has entries. A missing file counts as loaded too, so it is not looked
// for again until the five seconds are over.
bool LoadQuickDirs() {
  if (List && List->Loaded && !TimerExpired(List->Timer)) return !List->Entries.empty();
  if (!List) List = new TQuickDirList;
  NewTimerSecs(List->Timer, 5);
  List->Loaded = true;
  ReadList();
  ClearIOErrors();
  return !List->Entries.empty();
}

bool IsQuickDir(int32_t N) {
  if (N < 0) return false;
  if (N <= 8) return !PStrView(PanelSettings.QuickDirs[N]).empty();
  // Number 9 is the first list entry.
  return List && !List->Entries.empty() && N - 9 < static_cast<int32_t>(List->Entries.size());
}

bool GetQuickDir(int32_t N, String& Path, String& Title) {
  if (!IsQuickDir(N)) return false;
  if (N <= 8) {
    const std::string_view slot = PStrView(PanelSettings.QuickDirs[N]);
    // A slot with a folder identifier still counts as set, so the result can be true with an empty
    // Path.
    Path = IsFolderIdentifier(slot) ? String() : ExpandEnvVars(slot);
    Title.clear();
  } else {
    const TQuickDirEntry& e = List->Entries[static_cast<std::size_t>(N - 9)];
    Path = e.Path;
    Title = e.Title;
  }
  // Roots keep their separator: a single character, or three with a colon such as "C:\".
  // "C:\Work\" becomes "C:\Work".
  if (Path.size() > 1 && !(Path.size() == 3 && Path[1] == ':')) DelBackslash(Path);
  return true;
}

bool QuickDirPath(int32_t N, String& Path) {
  String title;
  return GetQuickDir(N, Path, title);
}

// Slots 0 to 8 are replaced. Any higher number appends a line to the home list, whatever its
// value, unless an equal line is there, ignoring case. The list in memory is not touched and shows
// the addition at its next reading.
void SetQuickDir(int32_t N, std::string_view Path) {
  if (Path.empty() || N < 0) return;
  if (N <= 8) {
    DisposeStr(PanelSettings.QuickDirs[N]);
    PanelSettings.QuickDirs[N] = NewStr(Path);
    return;
  }
  // The home directory's list, begun with the shipped lines.
  const String home = HomeListName();
  std::vector<std::string> lines;
  // Without a home list the start directory's lines are copied first; otherwise the new file would
  // hide them, as ListFileName prefers it.
  if (!ReadLines(home.view(), lines)) ReadLines(StartListName().view(), lines);
  const String upper = UpStr(Path);
  for (const std::string& l : lines)
    if (UpStr(l).view() == upper.view()) return;
  std::string data;
  for (const std::string& l : lines) data += l + "\n";
  data += std::string(Path) + "\n";
  ReplaceFileContents(home.view(), data);
  ClearIOErrors();
}

int32_t QuickDirTotal() {
  int32_t n = 0;
  for (int i = 0; i < 9; ++i) n += IsQuickDir(i) ? 1 : 0;
  if (LoadQuickDirs()) n += static_cast<int32_t>(List->Entries.size());
  return n;
}

// Puts one item in front of Next and returns the new head, or Next itself when the number is
// unset. Menus are therefore built from the last item to the first.
TMenuItem* AddQuickDirItem(int32_t N, bool ShowKeys, int32_t MaxWidth, TMenuItem* Next) {
  if (!IsQuickDir(N)) return Next;
  String path, title;
  GetQuickDir(N, path, title);
  if (!path.empty() && path[0] == '-') return NewMenuLine(Next);
  std::string shown = MaxWidth > 0 ? CutMiddleAnsi(path.view(), MaxWidth) : path.str();
  std::string escaped;
  // '~' marks the hot key in menu text, so a real one is doubled. This follows the shortening, so
  // the added characters do not count against MaxWidth.
  for (char c : shown) escaped += c == '~' ? std::string("~~") : std::string(1, c);
  std::string name, keys;
  if (N <= 8) {
    // Slot 0 reads "~1~ " and its path, with the key text "Alt-1".
    name = "~" + std::to_string(N + 1) + "~ " + escaped;
    keys = "Alt-" + std::to_string(N + 1);
  } else {
    name = escaped;
    keys = title.str();
  }
  if (!ShowKeys) keys.clear();
  return NewItem(name, keys, 0, kQuickDirCommand + static_cast<uint32_t>(N), 0, Next);
}

// A negative Count leaves the slots out, 0 means all nine, and more than nine is cut to nine. The
// slots end up above the list, with a line between them only if both have something to show.
TMenuItem* AddQuickDirItems(int32_t Count, bool WithList, bool ShowKeys, int32_t MaxWidth, TMenuItem* Next) {
  TMenuItem* head = Next;
  bool listItems = false;
  if (WithList && LoadQuickDirs())
    for (int32_t i = static_cast<int32_t>(List->Entries.size()) - 1; i >= 0; --i) {
      TMenuItem* before = head;
      head = AddQuickDirItem(9 + i, ShowKeys, MaxWidth, head);
      listItems = listItems || head != before;
    }
  if (Count >= 0) {
    const int32_t slots = Count == 0 ? 9 : std::min(Count, 9);
    bool anySlot = false;
    for (int32_t i = 0; i < slots; ++i) anySlot = anySlot || IsQuickDir(i);
    if (anySlot && listItems) head = NewMenuLine(head);
    for (int32_t i = slots - 1; i >= 0; --i) head = AddQuickDirItem(i, ShowKeys, MaxWidth, head);
  }
  return head;
}

// Kind 0 gathers nothing and returns an empty string at once, as does a missing desktop.
String SelectSpecialDir(uint8_t Kind) {
  delete Specials;
  Specials = new std::vector<std::pair<std::string, std::string>>;
  if (Kind != 0) {
    std::map<std::string, std::string> sorted;
    for (const auto& [name, value] : os::Environment().List()) {
      std::string key;
      for (char c : name)
        if (c != ' ') key += c;
      key = "%" + UpStr(key).str() + "%";
      // The map sorts the names, and emplace keeps the first value when two become equal: "Path"
      // and "PATH" are both "%PATH%".
      sorted.emplace(key, value);
    }
    Specials->assign(sorted.begin(), sorted.end());
  }
  if (Specials->empty() || !Framework.Desktop) return {};
  TMenuItem* items = nullptr;
  for (int32_t i = static_cast<int32_t>(Specials->size()) - 1; i >= 0; --i)
    items = NewItem((*Specials)[static_cast<std::size_t>(i)].first, "          ", 0,
                    kFirstSpecialCommand + static_cast<uint32_t>(i), 0, items);
  TMenu* menu = NewMenu(items);
  TRect r = Framework.Desktop->GetExtent();
  r.A.Y += 1;
  r.B.Y -= 1;
  auto* box = new TScrollMenuBox(r, menu, nullptr, GetString(kSpecialDirTitle + Kind).view());
  box->Options |= 0x0100 | 0x0200 | 0x8000;
  box->HelpCtx = 0xFFFF;
  const uint32_t chosen = Framework.Desktop->ExecView(box);
  // The box uses the menu, so it is freed before the menu is.
  FreeObject(box);
  DisposeMenu(menu);
  // Leaving the menu without a choice gives a smaller command, and the result is then empty.
  if (chosen >= kFirstSpecialCommand && chosen - kFirstSpecialCommand < Specials->size())
    return String((*Specials)[chosen - kFirstSpecialCommand].second);
  return {};
}

// The pointers go back to null, so a later call can build the lists again.
void DoneQuickDirs() {
  delete List;
  List = nullptr;
  delete Specials;
  Specials = nullptr;
}

}  // namespace qor

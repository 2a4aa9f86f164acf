// The executor's language menu: the languages whose files are there, the
// one in use as the menu's default; another one chosen takes the place of
// the configuration set's four names and the program restarts in it.
//
// A language is offered only when its dialogs, language, hint and help
// files exist where the configuration will load them from (the directory
// QORDLG names below the start-up directory, the configured names' own
// directories and extensions): one found only in the directory searched,
// or a stranger's *.lng there, would restart into files that are not
// there.
#include <string>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/config/config.h"
#include "shell/executorparts.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"

namespace qor {
namespace {

constexpr uint16_t kLanguageMenuHelp = 21006;
constexpr std::string_view kEnglish = "ENGLISH";

// The four names of a configuration set that a language changes.
ShortStr<80>* LanguageNames(TConfigSet& Set, int I) {
  ShortStr<80>* names[] = {&Set.Dialogs, &Set.Language, &Set.Help, &Set.Hints};
  return names[I];
}

// Name with its file name replaced by Language, keeping its directory and
// extension, at most 80 characters.
ShortStr<80> WithLanguage(std::string_view Name, std::string_view Language) {
  String dir, base, ext;
  LfnFSplit(Name, dir, base, ext);
  std::string s = dir.str();
  s += Language;
  s += ext.view();
  return ShortStr<80>(std::string_view(s).substr(0, 80));
}

// The file the configuration loads for Name.
String LoadedFrom(std::string_view Name) {
  std::string dir = DelBlanks(os::GetEnv("QORDLG")).str();
  AddBackslash(dir);
  const String saved = HomeDir;
  HomeDir = StartDirPath();
  const String path = LocateDataFile(dir + std::string(Name), dir + std::string(Name), DelBlanks(os::GetEnv("QORLNG")).view(), true);
  HomeDir = saved;
  return path;
}

// The configuration set a language goes into: the second for English, the
// first for every other.
TConfigSet& SetFor(std::string_view Upper) { return ConfigSets[Upper == kEnglish ? 1 : 0]; }

bool FilesThere(std::string_view Upper) {
  TConfigSet& set = SetFor(Upper);
  for (int i = 0; i < 4; ++i)
    if (!FileExists(LoadedFrom(WithLanguage(LanguageNames(set, i)->view(), Upper).view()).view())) return false;
  return true;
}

bool AnyLanguageFile(std::string_view Dir) {
  os::SearchHandle h = os::kNoSearch;
  os::FindEntry e;
  const bool found = os::FindFirst(std::string(Dir) + "*.lng", 0, h, e) == 0;
  if (h != os::kNoSearch) os::FindClose(h);
  return found;
}

int32_t PositionOf(TStringCollection& List, std::string_view Name) {
  for (int32_t i = 0; i < List.Count; ++i)
    if (PStrView(static_cast<PString>(List.At(i))) == Name) return i;
  return -1;
}

// The languages of Dir whose files are all where they are loaded from.
void CollectLanguages(std::string_view Dir, TStringCollection& Found) {
  os::SearchHandle h = os::kNoSearch;
  os::FindEntry e;
  for (int32_t rc = os::FindFirst(std::string(Dir) + "*.lng", 0, h, e); rc == 0; rc = os::FindNext(h, e)) {
    if ((e.Attr & os::FILE_DIRECTORY) || e.Size <= 0) continue;
    const String upper = UpStr(GetNameNoExt(false, e.Name).view());
    if (upper.empty() || !FilesThere(upper.view())) continue;
    if (PositionOf(Found, upper.view()) < 0) Found.Insert(NewStr(upper.view()));
  }
  if (h != os::kNoSearch) os::FindClose(h);
}

// "~1~ " to "~9~ ", "~A~ " to "~Z~ ", then "~ ~ ", and the name.
String ItemText(int32_t Position, std::string_view Name) {
  String s = "~";
  if (Position <= 9) AddChar(s, static_cast<char>('0' + Position));
  else if (Position <= 35) AddChar(s, static_cast<char>('A' + Position - 10));
  else AddChar(s, ' ');
  s += "~ ";
  s += Name;
  return s;
}

}  // namespace

void LanguageMenuCommand(TEvent&) {
  TShellApp* app = Application();
  if (!app) return;
  String current;
  LfnGetDir(0, current);
  std::string dir = current.str();
  AddBackslash(dir);
  if (!AnyLanguageFile(dir)) dir = StartDirPath().str();
  Local<TStringCollection> found(5, 5);
  CollectLanguages(dir, found);
  if (found.Count == 0 && dir != StartDirPath().view()) CollectLanguages(StartDirPath().view(), found);
  if (found.Count == 0) return;
  int32_t now = PositionOf(found, UpStr(ResourceState.LanguageName.view()).view());
  if (now < 0) now = PositionOf(found, kEnglish);
  if (now < 0) now = 0;
  TMenuItem* items = nullptr;
  TMenuItem** tail = &items;
  TMenuItem* defaultItem = nullptr;
  for (int32_t i = 0; i < found.Count; ++i) {
    const std::string_view name = PStrView(static_cast<PString>(found.At(i)));
    *tail = NewItem(ItemText(i + 1, name).view(), {}, 0, kLanguageItemBase + static_cast<uint32_t>(i + 1), 0, nullptr);
    if (!*tail) continue;
    if (i == now) defaultItem = *tail;
    tail = &(*tail)->Next;
  }
  TMenu* menu = NewMenu(items);
  menu->Default = defaultItem;
  auto* box = new TMenuBox(TRect(1, 1, 20, 4), menu, nullptr);
  box->Options |= ofCentered;
  box->HelpCtx = kLanguageMenuHelp;
  const uint32_t chosen = app->ExecView(box);
  FreeObject(box);
  DisposeMenu(menu);
  if (chosen <= kLanguageItemBase || chosen > kLanguageItemBase + static_cast<uint32_t>(found.Count)) return;
  const int32_t index = static_cast<int32_t>(chosen - kLanguageItemBase) - 1;
  if (index == now) return;
  const std::string_view name = PStrView(static_cast<PString>(found.At(index)));
  ResourceState.LanguageName = name.substr(0, 8);
  const String upper = UpStr(ResourceState.LanguageName.view());
  Language = upper == kEnglish ? 1 : 0;
  TConfigSet& set = SetFor(upper.view());
  for (int i = 0; i < 4; ++i) {
    ShortStr<80>& n = *LanguageNames(set, i);
    n = WithLanguage(n.view(), ResourceState.LanguageName.view());
  }
  ConfigChanged = 1;
  Message(app, evCommand, cmRestart, nullptr);
}

}  // namespace qor

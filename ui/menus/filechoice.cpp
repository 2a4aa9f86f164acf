/*
 * Lets the user pick one of a directory's files from a centred, scrolling menu and returns its
 * path, or an empty string when no file was picked. Names are gathered into a collection, and file
 * k becomes command kFirstFile + k, so the command returned by ExecView leads back to the name.
 * Two optional extra items report through the bool parameters instead.
 */
#include "ui/menus/filechoice.h"

#include <algorithm>
#include <string>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/masks.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/menus/menuboxes.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// The commands of the menu: file k is kFirstFile + k; the two extra items
// follow, so the files stop before them.
constexpr uint32_t kFirstFile = 30000;
constexpr uint32_t kSpaceItem = 30998;
constexpr uint32_t kBackItem = 30999;
constexpr int32_t kMostFiles = static_cast<int32_t>(kSpaceItem - kFirstFile);

// Indexes 0 to 8 get 1 to 9, index 9 gets 0 and 10 to 35 get A to Z; later items get blanks of the
// same kind but no key.
std::string HotKeyPrefix(int32_t K) {
  if (K < 9) return "~" + std::string(1, static_cast<char>('1' + K)) + "~ ";
  if (K == 9) return "~0~ ";
  if (K < 36) return "~" + std::string(1, static_cast<char>('A' + K - 10)) + "~ ";
  return "  ";
}

bool IsAsciiLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

}  // namespace

String CapitalizeName(std::string_view S) {
  String r(S);
  bool afterOther = true;
  for (char& c : r) {
    const bool letter = IsAsciiLetter(c);
    if (afterOther) c = UpCaseChar(c);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    afterOther = !letter;
  }
  return r;
}

String FileChoiceMenu(std::string_view Dir, std::string_view Mask, std::string_view CurName, bool WithHotkeys,
                      bool& SpaceChosen, bool& BackChosen) {
  // The flags are input first, asking for the extra items, and output afterwards; clearing them
  // here makes the early return report neither.
  const bool wantSpace = SpaceChosen, wantBack = BackChosen;
  SpaceChosen = BackChosen = false;
  TGroup* app = Framework.Application;
  if (!app) return {};
  Local<TUnsortedStringCollection> names(5, 5);
  LfnSearchRec sr;
  LfnSearchFirst(MakePath(Dir, "*.*").view(), faReadOnly | faHidden | faSysFile | faDirectory | faArchive, sr);
  for (; SearchError == 0 && names.Count < kMostFiles; LfnSearchNext(sr)) {
    if ((sr.Attr & faDirectory) || sr.Size64 <= 0) continue;
    if (!MatchMaskSet(sr.LongName.view(), Mask) && !MatchMaskSet(sr.Name.view(), Mask)) continue;
    PString p = NewStr(CapitalizeName(sr.Name.view()));
    // A name the collection did not take is still owned here and must be freed.
    if (!names.Insert(p)) DisposeStr(p);
  }
  LfnSearchClose(sr);

  const int32_t n = names.Count;
  auto nameAt = [&names](int32_t K) { return PStrView(static_cast<PString>(names.At(K))); };
  TMenuItem* list = nullptr;
  TMenuItem* chosen = nullptr;
  // NewItem puts each item in front of the list, so going backwards leaves file 0 first. The extra
  // items are added last and so stand at the top.
  for (int32_t k = n; k-- > 0;) {
    const std::string text = (WithHotkeys ? HotKeyPrefix(k) : std::string()) + CutMiddleAnsi(nameAt(k), 40);
    list = NewItem(text, {}, 0, kFirstFile + static_cast<uint32_t>(k), 0, list);
    if (CompareStrAnsi(nameAt(k), CurName, true) == 0) chosen = list;
  }
  if (wantSpace) list = NewItem("  " + std::string(GetString(1036).view()), {}, os::kbSpace, kSpaceItem, 0, list);
  if (wantBack) list = NewItem("~\x1B~ " + std::string(GetString(1037).view()), {}, os::kbBack, kBackItem, 0, list);
  TMenu* menu = NewMenu(list);
  if (chosen) menu->Default = chosen;

  const TRect ext = app->GetExtent();
  const int32_t mid = (ext.A.X + ext.B.X) / 2;
  // With 25 rows and 5 files, top is 9 and bottom 16: five items and two border rows.
  const int32_t top = std::max((ext.A.Y + ext.B.Y - n) / 2 - 1, ext.A.Y + 1);
  const int32_t bottom = std::min(top + n + 2, ext.B.Y - 1);
  const TRect bounds(mid - 8, top, mid + 8, std::max(bottom, top));
  // More files than rows: the box is cut to the bounds and scrolls.
  auto* box = new TScrollMenuBox(bounds, menu, nullptr);
  TRect r = box->GetBounds();
  r.A.Y = std::min(std::max(r.A.Y, bounds.A.Y), r.B.Y);
  box->SetBounds(r);
  const uint32_t c = app->ExecView(box);
  // The box goes before the menu it was built on.
  FreeObject(box);
  DisposeMenu(menu);

  if (c == kBackItem && wantBack) {
    BackChosen = true;
  } else if (c == kSpaceItem && wantSpace) {
    SpaceChosen = true;
  } else if (c >= kFirstFile && c < kFirstFile + static_cast<uint32_t>(n)) {
    // The path is built from the stored name, not from the menu text, which may have been
    // shortened to 40 characters.
    return MakePath(Dir, nameAt(static_cast<int32_t>(c - kFirstFile)));
  }
  return {};
}

}  // namespace qor

/*
 * Reads a directory into records, sorts them, shows them in list boxes and matches typed keys and
 * masks against them. A list's SetData takes directory and mask from the owning dialog and calls
 * the virtual ReadList, which searches the disk, appends copies of the entries unsorted, sorts
 * once and hands the collection to NewList. Focus changes go back to the owner as a broadcast that
 * carries the focused record. The quick search shares SearchPos with Draw and HandleEvent, and
 * GetKey adapts its prefix to what the collection compares. The checks at the end depend on
 * SearchError, so each search's result is read before the next search starts.
 */
#include "ui/files/filelists.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/boxes/msgbox.h"
#include "ui/files/filedialog.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// System Setup Options: hidden files are listed.
constexpr uint16_t kShowHiddenFiles = 0x08;

// The attributes of the directory search: directories too.
constexpr uint32_t kDirSearchAttr = 0x35;

// The search for a directory: it must be one.
constexpr uint32_t kMustBeDirectory = 0x1037;
constexpr uint32_t kAnyEntryButVolume = 0x37;

// The errors PathValid takes apart.
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kNoMoreFiles = 18;
constexpr int32_t kDriveNotReady = 21;

// The characters a file's name may not hold in the dialog.
constexpr std::string_view kBadNameChars = ";,=+<>|\"[]*?";

// Only the Latin letters are folded: the dialog's patterns compare so.
char FoldLatin(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

// Name and extension (without its dot) split at the last dot.
void SplitAtDot(std::string_view S, std::string_view& Name, std::string_view& Ext) {
  // The last dot counts: "a.tar.gz" gives "a.tar" and "gz". Without a dot the extension is empty,
  // so the mask "*" matches only names that have no extension, while "*.*" also matches "README",
  // since a final "*" may match nothing.
  const std::size_t dot = S.rfind('.');
  if (dot == std::string_view::npos) {
    Name = S;
    Ext = {};
  } else {
    Name = S.substr(0, dot);
    Ext = S.substr(dot + 1);
  }
}

// The patterns of a mask list, split once for all the names they test.
struct TPatterns {
  // Both are views into the mask text, which must outlive the TPatterns; ReadFiles keeps it in a
  // named local for that reason.
  struct Part {
    std::string_view Name, Ext;
  };
  explicit TPatterns(std::string_view Masks) {
    std::size_t from = 0;
    // The test is "<=" so that an empty list still yields one (empty) pattern. For "*.PAS;*.INC"
    // the parts start at 0 and 6, and from = 12 then ends the loop.
    while (from <= Masks.size()) {
      std::size_t to = Masks.find(';', from);
      if (to == std::string_view::npos) to = Masks.size();
      Part p;
      SplitAtDot(Masks.substr(from, to - from), p.Name, p.Ext);
      Parts.push_back(p);
      from = to + 1;
    }
  }
  bool Match(std::string_view Name) const;
  std::vector<Part> Parts;
};

bool Agrees(char P, char T) {
  P = FoldLatin(P);
  T = FoldLatin(T);
  return P == '?' || P == T || T == '?';
}

// A character counts as a letter when changing its case alters it, so digits and punctuation do
// not.
bool IsLetter(char C) { return UpCaseChar(C) != C || LoCaseChar(C) != C; }

// A listing cut short for want of memory; the records read so far stay.
void ReportNoMemory() { MessageBoxLng(kTooManyFilesText, {}, kBoxOKButton); }

// Null when the owner is no file dialog; SetData then leaves the list as it is.
TFileDialog* DialogOf(TView* V) { return dynamic_cast<TFileDialog*>(V->Owner); }

}  // namespace

// Only the form is tested, as in "[-C-]"; whether the drive exists is not asked.
bool IsDriveEntry(std::string_view Name) {
  return Name.size() == 5 && Name[0] == '[' && Name[1] == '-' && Name[3] == '-' && Name[4] == ']';
}

uint32_t FileListAttributes() {
  return (UiSettings.SystemOptions & kShowHiddenFiles) ? 0x27 : 0x25;
}

// ---------------------------------------------------------------- the records

TSearchRecCollection::TSearchRecCollection(int32_t ALimit, int32_t ADelta) : TSortedCollection(ALimit, ADelta) {
  Duplicates = 1;
}

// Equality comes first, so two records whose names differ only in case compare 0 whatever their
// attributes. After that the tests run from the strongest rank to the weakest, and the attribute
// matters only when neither name is a special one. A search key therefore needs the same directory
// bit as the records it is to be ranked among.
int32_t TSearchRecCollection::Compare(void* Key1, void* Key2) {
  const auto* a = static_cast<const TSearchRec*>(Key1);
  const auto* b = static_cast<const TSearchRec*>(Key2);
  const std::string_view na = a->Name.view(), nb = b->Name.view();
  const int32_t order = CompareStrAnsi(na, nb, true);
  if (order == 0) return 0;
  if (!na.empty() && na[0] == '[') return 1;
  if (!nb.empty() && nb[0] == '[') return -1;
  if (na == "..") return -1;
  if (nb == "..") return 1;
  const bool da = a->Attr & faDirectory, db = b->Attr & faDirectory;
  if (da && !db) return 1;
  if (db && !da) return -1;
  return order;
}

// Append builds the record by placement new in a SafeGetMem block, so the destructor is called by
// hand before the block is freed; a plain delete would not match.
void TSearchRecCollection::FreeItem(void* Item) {
  if (!Item) return;
  static_cast<TSearchRec*>(Item)->~TSearchRec();
  FreeMem(Item);
}

bool TSearchRecCollection::Append(const TSearchRec& R, int32_t Index) {
  void* block = SafeGetMem(sizeof(TSearchRec));
  if (!block) return false;
  auto* rec = new (block) TSearchRec(R);
  // The collection owns the record only once AtInsert succeeds; otherwise it is freed here. The
  // place is taken as given, so whoever appends must sort afterwards or choose the index to suit
  // the order.
  if (AtInsert(Index < 0 ? Count : Index, rec)) return true;
  FreeItem(rec);
  return false;
}

// ---------------------------------------------------------------- the sorted list box

TSortedListBox::TSortedListBox(const TRect& Bounds, int32_t ANumCols, TScrollBar* AScrollBar)
    : TListBox(Bounds, ANumCols, AScrollBar) {
  ShowCursor();
  SetCursor(1, 0);
}

void TSortedListBox::Done(bool Free) {
  DisposeStr(Key_);
  Key_ = nullptr;
  TListBox::Done(Free);
}

void TSortedListBox::NewList(TCollection* AList) {
  TListBox::NewList(AList);
  // The old prefix belonged to an item of the former list.
  SearchPos = 0;
}

// The key stays owned by the box and lasts until the next call or Done, so callers must not keep
// it.
void* TSortedListBox::GetKey(std::string_view S) {
  DisposeStr(Key_);
  Key_ = NewStr(S);
  return Key_;
}

void TSortedListBox::Draw() {
  TListBox::Draw();
  // The list puts the cursor on the focused item's first character; the
  // prefix typed so far stands before it.
  const int32_t row = Focused - TopItem;
  // With three characters typed the cursor goes to column 4. It stops at Size.X - 2 when the
  // prefix is longer than the box is wide, and never goes left of column 1.
  if (NumCols == 1 && Cursor.X == 1 && Cursor.Y == row && SearchPos > 0)
    SetCursor(std::min(1 + SearchPos, std::max(Size.X - 2, 1)), row);
}

// The prefix is cut from the focused item's own text, so only its length has to be remembered.
// With "README.TXT" focused and SearchPos 2, typing "A" looks for "REA"; typing "." looks for
// "README." with SearchPos 7.
bool TSortedListBox::QuickSearch(const TEvent& E) {
  auto* sorted = dynamic_cast<TSortedCollection*>(List);
  if (!sorted) return false;
  const char ch = static_cast<char>(E.Key.CharCode());
  const String current = Focused >= 0 && Focused < Range ? GetText(Focused, 255) : String();
  const int32_t oldPos = SearchPos;
  String prefix;
  if (E.Key.KeyCode == os::kbBack) {
    if (SearchPos == 0) return false;
    --SearchPos;
    prefix = current.view().substr(0, static_cast<std::size_t>(SearchPos));
  } else if (ch == '.') {
    const std::size_t dot = current.view().find('.');
    SearchPos = dot == std::string_view::npos ? 0 : static_cast<int32_t>(dot) + 1;
    prefix = current.view().substr(0, static_cast<std::size_t>(SearchPos));
  } else {
    ++SearchPos;
    prefix = current.view().substr(0, static_cast<std::size_t>(SearchPos - 1));
    prefix.push_back(ch);
  }
  int32_t value = 0;
  sorted->Search(GetKey(prefix), value);
  // Search gives the place where the key would stand, which may be past the last item or at one
  // that does not begin with the prefix; both count as no match.
  if (value < Range && StartsWithNoCase(GetText(value, 255), prefix.view().substr(0, SearchPos))) {
    if (value != Focused) {
      FocusItemNum(value);
    } else {
      // The focus stays on the same item, but the cursor must still move to the new prefix length.
      DrawView();
    }
  } else {
    SearchPos = oldPos;
  }
  // A letter is used up even when nothing matches; any other key only when it changed the prefix
  // length.
  return SearchPos != oldPos || IsLetter(ch);
}

void TSortedListBox::HandleEvent(TEvent& E) {
  // Typed characters are the quick search's; everything else (Space
  // selecting an item among it) the list's.
  const bool typed = E.What == evKeyDown && !(E.Key.KeyCode & (os::kbCtrlBit | os::kbAltBit)) &&
                     (E.Key.KeyCode == os::kbBack || (E.Key.CharCode() > ' '));
  // Leaving here keeps the reset below from wiping the prefix when the quick search itself moves
  // the focus.
  if (typed) {
    if (QuickSearch(E)) ClearEvent(E);
    return;
  }
  const int32_t old = Focused;
  TListBox::HandleEvent(E);
  if (Focused != old || (E.What == evBroadcast && E.Message.Command == cmReleasedFocus)) SearchPos = 0;
}

// ---------------------------------------------------------------- the file list

TFileListBox::TFileListBox(const TRect& Bounds, TScrollBar* AScrollBar) : TFileListBox(Bounds, AScrollBar, 0) {}

TFileListBox::TFileListBox(const TRect& Bounds, TScrollBar* AScrollBar, uint16_t KeyAttr)
    : TSortedListBox(Bounds, 1, AScrollBar), KeyAttr_(KeyAttr) {}

// The record passed in is ignored. ReadList is virtual, so the directory list shares this method
// and reads directories instead.
void TFileListBox::SetData(const void*) {
  if (TFileDialog* d = DialogOf(this)) ReadList(d->DirectoryText() + d->WildCard.str());
}

void TFileListBox::ReadList(std::string_view Mask) { ReadFiles(Mask); }

TSearchRec* TFileListBox::RecAt(int32_t Item) {
  return List && Item >= 0 && Item < List->Count ? Records()->Rec(Item) : nullptr;
}

String TFileListBox::GetText(int32_t Item, int32_t MaxLen) {
  TSearchRec* r = RecAt(Item);
  if (!r) return String();
  String s = r->Name;
  TruncStr(s, MaxLen);
  return s;
}

// KeyRec_ is reused by each call. KeyAttr_ carries the directory bit for the directory list;
// without it Compare would rank a prefix before every ordinary directory, and the quick search
// would not get to the names.
void* TFileListBox::GetKey(std::string_view S) {
  KeyRec_.Name = S;
  KeyRec_.Attr = KeyAttr_;
  return &KeyRec_;
}

TSearchRec* TFileListBox::FocusedRec() { return RecAt(Focused); }

void TFileListBox::FocusItem(int32_t Item) {
  // The base call comes first, so that FocusedRec below is the new entry. An empty list has no
  // record and sends nothing.
  TSortedListBox::FocusItem(Item);
  if (TSearchRec* r = FocusedRec(); r && Owner) Message(Owner, evBroadcast, cmFileFocused, r);
}

void TFileListBox::SelectAndReport() {
  if (Range <= 0) return;
  if (TSearchRec* r = FocusedRec(); r && Owner) Message(Owner, evBroadcast, cmFileFocused, r);
  Select();
}

void TFileListBox::ReadFiles(std::string_view Mask) {
  const String path = LfnFExpand(Mask);
  String dir, name, ext;
  LfnFSplit(path, dir, name, ext);
  // A joined list cannot be one search, so everything in the directory is read and filtered by
  // name. "C:\SRC\*.PAS;*.INC" searches "C:\SRC\*.*" with the patterns "*.PAS;*.INC".
  const bool several = path.view().find(';') != std::string_view::npos;
  const std::string spec = several ? LongMakePath(dir, "*.*") : std::string(path.view());
  const std::string patterns = several ? std::string(path.view().substr(dir.size())) : (name + ext).str();
  const TPatterns match(patterns);
  auto* files = new TSearchRecCollection(5, 5);
  LfnSearchRec sr;
  for (LfnSearchFirst(spec, FileListAttributes(), sr); SearchError == 0; LfnSearchNext(sr)) {
    if ((sr.Attr & faDirectory) || !match.Match(sr.Name)) continue;
    if (!files->Append({sr.Attr, sr.Time, sr.Size64, sr.Name})) {
      ReportNoMemory();
      break;
    }
  }
  LfnSearchClose(sr);
  SortCollection(files);
  NewList(files);
}

// ---------------------------------------------------------------- the directory list

TDirListBox::TDirListBox(const TRect& Bounds, TScrollBar* AScrollBar) : TFileListBox(Bounds, AScrollBar, faDirectory) {}

void TDirListBox::ReadList(std::string_view Mask) { ReadDirs(Mask); }

String TDirListBox::GetText(int32_t Item, int32_t MaxLen) {
  TSearchRec* r = RecAt(Item);
  if (!r) return String();
  String s = r->Name;
  // The "\" is for display only and is added before the cut to MaxLen; the record's name stays
  // without it.
  if (!IsDriveEntry(s)) s += "\\";
  TruncStr(s, MaxLen);
  return s;
}

void TDirListBox::ReadDirs(std::string_view Mask) {
  String dir, name, ext;
  LfnFSplit(LfnFExpand(Mask), dir, name, ext);
  // Hidden directories follow the same setting as hidden files.
  const uint32_t attr = kDirSearchAttr | (FileListAttributes() & faHidden);
  auto* dirs = new TSearchRecCollection(5, 5);
  TSearchRec parent{0x90, kMadeUpEntryTime, 0, ".."};
  bool full = false;
  LfnSearchRec sr;
  int32_t n = 0;
  for (LfnSearchFirst(LongMakePath(dir, "*.*"), attr, sr); SearchError == 0; LfnSearchNext(sr), ++n) {
    // When the second entry found is "..", its real attributes and time replace the made-up ones.
    // n also counts the entries skipped below.
    if (n == 1 && (sr.Attr & faDotDotEntry)) parent = {sr.Attr, sr.Time, sr.Size64, sr.Name};
    // The search attributes let plain files through as well, so the directory bit is tested here.
    if (!(sr.Attr & faDirectory) || (sr.Attr & (faDotEntry | faDotDotEntry))) continue;
    if (!dirs->Append({sr.Attr, sr.Time, sr.Size64, sr.Name})) {
      full = true;
      break;
    }
  }
  LfnSearchClose(sr);
  // Sort before the parent and the drives go in: they are placed by index, and Compare defines no
  // order between two drive entries. A root such as "C:\" has 3 characters and gets no parent,
  // while "C:\A\" has 5 and does.
  SortCollection(dirs);
  // ".." sorts first, the drive entries after everything else, Z to A.
  if (!full && dir.size() > 4 && !dirs->Append(parent, 0)) full = true;
  for (char letter = 'Z'; !full && letter >= 'A'; --letter) {
    if (!DriveValid(letter)) continue;
    if (!dirs->Append({faDirectory, kMadeUpEntryTime, 0, String("[-") + letter + "-]"})) full = true;
  }
  if (full) ReportNoMemory();
  NewList(dirs);
}

// ---------------------------------------------------------------- masks and paths

bool WildMatch(std::string_view Pattern, std::string_view Text) {
  if (Pattern.empty()) return Text.empty();
  std::size_t i = 0, j = 0;
  while (j < Text.size()) {
    if (i >= Pattern.size()) return false;
    const char p = Pattern[i];
    if (p == '*') {
      if (i + 1 == Pattern.size()) return true;
      // The star takes this character, then goes on while the pattern's
      // next character does not agree with the text's.
      ++j;
      while (j < Text.size() && !Agrees(Pattern[i + 1], Text[j])) ++j;
      ++i;
      continue;
    }
    if (!Agrees(p, Text[j])) return false;
    ++i;
    ++j;
  }
  // The text is used up here; "A*" still matches "A" because only the star is left.
  const std::string_view rest = Pattern.substr(i);
  return rest.empty() || rest == "*";
}

// Name and extension are matched apart, so a star in the name part never runs across the last dot.
bool TPatterns::Match(std::string_view Name) const {
  std::string_view n, e;
  SplitAtDot(Name, n, e);
  for (const Part& p : Parts)
    if (WildMatch(p.Name, n) && WildMatch(p.Ext, e)) return true;
  return false;
}

bool MatchesMaskList(std::string_view Name, std::string_view Masks) { return TPatterns(Masks).Match(Name); }

bool HasWildcards(std::string_view S) { return S.find_first_of("?*") != std::string_view::npos; }

String RemoveWildcards(std::string_view S) {
  String r;
  for (char c : S)
    if (c != '?' && c != '*') r.push_back(c);
  return r;
}

// Two probes are made. The first looks for the path itself as a directory; a path that ends in a
// separator also passes when that search reports file not found. The second lists the directory's
// contents, where finding nothing still proves that it exists.
bool PathValid(std::string_view S) {
  if (S.empty() || HasWildcards(S)) return false;
  const String path = LfnFExpand(S);
  LfnSearchRec sr;
  LfnSearchFirst(path, kMustBeDirectory, sr);
  // Kept in a local because the second search sets SearchError anew.
  const int32_t first = SearchError;
  LfnSearchClose(sr);
  if (first == 0 || (first == kFileNotFound && !path.empty() && IsPathSep(path.back()))) return true;
  // A drive that is not ready ends the check here, without a second access.
  if (first == kDriveNotReady) return false;
  String dir = path;
  while (!dir.empty() && IsPathSep(dir.back())) dir.pop_back();
  LfnSearchFirst(LongMakePath(dir, "*.*"), kAnyEntryButVolume, sr);
  const int32_t second = SearchError;
  LfnSearchClose(sr);
  return second == 0 || second == kFileNotFound || second == kNoMoreFiles;
}

// S needs its directory part: PathValid refuses an empty one, so a bare name fails.
bool FileNameValid(std::string_view S) {
  String dir, name, ext;
  LfnFSplit(S, dir, name, ext);
  if (!PathValid(dir)) return false;
  return (name + ext).view().find_first_of(kBadNameChars) == std::string_view::npos;
}

}  // namespace qor

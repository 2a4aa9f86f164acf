/*
 * Reads a directory into a collection of file records, draws those records as columns, and carries
 * out what the panel asks of its drive: changing directory, renaming, counting sizes, filling the
 * information panel. The column letters of a layout steer the drawing, and the functions that walk
 * them must agree on ShowsColumn and ColumnWidthAt, or text, dividers, header and line width drift
 * apart. ReadDirectory empties the caches that drawing fills again on demand. A drive may own the
 * one it replaced in Previous, and the two leave methods hand that one back to the panel. File
 * errors travel in global state, which is cleared around the calls that set it.
 */
#include "panels/drive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <unordered_set>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/masks.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progutil.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "panels/seams.h"
#include "panels/sizefmt.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/configcodec.h"
#include "shell/host/dirchoice.h"
#include "shell/host/drivemap.h"
#include "shell/host/startstate.h"
#include "ui/boxes/msgbox.h"
#include "ui/boxes/statusbox.h"
#include "ui/resources/resources.h"
#include "ui/screen/events.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"

namespace qor {

namespace {

// Commands and broadcasts.
constexpr uint32_t cmDirChanged = 10004;       // info: the directory, a String
constexpr uint32_t cmActiveDirChanged = 10005;  // the process's directory changed
constexpr uint32_t cmPanelChangeDir = 10412;    // broadcast, info: the target; a panel goes there
constexpr uint32_t cmPanelGoToDrive = 10019;    // info: "X:" or "TEMP:"

// Language texts.
enum : int32_t {
  kInfoTitleText = 126,
  kNoFilesText = 127,
  kNoDirsText = 128,
  kDirsText = 129,
  kOneDirText = 130,
  kFilesText = 131,
  kBytesText = 132,
  kOneByteText = 134,
  kFilesWithText = 135,
  kTotalOnText = 136,
  kFreeOnText = 137,
  kLabelText = 140,
  kOneFileText = 142,
  kSerialText = 152,
  kFileSystemText = 153,
  kNameHeaderText = 273,
  kSizeHeaderText = 275,
  kTimeHeaderText = 276,
  kDateHeaderText = 277,
  kPathHeaderText = 278,
  kOriginalHeaderText = 279,
  kPackedHeaderText = 280,
  kShareHeaderText = 281,
  kUpDirText = 720,
  kSubDirText = 721,
  kDescHeaderText = 835,
  kDirSizeText = 1063,
  kAttrHeaderText = 1099,
  kCreatedHeaderText = 1199,
  kAccessedHeaderText = 1200,
  kDiskTotalHeaderText = 1202,
  kDiskFreeHeaderText = 1203,
  kAgeHeaderText = 1244,
  kCannotRenameText = 133,
};

// The most the first-bytes columns show of a file.
constexpr std::size_t kFirstBytesLimit = 512;

// The first entry of the palette the age classes take.
constexpr int32_t kAgePaletteBase = 47;

// The directory texts the records of the drives share: one per text, kept
// for the run, so a record never outlives the text it points at.
struct TDirTextHash {
  using is_transparent = void;
  // Hashes the characters, not the pointer, so a lookup by plain text finds the stored copy
  // without building a HeapStr first.
  std::size_t operator()(std::string_view S) const { return std::hash<std::string_view>()(S); }
  std::size_t operator()(const HeapStr* P) const { return (*this)(PStrView(P)); }
};
struct TDirTextEq {
  using is_transparent = void;
  static std::string_view V(std::string_view S) { return S; }
  static std::string_view V(const HeapStr* P) { return PStrView(P); }
  template <class A, class B>
  bool operator()(const A& X, const B& Y) const {
    return V(X) == V(Y);
  }
};
using TDirTexts = std::unordered_set<PString, TDirTextHash, TDirTextEq>;
TDirTexts& DirTexts() {
  // Never destroyed: records may point at its texts to the very end.
  static auto* texts = new TDirTexts;
  return *texts;
}

// Returns a text that the caller must not free, since other records may point at it. The empty
// directory gets NoPathText, which stays out of the set and so is not disposed of with it.
PString SharedDirText(std::string_view Dir) {
  if (Dir.empty()) return NoPathText();
  TDirTexts& texts = DirTexts();
  if (auto it = texts.find(Dir); it != texts.end()) return *it;
  PString p = NewStr(Dir);
  texts.insert(p);
  return p;
}

// Judged by length alone: "C:\" has 3 characters, "C:\A" has 4. An empty text and "C:" count as
// roots too.
bool IsRootDir(std::string_view Dir) { return Dir.size() <= 3; }

// ---- columns --------------------------------------------------------------

// The columns a drive of Kind shows (and counts in its line's width).
bool ShowsColumn(char C, int32_t Kind) {
  // A letter answered with false takes up no cells in the line, the header or the width, though it
  // keeps its place and width in the layout.
  switch (C) {
    case 'N': case 'S': case 'W': case 'D': case 'T': case 'K': case 'J': case 'X':
    case '@': case 'B': case 'Z': case 'H': case 'V': case 'O': case 'P':
      return true;
    case 'E':
      return Kind >= kDriveKindDisk && Kind <= kDriveKindTape;
    case 'C':
      return Kind == kDriveKindTape || Kind == kDriveKindArchive;
    case 'R':
      return Kind == kDriveKindDisk || Kind == kDriveKindArchive;
    default:
      return false;
  }
}

// The width of the column at Place: the date and time columns are as
// wide as their texts by the layout's date format.
int32_t ColumnWidthAt(const TPanelViewMode& L, std::size_t Place) {
  const char c = L.Letters[Place];
  // The width includes the divider cell at the end. FileLineText cuts the time out of the joined
  // text at this same 11 or 9, so the two have to change together.
  if (c == 'D') return (L.Flags2 & 4) ? 11 : 9;
  if (c == 'T') return ((L.Flags2 & 8) ? 10 : 7) - (TimeFmt ? 1 : 0);
  // A place beyond the width table has width 0, which the column walks treat as no column.
  return Place < sizeof L.Widths ? L.Widths[Place] : 0;
}

int32_t NameWidth(const TPanelViewMode& L) {
  const std::size_t at = L.Letters.view().find('N');
  return at == std::string_view::npos ? 0 : ColumnWidthAt(L, at);
}

// Text cut or padded with blanks to Width.
void PutFitted(std::string& Line, std::string_view Text, int32_t Width) {
  if (Width <= 0) return;
  const auto w = static_cast<std::size_t>(Width);
  Line.append(Text.substr(0, w));
  // "abc" in width 5 becomes "abc" and two blanks. A text that fills the width also covers the
  // divider's cell.
  if (Text.size() < w) Line.append(w - Text.size(), ' ');
}

// Text right-aligned in Width - 1 cells and a blank.
void PutRight(std::string& Line, std::string_view Text, int32_t Width) {
  if (Width <= 0) return;
  const auto w = static_cast<std::size_t>(Width - 1);
  // A text that is too long loses its left end: "123456" in width 5 leaves "3456" and the blank.
  if (Text.size() > w) Text = Text.substr(Text.size() - w);
  Line.append(w - Text.size(), ' ');
  Line.append(Text);
  Line.push_back(' ');
}

// The long date and time of a packed time by the layout's date format.
String LongDateTime(uint32_t Packed, int32_t Flags) {
  const TDateTimeParts t = UnpackTime(Packed);
  String s;
  FormatLongDateTime(Flags, t.Day, t.Month, t.Year, t.Hour, t.Min, t.Sec, s);
  return s;
}

String SizeText(const TFileRec* Rec, int64_t Value, int32_t Width) {
  if (Rec->IsUpDir) return GetString(kUpDirText);
  // A directory shows the word until its size is known, which CalcDirSize or the tree cache marks
  // with kFrSizeKnown. The entry for the directory above has been answered already, so it shows
  // its word even with a known size.
  if (Rec->IsDir && !(Rec->Flags & kFrSizeKnown)) return GetString(kSubDirText);
  return FormatSizeField(Value, Width - 1, nullptr, kSizePanel);
}

// ---- descriptions ---------------------------------------------------------

struct TDescLine {
  std::string Key;  // the line without its leading quote, lower case
  std::string Raw;
  int32_t LineNo = 0;
};

// The entry lines of a description file sorted by key; of equal keys the
// first line stays.
std::vector<TDescLine> ReadDescLines(std::string_view FileName) {
  std::vector<TDescLine> lines;
  TBufferedFileReader* r = TBufferedFileReader::New(FileName, 0);
  // A file that cannot be opened gives an empty list, and its error is cleared so that it does not
  // look like a failure of the directory reading.
  if (!r) {
    ClearIOErrors();
    return lines;
  }
  std::string line;
  int32_t no = 0;
  while (!r->Eof()) {
    r->ReadLnAnsi(line);
    ++no;
    // Skipped lines have been counted already, so LineNo remains the line's real number in the
    // file, starting at 1.
    if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
    const std::string_view key = line[0] == '"' ? std::string_view(line).substr(1) : std::string_view(line);
    lines.push_back({LoStrAnsi(key), line, no});
  }
  FreeObject(r);
  // The sort must be stable: equal keys stay in file order, and the unique step below then keeps
  // the earliest.
  std::stable_sort(lines.begin(), lines.end(), [](const TDescLine& A, const TDescLine& B) { return A.Key < B.Key; });
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const TDescLine& A, const TDescLine& B) { return A.Key == B.Key; }),
              lines.end());
  return lines;
}

bool IsDescSeparator(char C) { return C == '\t' || C == ' ' || C == '"'; }

// The line that describes Name (lower case): a key that is Name followed
// by a tab, a blank or a quote, Name itself, or a key that Name holds
// followed there by one; of several, the first line of the file.
const TDescLine* FindDescLine(const std::vector<TDescLine>& Lines, std::string_view Name) {
  // Two searches feed one choice, the lowest line number. Whole lines are the keys, so several
  // different lines can describe the same name.
  const TDescLine* best = nullptr;
  const auto consider = [&best](const TDescLine& L) {
    if (!best || L.LineNo < best->LineNo) best = &L;
  };
  const auto byKey = [](const TDescLine& L, std::string_view K) { return std::string_view(L.Key) < K; };
  // In sorted order the keys that begin with Name stand together from this point on. For "a b.txt"
  // the key "a b.txt notes" matches by its blank, while "a b.txt2" does not.
  auto it = std::lower_bound(Lines.begin(), Lines.end(), Name, byKey);
  for (; it != Lines.end() && std::string_view(it->Key).starts_with(Name); ++it)
    if (it->Key.size() == Name.size() || IsDescSeparator(it->Key[Name.size()])) consider(*it);
  // The other direction: for the name "read me.txt" a line holding just "read" counts, because a
  // blank follows that part of the name.
  for (std::size_t i = 1; i < Name.size(); ++i) {
    if (!IsDescSeparator(Name[i])) continue;
    const std::string_view prefix = Name.substr(0, i);
    auto p = std::lower_bound(Lines.begin(), Lines.end(), prefix, byKey);
    if (p != Lines.end() && p->Key == prefix) consider(*p);
  }
  return best;
}

// The description text of a line for a name of NameLen characters.
std::string DescText(std::string_view Raw, std::size_t NameLen) {
  if (!Raw.empty() && Raw[0] == '"') Raw.remove_prefix(1);
  // From a line of "a b.txt" in quotes followed by Notes, with NameLen 7, the quotes and the name
  // go and "Notes" remains. A line that is only the beginning of the name is shorter than NameLen,
  // so it gives an empty text.
  Raw.remove_prefix(std::min(NameLen, Raw.size()));
  if (!Raw.empty() && Raw[0] == '"') Raw.remove_prefix(1);
  return std::string(TrimView(Raw));
}

}  // namespace

// Call it only when no file record that still uses its directory text is left. The set is emptied
// right after the texts are freed, because a later lookup would read them.
void DoneDriveTexts() {
  for (PString p : DirTexts()) DisposeStr(p);
  DirTexts().clear();
}

// ---- construction and the stored form ---------------------------------------

TDrive::TDrive(uint8_t DriveNo, TFilePanel* AOwner, uint8_t AViewMode) {
  // Set before SetViewMode, which asks the owner for its width in mode 10.
  Owner = AOwner;
  SetViewMode(AViewMode ? AViewMode : 1);
  ClearIOErrors();
  LfnGetDir(DriveNo, Dir);
  Kind = kDriveKindDisk;
}

void TDrive::Done(bool Free) {
  // Previous is owned, so a whole chain of replaced drives is freed along with this one.
  FreeAndClear(Previous);
  TBaseObject::Done(Free);
}

namespace {

// The stored layout: the name (41 bytes), the letters (28), the case
// modes, the date format, the flags (4), the place of each column kind
// (27) and the width at each place (27).
constexpr char kStoredColumnKinds[] = "NSDTECRPIAUMQXFGHV\0KJW\0\0BZ@";
// The parts add up to it: 41 + 28 + 1 + 1 + 4 + 27 + 27 = 129. The fixed offsets in StoreLayout
// and LoadLayout rest on these sizes.
constexpr int kStoredLayoutSize = 129;

void StoreLayout(TStream& S, const TPanelViewMode& L) {
  uint8_t b[kStoredLayoutSize] = {};
  b[0] = static_cast<uint8_t>(L.Title.size());
  std::memcpy(b + 1, L.Title.data(), L.Title.size());
  b[41] = static_cast<uint8_t>(L.Letters.size());
  std::memcpy(b + 42, L.Letters.data(), L.Letters.size());
  b[69] = L.Flags1;
  b[70] = L.Flags2;
  // A kind that the layout lacks stores 0, the same as one at the first place. LoadLayout does not
  // read this table; it takes the order from the letters.
  for (int i = 0; i < 4; ++i) b[71 + i] = static_cast<uint8_t>(L.Value >> (8 * i));
  for (int k = 0; k < 27; ++k) {
    const char c = kStoredColumnKinds[k];
    const std::size_t at = c ? L.Letters.view().find(c) : std::string_view::npos;
    if (at != std::string_view::npos) b[75 + k] = static_cast<uint8_t>(at);
  }
  std::memcpy(b + 102, L.Widths, 27);
  S.Write(b, sizeof b);
}

void LoadLayout(TStream& S, TPanelViewMode& L) {
  uint8_t b[kStoredLayoutSize] = {};
  S.Read(b, sizeof b);
  L = TPanelViewMode();
  // The stored length bytes are capped at 40 and 27, so a damaged one cannot reach into the next
  // part of the buffer.
  L.Title = std::string_view(reinterpret_cast<const char*>(b + 1), std::min<uint8_t>(b[0], 40));
  L.Letters = std::string_view(reinterpret_cast<const char*>(b + 42), std::min<uint8_t>(b[41], 27));
  L.Flags1 = b[69];
  L.Flags2 = b[70];
  for (int i = 0; i < 4; ++i) L.Value |= static_cast<uint32_t>(b[71 + i]) << (8 * i);
  std::memcpy(L.Widths, b + 102, 27);
  // Runs last, when letters, flags and widths are all in place.
  ParseColumnLayout(L);
}

}  // namespace

void TDrive::Load(TStream& S) {
  TBaseObject::Load(S);
  // The order of the reads has to mirror Store exactly. Owner is not among them, so it must be set
  // by whoever puts the drive on a panel.
  Previous = S.GetAs<TDrive>();
  Dir = S.ReadString();
  LoadLayout(S, Layout);
  ViewMode = S.ReadNum<uint8_t>();
  Kind = S.ReadNum<int32_t>();
  UseLongNames = S.ReadNum<uint8_t>() ? 1 : 0;
}

void TDrive::Store(TStream& S) {
  TBaseObject::Store(S);
  S.Put(Previous);
  S.WriteString(Dir.view());
  StoreLayout(S, Layout);
  S.WriteNum<uint8_t>(ViewMode);
  S.WriteNum<int32_t>(Kind);
  S.WriteNum<uint8_t>(UseLongNames);
}

// ---- directories ----------------------------------------------------------

void TDrive::ReleaseTemp() {
  if (Previous) Previous->ReleaseTemp();
}

void TDrive::SetDir(std::string_view S) {
  const String old = Dir;
  // The old directory goes along as the one to fall back on. An empty answer leaves Dir as it was.
  const String d = GetValidDirectory(S, old.view());
  if (!d.empty()) Dir = d;
}

void TDrive::GetDir(String& S) { S = Dir; }

PString TDrive::SharedDir() { return SharedDirText(Dir.view()); }

void TDrive::GetRealDir(String& S) { GetDir(S); }

void TDrive::Reopen(std::string_view S) {
  if (Previous) Previous->Reopen(S);
}

bool TDrive::HandlesDirUp() { return false; }

// Goes up by cutting the last part of the path: "C:\A\B" gives "C:\A". At a root, or when the
// parent does not exist, Dir and LeftName both stay unchanged.
void TDrive::DirUp(String& LeftName) {
  String parent = Dir;
  DelBackslash(parent);
  const std::size_t cut = parent.view().find_last_of("\\/");
  if (cut == std::string_view::npos || IsRootDir(Dir.view())) return;
  parent = parent.view().substr(0, cut);
  // The parent of "C:\A" is cut to "C:", which would mean the current directory of that drive and
  // not its root.
  if (parent.size() == 2 && parent[1] == ':') parent.push_back('\\');
  ClearIOErrors();
  if (!DirectoryExists(parent.view())) return;
  Dir = parent;
  LeftName.clear();
}

void TDrive::GoToRoot() {
  String root;
  RootOfPath(Dir.view(), root);
  AddBackslash(root);
  SetDir(root.view());
}

// Repeats until a directory can be entered or a fallback is taken, then returns it and leaves it
// in Dir. Only disk drives are tested; another kind answers with its directory at once.
String TDrive::CheckDriveReady() {
  if (Kind != kDriveKindDisk) {
    String d;
    GetDir(d);
    return d;
  }
  String saved;
  // The test below really changes the process's directory, so the old one is kept here and set
  // again at the end.
  LfnGetDir(0, saved);
  ClearIOErrors();
  const bool quiet = SysErrQuietAbort;
  SysErrQuietAbort = true;
  const auto enterable = [](std::string_view D) {
    ClearIOErrors();
    // Cleared before and after the attempt, so an earlier abort does not spoil the answer and this
    // one does not leak out.
    UserAbort = false;
    LfnChDir(D);
    const bool ok = IoError == 0 && !UserAbort;
    ClearIOErrors();
    UserAbort = false;
    return ok;
  };
  while (!enterable(Dir.view())) {
    String root;
    RootOfPath(Dir.view(), root);
    AddBackslash(root);
    if (root.size() == 3 && enterable(root.view())) {
      // The drive is there: the nearest directory above that can be read.
      const String d = GetValidDirectory(Dir.view(), root.view());
      Dir = d.empty() ? root : d;
      break;
    }
    TDriveLetterData data{String(1, Dir.empty() ? 'C' : UpCaseChar(Dir[0])) + ":"};
    // The earlier setting applies while the dialog is open; the probing goes on in quiet mode
    // afterwards.
    SysErrQuietAbort = quiet;
    const uint32_t answer = ExecResourceDialogApp(kDriveLetterDialog, &data);
    SysErrQuietAbort = true;
    if (answer != cmOK || data.Drive.empty()) {
      // No drive chosen (or the dialog cannot be had): the last readable
      // directory, else C:\.
      const String d = GetValidDirectory(saved.view(), "C:\\");
      Dir = d.empty() ? String("C:\\") : d;
      break;
    }
    const char letter = UpCaseChar(data.Drive[0]);
    // With an unusable letter Dir is unchanged, so the loop fails again and the dialog comes back.
    if (letter < 'A' || letter > 'Z' || !DriveValid(letter)) continue;
    // Choosing the same letter keeps the full directory, so it is tried again as it stands;
    // another letter starts at that drive's root.
    if (Dir.empty() || letter != UpCaseChar(Dir[0])) Dir = std::string{letter, ':', '\\'};
  }
  SysErrQuietAbort = quiet;
  if (!saved.empty()) LfnChDir(saved.view());
  ClearIOErrors();
  return Dir;
}

bool TDrive::ShowsDir(std::string_view S) {
  String d;
  GetRealDir(d);
  return d.view() == S;
}

char TDrive::GetDriveLetter() {
  String d;
  GetRealDir(d);
  return d.empty() ? '\0' : UpCaseChar(d[0]);
}

bool TDrive::Contains(std::string_view Path, bool IsDir) {
  if (!IsDir) {
    // Files are asked for on drives that list files of many directories;
    // a directory drive answers no.
    LogWrite("TDrive.Contains(): Todo File");
    return false;
  }
  String p = Path;
  TrimPathSlashes(p, false);
  const String d = Dir;
  // Asks whether the drive's own directory lies in Path, so a Path longer than Dir cannot hold it.
  if (p.empty() || p.size() > d.size()) return false;
  if (UpStr(p.view()) != UpStr(d.view().substr(0, p.size()))) return false;
  // Dir is Path itself or lies below it, never beside it (C:\FOO is not in
  // C:\FOOBAR).
  if (d.size() == p.size()) return true;
  const char next = d[p.size()];
  // The last two tests serve a Path that ends in a slash: with "C:\" and Dir "C:\FOO" the next
  // character is F, yet the answer is yes.
  return next == '\\' || next == '/' || p.view().back() == '\\' || p.view().back() == '/';
}

// ---- reading ----------------------------------------------------------------

TFileCollection* TDrive::ReadDirectory(uint8_t SortMode, uint16_t Options, const TPanelFilter& Filter,
                                       String& FreeText, int64_t& TotalSize, int32_t& FileCount,
                                       int32_t& DirCount) {
  // Builds the list in one pass over the search, then adds the entry for the directory above, the
  // descriptions and the order. The caller owns the collection returned; the counts cover only the
  // entries that passed the filter.
  ClearIOErrors();
  TotalSize = 0;
  FileCount = DirCount = 0;
  DescFile.clear();
  FreeText.clear();
  // First bytes and disk space are remembered for one reading of the directory, so a new reading
  // shows fresh values.
  FirstBytes_.clear();
  Spaces_.clear();
  NameColumnWidth = static_cast<uint8_t>(std::clamp(NameWidth(Layout), 0, 255));

  auto* c = new TFileCollection(16, 32);
  c->Panel = Owner;
  c->SortMode = SortMode;
  c->Duplicates = 1;
  AllFilesSize = 0;

  const PString dirText = SharedDir();
  os::PathSpace space;
  // If the space cannot be queried the unit is 0 and the listing goes on.
  const uint32_t unit = os::QueryPathSpace(Dir.view(), space) == 0 ? space.Unit : 0;
  const std::string_view mask = Filter.FilterMask.view();
  const bool allNames = mask.empty() || mask == "*.*";
  const auto required = static_cast<uint16_t>(Filter.FilterAttr & 0xFF);
  bool treeSizes = (Options & 1) != 0;
  bool sawUpDir = false;

  LfnSearchRec sr;
  LfnSearchFirst(MakePath(Dir.view(), "*.*").view(), faAnyFile, sr);
  for (; SearchError == 0 && !UserAbort; LfnSearchNext(sr)) {
    const uint16_t attr = sr.Attr & 0x3F;
    const bool isDir = (attr & faDirectory) != 0;
    const bool upDir = (sr.Attr & faDotDotEntry) != 0;
    // Summed before any filter, hidden files included: this is the 100% of the share column, while
    // TotalSize covers only the files listed.
    if (!isDir) AllFilesSize += sr.Size64;
    if ((sr.Attr & faDotEntry) || (attr & faVolumeID)) continue;
    // Leaves sawUpDir false in a root, where the entry may still be added after the loop.
    if (upDir && IsRootDir(Dir.view())) continue;
    // This filter applies to directories as well; the date, size and name filters below leave them
    // alone.
    if ((attr & required) != required) continue;
    if (!upDir && HideHiddenFiles && (attr & faHidden)) continue;
    if (!isDir) {
      if (Filter.FilterDateFrom && sr.Time < Filter.FilterDateFrom) continue;
      if (Filter.FilterDateTo && sr.Time > Filter.FilterDateTo) continue;
      if (Filter.FilterSizeFrom > 0 && sr.Size64 < Filter.FilterSizeFrom) continue;
      // An upper limit of -1 lets only empty files pass, 0 sets no limit, and a positive one
      // includes files of exactly that size.
      if (Filter.FilterSizeTo == -1 ? sr.Size64 != 0 : Filter.FilterSizeTo > 0 && sr.Size64 > Filter.FilterSizeTo)
        continue;
      if (!allNames && !MatchMaskSet(sr.Name.view(), mask)) continue;
    }
    TFileRec* r = NewFileRec(sr.Name.view(), unit, sr.Size64, sr.Time, sr.AccessTime, sr.CreationTime, attr,
                             dirText, sr.Name.view(), Layout, UseLongNames != 0);
    if (!isDir) {
      TotalSize += sr.Size64;
      ++FileCount;
    } else if (!upDir) {
      ++DirCount;
    }
    if (upDir) sawUpDir = true;
    if (isDir && treeSizes) {
      int64_t size = 0;
      const String path = upDir ? Dir : MakePath(Dir.view(), sr.Name.view());
      // The first directory the cache does not know ends the asking for this reading. Sizes
      // already entered stay.
      if (PanelsSeams.Later.TreeCacheSize(path.view(), size)) {
        r->Size = r->PackedSize = size;
        r->Flags |= kFrSizeKnown;
      } else {
        treeSizes = false;
      }
    }
    c->Append(r);
  }
  LfnSearchClose(sr);
  // A search that ran out of entries is no error.
  if (SearchError == 18 || SearchError == kSearchRepeats) SearchError = 0;
  if (SearchError) IoErrorFlag = 1;

  // Supplies the entry for the directory above when the search gave none: below a root in any
  // case, in a root only with option 0x08.
  if ((!IsRootDir(Dir.view()) || (FileManagerSetup.Options2 & 0x08)) && !sawUpDir) {
    TFileRec* up = NewFileRec("..", 0, 0, 0, 0, 0, kFaDirectory | kFaUpDir, dirText, "..", Layout, false);
    int64_t size = 0;
    if (treeSizes && PanelsSeams.Later.TreeCacheSize(Dir.view(), size)) {
      up->Size = up->PackedSize = size;
      up->Flags |= kFrSizeKnown;
    }
    c->Append(up);
  }

  // The description file is read only in these cases, and before the sorting, so that the records
  // carry their texts when they are compared.
  if (Layout.Letters.view().find('E') != std::string_view::npos || (Options & kPoDirsFirstReversed) ||
      SortMode == 6)
    AttachDescriptions(c);

  if (Options & 0x10) GetFreeSpaceText(FreeText);

  // Collected first, ordered once.
  if (SortMode == 10) {
    // Mode 10 keeps the order of the search, or turns it round. The partition then moves the entry
    // for the directory above to the front without disturbing the rest: a, b, .. reversed becomes
    // .., b, a.
    if (Owner && PanelSortContext && (PanelSortContext(Owner).Options & kPoReverse))
      std::reverse(c->Items, c->Items + c->Count);
    std::stable_partition(c->Items, c->Items + c->Count,
                          [](void* P) { return static_cast<TFileRec*>(P)->IsUpDir != 0; });
  } else if (SortMode != 255) {
    SortCollection(c);
  }
  return c;
}

void TDrive::AttachDescriptions(TFileCollection* C) {
  const String file = FindDescriptionFile(Dir.view());
  if (file.empty()) return;
  const std::vector<TDescLine> lines = ReadDescLines(file.view());
  // Noted even when the file holds no entry lines, so DescFile tells that a description file
  // exists.
  DescFile = file;
  if (lines.empty()) return;
  for (int32_t i = 0; i < C->Count; ++i) {
    TFileRec* r = C->Rec(i);
    // A record may own a description from an earlier pass. It is freed before the pointer is
    // cleared, and the flag goes with it so that it is not freed twice.
    if (r->Flags & kFrOwnsDesc) DisposeDescItem(r->Desc);
    r->Desc = nullptr;
    r->Flags &= static_cast<uint8_t>(~kFrOwnsDesc);
    if (r->IsUpDir) continue;
    const std::string name = LoStrAnsi(r->NameText());
    const TDescLine* l = FindDescLine(lines, name);
    if (!l) continue;
    r->Desc = new TDescItem{NewStr(file.view()), NewStr(DescText(l->Raw, name.size())), l->LineNo};
    r->Flags |= kFrOwnsDesc;
  }
}

// ---- file lines and the header ------------------------------------------------

std::string TDrive::FirstBytes(const TFileRec* Rec, std::size_t Count) {
  const std::string path(FileRecPath(Rec).view());
  auto it = FirstBytes_.find(path);
  // The text is kept under the path, so drawing the line again does not open the file again. A
  // file that cannot be read is kept as empty and not retried until the next reading.
  if (it == FirstBytes_.end()) {
    std::string bytes;
    os::FileHandle h = os::kNoHandle;
    if (os::OpenFile(path, os::kModeOpenReadShared, h) == 0) {
      bytes.resize(kFirstBytesLimit);
      std::size_t got = 0;
      if (os::ReadFile(h, bytes.data(), bytes.size(), got) != 0) got = 0;
      bytes.resize(got);
      os::CloseFile(h);
    }
    it = FirstBytes_.emplace(path, std::move(bytes)).first;
  }
  return it->second.substr(0, Count);
}

std::pair<int64_t, int64_t> TDrive::SpaceOf(const TFileRec* Rec) {
  // A directory is asked about by its own path, since another volume may be mounted there. Files
  // and the entry for the directory above use the directory they are listed in.
  const std::string path(Rec->IsDir && !Rec->IsUpDir ? FileRecPath(Rec).view() : Rec->DirText());
  auto it = Spaces_.find(path);
  if (it == Spaces_.end()) {
    os::PathSpace s;
    if (os::QueryPathSpace(path, s) != 0) s = {};
    it = Spaces_.emplace(path, std::make_pair(s.Total, s.Free)).first;
  }
  return it->second;
}

namespace {

struct TLineText {
  std::string Text;
  int32_t AgeStart = -1, AgeWidth = 0, AgeClass = 0;
};

}  // namespace

// Builds the line column by column, each padded to its full width so that the next one starts
// where the other column walks expect it.
std::string TDrive::FileLineText(const TFileRec* Rec, const TPanelViewMode& Mode) {
  if (!Rec) return {};
  std::string line;
  const std::string_view letters = Mode.Letters.view();
  for (std::size_t place = 0; place < letters.size(); ++place) {
    const char col = letters[place];
    if (!ShowsColumn(col, Kind)) continue;
    const int32_t w = ColumnWidthAt(Mode, place);
    if (w <= 0) continue;
    switch (col) {
      case 'N': {
        std::string_view n = PStrView(Rec->Shown);
        if (n.empty()) n = Rec->NameText();
        if (n.empty()) n = "Error!";
        PutFitted(line, n, w);
        break;
      }
      case 'S':
        PutRight(line, SizeText(Rec, Rec->Size, w).view(), w);
        break;
      case 'W':
        PutRight(line, SizeText(Rec, Rec->AllocSize, w).view(), w);
        break;
      case 'D':
        PutFitted(line, LongDateTime(Rec->WriteTime, Mode.Flags2).view(), w);
        break;
      case 'T': {
        const String dt = LongDateTime(Rec->WriteTime, Mode.Flags2);
        const std::size_t from = (Mode.Flags2 & 4) ? 11 : 9;
        // The minimum matters: a start beyond the end of the text would make substr throw.
        PutFitted(line, dt.view().substr(std::min(from, dt.size())), w);
        break;
      }
      case 'K':
        // The creation and access columns use fixed format flags, so the layout's date format does
        // not affect them.
        PutFitted(line, LongDateTime(Rec->CreationTime, 0x0F).view(), w);
        break;
      case 'J':
        PutFitted(line, LongDateTime(Rec->AccessTime, 0x0F).view(), w);
        break;
      case 'E':
        PutFitted(line, Rec->Desc ? PStrView(Rec->Desc->Text) : std::string_view(), w);
        break;
      case 'C':
        PutFitted(line, {}, w);
        break;
      case 'R': {
        std::string pct;
        if (Kind == kDriveKindDisk && !Rec->IsDir) {
          // Equality is tested first, which also covers an empty file in a directory whose files
          // are all empty, where the division has no meaning. Otherwise 250 of 1000 bytes gives
          // "25.00%".
          if (Rec->Size == AllFilesSize) {
            pct = "100%";
          } else if (AllFilesSize > 0) {
            char b[32];
            std::snprintf(b, sizeof b, "%.2f%%", static_cast<double>(Rec->Size) * 100.0 / static_cast<double>(AllFilesSize));
            pct = b;
          }
        }
        PutRight(line, pct, w);
        break;
      }
      case 'P':
        PutFitted(line, Kind == kDriveKindTape || Kind == kDriveKindArchive ? Rec->DirText() : std::string_view(), w);
        break;
      case 'X':
        PutFitted(line, AttrText(Rec), w);
        break;
      case '@': {
        const TDateTimeParts t = UnpackTime(Rec->WriteTime);
        const int64_t age = NowRoughSeconds() - RoughSeconds(t.Day, t.Month, t.Year, t.Hour, t.Min, t.Sec);
        PutRight(line, FormatDuration(age).view(), w);
        break;
      }
      case 'B':
      case 'Z': {
        const auto [total, free] = SpaceOf(Rec);
        PutRight(line, FormatSize9(col == 'B' ? free : total).view(), w);
        break;
      }
      case 'H': {
        std::string hex;
        if (!Rec->IsDir) {
          // Each byte takes two digits and a blank, so a column of width 24 asks for 8 bytes.
          for (const char b : FirstBytes(Rec, static_cast<std::size_t>(w / 3))) {
            hex += HexByte(static_cast<uint8_t>(b)).view();
            hex.push_back(' ');
          }
        }
        PutFitted(line, hex, w);
        break;
      }
      case 'V': {
        std::string text;
        if (!Rec->IsDir) text = FirstBytes(Rec, static_cast<std::size_t>(w - 1));
        std::replace(text.begin(), text.end(), '\0', ' ');
        PutFitted(line, text, w);
        break;
      }
      default:  // 'O'
        PutFitted(line, {}, w);
        break;
    }
  }
  // Drops the last cell, which belongs to the divider after the last column.
  if (!line.empty()) line.pop_back();
  return line;
}

void TDrive::FormatFileLine(TDrawBuffer& Buf, int32_t X, const TFileRec* Rec, uint8_t Attr,
                            const TPanelViewMode& Mode) {
  if (!Rec || X < 0 || X >= Buf.Width()) return;
  std::string text = FileLineText(Rec, Mode);
  const auto room = static_cast<std::size_t>(Buf.Width() - X);
  if (text.size() > room) text.resize(room);
  MoveStr(Buf.Data() + X, text, Attr);
  // The age column in the colour of its class.
  const std::string_view letters = Mode.Letters.view();
  // Walks the columns a second time to find where the age column begins; at has to grow by the
  // same widths that FileLineText used.
  int32_t at = 0;
  for (std::size_t place = 0; place < letters.size(); ++place) {
    if (!ShowsColumn(letters[place], Kind)) continue;
    const int32_t w = std::max(ColumnWidthAt(Mode, place), 0);
    if (letters[place] == '@' && w > 1) {
      const TDateTimeParts t = UnpackTime(Rec->WriteTime);
      const int64_t age = NowRoughSeconds() - RoughSeconds(t.Day, t.Month, t.Year, t.Hour, t.Min, t.Sec);
      const uint8_t color = PanelAccess.PaletteColor(Owner, kAgePaletteBase + AgeClass(age));
      // Stops one cell short of the column's end to leave the divider alone. The character in the
      // low byte stays and only the colour is replaced; a colour of 0 leaves the line's own.
      for (int32_t i = at; color && i < at + w - 1 && X + i < Buf.Width(); ++i)
        Buf[X + i] = static_cast<TDrawCell>((Buf[X + i] & 0xFF) | (color << 8));
    }
    at += w;
  }
}

void TDrive::ColorColumnDividers(TDrawBuffer& Buf, int32_t X, int32_t MaxX, TDrawCell NameCell,
                                 TDrawCell DividerCell, int32_t Start, const TPanelViewMode&) {
  const std::string_view letters = Layout.Letters.view();
  // Start is how far the line is scrolled to the left. With widths 13 and 10 the dividers lie at
  // cells 12 and 22; with Start 5 they lie at 7 and 17.
  int32_t pos = -Start;
  for (std::size_t place = 0; place < letters.size(); ++place) {
    if (!ShowsColumn(letters[place], Kind)) continue;
    const int32_t w = ColumnWidthAt(Layout, place);
    if (w <= 0) continue;
    pos += w;
    const int32_t cell = pos - 1;
    // A negative MaxX sets no right limit; the buffer's own width is respected either way.
    if (cell < 0 || (MaxX >= 0 && cell >= MaxX) || X + cell < 0 || X + cell >= Buf.Width()) continue;
    const TDrawCell from = letters[place] == 'N' ? NameCell : DividerCell;
    // Keeps the top four bits of the cell, its background, so a cursor bar or selection shows
    // through. Character and foreground come from the divider cell.
    Buf[X + cell] = static_cast<TDrawCell>((Buf[X + cell] & 0xF000) | (from & 0x0FFF));
  }
}

// Counts the divider cell of the last column too, so the result is one more than the length of
// FileLineText's line.
int32_t TDrive::CalcLineWidth() {
  int32_t width = 0;
  const std::string_view letters = Layout.Letters.view();
  for (std::size_t place = 0; place < letters.size(); ++place)
    if (ShowsColumn(letters[place], Kind)) width += std::max(ColumnWidthAt(Layout, place), 0);
  return width;
}

void TDrive::MakeColumnHeader(String& S, int32_t) {
  std::string h;
  const std::string_view letters = Layout.Letters.view();
  for (std::size_t place = 0; place < letters.size(); ++place) {
    const char col = letters[place];
    if (!ShowsColumn(col, Kind)) continue;
    const int32_t w = ColumnWidthAt(Layout, place);
    if (w <= 0) continue;
    String title;
    switch (col) {
      case 'N': title = GetString(kNameHeaderText); break;
      case 'S':
        title = GetString(Kind == kDriveKindTape || Kind == kDriveKindArchive ? kOriginalHeaderText : kSizeHeaderText);
        break;
      case 'D': title = GetString(kDateHeaderText); break;
      case 'T': title = GetString(kTimeHeaderText); break;
      case 'K': title = GetString(kCreatedHeaderText); break;
      case 'J': title = GetString(kAccessedHeaderText); break;
      case 'E': title = GetString(kDescHeaderText); break;
      case 'C':
        if (Kind == kDriveKindArchive) title = GetString(kPackedHeaderText);
        break;
      case 'R': title = GetString(kShareHeaderText); break;
      case 'P': title = GetString(kPathHeaderText); break;
      case 'X': title = GetString(kAttrHeaderText); break;
      case '@': title = GetString(kAgeHeaderText); break;
      case 'B': title = GetString(kDiskFreeHeaderText); break;
      case 'Z': title = GetString(kDiskTotalHeaderText); break;
      case 'H': title = "Hex"; break;
      case 'V': title = "View"; break;
      case 'O': title = "Onwer"; break;
      default: break;
    }
    const auto inner = static_cast<std::size_t>(w - 1);
    std::string_view t = title.view().substr(0, std::min(title.size(), inner));
    // Centres the title, with an odd blank going to the right: "Size" in width 10 has 9 cells
    // inside, 2 blanks before it and 3 after.
    const std::size_t left = (inner - t.size()) / 2;
    std::string cell(left, ' ');
    cell += t;
    cell.append(inner - cell.size(), ' ');
    // The text in the header's colour, the divider in the dividers'.
    h += cell;
    h += '~';
    h += kColumnDividerChar;
    h += '~';
  }
  S = h;
}

void TDrive::PutName(const TFileRec* Rec, TDrawBuffer& Buf, uint8_t Attr) {
  if (!Rec || !Owner) return;
  std::string_view n = Rec->NameText();
  n = n.substr(0, static_cast<std::size_t>(std::max(Buf.Width(), 0)));
  MoveStr(Buf.Data(), n, Attr);
}

void TDrive::GetDisplayName(const TFileRec* Rec, String& S) {
  if (Rec && Owner) S = Rec->NameText();
}

std::string TDrive::AttrText(const TFileRec* Rec) {
  if (!Rec) return "?";
  static constexpr char kLetters[] = "RHSWDA";
  std::string s(6, '-');
  // Bit and letter share an index, so attributes of 0x21 read "R----A".
  for (int i = 0; i < 6; ++i)
    if (Rec->Attr & (1u << i)) s[static_cast<std::size_t>(i)] = kLetters[i];
  return s;
}

std::string TDrive::ExtraText(const TFileRec* Rec) { return Rec ? std::string() : std::string("?"); }

// ---- actions ------------------------------------------------------------------

void TDrive::CopyFilesFrom(TFileCollection* Files, TFilePanel* SourcePanel, bool Move) {
  // When CanModify answers false the request ends here without a message.
  if (CanModify()) PanelsSeams.FileOps.CopyFiles(Files, SourcePanel, Move, 0);
}

void TDrive::CopyFilesInto(TFileCollection* Files, TFilePanel* SourcePanel, bool Move) {
  PanelsSeams.FileOps.CopyFiles(Files, SourcePanel, Move, 0);
}

void TDrive::EraseFiles(TFileCollection* Files, bool) {
  if (CanModify()) PanelsSeams.FileOps.EraseFiles(Files);
}

void TDrive::UseFile(TFileRec* Rec, uint16_t Command) {
  if (!Rec || !Framework.Application) return;
  String path = MakePath(Dir.view(), Rec->NameText());
  // The receiver gets the address of a local string, so it must copy the path if it needs it after
  // the call.
  Message(Framework.Application, evCommand, Command, &path);
}

// The qualified call runs this class's UseFile even in a drive class that has its own.
void TDrive::UseFileAsIs(TFileRec* Rec, uint16_t Command) { TDrive::UseFile(Rec, Command); }

void TDrive::GetFreeSpaceText(String& S) {
  os::PathSpace s;
  S = os::QueryPathSpace(Dir.view(), s) == 0 ? FormatSize9(s.Free) : String();
}

bool TDrive::CanModify() { return true; }
uint16_t TDrive::GetHelpCtx() { return 1100; }
void TDrive::HandleCommand(uint16_t, void*) {}

// Takes "X:" and the cd command, and answers false for any other line so that the caller can deal
// with it.
bool TDrive::HandleCommandLine(std::string_view Line) {
  const std::string_view line = TrimView(Line);
  if (line.size() == 2 && line[1] == ':') {
    // "d:" is sent as "D:", and "*:" stands for "TEMP:". The answer tells whether a view on the
    // desktop took the message.
    String target = line[0] == '*' ? String("TEMP:") : String(std::string{UpCaseChar(line[0]), ':'});
    return Framework.Desktop && Message(Framework.Desktop, evCommand, cmPanelGoToDrive, &target) != nullptr;
  }
  // "cd work" and "cd\work" pass; "cd.." and a bare "cd" do not.
  if (line.size() < 3 || UpCaseChar(line[0]) != 'C' || UpCaseChar(line[1]) != 'D' ||
      (line[2] != ' ' && line[2] != '\\'))
    return false;
  std::string rest(TrimView(line.substr(2)));
  rest = UnquoteAnsi(rest);
  if (rest.empty()) return false;
  String target = rest;
  if (rest[0] == '/') {
    // A host path, on the drive that maps it.
    std::string program;
    if (os::HostToProgramPath(os::CommandTextToHost(rest), program) != 0) return false;
    target = program;
  }
  // A panel gets the first chance to go there. Only when none takes the broadcast is the process's
  // own directory changed, and the desktop is then told in either case.
  if (Framework.Desktop && Message(Framework.Desktop, evBroadcast, cmPanelChangeDir, &target)) return true;
  ClearIOErrors();
  LfnChDir(target.view());
  // Read before ClearIOErrors wipes the result.
  const bool ok = IoError == 0;
  ClearIOErrors();
  if (Framework.Desktop) Message(Framework.Desktop, evCommand, cmActiveDirChanged, nullptr);
  return ok;
}

void TDrive::GetInfoLines(TDirInfoRec& Info) {
  if (!Owner) return;
  const TPanelAccess::TCounts n = PanelAccess.Counts(Owner);
  Info.Title = GetString(kInfoTitleText) + ":";
  Info.Dir = n.Dir;
  // After a failed reading only the title and the directory are filled in, and the remaining
  // fields stay as the caller passed them.
  if (IoError || IoErrorFlag) return;
  // A line of Width cells: Left, then Right at its end.
  const auto aligned = [&Info](std::string_view Left, std::string_view Right) {
    // Tildes switch the colour and take no cell, so they are left out of the count.
    const auto shown = [](std::string_view S) { return static_cast<int32_t>(S.size() - std::count(S.begin(), S.end(), '~')); };
    std::string s(Left);
    // In a width of 30, "~3~ files" shows 7 characters and "~120~ bytes" shows 9, which leaves a
    // gap of 14. Texts that are too long still get one blank between them.
    const int32_t gap = Info.Width - shown(Left) - shown(Right);
    s.append(static_cast<std::size_t>(std::max(gap, 1)), ' ');
    s += Right;
    return String(s);
  };
  if (n.FileCount == 0) {
    Info.Files1 = GetString(kNoFilesText);
  } else {
    const String left = "~" + IntToStr(n.FileCount) + "~ " +
                        GetString(n.FileCount == 1 ? kOneFileText : kFilesText) + " " + GetString(kFilesWithText);
    const String right = "~" + FormatSizeField(n.TotalSize, 15, nullptr, kSizeHeader) + "~ " +
                         GetString(n.TotalSize == 1 ? kOneByteText : kBytesText);
    Info.Files1 = aligned(left.view(), right.view());
  }
  Info.Files2 = n.DirCount == 0 ? GetString(kNoDirsText)
                                : IntToStr(n.DirCount) + " " + GetString(n.DirCount == 1 ? kOneDirText : kDirsText);
  String root;
  RootOfPath(Dir.view(), root);
  // The number already has its own pair of tildes; further ones from the language text would
  // switch the colour in the wrong place.
  const auto untilded = [](String S) {
    std::string t(S.view());
    std::erase(t, '~');
    return t;
  };
  os::PathSpace space;
  if (os::QueryPathSpace(Dir.view(), space) == 0) {
    Info.Total = aligned({}, ("~" + FormatSize9(space.Total) + "~" + untilded(GetString(kTotalOnText)) + root.view()));
    Info.Free = aligned({}, ("~" + FormatSize9(space.Free) + "~" + untilded(GetString(kFreeOnText)) + root.view()));
  }
  // The volume as the drive map knows it.
  const char letter = GetDriveLetter();
  std::string fs;
  // A drive number of 0 skips the label and the serial number, and the file system's name stays
  // empty.
  if (const int drive = DriveNumberOf(letter)) {
    Info.Label = GetString(kLabelText) + VolumeLabel(letter);
    Info.Serial = GetString(kSerialText) + VolumeSerial(letter);
    os::QueryFsAttach(drive, fs);
  }
  Info.Volume2 = GetString(kFileSystemText) + fs;
  Info.Lines.clear();
  Info.MaxLen = 0;
  // The index of the last line, so a directory without such lines gives -1.
  Info.LastLine = PanelsSeams.Later.DirInfoLines(Dir.view()) - 1;
  Info.InfoFile.clear();
}

void TDrive::MakeDir() {}

void TDrive::EditDescription(TFileRec*) {}

// Adds up everything below a directory and writes the result into its record. A record whose size
// is known is left alone, though the two counters are reset even then.
void TDrive::CalcDirSize(TFileRec* Rec) {
  DirSizeFileCount = DirSizeDirCount = 0;
  if (!Rec || !Rec->IsDir || (Rec->Flags & kFrSizeKnown)) return;
  const String top = Rec->IsUpDir ? Dir : MakePath(Dir.view(), Rec->NameText());
  if (IsCutPath(top.view()) || os::IsVirtualFileSystem(top.view())) return;

  TTimedStatusBox* box = nullptr;
  if (Framework.Desktop) {
    box = new TTimedStatusBox(TRect(0, 0, 50, 9), true, 100);
    box->SetLine(0, (GetString(kDirSizeText) + " " + Rec->NameText()).view());
    Framework.Desktop->Insert(box);
  }
  int64_t total = 0, alloc = 0;
  int32_t files = 0, dirs = 0;
  bool broken = false;
  std::set<std::pair<uint64_t, uint64_t>> seen;
  // The top directory is entered first, so a mount that leads back to it is not counted again.
  if (os::FileId id; os::QueryFileId(top.view(), id) == 0) seen.insert({id.Dev, id.Ino});
  // A queue in place of recursion: each search is closed before the next directory is opened,
  // however deep the tree is.
  std::deque<String> pending{top};
  int32_t sinceCheck = 0;
  while (!pending.empty() && !broken) {
    const String dir = pending.front();
    pending.pop_front();
    LfnSearchRec sr;
    ClearIOErrors();
    LfnSearchFirst(MakePath(dir.view(), "*.*").view(), faAnyFile, sr);
    for (; SearchError == 0; LfnSearchNext(sr)) {
      if (sr.Attr & (faDotEntry | faDotDotEntry)) continue;
      if (sr.Attr & faDirectory) {
        // Counted before the tests below, so a link or a directory that is not entered still adds
        // to the number of directories.
        ++dirs;
        // Never through a link, never into the kernel's own file systems,
        // never twice into one directory; a path too long is left out.
        if (sr.SymLink) continue;
        const String path = MakePath(dir.view(), sr.Name.view());
        if (IsCutPath(path.view()) || os::IsVirtualFileSystem(path.view())) continue;
        if (os::FileId id; os::QueryFileId(path.view(), id) == 0 && !seen.insert({id.Dev, id.Ino}).second) continue;
        pending.push_back(path);
      } else {
        ++files;
        total += sr.Size64;
        alloc += sr.AllocSize;
      }
      // The box is redrawn and asked for a cancel once per 64 entries, as doing so for each file
      // would slow the count down.
      if (box && ++sinceCheck >= 64) {
        sinceCheck = 0;
        box->SetLine(1, (IntToStr(dirs) + " " + GetString(kDirsText)).view());
        box->SetLine(2, (IntToStr(files) + " " + GetString(kFilesText)).view());
        box->SetLine(3, (FormatSizeField(total, 15, nullptr, kSizeHeader) + " " + GetString(kBytesText)).view());
        if (box->CheckCancel(nullptr)) {
          broken = true;
          break;
        }
      }
    }
    // Reached after a cancel as well, because the break leaves only the inner loop.
    LfnSearchClose(sr);
    if (os::CtrlBreakFlag) broken = true;
  }
  ClearIOErrors();
  FreeObject(box);
  DirSizeFileCount = files;
  DirSizeDirCount = dirs;
  // The counters keep what was seen before a cancel, but the record stays without a size, so a
  // partial sum does not pass for the real one.
  if (broken) return;
  Rec->Size = Rec->PackedSize = total;
  Rec->AllocSize = alloc;
  Rec->Flags |= kFrSizeKnown;
}

void TDrive::SetViewMode(uint8_t M) {
  ViewMode = M;
  // Takes a copy of the shared layout: changes to Layout stay with this drive until SaveViewMode
  // writes them back. A mode outside the table keeps the present layout.
  if (M >= 1 && M <= kLayoutsPerKind) Layout = PanelSettings.Layouts[0][M - 1];
  if (M == 10 && Owner) {
    const int32_t width = PanelAccess.Width(Owner);
    const std::size_t at = Layout.Letters.view().find('N');
    // One more than the panel's width, for the divider cell that FileLineText drops: a panel of 80
    // gets 81. The width is stored in a byte, hence the limit of 255.
    if (width > 0 && at != std::string_view::npos) Layout.Widths[at] = static_cast<uint8_t>(std::min(width + 1, 255));
  }
  NameColumnWidth = static_cast<uint8_t>(std::clamp(NameWidth(Layout), 0, 255));
}

void TDrive::SaveViewMode(uint8_t M) {
  ViewMode = M;
  // Writes into the shared settings, so the next SetViewMode of any disk drive with this mode
  // takes the changed layout.
  if (M >= 1 && M <= kLayoutsPerKind) PanelSettings.Layouts[0][M - 1] = Layout;
}

bool TDrive::IsFileSystemKind() { return Kind >= 1 && Kind <= 3; }

bool TDrive::RenameFile(std::string_view OldName, std::string_view NewName) {
  if (!IsFileSystemKind()) return false;
  ClearIOErrors();
  // The leading :: picks the free function; without it the method would call itself.
  const int32_t e = ::qor::RenameFile(OldName, NewName);
  ClearIOErrors();
  if (e == 0) return true;
  ErrorBox2Names(OldName, NewName, e, kCannotRenameText);
  return false;
}

bool TDrive::NotArchiveKind() { return Kind >= 1 && Kind <= 4; }

void TDrive::CommandHook1() {}
void TDrive::CommandHook2() {}

// ---- leaving a special drive ------------------------------------------------

void TDrive::LeaveToPrevious() {
  if (!Owner) return;
  TFilePanel* panel = Owner;
  // With nothing to go back to, a plain disk drive in the process's current directory takes over.
  if (!Previous) Previous = new TDrive(0, panel, PanelAccess.ViewMode(panel));
  TDrive* back = Previous;
  // Cleared before Done, which would otherwise free the drive that the panel has just been given.
  Previous = nullptr;
  back->Owner = panel;
  PanelAccess.SetDrive(panel, back);
  const String dir = back->Dir;
  // Looks odd but checks the directory anew: it may have vanished while this drive was shown, and
  // SetDir then settles on a valid one.
  back->SetDir(dir.view());
  if (back->Kind == kDriveKindDisk && PanelAccess.FocusedAndSelected(panel)) PanelAccess.MakeCurrentDirPanel(panel);
  // Frees this object, so it has to be the last step. That is also why the panel was copied into a
  // local variable.
  Done(true);
}

void TDrive::LeaveToPreviousRoot() {
  if (!Owner) return;
  TFilePanel* panel = Owner;
  if (!Previous) {
    auto* d = new TDrive(0, panel, PanelAccess.ViewMode(panel));
    PanelAccess.SetDrive(panel, d);
    d->GoToRoot();
    if (PanelAccess.FocusedAndSelected(panel)) PanelAccess.MakeCurrentDirPanel(panel);
    return;
  }
  TDrive* back = Previous;
  Previous = nullptr;
  back->Owner = panel;
  PanelAccess.SetDrive(panel, back);
  // The difference from LeaveToPrevious: the earlier drive comes back at the root of its directory
  // and not in the directory itself.
  back->GoToRoot();
  if (back->Kind == kDriveKindDisk && PanelAccess.FocusedAndSelected(panel)) PanelAccess.MakeCurrentDirPanel(panel);
  Done(true);
}

// ---- services -----------------------------------------------------------------

void NotifyDirChanged(std::string_view Dir) {
  TGroup* desk = Framework.Desktop;
  if (!desk) return;
  // The views are listed first, because a handler may open or close windows while the message goes
  // round. The ContainsView test then passes over those that are gone.
  std::vector<TView*> views;
  desk->ForEach([&views](TView* V) { views.push_back(V); });
  String text = Dir;
  for (TView* v : views) {
    if (!desk->ContainsView(v)) continue;
    // A fresh event for each view, so one that clears its event does not keep the message from the
    // others.
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmDirChanged;
    e.Message.InfoPtr = &text;
    v->HandleEvent(e);
  }
}

TFileCollection* ReadDirectoryList(std::string_view Dir, bool UseLongNames, int32_t& DirCount, int32_t& FileCount,
                                   int64_t& TotalSize) {
  DirCount = FileCount = 0;
  TotalSize = 0;
  if (!DirectoryExists(Dir)) return nullptr;
  // ReadDirectory sets this global for the drive it reads. It is put back below so that the panels
  // on screen keep their name column.
  const uint8_t width = NameColumnWidth;
  // The LoadTag constructor does not ask for a current directory or a view mode; the few fields
  // needed are set by hand.
  Local<TDrive> d(kLoadTag);
  d.Dir = Dir;
  d.UseLongNames = UseLongNames ? 1 : 0;
  TPanelFilter all;
  String free;
  // Mode 10 keeps the search order and no filter is set. The caller owns the collection; it gets a
  // null pointer when the directory does not exist.
  TFileCollection* c = d.ReadDirectory(10, 0, all, free, TotalSize, FileCount, DirCount);
  NameColumnWidth = width;
  return c;
}

String GetDescFileName(int32_t Index) {
  std::string_view list = FileManagerSetup.Descriptions.view();
  int32_t n = 0;
  while (!list.empty()) {
    const std::size_t cut = list.find_first_of(";,");
    const std::string_view item = TrimView(list.substr(0, cut));
    list = cut == std::string_view::npos ? std::string_view() : list.substr(cut + 1);
    if (item.empty() || !IsValidFileName(item) || item.find_first_of("\\/:") != std::string_view::npos) continue;
    // Index starts at 1 and counts only usable names: in "a.txt; ;b\c,d.txt" number 2 is "d.txt".
    // Past the last one the result is empty.
    if (++n == Index) return item;
  }
  return {};
}

String FindDescriptionFile(std::string_view Dir) {
  for (int32_t n = 1; n <= 128; ++n) {
    const String name = GetDescFileName(n);
    // An empty name marks the end of the list. The order of the list decides which file wins when
    // a directory holds several.
    if (name.empty()) break;
    const String path = MakePath(Dir, name.view());
    if (FileExists(path.view())) return path;
  }
  return {};
}

TPanelViewMode DiskViewMode(int M) {
  if (M >= 1 && M <= kLayoutsPerKind) return PanelSettings.Layouts[0][M - 1];
  // A number outside the table gives a default layout, not an error.
  return {};
}

}  // namespace qor

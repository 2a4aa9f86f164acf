// The five histories in memory: adding, stepping, restoring, trimming and
// clearing. The history file and the small routines beside it are in
// historyfile.cpp.
#include "shell/cmdline/histories.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/history.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"

namespace qor {
namespace {

constexpr int32_t kClearQuestionText = 1085;
constexpr uint32_t kClearQuestionBox = 0x10400;
// The panels' option (the third word) that makes the directory history
// wrap at its ends.
constexpr uint32_t kDirHistoryWraps = 0x8000000;
// A table viewer's entry in the viewer history.
constexpr int32_t kTableViewMode = 99;
constexpr int32_t kLastTextViewMode = 3;
// The most characters a name can have beside its mark.
constexpr std::size_t kMaxEntryText = 254;

// The directory history's position.
int32_t DirHistoryPos = 0;

// Asked for the directory and file histories; the command history is kept without such a bit.
bool Keeps(uint32_t Bit) { return (InterfaceSetup.Options & Bit) != 0; }

// An entry is one string, the mark followed by the text. That is why texts are limited to 254
// characters: with the mark they fill the 255 of a short string.
PString NewEntry(char Mark, std::string_view Text) { return NewStr(std::string(1, Mark) + std::string(Text)); }

// A nil or empty name counts as having a blank mark.
char MarkOf(const HeapStr* Name) { return Name && Name->size() > 0 ? Name->data()[0] : ' '; }

// The unlocked entries of C freed, the locked ones kept in their order.
template <class Name>
void RemoveUnlocked(TCollection* C, Name NameOf) {
  if (!C) return;
  // Goes from the end down, so that freeing an entry shifts only those already looked at.
  for (int32_t i = C->Count; i-- > 0;)
    if (!EntryLocked(NameOf(C->At(i)))) C->AtFree(i);
}

// The last unlocked entry freed (one entry); the newest, at index 0,
// stays even when every other entry is locked.
template <class Name>
void TrimOne(TCollection* C, Name NameOf) {
  // The loop ends at index 1. As one call frees one entry at most, a list longer than a lowered
  // limit shrinks by one with each repeated name and does not drop to the limit at once.
  for (int32_t i = C->Count; i-- > 1;) {
    if (!EntryLocked(NameOf(C->At(i)))) {
      C->AtFree(i);
      return;
    }
  }
}

PString StrItem(void* Item) { return static_cast<PString>(Item); }

uint16_t CurrentPackedDate() {
  const os::LocalDateTime t = os::Clock().Now();
  // The time fields are zero and only the upper half of the packed value, the date, is kept.
  return static_cast<uint16_t>(PackTime({t.Year, t.Month, t.Day, 0, 0, 0}) >> 16);
}

// Today's date, the window's place and the desktop's size into the fields
// of a packed block (assigned, never bound to references).
template <class Place>
void FillPlace(Place& P, const TView* Window) {
  P.Date = CurrentPackedDate();
  // Without a window the place that came in with the block stays. The template serves both the
  // blocks with a Place member and the hex viewer's, which has these fields itself.
  if (Window) P.OriginX = Window->Origin.X, P.OriginY = Window->Origin.Y, P.SizeX = Window->Size.X, P.SizeY = Window->Size.Y;
  if (const TView* desk = Framework.Desktop) P.DesktopX = desk->Size.X, P.DesktopY = desk->Size.Y;
}

// The window moved to a stored place, fitted to the desktop of today.
template <class Place>
void MoveToPlace(TView* Window, const Place& P) {
  if (!Window) return;
  const int32_t x = P.OriginX, y = P.OriginY;
  // The block stores origin and size, the rectangle wants corners: origin 10 and size 60 give 70.
  // The sum is made in 64 bits and limited, since values from a stored record could overflow 32
  // bits.
  TRect r(x, y, Saturate32(int64_t{x} + P.SizeX), Saturate32(int64_t{y} + P.SizeY));
  FitBoundsToDesktop(r, P.DesktopX, P.DesktopY);
  Window->Locate(r);
}

// The newest entry of a file history: the old one of that name gives its
// mark and goes; over MaxEditHistSize the last unlocked entry goes too.
template <class History, class Block>
void AddFileEntry(History*& H, uint32_t Option, std::string_view FileName, const Block& Data) {
  if (!Keeps(Option) || FileName.empty() || FileName.size() > kMaxEntryText) return;
  if (!H) H = new History(30, 30);
  auto* rec = new typename History::Rec;
  rec->Data = Data;
  char mark = ' ';
  // The name has to be in place before IndexOf, which compares records by it. The blank mark is
  // provisional.
  rec->Name = NewEntry(mark, FileName);
  if (const int32_t old = H->IndexOf(rec); old >= 0) {
    // The mark is read before AtFree, which frees the name it comes from. So a locked file stays
    // locked when it is opened again, while its data is replaced by the new block.
    mark = MarkOf(H->Entry(old)->Name);
    rec->Name->data()[0] = mark;
    H->AtFree(old);
  }
  H->AtInsert(0, rec);
  if (H->Count > HistorySetup.MaxEditHistSize) TrimOne(H, [](void* I) { return static_cast<typename History::Rec*>(I)->Name; });
}

template <class History>
typename History::Rec* FindFileEntry(History* H, uint32_t Option, std::string_view FileName) {
  if (!Keeps(Option) || !H || FileName.empty() || FileName.size() > kMaxEntryText) return nullptr;
  typename History::Rec key;
  // The key lives on the stack but its name is on the heap, so it must be disposed of here. The
  // blank mark does no harm, as IndexOf skips marks.
  key.Name = NewEntry(' ', FileName);
  const int32_t i = H->IndexOf(&key);
  DisposeStr(key.Name);
  // The record still belongs to the history; callers copy from it and must not free it.
  return i >= 0 ? H->Entry(i) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- entries

std::string_view EntryText(const HeapStr* Name) {
  const std::string_view s = PStrView(Name);
  // The empty case is kept apart because substr(1) throws on an empty view. The result points into
  // the entry and is valid only while that entry lives.
  return s.empty() ? s : s.substr(1);
}

bool EntryLocked(const HeapStr* Name) { return MarkOf(Name) == kLockedMark; }

template <class Rec>
void TFileHistory<Rec>::FreeItem(void* Item) {
  auto* r = static_cast<Rec*>(Item);
  DisposeStr(r->Name);
  delete r;
}

template <class Rec>
void* TFileHistory<Rec>::GetItem(TStream& S) {
  auto* r = new Rec;
  r->Name = S.ReadStr();
  // The block is read as raw bytes, after the name, just as PutItem writes it. A change to the
  // block's size or layout makes records already stored unreadable.
  S.Read(&r->Data, sizeof r->Data);
  return r;
}

template <class Rec>
void TFileHistory<Rec>::PutItem(TStream& S, void* Item) {
  auto* r = static_cast<Rec*>(Item);
  S.WriteStr(r->Name);
  S.Write(&r->Data, sizeof r->Data);
}

template <class Rec>
int32_t TFileHistory<Rec>::IndexOf(void* Item) {
  // Names are compared without their marks and without regard to case, so a locked "A.TXT" is
  // found by "a.txt".
  const std::string key = UpStrAnsi(EntryText(static_cast<Rec*>(Item)->Name));
  for (int32_t i = 0; i < Count; ++i)
    if (UpStrAnsi(EntryText(Entry(i)->Name)) == key) return i;
  return -1;
}

// The members are defined in this source file, so each record type needs its instantiation here; a
// new file history needs one more line.
template class TFileHistory<TEditHistoryRec>;
template class TFileHistory<TViewHistoryRec>;
template class TFileHistory<THexViewHistoryRec>;

// ---------------------------------------------------------------- the command history

bool AddCmdHistory(std::string_view Line) {
  if (Line.empty() || Line.size() > kMaxEntryText) return false;
  if (!CmdHistory) CmdHistory = new TUnsortedStringCollection(16, 16);
  TUnsortedStringCollection* h = CmdHistory;
  int32_t found = -1;
  // Commands are compared exactly, case included, unlike directories and file names.
  for (int32_t i = 0; i < h->Count && found < 0; ++i)
    if (EntryText(StrItem(h->At(i))) == Line) found = i;
  if (found >= 0) {
    void* entry = h->At(found);
    // AtDelete takes the entry out without freeing it, and the same string goes back in at the end
    // with its mark. This list has its newest entry last: adding "a" to a, b, c gives b, c, a. The
    // other histories put the newest at index 0.
    h->AtDelete(found);
    h->AtInsert(h->Count, entry);
  } else {
    h->AtInsert(h->Count, NewEntry(' ', Line));
  }
  // Frees from the oldest end, passing over locked entries and never reaching the newest. With a
  // limit of 3 and a, b, c, d, where a is locked, b goes. The index stays after AtFree because the
  // next entry has moved into its place. When the rest are locked, the list stays over the limit.
  for (int32_t i = 0; h->Count > HistorySetup.MaxCmdHistorySize && i < h->Count - 1;) {
    if (EntryLocked(StrItem(h->At(i)))) ++i;
    else h->AtFree(i);
  }
  return true;
}

String GetCmdHistoryLine(int32_t Index) {
  if (!CmdHistory || Index < 0 || Index >= CmdHistory->Count) return {};
  return String(EntryText(StrItem(CmdHistory->At(Index))));
}

int32_t CmdHistoryCount() { return CmdHistory ? CmdHistory->Count : 0; }

// ---------------------------------------------------------------- the directory history

void AddDirHistory(std::string_view Dir) {
  if (!Keeps(kKeepDirHistory) || Dir.empty()) return;
  // Accepts "C:\DOS", "\DOS" and "\\server\x"; "C:" and "DOS" are ignored, since they depend on
  // the current directory.
  const bool rooted = Dir[0] == '\\' || (Dir.size() >= 3 && Dir[1] == ':' && Dir[2] == '\\');
  if (!rooted) return;
  std::string dir(Dir);
  // With the closing backslash "C:\DOS" and "C:\DOS\" become one entry. The length is tested
  // afterwards because the added character counts.
  if (dir.back() != '\\') dir += '\\';
  if (dir.size() > kMaxEntryText) return;
  if (!DirHistory) DirHistory = new TUnsortedStringCollection(40, 40);
  TUnsortedStringCollection* h = DirHistory;
  PString entry = nullptr;
  const std::string key = UpStrAnsi(dir);
  for (int32_t i = 0; i < h->Count; ++i) {
    if (UpStrAnsi(EntryText(StrItem(h->At(i)))) == key) {
      // The old string is moved to the front and not replaced, so it keeps its mark and the letter
      // case in which it was first stored.
      entry = StrItem(h->At(i));
      h->AtDelete(i);
      break;
    }
  }
  if (!entry) entry = NewEntry(' ', dir);
  h->AtInsert(0, entry);
  if (h->Count > HistorySetup.MaxDirHistSize) TrimOne(h, StrItem);
  DirHistoryPos = 0;
}

int32_t DirHistoryCount() { return DirHistory ? DirHistory->Count : 0; }
int32_t GetDirHistoryPos() { return DirHistoryPos; }
// Stored unchecked; StepDirHistory brings it into range before use.
void SetDirHistoryPos(int32_t N) { DirHistoryPos = N; }

String GetDirHistoryItem(int32_t Index) {
  if (!DirHistory || Index < 0 || Index >= DirHistory->Count) return {};
  return String(EntryText(StrItem(DirHistory->At(Index))));
}

void StepDirHistory(String& S, bool Move, bool Back) {
  S.clear();
  const int32_t n = DirHistoryCount();
  if (n == 0) return;
  // The list may have shrunk since the position was set. Without Move the entry at this position
  // is returned as it is.
  int32_t pos = std::clamp(DirHistoryPos, 0, n - 1);
  if (Move) {
    const bool wraps = (FileManagerSetup.AttrOptions & kDirHistoryWraps) != 0;
    // Back leads towards index 0, the newest entry. With 3 entries and position 0 it gives 2 when
    // the history wraps, else it stays at 0.
    if (Back) pos = pos > 0 ? pos - 1 : (wraps ? n - 1 : 0);
    else pos = pos < n - 1 ? pos + 1 : (wraps ? 0 : n - 1);
  }
  DirHistoryPos = pos;
  S = GetDirHistoryItem(pos);
}

// ---------------------------------------------------------------- the file histories

void AddViewHistory(const TView* Window, std::string_view FileName, const TViewHistoryBlock& Data) {
  TViewHistoryBlock b = Data;
  FillPlace(b.Place, Window);
  AddFileEntry(ViewHistory, kKeepViewHistory, FileName, b);
}

void AddTableViewHistory(const TView* Window, std::string_view FileName, int16_t P1, int32_t P2, int16_t P3,
                         int32_t P4) {
  TViewHistoryBlock b;
  b.Mode = kTableViewMode;
  // The table viewer's four values travel in fields of the text viewer's block;
  // RestoreTableViewHistory must read them back from the same ones. The mode tells the two kinds
  // of entry apart.
  b.Value1 = P1, b.Value2 = P2, b.QueriedValue = P3, b.Reserved = P4;
  AddViewHistory(Window, FileName, b);
}

void AddEditHistory(const TView* Window, std::string_view FileName, const TEditHistoryBlock& Data) {
  TEditHistoryBlock b = Data;
  FillPlace(b.Place, Window);
  AddFileEntry(EditHistory, kKeepEditHistory, FileName, b);
}

void AddHexViewerHistory(const TView* Window, std::string_view FileName, const THexViewHistoryBlock& Data) {
  THexViewHistoryBlock b = Data;
  FillPlace(b, Window);
  AddFileEntry(HexViewHistory, kKeepHexViewHistory, FileName, b);
}

bool RestoreViewHistory(TView* Window, std::string_view FileName, TViewHistoryBlock& Data) {
  TViewHistoryRec* r = FindFileEntry(ViewHistory, kKeepViewHistory, FileName);
  if (!r) return false;
  MoveToPlace(Window, r->Data.Place);
  // The window has already been moved, so the result is true, but Data stays as the caller set it:
  // the entry was left by a table viewer or has a mode outside 0 to 3.
  if (r->Data.Mode < 0 || r->Data.Mode > kLastTextViewMode) return true;
  Data = r->Data;
  const int64_t size = GetFileSizeOrNeg(FileName);
  // The file may have become shorter since. Positions 900 and 200 in a file of 1000 bytes exceed
  // it together, so both return to 0; the sum is made in 64 bits so that it cannot overflow.
  if (int64_t{Data.Position1} + Data.Position2 > size) Data.Position1 = Data.Position2 = 0;
  const uint8_t w = Data.InstructionWidth;
  // Widths other than 16, 32 and 64 become 16.
  if (w != 0x10 && w != 0x20 && w != 0x40) Data.InstructionWidth = 0x10;
  return true;
}

bool RestoreTableViewHistory(TView* Window, std::string_view FileName, int16_t& P1, int32_t& P2, int16_t& P3,
                             int32_t& P4) {
  TViewHistoryRec* r = FindFileEntry(ViewHistory, kKeepViewHistory, FileName);
  if (!r) return false;
  MoveToPlace(Window, r->Data.Place);
  // An entry from the text viewer gives its place only; the four values stay untouched, though the
  // result is true.
  if (r->Data.Mode != kTableViewMode) return true;
  P1 = static_cast<int16_t>(r->Data.Value1), P2 = r->Data.Value2;
  P3 = static_cast<int16_t>(r->Data.QueriedValue), P4 = r->Data.Reserved;
  return true;
}

bool RestoreEditHistory(TView* Window, std::string_view FileName, TEditHistoryBlock& Data) {
  TEditHistoryRec* r = FindFileEntry(EditHistory, kKeepEditHistory, FileName);
  if (!r) return false;
  MoveToPlace(Window, r->Data.Place);
  Data = r->Data;
  return true;
}

bool RestoreHexViewHistory(TView* Window, std::string_view FileName, int32_t ViewWidth, THexViewHistoryBlock& Data,
                           int32_t& BytesPerLine) {
  THexViewHistoryRec* r = FindFileEntry(HexViewHistory, kKeepHexViewHistory, FileName);
  if (!r) return false;
  MoveToPlace(Window, r->Data);
  Data = r->Data;
  // Taken from the present width of the view, not from the entry: 200 columns or more give 44
  // bytes, 160 to 199 give 32, fewer give 16. When no entry is found, BytesPerLine is not set.
  BytesPerLine = ViewWidth >= 200 ? 0x2C : ViewWidth >= 160 ? 0x20 : 0x10;
  return true;
}

// ---------------------------------------------------------------- clearing

void ClearHistories(bool Confirm) {
  // Any answer but OK leaves all histories as they were.
  if (Confirm && ShowMessageBox(LangText(kClearQuestionText).view(), {}, kClearQuestionBox) != kCmOK) return;
  ClearHistoryStore();
  RemoveUnlocked(CmdHistory, StrItem);
  RemoveUnlocked(DirHistory, StrItem);
  RemoveUnlocked(EditHistory, [](void* I) { return static_cast<TEditHistoryRec*>(I)->Name; });
  RemoveUnlocked(ViewHistory, [](void* I) { return static_cast<TViewHistoryRec*>(I)->Name; });
  RemoveUnlocked(HexViewHistory, [](void* I) { return static_cast<THexViewHistoryRec*>(I)->Name; });
  // Set after the removal, because locked commands may remain: the position is then one past the
  // last of them.
  CmdHistoryPos = CmdHistoryCount();
  DirHistoryPos = 0;
}

void FreeHistories() {
  // Locked entries go here too, unlike in ClearHistories. The adding routines create a collection
  // anew when its pointer is nil.
  FreeAndClear(CmdHistory);
  FreeAndClear(DirHistory);
  FreeAndClear(EditHistory);
  FreeAndClear(ViewHistory);
  FreeAndClear(HexViewHistory);
  CmdHistoryPos = 0;
  DirHistoryPos = 0;
}

}  // namespace qor

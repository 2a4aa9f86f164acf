/*
 * Changes which records of a file panel are selected, and keeps the panel's selection counters in
 * step. The selection commands share one pattern: ClearCounters, then Mark and Settle on the
 * records, then Finish to sort and draw; UnselectAll counts down instead. The comparison matches
 * records through an index by name and descends into directories by recursion: CompareLists,
 * CompareRecord, HasEqual, CompareDirs and CompareLists again. Its levels share Run,
 * CompareOptions and UserAbort, and ComparePanels recounts both panels at the end because marks
 * set by the comparison bypass the counters.
 */
#include "panels/selection.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/history.h"
#include "core/masks.h"
#include "core/memory.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "core/timers.h"
#include "panels/companions.h"
#include "panels/drive.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "panels/tags.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "shell/desktopfile.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"

namespace qor {

namespace {

constexpr int32_t kSelectDialog = 19;
constexpr int32_t kUnselectDialog = 20;
constexpr uint32_t kMaskHistory = 111;
constexpr int32_t kCompareDialog = 25;
constexpr int32_t kCompareText = 198;
constexpr int32_t kCheckFirst = 1, kCheckSecond = 2;

// A record is never left selected when the description rule protects it.
bool Protected(const TFileRec* R) { return PanelsSeams.Later.IsProtectedDescFile(R); }

// The record takes the state SetTagged answers, which need not be State, so read R->Selected after
// the call instead of assuming it.
void Mark(TFileRec* R, bool State) { R->Selected = SetTagged(TagList, State, R) ? 1 : 0; }

// The record's mark through the description rule, and the counters.
void Settle(TFilePanel* P, TFileRec* R) {
  // Clears the mark of a protected record before it can be counted. Settle only adds to the
  // counters, so a pass must start with ClearCounters and settle a record once.
  Mark(R, R->Selected && !Protected(R));
  if (!R->Selected) return;
  ++P->SelCount;
  P->SelSize += R->Size;
  P->SelPackedSize += R->PackedSize;
}

void ClearCounters(TFilePanel* P) {
  P->SelCount = 0;
  P->SelSize = 0;
  P->SelPackedSize = 0;
}

// After the marks changed: the order of mode 11 and the drawing.
void Finish(TFilePanel* P) {
  if (P->SortMode == 11 && P->Files) {
    // Sorting moves the records, so the current one is held by pointer and its new index looked up
    // afterwards; otherwise the cursor would stay on the old position with another record under
    // it.
    TFileRec* cur = P->CurrentRec();
    SortCollection(P->Files);
    if (cur) P->SetCurrent(P->Files->IndexOf(cur));
  }
  P->DrawView();
  if (P->InfoLine) P->InfoLine->DrawView();
}

TSelectMaskRec& LastMask() {
  // The bytes of SelectMaskRec are used in place as the record, so what is written through
  // LastMask lands there directly. The assertion stops the build when the two sizes part.
  static_assert(sizeof(TSelectMaskRec) == std::tuple_size_v<decltype(SelectMaskRec)>);
  return *reinterpret_cast<TSelectMaskRec*>(SelectMaskRec.data());
}

// The comparison's working state.
struct TCompareRun {
  TMessageWindow* Window = nullptr;
  TEventTimer EscTimer;
  bool Result = true;
};
// Set while a comparison runs, nullptr otherwise. The nested directory comparisons find the outer
// run here and share its window and timer.
TCompareRun* Run = nullptr;

bool FitsMask(const TFileRec* R) { return MatchQuotedMaskList(R->NameText(), CompareOptions.Mask.view()); }

bool CompareDirs(const String& P1, const String& P2, bool LongNames1, bool LongNames2);

// The records of a list by their exact names (the equality test compares
// names exactly, so only these can be equal).
using TNameIndex = std::unordered_multimap<std::string_view, TFileRec*>;
// The keys are views of the names inside the records, so the index must not outlive the
// collection, nor may a record be renamed while it is in use. Several records of one name all stay
// in it.
TNameIndex IndexByName(TFileCollection* C) {
  TNameIndex index;
  index.reserve(static_cast<std::size_t>(C->Count));
  for (int32_t i = 0; i < C->Count; ++i)
    if (TFileRec* r = C->Rec(i)) index.emplace(r->NameText(), r);
  return index;
}

// Looks for a record of O that equals R among those with the same name. O->Compare settles files.
// A directory counts as equal only with kCmpTrees and when CompareDirs finds the two trees equal;
// if they differ, the next record of that name is tried.
bool HasEqual(TFileCollection* O, const TNameIndex& Index, TFileRec* R) {
  auto [from, to] = Index.equal_range(R->NameText());
  for (auto it = from; it != to; ++it) {
    if (UserAbort) return false;
    TFileRec* x = it->second;
    if (O->Compare(R, x) != 0) continue;
    if (!R->IsDir) return true;
    if (!(CompareOptions.Options & kCmpTrees)) return false;
    if (CompareDirs(FileRecPath(R), FileRecPath(x), false, false)) return true;
  }
  return false;
}

void PollCompare() {
  if (!Run) return;
  PollMessageWindow(Run->Window);
  // Esc is looked at only when the timer has run out, not for each record; the timer is started
  // again first.
  if (!UserAbort && TimerExpired(Run->EscTimer)) {
    NewTimer(Run->EscTimer, 540);
    if (EscPressed()) UserAbort = true;
  }
}

// Has two jobs. With BothWays it sets or clears the mark of R and leaves Run->Result alone;
// without, it changes no mark and only turns Run->Result to false at a difference. The entry ".."
// takes part in neither.
void CompareRecord(TFileRec* R, TFileCollection* O, const TNameIndex& Index, bool BothWays) {
  PollCompare();
  if (UserAbort || R->IsUpDir) return;
  if (!BothWays) {
    if (Run->Result && (!FitsMask(R) || !HasEqual(O, Index, R))) Run->Result = false;
    return;
  }
  if (CompareOptions.Action == 0) Mark(R, false);
  if (!FitsMask(R)) return;
  const bool found = HasEqual(O, Index, R);
  const bool markEqual = (CompareOptions.Options & kCmpMarkEqual) != 0;
  // Without kCmpMarkEqual a record with no equal qualifies (false == false), with it one that has
  // an equal (true == true). A directory qualifies only with kCmpTrees, since otherwise its
  // contents were not compared. Action 0 then selects, any other value unselects.
  if (found == markEqual && (!R->IsDir || (CompareOptions.Options & kCmpTrees)))
    Mark(R, CompareOptions.Action == 0);
}

// A directory that is a symbolic link is compared as an entry, never
// entered (a link to a parent would never end).
bool IsLink(const String& Path) {
  os::FileStatus st;
  return os::QueryPathInfo(Path.view(), st) == 0 && st.SymLink;
}

bool CompareDirs(const String& P1, const String& P2, bool LongNames1, bool LongNames2) {
  const bool link1 = IsLink(P1), link2 = IsLink(P2);
  // Two links count as equal whatever they point to, and a link never equals a real directory.
  if (link1 || link2) return link1 && link2;
  int32_t d1 = 0, f1 = 0, d2 = 0, f2 = 0;
  int64_t t1 = 0, t2 = 0;
  Owned<TFileCollection> a(ReadDirectoryList(P1.view(), LongNames1, d1, f1, t1));
  Owned<TFileCollection> b(ReadDirectoryList(P2.view(), LongNames2, d2, f2, t2));
  if (!a || !b) return !a && !b;
  // The figures read along with the lists must agree before single records are compared, which
  // spares the recursion for many trees that differ.
  if (t1 != t2 || d1 != d2 || f1 != f2) return false;
  return CompareLists(a.get(), b.get(), false);
}

}  // namespace

bool AskFileMask(bool Select, String& Mask, bool& Check1, bool& Check2) {
  if (IsLowMemory()) return false;
  TFileMaskRec rec;
  String first = GetHistoryLine(kMaskHistory, 0);
  // The mask offered is the newest history line, else the mask of the last confirmed prompt, else
  // "*.*".
  if (first.empty() && !LastMask().Mask.empty()) first = LastMask().Mask;
  rec.Mask = TrimView(first.view());
  if (rec.Mask.empty()) rec.Mask = "*.*";
  rec.Check = (Check1 ? kCheckFirst : 0) | (Check2 ? kCheckSecond : 0);
  if (ExecResourceDialog(Select ? kSelectDialog : kUnselectDialog, &rec) != cmOK) {
    // A cancelled prompt still leaves its text in the history, while Mask, both checks and
    // LastMask keep their old values.
    AddHistoryLine(TrimView(rec.Mask.view()), kMaskHistory);
    return false;
  }
  Mask = TrimView(rec.Mask.view());
  if (Mask.empty()) Mask = "*.*";
  Check1 = rec.Check & kCheckFirst;
  Check2 = rec.Check & kCheckSecond;
  LastMask().Mask = Mask.view();
  LastMask().Check = rec.Check;
  return true;
}

bool SelectByMask(TFilePanel* Panel, bool Select, bool Invert) {
  if (!Panel || !Panel->Files || Panel->Files->Count == 0) return false;
  String mask;
  bool invert = Invert, dirs = false;
  if (!AskFileMask(Select, mask, invert, dirs)) return false;
  const String upper = UpStr(mask.view());
  ClearCounters(Panel);
  TFileCollection* files = Panel->Files;
  for (int32_t i = files->Count - 1; i >= 0; --i) {
    TFileRec* r = files->Rec(i);
    // When selecting, directories are tested only if the second box is checked; when unselecting
    // they always are. With mask "*.txt" and invert on, a.txt fits (true != true fails) and keeps
    // its mark, while b.doc (false != true) is marked.
    const bool tested = !(r->Attr & kFaDirectory) || !Select || dirs;
    if (tested && !r->IsUpDir && MatchMaskSet(UpStr(r->NameText()).view(), upper.view()) != invert)
      Mark(r, Select);
    // Runs for the records the mask passed over too, because the counters were cleared and earlier
    // marks must be counted again.
    Settle(Panel, r);
  }
  Finish(Panel);
  return true;
}

void InvertSelection(TFilePanel* Panel, bool Dirs) {
  if (!Panel || !Panel->Files) return;
  ClearCounters(Panel);
  TFileCollection* files = Panel->Files;
  for (int32_t i = files->Count - 1; i >= 0; --i) {
    TFileRec* r = files->Rec(i);
    if (r->IsUpDir)
      Mark(r, false);
    else if (!(r->Attr & kFaDirectory) || Dirs)
      Mark(r, !r->Selected);
    Settle(Panel, r);
  }
  Finish(Panel);
}

void UnselectAll(TFilePanel* Panel) {
  if (!Panel || !Panel->Files) return;
  TFileCollection* files = Panel->Files;
  // Takes each record's share off the counters instead of clearing them, so they reach zero only
  // if they agreed with the marks before.
  for (int32_t i = 0; i < files->Count; ++i)
    if (TFileRec* r = files->Rec(i); r->Selected) {
      Mark(r, false);
      --Panel->SelCount;
      Panel->SelSize -= r->Size;
      Panel->SelPackedSize -= r->PackedSize;
    }
  Finish(Panel);
}

void RememberSelection(TFilePanel* Panel, bool Store) {
  if (!Panel || !Panel->Files) return;
  TFileCollection* files = Panel->Files;
  if (Store) {
    FreeAndClear(Panel->Remembered);
    Panel->Remembered = new TStringCollection(10, 10);
    for (int32_t i = 0; i < files->Count; ++i)
      if (const TFileRec* r = files->Rec(i); r->Selected)
        Panel->Remembered->Insert(NewStr(UpStr(r->NameText()).view()));
    return;
  }
  // With nothing remembered the marks stay as they are, rather than all being cleared. The list is
  // kept after use and can be applied again.
  if (!Panel->Remembered || Panel->Remembered->Count == 0) return;
  ClearCounters(Panel);
  for (int32_t i = 0; i < files->Count; ++i) {
    TFileRec* r = files->Rec(i);
    PString upper = NewStr(UpStr(r->NameText()).view());
    int32_t at = 0;
    Mark(r, upper && Panel->Remembered->Search(upper, at));
    DisposeStr(upper);
    Settle(Panel, r);
  }
  Finish(Panel);
}

bool CompareLists(TFileCollection* A, TFileCollection* B, bool BothWays) {
  bool owner = false;
  TCompareRun local;
  if (!Run) {
    Run = &local;
    owner = true;
  }
  // A nested call reports its own outcome through the same Run, so the outer value is put aside
  // and restored below. Otherwise one unequal subdirectory would spoil the outer result even if
  // another record of that name still matched.
  const bool saved = Run->Result;
  Run->Result = true;
  const uint8_t modeA = A->SortMode, modeB = B->SortMode;
  const uint8_t mode = static_cast<uint8_t>((CompareOptions.Options & 0xFF) | 0x80);
  // Compare takes its criteria from the collection's SortMode, so both lists carry them during the
  // run; options 0x03 give 0x83. The panels' own sort modes must be put back before returning.
  A->SortMode = B->SortMode = mode;
  const TNameIndex inA = IndexByName(A), inB = IndexByName(B);
  if (BothWays) {
    for (int32_t i = 0; i < A->Count; ++i) CompareRecord(A->Rec(i), B, inB, true);
    if (!UserAbort)
      for (int32_t i = 0; i < B->Count; ++i) CompareRecord(B->Rec(i), A, inA, true);
  } else {
    for (int32_t i = A->Count - 1; i >= 1 && Run->Result && !UserAbort; --i) CompareRecord(A->Rec(i), B, inB, false);
  }
  A->SortMode = modeA;
  B->SortMode = modeB;
  const bool result = Run->Result;
  Run->Result = saved;
  if (owner) Run = nullptr;
  return result;
}

void ComparePanels(TFilePanel* Initiator, TFilePanel* Target) {
  if (!Initiator || !Target || !Initiator->Files || !Target->Files) return;
  if (ExecResourceDialog(kCompareDialog, &CompareOptions) != cmOK) return;
  std::string blank;
  for (char c : CompareOptions.Mask.view())
    if (c != ' ' && c != '\t') blank += c;
  if (blank.empty()) CompareOptions.Mask = "*.*";
  TCompareRun run;
  run.Window = ShowMessageWindow(GetString(kCompareText).view());
  NewTimer(run.EscTimer, 540);
  Run = &run;
  // Cleared before the run, since a leftover abort would end it at once, and again after it, so
  // that Esc here does not stop a later operation.
  UserAbort = false;
  CompareLists(Target->Files, Initiator->Files, true);
  // Must come before the window is freed, as PollCompare would otherwise reach it through Run.
  Run = nullptr;
  FreeObject(run.Window);
  UserAbort = false;
  Target->RecountSelection();
  Initiator->RecountSelection();
}

}  // namespace qor

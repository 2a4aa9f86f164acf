/*
 * Polls the sizes of registered files and tells the views that show a file when its size changes.
 * The functions share the global WatchedFiles, one entry per name with the last size and the set
 * of views; until InitWatchList has made it, registering does nothing. An entry lives as long as
 * it has a view. The check brackets itself with EnterWatchCheck and LeaveWatchCheck, so that
 * WatchTick can skip a tick that comes while views are still being told.
 */
#include "editor/watch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/strings.h"
#include "core/timers.h"
#include "ui/views/callbackview.h"
#include "ui/views/framework.h"
#include "ui/views/views.h"

namespace qor {
namespace {

TWatchEntry* Entry(void* Item) { return static_cast<TWatchEntry*>(Item); }

bool ModalViewRuns() { return Framework.TopView && (Framework.TopView->State & sfModal); }

}  // namespace

// The difference of two addresses may not fit the int32_t result, so they are compared as unsigned
// integers.
int32_t TWatchViews::Compare(void* Key1, void* Key2) {
  const auto a = reinterpret_cast<uintptr_t>(Key1), b = reinterpret_cast<uintptr_t>(Key2);
  return a < b ? -1 : a > b ? 1 : 0;
}

int32_t TWatchList::Compare(void* Key1, void* Key2) {
  return CompareStrAnsi(PStrView(static_cast<PString>(Key1)), PStrView(static_cast<PString>(Key2)), false);
}

void* TWatchList::KeyOf(void* Item) { return Entry(Item)->WatchName; }

void TWatchList::FreeItem(void* Item) {
  TWatchEntry* e = Entry(Item);
  DisposeStr(e->WatchName);
  FreeObject(e->WatchViews);
  delete e;
}

// Search compares PString keys, the form KeyOf gives, so the name is copied into one and disposed
// of whether found or not.
TWatchEntry* TWatchList::Find(std::string_view Name) {
  PString key = NewStr(Name);
  int32_t i = 0;
  const bool found = Search(key, i);
  DisposeStr(key);
  return found ? Entry(At(i)) : nullptr;
}

void InitWatchList(int32_t Interval) {
  if (WatchedFiles) return;
  WatchedFiles = new TWatchList;
  RestartFileWatch(Interval);
}

void DoneWatchList() {
  FreeAndClear(WatchedFiles);
  if (Framework.WatchView) FreeObject(Framework.WatchView);
  Framework.WatchView = nullptr;
}

// InitWatchList and this call each other: it makes the list first, so the second entry here goes
// on to the timer.
void RestartFileWatch(int32_t Interval) {
  if (!WatchedFiles) return InitWatchList(Interval);
  if (!Framework.WatchView) {
    Framework.WatchView = new TCallbackView(0, nullptr, [](void*) { WatchTick(); });
  } else {
    // Started again: the timer may have left the framework's list.
    Framework.WatchView->SetTimer(0);
  }
  SetWatchInterval(Interval);
}

void WatchFile(TView* View, std::string_view Name) {
  if (Name.empty() || !WatchedFiles || !View) return;
  if (TWatchEntry* e = WatchedFiles->Find(Name)) {
    e->WatchViews->Insert(View);  // a view there already stays once
    return;
  }
  auto* e = new TWatchEntry;
  e->WatchName = NewStr(Name);
  // Taken only for a new entry: a later view of the same file keeps the old size, so a change not
  // yet reported is still found.
  e->WatchSize = GetFileSizeOrNeg(Name);
  e->WatchViews = new TWatchViews;
  e->WatchViews->Insert(View);
  WatchedFiles->Insert(e);
}

void UnwatchFile(TView* View, std::string_view Name) {
  if (Name.empty() || !HasItems(WatchedFiles) || !View) return;
  TWatchEntry* e = WatchedFiles->Find(Name);
  if (!e) return;
  e->WatchViews->Delete(View);
  if (e->WatchViews->Count == 0) WatchedFiles->Free(e);
}

void UnwatchView(TView* View) {
  if (!HasItems(WatchedFiles) || !View) return;
  // Backwards, because AtFree moves the later entries down and a forward walk would skip one.
  for (int32_t i = WatchedFiles->Count - 1; i >= 0; --i) {
    TWatchEntry* e = Entry(WatchedFiles->At(i));
    e->WatchViews->Delete(View);
    if (e->WatchViews->Count == 0) WatchedFiles->AtFree(i);
  }
}

void CheckWatchedFiles(TView* Except) {
  if (ModalViewRuns() || !HasItems(WatchedFiles)) return;
  EnterWatchCheck();
  // A view told may read its file again and so change the list: the walk
  // goes by the names there at its start, each looked up afresh.
  std::vector<std::string> names;
  for (int32_t i = 0; i < WatchedFiles->Count; ++i) names.emplace_back(PStrView(Entry(WatchedFiles->At(i))->WatchName));
  for (const std::string& name : names) {
    TWatchEntry* e = WatchedFiles ? WatchedFiles->Find(name) : nullptr;
    if (!e) continue;
    const int64_t size = GetFileSizeOrNeg(name);
    if (size == e->WatchSize) continue;
    // Stored before a view is told, so a check started from a view's answer does not report the
    // same change again.
    e->WatchSize = size;
    std::vector<TView*> views;
    for (int32_t k = 0; k < e->WatchViews->Count; ++k) views.push_back(static_cast<TView*>(e->WatchViews->At(k)));
    for (TView* v : views) {
      if (v == Except) continue;
      // A view told earlier may have dropped views or the whole entry, so e is not used here; v is
      // only compared with the set until it is known to be still there.
      const TWatchEntry* still = WatchedFiles ? WatchedFiles->Find(name) : nullptr;
      if (still && still->WatchViews->IndexOf(v) >= 0) Message(v, evCommand, cmWatchedFileChanged, nullptr);
    }
  }
  LeaveWatchCheck();
}

void WatchTick() {
  if (!WatchCheckRunning()) CheckWatchedFiles(nullptr);
}

}  // namespace qor

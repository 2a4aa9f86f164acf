// The watch list of changed files: editors (and viewers) register the
// file they show; a periodic check compares each file's size with the one
// seen last and sends every view of a changed file command 12207, to which
// it answers by offering to read the file again. A change that keeps the
// size is not seen. The list is program-wide, made once at start-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"

namespace qor {

class TView;

// The command a view of a changed file gets.
inline constexpr uint32_t cmWatchedFileChanged = 12207;

// The views of one file, by identity (not owned).
class TWatchViews : public TSortedCollection {
 public:
  TWatchViews() : TSortedCollection(2, 8) { KeepItems = 1; }
  int32_t Compare(void* Key1, void* Key2) override;
};

struct TWatchEntry {
  PString WatchName = nullptr;
  int64_t WatchSize = -1;  // when last seen; -1: not there
  TWatchViews* WatchViews = nullptr;
};

// The entries, by name.
class TWatchList : public TSortedCollection {
 public:
  TWatchList() : TSortedCollection(4, 16) {}
  int32_t Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;
  void FreeItem(void* Item) override;
  // The entry of Name, nil when none.
  TWatchEntry* Find(std::string_view Name);
};

// Nil until InitWatchList.
inline TWatchList* WatchedFiles = nullptr;

// Makes the list and its timer (Framework.WatchView, a tick every
// Interval timer seconds) when there is none yet.
void InitWatchList(int32_t Interval);
// The list and its timer freed (the program's end).
void DoneWatchList();
// InitWatchList, or the list's timer started again with Interval (the
// application's start and resume).
void RestartFileWatch(int32_t Interval);

void WatchFile(TView* View, std::string_view Name);
// View off Name's entry; an entry without views goes.
void UnwatchFile(TView* View, std::string_view Name);
// View off every entry (a view that ends).
void UnwatchView(TView* View);
// Each file's size against the one seen last; the views of a changed one
// get 12207, except Except (the one that just wrote it). Nothing while a
// modal view runs: the next tick after it sees the change.
void CheckWatchedFiles(TView* Except);
// The timer's call: the check unless one runs already.
void WatchTick();

}  // namespace qor

// The input-line history store: the dialogs' previous entries, newest
// first, under a 32-bit history number, and a table of 256 string sets. Both
// are process-wide, saved in and restored from the history file.
//
// Entries lie back to back from the block's start, the newest first: the
// number (4 bytes), the length L (1 byte), L characters, L again (so the
// block can be walked from its end). Texts end with a blank (the entry's
// mark). The store only ever holds whole entries: loading keeps the sound
// part of a damaged block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/collect.h"
#include "core/streams.h"
#include "core/strtypes.h"

namespace qor {

inline constexpr uint32_t kDefaultHistoryCapacity = 4096;

// The block, its size, and the number of bytes in use.
extern uint8_t* HistoryBlock;
extern uint32_t HistoryCapacity;
extern uint32_t HistoryEnd;

// 256 long-string sets, one per history number 0..255, without duplicates.
// The sets own their strings.
class THistoryTable : public TBaseObject {
 public:
  static constexpr int kSets = 256;

  THistoryTable() : Sets(MakeSets(std::make_index_sequence<kSets>{})) {}
  void Done(bool Free) override;

  std::array<TLongStringCollection, kSets> Sets;

 private:
  template <std::size_t>
  static TLongStringCollection MakeSet() {
    return TLongStringCollection(0, 8);
  }
  template <std::size_t... I>
  static std::array<TLongStringCollection, kSets> MakeSets(std::index_sequence<I...>) {
    return {{MakeSet<I>()...}};
  }
};

extern THistoryTable* HistoryTable;

// Allocates the block of HistoryCapacity bytes, clears it and makes the
// table.
void InitHistoryStore();
// Frees the block and the table.
void DoneHistoryStore();
// Empties the block and every set.
void ClearHistoryStore();

// Puts Text as the newest entry of Id, dropping the oldest entries of any
// number until it fits; an entry larger than the whole block is refused
// (false).
bool InsertHistoryEntry(uint32_t Id, std::string_view Text);
// S + " " becomes the newest entry of Id, replacing every equal one; an
// empty S does nothing.
void AddHistoryLine(std::string_view S, uint32_t Id);
int32_t HistoryLineCount(uint32_t Id);
// Entry Index of Id (0 = the newest) with its trailing blank; "" when there
// is none.
String GetHistoryLine(uint32_t Id, int32_t Index);
// GetHistoryLine, and that entry is removed.
String TakeHistoryLine(uint32_t Id, int32_t Index);
// The last character of entry Index of Id (its mark) becomes C, in place;
// false when there is no such entry or it is empty.
bool SetHistoryLineMark(uint32_t Id, int32_t Index, char C);

// The bytes in use (count, then the bytes), then the count 256 and the
// sets in the sorted-collection stream form (a count 0 without a table).
void StoreHistoryStore(TStream& S);
// What StoreHistoryStore writes. A byte count beyond the stream, or more
// than 256 sets, is a read error; a block whose entries are damaged keeps
// the entries before the damage.
void LoadHistoryStore(TStream& S);

// Strings in set Id (0 for Id > 255).
int32_t HistoryTableCount(uint32_t Id);
// String Index of set Id; "" when out of range.
std::string GetHistoryTableLine(uint32_t Id, int32_t Index);
// S + " " goes into set Id unless an equal string is there; nothing for
// an empty S, an Id above 255 or no table.
void AddHistoryTableLine(std::string_view S, uint32_t Id);
// String Index of set Id removed (nothing when out of range).
void DeleteHistoryTableLine(uint32_t Id, int32_t Index);
// The last character of string Index of set Id (its mark) becomes C; the
// set stays sorted, and a string that then equals another one merges
// with it. Answers its index afterwards, -1 when there was none.
int32_t SetHistoryTableLineMark(uint32_t Id, int32_t Index, char C);

}  // namespace qor

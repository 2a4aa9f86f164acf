/*
 * Keeps input-line history in two separate forms: one byte block of packed entries shared by all
 * history numbers, and a table of string sets picked directly by number. The block has no index,
 * so lookups step from entry to entry by size, and an insertion shifts the whole contents up to
 * put the newest first. Both live in globals that InitHistoryStore sets up; until then additions
 * are dropped and lookups find nothing. LoadHistoryStore runs that setup itself when there is no
 * block.
 */
#include "core/history.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"

namespace qor {

uint8_t* HistoryBlock = nullptr;
uint32_t HistoryCapacity = kDefaultHistoryCapacity;
uint32_t HistoryEnd = 0;
THistoryTable* HistoryTable = nullptr;

namespace {

// Number, length, characters, length.
constexpr uint32_t kEntryOverhead = 6;

// Low byte first, matching the order InsertHistoryEntry writes, so the stored block does not
// depend on the host's byte order.
uint32_t IdAt(uint32_t Pos) {
  return uint32_t{HistoryBlock[Pos]} | uint32_t{HistoryBlock[Pos + 1]} << 8 | uint32_t{HistoryBlock[Pos + 2]} << 16 |
         uint32_t{HistoryBlock[Pos + 3]} << 24;
}
uint32_t TextLen(uint32_t Pos) { return HistoryBlock[Pos + 4]; }
uint32_t EntrySize(uint32_t Pos) { return TextLen(Pos) + kEntryOverhead; }
std::string_view TextAt(uint32_t Pos) {
  return std::string_view(reinterpret_cast<const char*>(HistoryBlock + Pos + 5), TextLen(Pos));
}

// The position of entry Index of Id; false when there is none.
bool FindEntry(uint32_t Id, int32_t Index, uint32_t& Pos) {
  if (Index < 0 || !HistoryBlock) return false;
  // Index drops only on entries of this Id: with Index 1 the first match lowers it to 0 and the
  // second one is the answer.
  for (Pos = 0; Pos < HistoryEnd; Pos += EntrySize(Pos))
    if (IdAt(Pos) == Id && Index-- == 0) return true;
  return false;
}

// Afterwards Pos is the start of the entry that followed, or equals HistoryEnd.
void RemoveEntry(uint32_t Pos) {
  const uint32_t size = EntrySize(Pos);
  std::memmove(HistoryBlock + Pos, HistoryBlock + Pos + size, HistoryEnd - Pos - size);
  HistoryEnd -= size;
}

// The length of the run of whole, consistent entries at the block's start.
uint32_t SoundPrefix(uint32_t Used) {
  uint32_t pos = 0;
  while (pos + kEntryOverhead <= Used) {
    const uint32_t end = pos + EntrySize(pos);
    // The bound is tested first, so the closing length byte is read only inside the used bytes. An
    // entry of length 3 at 0 ends at 9, and byte 8 must also be 3.
    if (end > Used || HistoryBlock[end - 1] != TextLen(pos)) break;
    pos = end;
  }
  return pos;
}

}  // namespace

void THistoryTable::Done(bool Free) {
  for (TLongStringCollection& set : Sets) set.Done(false);
  TBaseObject::Done(Free);
}

void InitHistoryStore() {
  FreeMem(HistoryBlock);
  HistoryBlock = static_cast<uint8_t*>(GetMem(HistoryCapacity));
  if (!HistoryTable) HistoryTable = new THistoryTable;
  ClearHistoryStore();
}

void DoneHistoryStore() {
  FreeMem(HistoryBlock);
  HistoryBlock = nullptr;
  HistoryEnd = 0;
  FreeAndClear(HistoryTable);
}

void ClearHistoryStore() {
  if (HistoryBlock) std::memset(HistoryBlock, 0, HistoryCapacity);
  HistoryEnd = 0;
  if (HistoryTable)
    for (TLongStringCollection& set : HistoryTable->Sets) set.FreeAll();
}

bool InsertHistoryEntry(uint32_t Id, std::string_view Text) {
  if (!HistoryBlock) return false;
  const auto len = static_cast<uint32_t>(std::min<std::size_t>(Text.size(), 255));
  const uint32_t size = len + kEntryOverhead;
  // Refusing this size up front guarantees that the loop below ends, at the latest with an empty
  // block. The byte before HistoryEnd is the oldest entry's closing length, so a 3 there takes off
  // 9 bytes.
  if (size >= HistoryCapacity) return false;
  while (HistoryEnd + size >= HistoryCapacity) HistoryEnd -= HistoryBlock[HistoryEnd - 1] + kEntryOverhead;
  std::memmove(HistoryBlock + size, HistoryBlock, HistoryEnd);
  for (int i = 0; i < 4; ++i) HistoryBlock[i] = static_cast<uint8_t>(Id >> (8 * i));
  HistoryBlock[4] = static_cast<uint8_t>(len);
  std::memcpy(HistoryBlock + 5, Text.data(), len);
  HistoryBlock[5 + len] = static_cast<uint8_t>(len);
  HistoryEnd += size;
  return true;
}

void AddHistoryLine(std::string_view S, uint32_t Id) {
  if (S.empty() || !HistoryBlock) return;
  String text(S);
  text += ' ';
  // The comparison includes the mark, so an entry whose blank SetHistoryLineMark changed is not
  // equal and stays. After a removal pos must not advance, as the next entry has moved there.
  for (uint32_t pos = 0; pos < HistoryEnd;) {
    if (IdAt(pos) == Id && TextAt(pos) == text.view())
      RemoveEntry(pos);
    else
      pos += EntrySize(pos);
  }
  InsertHistoryEntry(Id, text);
}

int32_t HistoryLineCount(uint32_t Id) {
  int32_t n = 0;
  if (HistoryBlock)
    for (uint32_t pos = 0; pos < HistoryEnd; pos += EntrySize(pos))
      if (IdAt(pos) == Id) ++n;
  return n;
}

String GetHistoryLine(uint32_t Id, int32_t Index) {
  uint32_t pos;
  return FindEntry(Id, Index, pos) ? String(TextAt(pos)) : String();
}

String TakeHistoryLine(uint32_t Id, int32_t Index) {
  uint32_t pos;
  if (!FindEntry(Id, Index, pos)) return String();
  // The text is copied first, because the removal overwrites the bytes TextAt points to.
  String text(TextAt(pos));
  RemoveEntry(pos);
  return text;
}

bool SetHistoryLineMark(uint32_t Id, int32_t Index, char C) {
  uint32_t pos;
  if (!FindEntry(Id, Index, pos) || TextLen(pos) == 0) return false;
  // Characters start at pos + 5, so the last is at pos + 4 + length; both length bytes stay
  // untouched.
  HistoryBlock[pos + 4 + TextLen(pos)] = static_cast<uint8_t>(C);
  return true;
}

void StoreHistoryStore(TStream& S) {
  const uint32_t used = HistoryBlock ? HistoryEnd : 0;
  S.WriteNum(static_cast<int32_t>(used));
  if (used) S.Write(HistoryBlock, used);
  if (!HistoryTable) {
    S.WriteNum(int32_t{0});
    return;
  }
  S.WriteNum(int32_t{THistoryTable::kSets});
  for (TLongStringCollection& set : HistoryTable->Sets) set.Store(S);
}

void LoadHistoryStore(TStream& S) {
  const auto n = S.ReadNum<int32_t>();
  if (S.Status != stOk) return;
  // Checked before the count can size an allocation.
  if (n < 0 || n > S.GetSize() - S.GetPos()) {
    S.Error(stReadError, 0);
    return;
  }
  const auto used = static_cast<uint32_t>(n);
  if (HistoryCapacity < used) {
    // The old block is released before the capacity grows, and InitHistoryStore below then
    // allocates the larger one.
    DoneHistoryStore();
    HistoryCapacity = used;
  }
  if (!HistoryBlock) InitHistoryStore();
  S.Read(HistoryBlock, used);
  HistoryEnd = S.Status == stOk ? SoundPrefix(used) : 0;
  std::memset(HistoryBlock + HistoryEnd, 0, HistoryCapacity - HistoryEnd);
  if (!HistoryTable || S.Status != stOk) return;
  const auto sets = S.ReadNum<int32_t>();
  if (sets < 0 || sets > THistoryTable::kSets) {
    S.Error(stReadError, 0);
    return;
  }
  for (int32_t i = 0; i < sets && S.Status == stOk; ++i) {
    TLongStringCollection& set = HistoryTable->Sets[static_cast<std::size_t>(i)];
    set.FreeAll();
    set.Load(S);
  }
}

// Answering 0 for a bad Id or no table lets the callers below reject both with their range test on
// Index.
int32_t HistoryTableCount(uint32_t Id) {
  if (Id >= THistoryTable::kSets || !HistoryTable) return 0;
  return HistoryTable->Sets[Id].Count;
}

std::string GetHistoryTableLine(uint32_t Id, int32_t Index) {
  if (Index < 0 || Index >= HistoryTableCount(Id)) return std::string();
  const auto* s = static_cast<const std::string*>(HistoryTable->Sets[Id].Items[Index]);
  return s ? *s : std::string();
}

void AddHistoryTableLine(std::string_view S, uint32_t Id) {
  if (S.empty() || Id >= THistoryTable::kSets || !HistoryTable) return;
  std::string text(S);
  text += ' ';
  PAnsiStr p = NewAnsiStr(text);
  // The set owns the string only once Insert accepts it; a refused one is freed here.
  if (!HistoryTable->Sets[Id].Insert(p)) DisposeAnsiStr(p);
}

void DeleteHistoryTableLine(uint32_t Id, int32_t Index) {
  if (Index >= 0 && Index < HistoryTableCount(Id)) HistoryTable->Sets[Id].AtFree(Index);
}

int32_t SetHistoryTableLineMark(uint32_t Id, int32_t Index, char C) {
  if (Index < 0 || Index >= HistoryTableCount(Id)) return -1;
  TLongStringCollection& set = HistoryTable->Sets[Id];
  // Works on a copy, since AtFree disposes of the original. The string is taken out and inserted
  // anew because another last character can change its sorted place. If "dir " is marked '*' while
  // "dir*" exists, the new string is freed and the index of the existing one is returned.
  std::string text = PAnsiStrValue(static_cast<const std::string*>(set.Items[Index]));
  if (text.empty()) return Index;
  text.back() = C;
  set.AtFree(Index);
  PAnsiStr p = NewAnsiStr(text);
  int32_t at = 0;
  if (set.Search(p, at) || !set.Insert(p)) DisposeAnsiStr(p);
  return at;
}

}  // namespace qor

/*
 * Keeps item pointers in a growable array and builds sorted, string, number and byte-patch
 * containers on it, plus a reader for indexed texts in a stream. Insertion goes through AtInsert,
 * which raises Limit, lets Reserve allocate slots and then shifts the tail. The sorted types find
 * the slot with Search, which relies on Compare and on the items already being in that order.
 * Loading and storing run the same way for each type and differ only in the virtual item hooks.
 * TStringList stands apart: it loads an index once and goes back to its stream for each text.
 */
#include "core/collect.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/memory.h"
#include "core/runerror.h"
#include "core/strings.h"

namespace qor {

const std::type_info* FileCollectionType = nullptr;
bool LoadingHintList = false;

namespace {

// Takes a 64-bit sum so that Limit + Delta cannot overflow before it is clamped.
int32_t ClampLimit(int64_t N) { return static_cast<int32_t>(std::clamp<int64_t>(N, 0, MaxCollectionSize)); }

}  // namespace

void SetErrorMessage(std::string_view Who, int32_t Code, int32_t Info) {
  ErrorMessageText = std::string(Who) + ".Error: Code=" + std::to_string(Code) + " Info=" + std::to_string(Info);
}

// ---------------------------------------------------------------- TCollection

TCollection::TCollection(int32_t ALimit, int32_t ADelta) {
  Delta = ADelta;
  SetLimit(ALimit);
}

void TCollection::Done(bool Free) {
  if (KeepItems)
    DeleteAll();
  else
    FreeAll();
  // SetLimit never goes below Count, so the collection must be emptied first for the limit to
  // reach 0 and the array to be released.
  SetLimit(0);
  TBaseObject::Done(Free);
}

void TCollection::Load(TStream& S) {
  unsigned char head[12];
  S.Read(head, sizeof head);
  if (S.Status != stOk) return;
  // Assembles each value from its bytes, lowest first, so the result does not depend on the byte
  // order of the machine.
  auto field = [&](int i) {
    return static_cast<int32_t>(uint32_t{head[i]} | uint32_t{head[i + 1]} << 8 | uint32_t{head[i + 2]} << 16 |
                                uint32_t{head[i + 3]} << 24);
  };
  const int32_t count = field(0), limit = field(4);
  Delta = field(8);
  // The count is checked before anything is allocated, so a damaged header cannot ask for a huge
  // array.
  if (count < 0 || count > MaxCollectionSize || count > S.GetSize() - S.GetPos()) {
    S.Error(stReadError, 0);
    return;
  }
  // A stored limit below the count is raised to it, which keeps Count <= Limit.
  SetLimit(std::max(limit, count));
  if (!Reserve(count)) {
    S.Error(stReadError, 0);
    return;
  }
  // The slots are nil before Count covers them, so whatever looks at the collection from inside
  // GetItem meets nil instead of uninitialised pointers.
  std::fill_n(Items, count, nullptr);
  Count = count;
  for (int32_t i = 0; i < count; ++i) {
    void* item = GetItem(S);
    // A failure at item i drops that partly read item and cuts Count to i, leaving just the items
    // read completely.
    if (S.Status != stOk) {
      if (item) FreeItem(item);
      Count = i;
      return;
    }
    Items[i] = item;
  }
}

void TCollection::Store(TStream& S) {
  S.WriteNum(Count);
  S.WriteNum(Limit);
  S.WriteNum(Delta);
  for (int32_t i = 0; i < Count; ++i) PutItem(S, Items[i]);
}

void TCollection::Error(int32_t Code, int32_t Info) { SetErrorMessage("TCollection", Code, Info); }

void TCollection::FreeItem(void* Item) { FreeObject(static_cast<TBaseObject*>(Item)); }

void* TCollection::GetItem(TStream& S) { return S.Get(); }

void TCollection::PutItem(TStream& S, void* Item) { S.Put(static_cast<TBaseObject*>(Item)); }

int32_t TCollection::IndexOf(void* Item) {
  for (int32_t i = 0; i < Count; ++i)
    if (Items[i] == Item) return i;
  return -1;
}

bool TCollection::Insert(void* Item) { return AtInsert(Count, Item); }

// Raising the limit allocates nothing; lowering it shrinks the array only when more slots are
// allocated than the new limit allows. With Count 5 and Limit 20, SetLimit(0) ends at 5, because
// items are never cut off.
void TCollection::SetLimit(int32_t ALimit) {
  ALimit = std::clamp(ALimit, Count, MaxCollectionSize);
  if (ALimit == Limit) return;
  const bool lowered = ALimit < Limit;
  Limit = ALimit;
  if (lowered && Capacity_ > Limit) Reallocate(Limit);
}

// NewCapacity must be at least Count, since all Count pointers are copied. The old array is
// released only after the new one is filled, so a failed allocation leaves the collection as it
// was.
void TCollection::Reallocate(int32_t NewCapacity) {
  if (NewCapacity == 0) {
    FreeMem(Items);
    Items = nullptr;
    Capacity_ = 0;
    return;
  }
  auto** p = static_cast<void**>(SafeGetMem(static_cast<std::size_t>(NewCapacity) * sizeof(void*)));
  if (!p) return;  // a shrink that cannot be had keeps the larger array
  if (Count) std::memcpy(p, Items, static_cast<std::size_t>(Count) * sizeof(void*));
  FreeMem(Items);
  Items = p;
  Capacity_ = NewCapacity;
}

// The first allocation for one item takes 16 slots, and needing a 17th takes 32. The capacity may
// exceed Limit, so callers check Limit separately. Reallocate reports no failure, hence the second
// look at Capacity_.
bool TCollection::Reserve(int32_t N) {
  if (N <= Capacity_) return true;
  const int64_t grown = std::max<int64_t>({N, int64_t{Capacity_} * 2, 16});
  Reallocate(static_cast<int32_t>(std::min<int64_t>(grown, MaxCollectionSize)));
  return N <= Capacity_;
}

void* TCollection::At(int32_t Index) {
  if (Index < 0 || Index >= Count) {
    Error(coIndexError, Index);
    return nullptr;
  }
  return Items[Index];
}

void TCollection::AtPut(int32_t Index, void* Item) {
  if (Index < 0 || Index >= Count) {
    Error(coIndexError, Index);
    return;
  }
  Items[Index] = Item;
}

bool TCollection::AtInsert(int32_t Index, void* Item) {
  if (Index < 0 || Index > Count) {
    Error(coIndexError, Index);
    return false;
  }
  // With Limit 10 and Delta 5 a full collection goes to 15. With Delta 0 the limit stays put and
  // the next test reports coOverflow.
  if (Count == Limit) SetLimit(ClampLimit(int64_t{Limit} + Delta));
  if (Count == Limit || !Reserve(Count + 1)) {
    Error(coOverflow, Index);
    return false;
  }
  // The ranges overlap, so this must be memmove. Index = Count moves nothing and appends.
  std::memmove(Items + Index + 1, Items + Index, static_cast<std::size_t>(Count - Index) * sizeof(void*));
  Items[Index] = Item;
  ++Count;
  return true;
}

void TCollection::AtDelete(int32_t Index) {
  if (Index < 0 || Index >= Count) {
    Error(coIndexError, Index);
    return;
  }
  // Count drops first so that Count - Index is the length of the tail: deleting index 1 of 5 items
  // moves 4 - 1 = 3 pointers.
  --Count;
  std::memmove(Items + Index, Items + Index + 1, static_cast<std::size_t>(Count - Index) * sizeof(void*));
}

void TCollection::AtFree(int32_t Index) {
  if (Index < 0 || Index >= Count) {
    Error(coIndexError, Index);
    return;
  }
  void* item = Items[Index];
  // The pointer leaves the array before the item is freed, so the collection never holds a freed
  // item while FreeItem runs.
  AtDelete(Index);
  FreeItem(item);
}

void TCollection::AtReplace(int32_t Index, void* Item) {
  if (Index < 0) {
    Error(coIndexError, Index);
    return;
  }
  if (Index >= MaxCollectionSize) {
    Error(coOverflow, Index);
    return;
  }
  // Jumps straight to the needed limit instead of growing by Delta several times. With Count 3,
  // Limit 10, Delta 5 and Index 12 the limit becomes 13, and nils fill slots 3 to 12.
  if (Index > Limit && Delta > 0) SetLimit(Index + 1);
  while (Count <= Index)
    if (!AtInsert(Count, nullptr)) return;
  void* old = Items[Index];
  Items[Index] = Item;
  // Putting the same pointer back must not free it, as the slot still refers to it.
  if (old && old != Item) FreeItem(old);
}

// An absent item gives index -1, which AtDelete reports as coIndexError while removing nothing.
void TCollection::Delete(void* Item) { AtDelete(IndexOf(Item)); }

void TCollection::Free(void* Item) {
  Delete(Item);
  FreeItem(Item);
}

void TCollection::DeleteAll() { Count = 0; }

void TCollection::FreeAll() {
  // Frees from the last item down, lowering Count before each FreeItem so that the item being
  // freed is already outside the collection.
  while (Count > 0) {
    void* item = Items[--Count];
    FreeItem(item);
  }
}

void TCollection::Pack() {
  // kept never passes i, so the items can be moved down in place: a, nil, b becomes a, b with
  // Count 2. The array keeps its size.
  int32_t kept = 0;
  for (int32_t i = 0; i < Count; ++i)
    if (Items[i]) Items[kept++] = Items[i];
  Count = kept;
}

void TCollection::Exchange(int32_t I, int32_t J) {
  // Both indexes are checked first, so a bad one cannot leave a nil behind.
  for (int32_t k : {I, J}) {
    if (k < 0 || k >= Count) {
      Error(coIndexError, k);
      return;
    }
  }
  std::swap(Items[I], Items[J]);
}

// Index is first brought into range, so a start before or past the end is allowed. For nil, a, nil
// a forward walk from 0 answers a with Index 2; the next call leaves Index at 3 and answers false.
bool TCollection::StepToItem(int32_t& Index, void*& Item, bool Forward) {
  Item = nullptr;
  if (Forward) {
    for (Index = std::max(Index, 0); Index < Count;)
      if ((Item = Items[Index++])) return true;
  } else {
    for (Index = std::min(Index, Count - 1); Index >= 0;)
      if ((Item = Items[Index--])) return true;
  }
  return false;
}

void TCollection::InsertAllFrom(TCollection* Src) {
  if (!Src) return;
  // The count is fixed before inserting, so a collection appended to itself does not chase its own
  // new items.
  const int32_t n = Src->Count;
  for (int32_t i = 0; i < n; ++i)
    if (void* item = Src->At(i)) Insert(item);
}

void TCollection::MoveAllFrom(TCollection*& Src) {
  if (!Src || Src == this) return;
  // Clearing the slot of each accepted item hands over ownership; otherwise destroying Src would
  // free items that now live here.
  for (int32_t i = 0; i < Src->Count; ++i)
    if (Src->Items[i] && Insert(Src->Items[i])) Src->Items[i] = nullptr;
  Src->Pack();
  FreeAndClear(Src);
}

// ---------------------------------------------------------------- TSortedCollection

void TSortedCollection::Load(TStream& S) {
  // The base places items in stream order without calling Compare, so the searches depend on them
  // having been stored sorted. Duplicates follows the items in the stream.
  TCollection::Load(S);
  Duplicates = S.ReadNum<uint8_t>();
}

void TSortedCollection::Store(TStream& S) {
  TCollection::Store(S);
  S.WriteNum(Duplicates);
}

int32_t TSortedCollection::Compare(void*, void*) { Abstract(); }

void* TSortedCollection::KeyOf(void* Item) { return Item; }

// On a match the search goes on to the left when Duplicates is set. For keys 3, 5, 5, 8 and key 5
// it hits index 1, then sees 3 at index 0 and ends with Index 1. Without Duplicates, l = m and h =
// m - 1 end the loop at once.
bool TSortedCollection::SearchItems(void* Key, int32_t& Index) {
  int32_t l = 0, h = Count - 1;
  bool found = false;
  while (l <= h) {
    const int32_t m = l + (h - l) / 2;
    const int32_t c = Compare(KeyOf(Items[m]), Key);
    if (c < 0) {
      l = m + 1;
    } else {
      h = m - 1;
      if (c == 0) {
        found = true;
        if (!Duplicates) l = m;
      }
    }
  }
  Index = l;
  return found;
}

bool TSortedCollection::Search(void* Key, int32_t& Index) {
  int32_t l = 0, h = Count - 1;
  bool found = false;
  while (l <= h) {
    const int32_t m = l + (h - l) / 2;
    const int32_t c = Compare(KeyOf(Items[m]), Key);
    if (c < 0) {
      l = m + 1;
    } else if (c > 0) {
      h = m - 1;
    } else {
      found = true;
      // For the special type a match ends the search while l is still 0, even with Duplicates.
      // Among four equal keys it answers index 1, where the full search would go on to 0.
      if (!Duplicates || (l == 0 && FileCollectionType && TypeLink() == *FileCollectionType)) {
        l = m;
        break;
      }
      h = m - 1;
    }
  }
  Index = l;
  return found;
}

// Without Duplicates an item with an equal key counts as found even if it is another pointer. With
// Duplicates the search gives a starting point, and the walk from there looks for the very
// pointer.
int32_t TSortedCollection::IndexOf(void* Item) {
  int32_t i;
  if (!Search(KeyOf(Item), i)) return -1;
  if (Duplicates) {
    while (i < Count && Items[i] != Item) ++i;
    if (i >= Count) return -1;
  }
  return i;
}

bool TSortedCollection::Insert(void* Item) {
  int32_t i;
  if (!Search(KeyOf(Item), i) || Duplicates) return AtInsert(i, Item);
  return false;
}

// ---------------------------------------------------------------- sorting

namespace {

// The quicksort runs exactly the steps of the classic routine (the order it
// leaves equal items in is visible), with two savings that do not change
// its result:
// - it recurses into the smaller part and loops on the larger, so the
//   stack stays logarithmic;
// - each range carries the items Lo and Hi known to bound it. When the
//   pivot compares equal to Hi, every item is <= the pivot and the upward
//   scan would run to the end without stopping; when it equals Lo, the
//   downward scan would run down to the upward one. Those scans are
//   skipped, which keeps runs of equal keys linear instead of quadratic.
//   This relies on Compare being a consistent ordering wherever it answers
//   0, as every comparison of the program is.
class Sorter {
 public:
  // The array pointer is taken once, so nothing may insert into or resize the collection while it
  // is being sorted.
  explicit Sorter(TSortedCollection& C) : C_(C), It_(C.Items) {}

  void QuickSort(int32_t L, int32_t R, void* Lo, void* Hi) {
    // Ranges of five or fewer items are left for InsertionSort.
    while (R - L > 4) {
      const int32_t m = L + (R - L) / 2;
      // Three compares order the first, middle and last items; the median then becomes the pivot
      // and is parked at R - 1, out of the way of the scans.
      if (Cmp(It_[L], It_[m]) > 0) std::swap(It_[L], It_[m]);
      if (Cmp(It_[L], It_[R]) > 0) std::swap(It_[L], It_[R]);
      if (Cmp(It_[m], It_[R]) > 0) std::swap(It_[m], It_[R]);
      std::swap(It_[m], It_[R - 1]);
      void* const pivot = It_[R - 1];
      int32_t i = L, j = R - 1;
      if (Hi && Cmp(Hi, pivot) == 0) {
        // Everything is <= the pivot, so the swap below puts the pivot at R, and only L to R - 1
        // remains. In a run of equal keys such a pass costs four compares and drops one item.
        i = R;
      } else {
        const bool noneBelow = Lo && Cmp(pivot, Lo) == 0;
        do {
          while (i <= j && Cmp(It_[i], pivot) <= 0) ++i;
          if (noneBelow)
            j = std::min(j, i - 1);
          else
            while (i <= j && Cmp(pivot, It_[j]) <= 0) --j;
          // The scans would step over both swapped items anyway; stepping
          // here also ends a comparison that calls every pair "greater".
          if (i <= j) std::swap(It_[i++], It_[j--]);
        } while (i <= j);
      }
      std::swap(It_[i], It_[R - 1]);
      // [L, j] holds items <= pivot, but when i = R also the former last
      // item (now at R-1), which bounds them all; [i+1, R] holds items
      // >= pivot.
      void* const leftHi = i == R ? It_[R - 1] : pivot;
      // Both sides are the part sizes less one, so the recursion takes the smaller part and the
      // loop keeps the larger, with the bounds that belong to it.
      if (j - L < R - i - 1) {
        QuickSort(L, j, Lo, leftHi);
        L = i + 1;
        Lo = pivot;
      } else {
        QuickSort(i + 1, R, pivot, Hi);
        R = j;
        Hi = leftHi;
      }
    }
  }

  // Finishes the short ranges. The strict > 0 stops at an equal item, so items that compare as 0
  // keep the order the quicksort gave them.
  void InsertionSort() {
    for (int32_t i = 1; i < C_.Count; ++i) {
      void* const x = It_[i];
      int32_t j = i;
      for (; j > 0 && Cmp(It_[j - 1], x) > 0; --j) It_[j] = It_[j - 1];
      It_[j] = x;
    }
  }

 private:
  // Sorting passes the items themselves, not KeyOf(Item), so Compare must accept items as well as
  // keys.
  int32_t Cmp(void* A, void* B) { return C_.Compare(A, B); }
  TSortedCollection& C_;
  void** It_;
};

}  // namespace

void SortCollection(TSortedCollection* C) {
  if (!C || C->Count <= 0) return;
  Sorter s(*C);
  s.QuickSort(0, C->Count - 1, nullptr, nullptr);
  s.InsertionSort();
}

// ---------------------------------------------------------------- string collections

bool TMemLimitStringCollection::HasRoom() const {
  const int64_t avail = MemAvail();
  if (Count < Limit) return avail > 8192;
  // At the limit, room for the whole grown array is required too: with Limit 100, Delta 50 and
  // 8-byte pointers that is 150 * 8 + 8192 = 9392 bytes.
  return avail > (int64_t{Limit} + Delta) * static_cast<int64_t>(sizeof(void*)) + 8192;
}

void* TMemLimitStringCollection::GetItem(TStream& S) {
  // The string is read before the memory test, so the stream stands at the next item even when
  // this one is dropped.
  PString p = S.ReadStr();
  if (HasRoom()) return p;
  DisposeStr(p);
  return nullptr;
}

// Ownership passes to this method in either case: after false the string is already freed and the
// caller must not touch it.
bool TMemLimitStringCollection::Insert(void* Item) {
  if (HasRoom() && TCollection::Insert(Item)) return true;
  DisposeStr(static_cast<PString>(Item));
  return false;
}

int32_t TStringCollection::Compare(void* Key1, void* Key2) {
  return CompareStrAnsi(PStrView(static_cast<PString>(Key1)), PStrView(static_cast<PString>(Key2)), IgnoreCase != 0);
}

int32_t TNoCaseStringCollection::Compare(void* Key1, void* Key2) {
  // Set again at each comparison, so clearing IgnoreCase from outside has no lasting effect.
  IgnoreCase = 1;
  return TStringCollection::Compare(Key1, Key2);
}

namespace {
std::string_view LongView(void* P) { return P ? std::string_view(*static_cast<std::string*>(P)) : std::string_view(); }
}  // namespace

int32_t TLongStringCollection::Compare(void* Key1, void* Key2) {
  return CompareStrAnsi(LongView(Key1), LongView(Key2), IgnoreCase != 0);
}

void TLongStringCollection::FreeItem(void* Item) { DisposeAnsiStr(static_cast<PAnsiStr>(Item)); }
void* TLongStringCollection::GetItem(TStream& S) { return S.ReadLongStr(); }
void TLongStringCollection::PutItem(TStream& S, void* Item) { S.WriteLongStr(static_cast<std::string*>(Item)); }

bool TStringSet::Search(void* Key, int32_t& Index) {
  for (Index = Count - 1; Index >= 0; --Index)
    if (Compare(KeyOf(Items[Index]), Key) == 0) return true;
  return false;
}

bool TStringSet::Insert(void* Item) {
  int32_t i;
  // Search leaves Index at -1 for an absent key, so the insert position has to be Count rather
  // than i.
  if (!Search(KeyOf(Item), i) || Duplicates) return AtInsert(Count, Item);
  return false;
}

// The inherited binary search still applies, so lookups work only if the callers append in Compare
// order.
bool TAppendStringCollection::Insert(void* Item) { return AtInsert(Count, Item); }

int32_t TPathDepthCollection::Compare(void* Key1, void* Key2) {
  auto depth = [](void* P) {
    const std::string_view s = PStrView(static_cast<PString>(P));
    return std::count_if(s.begin(), s.end(), [](char c) { return c == '/' || c == '\\'; });
  };
  // "a/b/c" has depth 2 and comes before "a/b" with depth 1. As equal depths also give 1, Search
  // never reports a match: no path is refused as a duplicate, and a new one lands before those of
  // its own depth.
  return depth(Key1) > depth(Key2) ? -1 : 1;
}

int32_t TCStringCollection::Compare(void* Key1, void* Key2) {
  // A nil item compares as the empty string, since strcmp cannot take a null pointer.
  auto text = [](void* P) { return P ? static_cast<const char*>(P) : ""; };
  return std::strcmp(text(Key1), text(Key2));
}

void TCStringCollection::FreeItem(void* Item) { StrDispose(static_cast<char*>(Item)); }
void* TCStringCollection::GetItem(TStream& S) { return S.StrRead(); }
void TCStringCollection::PutItem(TStream& S, void* Item) { S.StrWrite(static_cast<const char*>(Item)); }

// ---------------------------------------------------------------- numbers and byte patches

int32_t TLongintCollection::Compare(void* Key1, void* Key2) {
  // Answering "less" for each probe drives the binary search to the end, so Insert appends and
  // Contains is false.
  if (KeepOrder) return -1;
  const int32_t a = FromItem(Key1), b = FromItem(Key2);
  // Compared rather than subtracted, because the difference of two 32-bit values can overflow.
  return a < b ? -1 : a > b ? 1 : 0;
}

bool TLongintCollection::Contains(int32_t V) {
  int32_t i;
  return Search(ToItem(V), i);
}

int32_t TCardinalCollection::Compare(void* Key1, void* Key2) {
  const uint32_t a = FromItem(Key1), b = FromItem(Key2);
  return a < b ? -1 : a > b ? 1 : 0;
}

// The slot holds a number, not a pointer, so the base hooks, which read and write objects, must
// not be used here.
void* TCardinalCollection::GetItem(TStream& S) { return ToItem(S.ReadNum<uint32_t>()); }
void TCardinalCollection::PutItem(TStream& S, void* Item) { S.WriteNum(FromItem(Item)); }

// Keys and items both point at a position: an item's Pos is its first field.
int32_t TBytePatchCollection::Compare(void* Key1, void* Key2) {
  int64_t a, b;
  // A key may be a bare int64_t or a packed record, so the position is copied out as bytes without
  // assuming alignment. Pos must remain the first field of TBytePatch.
  std::memcpy(&a, Key1, sizeof a);
  std::memcpy(&b, Key2, sizeof b);
  return a < b ? -1 : a > b ? 1 : 0;
}

void TBytePatchCollection::FreeItem(void* Item) { delete static_cast<TBytePatch*>(Item); }

bool TBytePatchCollection::FindPos(int64_t Pos, int32_t& Index) { return Search(&Pos, Index); }

bool TBytePatchCollection::SetByte(int64_t Pos, uint8_t OldByte, uint8_t NewByte) {
  if (OldByte == NewByte) return false;
  int32_t i;
  if (FindPos(Pos, i)) {
    // OldByte stays as first recorded, so after edits 1 to 2 and 2 to 3 at one position the record
    // reads 1 to 3.
    PatchAt(i)->NewByte = NewByte;
    return false;
  }
  auto* patch = new TBytePatch{Pos, OldByte, NewByte};
  // FindPos has already given the sorted position, so a second search is not needed. A refused
  // record is still owned here and is deleted below.
  if (AtInsert(i, patch)) return true;
  delete patch;
  return false;
}

// ---------------------------------------------------------------- TStringList

void TStringList::Done(bool Free) {
  delete[] Index;
  Index = nullptr;
  IndexCount = 0;
  TBaseObject::Done(Free);
}

void TStringList::AfterLoad(bool) { IsHint = LoadingHintList; }

void TStringList::Load(TStream& S) {
  // Get reads from this stream later, so it must outlive the list's use.
  Stream = &S;
  const auto strCount = S.ReadNum<int32_t>();
  const auto indexOffset = S.ReadNum<int32_t>();
  // A list cut before its header is a stream error, not a wrong count.
  if (S.Status != stOk) return;
  // Text offsets and the index offset are both counted from the byte after the two header numbers.
  BasePos = S.GetPos();
  S.Seek(BasePos + indexOffset);
  const auto n = S.ReadNum<int32_t>();
  // Must run before the count check, which uses IsHint to choose the expected number.
  AfterLoad(false);
  if (S.Status != stOk) return;
  const int32_t expected = IsHint ? kHintTextCount : kLanguageTextCount;
  if (strCount != expected) {
    ErrorMessageText = std::string("collect.TStringList.Load(): Invalid ") + (IsHint ? "Hints" : "Strings") +
                       " count (" + std::to_string(strCount) + "<>" + std::to_string(expected) + ")";
    RunError(kReResourceCount);
  }
  // The index size is worked out in 64 bits and compared with the rest of the stream before
  // allocating; each record takes 6 bytes.
  if (n < 0 || int64_t{n} * int64_t{sizeof(TStrIndexRec)} > S.GetSize() - S.GetPos()) {
    S.Error(stReadError, 0);
    return;
  }
  if (n == 0) return;
  Index = new TStrIndexRec[static_cast<std::size_t>(n)];
  S.Read(Index, static_cast<std::size_t>(n) * sizeof(TStrIndexRec));
  if (S.Status != stOk) {
    delete[] Index;
    Index = nullptr;
    return;
  }
  // Set only after a complete read, so a failed load leaves a count of 0 for a fresh list and Get
  // finds no blocks.
  IndexCount = n;
}

String TStringList::Get(uint16_t Key) {
  if (!Stream) return String();
  for (int32_t e = 0; e < IndexCount; ++e) {
    const TStrIndexRec& r = Index[e];
    // The sum is computed as int, so a block reaching past 65535 does not wrap round.
    if (Key < r.First || Key >= r.First + r.Count) continue;
    Stream->Seek(BasePos + r.Offset);
    String s;
    // Only the block's start is indexed, so earlier texts must be read through: for First 100 and
    // Key 103 four strings are read and the last is kept. This moves the stream's position.
    for (int k = r.First; k <= Key; ++k) s = Stream->ReadString();
    // An empty text does not end the search; a later block covering the same number may still
    // supply one.
    if (!s.empty()) return s;
  }
  return String();
}

}  // namespace qor

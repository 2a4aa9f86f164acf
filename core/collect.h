// Collections: growable arrays of item pointers, the sorted collection with
// its binary search and sort, the string collections, collections of numbers
// and byte patches, and the string list of the language and hint files.
//
// Items are untyped pointers; what they point to is the descendant's
// business, through the item hooks FreeItem, GetItem and PutItem. A
// collection owns its items unless KeepItems is set: AtFree, Free, FreeAll
// and Done free them, AtDelete, Delete and DeleteAll never do.
//
// Errors never stop the program: Error leaves its text in ErrorMessageText,
// At answers nullptr and the changing operations do nothing.
//
// Limit is the number of slots the collection may hold before it grows by
// Delta, as the stream form and the errors show it. The item array itself is
// allocated as the items arrive and doubles when it must grow, so a large
// Limit costs nothing until it is used and a collection growing by a small
// Delta does not copy itself every Delta items; lowering the Limit gives the
// surplus back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/objects.h"
#include "core/streams.h"
#include "core/strtypes.h"

namespace qor {

// "<Who>.Error: Code=<Code> Info=<Info>" into ErrorMessageText: how the
// containers report an error and go on.
void SetErrorMessage(std::string_view Who, int32_t Code, int32_t Info);

// The most items a collection holds.
inline constexpr int32_t MaxCollectionSize = 536870911;

// Collection error codes (Error's Code; Info is the index).
enum : int32_t {
  coIndexError = -1,  // index out of range
  coOverflow = -2,    // the collection cannot grow
};

class TCollection : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 50;
  void** Items = nullptr;
  int32_t Count = 0;
  int32_t Limit = 0;
  int32_t Delta = 0;
  uint8_t KeepItems = 0;

  TCollection(int32_t ALimit, int32_t ADelta);
  explicit TCollection(LoadTag) {}

  // Frees the items (only removes them with KeepItems), releases the array.
  void Done(bool Free) override;
  // Count, Limit, Delta, then Count items through GetItem. A count that the
  // rest of the stream cannot hold (every item takes at least one byte) is
  // a read error; so is a stream that fails on the way, which keeps the
  // items read before it.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // "TCollection.Error: Code=<Code> Info=<Info>" into ErrorMessageText.
  virtual void Error(int32_t Code, int32_t Info);
  // The base frees an object item with Done(true).
  virtual void FreeItem(void* Item);
  virtual void* GetItem(TStream& S);
  // The index of the pointer, -1 when absent.
  virtual int32_t IndexOf(void* Item);
  // True when the item was added; the base appends.
  virtual bool Insert(void* Item);
  virtual void PutItem(TStream& S, void* Item);
  // Clamped to Count .. MaxCollectionSize.
  virtual void SetLimit(int32_t ALimit);

  void* At(int32_t Index);
  void AtPut(int32_t Index, void* Item);
  // True when the item went in; a full collection first grows by Delta.
  bool AtInsert(int32_t Index, void* Item);
  // AtInsert at the end, without a call while there is room.
  bool Append(void* Item) {
    if (Count < Capacity_ && Count < Limit) {
      Items[Count++] = Item;
      return true;
    }
    return AtInsert(Count, Item);
  }
  void AtDelete(int32_t Index);
  void AtFree(int32_t Index);
  // Fills with nil items up to Index, then puts Item there and frees the
  // item it replaces. Stops at the first slot that cannot be added.
  void AtReplace(int32_t Index, void* Item);
  void Delete(void* Item);
  void Free(void* Item);
  void DeleteAll();
  void FreeAll();
  // Removes the nil pointers, keeping the order of the rest.
  void Pack();
  void Exchange(int32_t I, int32_t J);

  // Walks from Index (upwards when Forward) to the next non-nil item:
  // Item := it and Index one step past it; false when there is none.
  bool StepToItem(int32_t& Index, void*& Item, bool Forward);
  // Inserts every non-nil item of Src (shared, not copied).
  void InsertAllFrom(TCollection* Src);
  // Moves the items of Src here, destroys Src and clears the pointer. Items
  // that Insert refuses stay with Src and are freed with it (unless Src
  // keeps its items).
  void MoveAllFrom(TCollection*& Src);

  // The number of items is taken once at the start.
  template <class F>
  void ForEach(F&& Action) {
    const int32_t n = Count;
    for (int32_t i = 0; i < n; ++i) Action(At(i));
  }
  template <class F>
  void* FirstThat(F&& Test) {
    for (int32_t i = 0; i < Count; ++i)
      if (Test(Items[i])) return Items[i];
    return nullptr;
  }
  template <class F>
  void* LastThat(F&& Test) {
    for (int32_t i = Count; i-- > 0;)
      if (Test(Items[i])) return Items[i];
    return nullptr;
  }

 private:
  int32_t Capacity_ = 0;  // slots allocated, at least Count
  bool Reserve(int32_t N);
  void Reallocate(int32_t NewCapacity);
};

// C is not nil and holds items.
inline bool HasItems(const TCollection* C) { return C && C->Count > 0; }

// The exact type of the panels' file collection; its sorted search stops at
// the first equal key it meets while the lower bound is still 0. Set by the
// panels at start-up; no type is special until then. The test is by exact
// type, so a descendant (or a Local<> wrapper) of that type is not special.
extern const std::type_info* FileCollectionType;

class TSortedCollection : public TCollection {
 public:
  uint8_t Duplicates = 0;

  using TCollection::TCollection;

  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Negative, zero or positive; abstract here.
  virtual int32_t Compare(void* Key1, void* Key2);
  // The base key is the item itself.
  virtual void* KeyOf(void* Item);
  // The classic binary search: with Duplicates, the first of several equal
  // keys.
  virtual bool SearchItems(void* Key, int32_t& Index);
  // The search Insert and IndexOf use; Index is where the key is or would
  // go.
  virtual bool Search(void* Key, int32_t& Index);

  int32_t IndexOf(void* Item) override;
  // A key already present is refused (false, the caller keeps the item)
  // unless Duplicates is set; an inserted item lands before the equal ones.
  bool Insert(void* Item) override;
};

// Sorts C in place by its own Compare: a median-of-three quicksort that
// leaves ranges of up to five items alone, then an insertion sort over the
// whole collection. The order it gives equal items is part of its result.
void SortCollection(TSortedCollection* C);

// The item hooks of heap-string collections (PString items, nil for "").
template <class Base>
class THeapStrItems : public Base {
 public:
  using Base::Base;
  void FreeItem(void* Item) override { DisposeStr(static_cast<PString>(Item)); }
  void* GetItem(TStream& S) override { return S.ReadStr(); }
  void PutItem(TStream& S, void* Item) override { S.WriteStr(static_cast<PString>(Item)); }
};

// Heap strings in insertion order; IndexOf compares pointers.
class TUnsortedStringCollection : public THeapStrItems<TCollection> {
 public:
  static constexpr int32_t TypeNumber = 16344;
  using THeapStrItems::THeapStrItems;
};

// The same, not registered (the configuration reader's lists).
class TPStrCollection : public TUnsortedStringCollection {
 public:
  using TUnsortedStringCollection::TUnsortedStringCollection;
};

// Heap strings in insertion order that are refused when memory runs short:
// below Limit there must be more than 8192 bytes free, at Limit more than
// 8192 and the grown item array.
class TMemLimitStringCollection : public THeapStrItems<TCollection> {
 public:
  static constexpr int32_t TypeNumber = 1061;
  using THeapStrItems::THeapStrItems;
  // Without room the string just read is freed and nil answered.
  void* GetItem(TStream& S) override;
  // Without room the offered string is freed and false answered.
  bool Insert(void* Item) override;

 private:
  bool HasRoom() const;
};

// Sorted heap strings, compared by CompareStrAnsi (case-blind when
// IgnoreCase is set).
class TStringCollection : public THeapStrItems<TSortedCollection> {
 public:
  static constexpr int32_t TypeNumber = 51;
  uint8_t IgnoreCase = 0;

  using THeapStrItems::THeapStrItems;
  int32_t Compare(void* Key1, void* Key2) override;
};

// Always case-blind.
class TNoCaseStringCollection : public TStringCollection {
 public:
  using TStringCollection::TStringCollection;
  int32_t Compare(void* Key1, void* Key2) override;
};

// Items are heap long strings (PAnsiStr, nil for "").
class TLongStringCollection : public TStringCollection {
 public:
  using TStringCollection::TStringCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  void* GetItem(TStream& S) override;
  void PutItem(TStream& S, void* Item) override;
};

// Insertion order without repeats: the search is linear from the last item
// down, and a string that is absent (or any, with Duplicates) is appended.
class TStringSet : public TStringCollection {
 public:
  using TStringCollection::TStringCollection;
  // Index := the last equal item, -1 when none.
  bool Search(void* Key, int32_t& Index) override;
  bool Insert(void* Item) override;
};

// Always appends; its users insert in order themselves.
class TAppendStringCollection : public TStringCollection {
 public:
  using TStringCollection::TStringCollection;
  bool Insert(void* Item) override;
};

// Deeper paths first: -1 when Key1 holds more '/' and '\' than Key2, else 1
// (never equal).
class TPathDepthCollection : public TStringCollection {
 public:
  using TStringCollection::TStringCollection;
  int32_t Compare(void* Key1, void* Key2) override;
};

// Zero-terminated strings (new[] arrays as TStream::StrRead makes them),
// compared byte by byte, case-sensitive.
class TCStringCollection : public TSortedCollection {
 public:
  static constexpr int32_t TypeNumber = 69;
  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  void* GetItem(TStream& S) override;
  void PutItem(TStream& S, void* Item) override;
};

// Signed 32-bit values kept in the item slots. With KeepOrder every value
// compares less, so values are appended and never found.
class TLongintCollection : public TSortedCollection {
 public:
  uint8_t KeepOrder = 0;

  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void*) override {}

  static void* ToItem(int32_t V) { return reinterpret_cast<void*>(static_cast<intptr_t>(V)); }
  static int32_t FromItem(void* P) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(P)); }

  bool Contains(int32_t V);
  int32_t Get(int32_t Index) { return FromItem(At(Index)); }
  bool Add(int32_t V) { return Insert(ToItem(V)); }
};

// Unsigned 32-bit values kept in the item slots, in ascending order, each
// stored as its 4 bytes (the saved-selection list of the panels, whose
// checksums wrap, is one).
class TCardinalCollection : public TSortedCollection {
 public:
  static constexpr int32_t TypeNumber = 12336;

  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void*) override {}
  void* GetItem(TStream& S) override;
  void PutItem(TStream& S, void* Item) override;

  static void* ToItem(uint32_t V) { return reinterpret_cast<void*>(static_cast<uintptr_t>(V)); }
  static uint32_t FromItem(void* P) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(P)); }
  uint32_t Get(int32_t Index) { return FromItem(At(Index)); }
};

#pragma pack(push, 1)
// One pending byte edit.
struct TBytePatch {
  int64_t Pos;
  uint8_t OldByte;
  uint8_t NewByte;
};
#pragma pack(pop)
static_assert(sizeof(TBytePatch) == 10);

// Pending byte edits (TBytePatch items) keyed by Pos.
class TBytePatchCollection : public TSortedCollection {
 public:
  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;

  bool FindPos(int64_t Pos, int32_t& Index);
  // OldByte = NewByte: nothing, false. A new Pos: a new record, true. A
  // known Pos keeps its first OldByte and takes NewByte: false.
  bool SetByte(int64_t Pos, uint8_t OldByte, uint8_t NewByte);
  TBytePatch* PatchAt(int32_t Index) { return static_cast<TBytePatch*>(At(Index)); }
};

// The number of texts a language file and a hint file hold.
inline constexpr int32_t kLanguageTextCount = 1252;
inline constexpr int32_t kHintTextCount = 447;

// Set by the resource loader while it reads a hint file's string list.
extern bool LoadingHintList;

#pragma pack(push, 1)
// A block of consecutive texts: numbers First .. First+Count-1, starting
// Offset bytes after the list's base position.
struct TStrIndexRec {
  uint16_t First;
  uint16_t Count;
  uint16_t Offset;
};
#pragma pack(pop)
static_assert(sizeof(TStrIndexRec) == 6);

// The numbered texts of a language or hint file, read from its stream on
// demand. Read-only: there is no storing operation.
class TStringList : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 52;
  uint8_t IsHint = 0;
  TStream* Stream = nullptr;  // not owned
  int64_t BasePos = 0;
  int32_t IndexCount = 0;
  TStrIndexRec* Index = nullptr;

  explicit TStringList(LoadTag) {}

  void Done(bool Free) override;
  // The header, the index, and the exact-count check: a wrong number of
  // texts stops the program with run-time error 253; a stream that ends
  // before the header and the index's count is a stream error.
  void Load(TStream& S) override;
  // IsHint := LoadingHintList.
  void AfterLoad(bool FromResource) override;

  // Text Key; "" when no block holds a non-empty text of that number.
  String Get(uint16_t Key);
};

}  // namespace qor

/*
 * Pins down how collections store, order, search, free and stream their items, how a string list
 * finds a text by its number, and in which order the sort leaves equal keys. The stream tests
 * compare exact bytes from a TMemoryStream, or feed it hand-built ones and check Status beside the
 * loaded object. The sort tests hold SortCollection against a plain quicksort plus insertion sort
 * written out here. FileCollectionType, LoadingHintList and the memory budget are shared by the
 * whole process, so a test that changes one puts it back before it ends.
 */
#include "core/collect.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/registry.h"
#include "core/runerror.h"
#include "core/streams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using namespace std::string_literals;

// An object item that counts its own teardown.
struct Counted : TBaseObject {
  // Points at the test's own counter, which must outlive the item, since Done writes through it.
  int* Frees;
  explicit Counted(int* F) : Frees(F) {}
  void Done(bool Free) override {
    ++*Frees;
    TBaseObject::Done(Free);
  }
};

// Reading leaves the stream position at the end, so a caller that wants to load the object
// afterwards must seek back to 0 first.
std::string Bytes(TMemoryStream& M) {
  std::string s(static_cast<std::size_t>(M.GetSize()), '\0');
  M.Seek(0);
  M.Read(s.data(), s.size());
  return s;
}

// The rewind matters: without it the next read would start behind the bytes just written.
void Fill(TMemoryStream& M, std::string_view B) {
  M.Write(B.data(), B.size());
  M.Seek(0);
}

// Casts each item to PString, so it may only be given collections whose items are strings of that
// kind.
std::vector<std::string> Texts(TCollection& C) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < C.Count; ++i) v.emplace_back(PStrView(static_cast<PString>(C.At(i))));
  return v;
}

using Strs = std::vector<std::string>;

// ---------------------------------------------------------------- the base collection

TEST(Collection, IndexErrorsLeaveTextAndGoOn) {
  Local<TCollection> c(4, 4);
  int frees = 0;
  c.Insert(new Counted(&frees));
  // Cleared first so that the text checked next can only come from the At call below. Code -1
  // reports a bad index and Info carries that index.
  ErrorMessageText.clear();
  EXPECT_EQ(c.At(1), nullptr);
  EXPECT_EQ(ErrorMessageText, "TCollection.Error: Code=-1 Info=1");
  c.AtDelete(-3);
  EXPECT_EQ(ErrorMessageText, "TCollection.Error: Code=-1 Info=-3");
  // With one item the valid insert positions are 0 and 1, the latter appending, so 2 is the first
  // that is refused.
  c.AtInsert(2, nullptr);
  EXPECT_EQ(ErrorMessageText, "TCollection.Error: Code=-1 Info=2");
  // A bad index in an exchange leaves both slots as they were.
  void* first = c.At(0);
  c.Exchange(0, 5);
  EXPECT_EQ(c.At(0), first);
  EXPECT_EQ(c.Count, 1);
}

TEST(Collection, GrowsByDeltaAndRefusesWhenItCannot) {
  Local<TCollection> c(2, 3);
  // The third insert finds the limit of 2 used up and adds the delta of 3, which gives 5.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.Insert(nullptr));
  EXPECT_EQ(c.Limit, 5);

  // A delta of 0 forbids growth, so the limit of 2 is final.
  Local<TCollection> fixed(2, 0);
  EXPECT_TRUE(fixed.Insert(nullptr));
  EXPECT_TRUE(fixed.Insert(nullptr));
  ErrorMessageText.clear();
  // Position 1 is itself valid, so the failure comes from the full array: code -2, with the wanted
  // index in Info.
  EXPECT_FALSE(fixed.AtInsert(1, nullptr));
  EXPECT_EQ(ErrorMessageText, "TCollection.Error: Code=-2 Info=1");
  EXPECT_EQ(fixed.Count, 2);
}

TEST(Collection, GrowthByASmallDeltaDoesNotCopyEachStep) {
  Local<TCollection> c(0, 16);
  // Counts how often the array changes its address, the first allocation included. Limit takes
  // 100000 / 16 = 6250 steps, while doubling from 16 slots reaches 131072 after only 13 doublings,
  // well within the bound of 20.
  int moves = 0;
  void** seen = nullptr;
  for (int i = 0; i < 100000; ++i) {
    c.Insert(nullptr);
    if (c.Items != seen) ++moves, seen = c.Items;
  }
  EXPECT_EQ(c.Limit, 100000);  // grown by Delta, 16 at a time
  EXPECT_LT(moves, 20);        // while the array itself doubles
}

TEST(Collection, SetLimitKeepsCountAndZeroReleases) {
  Local<TCollection> c(10, 0);
  c.Insert(nullptr);
  c.Insert(nullptr);
  // A limit below Count is raised to Count, here from 1 to 2, so shrinking cannot drop items. A
  // limit above MaxCollectionSize is cut down to it.
  c.SetLimit(1);
  EXPECT_EQ(c.Limit, 2);
  c.SetLimit(MaxCollectionSize + 1);
  EXPECT_EQ(c.Limit, MaxCollectionSize);
  // The items must go first, because SetLimit(0) could not fall below Count. Only at limit 0 is
  // the array released and Items null.
  c.DeleteAll();
  c.SetLimit(0);
  EXPECT_EQ(c.Limit, 0);
  EXPECT_EQ(c.Items, nullptr);
}

TEST(Collection, AtReplaceFillsReplacesAndStops) {
  int frees = 0;
  Local<TCollection> c(2, 2);
  // Index 4 lies past the end of the empty collection, so slots 0 to 3 are filled with null on the
  // way and the limit of 2 grows as needed.
  c.AtReplace(4, new Counted(&frees));
  EXPECT_EQ(c.Count, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.At(i), nullptr);
  auto* second = new Counted(&frees);
  // Replacing an item by a different one frees the old one. This takes frees from 0 to 1.
  c.AtReplace(4, second);
  EXPECT_EQ(frees, 1);
  c.AtReplace(4, second);  // the same item again is not freed
  EXPECT_EQ(frees, 1);
  EXPECT_EQ(c.At(4), second);

  // Without growth an index past the limit gives up at the first slot that
  // cannot be added.
  Local<TCollection> fixed(3, 0);
  ErrorMessageText.clear();
  // Slots 0, 1 and 2 are added as nulls, then slot 3 fails. The added nulls stay, so a failed call
  // can still change Count.
  fixed.AtReplace(7, nullptr);
  EXPECT_EQ(fixed.Count, 3);
  EXPECT_EQ(ErrorMessageText, "TCollection.Error: Code=-2 Info=3");
  // A negative index is refused as a bad index, code -1, before any filling.
  fixed.AtReplace(-1, nullptr);
  EXPECT_EQ(ErrorMessageText, "TCollection.Error: Code=-1 Info=-1");
}

TEST(Collection, OwnershipOfItems) {
  int frees = 0;
  auto* c = new TCollection(4, 4);
  auto* a = new Counted(&frees);
  c->Insert(a);
  c->Insert(new Counted(&frees));
  c->Insert(new Counted(&frees));
  // Delete hands the item back to the caller, while AtFree removes and frees it. After both, only
  // the third item is left, and a can go in again.
  c->Delete(a);  // removed, not freed
  EXPECT_EQ(frees, 0);
  c->AtFree(0);
  EXPECT_EQ(frees, 1);
  c->Insert(a);
  // Frees the two items still held, a and the third, so the count goes from 1 to 3. The collection
  // itself was made with new and is gone after this call.
  c->Done(true);
  EXPECT_EQ(frees, 3);

  // The item now lives on the stack, so the collection must not free it. KeepItems has to be set
  // before the inner scope ends, since the teardown there is what reads it.
  frees = 0;
  Counted kept(&frees);
  {
    Local<TCollection> k(1, 1);
    k.KeepItems = 1;
    k.Insert(&kept);
  }
  EXPECT_EQ(frees, 0);
}

TEST(Collection, PackStepAndSearchHelpers) {
  int x[4];
  Local<TCollection> c(4, 4);
  for (void* p : {static_cast<void*>(&x[0]), static_cast<void*>(nullptr), static_cast<void*>(&x[1]),
                  static_cast<void*>(nullptr)})
    c.Insert(p);
  // The items are addresses of plain ints and not objects, so the teardown must not try to free
  // them.
  c.KeepItems = 1;

  // The slots hold x[0], null, x[1], null. StepToItem skips nulls from i on and leaves i one step
  // beyond the item found, ready for the next call: starting at 1 it finds slot 2 and sets i to 3.
  int32_t i = 1;
  void* item = nullptr;
  EXPECT_TRUE(c.StepToItem(i, item, true));
  EXPECT_EQ(item, &x[1]);
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(c.StepToItem(i, item, true));
  // Going backwards, i ends one below the hit: from slot 1 to the item in slot 0, then -1.
  i = 1;
  EXPECT_TRUE(c.StepToItem(i, item, false));
  EXPECT_EQ(item, &x[0]);
  EXPECT_EQ(i, -1);
  // A start beyond the end is brought back to the last slot. Slot 3 is null, so the item in slot 2
  // is found.
  i = 99;
  EXPECT_TRUE(c.StepToItem(i, item, false));
  EXPECT_EQ(item, &x[1]);

  EXPECT_EQ(c.LastThat([](void* p) { return p != nullptr; }), &x[1]);
  EXPECT_EQ(c.FirstThat([&](void* p) { return p == &x[2]; }), nullptr);

  // Pack removes the null slots and keeps the order of the rest, so the item from slot 2 moves to
  // slot 1.
  c.Pack();
  EXPECT_EQ(c.Count, 2);
  EXPECT_EQ(c.At(0), &x[0]);
  EXPECT_EQ(c.At(1), &x[1]);
  EXPECT_TRUE(HasItems(&c));
  EXPECT_FALSE(HasItems(nullptr));
}

TEST(Collection, MoveAllFromClearsTheSourceAndFreesRefusedItems) {
  Local<TStringCollection> dest(4, 4);
  dest.Insert(NewStr("b"));
  // Declared as TCollection* because MoveAllFrom takes the pointer by reference and sets it to
  // null. The test therefore has no source left to free.
  TCollection* src = new TUnsortedStringCollection(4, 4);
  src->Insert(NewStr("a"));
  src->Insert(NewStr("b"));  // refused by dest: a duplicate
  // A null item is not carried over; the result below has three texts and no gap.
  src->Insert(nullptr);
  src->Insert(NewStr("c"));
  dest.MoveAllFrom(src);
  EXPECT_EQ(src, nullptr);
  EXPECT_EQ(Texts(dest), (Strs{"a", "b", "c"}));
  // The leak checker of the sanitizer build sees a lost "b".
}

// ---------------------------------------------------------------- sorted collections

TEST(SortedCollection, DuplicatesDecideInsertion) {
  // Duplicates is off at the start, so an equal key is refused and Insert returns false.
  Local<TStringCollection> c(4, 4);
  EXPECT_TRUE(c.Insert(NewStr("b")));
  EXPECT_TRUE(c.Insert(NewStr("a")));
  PString again = NewStr("b");
  EXPECT_FALSE(c.Insert(again));  // the caller keeps it
  DisposeStr(again);
  EXPECT_EQ(Texts(c), (Strs{"a", "b"}));

  // With duplicates allowed, a new equal key goes in front of the ones already there: before lands
  // at index 1 and the older "b" moves to 2.
  c.Duplicates = 1;
  PString before = NewStr("b");
  EXPECT_TRUE(c.Insert(before));
  EXPECT_EQ(c.At(1), before);
  // IndexOf finds this very pointer among the equal keys.
  EXPECT_EQ(c.IndexOf(c.At(2)), 2);
  // Equal text is not enough for IndexOf. This string was never inserted, so the answer is -1 and
  // the test must dispose of it.
  PString other = NewStr("b");
  EXPECT_EQ(c.IndexOf(other), -1);
  DisposeStr(other);
}

TEST(SortedCollection, SearchAndSearchItemsWithEqualKeys) {
  struct FileLike : TStringCollection {
    using TStringCollection::TStringCollection;
  };
  // Heap objects: a Local<T> is a type of its own.
  Owned<TStringCollection> plainObj(new TStringCollection(8, 8));
  Owned<FileLike> filesObj(new FileLike(8, 8));
  TStringCollection& plain = *plainObj;
  FileLike& files = *filesObj;
  for (TStringCollection* c : {&plain, static_cast<TStringCollection*>(&files)}) {
    c->Duplicates = 1;
    for (int i = 0; i < 5; ++i) c->Insert(NewStr("k"));
  }
  PString key = NewStr("k");
  // Starts at a value that no search returns, so the check for 0 proves that Search wrote the
  // index.
  int32_t i = -9;
  EXPECT_TRUE(plain.Search(key, i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(plain.SearchItems(key, i));
  EXPECT_EQ(i, 0);

  EXPECT_TRUE(files.Search(key, i));
  EXPECT_EQ(i, 0);  // no type is special yet
  // The special case goes by the exact type of the collection, so plain still gets the first equal
  // key. The setting is global and is reset below, or later searches in a FileLike would change as
  // well.
  FileCollectionType = &typeid(FileLike);
  EXPECT_TRUE(files.Search(key, i));
  EXPECT_EQ(i, 2);  // stops at the first equal key met while the bound is 0
  EXPECT_TRUE(plain.Search(key, i));
  EXPECT_EQ(i, 0);
  FileCollectionType = nullptr;

  // Without duplicates SearchItems has no reason to look for the first equal key and stays at the
  // first probe, (0 + 4) / 2 = 2.
  plain.Duplicates = 0;
  EXPECT_TRUE(plain.SearchItems(key, i));
  EXPECT_EQ(i, 2);
  DisposeStr(key);
}

TEST(SortedCollection, StringFamilyOrders) {
  // Inserts the texts, disposes of the refused ones, which still belong to the caller, and returns
  // what the collection holds in its own order.
  auto fill = [](TCollection& c, const Strs& in) {
    for (const auto& s : in) {
      PString p = NewStr(s);
      if (!c.Insert(p)) DisposeStr(p);
    }
    return Texts(c);
  };
  {
    Local<TStringCollection> c(4, 4);
    // Plain byte order puts upper case first: "B" is 0x42 and "a" is 0x61.
    EXPECT_EQ(fill(c, {"b", "B", "ab", "a"}), (Strs{"B", "a", "ab", "b"}));
    PString abc = NewStr("abc");
    Local<TStringCollection> cased(4, 4);
    fill(cased, {"ABC"});
    int32_t i;
    EXPECT_FALSE(cased.Search(abc, i));
    Local<TNoCaseStringCollection> nocase(4, 4);
    fill(nocase, {"ABC"});
    EXPECT_TRUE(nocase.Search(abc, i));
    DisposeStr(abc);
  }
  {
    Local<TStringSet> c(4, 4);
    // The set drops the second "b" but keeps the order of arrival instead of sorting.
    EXPECT_EQ(fill(c, {"b", "a", "b"}), (Strs{"b", "a"}));
  }
  {
    Local<TAppendStringCollection> c(4, 4);
    EXPECT_EQ(fill(c, {"b", "a", "b"}), (Strs{"b", "a", "b"}));
  }
  {
    Local<TPathDepthCollection> c(4, 4);
    // Deeper paths come first, and both kinds of slash count as separators: 3, 2, 1 and 0 of them
    // in the expected result.
    EXPECT_EQ(fill(c, {"c:\\a", "c:\\a\\b\\c", "x", "c:/a\\b"}), (Strs{"c:\\a\\b\\c", "c:/a\\b", "c:\\a", "x"}));
  }
}

TEST(SortedCollection, LongAndCStrings) {
  Local<TLongStringCollection> l(4, 4);
  // Set before the first insert, because it changes how keys compare and thus where they are
  // placed.
  l.IgnoreCase = 1;
  // 300 characters are more than a string with a one-byte length could hold.
  l.Insert(new std::string(300, 'b'));
  l.Insert(new std::string("A"));
  auto* dup = new std::string("a");
  EXPECT_FALSE(l.Insert(dup));
  delete dup;
  EXPECT_EQ(*static_cast<std::string*>(l.At(0)), "A");

  Local<TCStringCollection> c(4, 4);
  for (const char* s : {"b", "B", "\x80"}) {
    // Each text is an array of its own that passes to the collection. The order is 0x42, 0x62,
    // 0x80; compared as signed chars, 0x80 would be -128 and come first.
    char* p = new char[2]{s[0], 0};
    c.Insert(p);
  }
  EXPECT_STREQ(static_cast<char*>(c.At(0)), "B");
  EXPECT_STREQ(static_cast<char*>(c.At(2)), "\x80");  // bytes compare unsigned
}

TEST(SortedCollection, NumbersAndBytePatches) {
  Local<TLongintCollection> kept(4, 4);
  // KeepOrder leaves the numbers as they were added, and Contains then answers false even for 1,
  // which was added. Use it only for reading by index.
  kept.KeepOrder = 1;
  for (int v : {3, 1, 2}) kept.Add(v);
  EXPECT_EQ(kept.Get(0), 3);
  EXPECT_EQ(kept.Get(2), 2);
  EXPECT_FALSE(kept.Contains(1));

  Local<TLongintCollection> sorted(4, 4);
  // The second 3 is dropped as a duplicate, which leaves -1, 2, 3.
  for (int v : {3, -1, 2, 3}) sorted.Add(v);
  EXPECT_EQ(sorted.Count, 3);
  EXPECT_EQ(sorted.Get(0), -1);
  EXPECT_TRUE(sorted.Contains(3));

  Local<TBytePatchCollection> p(8, 8);
  // SetByte takes position, old byte and new byte, and returns true only when it adds a patch.
  // Equal bytes change nothing, so none is stored here.
  EXPECT_FALSE(p.SetByte(10, 4, 4));
  EXPECT_TRUE(p.SetByte(10, 1, 2));
  // Position 10 is already patched: the new byte becomes 7, while the old byte stays the 1
  // recorded first, not the 5 passed now.
  EXPECT_FALSE(p.SetByte(10, 5, 7));
  EXPECT_TRUE(p.SetByte(3, 0, 9));
  ASSERT_EQ(p.Count, 2);
  int32_t i;
  ASSERT_TRUE(p.FindPos(10, i));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(p.PatchAt(1)->OldByte, 1);
  EXPECT_EQ(p.PatchAt(1)->NewByte, 7);
  // On a miss the index is where the position would be inserted: 5 belongs between 3 and 10, so 1.
  EXPECT_FALSE(p.FindPos(5, i));
  EXPECT_EQ(i, 1);
}

TEST(MemLimitStringCollection, RefusesWhenMemoryIsShort) {
  struct Budget {
    // Lifts the limit again however the test ends. Declared before the collection, it runs after
    // the collection has been torn down.
    ~Budget() { SetMemoryBudget(-1); }
  } restore;
  Local<TMemLimitStringCollection> c(4, 4);
  EXPECT_TRUE(c.Insert(NewStr("a")));
  // The budget is set relative to the memory in use at this moment. A headroom of 8200 bytes still
  // admits a text, 8100 does not. Unlike a refused duplicate, a text refused for lack of memory
  // must not be disposed of by the caller.
  SetMemoryBudget(MemoryInUse() + 8200);
  EXPECT_TRUE(c.Insert(NewStr("b")));
  SetMemoryBudget(MemoryInUse() + 8100);
  EXPECT_FALSE(c.Insert(NewStr("c")));  // freed, not kept
  EXPECT_EQ(Texts(c), (Strs{"a", "b"}));
}

// ---------------------------------------------------------------- stream forms

TEST(CollectionStream, GoldenBytesAndRoundTrip) {
  RegisterCoreTypes();
  struct Case {
    TCollection* C;
    Strs In;
    // Four-byte numbers, low byte first: type number, Count, Limit, Delta. Then come the texts,
    // each behind its length byte, and for the sorted collection one closing byte that the
    // unsorted one lacks.
    std::string Golden;
  };
  // The literals are split where a letter would be read as part of the hex escape: "\x01a" would
  // be one character. The s suffix keeps the zero bytes inside.
  Case cases[] = {
      {new TUnsortedStringCollection(3, 0), {"x", "", "yz"},
       "\xD8\x3F\0\0" "\x03\0\0\0" "\x03\0\0\0" "\0\0\0\0" "\x01x" "\0" "\x02yz"s},
      {new TStringCollection(4, 2), {"b", "a"},
       "\x33\0\0\0" "\x02\0\0\0" "\x04\0\0\0" "\x02\0\0\0" "\x01" "a" "\x01" "b" "\0"s},
  };
  for (Case& k : cases) {
    for (const auto& s : k.In) k.C->Insert(NewStr(s));
    Local<TMemoryStream> m;
    m.Put(k.C);
    EXPECT_EQ(Bytes(m), k.Golden);
    // Bytes has read to the end, so rewind before loading the object back.
    m.Seek(0);
    Owned<TBaseObject> back(m.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SameType(*back, *k.C));
    EXPECT_EQ(Texts(*static_cast<TCollection*>(back.get())), Texts(*k.C));
    EXPECT_EQ(m.Status, stOk);
    FreeObject(k.C);
  }
}

TEST(CollectionStream, CardinalsOrderUnsignedAndStoreFourBytesEach) {
  RegisterCoreTypes();
  auto* c = new TCardinalCollection(2, 3);
  // The values sit in the item pointers themselves. The second 5 is refused, and as signed numbers
  // the two large values would sort before 5.
  for (uint32_t v : {0x80000001u, 5u, 0xFFFFFFFFu, 5u}) c->Insert(TCardinalCollection::ToItem(v));
  ASSERT_EQ(c->Count, 3);
  EXPECT_EQ(c->Get(0), 5u);
  EXPECT_EQ(c->Get(2), 0xFFFFFFFFu);
  Local<TMemoryStream> m;
  m.Put(c);
  // The third field is the limit, grown from 2 to 5 by the delta of 3 when the third value went
  // in.
  EXPECT_EQ(Bytes(m), "\x30\x30\0\0" "\x03\0\0\0" "\x05\0\0\0" "\x03\0\0\0"
                      "\x05\0\0\0" "\x01\0\0\x80" "\xFF\xFF\xFF\xFF" "\0"s);
  m.Seek(0);
  Owned<TBaseObject> back(m.Get());
  ASSERT_TRUE(back && IsExactly<TCardinalCollection>(back.get()));
  auto* b = static_cast<TCardinalCollection*>(back.get());
  ASSERT_EQ(b->Count, 3);
  EXPECT_EQ(b->Get(1), 0x80000001u);
  int32_t at = -1;
  EXPECT_TRUE(b->Search(TCardinalCollection::ToItem(0xFFFFFFFFu), at));
  EXPECT_EQ(at, 2);
  FreeObject(c);
}

TEST(CollectionStream, DamagedCountsGiveAReadError) {
  RegisterCoreTypes();
  struct Case {
    const char* What;
    std::string Bytes;
    // The Count the object ends up with. An object comes back even after a read error, so a caller
    // has to look at Status as well.
    int32_t Loaded;
    int32_t Status;
  };
  // In the first case a readable "a" follows the absurd count and is still not loaded. A huge
  // limit alone does no harm to the load. In the last case the second text claims 5 bytes but only
  // 2 are left, so just the first one counts.
  const Case cases[] = {
      {"count beyond the stream", "\x33\0\0\0" "\xFF\xFF\xFF\x1F" "\x10\0\0\0" "\x05\0\0\0" "\x01" "a"s, 0, stReadError},
      {"negative count", "\x33\0\0\0" "\xFF\xFF\xFF\xFF" "\0\0\0\0" "\0\0\0\0"s, 0, stReadError},
      {"huge limit", "\x33\0\0\0" "\x01\0\0\0" "\xFF\xFF\xFF\x7F" "\0\0\0\0" "\x01" "a" "\0"s, 1, stOk},
      {"truncated items", "\x33\0\0\0" "\x03\0\0\0" "\x03\0\0\0" "\0\0\0\0" "\x01" "a" "\x05" "bc"s, 1, stReadError},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.What);
    Local<TMemoryStream> m;
    Fill(m, k.Bytes);
    Owned<TBaseObject> c(m.Get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(static_cast<TCollection*>(c.get())->Count, k.Loaded);
    EXPECT_EQ(m.Status, k.Status);
  }
}

// ---------------------------------------------------------------- the string list

std::string Le(uint32_t V, int Width) {
  std::string s;
  // Low byte first: Le(10, 2) gives 0x0A, 0x00.
  for (int i = 0; i < Width; ++i) s += static_cast<char>((V >> (8 * i)) & 0xFF);
  return s;
}

// The type number, the header, three blocks of texts and their index. Texts 10-11
// and 11 overlap, so that the empty text 11 of the second block falls
// through to the third.
std::string StringListFixture(int32_t StrCount, uint32_t IndexCount = 3) {
  // The first block takes 4 + 4 + 6 = 14 bytes, so b2 is 14. The second adds 5, so b3 is 19, and
  // "eleven" brings the total to 26.
  std::string texts = "\x03one\x03two\x05three";
  const auto b2 = static_cast<uint32_t>(texts.size());
  // The explicit length keeps the closing zero byte, which is the empty text 11; without it the
  // string would end after "ten".
  texts += std::string("\x03ten\x00", 5);
  const auto b3 = static_cast<uint32_t>(texts.size());
  texts += "\x06" "eleven";
  std::string s = Le(TStringList::TypeNumber, 4) + Le(static_cast<uint32_t>(StrCount), 4) + Le(static_cast<uint32_t>(texts.size()), 4);
  s += texts + Le(IndexCount, 4);
  // An index entry is three 16-bit numbers: the first text number, how many texts follow on from
  // it, and the offset of the block within the texts.
  s += Le(1, 2) + Le(3, 2) + Le(0, 2);
  s += Le(10, 2) + Le(2, 2) + Le(b2, 2);
  s += Le(11, 2) + Le(1, 2) + Le(b3, 2);
  return s;
}

TEST(StringList, ReadsTextsFromBlocks) {
  RegisterCoreTypes();
  Local<TMemoryStream> m;
  Fill(m, StringListFixture(kLanguageTextCount));
  Owned<TBaseObject> o(m.Get());
  auto* list = dynamic_cast<TStringList*>(o.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->IsHint, 0);
  EXPECT_EQ(list->IndexCount, 3);
  // Text 4 falls in the gap between the blocks, 0 lies before the first and 12 and 65535 lie after
  // the last. These give an empty text and no error.
  const std::pair<uint16_t, const char*> cases[] = {
      {1, "one"}, {3, "three"}, {10, "ten"}, {11, "eleven"}, {4, ""}, {0, ""}, {12, ""}, {65535, ""}};
  for (auto [key, text] : cases) EXPECT_EQ(list->Get(key), text) << key;
}

TEST(StringList, WrongTextCountStops253) {
  RegisterCoreTypes();
  for (bool hint : {false, true}) {
    // This global decides which text count Load expects. The fixture is given the other one, so
    // both directions of the mismatch are tried.
    LoadingHintList = hint;
    Local<TMemoryStream> m;
    Fill(m, StringListFixture(hint ? kLanguageTextCount : kHintTextCount));
    // Takes the type number off the stream by hand, as Load starts behind it.
    EXPECT_EQ(m.ReadNum<int32_t>(), TStringList::TypeNumber);
    // Loaded in place: the throwing test handler unwinds through Load.
    Local<TStringList> list(kLoadTag);
    EXPECT_RUN_ERROR(253, list.Load(m));
    EXPECT_EQ(ErrorMessageText, hint ? "collect.TStringList.Load(): Invalid Hints count (1252<>447)"
                                     : "collect.TStringList.Load(): Invalid Strings count (447<>1252)");
  }
  // With the matching count the same flag loads cleanly and marks the list as hints. It is
  // switched off at the end, because the other string list tests expect language texts.
  LoadingHintList = true;
  Local<TMemoryStream> m;
  Fill(m, StringListFixture(kHintTextCount));
  Owned<TBaseObject> o(m.Get());
  EXPECT_EQ(static_cast<TStringList*>(o.get())->IsHint, 1);
  LoadingHintList = false;
}

TEST(StringList, DamagedIndexCountGivesAReadError) {
  RegisterCoreTypes();
  Local<TMemoryStream> m;
  // Only 18 bytes of index follow the claimed 0x7FFFFFFF entries. The list must end up with an
  // empty index, so that Get finds nothing instead of reading past it.
  Fill(m, StringListFixture(kLanguageTextCount, 0x7FFFFFFF));
  Owned<TBaseObject> o(m.Get());
  auto* list = static_cast<TStringList*>(o.get());
  EXPECT_EQ(m.Status, stReadError);
  EXPECT_EQ(list->IndexCount, 0);
  EXPECT_EQ(list->Get(1), "");
}

TEST(StringList, AStreamCutBeforeTheCountsIsAStreamErrorNotAStop) {
  // Its type number alone, or the header without the index's count.
  RegisterCoreTypes();
  const std::string full = StringListFixture(kLanguageTextCount);
  // The fixture is 60 bytes long with 18 bytes of index at its end, so the last cut, at 40, leaves
  // two of the four bytes of the index count. A text count that could not be read must not end in
  // run error 253.
  for (std::size_t cut : {std::size_t{4}, std::size_t{8}, full.size() - 18 - 2}) {
    Local<TMemoryStream> m;
    Fill(m, full.substr(0, cut));
    Owned<TBaseObject> o(m.Get());
    EXPECT_NE(m.Status, stOk) << cut;
  }
}

// ---------------------------------------------------------------- sorting

struct Rec {
  int Key;
  // The position in the input, which shows where records with equal keys end up.
  int Id;
};

// Sorted records compared by key alone, counting the comparisons.
struct RecCollection : TSortedCollection {
  int64_t Compares = 0;
  explicit RecCollection(const std::vector<Rec*>& In) : TSortedCollection(static_cast<int32_t>(In.size()), 0) {
    KeepItems = 1;
    // Appends by position, so nothing is compared or reordered before the sort and Compares is
    // still 0 when it starts.
    for (Rec* r : In) AtInsert(Count, r);
  }
  int32_t Compare(void* A, void* B) override {
    ++Compares;
    return (static_cast<Rec*>(A)->Key > static_cast<Rec*>(B)->Key) - (static_cast<Rec*>(A)->Key < static_cast<Rec*>(B)->Key);
  }
  std::vector<int> Ids() {
    std::vector<int> v;
    for (int32_t i = 0; i < Count; ++i) v.push_back(static_cast<Rec*>(Items[i])->Id);
    return v;
  }
};

std::vector<Rec> Records(const std::vector<int>& Keys) {
  std::vector<Rec> r;
  for (int i = 0; i < static_cast<int>(Keys.size()); ++i) r.push_back({Keys[i], i});
  return r;
}

// The collection holds pointers into R, so R must not be resized while it runs. R itself stays in
// its input order.
std::vector<int> SortedIds(std::vector<Rec>& R, int64_t* Compares = nullptr) {
  std::vector<Rec*> p;
  for (Rec& r : R) p.push_back(&r);
  Local<RecCollection> c(p);
  SortCollection(&c);
  if (Compares) *Compares = c.Compares;
  return c.Ids();
}

// The routine as it reads: plain recursion, every scan run out.
void LiteralQuickSort(std::vector<Rec*>& A, int L, int R) {
  auto cmp = [](Rec* X, Rec* Y) { return (X->Key > Y->Key) - (X->Key < Y->Key); };
  // Ranges of up to five items are left for the insertion sort that follows; this also ends the
  // recursion and covers an empty input, where R is -1.
  if (R - L <= 4) return;
  const int m = (L + R) / 2;
  // Orders the first, middle and last item, then parks the median at R - 1 as the pivot. Both
  // scans step over keys equal to it, so only i <= j stops them when all keys are equal.
  if (cmp(A[L], A[m]) > 0) std::swap(A[L], A[m]);
  if (cmp(A[L], A[R]) > 0) std::swap(A[L], A[R]);
  if (cmp(A[m], A[R]) > 0) std::swap(A[m], A[R]);
  std::swap(A[m], A[R - 1]);
  Rec* pivot = A[R - 1];
  int i = L, j = R - 1;
  do {
    while (i <= j && cmp(A[i], pivot) <= 0) ++i;
    while (i <= j && cmp(pivot, A[j]) <= 0) --j;
    if (i <= j) std::swap(A[i], A[j]);
  } while (i <= j);
  std::swap(A[i], A[R - 1]);
  LiteralQuickSort(A, L, j);
  LiteralQuickSort(A, i + 1, R);
}

std::vector<int> LiteralSortedIds(std::vector<Rec>& R) {
  std::vector<Rec*> a;
  for (Rec& r : R) a.push_back(&r);
  LiteralQuickSort(a, 0, static_cast<int>(a.size()) - 1);
  // Moves an item only past strictly greater keys, so equal keys keep the order the quicksort
  // left.
  for (std::size_t i = 1; i < a.size(); ++i) {
    Rec* x = a[i];
    std::size_t j = i;
    for (; j > 0 && a[j - 1]->Key > x->Key; --j) a[j] = a[j - 1];
    a[j] = x;
  }
  std::vector<int> ids;
  for (Rec* r : a) ids.push_back(r->Id);
  return ids;
}

TEST(SortCollection, GoldenPermutationOfEqualKeys) {
  // Worked through by hand: the quicksort's partitions leave the equal keys
  // in this order and the insertion sort keeps it.
  auto r = Records({5, 2, 8, 2, 5, 1, 8, 5, 2, 2, 9, 5, 1, 8, 2, 5, 9, 1, 5, 2});
  // Ids 17, 5 and 12 are the three records with key 1. A stable sort would give 5, 12, 17, so this
  // list fixes the exact swaps and not just the key order.
  EXPECT_EQ(SortedIds(r), (std::vector<int>{17, 5, 12, 3, 1, 9, 19, 8, 14, 7, 11, 4, 18, 0, 15, 13, 6, 2, 10, 16}));
}

TEST(SortCollection, QuicksortStartsAtSixItems) {
  auto five = Records({1, 1, 1, 1, 1});
  EXPECT_EQ(SortedIds(five), (std::vector<int>{0, 1, 2, 3, 4}));
  auto six = Records({1, 1, 1, 1, 1, 1});
  // The middle slot 2 swaps with slot 4, giving 0 1 4 3 2 5. The scan then runs to slot 5, which
  // swaps with the pivot in slot 4: 0 1 4 3 5 2.
  EXPECT_EQ(SortedIds(six), (std::vector<int>{0, 1, 4, 3, 5, 2}));
  auto none = Records({});
  EXPECT_TRUE(SortedIds(none).empty());
}

TEST(SortCollection, AgreesWithTheRoutineAsWritten) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(20260101);
  for (int round = 0; round < 400; ++round) {
    const int n = static_cast<int>(rng() % 300);
    // Every fourth round has at most 3 distinct keys, to force long runs of equal ones. Some
    // rounds are also presorted, upwards or downwards.
    const int distinct = 1 + static_cast<int>(rng() % (round % 4 == 0 ? 3 : 60));
    std::vector<int> keys(static_cast<std::size_t>(n));
    for (int& k : keys) k = static_cast<int>(rng() % static_cast<unsigned>(distinct));
    if (round % 5 == 1) std::sort(keys.begin(), keys.end());
    if (round % 5 == 2) std::sort(keys.rbegin(), keys.rend());
    auto a = Records(keys), b = Records(keys);
    ASSERT_EQ(SortedIds(a), LiteralSortedIds(b)) << "round " << round;
  }
}

// An order that answers "less" (or "greater") for every pair, as the
// panels' unsorted mode does, ends in bounds with every item kept.
TEST(SortCollection, ComparisonsWithoutAnOrderEnd) {
  struct Always : TSortedCollection {
    int32_t Answer;
    Always(int32_t A, int N) : TSortedCollection(N, 0), Answer(A) {
      for (intptr_t i = 1; i <= N; ++i) AtInsert(Count, reinterpret_cast<void*>(i));
    }
    // The items are the numbers 1 to N stored as pointers, so there is nothing to free.
    void FreeItem(void*) override {}
    int32_t Compare(void*, void*) override { return Answer; }
  };
  for (int32_t answer : {-1, 1})
    for (int n : {6, 7, 50, 333}) {
      Local<Always> c(answer, n);
      SortCollection(&c);
      std::vector<intptr_t> items;
      for (int32_t i = 0; i < c.Count; ++i) items.push_back(reinterpret_cast<intptr_t>(c.Items[i]));
      // The final order means nothing here. Sorting the values and comparing them with 1 to n
      // shows that no item was lost or doubled.
      std::sort(items.begin(), items.end());
      ASSERT_EQ(items.size(), static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) EXPECT_EQ(items[static_cast<std::size_t>(i)], i + 1);
    }
}

TEST(SortCollection, ManyEqualKeysStayLinear) {
  struct Case {
    int N;
    int Distinct;
  };
  for (Case k : {Case{200000, 1}, Case{200000, 2}, Case{200000, 7}}) {
    std::vector<int> keys(static_cast<std::size_t>(k.N));
    std::mt19937 rng(7);
    for (int& key : keys) key = static_cast<int>(rng() % static_cast<unsigned>(k.Distinct));
    auto r = Records(keys);
    int64_t compares = 0;
    const auto ids = SortedIds(r, &compares);
    for (std::size_t i = 1; i < ids.size(); ++i) ASSERT_LE(r[ids[i - 1]].Key, r[ids[i]].Key);
    // For 200000 records the bound is 8 million comparisons. The literal routine peels off one
    // item per pass when all keys are equal and would need about 20 billion.
    EXPECT_LT(compares, int64_t{40} * k.N) << k.Distinct << " distinct keys";
  }
}

}  // namespace
}  // namespace qor

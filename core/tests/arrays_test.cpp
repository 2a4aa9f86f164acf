/*
 * Drives the gap array, the chunked array and the list of byte strings kept in a stream through
 * their edits, and compares what they hold with plain vectors. RunModel makes the same random
 * changes to an array and to a std::vector, while Contents and Items read the result back through
 * the index calls. Range errors are judged by ErrorMessageText, which keeps the last report and is
 * cleared beforehand. The memory budget and the random source are global and are set back before a
 * test ends.
 */
#include "core/arrays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/random.h"
#include "core/runerror.h"

namespace qor {
namespace {

std::vector<uint32_t> Range(uint32_t From, int N) {
  std::vector<uint32_t> v(static_cast<std::size_t>(N));
  for (auto& x : v) x = From++;
  return v;
}

template <class A>
std::vector<uint32_t> Contents(A& Arr) {
  // Asks ItemPtr for each index, so the result does not depend on where the gap or the chunk
  // borders lie. Elements have to be 4 bytes wide. With TBigArray the last chunk read stays the
  // current one, and IndexOf starts from that.
  std::vector<uint32_t> v;
  for (int32_t i = 0; i < Arr.Count; ++i) {
    uint32_t x;
    std::memcpy(&x, Arr.ItemPtr(i), 4);
    v.push_back(x);
  }
  return v;
}

TEST(Array, RefusedSizes) {
  // The size in bytes decides: 16380 x 4 = 65520 is accepted below, 16381 x 4 = 65524 is not.
  // Capacity comes before element size here, the other way round from TBigArray::New.
  for (auto [cap, size] : {std::pair{20000, 4}, std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}, std::pair{16381, 4}}) {
    ErrorMessageText.clear();
    EXPECT_EQ(TArray::New(cap, size), nullptr) << cap << " x " << size;
    EXPECT_EQ(ErrorMessageText, "TArray.Error: Code=-1 Info=-1");
  }
  Owned<TArray> biggest(TArray::New(16380, 4));
  EXPECT_NE(biggest, nullptr);
}

TEST(Array, RangeErrorsDoNothing) {
  Owned<TArray> a(TArray::New(8, 4));
  ErrorMessageText.clear();
  EXPECT_EQ(a->ItemPtr(0), nullptr);  // empty: no last element
  EXPECT_EQ(ErrorMessageText, "TArray.Error: Code=0 Info=-1");
  const auto v = Range(1, 9);
  a->Insert(v.data(), 9, 0);  // more than the chunk holds
  EXPECT_EQ(a->Count, 0);
  a->Insert(v.data(), 3, 0);
  a->Delete(nullptr, 0, 1);
  a->Delete(nullptr, 2, 2);
  a->Put(v.data(), 1, 3);
  EXPECT_EQ(ErrorMessageText, "TArray.Error: Code=3 Info=-1");
  EXPECT_EQ(Contents(*a), Range(1, 3));
  EXPECT_EQ(a->ItemPtr(7), a->ItemPtr(2));  // past the end: the last element
}

// Random inserts, deletes and overwrites against a vector, so that every
// gap position and every chunk split and merge is met.
template <class A>
void RunModel(A& Arr, int32_t Limit, uint32_t Seed) {
  std::mt19937 rng(Seed);
  std::vector<uint32_t> model;
  uint32_t next = 1;
  for (int step = 0; step < 3000; ++step) {
    const auto count = static_cast<int32_t>(model.size());
    // Large blocks of up to 300 elements reach over whole chunks; the usual step takes 1 to 5.
    const int32_t n = 1 + static_cast<int32_t>(rng() % (rng() % 4 == 0 ? 300 : 5));
    const uint32_t op = rng() % 4;
    // A step whose operation does not fit does nothing. For an insert the position may equal
    // count, which appends; a delete or an overwrite starts at count - n at the latest.
    if (op <= 1 && count + n <= Limit) {
      const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count + 1));
      const auto v = Range(next, n);
      next += static_cast<uint32_t>(n);
      Arr.Insert(v.data(), n, at);
      model.insert(model.begin() + at, v.begin(), v.end());
    } else if (op == 2 && count >= n) {
      const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count - n + 1));
      std::vector<uint32_t> out(static_cast<std::size_t>(n));
      Arr.Delete(out.data(), n, at);
      ASSERT_TRUE(std::equal(out.begin(), out.end(), model.begin() + at));
      model.erase(model.begin() + at, model.begin() + at + n);
    } else if (op == 3 && count >= n) {
      const int32_t at = static_cast<int32_t>(rng() % static_cast<uint32_t>(count - n + 1));
      const auto v = Range(next, n);
      next += static_cast<uint32_t>(n);
      Arr.Put(v.data(), n, at);
      std::copy(v.begin(), v.end(), model.begin() + at);
    }
    ASSERT_EQ(Arr.Count, static_cast<int32_t>(model.size()));
    if (step % 50 == 0) {
      ASSERT_EQ(Contents(Arr), model) << "step " << step;
    }
    if (!model.empty() && step % 7 == 0) {
      const uint32_t probe = model[rng() % model.size()];
      const int32_t at = Arr.IndexOf(probe);
      ASSERT_GE(at, 0);
      ASSERT_EQ(model[static_cast<std::size_t>(at)], probe);
    }
  }
  EXPECT_EQ(Contents(Arr), model);
}

TEST(Array, BehavesLikeAVector) {
  Owned<TArray> a(TArray::New(1000, 4));
  // The limit equals the capacity, so the model never asks for an insert that this fixed array
  // would refuse.
  RunModel(*a, 1000, 1);
  // The last ten elements made contiguous across the gap, asking for more
  // than there are.
  a->Delete(nullptr, 1, a->Count - 5);
  const auto all = Contents(*a);
  ASSERT_GT(all.size(), 10u);
  int32_t n = 50;
  const auto* p = static_cast<const uint32_t*>(a->GetContiguous(n, a->Count - 10));
  EXPECT_EQ(n, 10);
  EXPECT_EQ(std::vector<uint32_t>(p, p + 10), std::vector<uint32_t>(all.end() - 10, all.end()));
}

TEST(BigArray, BehavesLikeAVector) {
  for (int32_t chunk : {1, 3, 128}) {
    SCOPED_TRACE(chunk);
    Owned<TBigArray> b(TBigArray::New(4, chunk));
    // 3000 steps of at most 300 elements make 900,000, below 1 << 20, so the limit never holds an
    // insert back.
    RunModel(*b, 1 << 20, static_cast<uint32_t>(chunk));
    EXPECT_EQ(b->TotalCapacity % chunk, 0);
    EXPECT_LE(b->Count, b->TotalCapacity);
  }
}

TEST(BigArray, ChunksSplitAndMergeBack) {
  Owned<TBigArray> b(TBigArray::New(4, 128));
  for (uint32_t v : Range(0, 1000)) b->Insert(&v, 1, b->Count);
  // 1000 elements fill seven chunks and 104 places of an eighth. Removing the first 900 leaves 100
  // in that last one, and the emptied chunks are given back.
  EXPECT_EQ(b->TotalCapacity, 8 * 128);
  b->Delete(nullptr, 900, 0);
  EXPECT_EQ(b->TotalCapacity, 128);
  EXPECT_EQ(Contents(*b), Range(900, 100));

  // A block in the middle of a full chunk splits it; what fits merges back.
  const auto block = Range(5000, 10);
  Owned<TBigArray> c(TBigArray::New(4, 8));
  const auto eight = Range(0, 8);
  c->Insert(eight.data(), 8, 0);
  // The eight elements become 3 and 5 around the ten new ones. 18 elements cannot do with fewer
  // than three chunks of eight, so a capacity of 24 shows that the pieces were joined again.
  c->Insert(block.data(), 10, 3);
  auto want = Range(0, 3);
  want.insert(want.end(), block.begin(), block.end());
  for (uint32_t v = 3; v < 8; ++v) want.push_back(v);
  EXPECT_EQ(Contents(*c), want);
  EXPECT_EQ(c->TotalCapacity, 3 * 8);

  ErrorMessageText.clear();
  Owned<TBigArray> empty(TBigArray::New(4, 8));
  EXPECT_EQ(empty->ItemPtr(0), nullptr);
  EXPECT_EQ(ErrorMessageText, "TBigArray.Error: Code=0 Info=-1");
  EXPECT_EQ(TBigArray::New(4, 20000), nullptr);
  EXPECT_EQ(ErrorMessageText, "TBigArray.Error: Code=-8 Info=0");
}

TEST(BigArray, IndexOfLooksInTheCurrentChunkFirst) {
  Owned<TBigArray> b(TBigArray::New(4, 4));
  const uint32_t v[] = {7, 1, 2, 3, 7, 5};
  // The chunks become {7, 1, 2, 3} and {7, 5}, so the same search answers 4 or 0 depending on
  // which chunk was touched last. A caller that needs the first match in the list cannot rely on
  // IndexOf for it.
  b->Insert(v, 6, 0);
  b->ItemPtr(5);  // the second chunk becomes current
  EXPECT_EQ(b->IndexOf(7), 4);
  b->ItemPtr(0);
  EXPECT_EQ(b->IndexOf(7), 0);
  EXPECT_EQ(b->IndexOf(5), 5);
  EXPECT_EQ(b->IndexOf(9), -1);
}

// ---------------------------------------------------------------- the stream list

std::vector<std::string> Items(TStreamList& L) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < L.Count; ++i) v.push_back(L.GetStr(i));
  return v;
}

TEST(StreamList, InsertPositions) {
  Owned<TStreamList> l(NewStreamList());
  l->InsertStr("b", 0);
  l->InsertStr("c", l->Count);
  l->InsertStr("d", -1);
  l->InsertStr("x", l->Count + 1);  // nothing
  l->InsertStr("a", 0);
  // The length is passed because the item starts with a zero byte; the total is then 1 + 1 + 2 + 1
  // + 1 = 6.
  l->InsertBuf("\0z", 2, 2);
  EXPECT_EQ(Items(*l), (std::vector<std::string>{"a", "b", std::string("\0z", 2), "c", "d"}));
  EXPECT_EQ(l->TotalLength, 6);
  EXPECT_EQ(l->GetStr(5), "");
  EXPECT_EQ(l->GetStr(-1), "");
  EXPECT_TRUE(l->StatusOk());
}

TEST(StreamList, ReplaceDeleteAndExchange) {
  Owned<TStreamList> l(NewStreamList());
  l->InsertStr("hello", -1);
  l->InsertStr("x", -1);
  const int32_t off = l->ItemOffset(0);
  EXPECT_GT(off, 0);
  // Two characters fit into the record of five. Nine do not, so they go into a new record while
  // the item keeps its index.
  l->ReplaceStr(0, "hi");
  EXPECT_EQ(l->ItemOffset(0), off);  // in place
  l->ReplaceStr(0, "greetings");
  EXPECT_NE(l->ItemOffset(0), off);  // moved to the end, the old record unused
  EXPECT_EQ(l->IndexOfOffset(off), -1);
  EXPECT_EQ(l->IndexOfOffset(l->ItemOffset(1)), 1);
  EXPECT_EQ(l->TotalLength, 10);
  l->Exchange(0, 1);
  l->Exchange(0, 7);
  EXPECT_EQ(Items(*l), (std::vector<std::string>{"x", "greetings"}));
  l->Delete(0);
  l->Delete(3);
  EXPECT_EQ(Items(*l), (std::vector<std::string>{"greetings"}));
  EXPECT_EQ(l->TotalLength, 9);
  // Offset 0 is the answer for an index outside the list; the first real record was checked to lie
  // above it.
  EXPECT_EQ(l->ItemOffset(1), 0);
}

TEST(StreamList, AGrowingItemMovesRarely) {
  Owned<TStreamList> l(NewStreamList());
  l->InsertStr("ab", -1);
  l->InsertStr("next", -1);
  const int32_t first = l->ItemOffset(0);
  // Longer than its record: a new record with room for half as much again.
  l->ReplaceStr(0, "abc");
  const int32_t moved = l->ItemOffset(0);
  EXPECT_NE(moved, first);
  // The record left behind is a 4-byte length and two characters. The one given up later counts 8
  // bytes for its length and room fields plus its room of 5, which is 3 and half as much again,
  // rounded up; so "abcde" still fits and "abcdef" does not.
  EXPECT_EQ(l->DeadBytes, 4 + 2);
  for (std::string_view s : {"abcd", "abcde", "x", "abcde"}) {
    l->ReplaceStr(0, s);
    EXPECT_EQ(l->ItemOffset(0), moved) << s;
    EXPECT_EQ(l->GetStr(0), s);
    // Read in place, behind the record's room field, not in LongBuf.
    const std::string_view view = l->ItemView(0);
    EXPECT_EQ(view, s);
    EXPECT_NE(view.data(), l->GetPLongStr(1)->data());
  }
  l->ReplaceStr(0, "abcdef");
  EXPECT_NE(l->ItemOffset(0), moved);
  EXPECT_EQ(l->DeadBytes, 6 + 8 + 5);
  // A plain record that shrinks by four bytes or more keeps its room.
  l->ReplaceStr(1, "n");
  // Shrinking by three is too little for a room field, so those bytes count as dead.
  EXPECT_EQ(l->DeadBytes, 6 + 8 + 5 + 3);
  l->InsertStr("0123456789", -1);
  const int32_t plain = l->ItemOffset(2);
  l->ReplaceStr(2, "01");
  // Ten characters less four bytes for the room field leave six, just what this text takes.
  l->ReplaceStr(2, "012345");
  EXPECT_EQ(l->ItemOffset(2), plain);
  EXPECT_EQ(Items(*l), (std::vector<std::string>{"abcdef", "n", "012345"}));
  EXPECT_EQ(l->TotalLength, 13);
  // A line typed to 20,000 characters one at a time: the records moved
  // hold a few times its length, not the sum of all its lengths.
  std::string typed;
  for (int i = 0; i < 20000; ++i) {
    typed += static_cast<char>('a' + i % 26);
    l->ReplaceStr(1, typed);
  }
  EXPECT_EQ(l->GetStr(1), typed);
  // The last room is at most about 30,000, and each record before it had about two thirds of the
  // next one's, so all of them together stay near 90,000.
  EXPECT_LT(l->Stream->GetSize(), 5 * 20000);
}

TEST(StreamList, CompactDropsTheUnusedRecords) {
  Owned<TStreamList> l(new TStreamList(4));
  for (int i = 0; i < 20; ++i) l->InsertStr(std::string(static_cast<std::size_t>(i), 'x') + std::to_string(i), -1);
  for (int i = 0; i < 20; i += 3) l->ReplaceStr(i, "grown " + std::string(40, 'g') + std::to_string(i));
  // From the back, so that a delete does not shift the indexes still to come.
  for (int i = 18; i >= 0; i -= 4) l->Delete(i);
  const std::vector<std::string> before = Items(*l);
  const int64_t live = l->LiveBytes();
  const int32_t offset = l->ItemOffset(1);
  EXPECT_GT(l->DeadBytes, 0);
  ASSERT_TRUE(l->Compact());
  EXPECT_EQ(Items(*l), before);
  EXPECT_EQ(l->DeadBytes, 0);
  EXPECT_EQ(l->LiveBytes(), live) << "the records keep their room";
  // Item 0 outgrew its first record, which lay in front of this one, so dropping it has to move
  // the item.
  EXPECT_NE(l->ItemOffset(1), offset);
  EXPECT_EQ(l->IndexOfOffset(l->ItemOffset(7)), 7);
  // The records grown before still have their room.
  const int32_t grown = l->ItemOffset(2);
  l->ReplaceStr(2, std::string(45, 'h'));
  EXPECT_EQ(l->ItemOffset(2), grown);
  l->InsertStr("last", -1);
  EXPECT_EQ(l->GetStr(l->Count - 1), "last");
}

TEST(StreamList, ShortAndBufferedReads) {
  Owned<TStreamList> l(NewStreamList());
  const std::string big(300, 'q');
  l->InsertStr(big, -1);
  EXPECT_EQ(l->GetPStr(0)->size(), 255u);
  EXPECT_EQ(*l->GetPLongStr(0), big);
  EXPECT_TRUE(l->GetPStr(1)->empty());
  char buf[8];
  int32_t len = -1;
  l->GetBuf(0, buf, sizeof buf, len);
  EXPECT_EQ(len, 8);
  l->GetBuf(1, buf, sizeof buf, len);
  EXPECT_EQ(len, 0);
}

// A write that memory refuses fails the list, not what it holds: every
// item reads back as it was, nothing more goes in until the failure is
// cleared, and a reservation made beforehand cannot be refused.
TEST(StreamList, ARefusedWriteKeepsTheItems) {
  Owned<TStreamList> l(NewStreamList());
  for (char c : {'a', 'b', 'c'}) l->InsertStr(std::string(5000, c), -1);
  const std::vector<std::string> before = Items(*l);
  const int64_t size = l->Stream->GetSize();
  // Leaves the reserve and 1000 bytes more, too little for a record of 20,000.
  SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + 1000);
  l->InsertStr(std::string(20000, 'x'), 1);
  l->ReplaceStr(0, std::string(20000, 'y'));
  EXPECT_FALSE(l->StatusOk());
  EXPECT_EQ(Items(*l), before);
  EXPECT_EQ(l->ItemView(2), before[2]);
  EXPECT_EQ(l->Stream->GetSize(), size) << "the refused record is cut off";
  EXPECT_FALSE(l->Reserve(20000));
  l->ClearFailure();
  l->InsertStr("small", -1);
  EXPECT_TRUE(l->StatusOk());
  EXPECT_EQ(l->Count, 4);
  SetMemoryBudget(-1);
  ASSERT_TRUE(l->Reserve(40000));
  // Nothing more may be taken from memory, so both writes have to fit into the 40,000 reserved:
  // 20,000 with its length field, and 10,000 with half as much room again, come to about 35,000.
  SetMemoryBudget(MemoryInUse());
  l->InsertStr(std::string(20000, 'x'), 1);
  l->ReplaceStr(0, std::string(10000, 'y'));
  SetMemoryBudget(-1);
  EXPECT_TRUE(l->StatusOk());
  EXPECT_EQ(l->GetStr(1), std::string(20000, 'x'));
  EXPECT_EQ(l->GetStr(0), std::string(10000, 'y'));
}

TEST(StreamList, ReorderMovesOffsetsOnly) {
  Owned<TStreamList> l(NewStreamList());
  for (const char* s : {"a", "b", "c", "d", "e"}) l->InsertStr(s, -1);
  const int32_t d = l->ItemOffset(3);
  const std::vector<int32_t> order = {2, 0, 1};
  // Place 1 + k takes the item from 1 + order[k]: d from 3, then b from 1 and c from 2.
  l->Reorder(1, order);
  EXPECT_EQ(Items(*l), (std::vector<std::string>{"a", "d", "b", "c", "e"}));
  EXPECT_EQ(l->ItemOffset(1), d) << "the record stays where it was";
  // A range beyond the list, or an order that is no permutation of it,
  // changes nothing.
  const std::vector<int32_t> beyond = {0, 1}, outside = {0, 5}, twice = {1, 1};
  l->Reorder(4, beyond);
  l->Reorder(0, outside);
  l->Reorder(0, twice);
  EXPECT_EQ(Items(*l), (std::vector<std::string>{"a", "d", "b", "c", "e"}));
}

TEST(StreamList, ShuffleMovesEveryItemOfTheRange) {
  ScriptedRandom script({0, 0xFFFFFFFF, 0x80000000});
  SetRandomSource(&script);
  Owned<TStreamList> l(NewStreamList());
  for (const char* s : {"a", "b", "c", "d"}) l->InsertStr(s, -1);
  // Both ends belong to the range, so 1 to 2 is just two items. It is refused without a draw, and
  // the script is still at its first value for the next call.
  EXPECT_FALSE(l->Shuffle(1, 2));
  EXPECT_TRUE(l->Shuffle(0, 3));
  SetRandomSource(nullptr);
  // The draws are 0, 3, 2, 0, 3, 2 ...: item 0 draws itself and again (3),
  // 1 takes 2, 2 takes 0, 3 draws itself and again (2).
  EXPECT_EQ(Items(*l), (std::vector<std::string>{"b", "c", "a", "d"}));
}

}  // namespace
}  // namespace qor

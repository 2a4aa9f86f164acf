/*
 * Checks how objects derived from TBaseObject begin and end, along with the point and rectangle
 * arithmetic. Objects are built in storage filled with garbage to show that fields their
 * constructors leave unset still read as zero. The ending tests follow Done, the virtual finishing
 * step, through FreeObject, FreeAndClear, Owned and Local, using counters and logs that outlive
 * the objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/objects.h"
#include "core/runerror.h"
#include "core/streams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

struct Probe : TBaseObject {
  int32_t A = 0;
  void* P = nullptr;
  int* DoneCount = nullptr;
  String S;
  TRect R;
  uint8_t Flag = 0;
  int64_t Big = 0;
  Probe() = default;
  // Sets nothing itself, so the blank check also covers construction through the tag.
  explicit Probe(LoadTag) {}
  void Done(bool Free) override {
    if (DoneCount) ++*DoneCount;
    TBaseObject::Done(Free);
  }
};

// Constructs a T in storage full of garbage, checks it, finishes it.
template <class T, class Check, class... Args>
void InDirtyMemory(Check C, Args&&... A) {
  void* mem = ::operator new(sizeof(T));
  std::memset(mem, 0xA5, sizeof(T));
  // A compiler may drop the memset, since a new object's storage counts as uninitialized. The
  // empty asm claims to read the memory and so forces the writes.
  asm volatile("" : : "r"(mem) : "memory");  // the garbage must really be there
  T* p = new (mem) T(std::forward<Args>(A)...);
  C(*p);
  // False keeps Done from freeing storage that did not come from a plain new. The destructor is
  // then run by hand, and the raw block is released last.
  p->Done(false);
  p->~T();
  ::operator delete(mem);
}

TEST(BaseObject, NewObjectsStartZeroFilled) {
  auto blank = [](Probe& p) {
    EXPECT_EQ(p.A, 0);
    EXPECT_EQ(p.P, nullptr);
    EXPECT_EQ(p.DoneCount, nullptr);
    EXPECT_TRUE(p.S.empty());
    EXPECT_EQ(p.R, TRect(0, 0, 0, 0));
    EXPECT_EQ(p.Flag, 0);
    EXPECT_EQ(p.Big, 0);
  };
  InDirtyMemory<Probe>(blank);
  InDirtyMemory<Probe>(blank, kLoadTag);

  // The stream kinds: every field their constructors do not set.
  InDirtyMemory<TMemoryStream>([](TMemoryStream& m) {
    EXPECT_EQ(m.Status, 0);
    EXPECT_EQ(m.ErrorInfo, 0);
    EXPECT_EQ(m.BlockCount, 0u);
    EXPECT_EQ(m.BlockList, nullptr);
    EXPECT_EQ(m.CurBlock, 0u);
    EXPECT_EQ(m.Size, 0);
    EXPECT_EQ(m.Position, 0);
  });
  const std::string path = test::MakeTempDir("blank") + "/f";
  test::WriteHostFile(path, "12345");
  InDirtyMemory<TBufFileStream>(
      [](TBufFileStream& f) {
        EXPECT_EQ(f.Status, 0);
        EXPECT_EQ(f.LastSeekPos, 0);
        EXPECT_EQ(f.BufPtr, 0u);
        EXPECT_EQ(f.BufEnd, 0u);
      },
      path, stOpenRead, 8u);
  InDirtyMemory<TCachedFileStream>(
      [](TCachedFileStream& c) {
        EXPECT_EQ(c.Status, 0);
        EXPECT_EQ(c.ErrorInfo, 0);
        EXPECT_EQ(c.LastSeekPos, 0);
        EXPECT_EQ(c.BufPos, 0u);
        EXPECT_EQ(c.BufLen, 0u);
        EXPECT_EQ(c.DirtyStart, TCachedFileStream::kClean);
        EXPECT_EQ(c.DirtyEnd, 0u);
        EXPECT_EQ(c.Position, 0);
        // The size is the one nonzero value here: it comes from the five bytes written to the
        // file.
        EXPECT_EQ(c.Size, 5);
        EXPECT_EQ(c.OwnerFlag, 0);
      },
      path, stOpenRead, 8u);
}

// The collection pattern: the base's Done frees the items through a
// virtual operation that a descendant overrides.
struct Bag : TBaseObject {
  std::vector<int> Items{1, 2, 3};
  void Done(bool Free) override {
    for (int i : Items) FreeItem(i);
    Items.clear();
    TBaseObject::Done(Free);
  }
  virtual void FreeItem(int) {}
};
// If the items were freed in the destructor of Bag, the call would reach the empty FreeItem of
// Bag, because the derived part is already gone by then. Done runs while the object is still
// whole, so the log receives 1, 2, 3.
struct LoggingBag : Bag {
  std::vector<int>* Log = nullptr;
  void FreeItem(int I) override { Log->push_back(I); }
};

TEST(BaseObject, DoneReachesTheFinalTypesOperations) {
  const std::vector<std::pair<const char*, std::function<void(std::vector<int>*)>>> ways = {
      {"FreeObject", [](std::vector<int>* L) {
         auto* b = new LoggingBag;
         b->Log = L;
         FreeObject(b);
       }},
      {"FreeAndClear through a base pointer", [](std::vector<int>* L) {
         auto* b = new LoggingBag;
         b->Log = L;
         Bag* base = b;
         FreeAndClear(base);
         EXPECT_EQ(base, nullptr);
       }},
      {"Owned", [](std::vector<int>* L) {
         Owned<Bag> b(new LoggingBag);
         // Log must be set before the owner goes out of scope, because FreeItem writes through it
         // without a check.
         static_cast<LoggingBag*>(b.get())->Log = L;
       }},
      {"Local", [](std::vector<int>* L) {
         Local<LoggingBag> b;
         b.Log = L;
       }},
  };
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    std::vector<int> log;
    way(&log);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  }
}

TEST(BaseObject, FreeAndClearRunsDoneOnceAndClears) {
  int count = 0;
  Probe* p = new Probe;
  p->DoneCount = &count;
  FreeAndClear(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(count, 1);
  FreeAndClear(p);  // nil: nothing happens
  EXPECT_EQ(count, 1);
}

TEST(BaseObject, LocalRunsDoneWithoutFreeing) {
  int count = 0;
  {
    Local<Probe> p;
    p.DoneCount = &count;
  }
  EXPECT_EQ(count, 1);
}

TEST(Point, RowMajorOrder) {
  const TPoint p{5, 1};
  EXPECT_TRUE(p.Greater({9, 0}));  // a later row wins over a larger column
  EXPECT_FALSE(p.Greater({0, 2}));
  EXPECT_TRUE(p.Greater({4, 1}));
  EXPECT_FALSE(p.Greater(p));
  EXPECT_TRUE(p.GreaterEqual(p));
}

TEST(BaseObject, AbstractRaises211) { EXPECT_RUN_ERROR(211, Abstract()); }

TEST(Rect, Geometry) {
  TRect a(0, 0, 10, 10), b(20, 20, 30, 30);
  TRect r = a;
  r.Intersect(b);
  // Disjoint rectangles give all zeros, not a rectangle with crossed corners. The same holds
  // below, where shrinking a 10 by 10 square by 5 on each side leaves nothing.
  EXPECT_EQ(r, TRect(0, 0, 0, 0));
  r = a;
  r.Grow(-5, -5);
  EXPECT_EQ(r, TRect(0, 0, 0, 0));
  // Corner B lies just outside the area, yet a rectangle contains itself.
  EXPECT_FALSE(a.Contains(a.B));
  EXPECT_TRUE(a.ContainsRect(a));
  TPoint span;
  r = TRect(3, 4, 17, 9);
  r.GetSpan(span);
  TRect copy = r;
  copy.SetSpan(span);
  EXPECT_EQ(copy, r);
}

}  // namespace
}  // namespace qor

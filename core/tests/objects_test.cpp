#include <gtest/gtest.h>

#include "core/objects.h"
#include "core/runerror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

struct Probe : TBaseObject {
  int32_t A = 0;
  void* P = nullptr;
  int* DoneCount = nullptr;
  void Done(bool Free) override {
    if (DoneCount) ++*DoneCount;
    TBaseObject::Done(Free);
  }
};

TEST(BaseObject, NewObjectStartsZeroFilled) {
  Owned<Probe> p(new Probe);
  EXPECT_EQ(p->A, 0);
  EXPECT_EQ(p->P, nullptr);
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

TEST(BaseObject, AbstractRaises211) { EXPECT_RUN_ERROR(211, Abstract()); }

TEST(Rect, Geometry) {
  TRect a(0, 0, 10, 10), b(20, 20, 30, 30);
  TRect r = a;
  r.Intersect(b);
  EXPECT_EQ(r, TRect(0, 0, 0, 0));
  r = a;
  r.Grow(-5, -5);
  EXPECT_EQ(r, TRect(0, 0, 0, 0));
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

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/memory.h"
#include "core/runerror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

TEST(Memory, UnlimitedByDefault) {
  EXPECT_EQ(MemAvail(), std::numeric_limits<int64_t>::max());
  EXPECT_FALSE(IsLowMemory());
}

TEST(Memory, SafeGetMemKeepsTheReserve) {
  SetMemoryBudget(MemoryInUse() + int64_t{ReserveSize} + 1000);
  EXPECT_EQ(SafeGetMem(1001), nullptr);
  void* p = SafeGetMem(1000);  // leaves exactly the reserve
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemAvail(), int64_t{ReserveSize});
  EXPECT_FALSE(IsLowMemory());
  EXPECT_EQ(SafeGetMem(1), nullptr);
  void* q = GetMem(1);  // the plain allocation may use the reserve
  EXPECT_TRUE(IsLowMemory());
  FreeMem(q);
  FreeMem(p);
  EXPECT_EQ(MemAvail(), int64_t{ReserveSize} + 1000);
}

TEST(Memory, GetMemBeyondTheBudgetIsRunError203) {
  SetMemoryBudget(MemoryInUse() + 10);
  EXPECT_RUN_ERROR(203, GetMem(11));
}

TEST(Memory, ReleaseCachedMemoryClearsEveryOwner) {
  void* a = nullptr;
  void* b = nullptr;
  void* c = nullptr;
  AllocCachedBuffer(100, a);
  AllocCachedBuffer(200, b);
  AllocCachedBuffer(300, c);
  ASSERT_TRUE(a && b && c);
  static_cast<char*>(c)[299] = 'x';  // the whole user area is there
  FreeCachedBuffer(b);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(a, nullptr);
  const int64_t held = MemoryInUse();
  ReleaseCachedMemory();
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_LT(MemoryInUse(), held - 400);
  ReleaseCachedMemory();  // an empty ring is fine

  // The ring works again after it was emptied, and a refused block leaves
  // its owner nil.
  AllocCachedBuffer(10, a);
  ASSERT_NE(a, nullptr);
  SetMemoryBudget(MemoryInUse() + int64_t{ReserveSize});
  AllocCachedBuffer(10, b);
  EXPECT_EQ(b, nullptr);
  ReleaseCachedMemory();
  EXPECT_EQ(a, nullptr);
}

}  // namespace
}  // namespace qor

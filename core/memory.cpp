/*
 * Hands out heap blocks and system pages while counting their bytes against an optional budget,
 * and keeps a ring of buffers that can be given back in one sweep. A heap block records its size
 * in front, so FreeMem can uncount it; a page block does not, so its size must come back with it.
 * The budget, the byte count and the ring are globals that these functions share.
 */
#include "core/memory.h"

#include <cstdlib>
#include <limits>

#include "core/runerror.h"
#include "platform/pages.h"

namespace qor {
namespace {

int64_t gBudget = -1;
int64_t gInUse = 0;

// Every block carries its size in front, so FreeMem can count it back.
constexpr std::size_t kHeader = 16;

void* RawAlloc(std::size_t Size) {
  auto* p = static_cast<unsigned char*>(std::malloc(Size + kHeader));
  if (!p) return nullptr;
  *reinterpret_cast<std::size_t*>(p) = Size;
  gInUse += static_cast<int64_t>(Size);
  return p + kHeader;
}

bool FitsBudget(std::size_t Size, std::size_t Margin) {
  if (gBudget < 0) return true;
  const int64_t left = gBudget - gInUse;
  // A budget lowered below the bytes already held makes left negative; the sign test must come
  // before the unsigned cast, which would turn it into a huge number.
  return left >= 0 && static_cast<uint64_t>(left) >= static_cast<uint64_t>(Size) + Margin;
}

struct CachedBlock {
  CachedBlock* Next;
  // Address of the caller's own pointer variable. It must stay valid until the block is freed,
  // because freeing writes nullptr through it.
  void** Owner;
  std::size_t Size;
};
static_assert(sizeof(CachedBlock) <= 32);
constexpr std::size_t kCachedHeader = 32;

CachedBlock* gNewest = nullptr;  // its Next is the oldest

CachedBlock* BlockOf(void* P) {
  return reinterpret_cast<CachedBlock*>(static_cast<unsigned char*>(P) - kCachedHeader);
}

}  // namespace

void SetMemoryBudget(int64_t Bytes) { gBudget = Bytes < 0 ? -1 : Bytes; }
int64_t MemoryBudget() { return gBudget; }
int64_t MemoryInUse() { return gInUse; }

int64_t MemAvail() {
  if (gBudget < 0) return std::numeric_limits<int64_t>::max();
  return gBudget > gInUse ? gBudget - gInUse : 0;
}

void* TryGetMem(std::size_t Size) { return FitsBudget(Size, 0) ? RawAlloc(Size) : nullptr; }

void* GetMem(std::size_t Size) {
  void* p = TryGetMem(Size);
  if (!p) RunError(kReHeapOverflow);
  return p;
}

void* SafeGetMem(std::size_t Size) {
  if (!FitsBudget(Size, ReserveSize)) return nullptr;
  return RawAlloc(Size);
}

void FreeMem(void* P) {
  if (!P) return;
  auto* raw = static_cast<unsigned char*>(P) - kHeader;
  gInUse -= static_cast<int64_t>(*reinterpret_cast<std::size_t*>(raw));
  std::free(raw);
}

void* SafeGetPages(std::size_t Size) {
  if (!FitsBudget(Size, ReserveSize)) return nullptr;
  void* p = os::AllocatePages(Size);
  if (p) gInUse += static_cast<int64_t>(Size);
  return p;
}

void FreePages(void* P, std::size_t Size) {
  if (!P) return;
  gInUse -= static_cast<int64_t>(Size);
  os::ReleasePages(P, Size);
}

bool IsLowMemory() { return !FitsBudget(ReserveSize, 0); }

void AllocCachedBuffer(std::size_t Size, void*& P) {
  auto* raw = static_cast<unsigned char*>(SafeGetMem(Size + kCachedHeader));
  if (!raw) {
    P = nullptr;
    return;
  }
  auto* b = reinterpret_cast<CachedBlock*>(raw);
  b->Owner = &P;
  b->Size = Size + kCachedHeader;
  if (gNewest) {
    // The new block goes between the newest and the oldest, taking over the link to the oldest.
    b->Next = gNewest->Next;
    gNewest->Next = b;
  } else {
    b->Next = b;
  }
  gNewest = b;
  P = raw + kCachedHeader;
}

void FreeCachedBuffer(void* P) {
  if (!P || !gNewest) return;
  CachedBlock* b = BlockOf(P);
  CachedBlock* prev = gNewest;
  // The ring is singly linked, so the predecessor is searched for. Only addresses are compared
  // until b is found.
  while (prev->Next != b) {
    prev = prev->Next;
    if (prev == gNewest) return;  // not in the ring
  }
  // A block that is its own predecessor is the last one.
  if (prev == b) {
    gNewest = nullptr;
  } else {
    prev->Next = b->Next;
    if (gNewest == b) gNewest = prev;
  }
  *b->Owner = nullptr;
  FreeMem(b);
}

void ReleaseCachedMemory() {
  while (gNewest) {
    CachedBlock* oldest = gNewest->Next;
    FreeCachedBuffer(reinterpret_cast<unsigned char*>(oldest) + kCachedHeader);
  }
}

void* AllocBufDesc(TBufDesc& B) {
  B.Ptr = SafeGetMem(B.Size);
  return B.Ptr;
}

void FreeBufDesc(TBufDesc& B) {
  FreeMem(B.Ptr);
  B.Ptr = nullptr;
}

}  // namespace qor

// Guarded allocation, the memory budget and the ring of cached buffers.
//
// Linux overcommits, so "free memory" is measured against a budget: it is
// unlimited unless SetMemoryBudget sets one (tests do). The bytes counted
// against it are those held by GetMem and SafeGetMem blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// The safety margin IsLowMemory tests for.
inline constexpr std::size_t ReserveSize = 16380;

// Bytes < 0: no limit (the default).
void SetMemoryBudget(int64_t Bytes);
int64_t MemoryBudget();
// Budget less the bytes held; INT64_MAX without a budget.
int64_t MemAvail();
// Bytes held by GetMem and SafeGetMem blocks.
int64_t MemoryInUse();

// Allocates Size bytes; run-time error 203 when that is impossible.
void* GetMem(std::size_t Size);
// GetMem that answers nullptr instead of raising the error: for
// allocators called from C libraries, which must not unwind.
void* TryGetMem(std::size_t Size);
// Allocates Size bytes unless that leaves memory low afterwards: nullptr.
void* SafeGetMem(std::size_t Size);
// Frees a block of GetMem or SafeGetMem (nullptr is fine).
void FreeMem(void* P);
// SafeGetMem for the large blocks of big stores: zero-filled pages of the
// system, on huge pages where it has them (platform/pages.h); freed with
// FreePages and the same Size.
void* SafeGetPages(std::size_t Size);
void FreePages(void* P, std::size_t Size);
// True when a block of ReserveSize bytes cannot be had at this moment.
bool IsLowMemory();

// A guarded block of Size bytes joins the ring of cached buffers as the
// newest; P (whose address the ring keeps) := the block, or nullptr.
void AllocCachedBuffer(std::size_t Size, void*& P);
// Takes P's block out of the ring, sets its owner's pointer to nullptr and
// frees the block.
void FreeCachedBuffer(void* P);
// Frees every cached buffer, oldest first; every owner's pointer becomes
// nullptr.
void ReleaseCachedMemory();

struct TBufDesc {
  uint32_t Size = 0;
  void* Ptr = nullptr;
};
// B.Ptr := a guarded block of B.Size bytes (nullptr when none); answers it.
void* AllocBufDesc(TBufDesc& B);
void FreeBufDesc(TBufDesc& B);

}  // namespace qor

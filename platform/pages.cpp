/*
 * Maps zeroed memory at a 2 MB boundary by mapping too much and unmapping both ends; release
 * repeats the page rounding, so it needs the Size given at allocation.
 */
#include "platform/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qor::os {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t PageRounded(std::size_t Size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (Size + page - 1) / page * page;
}

}  // namespace

void* AllocatePages(std::size_t Size) {
  if (Size == 0) return nullptr;
  const std::size_t size = PageRounded(Size);
  // A mapping one huge page larger, cut to an aligned start.
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // Rounds up to the next 2 MB boundary: 0x201000 becomes 0x400000, while 0x200000 stays and the
  // whole spare 2 MB goes at the tail.
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* p = reinterpret_cast<void*>(aligned);
  // Only advice: its result is ignored, since the mapping works with ordinary pages too.
  madvise(p, size, MADV_HUGEPAGE);
  return p;
}

void ReleasePages(void* P, std::size_t Size) {
  if (P) munmap(P, PageRounded(Size));
}

}  // namespace qor::os

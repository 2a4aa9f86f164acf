// Memory in whole pages straight from the system, for the large blocks of
// big stores: zero-filled, aligned to 2 MB and backed by huge pages where
// the system has them, so filling them costs few page faults.
#pragma once

#include <cstddef>

namespace qor::os {

// Size bytes (rounded up to whole pages); nullptr when the system refuses.
void* AllocatePages(std::size_t Size);
// What AllocatePages gave for Size.
void ReleasePages(void* P, std::size_t Size);

}  // namespace qor::os

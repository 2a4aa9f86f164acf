// Zero-filling of memory that held secrets (keys, passwords, cipher
// state): unlike a plain memset before the memory goes, it is never
// optimised away.
#pragma once

#include <cstddef>
#include <string>

namespace qor {

void BurnMemory(void* P, std::size_t Size);
// Every byte of S's buffer zeroed, then S emptied.
void BurnString(std::string& S);

}  // namespace qor

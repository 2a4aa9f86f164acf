#include "codecs/burn.h"

#include <cstring>

namespace qor {

void BurnMemory(void* P, std::size_t Size) {
  if (!P || Size == 0) return;
  std::memset(P, 0, Size);
  // The compiler must assume the zeros are read.
  asm volatile("" : : "r"(P) : "memory");
}

void BurnString(std::string& S) {
  // All of the buffer, also what an earlier, longer content left there.
  S.resize(S.capacity());
  BurnMemory(S.data(), S.size());
  S.clear();
}

}  // namespace qor

#include "core/strtypes.h"

#include <new>

namespace qor {

PString NewStr(std::string_view S) {
  if (S.empty()) return nullptr;
  const std::size_t n = std::min<std::size_t>(S.size(), 255);
  auto* raw = static_cast<uint8_t*>(::operator new(n + 1));
  raw[0] = static_cast<uint8_t>(n);
  std::memcpy(raw + 1, S.data(), n);
  return reinterpret_cast<PString>(raw);
}

void DisposeStr(PString P) {
  if (P) ::operator delete(reinterpret_cast<uint8_t*>(P));
}

String PStrValue(const HeapStr* P) { return P ? String(P->view()) : String(); }

}  // namespace qor

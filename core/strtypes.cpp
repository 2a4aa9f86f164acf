/*
 * Makes, rewrites and frees the two kinds of heap string; an empty PString is nullptr while an
 * empty long string is a shared cell, so each kind has its own dispose routine.
 */
#include "core/strtypes.h"

#include <new>

namespace qor {

PString NewStr(std::string_view S) {
  if (S.empty()) return nullptr;
  return NewStrKeepEmpty(S);
}

PString NewStrKeepEmpty(std::string_view S) {
  const std::size_t n = std::min<std::size_t>(S.size(), 255);
  // One length byte plus the text, without a terminator: "abc" takes 4 bytes.
  auto* raw = static_cast<uint8_t*>(::operator new(n + 1));
  raw[0] = static_cast<uint8_t>(n);
  std::memcpy(raw + 1, S.data(), n);
  return reinterpret_cast<PString>(raw);
}

void DisposeStr(PString P) {
  if (P) ::operator delete(reinterpret_cast<uint8_t*>(P));
}

String PStrValue(const HeapStr* P) { return P ? String(P->view()) : String(); }

void SetPStr(std::string_view S, PString& P) {
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.remove_suffix(1);
  // Cut before the lengths are compared, so 300 characters can reuse a 255-character block.
  S = S.substr(0, 255);
  if (P && P->size() == S.size()) {
    std::memmove(P->data(), S.data(), S.size());
    return;
  }
  DisposeStr(P);
  P = NewStr(S);
}

namespace {
// DisposeAnsiStr recognises this cell by address, not by content.
std::string gEmptyAnsi;
}  // namespace

PAnsiStr NewAnsiStr(std::string_view S) { return S.empty() ? &gEmptyAnsi : new std::string(S); }

// A cell that was emptied after it was made is freed too: only the shared
// cell stays.
void DisposeAnsiStr(PAnsiStr P) {
  if (P != &gEmptyAnsi) delete P;
}

}  // namespace qor

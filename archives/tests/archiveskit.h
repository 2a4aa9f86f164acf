// The archives' tests' helpers: files by host path, and a byte builder
// for the small archives the readers are shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "testkit/testkit.h"

namespace qor::test {

// The host path of a program name.
std::string HostPathOf(std::string_view Name);

// Bytes put together field by field.
class Bytes {
 public:
  Bytes& Raw(std::string_view S) {
    B_ += S;
    return *this;
  }
  Bytes& U8(uint32_t V) {
    B_.push_back(static_cast<char>(V & 0xFF));
    return *this;
  }
  Bytes& U16(uint32_t V) { return U8(V).U8(V >> 8); }
  Bytes& U32(uint32_t V) { return U16(V).U16(V >> 16); }
  Bytes& U64(uint64_t V) { return U32(static_cast<uint32_t>(V)).U32(static_cast<uint32_t>(V >> 32)); }
  Bytes& B16(uint32_t V) { return U8(V >> 8).U8(V); }
  Bytes& B32(uint32_t V) { return B16(V >> 16).B16(V); }
  Bytes& Zeros(std::size_t N) {
    B_.append(N, '\0');
    return *this;
  }
  // Text followed by its zero byte.
  Bytes& Z(std::string_view S) { return Raw(S).U8(0); }
  // A text padded with zeros (or cut) to N bytes.
  Bytes& Field(std::string_view S, std::size_t N) {
    std::string f(S.substr(0, N));
    f.resize(N, '\0');
    return Raw(f);
  }
  // The RAR 5 variable-length integer.
  Bytes& Vint(uint64_t V) {
    do {
      U8((V & 0x7F) | (V > 0x7F ? 0x80 : 0));
      V >>= 7;
    } while (V);
    return *this;
  }
  std::size_t size() const { return B_.size(); }
  const std::string& str() const { return B_; }
  char& operator[](std::size_t I) { return B_[I]; }

 private:
  std::string B_;
};

}  // namespace qor::test

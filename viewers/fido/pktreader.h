// The mail packets' reader: a file read forwards in large blocks, its
// NUL-ended strings found with memchr in the block; past the file's end
// every byte reads as NUL, so every string ends there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/osfile.h"

namespace qor::viewers {

// The 16-bit word at Offset, least significant byte first.
inline uint32_t WordAt(const uint8_t* P, std::size_t Offset) {
  return static_cast<uint32_t>(P[Offset] | (P[Offset + 1] << 8));
}

// The bytes of a fixed-width text field up to its first NUL.
inline std::string_view FieldText(const uint8_t* P, std::size_t Width) {
  const auto* c = reinterpret_cast<const char*>(P);
  const void* z = std::memchr(c, 0, Width);
  return {c, z ? static_cast<std::size_t>(static_cast<const char*>(z) - c) : Width};
}

class TPktReader {
 public:
  explicit TPktReader(std::string_view Name, std::size_t BlockSize = 65536);
  ~TPktReader();
  TPktReader(const TPktReader&) = delete;
  TPktReader& operator=(const TPktReader&) = delete;

  bool Ok() const { return Handle_ != os::kNoHandle; }
  int64_t Pos() const { return Base_ + static_cast<int64_t>(Ptr_); }
  void Seek(int64_t P);
  // N bytes; false when the file holds fewer (the rest zero).
  bool Read(void* Dst, std::size_t N);
  // A string to its NUL (which is passed) or the file's end; its first Max
  // bytes go to Out (nil: none are kept). Answers its whole length.
  std::size_t ReadString(char* Out, std::size_t Max);

 private:
  bool Fill();
  os::FileHandle Handle_ = os::kNoHandle;
  std::vector<char> Buf_;
  int64_t Base_ = 0;  // the file offset of Buf_[0]
  std::size_t Ptr_ = 0, End_ = 0;
  bool Eof_ = false;
};

}  // namespace qor::viewers

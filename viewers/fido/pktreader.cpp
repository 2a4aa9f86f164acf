/*
 * Serves reads from one buffered block, where Base_ + Ptr_ is the current file position. Read and
 * ReadString consume the block and call Fill whenever Ptr_ catches up with End_. A failed open,
 * seek or read looks just like the end of the file to both, and after a failed seek or read only a
 * later successful Seek gets data flowing again.
 */
#include "viewers/fido/pktreader.h"

#include <algorithm>
#include <cstring>

namespace qor::viewers {

TPktReader::TPktReader(std::string_view Name, std::size_t BlockSize) : Buf_(std::max<std::size_t>(BlockSize, 64)) {
  os::FileHandle h = os::kNoHandle;
  if (os::OpenFile(Name, os::kModeOpenReadShared, h) == 0) Handle_ = h;
}

TPktReader::~TPktReader() {
  if (Handle_ != os::kNoHandle) os::CloseFile(Handle_);
}

void TPktReader::Seek(int64_t P) {
  Base_ = std::max<int64_t>(P, 0);
  Ptr_ = End_ = 0;
  Eof_ = !Ok() || os::SeekFile(Handle_, Base_) != 0;
}

bool TPktReader::Fill() {
  if (Eof_ || !Ok()) return false;
  // The used-up block's length is added before End_ is cleared, so Pos() gives the same answer
  // before and after a refill.
  Base_ += static_cast<int64_t>(End_);
  Ptr_ = End_ = 0;
  std::size_t done = 0;
  if (os::ReadFile(Handle_, Buf_.data(), Buf_.size(), done) != 0 || done == 0) {
    Eof_ = true;
    return false;
  }
  End_ = std::min(done, Buf_.size());
  return true;
}

bool TPktReader::Read(void* Dst, std::size_t N) {
  auto* d = static_cast<char*>(Dst);
  while (N > 0) {
    if (Ptr_ == End_ && !Fill()) {
      std::memset(d, 0, N);
      return false;
    }
    const std::size_t k = std::min(N, End_ - Ptr_);
    std::memcpy(d, Buf_.data() + Ptr_, k);
    Ptr_ += k;
    d += k;
    N -= k;
  }
  return true;
}

std::size_t TPktReader::ReadString(char* Out, std::size_t Max) {
  std::size_t total = 0;
  for (;;) {
    if (Ptr_ == End_ && !Fill()) return total;
    const char* p = Buf_.data() + Ptr_;
    const std::size_t avail = End_ - Ptr_;
    const void* z = std::memchr(p, 0, avail);
    const std::size_t len = z ? static_cast<std::size_t>(static_cast<const char*>(z) - p) : avail;
    // No NUL is written to Out. Counting goes on past Max, so a result above Max tells the caller
    // the string was cut.
    if (Out && total < Max) std::memcpy(Out + total, p, std::min(len, Max - total));
    total += len;
    Ptr_ += len;
    if (z) {
      ++Ptr_;
      return total;
    }
  }
}

}  // namespace qor::viewers

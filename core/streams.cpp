/*
 * Saves and loads objects and plain values as bytes, over files, memory or a range of another
 * stream. A registry of type records ties object types to numbers: Put writes the number and calls
 * the record's Store, Get reads it back and calls Load. The shared base methods work through the
 * virtual Read, Write and Seek of the concrete streams. Errors stay in Status: until it is reset
 * the streams here transfer nothing more, and a failed Read zeroes the bytes it could not deliver.
 * The buffering streams hold unwritten bytes, so Done must run to put them into the file.
 */
#include "core/streams.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <string>

#include "core/memory.h"
#include "core/runerror.h"
#include "core/seams.h"
#include "platform/oserror.h"
#include "platform/stdcon.h"

namespace qor {

// ---------------------------------------------------------------- registry

namespace {
// Head of a list threaded through the records' own Next fields. Records are linked, not copied, so
// each must outlive every lookup.
TStreamRec* gRegistry = nullptr;

bool SameRecord(const TStreamRec& A, const TStreamRec& B) {
  return *A.VmtLink == *B.VmtLink && A.Load == B.Load && A.Store == B.Store;
}
}  // namespace

// Adds R at the front of the list. The same record, or an equal one under the same number, is
// accepted again without a second entry; a different record under a taken number is an error.
void RegisterType(TStreamRec& R) {
  // 0 is what Put writes for a null object, so no type may have it. A null VmtLink also keeps the
  // loop from running, where SameRecord would dereference it.
  bool conflict = R.ObjType == 0 || R.VmtLink == nullptr;
  for (TStreamRec* p = gRegistry; p && !conflict; p = p->Next) {
    if (p == &R || (p->ObjType == R.ObjType && SameRecord(*p, R))) {
      CoreSeams.Tests.TypeRegistered(R.ObjType);
      return;
    }
    if (p->ObjType == R.ObjType) conflict = true;
  }
  if (conflict) {
    os::StdErrLine("RegisterError, ObjType=" + std::to_string(R.ObjType));
    RunError(kReStreamRegistration);
  }
  R.Next = gRegistry;
  gRegistry = &R;
  CoreSeams.Tests.TypeRegistered(R.ObjType);
}

const TStreamRec* FirstStreamRec() { return gRegistry; }

const TStreamRec* FindStreamRec(int32_t ObjType) {
  for (TStreamRec* p = gRegistry; p; p = p->Next)
    if (p->ObjType == ObjType) return p;
  return nullptr;
}

// New records go to the front, so a type registered under two numbers is found, and stored by Put,
// under the later one; the earlier number still loads.
const TStreamRec* FindStreamRec(const std::type_info& Type) {
  for (TStreamRec* p = gRegistry; p; p = p->Next)
    if (*p->VmtLink == Type) return p;
  return nullptr;
}

// Keeps the low 32 bits of the hash. Two types may share a value and it may change from run to
// run, so it suits an error report but not a number kept in a file.
int32_t TypeIdentity(const std::type_info& Type) {
  return static_cast<int32_t>(static_cast<uint32_t>(Type.hash_code()));
}

// ---------------------------------------------------------------- TStream

void TStream::Error(int32_t Code, int32_t Info) {
  Status = Code;
  ErrorInfo = Info;
}

void TStream::Flush() {}
int64_t TStream::GetPos() { Abstract(); }
int64_t TStream::GetSize() { Abstract(); }
void TStream::Read(void*, std::size_t) { Abstract(); }
void TStream::Seek(int64_t) { Abstract(); }
void TStream::Truncate() { Abstract(); }
void TStream::Write(const void*, std::size_t) { Abstract(); }

void TStream::Peek(void* Buf, std::size_t Count) {
  const int64_t pos = GetPos();
  Read(Buf, Count);
  // Only a read that worked moves back; a failed one keeps its status.
  if (Count > 0 && Status == stOk) Seek(pos);
}

void TStream::Reset() {
  Status = stOk;
  ErrorInfo = 0;
}

// Reset comes first because file and memory streams ignore a Seek while Status holds an error.
void TStream::ResetSeek(int64_t Pos) {
  Reset();
  Seek(Pos);
}

// After an error, file and memory streams report -1 for both values, so this gives true and a loop
// that reads until Eof ends.
bool TStream::Eof() { return GetPos() >= GetSize(); }

// Goes in pieces of at most 1024 bytes: a Count of 2500 is copied as 1024, 1024 and 452. Zero or
// less copies nothing.
void TStream::CopyFrom(TStream& Source, int64_t Count) {
  char buf[1024];
  while (Count > 0) {
    const auto n = static_cast<std::size_t>(std::min<int64_t>(Count, sizeof buf));
    Source.Read(buf, n);
    Write(buf, n);
    Count -= static_cast<int64_t>(n);
  }
}

TBaseObject* TStream::Get() { return LoadOfType(ReadNum<int32_t>()); }

// Null has two meanings: for number 0 it is a stored null object and Status is untouched; for an
// unknown number Status is stGetError, with the number in ErrorInfo.
TBaseObject* TStream::LoadOfType(int32_t Number) {
  if (Number == 0) return nullptr;
  const TStreamRec* r = FindStreamRec(Number);
  if (!r) {
    Error(stGetError, Number);
    return nullptr;
  }
  // A Load that calls Get for inner objects recurses once per level, so this limit ends runaway
  // nesting in damaged input with a read error.
  if (LoadDepth_ >= kMaxObjectNesting) {
    Error(stReadError, 0);
    return nullptr;
  }
  ++LoadDepth_;
  TBaseObject* p = r->Load(*this);
  --LoadDepth_;
  return p;
}

void TStream::Put(TBaseObject* P) {
  if (!P) {
    WriteNum<int32_t>(0);
    return;
  }
  const std::type_info& type = P->TypeLink();
  const TStreamRec* r = FindStreamRec(type);
  // Tested before the number is written, so a type that cannot be stored leaves no stray number in
  // the stream.
  if (!r || !r->Store) {
    Error(stPutError, TypeIdentity(type));
    return;
  }
  WriteNum<int32_t>(r->ObjType);
  r->Store(*P, *this);
}

// Reads Count bytes into Out in steps of 64 KB, so 150000 takes 65536, 65536 and 18928. Out grows
// only as data arrives: a damaged count of 2 billion fails at the end of the data instead of
// claiming that memory first. On failure Out is empty; a Count of 0 succeeds if Status is still
// good.
bool TStream::ReadCounted(int64_t Count, std::string& Out) {
  Out.clear();
  if (Count < 0 && Status == stOk) Error(stReadError, 0);
  constexpr int64_t kChunk = 64 * 1024;
  while (Count > 0 && Status == stOk) {
    const auto n = static_cast<std::size_t>(std::min(Count, kChunk));
    const std::size_t at = Out.size();
    Out.resize(at + n);
    Read(Out.data() + at, n);
    Count -= static_cast<int64_t>(n);
  }
  if (Status != stOk) {
    Out.clear();
    return false;
  }
  return true;
}

// The length is one byte, so 255 characters of buffer hold any text. Empty text and a failed read
// both give null; Status tells them apart.
PString TStream::ReadStr() {
  const auto len = ReadNum<uint8_t>();
  if (len == 0 || Status != stOk) return nullptr;
  char buf[255];
  Read(buf, len);
  if (Status != stOk) return nullptr;
  return NewStr(std::string_view(buf, len));
}

void TStream::WriteStr(const HeapStr* P) { WriteString(PStrView(P)); }

String TStream::ReadString() {
  String s;
  const auto len = ReadNum<uint8_t>();
  if (len == 0 || Status != stOk) return s;
  Read(s.Ch, len);
  // The length is set only once the bytes have arrived, so a failed read returns an empty string
  // and not a run of zeros.
  if (Status == stOk) s.Len = len;
  return s;
}

void TStream::WriteString(std::string_view S) {
  // The length must fit one byte: a text of 300 bytes is cut to its first 255.
  const auto len = static_cast<uint8_t>(std::min<std::size_t>(S.size(), 255));
  WriteNum(len);
  Write(S.data(), len);
}

// The result comes from new[] and belongs to the caller, who releases it with StrDispose. StrWrite
// stores null and "" alike as length 0, and both come back as null.
char* TStream::StrRead() {
  std::string text;
  if (!ReadCounted(ReadNum<int32_t>(), text) || text.empty()) return nullptr;
  char* p = new char[text.size() + 1];
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

void TStream::StrWrite(const char* P) {
  const std::size_t n = P ? std::strlen(P) : 0;
  WriteNum(static_cast<int32_t>(n));
  if (n) Write(P, n);
}

// The caller owns the new string. An empty one is returned as null, so a stored null and a stored
// empty string read alike.
std::string* TStream::ReadLongStr() {
  std::string text = ReadLongString();
  return text.empty() ? nullptr : new std::string(std::move(text));
}

void TStream::WriteLongStr(const std::string* P) { WriteLongString(P ? std::string_view(*P) : std::string_view()); }

std::string TStream::ReadLongString() {
  std::string text;
  ReadCounted(ReadNum<int32_t>(), text);
  return text;
}

void TStream::WriteLongString(std::string_view S) {
  const auto n = static_cast<int32_t>(std::min<std::size_t>(S.size(), std::numeric_limits<int32_t>::max()));
  WriteNum(n);
  if (n) Write(S.data(), static_cast<std::size_t>(n));
}

void StrDispose(char* P) { delete[] P; }

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(std::string_view FileName, uint16_t Mode) {
  if (int32_t e = os::OpenFile(FileName, Mode, Handle)) {
    // Done compares with this value, so a file that did not open is not closed either.
    Handle = os::kNoHandle;
    Error(stInitError, e);
  }
}

void TFileStream::Done(bool Free) {
  if (Handle != os::kNoHandle) os::CloseFile(Handle);
  Handle = os::kNoHandle;
  TStream::Done(Free);
}

int64_t TFileStream::GetPos() {
  if (Status != stOk) return -1;
  int64_t pos = 0;
  if (int32_t e = os::FilePosition(Handle, pos)) {
    Error(stError, e);
    return -1;
  }
  return pos;
}

int64_t TFileStream::GetSize() {
  if (Status != stOk) return -1;
  int64_t size = 0;
  if (int32_t e = os::FileSize(Handle, size)) {
    Error(stError, e);
    return -1;
  }
  // Sizes stay within a signed 32-bit number: a file of 3000000000 bytes reports 2147483647.
  return std::min<int64_t>(size, 2147483647);
}

// Anything short of Count bytes is an error, and then the whole of Buf is zeroed, including bytes
// that did arrive.
void TFileStream::Read(void* Buf, std::size_t Count) {
  if (Status == stOk) {
    std::size_t got = 0;
    if (int32_t e = os::ReadFile(Handle, Buf, Count, got)) {
      Error(stError, e);
    } else if (got < Count) {
      Error(stReadError, 0);
    } else {
      return;
    }
  }
  std::memset(Buf, 0, Count);
}

void TFileStream::Seek(int64_t Pos) {
  if (Status != stOk) return;
  if (Pos < 0) Pos = 0;
  if (int32_t e = os::SeekFile(Handle, Pos)) {
    Error(stError, e);
    return;
  }
  LastSeekPos = Pos;
}

void TFileStream::Truncate() {
  if (Status != stOk) return;
  int64_t pos = 0;
  int32_t e = os::FilePosition(Handle, pos);
  if (!e) e = os::SetFileSize(Handle, pos);
  if (e) Error(stError, e);
}

void TFileStream::Write(const void* Buf, std::size_t Count) {
  if (Status != stOk) return;
  std::size_t put = 0;
  if (int32_t e = os::WriteFile(Handle, Buf, Count, put)) {
    Error(stError, e);
  } else if (put < Count) {
    Error(stWriteError, 0);
  }
}

// ---------------------------------------------------------------- TBufFileStream

namespace {
// A guarded buffer for a stream; none (and the initialisation error) for
// size 0 or when memory is short.
char* NewStreamBuffer(TStream& S, uint32_t Size) {
  char* p = Size ? static_cast<char*>(SafeGetMem(Size)) : nullptr;
  if (!p) S.Error(stInitError, 0);
  return p;
}
}  // namespace

TBufFileStream::TBufFileStream(std::string_view FileName, uint16_t Mode, uint32_t ABufSize)
    : TFileStream(FileName, Mode) {
  Buffer = NewStreamBuffer(*this, ABufSize);
  if (Buffer) BufSize = ABufSize;
}

TBufFileStream::TBufFileStream(os::FileHandle AHandle, uint32_t ABufSize) : TFileStream(AHandle) {
  Buffer = NewStreamBuffer(*this, ABufSize);
  if (Buffer) BufSize = ABufSize;
}

// The order matters: Flush needs both the buffer and the open handle, so the buffer is freed after
// it and the file closed last.
void TBufFileStream::Done(bool Free) {
  Flush();
  FreeMem(Buffer);
  Buffer = nullptr;
  BufSize = BufPtr = BufEnd = 0;
  TFileStream::Done(Free);
}

// One buffer serves both directions. With BufEnd 0 it holds BufPtr bytes still to be written;
// otherwise it holds BufEnd bytes read ahead, of which BufPtr are consumed. P says what comes
// next: pending output stays for another write and read-ahead stays for another read, while
// kFlushAll clears either. Skipping this call when changing direction would mix the two meanings.
void TBufFileStream::FlushBuffer(Purpose P) {
  if (BufEnd == 0) {
    // Writing: pending bytes go out unless more are about to be written.
    if (BufPtr > 0 && P != kAboutToWrite) {
      std::size_t put = 0;
      const uint32_t pending = BufPtr;
      const int32_t e = os::WriteFile(Handle, Buffer, pending, put);
      BufPtr = 0;
      if (e) {
        Error(stError, e);
      } else if (put < pending) {
        Error(stWriteError, 0);
      }
    }
  } else if (P != kAboutToRead) {
    // Reading: drop the read-ahead and put the file where the reader is.
    const int64_t back = static_cast<int64_t>(BufEnd) - BufPtr;
    BufPtr = BufEnd = 0;
    if (back > 0) {
      int64_t pos = 0;
      int32_t e = os::FilePosition(Handle, pos);
      if (!e) e = os::SeekFile(Handle, pos - back);
      if (e) Error(stError, e);
    }
  }
}

void TBufFileStream::Flush() {
  if (Status == stOk) FlushBuffer(kFlushAll);
}

int64_t TBufFileStream::GetPos() {
  const int64_t pos = TFileStream::GetPos();
  if (pos < 0) return -1;
  // Covers both directions: with the file at 4096, BufEnd 4096 and BufPtr 100, the position is
  // 100; with the file at 1000 and 50 bytes waiting to be written, it is 1050.
  return pos - BufEnd + BufPtr;
}

int64_t TBufFileStream::GetSize() {
  // Pending bytes must reach the file before its size counts them. This also drops any read-ahead,
  // so calling GetSize or Eof between small reads costs a refill each time.
  Flush();
  return TFileStream::GetSize();
}

void TBufFileStream::Read(void* Buf, std::size_t Count) {
  auto* out = static_cast<char*>(Buf);
  if (Status == stOk) FlushBuffer(kAboutToRead);
  std::size_t done = 0;
  while (Status == stOk && done < Count) {
    // Also true right after pending output was flushed, when both are 0, so the first read after a
    // write refills from the file.
    if (BufPtr == BufEnd) {
      std::size_t got = 0;
      const int32_t e = os::ReadFile(Handle, Buffer, BufSize, got);
      BufPtr = 0;
      BufEnd = static_cast<uint32_t>(got);
      if (e) {
        BufEnd = 0;
        Error(stError, e);
      } else if (got == 0) {
        Error(stReadError, 0);
      }
      if (Status != stOk) break;
    }
    const std::size_t n = std::min<std::size_t>(Count - done, BufEnd - BufPtr);
    std::memcpy(out + done, Buffer + BufPtr, n);
    BufPtr += static_cast<uint32_t>(n);
    done += n;
  }
  // Unlike TCachedFileStream::Read, this also clears the part already copied.
  if (Status != stOk) std::memset(Buf, 0, Count);
}

void TBufFileStream::Seek(int64_t Pos) {
  Flush();
  TFileStream::Seek(Pos);
}

void TBufFileStream::Truncate() {
  Flush();
  TFileStream::Truncate();
}

void TBufFileStream::Write(const void* Buf, std::size_t Count) {
  if (Status != stOk || Count == 0) return;
  if (!Buffer) {  // a failed Init that was reset
    Error(stWriteError, 0);
    return;
  }
  FlushBuffer(kAboutToWrite);
  const auto* in = static_cast<const char*>(Buf);
  // What would fill the buffer more than once goes to the file at once.
  if (BufPtr == 0 && Count >= BufSize) {
    std::size_t put = 0;
    if (const int32_t e = os::WriteFile(Handle, in, Count, put))
      Error(stError, e);
    else if (put < Count)
      Error(stWriteError, 0);
    return;
  }
  while (Status == stOk && Count > 0) {
    const std::size_t n = std::min<std::size_t>(Count, BufSize - BufPtr);
    std::memcpy(Buffer + BufPtr, in, n);
    BufPtr += static_cast<uint32_t>(n);
    in += n;
    Count -= n;
    // A full buffer goes out at once and not on the next call, so there is room on entry and n is
    // never 0.
    if (BufPtr == BufSize) {
      std::size_t put = 0;
      const int32_t e = os::WriteFile(Handle, Buffer, BufPtr, put);
      const uint32_t pending = BufPtr;
      BufPtr = 0;
      if (e) {
        Error(stError, e);
      } else if (put < pending) {
        Error(stWriteError, 0);
      }
    }
  }
}

// ---------------------------------------------------------------- TMemoryStream

namespace {
constexpr uint64_t kMaxBlocks = 0x8000000;

// Rounds up: 5000 bytes in blocks of 2048 need 3. The cap of one above kMaxBlocks keeps the result
// within 32 bits and still makes ChangeListSize refuse it.
uint32_t BlocksFor(int64_t Bytes, uint32_t BlockSize) {
  if (Bytes <= 0) return 0;
  const uint64_t n = (static_cast<uint64_t>(Bytes) + BlockSize - 1) / BlockSize;
  return static_cast<uint32_t>(std::min(n, kMaxBlocks + 1));
}
}  // namespace

TMemoryStream::TMemoryStream(int64_t ALimit, uint32_t ABlockSize) {
  BlockSize = ABlockSize == 0 ? 8192 : ABlockSize;
  if (std::has_single_bit(BlockSize)) BlockShift_ = std::countr_zero(BlockSize);
  if (ALimit < 0) ALimit = 0;
  if (!ChangeListSize(BlocksFor(ALimit, BlockSize))) {
    Error(stInitError, 0);
    Size = 0;
  } else {
    // The limit is the starting size, not just reserved room: that many zero bytes can be read at
    // once.
    Size = ALimit;
  }
}

// Makes the stream own exactly N blocks. Shrinking frees the surplus and keeps the list, except at
// 0, when the list goes too. When growing fails, the new blocks are freed and BlockCount stays as
// it was, so the old content remains usable.
bool TMemoryStream::ChangeListSize(uint64_t N) {
  if (N > kMaxBlocks) return false;
  const auto n = static_cast<uint32_t>(N);
  if (n < BlockCount) {
    for (uint32_t i = n; i < BlockCount; ++i) FreeBlock(BlockList[i]);
    BlockCount = n;
    if (n == 0) {
      FreeMem(BlockList);
      BlockList = nullptr;
      ListCapacity_ = 0;
    }
    return true;
  }
  if (n > ListCapacity_) {
    // The list grows geometrically, so a stream that grows block by block
    // does not copy its whole list each time.
    const uint64_t cap = std::min<uint64_t>(std::max<uint64_t>(n, uint64_t{ListCapacity_} * 2), kMaxBlocks);
    auto** list = static_cast<void**>(SafeGetMem(static_cast<std::size_t>(cap) * sizeof(void*)));
    if (!list) return false;
    if (BlockCount) std::memcpy(list, BlockList, BlockCount * sizeof(void*));
    FreeMem(BlockList);
    BlockList = list;
    ListCapacity_ = static_cast<uint32_t>(cap);
  }
  for (uint32_t i = BlockCount; i < n; ++i) {
    // Large blocks come as zero-filled pages.
    void* b = BlockSize >= kPageBlock ? SafeGetPages(BlockSize) : SafeGetMem(BlockSize);
    if (!b) {
      for (uint32_t j = BlockCount; j < i; ++j) FreeBlock(BlockList[j]);
      return false;
    }
    if (BlockSize < kPageBlock) std::memset(b, 0, BlockSize);
    BlockList[i] = b;
  }
  BlockCount = n;
  return true;
}

// The size test must match the one used for allocating, so BlockSize may not change while blocks
// exist.
void TMemoryStream::FreeBlock(void* B) const {
  if (BlockSize >= kPageBlock)
    FreePages(B, BlockSize);
  else
    FreeMem(B);
}

void TMemoryStream::Done(bool Free) {
  ChangeListSize(0);
  TStream::Done(Free);
}

int64_t TMemoryStream::GetPos() { return Status == stOk ? Position : -1; }
int64_t TMemoryStream::GetSize() { return Status == stOk ? Size : -1; }

void TMemoryStream::Read(void* Buf, std::size_t Count) {
  if (Status == stOk && Position + static_cast<int64_t>(Count) > Size) Error(stReadError, 0);
  if (Status != stOk) {
    std::memset(Buf, 0, Count);
    return;
  }
  auto* out = static_cast<char*>(Buf);
  while (Count > 0) {
    CurBlock = BlockOf(Position);
    const uint32_t off = OffsetIn(Position);
    // A piece ends at its block's edge: 100 bytes at position 2000 with blocks of 2048 come as 48
    // from block 0 and 52 from block 1.
    const std::size_t n = std::min<std::size_t>(Count, BlockSize - off);
    std::memcpy(out, static_cast<char*>(BlockList[CurBlock]) + off, n);
    out += n;
    Count -= n;
    Position += static_cast<int64_t>(n);
  }
}

void TMemoryStream::Seek(int64_t Pos) {
  if (Status != stOk) return;
  Position = Pos > 0 ? Pos : 0;
}

// Makes room for Bytes past the current size without changing Size or Position. A failure is only
// returned; Status stays good, so the caller may go on without the reserve.
bool TMemoryStream::Reserve(int64_t Bytes) {
  if (Status != stOk || Bytes < 0) return false;
  const int64_t end = Size + Bytes;
  if (end <= int64_t{BlockCount} * BlockSize) return true;
  return ChangeListSize(BlocksFor(end, BlockSize));
}

void TMemoryStream::Truncate() {
  if (Status != stOk) return;
  // A position past Size is allowed, and then this extends the stream instead of cutting it.
  if (!ChangeListSize(std::max<uint32_t>(1, BlocksFor(Position, BlockSize)))) {
    Error(stError, 0);
    return;
  }
  // Bytes past the new end read as zeros if the stream grows again (also
  // the one block kept when the stream is cut to nothing).
  const uint32_t off = OffsetIn(Position);
  const uint32_t last = BlockOf(Position);
  // On a block boundary there is nothing to clear: at 4096 with blocks of 2048 two blocks remain
  // and last is 2. At 5000, last is 2 of 3 blocks and its bytes from 904 on are cleared.
  if (last < BlockCount) std::memset(static_cast<char*>(BlockList[last]) + off, 0, BlockSize - off);
  Size = Position;
}

void TMemoryStream::Write(const void* Buf, std::size_t Count) {
  if (Status != stOk || Count == 0) return;
  const int64_t end = Position + static_cast<int64_t>(Count);
  // All blocks are obtained before a byte is copied, so a write that runs out of memory leaves
  // content, Size and Position alone. After a Seek past the end the gap reads as zeros, since new
  // blocks are cleared.
  if (end > int64_t{BlockCount} * BlockSize && !ChangeListSize(BlocksFor(end, BlockSize))) {
    Error(stWriteError, 0);
    return;
  }
  const auto* in = static_cast<const char*>(Buf);
  while (Count > 0) {
    CurBlock = BlockOf(Position);
    const uint32_t off = OffsetIn(Position);
    const std::size_t n = std::min<std::size_t>(Count, BlockSize - off);
    std::memcpy(static_cast<char*>(BlockList[CurBlock]) + off, in, n);
    in += n;
    Count -= n;
    Position += static_cast<int64_t>(n);
  }
  Size = std::max(Size, Position);
}

TMemoryStream* NewMemoryStream() {
  // The stream starts with Size 2048, all zeros. Writing less leaves GetSize at 2048 until
  // Truncate is called.
  auto* s = new TMemoryStream(2048, 2048);
  if (s->Status != stOk) {
    FreeObject(s);
    return nullptr;
  }
  return s;
}

// ---------------------------------------------------------------- TCachedFileStream

TCachedFileStream::TCachedFileStream(std::string_view FileName, uint16_t Mode, uint32_t ABufSize)
    : TFileStream(FileName, Mode) {
  if (Status != stOk) return;
  // kClean marks DirtyStart as unset, so the buffer must be smaller than it for no real offset to
  // equal the mark.
  Buffer = ABufSize < kClean ? NewStreamBuffer(*this, ABufSize) : nullptr;
  if (!Buffer) {
    Error(stInitError, 0);
    return;
  }
  BufSize = ABufSize;
  int64_t size = 0;
  if (int32_t e = os::FileSize(Handle, size)) {
    Error(stError, e);
    return;
  }
  // Kept here from now on, because bytes written into the window count before the file has them.
  Size = size;
}

void TCachedFileStream::Done(bool Free) {
  Flush();
  FreeMem(Buffer);
  Buffer = nullptr;
  TFileStream::Done(Free);
}

// Writes the one changed span of the window. For a window at file offset 8192 with changes from
// 100 to 300, it seeks to 8292 and writes 200 bytes.
void TCachedFileStream::Flush() {
  if (Status != stOk) return;
  if (DirtyStart == kClean || DirtyEnd <= DirtyStart) {
    DirtyStart = kClean;
    DirtyEnd = 0;
    return;
  }
  const uint32_t from = DirtyStart;
  const uint32_t to = DirtyEnd;
  // Cleared before the write, so a failed flush is reported once and the span is not written again
  // later.
  DirtyStart = kClean;
  DirtyEnd = 0;
  if (Handle == os::kNoHandle) {
    Error(stError, kStreamNotOpen);
    return;
  }
  std::size_t put = 0;
  int32_t e = os::SeekFile(Handle, WindowStart() + from);
  if (!e) e = os::WriteFile(Handle, Buffer + from, to - from, put);
  if (!e && put < to - from) e = os::ERROR_WRITE_FAULT;
  if (e) Error(stError, e);
}

int64_t TCachedFileStream::GetPos() { return Status == stOk ? Position : -1; }
int64_t TCachedFileStream::GetSize() { return Status == stOk ? Size : -1; }

void TCachedFileStream::Read(void* Buf, std::size_t Count) {
  auto* out = static_cast<char*>(Buf);
  std::size_t done = 0;
  if (Status == stOk) {
    if (Handle == os::kNoHandle) {
      Error(stReadError, kStreamNotOpen);
    } else if (Position + static_cast<int64_t>(Count) > Size) {
      Error(stReadError, 0);
    }
  }
  while (Status == stOk && done < Count) {
    if (BufPos == BufLen) {
      // Must come before the window moves, because the changed span is counted from the old
      // window's start.
      Flush();
      if (Status != stOk) break;
      // Near the end only what is left is requested: with Size 10000, Position 8192 and a buffer
      // of 4096 that is 1808 bytes, and getting fewer is an error.
      const auto want = static_cast<std::size_t>(std::min<int64_t>(Size - Position, BufSize));
      BufPos = BufLen = 0;  // the window now starts at Position
      std::size_t got = 0;
      int32_t e = os::SeekFile(Handle, Position);
      if (!e) e = os::ReadFile(Handle, Buffer, want, got);
      if (e || got < want) {
        Error(stReadError, e ? e : os::ERROR_HANDLE_EOF);
        break;
      }
      BufLen = static_cast<uint32_t>(got);
      if (BufLen == 0) {
        Error(stReadError, 0);
        break;
      }
    }
    const std::size_t n = std::min<std::size_t>(Count - done, BufLen - BufPos);
    std::memcpy(out + done, Buffer + BufPos, n);
    BufPos += static_cast<uint32_t>(n);
    Position += static_cast<int64_t>(n);
    done += n;
  }
  if (done < Count) std::memset(out + done, 0, Count - done);
}

// Clears an earlier error first, unlike the other streams' Seek. Within the window only BufPos
// moves and unsaved changes stay there; any other target flushes and leaves an empty window at
// Pos.
void TCachedFileStream::Seek(int64_t Pos) {
  Reset();
  if (Pos < 0) Pos = 0;
  const int64_t start = WindowStart();
  // The window's end counts as inside, so a write there carries on filling the buffer.
  if (Pos >= start && Pos <= start + BufLen) {
    BufPos = static_cast<uint32_t>(Pos - start);
    Position = Pos;
    return;
  }
  Flush();
  if (Status != stOk) return;
  if (Handle != os::kNoHandle) {
    if (int32_t e = os::SeekFile(Handle, Pos)) {
      Error(stError, e);
      return;
    }
    LastSeekPos = Pos;
  }
  Position = Pos;
  BufPos = BufLen = 0;
}

void TCachedFileStream::Truncate() {
  // Leaves no changed span behind; otherwise a later flush could write bytes past the new end and
  // lengthen the file again.
  Flush();
  if (Status != stOk) return;
  int32_t e = os::SeekFile(Handle, Position);
  if (!e) e = os::SetFileSize(Handle, Position);
  if (e) {
    Error(stError, e);
    return;
  }
  // The logical size follows the file; the window keeps what lies before.
  Size = Position;
  BufLen = BufPos;
}

void TCachedFileStream::Write(const void* Buf, std::size_t Count) {
  if (Status != stOk) return;
  if (Handle == os::kNoHandle) {
    Error(stWriteError, kStreamNotOpen);
    return;
  }
  if (!Buffer) {  // a failed Init that a seek revived
    Error(stWriteError, 0);
    return;
  }
  const auto* in = static_cast<const char*>(Buf);
  while (Count > 0 && Status == stOk) {
    if (BufPos == BufSize) {
      Flush();
      if (Status != stOk) return;
      BufPos = BufLen = 0;  // restart empty at Position
    }
    const std::size_t n = std::min<std::size_t>(Count, BufSize - BufPos);
    std::memcpy(Buffer + BufPos, in, n);
    // The span runs from the lowest to the highest changed byte. Writing 100 to 150 and then 300
    // to 320 gives 100 to 320; the bytes between are valid window content, since Seek cannot pass
    // BufLen inside the window.
    DirtyStart = std::min(DirtyStart, BufPos);
    BufPos += static_cast<uint32_t>(n);
    DirtyEnd = std::max(DirtyEnd, BufPos);
    BufLen = std::max(BufLen, BufPos);
    Position += static_cast<int64_t>(n);
    Size = std::max(Size, Position);
    in += n;
    Count -= n;
  }
}

// ---- TSubStream --------------------------------------------------------------

TSubStream::TSubStream(TStream* ABase, int64_t AStart, int64_t ASize) : Base(ABase) {
  const int64_t size = Base ? Base->GetSize() : 0;
  // The range is fitted into the base: with 1000 bytes there, a start of 900 and a size of 500
  // give a size of 100.
  Start = std::clamp<int64_t>(AStart, 0, size);
  Size = std::clamp<int64_t>(ASize, 0, size - Start);
  if (!Base || Base->Status != stOk) Error(stInitError, 0);
}

void TSubStream::Done(bool Free) {
  // The substream owns its base and frees it here, so the creator must not free it as well.
  FreeAndClear(Base);
  TStream::Done(Free);
}

void TSubStream::Read(void* Buf, std::size_t Count) {
  if (Status == stOk && Position + static_cast<int64_t>(Count) <= Size) {
    // Sought on every read, so it does not matter where other use has left the base's position.
    Base->Seek(Start + Position);
    Base->Read(Buf, Count);
    if (Base->Status == stOk) {
      Position += static_cast<int64_t>(Count);
      return;
    }
    // The failure is recorded in this stream only; the base is reset so that it can be used again.
    Base->Reset();
  }
  std::memset(Buf, 0, Count);
  Error(stReadError, 0);
}

void TSubStream::Seek(int64_t Pos) {
  if (Status == stOk) Position = std::clamp<int64_t>(Pos, 0, Size);
}

// The range is read-only: Truncate and Write only set an error and never reach the base.
void TSubStream::Truncate() { Error(stWriteError, 0); }

void TSubStream::Write(const void*, std::size_t) { Error(stWriteError, 0); }

}  // namespace qor

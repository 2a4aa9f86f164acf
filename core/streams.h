// Byte streams and the registry of persistent object types.
//
// A stream reports every failure through Status and ErrorInfo only; once
// Status is not 0 it ignores reads (which still zero-fill the caller's
// buffer), writes, seeks and flushes until Reset (a TCachedFileStream's Seek
// revives it too). Integers in every stream form are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "core/objects.h"
#include "core/strtypes.h"
#include "platform/osfile.h"

namespace qor {

enum StreamStatus : int32_t {
  stOk = 0,
  stError = -1,       // operating-system access error; info: the system's code
  stInitError = -2,   // could not open, create or allocate
  stReadError = -3,   // fewer bytes available than requested
  stWriteError = -4,  // fewer bytes written than requested, or no growth
  stGetError = -5,    // object reader met an unregistered type number, or one not wanted there
  stPutError = -6,    // object writer met an unregistered type; info: its TypeIdentity
};

// Open modes (see platform/osfile.h).
enum : uint16_t {
  stCreate = os::kModeCreate,
  stOpenRead = os::kModeOpenRead,
  stOpenWrite = os::kModeOpenWrite,
  stOpen = os::kModeOpenReadWrite,
  stOpenReadShared = os::kModeOpenReadShared,
};

// ErrorInfo of a cached file stream whose file is not open.
inline constexpr int32_t kStreamNotOpen = 103;

class TStream;

namespace detail {
template <class T, bool = std::is_enum_v<T>>
struct RawOf {
  using type = std::make_unsigned_t<T>;
};
template <class T>
struct RawOf<T, true> {
  using type = std::make_unsigned_t<std::underlying_type_t<T>>;
};
}  // namespace detail

// One record per persistent type: its number, its type, the loader that
// makes a new instance from a stream, the storing operation, and a blank
// instance of the type (for asking what kind of object the number makes
// before its stored form is read; nil: the loader is all there is).
struct TStreamRec {
  int32_t ObjType = 0;
  const std::type_info* VmtLink = nullptr;
  TBaseObject* (*Load)(TStream& S) = nullptr;
  void (*Store)(TBaseObject& Obj, TStream& S) = nullptr;
  TStreamRec* Next = nullptr;
  TBaseObject* (*Blank)() = nullptr;
};

// The loader of type T: a blank T (its LoadTag constructor), then T's Load.
template <class T>
TBaseObject* LoadNew(TStream& S);
// A blank T: its LoadTag constructor and nothing else.
template <class T>
TBaseObject* NewBlank() {
  return new T(kLoadTag);
}
// The loader of a type that leaves operations to its descendants: such an
// object could not be used, so its stored form is a stream error
// (stGetError with the type's number) and nil.
template <class T>
TBaseObject* RefuseAbstract(TStream& S);

template <class T>
void StoreAs(TBaseObject& Obj, TStream& S) {
  static_cast<T&>(Obj).T::Store(S);
}

// A persistent type carries its number once, as
// `static constexpr int32_t TypeNumber`; the records of the program's types
// take it from there (StreamRec<T>()), tests may give numbers of their own.
template <class T>
TStreamRec StreamRec(int32_t ObjType = T::TypeNumber) {
  return TStreamRec{ObjType, &typeid(T), &LoadNew<T>, &StoreAs<T>, nullptr, &NewBlank<T>};
}
// A type that is only ever read.
template <class T>
TStreamRec LoadOnlyStreamRec(int32_t ObjType = T::TypeNumber) {
  return TStreamRec{ObjType, &typeid(T), &LoadNew<T>, nullptr, nullptr, &NewBlank<T>};
}
// An abstract type: stored under its number, refused when read.
template <class T>
TStreamRec AbstractStreamRec(int32_t ObjType = T::TypeNumber) {
  return TStreamRec{ObjType, &typeid(T), &RefuseAbstract<T>, &StoreAs<T>, nullptr, &NewBlank<T>};
}

// Adds R at the head of the registry. Number 0, or a number registered
// with another type, loader or storer: "RegisterError, ObjType=<n>" on the
// console and run-time error 212. An identical record again is accepted.
void RegisterType(TStreamRec& R);
const TStreamRec* FindStreamRec(int32_t ObjType);
const TStreamRec* FindStreamRec(const std::type_info& Type);
// The record registered last; the others follow through Next.
const TStreamRec* FirstStreamRec();
// The 32-bit identity of a type, the ErrorInfo of stPutError.
int32_t TypeIdentity(const std::type_info& Type);

class TStream : public TBaseObject {
 public:
  int32_t Status = 0;
  int32_t ErrorInfo = 0;

  TStream() = default;

  virtual void Error(int32_t Code, int32_t Info);
  virtual void Flush();
  virtual int64_t GetPos();
  virtual int64_t GetSize();
  virtual void Read(void* Buf, std::size_t Count);
  virtual void Seek(int64_t Pos);
  virtual void Truncate();
  virtual void Write(const void* Buf, std::size_t Count);
  // Reads without moving on.
  virtual void Peek(void* Buf, std::size_t Count);

  void Reset();
  void ResetSeek(int64_t Pos);
  bool Eof();
  // Copies Count bytes from Source in pieces of at most 1024 bytes.
  void CopyFrom(TStream& Source, int64_t Count);

  // Objects: a 4-byte type number, then what the type's Store writes; nil
  // is the number 0 alone.
  TBaseObject* Get();
  TBaseObject* LoadOfType(int32_t Number);
  void Put(TBaseObject* P);
  // Get and LoadOfType for a reader that expects a T (a view, say): a
  // number whose type makes no T (asked before its stored form is read),
  // an abstract type, or a load that ends in a stream error give a stream
  // error and nullptr; nothing half-read is answered. Readers of outside
  // files take their objects this way.
  template <class T>
  T* GetAs();
  template <class T>
  T* LoadAs(int32_t Number);

  // Short string form: a length byte, then the characters; nil is 0.
  PString ReadStr();
  void WriteStr(const HeapStr* P);
  // The same form read into and written from an in-place string.
  String ReadString();
  void WriteString(std::string_view S);
  // C string form: a 4-byte length, then the characters; nil is 0. The
  // result is zero-terminated, allocated with new[]; free it with StrDispose.
  char* StrRead();
  void StrWrite(const char* P);
  // Long string form: a 4-byte length, then the characters. The result is
  // a new std::string (nullptr for length 0); a negative length is a read
  // error.
  std::string* ReadLongStr();
  void WriteLongStr(const std::string* P);
  // The long string form into and from a value.
  std::string ReadLongString();
  void WriteLongString(std::string_view S);

  // One little-endian integer (or enumeration) field.
  template <class T>
  T ReadNum() {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    unsigned char b[sizeof(T)];
    Read(b, sizeof b);
    typename detail::RawOf<T>::type v{};
    for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<decltype(v)>((v << 8) | b[i]);
    return static_cast<T>(v);
  }
  template <class T>
  void WriteNum(T V) {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    using U = typename detail::RawOf<T>::type;
    auto v = static_cast<U>(V);
    unsigned char b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      b[i] = static_cast<unsigned char>(v & 0xFF);
      if constexpr (sizeof(T) > 1) v = static_cast<U>(v >> 8);
    }
    Write(b, sizeof b);
  }

 protected:
  // Reads Count bytes into a growing string without trusting Count for the
  // allocation; false (stream in error, Out empty) when they are not all
  // there or Count is negative.
  bool ReadCounted(int64_t Count, std::string& Out);

 private:
  // How many objects are being loaded, one inside the other.
  int32_t LoadDepth_ = 0;
};

// Objects nest this deep at most in a stream (a window in a group in the
// desktop, ...); one deeper is a read error, so a damaged or crafted file
// cannot run the loaders off the stack.
inline constexpr int32_t kMaxObjectNesting = 100;

void StrDispose(char* P);

// A stream on an operating-system file handle.
class TFileStream : public TStream {
 public:
  os::FileHandle Handle = os::kNoHandle;
  int64_t LastSeekPos = 0;

  TFileStream(std::string_view FileName, uint16_t Mode);
  // On a handle already open (the stream closes it).
  explicit TFileStream(os::FileHandle AHandle) : Handle(AHandle) {}
  void Done(bool Free) override;
  int64_t GetPos() override;
  // The file's size; 2 GB or more is reported as 2147483647.
  int64_t GetSize() override;
  void Read(void* Buf, std::size_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  void Write(const void* Buf, std::size_t Count) override;
};

// The buffered file stream most files use.
class TBufFileStream : public TFileStream {
 public:
  char* Buffer = nullptr;
  uint32_t BufSize = 0;
  uint32_t BufPtr = 0;  // reading: next byte to deliver; writing: bytes pending
  uint32_t BufEnd = 0;  // reading: valid bytes; writing: 0

  TBufFileStream(std::string_view FileName, uint16_t Mode, uint32_t ABufSize);
  TBufFileStream(os::FileHandle AHandle, uint32_t ABufSize);
  void Done(bool Free) override;
  void Flush() override;
  int64_t GetPos() override;
  int64_t GetSize() override;
  void Read(void* Buf, std::size_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  void Write(const void* Buf, std::size_t Count) override;

 private:
  enum Purpose { kAboutToWrite = 0, kAboutToRead = 1, kFlushAll = 2 };
  void FlushBuffer(Purpose P);
};

// A stream held in equal heap blocks (8192 bytes unless told otherwise).
class TMemoryStream : public TStream {
 public:
  // Blocks of this size or more are whole pages of the system
  // (SafeGetPages, core/memory.h).
  static constexpr uint32_t kPageBlock = 1u << 21;

  uint32_t BlockCount = 0;
  void** BlockList = nullptr;
  uint32_t CurBlock = 0;
  uint32_t BlockSize = 0;
  int64_t Size = 0;
  int64_t Position = 0;

  // ALimit bytes are there from the start (zero bytes here); ABlockSize 0
  // means 8192.
  explicit TMemoryStream(int64_t ALimit = 0, uint32_t ABlockSize = 0);
  void Done(bool Free) override;
  int64_t GetPos() override;
  int64_t GetSize() override;
  void Read(void* Buf, std::size_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  void Write(const void* Buf, std::size_t Count) override;
  // The N bytes at Pos when they lie in one block of the stream, else nil.
  const char* ViewAt(int64_t Pos, std::size_t N) const {
    const uint32_t block = BlockOf(Pos), off = OffsetIn(Pos);
    if (Status != stOk || Pos < 0 || Pos + static_cast<int64_t>(N) > Size || block >= BlockCount ||
        off + N > BlockSize)
      return nullptr;
    return static_cast<const char*>(BlockList[block]) + off;
  }
  // Blocks enough for Bytes more at the stream's end, taken now, so that
  // writing them cannot fail for memory; false (nothing changed) when
  // memory does not have them.
  bool Reserve(int64_t Bytes);
  // N bytes at the end of the stream, when they fit into its last block as
  // it is: their address (Size and Position move past them), else nil
  // (Write then takes them).
  char* AppendSpan(std::size_t N) {
    const uint32_t block = BlockOf(Size), off = OffsetIn(Size);
    if (Status != stOk || block >= BlockCount || off + N > BlockSize) return nullptr;
    Size += static_cast<int64_t>(N);
    Position = Size;
    return static_cast<char*>(BlockList[block]) + off;
  }

 private:
  uint32_t ListCapacity_ = 0;
  int BlockShift_ = -1;  // log2 of BlockSize when it is a power of two
  bool ChangeListSize(uint64_t N);
  void FreeBlock(void* B) const;
  // The block of Pos and the offset in it.
  uint32_t BlockOf(int64_t Pos) const {
    return static_cast<uint32_t>(BlockShift_ >= 0 ? Pos >> BlockShift_ : Pos / BlockSize);
  }
  uint32_t OffsetIn(int64_t Pos) const {
    return static_cast<uint32_t>(BlockShift_ >= 0 ? Pos & (BlockSize - 1) : Pos % BlockSize);
  }
};

// TMemoryStream(2048, 2048), or nullptr when it could not be made.
TMemoryStream* NewMemoryStream();

// A read-only window of Size bytes from Start of another stream, which it
// owns: positions and the size count from the window's start, and a read
// past its end is a read error (nothing of the base beyond it is read).
class TSubStream : public TStream {
 public:
  TStream* Base = nullptr;
  int64_t Start = 0;
  int64_t Size = 0;
  int64_t Position = 0;

  // The window is cut to what the base holds.
  TSubStream(TStream* ABase, int64_t AStart, int64_t ASize);
  void Done(bool Free) override;
  int64_t GetPos() override { return Position; }
  int64_t GetSize() override { return Size; }
  void Read(void* Buf, std::size_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  void Write(const void* Buf, std::size_t Count) override;
};

// A file stream with one window buffer that caches reads and collects
// writes, keeping its own logical position and size.
class TCachedFileStream : public TFileStream {
 public:
  static constexpr uint32_t kClean = 0xFFFF;

  char* Buffer = nullptr;
  uint32_t BufSize = 0;
  uint32_t BufPos = 0;
  uint32_t BufLen = 0;
  uint32_t DirtyStart = kClean;
  uint32_t DirtyEnd = 0;
  int64_t Position = 0;
  int64_t Size = 0;
  uint8_t OwnerFlag = 0;

  // ABufSize is at most 65534.
  TCachedFileStream(std::string_view FileName, uint16_t Mode, uint32_t ABufSize);
  void Done(bool Free) override;
  void Flush() override;
  int64_t GetPos() override;
  int64_t GetSize() override;
  void Read(void* Buf, std::size_t Count) override;
  void Seek(int64_t Pos) override;
  void Truncate() override;
  void Write(const void* Buf, std::size_t Count) override;

 private:
  int64_t WindowStart() const { return Position - BufPos; }
};

template <class T>
TBaseObject* LoadNew(TStream& S) {
  T* p = new T(kLoadTag);
  try {
    p->Load(S);
  } catch (...) {
    // A run-time error inside the loader (the test handler throws) must
    // not leave the half-read object behind.
    FreeObject(p);
    throw;
  }
  return p;
}

template <class T>
TBaseObject* RefuseAbstract(TStream& S) {
  const TStreamRec* r = FindStreamRec(typeid(T));
  S.Error(stGetError, r ? r->ObjType : 0);
  return nullptr;
}

template <class T>
T* TStream::GetAs() {
  return LoadAs<T>(ReadNum<int32_t>());
}

template <class T>
T* TStream::LoadAs(int32_t Number) {
  if (Number == 0 || Status != stOk) return nullptr;
  if (const TStreamRec* r = FindStreamRec(Number); r && r->Blank) {
    TBaseObject* probe = r->Blank();
    const bool fits = dynamic_cast<T*>(probe) != nullptr;
    FreeObject(probe);
    if (!fits) {
      Error(stGetError, Number);
      return nullptr;
    }
  }
  TBaseObject* p = LoadOfType(Number);
  if (!p) return nullptr;
  T* t = dynamic_cast<T*>(p);
  if (t && Status == stOk) return t;
  FreeObject(p);
  if (Status == stOk) Error(stGetError, Number);
  return nullptr;
}

}  // namespace qor

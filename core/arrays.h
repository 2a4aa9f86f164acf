// Arrays of fixed-size elements and the stream list.
//
// - TArray: one chunk, a gap buffer of at most 65,520 bytes. The elements
//   before the gap lie at the start of Data, the rest at its end; the gap
//   stays where the last change happened.
// - TBigArray: a chain of equal TArray chunks, so that inserting and
//   deleting in the middle of a large array stays cheap. Access walks from
//   the current chunk, so sequential access is cheap too.
// - TStreamList: variable-length items kept in a memory stream, addressed by
//   index through a TBigArray of their stream offsets. A record is a 32-bit
//   length and the bytes; a record rewritten longer than it was moves to
//   the end of the stream with room to grow by half again (the length's
//   top bit set, a 32-bit capacity after it). Records no item uses any more
//   stay in the stream until Compact.
//
// Range and allocation errors leave "TArray.Error: ..." or
// "TBigArray.Error: ..." in ErrorMessageText and the operation does nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/objects.h"
#include "core/streams.h"
#include "core/strtypes.h"

namespace qor {

class TArray : public TBaseObject {
 public:
  static constexpr int32_t kMaxBytes = 65520;

  int32_t Capacity = 0;  // elements
  int32_t ItemSize = 0;  // bytes
  int32_t Count = 0;
  int32_t GapPos = 0;  // elements before the gap
  uint8_t* Data = nullptr;
  TArray* Prev = nullptr;  // neighbours in a TBigArray
  TArray* Next = nullptr;

  // nullptr when Capacity x ItemSize is 0, negative or above kMaxBytes
  // (error -1, -1) or the memory is not there.
  static TArray* New(int32_t ACapacity, int32_t AItemSize);

  void Done(bool Free) override;
  virtual void Error(int32_t Code, int32_t Info);

  // The first element after the gap.
  uint8_t* AfterGap() const { return Data + static_cast<std::size_t>(Capacity - (Count - GapPos)) * ItemSize; }

  // An index at or beyond Count is an error and answers the last element;
  // nullptr when there is none.
  void* ItemPtr(int32_t Index);
  void Insert(const void* Buf, int32_t N, int32_t Index);
  // Copies the removed elements to Buf when it is given.
  void Delete(void* Buf, int32_t N, int32_t Index);
  void Put(const void* Buf, int32_t N, int32_t Index);
  // Moves the gap so that N elements from Index (N clipped to
  // Count - Index) are contiguous; answers their address.
  void* GetContiguous(int32_t& N, int32_t Index);
  // The first element whose 32-bit value is Value, -1 when none.
  int32_t IndexOf(uint32_t Value);

 private:
  TArray() = default;
  // N elements from Index exist; otherwise error (Index, -1).
  bool InRange(int32_t N, int32_t Index);
  void MoveGap(int32_t Pos);
};

class TBigArray : public TBaseObject {
 public:
  int32_t TotalCapacity = 0;  // sum of the chunks' capacities
  int32_t Count = 0;
  int32_t BaseIndex = 0;  // index of the current chunk's first element
  TArray* Current = nullptr;

  // nullptr when the first chunk cannot be made (error -8, 0).
  static TBigArray* New(int32_t AItemSize, int32_t AChunkCapacity);

  // Destroys the chunks, last to first.
  void Done(bool Free) override;
  virtual void Error(int32_t Code, int32_t Info);

  // As TArray's.
  void* ItemPtr(int32_t Index);
  void Insert(const void* Buf, int32_t N, int32_t Index);
  // Insert of one element at the end, without a walk while the last chunk
  // is current and has room.
  void Append(const void* Buf) {
    TArray* c = Current;
    if (c && !c->Next && c->Count < c->Capacity && c->GapPos == c->Count && BaseIndex + c->Count == Count) {
      std::memcpy(c->Data + static_cast<std::size_t>(c->Count) * c->ItemSize, Buf, static_cast<std::size_t>(c->ItemSize));
      ++c->Count;
      ++c->GapPos;
      ++Count;
      return;
    }
    Insert(Buf, 1, Count);
  }
  void Delete(void* Buf, int32_t N, int32_t Index);
  void Put(const void* Buf, int32_t N, int32_t Index);
  // Searches the current chunk, then the others from the first; answers the
  // index in the whole array.
  int32_t IndexOf(uint32_t Value);

 private:
  TBigArray() = default;
  // N elements from Index exist; otherwise error (Index, -1).
  bool InRange(int32_t N, int32_t Index);
  // The chunk holding Index becomes current (the last one for Index =
  // Count); answers the index inside it.
  int32_t Locate(int32_t Index);
  // Appends Next's elements to C and destroys Next when they fit.
  void MergeNext(TArray* C);
  // Unlinks C and destroys it.
  void DropChunk(TArray* C);
};

class TStreamList : public TBaseObject {
 public:
  // Item offsets are 32-bit.
  static constexpr int64_t kMaxItemOffset = 0x7FFFFFFF;
  int32_t Count = 0;
  int64_t TotalLength = 0;  // bytes of the items
  int64_t DeadBytes = 0;    // bytes of the stream that no item uses
  TBigArray* Offsets = nullptr;
  TMemoryStream* Stream = nullptr;
  String ShortBuf;
  std::string LongBuf;

  // The offsets are kept in chunks of ChunkItems (a large list wants large
  // chunks: a walk to a far index visits every chunk on the way), the
  // items in a memory stream of blocks of BlockSize bytes (0: 2048; a
  // large list wants large blocks).
  explicit TStreamList(int32_t ChunkItems = 128, uint32_t BlockSize = 0);
  void Done(bool Free) override;

  // Item Index cut to 255 characters, in ShortBuf.
  virtual String* GetPStr(int32_t Index);
  // Item Index in LongBuf.
  virtual std::string* GetPLongStr(int32_t Index);
  // Item Index (kept in LongBuf too); "" for an index out of range.
  virtual std::string GetStr(int32_t Index);
  // Item Index for reading until the next call: in the stream itself where
  // it lies in one block, else in LongBuf.
  std::string_view ItemView(int32_t Index);
  // Len := 0; for a valid Index and a given Buf, copies at most BufSize
  // bytes of the item and Len := the number copied.
  virtual void GetBuf(int32_t Index, void* Buf, int32_t BufSize, int32_t& Len);
  // A new item at Index; Index < 0 appends, Index > Count does nothing.
  virtual void InsertStr(std::string_view S, int32_t Index);
  virtual void InsertBuf(const void* Buf, int32_t Len, int32_t Index);
  // InsertBuf at the end, straight into the stream's last block while the
  // item fits there (a list of millions of lines is filled this way);
  // false when the list failed.
  bool Append(const void* Buf, int32_t Len) {
    if (Stream && Offsets && !Failed_ && Len >= 0) {
      const int64_t at = Stream->Size;
      if (char* p = at + 4 + int64_t{Len} <= kMaxItemOffset ? Stream->AppendSpan(4 + static_cast<std::size_t>(Len))
                                                            : nullptr) {
        const auto head = static_cast<uint32_t>(Len), off = static_cast<uint32_t>(at);
        std::memcpy(p, &head, 4);
        std::memcpy(p + 4, Buf, static_cast<std::size_t>(Len));
        TotalLength += Len;
        const int32_t before = Offsets->Count;
        Offsets->Append(&off);
        if (Offsets->Count != before) {
          ++Count;
          return true;
        }
        TotalLength -= Len;
        DeadBytes += 4 + int64_t{Len};
        Failed_ = true;
        return false;
      }
    }
    InsertBuf(Buf, Len, -1);
    return StatusOk();
  }
  // The item's record stays in the stream unused.
  virtual void Delete(int32_t Index);
  // In place when the old record has room, else a new record with room to
  // grow at the stream's end (the item's offset changes).
  virtual void ReplaceStr(int32_t Index, std::string_view S);
  virtual void Exchange(int32_t A, int32_t B);
  // Items From .. From + Order.size() - 1 in the order Order gives: item
  // From + I becomes the one that was From + Order[I] (a permutation of
  // 0 .. size - 1). The records stay where they are.
  void Reorder(int32_t From, std::span<const int32_t> Order);
  // False once a write has failed (memory ran short, or a record would
  // have ended beyond the 32-bit offsets): the list takes nothing more
  // until ClearFailure. What it held stays as it was and reads back.
  virtual bool StatusOk();
  void ClearFailure() { Failed_ = false; }
  // Room for Bytes more bytes of records, taken now: the writes it covers
  // cannot fail for memory. False when memory does not have it.
  bool Reserve(int64_t Bytes) { return Readable() && Stream->Reserve(Bytes); }
  // 0 for an index out of range.
  virtual int32_t ItemOffset(int32_t Index);
  // -1 when no item has that offset.
  virtual int32_t IndexOfOffset(int32_t Offset);

  // When Count > 1 and B - A > 1: seeds the random generator and exchanges
  // every item A .. B with another one drawn from A .. B; answers whether
  // it shuffled.
  bool Shuffle(int32_t A, int32_t B);

  // The bytes the items' records take, their room to grow included.
  int64_t LiveBytes();
  // Writes the items' records into a new stream, in index order and
  // without the unused ones; every item's offset changes. False, and
  // nothing changed, when the new stream cannot be had.
  bool Compact();

 private:
  // Where a record's bytes are and how many it may hold.
  struct TRecord {
    int32_t Len = 0;
    int32_t Capacity = 0;
    int32_t Data = 0;  // the offset of the first byte
  };
  bool Valid(int32_t Index) const { return Index >= 0 && Index < Count; }
  // The items can be read (a failed write leaves them so).
  bool Readable() const { return Stream && Offsets && Stream->Status == stOk; }
  // Reads the head of the record at Offset; false when it is not there.
  bool ReadRecord(int32_t Offset, TRecord& R);
  // Reads at most Max bytes of item Index into Out; false for an invalid
  // index or a failed stream.
  bool ReadItem(int32_t Index, std::string& Out, int32_t Max);
  // Writes a record of Len bytes with room for Capacity at the end of
  // Into; its offset, -1 on failure. A capacity that would take the stream
  // beyond the reach of 32-bit offsets is given up first.
  int32_t AppendRecord(TMemoryStream& Into, const void* Buf, int32_t Len, int32_t Capacity);

  int64_t StreamStart_ = 0;  // the size of an empty list's stream
  bool Failed_ = false;      // a write was refused
  uint32_t BlockSize_ = 0;
  // An empty stream for the items.
  TMemoryStream* NewItemStream() const;
};

TStreamList* NewStreamList();

}  // namespace qor

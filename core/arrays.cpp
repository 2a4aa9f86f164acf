/*
 * Keeps fixed-size elements in gap buffers, chains those buffers into larger arrays, and builds on
 * them a list of variable-length records held in a memory stream. A list call goes from an item
 * index through the offset array to a record head in the stream, so items change places by
 * rewriting offsets while their bytes stay put. The chained array remembers a current chunk and
 * the index of its first element; both must change together, because walks start from them. Array
 * insertions return no result, so the list detects a failure by comparing element counts.
 */
#include "core/arrays.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/collect.h"
#include "core/memory.h"
#include "core/random.h"

namespace qor {

namespace {
// N elements from Index lie within Count.
bool Fits(int32_t N, int32_t Index, int32_t Count) { return N > 0 && Index >= 0 && int64_t{Index} + N <= Count; }

// Bytes not copied stay zero, so a 2-byte element matches only values whose remaining two bytes
// are zero. Of an element wider than four bytes only the first four count.
uint32_t ElementValue(const uint8_t* P, int32_t ItemSize) {
  uint32_t v = 0;
  std::memcpy(&v, P, static_cast<std::size_t>(std::min<int32_t>(ItemSize, sizeof v)));
  return v;
}
}  // namespace

// ---------------------------------------------------------------- TArray

TArray* TArray::New(int32_t ACapacity, int32_t AItemSize) {
  // The product is taken in 64 bits so that large arguments hit the limit instead of wrapping:
  // 70000 x 70000 does not fit in 32 bits.
  const int64_t bytes = int64_t{ACapacity} * AItemSize;
  if (ACapacity <= 0 || AItemSize <= 0 || bytes > kMaxBytes) {
    SetErrorMessage("TArray", -1, -1);
    return nullptr;
  }
  auto* data = static_cast<uint8_t*>(SafeGetMem(static_cast<std::size_t>(bytes)));
  if (!data) return nullptr;
  auto* a = new TArray;
  a->Capacity = ACapacity;
  a->ItemSize = AItemSize;
  a->Data = data;
  return a;
}

void TArray::Done(bool Free) {
  FreeMem(Data);
  Data = nullptr;
  // With the counts at zero, later index checks fail before they reach the released Data.
  Capacity = Count = GapPos = 0;
  TBaseObject::Done(Free);
}

void TArray::Error(int32_t Code, int32_t Info) { SetErrorMessage("TArray", Code, Info); }

bool TArray::InRange(int32_t N, int32_t Index) {
  if (Fits(N, Index, Count)) return true;
  Error(Index, -1);
  return false;
}

// Shifts only the elements between the old and the new gap position. With Capacity 8, Count 5 and
// GapPos 4, moving to 1 copies slots 1..3 to slots 4..6, just below the one element already at
// slot 7. Source and target can overlap, hence memmove.
void TArray::MoveGap(int32_t Pos) {
  const auto sz = static_cast<std::size_t>(ItemSize);
  if (Pos < GapPos) {
    const auto n = static_cast<std::size_t>(GapPos - Pos);
    std::memmove(AfterGap() - n * sz, Data + Pos * sz, n * sz);
  } else if (Pos > GapPos) {
    const auto n = static_cast<std::size_t>(Pos - GapPos);
    std::memmove(Data + GapPos * sz, AfterGap(), n * sz);
  }
  // Set last, because AfterGap() is computed from GapPos and the moves above need its old value.
  GapPos = Pos;
}

void* TArray::ItemPtr(int32_t Index) {
  if (Index < 0 || Index >= Count) {
    Error(Index, -1);
    if (Count == 0) return nullptr;
    // A negative index also ends up at the last element, so callers get a readable address but not
    // the element they asked for.
    Index = Count - 1;
  }
  const auto sz = static_cast<std::size_t>(ItemSize);
  return Index < GapPos ? Data + Index * sz : AfterGap() + (Index - GapPos) * sz;
}

void TArray::Insert(const void* Buf, int32_t N, int32_t Index) {
  if (N <= 0 || Index < 0 || Index > Count || int64_t{Count} + N > Capacity) {
    Error(Index, -1);
    return;
  }
  // The new elements are written at the start of the gap, so it must be at Index first. Buf must
  // not point into this array, since this move may shift what it refers to.
  MoveGap(Index);
  std::memcpy(Data + static_cast<std::size_t>(Index) * ItemSize, Buf, static_cast<std::size_t>(N) * ItemSize);
  GapPos += N;
  Count += N;
}

void TArray::Delete(void* Buf, int32_t N, int32_t Index) {
  if (!InRange(N, Index)) return;
  MoveGap(Index);
  if (Buf) std::memcpy(Buf, AfterGap(), static_cast<std::size_t>(N) * ItemSize);
  // The removed elements are the first ones after the gap; lowering Count moves AfterGap() past
  // them, so the gap swallows them without any copying.
  Count -= N;
}

void TArray::Put(const void* Buf, int32_t N, int32_t Index) {
  if (!InRange(N, Index)) return;
  const auto* in = static_cast<const uint8_t*>(Buf);
  const auto sz = static_cast<std::size_t>(ItemSize);
  // The part before the gap, then the part after it.
  const int32_t before = std::clamp(GapPos - Index, 0, N);
  // With GapPos 4, Index 2 and N 5, before is 2: elements 2 and 3 are written in front of the gap
  // and the other three from AfterGap() on. The gap itself does not move.
  if (before) std::memcpy(Data + Index * sz, in, before * sz);
  if (N > before) std::memcpy(AfterGap() + (Index + before - GapPos) * sz, in + before * sz, (N - before) * sz);
}

void* TArray::GetContiguous(int32_t& N, int32_t Index) {
  // N is also an output: callers must use the clipped value. An Index at or beyond Count makes it
  // zero or negative, which InRange then reports.
  N = std::min(N, Count - Index);
  if (!InRange(N, Index)) {
    N = 0;
    return nullptr;
  }
  // The gap moves only when it lies strictly inside the requested run; a run wholly on one side is
  // contiguous already.
  if (Index < GapPos && GapPos < Index + N) MoveGap(Index);
  return ItemPtr(Index);
}

// Scans the two halves separately, so a search leaves the gap where the last change put it.
int32_t TArray::IndexOf(uint32_t Value) {
  const auto sz = static_cast<std::size_t>(ItemSize);
  for (int32_t i = 0; i < GapPos; ++i)
    if (ElementValue(Data + i * sz, ItemSize) == Value) return i;
  const uint8_t* after = AfterGap();
  for (int32_t i = GapPos; i < Count; ++i)
    if (ElementValue(after + (i - GapPos) * sz, ItemSize) == Value) return i;
  return -1;
}

// ---------------------------------------------------------------- TBigArray

TBigArray* TBigArray::New(int32_t AItemSize, int32_t AChunkCapacity) {
  TArray* first = TArray::New(AChunkCapacity, AItemSize);
  if (!first) {
    SetErrorMessage("TBigArray", -8, 0);
    return nullptr;
  }
  auto* b = new TBigArray;
  b->Current = first;
  b->TotalCapacity = first->Capacity;
  return b;
}

void TBigArray::Done(bool Free) {
  TArray* c = Current;
  while (c && c->Next) c = c->Next;
  while (c) {
    // Prev must be read before the chunk that holds it is destroyed.
    TArray* prev = c->Prev;
    c->Done(true);
    c = prev;
  }
  Current = nullptr;
  TotalCapacity = Count = BaseIndex = 0;
  TBaseObject::Done(Free);
}

void TBigArray::Error(int32_t Code, int32_t Info) { SetErrorMessage("TBigArray", Code, Info); }

bool TBigArray::InRange(int32_t N, int32_t Index) {
  if (Fits(N, Index, Count)) return true;
  Error(Index, -1);
  return false;
}

// Expects Index in 0 .. Count. An index on a chunk boundary belongs to the start of the next
// chunk: with chunks of 3 and 4 elements, 3 gives the second chunk and 0, while 7 stays in that
// chunk and gives 4, the position for appending.
int32_t TBigArray::Locate(int32_t Index) {
  while (Index < BaseIndex) {
    Current = Current->Prev;
    BaseIndex -= Current->Count;
  }
  while (Index >= BaseIndex + Current->Count && Current->Next) {
    BaseIndex += Current->Count;
    Current = Current->Next;
  }
  return Index - BaseIndex;
}

// Leaves Current, BaseIndex and Count alone, so the caller must first move Current off C.
void TBigArray::DropChunk(TArray* C) {
  if (C->Prev) C->Prev->Next = C->Next;
  if (C->Next) C->Next->Prev = C->Prev;
  TotalCapacity -= C->Capacity;
  C->Done(true);
}

void TBigArray::MergeNext(TArray* C) {
  TArray* next = C->Next;
  // Merging is all or nothing; a neighbour that does not fit completely is left untouched.
  // BaseIndex stays right because elements are only added behind those of C.
  if (!next || next->Count > C->Capacity - C->Count) return;
  if (next->Count > 0) {
    int32_t n = next->Count;
    const void* p = next->GetContiguous(n, 0);
    C->Insert(p, n, C->Count);
  }
  DropChunk(next);
}

void* TBigArray::ItemPtr(int32_t Index) {
  if (Index < 0 || Index >= Count) {
    Error(Index, -1);
    if (Count == 0) return nullptr;
    Index = Count - 1;
  }
  const int32_t local = Locate(Index);
  return Current->ItemPtr(local);
}

void TBigArray::Insert(const void* Buf, int32_t N, int32_t Index) {
  if (N <= 0 || Index < 0 || Index > Count || int64_t{Count} + N > std::numeric_limits<int32_t>::max()) {
    Error(Index, -1);
    return;
  }
  const int32_t local = Locate(Index);
  TArray* cur = Current;
  const int32_t cap = cur->Capacity, sz = cur->ItemSize;
  if (N <= cap - cur->Count) {
    cur->Insert(Buf, N, local);
    Count += N;
    return;
  }
  // The elements after the insertion point move to a chunk of their own;
  // the new ones fill the current chunk and as many new chunks as needed.
  // Every chunk is made before anything moves, so a lack of memory changes
  // nothing.
  const int32_t tail = cur->Count - local;
  const int32_t first = std::min(N, cap - local);
  const int32_t rest = N - first;
  // Rounds up to whole chunks and adds one for the tail. With cap 10, 8 elements in the chunk,
  // local 5 and N 20: tail is 3, first is 5, rest is 15, so three chunks are made.
  const int32_t fresh = (rest + cap - 1) / cap + (tail > 0 ? 1 : 0);
  std::vector<TArray*> chunks;
  for (int32_t i = 0; i < fresh; ++i) {
    TArray* c = TArray::New(cap, sz);
    if (!c) {
      for (TArray* made : chunks) made->Done(true);
      Error(-8, 0);
      return;
    }
    chunks.push_back(c);
  }
  auto link = [&](TArray* After, TArray* C) {
    C->Prev = After;
    C->Next = After->Next;
    if (After->Next) After->Next->Prev = C;
    After->Next = C;
    TotalCapacity += C->Capacity;
  };
  // The tail takes the last of the prepared chunks and is linked right after cur; the chunks
  // filled below are then linked between the two. The copy must come before the Delete, which
  // gives up those elements.
  if (tail > 0) {
    TArray* t = chunks.back();
    chunks.pop_back();
    int32_t n = tail;
    t->Insert(cur->GetContiguous(n, local), tail, 0);
    cur->Delete(nullptr, tail, local);
    link(cur, t);
  }
  const auto* in = static_cast<const uint8_t*>(Buf);
  int32_t left = N;
  TArray* last = cur;
  // first is zero when appending to a full chunk; TArray::Insert would report an error for zero
  // elements.
  if (first > 0) {
    cur->Insert(in, first, local);
    in += static_cast<std::size_t>(first) * sz;
    left -= first;
  }
  for (TArray* c : chunks) {
    const int32_t n = std::min(left, cap);
    c->Insert(in, n, 0);
    in += static_cast<std::size_t>(n) * sz;
    left -= n;
    link(last, c);
    last = c;
  }
  Count += N;
  if (last != cur) {
    Current = last;
    // Index + N is the end of the new elements, and last holds nothing else yet. This must precede
    // the merging below, which raises last->Count.
    BaseIndex = Index + N - last->Count;
  }
  if (tail > 0)
    while (last->Next && last->Next->Count <= last->Capacity - last->Count) MergeNext(last);
}

void TBigArray::Delete(void* Buf, int32_t N, int32_t Index) {
  if (!InRange(N, Index)) return;
  int32_t local = Locate(Index);
  auto* out = static_cast<uint8_t*>(Buf);
  while (N > 0) {
    TArray* cur = Current;
    const int32_t k = std::min(N, cur->Count - local);
    cur->Delete(out, k, local);
    if (out) out += static_cast<std::size_t>(k) * cur->ItemSize;
    N -= k;
    Count -= k;
    // An emptied chunk is dropped unless it is the only one, so Current always has a chunk to
    // point to. Moving to the next chunk keeps BaseIndex, since the emptied one no longer
    // contributes elements; moving back subtracts the previous chunk's count.
    if (cur->Count == 0 && (cur->Prev || cur->Next)) {
      if (cur->Next) {
        Current = cur->Next;
      } else {
        Current = cur->Prev;
        BaseIndex -= Current->Count;
      }
      DropChunk(cur);
      local = 0;
      continue;
    }
    MergeNext(cur);
    // If the merge pulled in the neighbour, the remaining elements now follow at local in the same
    // chunk. Otherwise they start in the next one.
    if (N > 0 && local >= cur->Count) {
      BaseIndex += cur->Count;
      Current = cur->Next;
      local = 0;
    }
  }
}

void TBigArray::Put(const void* Buf, int32_t N, int32_t Index) {
  if (!InRange(N, Index)) return;
  const auto* in = static_cast<const uint8_t*>(Buf);
  while (N > 0) {
    // Locating again on each round steps over chunk boundaries, and a valid Index guarantees that
    // k is at least 1.
    const int32_t local = Locate(Index);
    const int32_t k = std::min(N, Current->Count - local);
    Current->Put(in, k, local);
    in += static_cast<std::size_t>(k) * Current->ItemSize;
    Index += k;
    N -= k;
  }
}

// With duplicates the answer need not be the lowest index, because a match in the current chunk
// wins over one in an earlier chunk. The search does not change Current.
int32_t TBigArray::IndexOf(uint32_t Value) {
  const int32_t here = Current->IndexOf(Value);
  if (here >= 0) return BaseIndex + here;
  TArray* c = Current;
  int32_t base = BaseIndex;
  while (c->Prev) {
    c = c->Prev;
    base -= c->Count;
  }
  for (; c; base += c->Count, c = c->Next) {
    if (c == Current) continue;
    if (const int32_t i = c->IndexOf(Value); i >= 0) return base + i;
  }
  return -1;
}

// ---------------------------------------------------------------- TStreamList

namespace {
// The length word of a record with room to grow has its top bit set; its
// capacity follows.
constexpr uint32_t kRoomFlag = 0x80000000u;
constexpr int32_t kMaxOffset = std::numeric_limits<int32_t>::max();
}  // namespace

TStreamList::TStreamList(int32_t ChunkItems, uint32_t BlockSize)
    : Offsets(TBigArray::New(4, std::clamp(ChunkItems, 1, TArray::kMaxBytes / 4))), BlockSize_(BlockSize) {
  Stream = NewItemStream();
  // Remembered so that LiveBytes can leave out whatever an empty stream already holds.
  if (Stream) StreamStart_ = Stream->GetSize();
}

TMemoryStream* TStreamList::NewItemStream() const {
  if (BlockSize_ == 0) return NewMemoryStream();
  auto* s = new TMemoryStream(2048, BlockSize_);
  if (s->Status == stOk) return s;
  FreeObject(s);
  return nullptr;
}

TStreamList* NewStreamList() { return new TStreamList(); }

void TStreamList::Done(bool Free) {
  FreeAndClear(Offsets);
  FreeAndClear(Stream);
  Count = 0;
  TotalLength = 0;
  DeadBytes = 0;
  TBaseObject::Done(Free);
}

bool TStreamList::StatusOk() { return Readable() && !Failed_; }

// An invalid index answers 0, which cannot be told from an offset by its value; callers here check
// Valid first.
int32_t TStreamList::ItemOffset(int32_t Index) {
  if (!Valid(Index)) return 0;
  int32_t off;
  std::memcpy(&off, Offsets->ItemPtr(Index), sizeof off);
  return off;
}

int32_t TStreamList::IndexOfOffset(int32_t Offset) {
  return Offsets ? Offsets->IndexOf(static_cast<uint32_t>(Offset)) : -1;
}

// On success the stream stands at the record's first data byte, and ReadItem and Compact read on
// from there. Data lies 4 bytes after Offset in a plain record and 8 in one with room. The final
// test rejects a record whose room would pass the stream's end.
bool TStreamList::ReadRecord(int32_t Offset, TRecord& R) {
  if (!Readable()) return false;
  Stream->Seek(Offset);
  const auto head = Stream->ReadNum<uint32_t>();
  R.Len = static_cast<int32_t>(head & ~kRoomFlag);
  R.Capacity = (head & kRoomFlag) ? Stream->ReadNum<int32_t>() : R.Len;
  R.Data = static_cast<int32_t>(Stream->GetPos());
  return Stream->Status == stOk && R.Capacity >= R.Len && int64_t{R.Data} + R.Capacity <= Stream->GetSize();
}

bool TStreamList::ReadItem(int32_t Index, std::string& Out, int32_t Max) {
  Out.clear();
  if (!Valid(Index)) return false;
  TRecord r;
  if (!ReadRecord(ItemOffset(Index), r)) return false;
  Out.resize(static_cast<std::size_t>(std::min(r.Len, Max)));
  Stream->Read(Out.data(), Out.size());
  if (Stream->Status == stOk) return true;
  Out.clear();
  return false;
}

String* TStreamList::GetPStr(int32_t Index) {
  std::string s;
  // The result can be ignored because a failed read leaves s empty. The returned pointer is to a
  // buffer shared by all calls, so the next call overwrites it.
  ReadItem(Index, s, 255);
  ShortBuf = s;
  return &ShortBuf;
}

std::string* TStreamList::GetPLongStr(int32_t Index) {
  ReadItem(Index, LongBuf, std::numeric_limits<int32_t>::max());
  return &LongBuf;
}

std::string TStreamList::GetStr(int32_t Index) { return *GetPLongStr(Index); }

std::string_view TStreamList::ItemView(int32_t Index) {
  if (!Valid(Index) || !Readable()) return {};
  const int32_t off = ItemOffset(Index);
  if (const char* h = Stream->ViewAt(off, 4)) {
    uint32_t head = 0;
    // The head is copied out because a record can start at any byte offset, aligned or not.
    std::memcpy(&head, h, 4);
    // A record with room has its capacity before the text.
    const auto len = static_cast<std::size_t>(head & ~kRoomFlag);
    if (const char* p = Stream->ViewAt(int64_t{off} + ((head & kRoomFlag) ? 8 : 4), len)) return {p, len};
  }
  return *GetPLongStr(Index);
}

void TStreamList::GetBuf(int32_t Index, void* Buf, int32_t BufSize, int32_t& Len) {
  Len = 0;
  if (!Buf || BufSize <= 0) return;
  std::string s;
  if (!ReadItem(Index, s, BufSize)) return;
  std::memcpy(Buf, s.data(), s.size());
  Len = static_cast<int32_t>(s.size());
}

int32_t TStreamList::AppendRecord(TMemoryStream& Into, const void* Buf, int32_t Len, int32_t Capacity) {
  if (Into.Status != stOk || Len < 0) return -1;
  const int64_t at = Into.Size;
  // A refused record is cut off again: what the stream held before stays
  // readable, and the list says it failed.
  auto refuse = [&] {
    // The status is cleared before cutting back, since Readable() demands stOk and the older items
    // must stay readable. Only a refusal on the list's own stream sets Failed_; one during Compact
    // concerns just the new stream.
    if (Into.Status != stOk) Into.Reset();
    Into.Position = at;
    Into.Truncate();
    if (&Into == Stream) Failed_ = true;
    return -1;
  };
  // Offsets are 32-bit: a stream that would outgrow them takes nothing more.
  if (Capacity > Len && at + 8 + Capacity > kMaxOffset) Capacity = Len;
  // Reached after room has been given up if necessary: at offset 2147483000, 100 bytes with room
  // for 1000 would pass the limit, but as a plain record they end at 2147483104 and fit.
  if (at + 4 + Capacity > kMaxOffset) return refuse();
  // A list of millions of lines is filled this way: straight into the
  // stream's last block where the record fits, else through its own Write.
  if (Capacity == Len) {
    if (char* p = Into.AppendSpan(4 + static_cast<std::size_t>(Len))) {
      const auto head = static_cast<uint32_t>(Len);
      std::memcpy(p, &head, 4);
      if (Len > 0) std::memcpy(p + 4, Buf, static_cast<std::size_t>(Len));
      return static_cast<int32_t>(at);
    }
  }
  Into.Position = at;
  if (Capacity > Len) {
    Into.WriteNum(static_cast<uint32_t>(Len) | kRoomFlag);
    Into.WriteNum(Capacity);
  } else {
    const auto head = static_cast<uint32_t>(Len);
    const unsigned char b[4] = {static_cast<unsigned char>(head), static_cast<unsigned char>(head >> 8),
                                static_cast<unsigned char>(head >> 16), static_cast<unsigned char>(head >> 24)};
    Into.TMemoryStream::Write(b, sizeof b);
  }
  Into.TMemoryStream::Write(Buf, static_cast<std::size_t>(Len));
  static constexpr char kZeros[256] = {};
  // The room is written out as zeros so that it belongs to the stream: the next record starts
  // behind it, and ReadRecord finds the full capacity inside the stream.
  for (int32_t left = Capacity - Len; left > 0 && Into.Status == stOk; left -= static_cast<int32_t>(sizeof kZeros))
    Into.Write(kZeros, static_cast<std::size_t>(std::min<int32_t>(left, sizeof kZeros)));
  if (Into.Status != stOk) return refuse();
  return static_cast<int32_t>(at);
}

void TStreamList::InsertStr(std::string_view S, int32_t Index) {
  InsertBuf(S.data(), static_cast<int32_t>(std::min<std::size_t>(S.size(), std::numeric_limits<int32_t>::max())), Index);
}

void TStreamList::InsertBuf(const void* Buf, int32_t Len, int32_t Index) {
  if (Index < 0) Index = Count;
  if (Index > Count || !StatusOk()) return;
  const int32_t off = AppendRecord(*Stream, Buf, Len, Len);
  if (off < 0) return;
  TotalLength += Len;
  const int32_t before = Offsets->Count;
  if (Index == Count)
    Offsets->Append(&off);
  else
    Offsets->Insert(&off, 1, Index);
  // An unchanged count is the only sign here that the offset was refused.
  if (Offsets->Count != before) {
    ++Count;
    return;
  }
  // No room for its offset: the record is there unused.
  TotalLength -= Len;
  DeadBytes += 4 + int64_t{Len};
  Failed_ = true;
}

void TStreamList::Delete(int32_t Index) {
  if (!Valid(Index)) return;
  const int32_t off = ItemOffset(Index);
  if (TRecord r; ReadRecord(off, r)) {
    TotalLength -= r.Len;
    // Head and room count as dead along with the text: a record of 10 bytes with room for 15 adds
    // 8 + 15 = 23. If the record cannot be read, the item still goes but the totals stay as they
    // were.
    DeadBytes += r.Data - off + r.Capacity;
  }
  Offsets->Delete(nullptr, 1, Index);
  --Count;
}

void TStreamList::ReplaceStr(int32_t Index, std::string_view S) {
  if (!Valid(Index) || !StatusOk()) return;
  const int32_t off = ItemOffset(Index);
  TRecord r;
  if (!ReadRecord(off, r)) return;
  const auto len = static_cast<int32_t>(std::min<std::size_t>(S.size(), std::numeric_limits<int32_t>::max()));
  if (len <= r.Capacity) {
    Stream->Seek(off);
    if (r.Data - off == 8) {
      Stream->WriteNum(static_cast<uint32_t>(len) | kRoomFlag);
      Stream->WriteNum(r.Capacity);
    } else if (r.Capacity - len >= 4) {
      // A plain record that shrinks keeps its room in the form with room.
      Stream->WriteNum(static_cast<uint32_t>(len) | kRoomFlag);
      // The capacity word takes 4 bytes from the old text area, so the record keeps its size:
      // shrinking 10 bytes to 3 leaves capacity 6, and 8 + 6 equals the former 4 + 10.
      Stream->WriteNum(r.Capacity - 4);
    } else {
      Stream->WriteNum(len);
      // At most 3 bytes are left over here, too few for a capacity word. They are counted as dead
      // now, because the new head no longer covers them.
      DeadBytes += r.Capacity - len;
    }
    Stream->Write(S.data(), static_cast<std::size_t>(len));
    TotalLength += len - r.Len;
    return;
  }
  // Room is half the new length, rounded up: 11 bytes get a capacity of 17.
  const auto room = static_cast<int32_t>(std::min<int64_t>(int64_t{len} + (len + 1) / 2, kMaxOffset));
  const int32_t at = AppendRecord(*Stream, S.data(), len, room);
  if (at < 0) return;
  TotalLength += len - r.Len;
  DeadBytes += r.Data - off + r.Capacity;
  // The offset is switched only after the new record has been written, so a refused append leaves
  // the item with its old text.
  Offsets->Put(&at, 1, Index);
}

int64_t TStreamList::LiveBytes() {
  return Readable() ? Stream->GetSize() - StreamStart_ - DeadBytes : 0;
}

// Builds the new stream and the offset table on the side and swaps them in only when every record
// has been copied. Records keep their capacity, so this reclaims dead bytes but not room to grow.
bool TStreamList::Compact() {
  if (!Readable()) return false;
  TMemoryStream* fresh = NewItemStream();
  if (!fresh) return false;
  const int64_t start = fresh->GetSize();
  std::vector<int32_t> offsets;
  offsets.reserve(static_cast<std::size_t>(Count));
  bool ok = true;
  std::string data;
  for (int32_t i = 0; ok && i < Count; ++i) {
    TRecord r;
    ok = ReadRecord(ItemOffset(i), r);
    if (!ok) break;
    data.resize(static_cast<std::size_t>(r.Len));
    Stream->Read(data.data(), data.size());
    const int32_t at = AppendRecord(*fresh, data.data(), r.Len, r.Capacity);
    ok = Stream->Status == stOk && at >= 0;
    if (ok) offsets.push_back(at);
  }
  if (!ok) {
    FreeObject(fresh);
    return false;
  }
  // An empty list skips this, as Put treats zero elements as a range error.
  if (Count > 0) Offsets->Put(offsets.data(), Count, 0);
  FreeObject(Stream);
  Stream = fresh;
  StreamStart_ = start;
  DeadBytes = 0;
  return true;
}

void TStreamList::Exchange(int32_t A, int32_t B) {
  if (A == B || !Valid(A) || !Valid(B)) return;
  // Both offsets are read before either is written, or the second write would store the first
  // item's new value.
  const int32_t a = ItemOffset(A), b = ItemOffset(B);
  Offsets->Put(&b, 1, A);
  Offsets->Put(&a, 1, B);
}

void TStreamList::Reorder(int32_t From, std::span<const int32_t> Order) {
  const auto n = static_cast<int32_t>(Order.size());
  if (n == 0 || !Valid(From) || !Valid(From + n - 1)) return;
  std::vector<int32_t> offsets(Order.size());
  for (int32_t i = 0; i < n; ++i) offsets[static_cast<std::size_t>(i)] = ItemOffset(From + i);
  std::vector<int32_t> moved(Order.size());
  std::vector<bool> taken(Order.size());
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = Order[static_cast<std::size_t>(i)];
    // A value out of range or used twice ends the call before anything is stored. n distinct
    // values within 0 .. n - 1 are necessarily a permutation. With From 2 and Order 2, 0, 1, items
    // 2, 3 and 4 become the former 4, 2 and 3.
    if (k < 0 || k >= n || taken[static_cast<std::size_t>(k)]) return;
    taken[static_cast<std::size_t>(k)] = true;
    moved[static_cast<std::size_t>(i)] = offsets[static_cast<std::size_t>(k)];
  }
  Offsets->Put(moved.data(), n, From);
}

bool TStreamList::Shuffle(int32_t A, int32_t B) {
  if (Count <= 1 || B - A <= 1) return false;
  Randomize();
  for (int32_t i = A; i <= B; ++i) {
    int32_t j;
    // Draws again until j differs from i; the check on B - A above guarantees at least three
    // positions, so another one exists.
    do j = A + Random(B - A + 1);
    while (j == i);
    Exchange(i, j);
  }
  return true;
}

}  // namespace qor

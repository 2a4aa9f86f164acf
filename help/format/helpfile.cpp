/*
 * Loads a help file's index and topics from a stream and, for the writer, appends topics and the
 * closing index. Open settles on one stream, in memory where it can, and loads the index. GetTopic
 * then turns a context into a record position, seeks there and hands out a freshly loaded topic. A
 * topic keeps its paragraphs unwrapped; its lines are worked out on request from Width, so
 * SetWidth comes before line queries. When writing, topic records go in at IndexPos, which moves
 * on behind them, and Done must run last to put the index and header in place.
 */
#include "help/format/helpfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/memory.h"
#include "core/packed.h"
#include "core/streams.h"
#include "core/boxhooks.h"
#include "core/langtext.h"

namespace qor {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
// A line is looked for in at most this many bytes, and shown to 255.
constexpr int32_t kLineScan = 256;
constexpr std::size_t kMaxLine = 255;
// The header the reader puts in front of a packed paragraph's body: the
// tag (left empty), the unpacked size and the method (1, no filter).
constexpr std::size_t kBlockHeader = 12;
constexpr uint32_t kPackedMethod = 1;
constexpr std::string_view kNoHelp = "\r No help available in this context.";

// The bytes the stream holds from its position on.
int64_t BytesLeft(TStream& S) { return S.GetSize() - S.GetPos(); }

// The first failure wins: an error the stream already carries is not replaced by the general read
// error.
void Refuse(TStream& S) {
  if (S.Status == stOk) S.Error(stReadError, 0);
}

// An LF is a place to wrap at but does not end a line: WrapLength's scan stops at a CR alone.
bool BreaksLine(char C) { return C == ' ' || C == kCR || C == kLF; }

void Put32(uint8_t* P, uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(V >> (8 * i));
}

}  // namespace

// ---------------------------------------------------------------- paragraphs

THelpParagraph* THelpParagraph::New(uint16_t Size, bool Wrap) {
  // Record and text share one block, so a paragraph is released through Free, which pairs with
  // this allocation, and not with delete.
  void* block = SafeGetMem(sizeof(THelpParagraph) + Size);
  if (!block) return nullptr;
  auto* p = new (block) THelpParagraph;
  p->Wrap = Wrap ? 1 : 0;
  p->Size = Size;
  return p;
}

THelpParagraph* THelpParagraph::New(std::string_view Text, bool Wrap) {
  // Size has 16 bits. A text of 70000 bytes keeps its first 65535; without the limit the cast
  // would wrap to 4464.
  const auto size = static_cast<uint16_t>(std::min<std::size_t>(Text.size(), 0xFFFF));
  THelpParagraph* p = New(size, Wrap);
  if (p) std::memcpy(p->Text(), Text.data(), size);
  return p;
}

void THelpParagraph::Free(THelpParagraph* P) {
  if (!P) return;
  P->~THelpParagraph();
  FreeMem(P);
}

// ---------------------------------------------------------------- topics

void THelpTopic::Done(bool Free) {
  while (Paragraphs) {
    // The link is read first because it lies in the block about to be freed.
    THelpParagraph* next = Paragraphs->Next;
    THelpParagraph::Free(Paragraphs);
    Paragraphs = next;
  }
  CrossRefs.clear();
  ColourMarks = 0;
  ResetCache();
  TBaseObject::Done(Free);
}

void THelpTopic::Load(TStream& S) {
  TBaseObject::Load(S);
  // What the stream holds behind the record, asked once (a file's size is
  // a system call) and counted down as the fields are read.
  int64_t left = BytesLeft(S) - 2;
  const auto count = S.ReadNum<uint16_t>();
  // Each paragraph takes at least its five bytes of sizes and flag.
  if (S.Status != stOk || int64_t{count} * 5 > left) return Refuse(S);
  std::vector<uint8_t> scratch;
  // A paragraph is linked in before its text is read, so a refusal halfway leaves it in the list
  // that Done frees.
  THelpParagraph** tail = &Paragraphs;
  int64_t text = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const auto a = S.ReadNum<uint16_t>();
    const auto b = S.ReadNum<uint16_t>();
    const auto wrap = S.ReadNum<uint8_t>();
    left -= 5;
    // With a = 1000 and b = 400, 400 packed bytes unpack to 1000. With a = 0 and b = 300, or with
    // both 300, the 300 bytes are plain.
    const uint16_t size = a > 0 ? a : b;
    const bool packed = a > 0 && b < a;
    const uint16_t stored = packed || a == 0 ? b : a;
    text += size;
    // Tested before the allocation: the stored bytes must still be in the stream, and the running
    // total bounds what many small packed paragraphs could unpack to.
    if (S.Status != stOk || stored > left || text > kMaxTopicText) return Refuse(S);
    left -= stored;
    THelpParagraph* p = THelpParagraph::New(size, wrap != 0);
    if (!p) return Refuse(S);
    *tail = p;
    tail = &p->Next;
    if (!packed) {
      // The status is not looked at here; the check after the next paragraph's sizes, or after the
      // reference count, covers this read too.
      S.Read(p->Text(), stored);
      continue;
    }
    // Sized once for the largest stored paragraph, 65535 bytes behind the header, and reused by
    // the packed ones that follow.
    if (scratch.empty()) scratch.resize(kBlockHeader + 0x10000);
    Put32(scratch.data(), 0);
    Put32(scratch.data() + 4, a);
    Put32(scratch.data() + 8, kPackedMethod);
    S.Read(scratch.data() + kBlockHeader, stored);
    if (S.Status != stOk ||
        !QpckDecodeBlock(scratch.data(), kBlockHeader + stored, reinterpret_cast<uint8_t*>(p->Text()), size))
      return Refuse(S);
  }
  const auto n = S.ReadNum<int32_t>();
  left -= 4;
  // A reference takes 9 bytes. The product is formed in 64 bits so that a huge count cannot
  // overflow past the check and reach the allocation below.
  if (S.Status != stOk || n < 0 || int64_t{n} * 9 > left) return Refuse(S);
  std::vector<THelpCrossRef> refs(static_cast<std::size_t>(n));
  S.Read(refs.data(), refs.size() * sizeof(THelpCrossRef));
  if (S.Status != stOk) return Refuse(S);
  // The link table walks the references in offset order: out of order
  // ones are sorted, and one outside the text is dropped.
  std::erase_if(refs, [&](const THelpCrossRef& R) {
    // With 100 bytes of text, offset 96 and length 5 ends exactly at the last byte (95 + 5 = 100)
    // and stays; length 6 is dropped.
    return R.Offset < 1 || R.Offset > text || int64_t{R.Offset} - 1 + R.Length > text;
  });
  std::stable_sort(refs.begin(), refs.end(),
                   [](const THelpCrossRef& X, const THelpCrossRef& Y) { return X.Offset < Y.Offset; });
  CrossRefs = std::move(refs);
  // Counted after the dropping, since HasLinks compares this number with the references that are
  // left.
  ColourMarks = static_cast<int32_t>(
      std::count_if(CrossRefs.begin(), CrossRefs.end(), [](const THelpCrossRef& R) { return R.Target >= kHelpColourMark; }));
  Width = 0;
  ResetCache();
}

void THelpTopic::Store(TStream& S) {
  TBaseObject::Store(S);
  uint16_t count = 0;
  for (const THelpParagraph* p = Paragraphs; p && count < 0xFFFF; p = p->Next) ++count;
  S.WriteNum<uint16_t>(count);
  std::vector<uint8_t> packed;
  const THelpParagraph* p = Paragraphs;
  for (uint16_t i = 0; i < count; ++i, p = p->Next) {
    // Load recognises a packed paragraph by its stored size being below the unpacked one, so a
    // result that is no smaller must be written plain, with 0 as the first size. An empty
    // paragraph therefore stays plain as well.
    const bool pack = Packer && p->Size >= PackFrom && Packer(p->View(), packed) && packed.size() < p->Size;
    S.WriteNum<uint16_t>(pack ? p->Size : 0);
    S.WriteNum<uint16_t>(pack ? static_cast<uint16_t>(packed.size()) : p->Size);
    S.WriteNum<uint8_t>(p->Wrap);
    if (pack) S.Write(packed.data(), packed.size());
    else S.Write(p->Text(), p->Size);
  }
  S.WriteNum<int32_t>(NumCrossRefs());
  S.Write(CrossRefs.data(), CrossRefs.size() * sizeof(THelpCrossRef));
}

void THelpTopic::AddParagraph(THelpParagraph* P) {
  if (!P) return;
  THelpParagraph** tail = &Paragraphs;
  while (*tail) tail = &(*tail)->Next;
  *tail = P;
  // One paragraph is added at a time: whatever P was linked to before is cut off.
  P->Next = nullptr;
  ResetCache();
}

void THelpTopic::AddCrossRef(int32_t Target, int32_t Offset, uint8_t Length) {
  // The upper bound lies behind references of equal offset, so these keep the order of their
  // adding, as the stable sort in Load keeps the file's order.
  const auto at = std::upper_bound(CrossRefs.begin(), CrossRefs.end(), Offset,
                                   [](int32_t O, const THelpCrossRef& R) { return O < R.Offset; });
  CrossRefs.insert(at, THelpCrossRef{Target, Offset, Length});
  if (Target >= kHelpColourMark) ++ColourMarks;
}

void THelpTopic::SetWidth(int32_t W) {
  Width = std::min(W, 255);
  ResetCache();
}

int64_t THelpTopic::TextSize() const {
  int64_t n = 0;
  for (const THelpParagraph* p = Paragraphs; p; p = p->Next) n += p->Size;
  return n;
}

void THelpTopic::ResetCache() {
  LastParagraph_ = nullptr;
  LastOffset_ = 0;
  // No line number is greater than this, so FindLine does not resume from the cleared paragraph
  // but starts at the first one.
  LastLine_ = INT32_MAX;
  LastStart_ = 0;
}

// The length always includes the character broken at. For "one two three" at width 6 the search
// runs back from offset 6 to the space at 3 and gives 4 bytes; at width 7 the space at 7 goes
// along and gives 8, one more than the width.
int32_t THelpTopic::WrapLength(const THelpParagraph& P, int32_t Offset, int32_t W) {
  // A width below 1 would make no progress.
  W = std::max(W, 1);
  const char* t = P.Text();
  const int32_t size = P.Size;
  const int32_t look = std::min(size - Offset, kLineScan);
  // A wrapped line breaks by its width once it holds W bytes, so only a CR
  // among them ends it: the rest of the look need not be read.
  const int32_t scan = P.Wrap ? std::min(look, W) : look;
  // Without a CR an unwrapped line takes the whole look, so a longer run is cut into pieces of 256
  // bytes.
  int32_t n = look;
  for (int32_t k = 0; k < scan; ++k)
    if (t[Offset + k] == kCR) {
      n = k + 1;
      break;
    }
  if (n >= W && P.Wrap) {
    int32_t i = Offset + W;
    if (i >= size) {
      i = size;
    } else {
      while (i > Offset && !BreaksLine(t[i])) --i;
      // A word with no break behind its first byte is cut at the width: "abcdefgh" at width 4
      // gives 4 bytes. Otherwise the next line starts behind the break.
      i = i == Offset ? Offset + W : i + 1;
    }
    if (i == Offset) i = Offset + W;
    n = i - Offset;
  }
  return n;
}

bool THelpTopic::FindLine(int32_t L, THelpParagraph*& P, int32_t& Start, int32_t& Length) {
  if (L < 1) return false;
  if (L == LastLine_) {
    P = LastParagraph_;
    Start = LastStart_;
    Length = LastOffset_ - LastStart_;
    return true;
  }
  THelpParagraph* p = Paragraphs;
  int32_t offset = 0, line = 0;
  // Going forward resumes behind the remembered line, so reading lines in ascending order wraps
  // each one once. A smaller L starts again from the first paragraph.
  if (L > LastLine_) {
    p = LastParagraph_;
    offset = LastOffset_;
    line = LastLine_;
  }
  while (p) {
    // Reached at a paragraph's end and also at once for an empty one, which thus has no line of
    // its own.
    if (offset >= p->Size) {
      p = p->Next;
      offset = 0;
      continue;
    }
    const int32_t n = WrapLength(*p, offset, Width);
    if (++line == L) {
      P = p;
      Start = offset;
      Length = n;
      LastParagraph_ = p;
      LastOffset_ = offset + n;
      LastLine_ = L;
      LastStart_ = offset;
      return true;
    }
    offset += n;
  }
  return false;
}

// Wraps the same way as FindLine, so the count equals the last L it finds. The line cache is left
// alone.
int32_t THelpTopic::NumLines() {
  int32_t lines = 0;
  for (const THelpParagraph* p = Paragraphs; p; p = p->Next)
    for (int32_t offset = 0; offset < p->Size; ++lines) offset += WrapLength(*p, offset, Width);
  return lines;
}

String THelpTopic::GetLine(int32_t L) {
  THelpParagraph* p = nullptr;
  int32_t start = 0, n = 0;
  if (!FindLine(L, p, start, n)) return {};
  std::string_view line(p->Text() + start, std::min<std::size_t>(static_cast<std::size_t>(n), kMaxLine));
  if (line.ends_with(kCR)) line.remove_suffix(1);
  return String(line);
}

// The offsets count the line's ending CR as one of its columns, on the way
// there and back, so that a column maps to the same character at every
// width.
void THelpTopic::LineToTextPos(int32_t L, int32_t Column, THelpParagraph*& Paragraph, int32_t& Offset) {
  int32_t start = 0, n = 0;
  Paragraph = nullptr;
  Offset = 0;
  THelpParagraph* p = nullptr;
  if (!FindLine(L, p, start, n)) return;
  Paragraph = p;
  Column = std::max(Column, 1);
  // For a line starting at 20 with 10 bytes, column 4 gives 23 and column 15 gives 30.
  Offset = n >= Column ? start + Column - 1 : start + n;
}

void THelpTopic::TextPosToLine(const THelpParagraph* Paragraph, int32_t Offset, int32_t& Line, int32_t& Column) {
  int32_t count = 0;
  const THelpParagraph* p = Paragraphs;
  for (; p && p != Paragraph; p = p->Next)
    for (int32_t offset = 0; offset < p->Size; ++count) offset += WrapLength(*p, offset, Width);
  if (!p) {
    Line = 0;
    return;
  }
  int32_t reached = 0, length = 0;
  while (reached <= Offset && reached < p->Size) {
    length = WrapLength(*p, reached, Width);
    reached += length;
    ++count;
  }
  Line = std::max(count - 1, 0);
  Column = std::max(length - (reached - Offset), 0);
}

// ---------------------------------------------------------------- the index

void THelpTopicIndex::Done(bool Free) {
  Keys.clear();
  Positions.clear();
  Capacity = Used = 0;
  TBaseObject::Done(Free);
}

void THelpTopicIndex::Load(TStream& S) {
  TBaseObject::Load(S);
  const auto used = S.ReadNum<int32_t>();
  const auto capacity = S.ReadNum<int32_t>();
  // Each entry takes 8 bytes, a key and a position. Keeping used within capacity is what lets
  // Search index Keys without a check of its own.
  if (S.Status != stOk || capacity < 0 || used < 0 || used > capacity || int64_t{capacity} * 8 > BytesLeft(S))
    return Refuse(S);
  Keys.resize(static_cast<std::size_t>(capacity));
  Positions.resize(static_cast<std::size_t>(capacity));
  S.Read(Keys.data(), Keys.size() * sizeof(int32_t));
  S.Read(Positions.data(), Positions.size() * sizeof(int32_t));
  // After a failed read the counts are not taken over, so a new index stays at Used = 0 and finds
  // nothing.
  if (S.Status != stOk) return;
  Capacity = capacity;
  Used = used;
}

void THelpTopicIndex::Store(TStream& S) {
  TBaseObject::Store(S);
  S.WriteNum<int32_t>(Used);
  // Load reads this many keys and positions, so Capacity must equal the length of both lists, as
  // Load and Add leave it.
  S.WriteNum<int32_t>(Capacity);
  S.Write(Keys.data(), Keys.size() * sizeof(int32_t));
  S.Write(Positions.data(), Positions.size() * sizeof(int32_t));
}

// With keys 10, 20, 30, key 25 moves low to 2 and returns 2, where it would be inserted. On a hit
// low becomes middle while high falls below it, which ends the loop. The result may equal Used, so
// callers test it before reading Keys.
int32_t THelpTopicIndex::Search(int32_t Key) const {
  int32_t low = 0, high = Used - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const int32_t k = Keys[static_cast<std::size_t>(middle)];
    if (Key > k) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (Key == k) low = middle;
    }
  }
  return low;
}

int32_t THelpTopicIndex::Position(int32_t Key) const {
  const int32_t i = Search(Key);
  return i < Used && Keys[static_cast<std::size_t>(i)] == Key ? Positions[static_cast<std::size_t>(i)] : 0;
}

// The bound is Capacity, not Used, so entries behind the used ones can be read too.
int32_t THelpTopicIndex::PositionAt(int32_t I) const {
  return I >= 0 && I < Capacity ? Positions[static_cast<std::size_t>(I)] : -1;
}

int32_t THelpTopicIndex::KeyAt(int32_t I) const { return I >= 0 && I < Capacity ? Keys[static_cast<std::size_t>(I)] : -1; }

void THelpTopicIndex::Add(int32_t Key, int32_t Pos) {
  const int32_t i = Search(Key);
  const auto at = static_cast<std::size_t>(i);
  if (i < Used && Keys[at] == Key) {
    Positions[at] = Pos;
    return;
  }
  // The entries beyond the used ones are dropped: the writer's index is
  // full.
  Keys.resize(static_cast<std::size_t>(Used));
  Positions.resize(static_cast<std::size_t>(Used));
  Keys.insert(Keys.begin() + i, Key);
  Positions.insert(Positions.begin() + i, Pos);
  Capacity = ++Used;
}

// ---------------------------------------------------------------- the file

TNativeHelpFile::TNativeHelpFile(TStream* AStream, std::string_view AFileName, int32_t AConfigNumber, bool AForWriting)
    : ConfigNumber(AConfigNumber), Stream(AStream), ForWriting(AForWriting) {
  Open(AFileName);
}

void TNativeHelpFile::Open(std::string_view AFileName) {
  BadHelpFile = false;
  DisposeStr(FileName);
  FileName = NewStr(AFileName);
  if (!Stream) Stream = new TBufFileStream(AFileName, stOpenReadShared, 4096);
  auto* unpacked = new TMemoryStream();
  if (UnpackStream(*Stream, 0, true, *unpacked) && unpacked->Status == stOk) {
    FreeObject(Stream);
    Stream = unpacked;
  } else {
    FreeObject(unpacked);
    // A plain file is read into memory whole, so that a topic (and each
    // topic of a search) costs no system calls; a larger one stays where
    // it is.
    const int64_t size = Stream->GetSize();
    // A file being written stays on its own stream, because writes to a memory copy would not
    // reach it.
    if (!ForWriting && Stream->Status == stOk && size > 0 && size <= kMaxTopicText &&
        !dynamic_cast<TMemoryStream*>(Stream)) {
      auto* copy = new TMemoryStream();
      Stream->Seek(0);
      copy->CopyFrom(*Stream, size);
      if (copy->Status == stOk && Stream->Status == stOk) {
        FreeObject(Stream);
        Stream = copy;
      } else {
        FreeObject(copy);
        // The failed copy may have left an error; it is cleared so that the original stream can
        // still be read.
        Stream->Reset();
      }
    }
  }
  Stream->Seek(0);
  char header[kHelpSignature.size()] = {};
  const bool hasHeader = Stream->GetSize() > static_cast<int64_t>(sizeof header);
  if (hasHeader) Stream->Read(header, sizeof header);
  if (hasHeader && Stream->Status == stOk && std::string_view(header, sizeof header) == kHelpSignature) {
    Stream->Seek(kHelpIndexPosField);
    IndexPos = Stream->ReadNum<int32_t>();
    Stream->Seek(IndexPos);
    Index = Stream->GetAs<THelpTopicIndex>();
    // An index that cannot be read leaves the stream's error, which
    // refuses the file; no topic is found meanwhile.
    if (!Index) {
      Refuse(*Stream);
      Index = new THelpTopicIndex;
    }
    Modified = false;
    return;
  }
  // A stream of 44 bytes or fewer counts as new and brings no message. Both cases go on with an
  // empty index, so GetTopic answers with the no-help topic.
  if (hasHeader) {
    ShowMessageBox(LangText(kNotAHelpFileText).view(), {}, kErrorOK);
    BadHelpFile = true;
  }
  IndexPos = kNewHelpIndexPos;
  Stream->Seek(IndexPos);
  Index = new THelpTopicIndex;
  Modified = true;
}

// Writes nothing itself, so changes are lost unless Done has stored them first.
void TNativeHelpFile::Close() {
  FreeAndClear(Index);
  FreeAndClear(Stream);
  DisposeStr(FileName);
  FileName = nullptr;
}

void TNativeHelpFile::Done(bool Free) {
  if (Modified && ForWriting && Stream && Index) {
    // The index goes in before the header because the size field must count it. The signature's 44
    // bytes and the 4 of the size then leave the stream at 48, where Open looks for the index
    // position.
    Stream->Seek(IndexPos);
    Stream->Put(Index);
    Stream->Seek(0);
    Stream->Write(kHelpSignature.data(), kHelpSignature.size());
    Stream->WriteNum<int32_t>(static_cast<int32_t>(Stream->GetSize() - 40));
    Stream->WriteNum<int32_t>(IndexPos);
    Modified = false;
  }
  Close();
  TBaseObject::Done(Free);
}

std::string_view TNativeHelpFile::Name() const { return PStrView(FileName); }

THelpTopic* TNativeHelpFile::GetTopic(int32_t Context) {
  // Position gives 0 for an unknown context and may give -1 for an entry without a topic; the test
  // for a positive value turns both away.
  const int32_t pos = Index ? Index->Position(Context) : 0;
  if (pos > 0 && Stream) {
    Stream->Seek(pos);
    CurrentTopic = Context;
    if (THelpTopic* topic = Stream->GetAs<THelpTopic>()) return topic;
    // Clears the error of the bad record, so that other topics can still be fetched from this
    // stream.
    Stream->Reset();
    ShowMessageBox((LangText(kBadTopicText) + "%s.").view(), {FmtArg(Name())}, kErrorOK);
  }
  CurrentTopic = -1;
  return InvalidTopic();
}

void TNativeHelpFile::AddTopic(THelpTopic& Topic, std::span<const int32_t> Contexts) {
  if (!Stream || !Index) return;
  const int64_t size = Stream->GetSize();
  // In an empty stream the first topic goes to 53, so 53 zero bytes are written first; Done later
  // puts the header over the first 52.
  if (size < IndexPos) {
    Stream->Seek(size);
    const std::string pad(static_cast<std::size_t>(IndexPos - size), '\0');
    Stream->Write(pad.data(), pad.size());
  }
  Stream->Seek(IndexPos);
  const int32_t pos = IndexPos;
  Stream->Put(&Topic);
  // The next topic, or the index in Done, starts here. An index record that stood at the old place
  // is overwritten, which is why Done has to store it again.
  IndexPos = static_cast<int32_t>(Stream->GetPos());
  // One record serves all its contexts. A context added again points to the new record, and the
  // old one stays in the file.
  for (int32_t c : Contexts) Index->Add(c, pos);
  Modified = true;
}

// Built anew on each call, as GetTopic's caller owns and frees what it gets.
THelpTopic* TNativeHelpFile::InvalidTopic() {
  auto* topic = new THelpTopic;
  topic->AddParagraph(THelpParagraph::New(kNoHelp, false));
  return topic;
}

void RegisterHelpTypes() {
  static TStreamRec topic = StreamRec<THelpTopic>();
  static TStreamRec index = StreamRec<THelpTopicIndex>();
  RegisterType(topic);
  RegisterType(index);
}

}  // namespace qor

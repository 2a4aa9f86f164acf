#include "help/kinds/winhelp.h"

#include <algorithm>
#include <functional>
#include <set>

#include "core/streams.h"

namespace qor {

namespace {

constexpr std::size_t kMaxName = 255;
constexpr uint32_t kInternalHeader = 9;
constexpr uint32_t kBtreeHeader = 38;
constexpr uint32_t kLeafPageHeader = 8;
constexpr uint32_t kSystemHeaderSize = 12;
constexpr uint32_t kPhrIndexHeader = 28;
constexpr uint32_t kTopicBlockHeader = 12;
constexpr uint32_t kRecordHeader = 21;
// The deepest B-tree walked; a deeper one is damaged.
constexpr uint32_t kMaxLevels = 16;
// The most keywords one file gives.
constexpr std::size_t kMaxKeywords = 0x1FFFFFF5;
// The most bytes phrase data or a record's expanded texts may take.
constexpr uint64_t kMaxExpanded = 16u << 20;

// A reader of bytes held in memory: a read that would run past them
// reads nothing and clears Ok, and so does every read after it.
class TBytes {
 public:
  explicit TBytes(std::span<const uint8_t> Data) : Data_(Data) {}
  bool Ok = true;

  std::size_t Left() const { return Ok ? Data_.size() - At_ : 0; }
  bool AtEnd() const { return Left() == 0; }
  std::size_t Pos() const { return At_; }
  bool Skip(uint64_t N) {
    if (!Ok || N > Left()) return Fail();
    At_ += static_cast<std::size_t>(N);
    return true;
  }
  uint32_t Num(int Width) {
    if (!Ok || static_cast<std::size_t>(Width) > Left()) {
      Fail();
      return 0;
    }
    uint32_t v = 0;
    for (int i = Width - 1; i >= 0; --i) v = (v << 8) | Data_[At_ + static_cast<std::size_t>(i)];
    At_ += static_cast<std::size_t>(Width);
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(Num(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Num(2)); }
  uint32_t U32() { return Num(4); }
  // Up to its NUL, which must be there; kept to 255 characters.
  std::string Str() {
    if (!Ok) return {};
    const auto from = Data_.begin() + static_cast<std::ptrdiff_t>(At_);
    const auto nul = std::find(from, Data_.end(), uint8_t{0});
    if (nul == Data_.end()) {
      Fail();
      return {};
    }
    std::string s(from, nul);
    At_ += s.size() + 1;
    if (s.size() > kMaxName) s.resize(kMaxName);
    return s;
  }
  // The compressed numbers of topic records.
  uint32_t CompressedUShort() {
    const uint8_t b = U8();
    return (b & 1) ? (b >> 1) + 128u * U8() : b >> 1;
  }
  int32_t CompressedShort() {
    const uint8_t b = U8();
    return (b & 1) ? static_cast<int32_t>((b >> 1) + 128u * U8()) - 0x4000 : static_cast<int32_t>(b >> 1) - 0x40;
  }
  uint32_t CompressedULong() {
    const uint16_t w = U16();
    return (w & 1) ? (w >> 1) + 0x8000u * U16() : w >> 1u;
  }
  int32_t CompressedLong() {
    const uint16_t w = U16();
    if (!(w & 1)) return static_cast<int32_t>(w >> 1) - 0x4000;
    return static_cast<int32_t>(static_cast<int64_t>((w >> 1) + 0x8000u * U16()) - 0x40000000);
  }

 private:
  bool Fail() {
    Ok = false;
    return false;
  }
  std::span<const uint8_t> Data_;
  std::size_t At_ = 0;
};

// An internal file: where its data starts and how many bytes it holds.
struct TRegion {
  int64_t Start = 0;
  uint32_t Used = 0;
};

// Bytes of the file's own text that mean something in the topic markup
// go in as ordinary characters.
void PutText(std::string& Out, std::string_view Text) {
  for (const char ch : Text) {
    const auto b = static_cast<uint8_t>(ch);
    if ((b >= 0x01 && b <= 0x06) || (b >= 0x0A && b <= 0x10)) Out += static_cast<char>(kMarkLiteral);
    Out += ch;
  }
}

// A phrase table of Count phrases out of Text at the ascending offsets
// Offsets (Count + 1 of them, relative to the first); false when an offset
// is out of order or beyond the text.
bool SplitPhrases(std::span<const uint64_t> Offsets, std::span<const uint8_t> Text, std::vector<std::string>& Out) {
  Out.clear();
  for (std::size_t n = 0; n + 1 < Offsets.size(); ++n) {
    const uint64_t from = Offsets[n] - Offsets[0], to = Offsets[n + 1] - Offsets[0];
    if (Offsets[n + 1] < Offsets[n] || to > Text.size()) return false;
    const std::size_t len = static_cast<std::size_t>(std::min<uint64_t>(to - from, kMaxName));
    Out.emplace_back(reinterpret_cast<const char*>(Text.data()) + from, len);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- LZ77

std::size_t WinHelpLz77(std::span<const uint8_t> In, std::span<uint8_t> Out) {
  std::size_t in = 0, out = 0;
  while (in < In.size()) {
    const uint8_t flags = In[in++];
    for (int bit = 0; bit < 8 && in < In.size(); ++bit) {
      if (!(flags & (1u << bit))) {
        if (out < Out.size()) Out[out++] = In[in];
        ++in;
        continue;
      }
      if (in + 2 > In.size()) return out;
      const uint32_t distance = In[in] + (In[in + 1] & 0x0Fu) * 256u;
      const uint32_t length = (In[in + 1] >> 4) + 3u;
      in += 2;
      if (distance + 1 > out) return out;
      for (uint32_t i = 0; i < length && out < Out.size(); ++i, ++out) Out[out] = Out[out - distance - 1];
    }
  }
  return out;
}

// ---------------------------------------------------------------- the container

namespace {

// What the reader of a file needs of its stream: internal files found and
// read within their used space and the file's size. Any failure sets the
// stream's error status, so that the catalogue reports the file.
class TContainer {
 public:
  explicit TContainer(TStream& S) : S_(S), Size_(S.GetSize()) {}

  bool Fail() {
    if (S_.Status == stOk) S_.Error(stReadError, 0);
    return false;
  }
  int64_t Size() const { return Size_; }

  bool Region(uint32_t Pos, TRegion& R) {
    if (S_.Status != stOk || int64_t{Pos} + kInternalHeader > Size_) return Fail();
    S_.Seek(Pos);
    S_.ReadNum<uint32_t>();
    R.Used = S_.ReadNum<uint32_t>();
    S_.ReadNum<uint8_t>();
    R.Start = int64_t{Pos} + kInternalHeader;
    if (S_.Status != stOk || R.Start + R.Used > Size_) return Fail();
    return true;
  }
  // Count bytes of R from Offset on.
  bool Read(const TRegion& R, uint64_t Offset, uint64_t Count, std::vector<uint8_t>& Out) {
    if (S_.Status != stOk || Offset + Count > R.Used) return Fail();
    Out.resize(static_cast<std::size_t>(Count));
    S_.Seek(R.Start + static_cast<int64_t>(Offset));
    if (Count) S_.Read(Out.data(), Out.size());
    return S_.Status == stOk || Fail();
  }
  bool ReadAll(uint32_t Pos, TRegion& R, std::vector<uint8_t>& Out) { return Region(Pos, R) && Read(R, 0, R.Used, Out); }

 private:
  TStream& S_;
  int64_t Size_;
};

enum class TVisit { Continue, Stop, Fail };

// A B-tree walked: the leaves in the order of the last index level's
// entries, each leaf chain running back through its predecessors not yet
// visited; every page is read once. Leaf reads one leaf entry; Key passes
// over the key of an index entry.
class TBtreeWalk {
 public:
  using TLeaf = std::function<TVisit(TBytes&)>;
  using TKey = void (*)(TBytes&);

  TBtreeWalk(TContainer& C, TKey Key, TLeaf Leaf) : C_(C), Key_(Key), Leaf_(std::move(Leaf)) {}
  bool Stopped = false;

  bool Run(uint32_t Pos) {
    if (!C_.ReadAll(Pos, Tree_, Pages_) || Pages_.size() < kBtreeHeader) return C_.Fail();
    TBytes h(Pages_);
    const uint16_t magic = h.U16();
    h.U16();
    PageSize_ = h.U16();
    h.Skip(16);
    const uint16_t zero = h.U16();
    h.U16();
    const uint16_t root = h.U16();
    const uint16_t ffff = h.U16();
    TotalPages_ = h.U16();
    const uint16_t levels = h.U16();
    if (!h.Ok || magic != kWinHelpBtreeMagic || zero != 0 || ffff != 0xFFFF) return C_.Fail();
    if (PageSize_ < kLeafPageHeader || levels == 0 || levels > kMaxLevels) return C_.Fail();
    Levels_ = levels;
    if (Levels_ == 1) return Finish(LeafChain(root));
    return Finish(IndexPages(root));
  }

 private:
  struct TFrame {
    std::span<const uint8_t> Page;
    TBytes Cursor{{}};
    uint32_t Left = 0;
    int16_t Previous = 0;
    uint32_t Level = 0;
  };

  bool Finish(TVisit V) {
    Stopped = V == TVisit::Stop;
    return V != TVisit::Fail;
  }
  // Page P, when it is one of the tree's; marks it visited.
  bool Page(uint32_t P, std::span<const uint8_t>& Out) {
    const uint64_t at = kBtreeHeader + uint64_t{P} * PageSize_;
    if (P >= TotalPages_ || at + PageSize_ > Pages_.size()) return C_.Fail();
    Visited_.insert(P);
    Out = std::span<const uint8_t>(Pages_).subspan(static_cast<std::size_t>(at), PageSize_);
    return true;
  }
  bool Seen(uint32_t P) const { return Visited_.count(P) != 0; }

  TVisit LeafChain(uint32_t P) {
    while (!Seen(P)) {
      std::span<const uint8_t> page;
      if (!Page(P, page)) return TVisit::Fail;
      TBytes c(page);
      c.U16();
      const uint16_t entries = c.U16();
      const uint16_t previous = c.U16();
      c.U16();
      for (uint32_t i = 0; i < entries; ++i) {
        const TVisit v = Leaf_(c);
        if (v != TVisit::Continue) return v;
        if (!c.Ok) return C_.Fail(), TVisit::Fail;
      }
      if (previous == 0xFFFF) break;
      P = previous;
    }
    return TVisit::Continue;
  }

  // The index levels, on a stack of their pages rather than by recursion.
  // A child of the last index level starts a leaf chain. The page an index
  // page names before its entries (its leftmost child) is taken after
  // them, unless it was visited already.
  TVisit IndexPages(uint32_t Root) {
    std::vector<TFrame> stack;
    auto push = [&](uint32_t P, uint32_t Level) {
      TFrame f;
      if (!Page(P, f.Page)) return false;
      f.Cursor = TBytes(f.Page);
      f.Cursor.U16();
      f.Left = f.Cursor.U16();
      f.Previous = static_cast<int16_t>(f.Cursor.U16());
      f.Level = Level;
      stack.push_back(f);
      return true;
    };
    auto child = [&](uint32_t P, uint32_t Level) {
      if (Seen(P)) return TVisit::Continue;
      if (Level + 1 < Levels_) return push(P, Level + 1) ? TVisit::Continue : TVisit::Fail;
      return LeafChain(P);
    };
    if (!push(Root, 1)) return TVisit::Fail;
    while (!stack.empty()) {
      TFrame& f = stack.back();
      TVisit v = TVisit::Continue;
      if (f.Left > 0) {
        --f.Left;
        Key_(f.Cursor);
        const uint16_t p = f.Cursor.U16();
        if (!f.Cursor.Ok) return C_.Fail(), TVisit::Fail;
        v = child(p, f.Level);
      } else {
        const int16_t previous = f.Previous;
        const uint32_t level = f.Level;
        stack.pop_back();
        if (previous > 0) v = child(static_cast<uint32_t>(previous), level);
      }
      if (v != TVisit::Continue) return v;
    }
    return TVisit::Continue;
  }

  TContainer& C_;
  TKey Key_;
  TLeaf Leaf_;
  TRegion Tree_;
  std::vector<uint8_t> Pages_;
  uint32_t PageSize_ = 0, TotalPages_ = 0, Levels_ = 0;
  std::set<uint32_t> Visited_;
};

}  // namespace

THelpFile* TWinHelpFile::Open(std::string_view FileName, std::string_view, uint16_t FileNo) {
  auto* f = new TWinHelpFile(FileNo);
  if (f->OpenStream(FileName) && f->ReadDirectory()) return f;
  FreeObject(f);
  return nullptr;
}

void TWinHelpFile::Done(bool Free) {
  std::vector<std::string>().swap(Phrases);
  THelpFile::Done(Free);
}

bool TWinHelpFile::ReadDirectory() {
  TContainer c(*Stream);
  FileHeader.Magic = Stream->ReadNum<uint32_t>();
  FileHeader.DirectoryStart = Stream->ReadNum<uint32_t>();
  FileHeader.FirstFreeBlock = Stream->ReadNum<uint32_t>();
  FileHeader.FileSize = Stream->ReadNum<uint32_t>();
  if (!StreamOk() || FileHeader.Magic != kWinHelpMagic) return false;
  const std::pair<std::string_view, uint32_t*> remembered[] = {
      {"|Phrases", &PhrasesPos}, {"|TOPIC", &TopicPos},       {"|TTLBTREE", &TitlesPos},
      {"|PhrIndex", &PhrIndexPos}, {"|PhrImage", &PhrImagePos}};
  TBtreeWalk walk(
      c, [](TBytes& B) { B.Str(); },
      [&](TBytes& B) {
        const std::string name = B.Str();
        const uint32_t pos = B.U32();
        if (!B.Ok) return TVisit::Fail;
        if (int64_t{pos} + kInternalHeader > c.Size()) return c.Fail(), TVisit::Fail;
        if (name == "|SYSTEM") return ReadSystem(pos) ? TVisit::Continue : TVisit::Fail;
        for (const auto& [n, field] : remembered)
          if (name == n) *field = pos;
        return TVisit::Continue;
      });
  const bool ok = walk.Run(FileHeader.DirectoryStart);
  StopWalk = walk.Stopped;
  return ok;
}

bool TWinHelpFile::ReadSystem(uint32_t Pos) {
  TContainer c(*Stream);
  TRegion r;
  std::vector<uint8_t> data;
  if (!c.ReadAll(Pos, r, data) || data.size() < kSystemHeaderSize) return c.Fail();
  TBytes b(data);
  SystemHeader.Magic = b.U16();
  SystemHeader.Minor = b.U16();
  SystemHeader.Major = b.U16();
  SystemHeader.GenDate = b.U32();
  SystemHeader.Flags = b.U16();
  if (SystemHeader.Magic != kWinHelpSystemMagic) return c.Fail();
  // The records are passed over; they must lie within the file.
  if (SystemHeader.Minor > 16)
    while (!b.AtEnd()) {
      b.U16();
      if (!b.Skip(b.U16())) return c.Fail();
    }
  return true;
}

uint32_t TWinHelpFile::TopicBlockSize() const {
  // Without |SYSTEM the header is all zero: 2048 bytes, not compressed.
  if (SystemHeader.Minor <= 16) return 2048;
  const uint8_t low = SystemHeader.Flags & 0xFF;
  return low == 0 || low == 4 ? 4096 : 2048;
}

bool TWinHelpFile::TopicsCompressed() const { return SystemHeader.Minor > 16 && SystemHeader.Flags != 0; }

// ---------------------------------------------------------------- phrases and titles

bool TWinHelpFile::ReadPhrases() {
  TContainer c(*Stream);
  TRegion r;
  std::vector<uint8_t> data;
  if (!c.ReadAll(PhrasesPos, r, data)) return false;
  TBytes b(data);
  const uint32_t count = b.U16();
  const uint16_t hundred = b.U16();
  const uint16_t w = b.U16();
  if (!b.Ok || hundred != 0x0100) return c.Fail();
  const uint64_t table = (uint64_t{count} + 1) * 2;
  std::vector<uint64_t> offsets;
  std::vector<uint8_t> text;
  if (w == table) {
    offsets.push_back(w);
    for (uint32_t i = 0; i < count; ++i) offsets.push_back(b.U16());
    if (!b.Ok) return c.Fail();
    text.assign(data.begin() + static_cast<std::ptrdiff_t>(b.Pos()), data.end());
  } else {
    const uint64_t size = w + (uint64_t{b.U16()} << 16);
    for (uint32_t i = 0; i <= count; ++i) offsets.push_back(b.U16());
    if (!b.Ok || size > kMaxExpanded || size > uint64_t{count} * kMaxName) return c.Fail();
    text.resize(static_cast<std::size_t>(size));
    text.resize(WinHelpLz77(std::span<const uint8_t>(data).subspan(b.Pos()), text));
  }
  return SplitPhrases(offsets, text, Phrases) || c.Fail();
}

bool TWinHelpFile::ReadPhraseImage() {
  TContainer c(*Stream);
  TRegion r;
  std::vector<uint8_t> index, image;
  if (!c.ReadAll(PhrIndexPos, r, index)) return false;
  TBytes b(index);
  const uint32_t magic = b.U32();
  const uint32_t entries = b.U32();
  b.U32();
  const uint32_t imageSize = b.U32();
  const uint32_t imageStored = b.U32();
  b.U32();
  const uint32_t bitCount = b.U16() & 0x0F;
  b.U16();
  // Each phrase takes at least a bit of the stream and a byte of the
  // image.
  if (!b.Ok || magic != 1 || uint64_t{entries} > uint64_t{b.Left()} * 8 || entries > imageSize) return c.Fail();
  if (imageSize > kMaxExpanded || imageSize > uint64_t{entries} * kMaxName) return c.Fail();
  // The lengths, a bit stream read from each byte's lowest bit on.
  std::span<const uint8_t> bits = std::span<const uint8_t>(index).subspan(b.Pos());
  uint64_t bit = 0;
  bool short_ = false;
  auto next = [&]() -> uint32_t {
    if (bit >= bits.size() * 8) {
      short_ = true;
      return 0;
    }
    const uint32_t v = (bits[bit / 8] >> (bit % 8)) & 1u;
    ++bit;
    return v;
  };
  std::vector<uint64_t> offsets = {0};
  for (uint32_t i = 0; i < entries && !short_; ++i) {
    uint64_t n = 1;
    while (next() && !short_) n += uint64_t{1} << bitCount;
    for (uint32_t k = 0; k < bitCount; ++k) n += uint64_t{next()} << k;
    offsets.push_back(offsets.back() + n);
  }
  if (short_) return c.Fail();
  if (!c.ReadAll(PhrImagePos, r, image)) return false;
  if (r.Used != imageStored) return c.Fail();
  if (imageSize != imageStored) {
    std::vector<uint8_t> out(imageSize);
    out.resize(WinHelpLz77(image, out));
    image.swap(out);
  }
  return SplitPhrases(offsets, image, Phrases) || c.Fail();
}

bool TWinHelpFile::ReadTitles() {
  TContainer c(*Stream);
  TBtreeWalk walk(
      c, [](TBytes& B) { B.U32(); },
      [&](TBytes& B) {
        const auto offset = static_cast<int32_t>(B.U32());
        const std::string title = B.Str();
        if (!B.Ok) return TVisit::Fail;
        if (Keywords.size() >= kMaxKeywords) return TVisit::Stop;
        if (!title.empty() && offset >= 0) {
          AddKeyword(title, offset);
          AddTopic(offset, offset, "");
        }
        return TVisit::Continue;
      });
  const bool ok = walk.Run(TitlesPos);
  StopWalk = walk.Stopped;
  return ok;
}

bool TWinHelpFile::LoadKeywords() {
  if (KeywordsLoaded) return true;
  // A load that failed before starts again, so that nothing is listed
  // twice.
  Keywords.clear();
  Phrases.clear();
  bool ok = true;
  if (PhrasesPos)
    ok = ReadPhrases();
  else if (PhrIndexPos && PhrImagePos)
    ok = ReadPhraseImage();
  if (ok && TitlesPos) ok = ReadTitles();
  KeywordsLoaded = ok;
  return ok;
}

// ---------------------------------------------------------------- topic blocks

bool TWinHelpFile::ReadTopicBlock(uint32_t Block, bool Full, TTopicBlock& Out) {
  Stream->Reset();
  if (!TopicPos) return false;
  TContainer c(*Stream);
  TRegion r;
  if (!c.Region(TopicPos, r)) return false;
  const uint64_t size = TopicBlockSize(), at = size * Block;
  // The last block may stop short of the block size.
  if (at + kTopicBlockHeader > r.Used) return c.Fail();
  std::vector<uint8_t> bytes;
  if (!c.Read(r, at, Full ? std::min<uint64_t>(size, r.Used - at) : kTopicBlockHeader, bytes)) return false;
  TBytes b(bytes);
  Out.LastTopicLink = static_cast<int32_t>(b.U32());
  Out.FirstTopicLink = static_cast<int32_t>(b.U32());
  Out.LastTopicHeader = static_cast<int32_t>(b.U32());
  Out.Data.clear();
  if (!Full) return true;
  const auto data = std::span<const uint8_t>(bytes).subspan(kTopicBlockHeader);
  if (TopicsCompressed()) {
    Out.Data.resize(kWinHelpBlockBuffer);
    Out.Data.resize(WinHelpLz77(data, Out.Data));
  } else {
    Out.Data.assign(data.begin(), data.end());
  }
  return true;
}

// ---------------------------------------------------------------- topics

namespace {

enum : uint8_t { kRecordTopicHeader = 2, kRecordText = 0x20, kRecordTable = 0x23 };

struct TRecord {
  int64_t RecOfs = 0;
  uint64_t CharCount = 0;
  uint32_t DataLen2 = 0;
  uint8_t Type = 0;
  std::span<const uint8_t> LinkData1;
  std::string LinkData2;
};

// LinkData2 as stored expanded with the phrases into at most Size bytes.
std::string ExpandPhrases(std::span<const uint8_t> In, uint32_t Size, const std::vector<std::string>& Phrases,
                          bool Indexed) {
  std::string out;
  auto phrase = [&](uint64_t N) {
    if (N < Phrases.size()) out += Phrases[static_cast<std::size_t>(N)];
  };
  for (std::size_t i = 0; i < In.size() && out.size() < Size; ++i) {
    const uint8_t b = In[i];
    if (Indexed) {
      if (!(b & 1)) {
        phrase(b / 2);
      } else if ((b & 3) == 1) {
        if (++i >= In.size()) break;
        phrase(uint64_t{b / 4u} * 256 + 128 + In[i]);
      } else if ((b & 7) == 3) {
        const std::size_t n = std::min<std::size_t>(b / 8u + 1, In.size() - i - 1);
        out.append(reinterpret_cast<const char*>(In.data()) + i + 1, n);
        i += n;
      } else if ((b & 15) == 7) {
        out.append(b / 16u + 1, ' ');
      } else {
        out.append(b / 16u + 1, '\0');
      }
    } else if (b >= 1 && b <= 15) {
      if (++i >= In.size()) break;
      const uint32_t code = (b - 1u) * 256 + In[i];
      phrase(code / 2);
      if (code & 1) out += ' ';
    } else {
      out += static_cast<char>(b);
    }
  }
  if (out.size() > Size) out.resize(Size);
  return out;
}

// The records of a block, one after another from its first topic link,
// each handed to Pass until it answers false; a record whose sizes do not
// fit the rest of the block ends the walk.
void WalkRecords(const TWinHelpFile::TTopicBlock& Block, const std::vector<std::string>& Phrases, bool Indexed,
                 const std::function<bool(const TRecord&)>& Pass) {
  const std::span<const uint8_t> d(Block.Data);
  int64_t pos = 0;
  if (Block.FirstTopicLink > 0) pos = int64_t{Block.FirstTopicLink & 0x3FFF} - kTopicBlockHeader;
  const int64_t end = static_cast<int64_t>(d.size()) - (Block.LastTopicLink == -1 ? 22 : 1);
  uint64_t charCount = 0;
  while (pos >= 0 && pos <= end && pos + kRecordHeader <= static_cast<int64_t>(d.size())) {
    TBytes h(d.subspan(static_cast<std::size_t>(pos)));
    const uint32_t blockSize = h.U32();
    const uint32_t dataLen2 = h.U32();
    h.U32();
    h.U32();
    const uint32_t dataLen1 = h.U32();
    TRecord r;
    r.Type = h.U8();
    if (blockSize < kRecordHeader || dataLen1 < kRecordHeader || dataLen1 > blockSize ||
        blockSize > d.size() - static_cast<std::size_t>(pos))
      break;
    const auto rec = d.subspan(static_cast<std::size_t>(pos), blockSize);
    r.RecOfs = pos + kTopicBlockHeader;
    r.CharCount = charCount;
    r.DataLen2 = dataLen2;
    r.LinkData1 = rec.subspan(kRecordHeader, dataLen1 - kRecordHeader);
    const auto stored = rec.subspan(dataLen1);
    if (stored.size() < dataLen2) {
      // A phrase code stands for at most a phrase of 255 characters.
      if (dataLen2 > kMaxExpanded || dataLen2 > uint64_t{stored.size()} * kMaxName) break;
      r.LinkData2 = ExpandPhrases(stored, dataLen2, Phrases, Indexed);
    } else {
      r.LinkData2.assign(reinterpret_cast<const char*>(stored.data()), dataLen2);
    }
    if (!Pass(r)) break;
    if (r.Type == kRecordText || r.Type == kRecordTable) charCount += dataLen2;
    pos += blockSize;
  }
}

// The title as two paragraphs: itself with a mark, then a line under it.
void PutTitle(std::string& Out, const TRecord& Header) {
  std::string_view t(Header.LinkData2);
  t = t.substr(0, std::min({t.find('\0'), kMaxName}));
  if (t.empty()) return;
  Out += "  ";
  PutText(Out, t);
  Out += " \xDC";
  Out += '\0';
  Out += ' ';
  Out.append(t.size() + 3, '\xDF');
  Out += '\0';
}

// The paragraph information at the start of LinkData1 passed over; the
// commands follow it. A field cut off leaves no commands.
void SkipParagraphInfo(TBytes& C, bool Table) {
  C.CompressedULong();
  C.CompressedUShort();
  if (Table) {
    const uint8_t columns = C.U8();
    const uint8_t type = C.U8();
    if (type == 0 || type == 2) C.U16();
    C.Skip(uint32_t{columns} * 4);
    C.U16();
    C.U16();
    C.U8();
  }
  C.U8();
  C.U8();
  C.U16();
  const uint16_t bits = C.U16();
  if (bits & 0x0001) C.CompressedLong();
  for (uint16_t b = 0x0002; b <= 0x0040; b <<= 1)
    if (bits & b) C.CompressedShort();
  if (bits & 0x0100) C.Skip(3);
  if (bits & 0x0200) {
    const int32_t stops = C.CompressedShort();
    for (int32_t i = 0; i < stops && C.Ok; ++i)
      if (C.CompressedUShort() & 0x4000) C.CompressedUShort();
  }
  // What these bits hold is taken as one byte each.
  for (uint16_t b = 0x0400; b <= 0x4000; b <<= 1)
    if (bits & b) C.U8();
}

// The next command of C carried out into Out; a jump answers its target
// (above 0 only for a link).
int32_t RunCommand(TBytes& C, std::string& Out) {
  switch (C.U8()) {
    case 0x20: case 0xC6: C.Skip(4); break;
    case 0x21: case 0x80: C.Skip(2); break;
    case 0x3A: case 0x3C:
      if (Out.empty() || Out.back() != '\0') Out += '\0';
      break;
    case 0x81: case 0x82: Out += '\0'; break;
    case 0x83: Out += ' '; break;
    case 0x86: case 0x87: case 0x88: {
      const uint8_t type = C.U8();
      const int32_t size = C.CompressedLong();
      if (type == 0x22) C.CompressedShort();
      if (!C.Ok) break;
      C.Skip(std::min<uint64_t>(static_cast<uint64_t>(std::max(size, 0)), C.Left()));
      Out += "[img]";
      break;
    }
    case 0xC8: case 0xCC: {
      const uint16_t len = C.U16();
      if (len < 3) C.Skip(C.Left() + 1);
      else C.Skip(len - 3u);
      break;
    }
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE6: case 0xE7: {
      const auto target = static_cast<int32_t>(C.U32());
      return C.Ok ? target : 0;
    }
    case 0xEA: case 0xEB: case 0xEE: case 0xEF: {
      C.Skip(3);
      const auto target = static_cast<int32_t>(C.U32());
      C.U8();
      C.Str();
      C.Str();
      return C.Ok ? target : 0;
    }
    default: break;
  }
  return 0;
}

}  // namespace

bool TWinHelpFile::LoadTopicText(TTopicEntry& Entry) {
  if (!TopicPos || Entry.Locator < 0) return false;
  const auto block = static_cast<uint32_t>(Entry.Locator / kWinHelpBlockSpan);
  const uint64_t charOffset = static_cast<uint32_t>(Entry.Locator % kWinHelpBlockSpan);
  TTopicBlock data;
  if (!ReadTopicBlock(block, true, data)) return false;
  const bool indexed = PhrIndexPos && PhrImagePos;

  // The topic header before the text that holds the character offset.
  int64_t topicStart = -1;
  bool found = false;
  WalkRecords(data, Phrases, indexed, [&](const TRecord& R) {
    if (R.Type == kRecordTopicHeader) topicStart = R.RecOfs;
    if ((R.Type == kRecordText || R.Type == kRecordTable) && R.CharCount <= charOffset &&
        charOffset < R.CharCount + R.DataLen2)
      found = true;
    return !found;
  });
  if (!found || topicStart < 0) return false;

  // From that header up to the next: each text after its command.
  std::string out;
  Entry.Links.clear();
  WalkRecords(data, Phrases, indexed, [&](const TRecord& R) {
    if (R.Type == kRecordTopicHeader && R.RecOfs > topicStart) return false;
    if (R.RecOfs < topicStart) return true;
    if (R.Type == kRecordTopicHeader) PutTitle(out, R);
    if (R.Type != kRecordText && R.Type != kRecordTable) return true;
    TBytes commands(R.LinkData1);
    SkipParagraphInfo(commands, R.Type == kRecordTable);
    std::string_view texts(R.LinkData2);
    while (!texts.empty()) {
      const std::size_t nul = texts.find('\0');
      const std::string_view text = texts.substr(0, nul);
      texts.remove_prefix(nul == std::string_view::npos ? texts.size() : nul + 1);
      const int32_t target = commands.AtEnd() ? 0 : RunCommand(commands, out);
      if (target > 0) {
        out += static_cast<char>(kMarkLink);
        PutText(out, text);
        out += static_cast<char>(kMarkLink);
        AddTopicLink(Entry, FileNo, target);
      } else {
        PutText(out, text);
      }
      if (out.size() > kMaxTopicMarkup) return false;
    }
    return true;
  });
  const std::string_view chunk(out);
  SetTopicText(Entry, std::span<const std::string_view>(&chunk, 1));
  return true;
}

}  // namespace qor

/*
 * Builds Windows Help files in memory from a WinHelpSpec and writes them to a temporary directory
 * for tests to open. The encoders and record builders make the pieces a test puts into its spec;
 * WinHelpBytes turns the spec into internal files and joins them behind a header and a directory.
 * Each piece is an Out, whose bytes travel with the positions of chosen number fields, and joining
 * shifts these until they are positions in the whole file. Sizes are checked with gtest
 * expectations, so a spec that does not fit its pages or blocks fails the running test.
 */
#include "help/tests/winhelpkit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "help/tests/helpkit.h"
#include "testkit/testkit.h"

namespace qor::test {

std::string Le(uint64_t V, int Width) {
  std::string s;
  for (int i = 0; i < Width; ++i) s += static_cast<char>((V >> (8 * i)) & 0xFF);
  return s;
}

// The low bit tells the width: clear for one byte, set for two. 200 becomes (72 * 2 + 1) and 200
// >> 7, the bytes 0x91 0x01. V must stay below 0x8000.
std::string CUShort(uint32_t V) { return V < 128 ? Le(V * 2, 1) : Le(((V & 127) << 1) | 1, 1) + Le(V >> 7, 1); }
// Signed numbers are stored with an offset added, 0x40 in the short form and 0x4000 in the long
// one. The long form goes through CUShort, which writes two bytes only from 128 up, so V must be
// at least 128 - 0x4000 and below 0x4000.
std::string CShort(int32_t V) {
  return V >= -0x40 && V < 0x40 ? Le(static_cast<uint32_t>(V + 0x40) * 2, 1) : CUShort(static_cast<uint32_t>(V + 0x4000)) ;
}
std::string CULong(uint32_t V) { return V < 0x8000 ? Le(V * 2, 2) : Le(((V & 0x7FFF) << 1) | 1, 2) + Le(V >> 15, 2); }
std::string CLong(int32_t V) {
  if (V >= -0x4000 && V < 0x4000) return Le(static_cast<uint32_t>(V + 0x4000) * 2, 2);
  // Written out here because CULong would pick two bytes for a small sum. The 64-bit addition
  // cannot overflow.
  const auto u = static_cast<uint32_t>(static_cast<int64_t>(V) + 0x40000000);
  return Le(((u & 0x7FFF) << 1) | 1, 2) + Le(u >> 15, 2);
}

std::string Lz77Pack(std::string_view In) {
  std::string out, group;
  uint8_t flags = 0;
  int items = 0;
  auto flush = [&] {
    out += static_cast<char>(flags);
    out += group;
    group.clear();
    flags = 0;
    items = 0;
  };
  for (std::size_t i = 0; i < In.size();) {
    std::size_t best = 0, bestDistance = 0;
    // d is the distance less one, so 0 means the byte just before; d < i keeps the source inside
    // the input.
    for (std::size_t d = 0; d < 4096 && d < i; ++d) {
      const std::size_t from = i - d - 1;
      // A match may run past i into the bytes it is itself describing, up to 18: after a first x,
      // a run of x becomes references to distance 0.
      std::size_t n = 0;
      while (n < 18 && i + n < In.size() && In[from + n] == In[i + n]) ++n;
      if (n > best) best = n, bestDistance = d;
    }
    // A reference costs two bytes and stores its length less 3 in four bits, hence lengths 3 to
    // 18.
    if (best >= 3) {
      flags |= static_cast<uint8_t>(1u << items);
      group += static_cast<char>(bestDistance & 0xFF);
      group += static_cast<char>(((best - 3) << 4) | (bestDistance >> 8));
      i += best;
    } else {
      group += In[i++];
    }
    if (++items == 8) flush();
  }
  if (items) flush();
  return out;
}

std::string Lz77Unpack(std::string_view In) {
  std::string out;
  std::size_t i = 0;
  while (i < In.size()) {
    const auto flags = static_cast<uint8_t>(In[i++]);
    for (int bit = 0; bit < 8 && i < In.size(); ++bit) {
      if (!((flags >> bit) & 1)) {
        out += In[i++];
        continue;
      }
      if (i + 1 >= In.size()) return out;
      const auto b1 = static_cast<uint8_t>(In[i]), b2 = static_cast<uint8_t>(In[i + 1]);
      i += 2;
      const std::size_t distance = b1 + (b2 & 0x0Fu) * 256u, length = (b2 >> 4) + 3u;
      if (distance >= out.size()) return out;
      // Copied byte by byte, since the source may reach into bytes this loop has just added.
      for (std::size_t k = 0; k < length; ++k) out += out[out.size() - distance - 1];
    }
  }
  return out;
}

WinRecord WinTopicHeader(std::string_view Title) {
  WinRecord r;
  r.Type = 2;
  r.LinkData1 = std::string(30, '\0');
  r.LinkData2 = std::string(Title) + '\0';
  return r;
}

WinRecord WinText(std::string_view Commands, const std::vector<std::string>& Texts) {
  WinRecord r;
  // The last two zero bytes are the bits for optional fields; with none set, the commands follow
  // at once.
  r.LinkData1 = CULong(100) + CUShort(10) + std::string("\x01\x80", 2) + Le(0, 2) + Le(0, 2) + std::string(Commands);
  for (std::size_t i = 0; i < Texts.size(); ++i) r.LinkData2 += Texts[i] + (i + 1 < Texts.size() ? std::string(1, '\0') : "");
  return r;
}

std::string WinTitle(int32_t Offset, std::string_view Title) {
  return Le(static_cast<uint32_t>(Offset), 4) + std::string(Title) + '\0';
}

namespace {

// Bytes with the fields noted at their positions.
struct Out {
  std::string B;
  std::vector<WinField> Fields;
  void Num(uint64_t V, int Width, bool Field = true) {
    if (Field) Fields.push_back({B.size(), Width});
    B += Le(V, Width);
  }
  void Add(const Out& O) {
    // The shift uses the size before O's bytes are appended, so this loop has to come first.
    for (const WinField& f : O.Fields) Fields.push_back({f.At + B.size(), f.Width});
    B += O.B;
  }
  void Add(std::string_view S) { B += S; }
};

Out Internal(const Out& Data) {
  Out o;
  // The 9 bytes are this header itself: 4 for the reserved size, 4 for the used size and 1 for
  // flags.
  o.Num(Data.B.size() + 9, 4, false);
  o.Num(Data.B.size(), 4);
  o.Num(0, 1, false);
  o.Add(Data);
  return o;
}

Out Btree(const WinTree& T) {
  Out o;
  o.Num(0x293B, 2);
  o.Num(0x0002, 2, false);
  o.Num(T.PageSize, 2);
  o.Add(std::string(16, 'z'));
  o.Num(0, 2);
  o.Num(0, 2, false);
  o.Num(T.Root, 2);
  o.Num(0xFFFF, 2);
  o.Num(T.Pages.size(), 2);
  o.Num(T.Levels, 2);
  std::size_t entries = 0;
  for (const WinPage& p : T.Pages) entries += p.Entries.size();
  o.Num(entries, 4, false);
  for (const WinPage& p : T.Pages) {
    Out page;
    page.Num(0, 2, false);
    page.Num(p.Entries.size(), 2);
    page.Num(p.Previous, 2);
    if (p.Leaf) page.Num(p.Next, 2);
    for (std::size_t i = 0; i < p.Entries.size(); ++i) {
      page.Add(p.Entries[i]);
      if (!p.Leaf) page.Num(p.Children[i], 2);
    }
    // Checked before the resize, which would silently cut off a page that is too long.
    EXPECT_LE(page.B.size(), T.PageSize);
    page.B.resize(T.PageSize, '\0');
    o.Add(page);
  }
  return o;
}

WinTree OneLeaf(const std::vector<std::string>& Entries) {
  WinTree t;
  std::size_t size = 8;
  for (const std::string& e : Entries) size += e.size();
  t.PageSize = static_cast<uint16_t>(std::max<std::size_t>(64, size));
  t.Pages.push_back({true, Entries, {}, 0xFFFF, 0xFFFF});
  return t;
}

// Page 0 the index, naming leaf 1 first and leaves 2 and 3 in its
// entries; each leaf's predecessor the one before it.
WinTree TwoLevels(const std::vector<std::string>& Entries, const std::vector<std::string>& Keys) {
  WinTree t;
  t.Levels = 2;
  t.PageSize = 256;
  t.Pages.push_back({false, {Keys[1], Keys[2]}, {2, 3}, 1, 0});
  for (uint16_t l = 1; l <= 3; ++l) t.Pages.push_back({true, {}, {}, static_cast<uint16_t>(l == 1 ? 0xFFFF : l - 1), 0xFFFF});
  // Entries are dealt out in turn, 0, 3 and 6 to leaf 1, so the first ones on leaves 2 and 3 are
  // those whose keys the index page holds.
  for (std::size_t i = 0; i < Entries.size(); ++i) t.Pages[1 + i % 3].Entries.push_back(Entries[i]);
  return t;
}

Out Phrases(const WinHelpSpec& S, Out& Image) {
  Out o;
  std::string text;
  for (const std::string& p : S.Phrases) text += p;
  const std::size_t n = S.Phrases.size();
  if (S.PhraseForm == WinPhrases::Plain || S.PhraseForm == WinPhrases::Packed) {
    o.Num(n, 2);
    o.Num(0x0100, 2);
    if (S.PhraseForm == WinPhrases::Packed) o.Num(text.size(), 4);
    // Offsets count from the start of this table, in unpacked text: "help" and "the file" give 6,
    // 10 and 18, the last marking the end.
    std::size_t at = (n + 1) * 2;
    o.Num(at, 2);
    for (const std::string& p : S.Phrases) o.Num(at += p.size(), 2);
    o.Add(S.PhraseForm == WinPhrases::Packed ? Lz77Pack(text) : text);
    return o;
  }
  const std::string stored = S.PhraseForm == WinPhrases::PackedImage ? Lz77Pack(text) : text;
  o.Num(1, 4);
  o.Num(n, 4);
  o.Num(0, 4, false);
  o.Num(text.size(), 4);
  o.Num(stored.size(), 4);
  o.Num(0, 4, false);
  o.Num(S.PhraseBits, 2);
  o.Num(0, 2, false);
  std::string bits;
  std::size_t bit = 0;
  auto put = [&](uint32_t B) {
    if (bit % 8 == 0) bits += '\0';
    if (B) bits.back() = static_cast<char>(bits.back() | (1 << (bit % 8)));
    ++bit;
  };
  for (const std::string& p : S.Phrases) {
    // Phrases must not be empty, as length less one is stored. With PhraseBits 2, 8 characters
    // give 7: one 1 bit for 7 >> 2, a 0 bit, then the low bits 1 and 1.
    const std::size_t v = p.size() - 1;
    for (std::size_t q = v >> S.PhraseBits; q > 0; --q) put(1);
    put(0);
    for (uint32_t k = 0; k < S.PhraseBits; ++k) put((v >> k) & 1);
  }
  o.Add(bits);
  Image.Add(stored);
  return o;
}

Out Topic(const WinHelpSpec& S) {
  // Only the low flag byte picks the block size, but any flag bit means packing: 0x104 is 4096 and
  // packed, 8 is 2048 and packed.
  const bool big = !S.System || S.Minor <= 16 ? false : (S.Flags & 0xFF) == 0 || (S.Flags & 0xFF) == 4;
  const bool packed = S.System && S.Minor > 16 && S.Flags != 0;
  const std::size_t size = big ? 4096 : 2048;
  Out o;
  for (const std::vector<WinRecord>& block : S.Blocks) {
    Out data;
    std::size_t last = 0;
    for (const WinRecord& r : block) {
      last = data.B.size();
      const std::size_t len1 = 21 + r.LinkData1.size();
      data.Num(len1 + r.LinkData2.size(), 4);
      // DataLen2 lets a test state an expanded length for text that holds phrase codes.
      data.Num(r.DataLen2.value_or(static_cast<uint32_t>(r.LinkData2.size())), 4);
      data.Num(0, 4, false);
      data.Num(0, 4, false);
      data.Num(len1, 4);
      data.Num(r.Type, 1, false);
      // The paragraph information's first compressed numbers.
      if (r.LinkData1.size() >= 3) data.Fields.insert(data.Fields.end(), {{data.B.size(), 2}, {data.B.size() + 2, 1}});
      data.Add(r.LinkData1);
      data.Add(r.LinkData2);
    }
    Out b;
    b.Num(last + 12, 4, false);
    b.Num(12, 4);
    b.Num(0, 4, false);
    if (packed) {
      // Field positions inside packed data are dropped, because packing moves the bytes.
      b.Add(Lz77Pack(data.B));
    } else {
      b.Add(data);
    }
    EXPECT_LE(b.B.size(), size);
    // The last block ends with its data.
    if (&block != &S.Blocks.back()) b.B.resize(size, '\0');
    o.Add(b);
  }
  return o;
}

}  // namespace

WinHelpFileBytes WinHelpBytes(const WinHelpSpec& S) {
  std::vector<std::pair<std::string, Out>> files;
  if (S.System) {
    Out sys;
    sys.Num(0x036C, 2);
    sys.Num(S.Minor, 2);
    sys.Num(1, 2, false);
    sys.Num(0, 4, false);
    sys.Num(S.Flags, 2, false);
    for (const auto& [type, data] : S.SystemRecords) {
      sys.Num(type, 2, false);
      sys.Num(data.size(), 2);
      sys.Add(data);
    }
    files.emplace_back("|SYSTEM", sys);
  }
  if (S.PhraseForm != WinPhrases::None) {
    Out image;
    Out p = Phrases(S, image);
    const bool indexed = S.PhraseForm == WinPhrases::Image || S.PhraseForm == WinPhrases::PackedImage;
    files.emplace_back(indexed ? "|PhrIndex" : "|Phrases", p);
    if (indexed) files.emplace_back("|PhrImage", image);
  }
  if (!S.NoTitles) {
    std::vector<std::string> leaves;
    for (const auto& [offset, title] : S.Titles) leaves.push_back(WinTitle(offset, title));
    files.emplace_back("|TTLBTREE", Btree(S.TitleTree ? *S.TitleTree : OneLeaf(leaves)));
  }
  if (!S.Blocks.empty()) files.emplace_back("|TOPIC", Topic(S));
  files.emplace_back("|Other", Out{"ignored", {}});

  // The directory first, after the header: its size does not depend on
  // the positions it holds.
  auto directory = [&](std::size_t First) {
    std::vector<std::string> entries, keys;
    std::size_t at = First;
    for (const auto& [name, data] : files) {
      entries.push_back(name + '\0' + Le(at, 4));
      keys.push_back(name + '\0');
      // Has to match what Internal writes, 9 bytes and the data, in the order the files are
      // appended below.
      at += 9 + data.B.size();
    }
    if (S.TwoLevelDirectory) {
      EXPECT_GE(entries.size(), 3u);
    }
    return Internal(Btree(S.TwoLevelDirectory ? TwoLevels(entries, keys) : OneLeaf(entries)));
  };
  Out o;
  o.Num(0x00035F3F, 4);
  o.Num(16, 4);
  o.Num(0xFFFFFFFF, 4, false);
  o.Num(0, 4, false);
  // The first call only measures the directory; the second places the files behind it.
  o.Add(directory(16 + directory(0).B.size()));
  for (const auto& file : files) o.Add(Internal(file.second));
  return {o.B, o.Fields};
}

std::string WriteWinHelp(const std::string& Bytes, const std::string& Name) {
  const std::string host = MakeTempDir("winhelp") + "/" + Name;
  WriteHostFile(host, Bytes);
  return ProgramPath(host);
}

}  // namespace qor::test

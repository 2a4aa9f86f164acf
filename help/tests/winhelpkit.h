// A writer of Windows Help files for the tests, from the format's tables:
// the header, internal files, B-trees (one leaf, or pages given by hand),
// |SYSTEM, the phrase tables in their three forms, |TTLBTREE and |TOPIC
// blocks of records, plain or LZ77-compressed by a small greedy
// compressor. It notes where it wrote each count, size and offset field,
// so that the damage tests can break them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor::test {

// Little-endian bytes of V.
std::string Le(uint64_t V, int Width);
// The compressed numbers of topic records.
std::string CUShort(uint32_t V);
std::string CShort(int32_t V);
std::string CULong(uint32_t V);
std::string CLong(int32_t V);

// Greedy LZ77 of the format, and an expander of its own to check it by.
std::string Lz77Pack(std::string_view In);
std::string Lz77Unpack(std::string_view In);

// A field the writer wrote: its position in the file and its width.
struct WinField {
  std::size_t At = 0;
  int Width = 0;
};

// B-tree pages by hand: a leaf of entries, or an index page whose
// PreviousPage is First and whose entries are (key, child).
struct WinPage {
  bool Leaf = true;
  std::vector<std::string> Entries;  // leaf entries, or index keys
  std::vector<uint16_t> Children;    // index pages: one per key
  uint16_t Previous = 0xFFFF;
  uint16_t Next = 0xFFFF;
};
struct WinTree {
  uint16_t PageSize = 512;
  uint16_t Root = 0;
  uint16_t Levels = 1;
  std::vector<WinPage> Pages;
};

// A topic record: type 2 (topic header), 0x20 (text) or 0x23 (table);
// LinkData2 as stored, DataLen2 its size unless given.
struct WinRecord {
  uint8_t Type = 0x20;
  std::string LinkData1;
  std::string LinkData2;
  std::optional<uint32_t> DataLen2;
};
// A topic header record of Title.
WinRecord WinTopicHeader(std::string_view Title);
// A text record: the paragraph information of a plain paragraph (Bits 0),
// then Commands; Texts joined by NUL.
WinRecord WinText(std::string_view Commands, const std::vector<std::string>& Texts);

enum class WinPhrases { None, Plain, Packed, Image, PackedImage };

struct WinHelpSpec {
  bool System = true;
  uint16_t Minor = 21;
  uint16_t Flags = 0;
  std::vector<std::pair<uint16_t, std::string>> SystemRecords;
  WinPhrases PhraseForm = WinPhrases::None;
  std::vector<std::string> Phrases;
  uint32_t PhraseBits = 2;  // BitCount of |PhrIndex
  // Topic offset and title per |TTLBTREE leaf entry, one leaf; or the
  // tree by hand (its leaf entries made with WinTitle).
  std::vector<std::pair<int32_t, std::string>> Titles;
  std::optional<WinTree> TitleTree;
  bool NoTitles = false;
  // The |TOPIC blocks; an empty list writes no |TOPIC.
  std::vector<std::vector<WinRecord>> Blocks;
  // The directory as two levels: an index page and three leaves.
  bool TwoLevelDirectory = false;
};
std::string WinTitle(int32_t Offset, std::string_view Title);

struct WinHelpFileBytes {
  std::string Bytes;
  std::vector<WinField> Fields;
};
WinHelpFileBytes WinHelpBytes(const WinHelpSpec& Spec);

// Bytes written into the sandbox: the program path.
std::string WriteWinHelp(const std::string& Bytes, const std::string& Name = "test.hlp");

}  // namespace qor::test

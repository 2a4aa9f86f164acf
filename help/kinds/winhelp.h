// Windows Help files (*.hlp, the 3.x format) as a kind of installed help
// file. All numbers are little-endian.
//
// The file: a 16-byte header (magic 0x00035F3F, the position of the
// directory, two words not used), then internal files, each a 9-byte
// header (reserved space, used space, flags) and its data. The directory
// is a B-tree of names and file positions; of its files this reader takes
// |SYSTEM (the format's version and flags, which decide the size and the
// compression of topic blocks), the phrase tables (|Phrases, or |PhrIndex
// with |PhrImage), |TTLBTREE (topic offsets and titles: the file's topics
// and keywords) and |TOPIC (blocks of topic records, LZ77-compressed in
// the later versions). A topic is rendered from the block its offset names
// (offset div 0x8000): its title underlined, its texts with the phrases
// expanded, its paragraph ends, pictures ("[img]") and jumps, each jump to
// a topic offset a link.
//
// Every count, size and position comes from the file and is checked
// against the internal file that holds it and the file's size before it
// is used; the B-tree walks read each page once and go at most 16 levels
// deep; what an allocation is sized from is bounded first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "help/kinds/kinds.h"

namespace qor {

inline constexpr uint32_t kWinHelpMagic = 0x00035F3F;
inline constexpr uint16_t kWinHelpBtreeMagic = 0x293B;
inline constexpr uint16_t kWinHelpSystemMagic = 0x036C;
// The size of the buffer a topic block is decompressed into.
inline constexpr std::size_t kWinHelpBlockBuffer = 16384;
// A topic offset: block number times this plus the character offset.
inline constexpr int32_t kWinHelpBlockSpan = 0x8000;

// LZ77 of Windows Help: In decompressed into Out, at most Out.size()
// bytes; the result is the number written. A reference before the start
// of the output, or a reference cut off by the end of the input, ends it.
std::size_t WinHelpLz77(std::span<const uint8_t> In, std::span<uint8_t> Out);

class TWinHelpFile : public THelpFile {
 public:
  struct TFileHeader {
    uint32_t Magic = 0;
    uint32_t DirectoryStart = 0;
    uint32_t FirstFreeBlock = 0;
    uint32_t FileSize = 0;
  };
  struct TSystemHeader {
    uint16_t Magic = 0;
    uint16_t Minor = 0;
    uint16_t Major = 0;
    uint32_t GenDate = 0;
    uint16_t Flags = 0;
  };
  // A block of |TOPIC: its header and its data (decompressed when the
  // file's blocks are).
  struct TTopicBlock {
    int32_t LastTopicLink = 0;
    int32_t FirstTopicLink = 0;
    int32_t LastTopicHeader = 0;
    std::vector<uint8_t> Data;
  };

  TFileHeader FileHeader;
  // All zero when the file has no |SYSTEM.
  TSystemHeader SystemHeader;
  // Positions of the internal files' headers; 0 when the file has none.
  uint32_t PhrasesPos = 0, TitlesPos = 0, TopicPos = 0, PhrIndexPos = 0, PhrImagePos = 0;
  // Phrase n is item n, at most 255 characters.
  std::vector<std::string> Phrases;
  bool StopWalk = false;
  bool KeywordsLoaded = false;

  static THelpFile* Open(std::string_view FileName, std::string_view Text, uint16_t FileNo);
  void Done(bool Free) override;
  bool LoadKeywords() override;
  bool LoadTopicText(TTopicEntry& Entry) override;

  // The size of a topic block (2048 or 4096) and whether blocks are
  // compressed, from |SYSTEM.
  uint32_t TopicBlockSize() const;
  bool TopicsCompressed() const;
  // Block Block of |TOPIC; with Full false only its header. False when
  // the block lies beyond |TOPIC or cannot be read.
  bool ReadTopicBlock(uint32_t Block, bool Full, TTopicBlock& Out);

 private:
  explicit TWinHelpFile(uint16_t AFileNo) : THelpFile(AFileNo) {}
  bool ReadDirectory();
  bool ReadSystem(uint32_t Pos);
  bool ReadPhrases();
  bool ReadPhraseImage();
  bool ReadTitles();
};

}  // namespace qor

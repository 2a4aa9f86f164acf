// The program's own help file: a signature, the position of the topic
// index, the topics and the index, each a stored object. The reader opens a
// file (packed or plain) and fetches topics by context number; the writer
// (the resource compiler's) appends topics and writes the index and the
// header when it is done.
//
// File layout (little-endian):
//   0   44  the signature
//   44  4   the file's size less 40 when the header was written (not read)
//   48  4   the position of the index record
//   52  ... the topic records and the index record
// A topic (type 10000): a 2-byte paragraph count; per paragraph the
// unpacked size A, the stored size B (2 bytes each), the wrap flag (1), the
// text (A = 0: B plain bytes; B < A: B packed bytes that unpack to A; else
// A plain bytes); a 4-byte count N of cross-references, each a target
// (4), a 1-based offset over all paragraphs' texts (4) and a length (1).
// Targets from 0xFFF0 on are colour marks, not links.
// The index (type 10001): used (4), capacity (4), capacity keys and
// capacity positions (4 bytes each); the first `used` keys ascending; a
// position of -1 marks an entry without a topic.
//
// The file is outside input: every count and size read is checked against
// the bytes the stream still holds before anything is allocated, packed
// paragraphs are bounded by their 16-bit size and a topic's text by
// kMaxTopicText, and a record that cannot be read whole is refused, never
// shown half-read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {

class TStream;

// The 44 bytes every help file begins with.
inline constexpr std::string_view kHelpSignature{"Qorvanellis's Dos Tessaroth Help file...\x1A\x3E\x01\x14", 44};
// Where the index position is kept, and where a new file's first record
// goes.
inline constexpr int64_t kHelpIndexPosField = 48;
inline constexpr int32_t kNewHelpIndexPos = 0x35;
// Targets from here on are colour marks; 0xFFFF is the marked-text colour.
inline constexpr int32_t kHelpColourMark = 0xFFF0;
inline constexpr int32_t kHelpMarkedText = 0xFFFF;
// The most text one topic may hold once unpacked.
inline constexpr int64_t kMaxTopicText = 16 << 20;
// The language texts of the help file: a file that is no help file, a
// topic that cannot be read.
inline constexpr int32_t kNotAHelpFileText = 1007;
inline constexpr int32_t kBadTopicText = 1159;

// One paragraph: its text lives in the same allocation, behind the record.
struct THelpParagraph {
  THelpParagraph* Next = nullptr;
  uint8_t Wrap = 0;
  uint16_t Size = 0;

  char* Text() { return reinterpret_cast<char*>(this + 1); }
  const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
  std::string_view View() const { return {Text(), Size}; }

  // A paragraph of Size bytes (uninitialised), nil when memory is low.
  static THelpParagraph* New(uint16_t Size, bool Wrap);
  // A paragraph holding Text (at most 65535 bytes are taken).
  static THelpParagraph* New(std::string_view Text, bool Wrap);
  static void Free(THelpParagraph* P);
};

#pragma pack(push, 1)
struct THelpCrossRef {
  int32_t Target = 0;
  int32_t Offset = 0;  // 1-based over the texts of all paragraphs
  uint8_t Length = 0;
};
#pragma pack(pop)
static_assert(sizeof(THelpCrossRef) == 9);

// Packs a paragraph's text for storing; true with Packed holding the
// packed body (without the 12-byte block header).
using THelpPacker = bool (*)(std::string_view Text, std::vector<uint8_t>& Packed);

class THelpTopic : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 10000;

  THelpParagraph* Paragraphs = nullptr;
  std::vector<THelpCrossRef> CrossRefs;
  int32_t ColourMarks = 0;
  int32_t Width = 0;
  // Set by the writer: paragraphs of PackFrom bytes and more are stored
  // packed where that makes them smaller. Not stored.
  THelpPacker Packer = nullptr;
  uint16_t PackFrom = 0;

  THelpTopic() = default;
  explicit THelpTopic(LoadTag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // P goes at the end of the list; the topic owns it.
  void AddParagraph(THelpParagraph* P);
  // The references are kept in offset order; Add inserts after equal ones.
  void AddCrossRef(int32_t Target, int32_t Offset, uint8_t Length);
  // min(W, 255); the lines are counted anew.
  void SetWidth(int32_t W);
  int32_t NumLines();
  // Line L (1-based) without its ending CR, at most 255 characters; ""
  // beyond the last line.
  String GetLine(int32_t L);
  // The paragraph that holds line L and the offset in its text of the
  // line's 1-based column Column (the offset behind the line when the line
  // is shorter); nil and 0 when there is no line L.
  void LineToTextPos(int32_t L, int32_t Column, THelpParagraph*& Paragraph, int32_t& Offset);
  // The 0-based line and column at which Offset of Paragraph shows; Line 0
  // and Column unchanged when the paragraph is not the topic's.
  void TextPosToLine(const THelpParagraph* Paragraph, int32_t Offset, int32_t& Line, int32_t& Column);
  int32_t NumCrossRefs() const { return static_cast<int32_t>(CrossRefs.size()); }
  bool HasLinks() const { return NumCrossRefs() > ColourMarks; }
  // The bytes of all paragraphs' texts.
  int64_t TextSize() const;

  // The bytes of line wrapping from Offset of P at width W: the line's
  // length in the text (its CR included).
  static int32_t WrapLength(const THelpParagraph& P, int32_t Offset, int32_t W);

 private:
  // The line cache: the paragraph and offset behind line LastLine, and
  // where that line starts, so the same line asked for again is at hand.
  THelpParagraph* LastParagraph_ = nullptr;
  int32_t LastOffset_ = 0;
  int32_t LastLine_ = INT32_MAX;
  int32_t LastStart_ = 0;
  void ResetCache();
  // Walks to line L: its paragraph, start and wrapped length; false when
  // there is none (the cache then stays).
  bool FindLine(int32_t L, THelpParagraph*& P, int32_t& Start, int32_t& Length);
};

class THelpTopicIndex : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 10001;

  int32_t Capacity = 0;
  int32_t Used = 0;
  std::vector<int32_t> Keys;
  std::vector<int32_t> Positions;

  THelpTopicIndex() = default;
  explicit THelpTopicIndex(LoadTag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The binary search over the used keys: the index of Key, or where it
  // would go.
  int32_t Search(int32_t Key) const;
  // The position of Key's topic; 0 when it has none.
  int32_t Position(int32_t Key) const;
  int32_t PositionAt(int32_t I) const;
  int32_t KeyAt(int32_t I) const;
  // The writer's: Key's topic lies at Pos (an entry already there takes
  // the new position).
  void Add(int32_t Key, int32_t Pos);
};

// Set by Open when the file is not a help file.
inline bool BadHelpFile = false;

class TNativeHelpFile : public TBaseObject {
 public:
  int32_t ConfigNumber = 0;  // low byte: 0 or 1
  PString FileName = nullptr;
  TStream* Stream = nullptr;
  bool Modified = false;
  int32_t CurrentTopic = 0;
  THelpTopicIndex* Index = nullptr;
  int32_t IndexPos = 0;
  // A file made by the writer: only such a file is written back.
  bool ForWriting = false;

  // Owns AStream (nil: the file is opened by name for reading), then
  // opens FileName.
  TNativeHelpFile(TStream* AStream, std::string_view AFileName, int32_t AConfigNumber, bool AForWriting = false);
  void Done(bool Free) override;

  void Open(std::string_view AFileName);
  void Close();
  // A new topic the caller owns; the no-help topic where the index has
  // none, and (with text 1159) where the record cannot be read.
  THelpTopic* GetTopic(int32_t Context);
  // The writer's: Topic stored at the end of the records for Contexts.
  void AddTopic(THelpTopic& Topic, std::span<const int32_t> Contexts);

  std::string_view Name() const;
  // The topic shown where there is none.
  static THelpTopic* InvalidTopic();
};

// The help file's persistent types (the table of types).
void RegisterHelpTypes();

}  // namespace qor

// The records every kind of installed help file produces: the topic entry
// with its text in the topic markup and its link targets, the link target
// and the keyword entry; and the markup's bytes, which the help page lays
// out (help/viewer/helppage.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The topic markup: a byte string in the program's code page in which
// these bytes have meanings of their own.
enum : uint8_t {
  kMarkParagraphEnd = 0x00,  // inside a link: a space
  kMarkIgnored = 0x01,
  kMarkLink = 0x02,          // opens a link, the next one closes it; the n-th link leads to Links[n]
  kMarkHangingIndent = 0x03, // later lines of the paragraph start at the current column
  kMarkHighlight = 0x05,     // on and off
  kMarkLiteral = 0x06,       // the next byte is an ordinary character
  kMarkCentre = 0x0A,        // the paragraph's lines are centred
  kMarkRight = 0x0B,         // or right-aligned
  kMarkIgnoredToo = 0x0C,
  kMarkColour = 0x0D,        // a colour span: the colour byte follows, the whole cell takes it
  kMarkColourOnBack = 0x0E,  // the same with the background kept
  kMarkColourEnd = 0x0F,
  kMarkNoWrap = 0x10,        // on and off
  kMarkSpace = 0x20,         // the only place where lines break
  kMarkHardSpace = 0xFF,     // shown as a space, never a break
};

// The most markup one topic holds; what a kind renders beyond it is
// dropped (with a line in the program log).
inline constexpr std::size_t kMaxTopicMarkup = 16u << 20;

// Where a link leads: a topic of the file with that number. Kept in
// memory only, so its fields lie aligned.
struct TTopicLink {
  uint16_t FileNo = 0;
  int32_t TopicId = 0;
};

// One topic of a help file. TopicId is the key in its file's topic cache
// (what it counts is the kind's choice), Locator the kind's own position
// of the topic's data. The text is not loaded (HasText false) until the
// kind renders it; Links holds one target per link marker of the text, in
// their order. FileNo 0 marks the index topic of the catalogue.
struct TTopicEntry {
  int32_t TopicId = 0;
  int32_t Locator = 0;
  std::string Text;
  bool HasText = false;
  std::vector<TTopicLink> Links;
  uint32_t LastUse = 0;
  uint16_t FileNo = 0;
  std::string Title;         // at most 255 characters; may be empty
  std::vector<uint8_t> Data;  // the kind's extra data; empty for none

  uint32_t TextLen() const { return static_cast<uint32_t>(Text.size()); }
  uint32_t LinkCount() const { return static_cast<uint32_t>(Links.size()); }
  bool Rendered() const { return HasText || !Links.empty(); }
};

// A keyword of a help file and the topic it leads to.
struct TKeywordEntry {
  std::string Name;  // at most 255 characters
  int32_t TopicId = 0;
  uint16_t FileNo = 0;
};

// A new entry without text; the title is cut to 255 characters, Data
// copied.
TTopicEntry* NewTopicEntry(uint16_t FileNo, int32_t TopicId, int32_t Locator, std::string_view Title,
                           std::span<const uint8_t> Data = {});
// nil does nothing.
void FreeTopicEntry(TTopicEntry* Entry);
// A copy of every part; the caller frees it.
TTopicEntry* CloneTopicEntry(const TTopicEntry& Entry);
void AddTopicLink(TTopicEntry& Entry, uint16_t FileNo, int32_t TopicId);
// The text becomes the lines, each followed by a 0x00 byte.
void SetTopicLines(TTopicEntry& Entry, std::span<const std::string> Lines);
// The text becomes the chunks joined without separators.
void SetTopicText(TTopicEntry& Entry, std::span<const std::string_view> Chunks);
// The entry's text and links freed; it is rendered anew when fetched.
void FreeTopicText(TTopicEntry& Entry);

// The millisecond clock in ticks of 55 ms.
uint32_t HelpTicks();

}  // namespace qor

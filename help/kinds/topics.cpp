/*
 * Builds, copies and frees topic entries and fills them with rendered markup. SetTopicLines and
 * SetTopicText join their input and hand it to TakeText, which applies the size limit and marks
 * the entry rendered. Links are added separately.
 */
#include "help/kinds/topics.h"

#include <algorithm>

#include "core/progutil.h"
#include "platform/clock.h"

namespace qor {

namespace {

constexpr std::size_t kMaxName = 255;

// Text cut to the markup's limit; a topic that had more says so in the
// program log.
void TakeText(TTopicEntry& Entry, std::string&& Text) {
  if (Text.size() > kMaxTopicMarkup) {
    Text.resize(kMaxTopicMarkup);
    LogWrite("Help topic " + std::to_string(Entry.TopicId) + " of file " + std::to_string(Entry.FileNo) +
             " cut to 16 MB.");
  }
  Entry.Text = std::move(Text);
  // Set for an empty text too, so a topic without words still counts as rendered.
  Entry.HasText = true;
}

}  // namespace

TTopicEntry* NewTopicEntry(uint16_t FileNo, int32_t TopicId, int32_t Locator, std::string_view Title,
                           std::span<const uint8_t> Data) {
  auto* e = new TTopicEntry;
  e->FileNo = FileNo;
  e->TopicId = TopicId;
  e->Locator = Locator;
  e->Title = Title.substr(0, kMaxName);
  e->Data.assign(Data.begin(), Data.end());
  return e;
}

void FreeTopicEntry(TTopicEntry* Entry) { delete Entry; }

TTopicEntry* CloneTopicEntry(const TTopicEntry& Entry) { return new TTopicEntry(Entry); }

void AddTopicLink(TTopicEntry& Entry, uint16_t FileNo, int32_t TopicId) { Entry.Links.push_back({FileNo, TopicId}); }

void SetTopicLines(TTopicEntry& Entry, std::span<const std::string> Lines) {
  std::string text;
  std::size_t size = 0;
  for (const std::string& l : Lines) size += l.size() + 1;
  text.reserve(std::min(size, kMaxTopicMarkup + 1));
  for (const std::string& l : Lines) {
    // Exactly the limit is no overflow; one byte more makes TakeText cut and log.
    if (text.size() > kMaxTopicMarkup) break;
    text += l;
    text += '\0';
  }
  TakeText(Entry, std::move(text));
}

void SetTopicText(TTopicEntry& Entry, std::span<const std::string_view> Chunks) {
  std::string text;
  for (std::string_view c : Chunks) {
    if (text.size() > kMaxTopicMarkup) break;
    // With 10 bytes of room, a chunk gives up to 11, the extra one showing the overflow.
    text.append(c.substr(0, kMaxTopicMarkup + 1 - text.size()));
  }
  TakeText(Entry, std::move(text));
}

void FreeTopicText(TTopicEntry& Entry) {
  std::string().swap(Entry.Text);
  Entry.HasText = false;
  // AddTopicLink appends, so old links left here would shift the targets of the next rendering.
  std::vector<TTopicLink>().swap(Entry.Links);
}

// 1100 ms give 20; the count wraps at 2^32 ticks.
uint32_t HelpTicks() { return static_cast<uint32_t>(os::Clock().MonotonicMs() / 55); }

}  // namespace qor

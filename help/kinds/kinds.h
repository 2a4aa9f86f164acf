// The kinds of installed help files. Every format the help viewer reads
// besides the program's own is a descendant of THelpFile: its factory
// recognises a file of its kind, LoadKeywords lists the file's topics (in
// the topic cache, without text) and keywords, and LoadTopicText renders a
// topic into the topic markup (help/kinds/topics.h). The base keeps the
// cache: at most ten topics of a file hold their rendered text at a time,
// the least recently fetched giving theirs up first.
//
// The kinds are tried in a fixed order, the first that takes a file wins:
// Norton Guides, stamped (*.tph), OS/2 IPF, Windows Help, and the marker
// kind, which holds its file open but yields nothing. A reader takes its
// place in that order in RegisterHelpKinds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/collect.h"
#include "core/objects.h"
#include "core/strtypes.h"
#include "help/kinds/topics.h"

namespace qor {

class TBufFileStream;

// The topic entries of a file, sorted by TopicId (signed), without
// repeats; it frees its entries.
class TTopicCache : public TSortedCollection {
 public:
  TTopicCache() : TSortedCollection(2000, 1000) {}
  // The keys are the entries' TopicIds.
  int32_t Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;
  void FreeItem(void* Item) override;

  TTopicEntry* Entry(int32_t I) const { return static_cast<TTopicEntry*>(Items[I]); }
  TTopicEntry* Find(int32_t TopicId);
};

class THelpFile : public TBaseObject {
 public:
  // Given by the catalogue: its count of files so far plus one.
  uint16_t FileNo = 0;
  TTopicCache* TopicCache = nullptr;
  // In the file's order.
  std::vector<TKeywordEntry> Keywords;
  // The file, read through OpenStream; the kinds read it there.
  TBufFileStream* Stream = nullptr;
  std::string FileName;

  explicit THelpFile(uint16_t AFileNo);
  // Closes the stream, frees the cache and the keywords.
  void Done(bool Free) override;

  // A copy of the cached entry of TopicId with its text rendered, which
  // the caller owns; nil when the file has no such topic or its text
  // cannot be rendered.
  virtual TTopicEntry* GetTopic(int32_t TopicId);
  // Fills the cache and the keywords; once it succeeded, later calls do
  // nothing and succeed. A failed load is tried again next time; a read
  // error leaves the stream's status set.
  virtual bool LoadKeywords();
  // The cached entry itself, nil when there is none.
  virtual TTopicEntry* FindCachedTopic(int32_t TopicId);
  // Renders the topic's text and links into the cached entry.
  virtual bool LoadTopicText(TTopicEntry& Entry);
  virtual String GetTitle(const TTopicEntry& Entry);

  // The file opened for reading, shared, through a buffer of 4096 bytes;
  // false when it cannot be.
  bool OpenStream(std::string_view Name);
  // A read of the stream is sound: its status is clear.
  bool StreamOk() const;
  // What the stream holds from its position on: every count read from
  // the file is checked against it before anything is allocated.
  int64_t BytesLeft();
  // An entry of this file; a TopicId cached already keeps its entry.
  void AddTopic(int32_t TopicId, int32_t Locator, std::string_view Title, std::span<const uint8_t> Data = {});
  // The name is cut to 255 characters.
  void AddKeyword(std::string_view Name, int32_t TopicId);

 private:
  // Before a text is rendered: while ten entries hold theirs, the one
  // fetched longest ago gives it up.
  void TrimCache();
};

// A kind's factory: the file FileName opened as the kind's, numbered
// FileNo; Text is the part of the installed entry after "|". Nil when the
// file cannot be opened or is not of the kind (what it allocated freed).
using THelpKind = THelpFile* (*)(std::string_view FileName, std::string_view Text, uint16_t FileNo);

void RegisterHelpKind(THelpKind Kind);
int32_t HelpKindCount();
// Nil outside 0 .. HelpKindCount() - 1.
THelpKind GetHelpKind(int32_t Index);
// The program's kinds, appended once, in the order they are tried.
void RegisterHelpKinds();
// The list emptied, so that RegisterHelpKinds appends them again.
void ResetHelpKinds();

// A file whose header is a count N (1 byte) and a count M (2 bytes), N
// entries of 4 bytes, the marker 0xFE and 2 bytes, the marker 0xFE and M
// entries of 3 bytes. It is held open but has no keywords and no topics.
class TMarkerHelpFile : public THelpFile {
 public:
  uint8_t N = 0;
  uint16_t M = 0;
  std::vector<uint8_t> TableA;  // N x 4 bytes
  std::vector<uint8_t> TableB;  // M x 3 bytes
  int64_t DataStart = 0;

  static THelpFile* Open(std::string_view FileName, std::string_view Text, uint16_t FileNo);
  void Done(bool Free) override;
  bool LoadKeywords() override { return false; }
  bool LoadTopicText(TTopicEntry&) override { return false; }

 private:
  explicit TMarkerHelpFile(uint16_t AFileNo) : THelpFile(AFileNo) {}
  bool ReadHeader();
};

}  // namespace qor

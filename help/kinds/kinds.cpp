/*
 * Provides what the help file readers share: an open stream, a keyword list and a cache of topics
 * sorted by number. A reader enters its topics with AddTopic, and GetTopic renders a text when it
 * is first wanted, limits how many stay rendered and hands out copies. Readers are registered as
 * functions that return an opened file or null, and the catalogue tries them in order of
 * registration. The marker kind at the end is one such reader.
 */
#include "help/kinds/kinds.h"

#include <algorithm>

#include "core/streams.h"
#include "help/kinds/winhelp.h"

namespace qor {

namespace {

constexpr uint32_t kStreamBuffer = 4096;
// The most topics of one file that keep their rendered text.
constexpr int32_t kRenderedTopics = 10;
constexpr std::size_t kMaxKeyword = 255;

// Created at the first call, so registration does not depend on the order in which static objects
// are initialised.
std::vector<THelpKind>& Kinds() {
  static std::vector<THelpKind> kinds;
  return kinds;
}
bool ProgramKindsRegistered = false;

}  // namespace

// ---------------------------------------------------------------- the topic cache

int32_t TTopicCache::Compare(void* Key1, void* Key2) {
  // Compared and not subtracted, since a difference of two distant numbers could overflow.
  const int32_t a = *static_cast<const int32_t*>(Key1), b = *static_cast<const int32_t*>(Key2);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Returns the address of the number, the same form of key that Find passes to Search.
void* TTopicCache::KeyOf(void* Item) { return &static_cast<TTopicEntry*>(Item)->TopicId; }

void TTopicCache::FreeItem(void* Item) { FreeTopicEntry(static_cast<TTopicEntry*>(Item)); }

TTopicEntry* TTopicCache::Find(int32_t TopicId) {
  int32_t i = 0;
  return Search(&TopicId, i) ? Entry(i) : nullptr;
}

// ---------------------------------------------------------------- the base

THelpFile::THelpFile(uint16_t AFileNo) : FileNo(AFileNo), TopicCache(new TTopicCache) {}

void THelpFile::Done(bool Free) {
  FreeAndClear(Stream);
  FreeAndClear(TopicCache);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<TKeywordEntry>().swap(Keywords);
  TBaseObject::Done(Free);
}

bool THelpFile::OpenStream(std::string_view Name) {
  FileName = Name;
  // A stream that failed to open stays in place with its error status until Done frees it.
  Stream = new TBufFileStream(Name, stOpenReadShared, kStreamBuffer);
  return StreamOk();
}

bool THelpFile::StreamOk() const { return Stream && Stream->Status == stOk; }

int64_t THelpFile::BytesLeft() {
  // A failed stream counts as having nothing left, so size checks against this value refuse any
  // non-zero length.
  if (!StreamOk()) return 0;
  return std::max<int64_t>(Stream->GetSize() - Stream->GetPos(), 0);
}

TTopicEntry* THelpFile::FindCachedTopic(int32_t TopicId) { return TopicCache ? TopicCache->Find(TopicId) : nullptr; }

bool THelpFile::LoadKeywords() { return false; }

bool THelpFile::LoadTopicText(TTopicEntry&) { return false; }

String THelpFile::GetTitle(const TTopicEntry& Entry) { return String(Entry.Title); }

void THelpFile::AddTopic(int32_t TopicId, int32_t Locator, std::string_view Title, std::span<const uint8_t> Data) {
  TTopicEntry* e = NewTopicEntry(FileNo, TopicId, Locator, Title, Data);
  // An entry the cache refuses has no other owner and is freed here.
  if (!TopicCache->Insert(e)) FreeTopicEntry(e);
}

void THelpFile::AddKeyword(std::string_view Name, int32_t TopicId) {
  Keywords.push_back({std::string(Name.substr(0, kMaxKeyword)), TopicId, FileNo});
}

TTopicEntry* THelpFile::GetTopic(int32_t TopicId) {
  TTopicEntry* e = FindCachedTopic(TopicId);
  if (!e) return nullptr;
  if (!e->HasText) {
    // Makes room before rendering, so the new text cannot be the one thrown out.
    TrimCache();
    if (!LoadTopicText(*e) || !e->HasText) {
      // Nothing half-rendered stays for the next fetch.
      FreeTopicText(*e);
      return nullptr;
    }
  }
  e->LastUse = HelpTicks();
  // The caller gets its own copy, so a later TrimCache or Done cannot take the text away from it.
  return CloneTopicEntry(*e);
}

void THelpFile::TrimCache() {
  int32_t rendered = 0;
  TTopicEntry* oldest = nullptr;
  for (int32_t i = 0; i < TopicCache->Count; ++i) {
    TTopicEntry* e = TopicCache->Entry(i);
    if (!e->Rendered()) continue;
    ++rendered;
    if (!oldest || e->LastUse < oldest->LastUse) oldest = e;
  }
  // Drops at most one text per call: ten rendered become nine, and the topic about to load is the
  // tenth. The entry itself stays and can be rendered again.
  if (rendered >= kRenderedTopics) FreeTopicText(*oldest);
}

// ---------------------------------------------------------------- the kinds

void RegisterHelpKind(THelpKind Kind) {
  if (Kind) Kinds().push_back(Kind);
}

int32_t HelpKindCount() { return static_cast<int32_t>(Kinds().size()); }

THelpKind GetHelpKind(int32_t Index) {
  return Index >= 0 && Index < HelpKindCount() ? Kinds()[static_cast<std::size_t>(Index)] : nullptr;
}

void RegisterHelpKinds() {
  if (ProgramKindsRegistered) return;
  ProgramKindsRegistered = true;
  // Tried in this order: Norton Guides, stamped, IPF, Windows Help, then
  // the marker kind. Each reader takes its place here.
  RegisterHelpKind(&TWinHelpFile::Open);
  // Comes last, so it is asked only about files that the kinds before it refused.
  RegisterHelpKind(&TMarkerHelpFile::Open);
}

void ResetHelpKinds() {
  Kinds().clear();
  // Without this, RegisterHelpKinds would return at once and leave the list empty.
  ProgramKindsRegistered = false;
}

// ---------------------------------------------------------------- the marker kind

THelpFile* TMarkerHelpFile::Open(std::string_view FileName, std::string_view, uint16_t FileNo) {
  auto* f = new TMarkerHelpFile(FileNo);
  if (f->OpenStream(FileName) && f->ReadHeader()) return f;
  FreeObject(f);
  return nullptr;
}

void TMarkerHelpFile::Done(bool Free) {
  std::vector<uint8_t>().swap(TableA);
  std::vector<uint8_t>().swap(TableB);
  THelpFile::Done(Free);
}

bool TMarkerHelpFile::ReadHeader() {
  N = Stream->ReadNum<uint8_t>();
  M = Stream->ReadNum<uint16_t>();
  // Each table's size is checked against the bytes left before memory is taken for it. With N 2
  // and M 5 the header is 3 + 8 + 4 + 15 bytes, so DataStart is 30.
  if (!StreamOk() || BytesLeft() < int64_t{N} * 4) return false;
  TableA.resize(std::size_t{N} * 4);
  Stream->Read(TableA.data(), TableA.size());
  uint8_t skipped[2];
  // The four bytes between the tables must begin and end with 0xFE; the two inside are read and
  // ignored.
  if (Stream->ReadNum<uint8_t>() != 0xFE) return false;
  Stream->Read(skipped, sizeof skipped);
  if (Stream->ReadNum<uint8_t>() != 0xFE || !StreamOk() || BytesLeft() < int64_t{M} * 3) return false;
  TableB.resize(std::size_t{M} * 3);
  Stream->Read(TableB.data(), TableB.size());
  DataStart = Stream->GetPos();
  return StreamOk();
}

}  // namespace qor

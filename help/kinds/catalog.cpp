/*
 * Keeps the user's list of help files between runs and answers topic, title and keyword queries
 * over all of them. LoadHelpFileList fills HelpFileList, BuildHelpCatalog opens each entry through
 * the registered kinds, and the catalogue's queries then walk the opened files in list order,
 * loading a file's keywords before they look into it. The list must be loaded before the catalogue
 * is built: a catalogue built without it is empty yet counts as built, so EnsureHelpCatalog will
 * not build it again.
 */
#include "help/kinds/catalog.h"

#include <algorithm>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/strings.h"

namespace qor {

namespace {

// A topic or the keywords of a listed file that cannot be read.
constexpr int32_t kUnreadableTopicText = 1159;
constexpr std::size_t kMaxEntry = 255;
// The index stops collecting at so many keywords.
constexpr std::size_t kMaxIndexEntries = 0x1FFFFFFF;
// With the default column of 40, a name may have 36 characters: these 34 and "..".
constexpr std::size_t kIndexNameRoom = 34;

std::string ListFile(const String& Dir) { return LongMakePath(Dir.view(), kHelpListName); }

// The text of qor.idx; false when the file cannot be opened or read, or
// its count is more than the file holds.
bool ReadListFile(const std::string& Name, std::string& Text) {
  Local<TBufFileStream> s(Name, stOpenReadShared, 4096);
  if (s.Status != stOk) return false;
  const auto count = s.ReadNum<uint32_t>();
  // Compared as 64-bit numbers before the resize, so a damaged count cannot demand a huge buffer.
  if (s.Status != stOk || int64_t{count} > s.GetSize() - s.GetPos()) return false;
  Text.resize(count);
  s.Read(Text.data(), Text.size());
  return s.Status == stOk;
}

void ReportUnreadable(const THelpFile& File) {
  ShowMessageBox((LangText(kUnreadableTopicText) + "%s.").view(), {FmtArg(File.FileName)}, kErrorOK);
}

// The index's lines as they are made: an entry is added into the pending
// line, two a line, and every first letter begins a section.
class TIndexLines {
 public:
  // Keeps a reference to Lines, which must outlive this object.
  TIndexLines(std::vector<std::string>& Lines, int32_t ColumnWidth) : Lines_(Lines), Width_(ColumnWidth) {}

  void Add(std::string_view Text) {
    const char c = Text.empty() ? '\0' : Text[0];
    const char u = UpCaseChar(c);
    // The first entry always opens a section. After that a change of letter opens one, unless both
    // characters are at or below 0x40: digits, most punctuation and empty names share a single
    // section headed by a blank. "3D" after "#x" therefore gets no new heading, while "Add" after
    // "3D" does.
    if (++Count_ == 1 || (u != Section_ && (static_cast<uint8_t>(Section_) > 0x40 || static_cast<uint8_t>(c) > 0x40))) {
      Section_ = static_cast<uint8_t>(u) <= 0x40 ? ' ' : u;
      // A left entry still waiting for its neighbour belongs to the old section and must go out
      // before the new heading.
      Emit();
      Lines_.emplace_back();
      Lines_.emplace_back(1, Section_);
      Lines_.emplace_back();
      Columns_ = 0;
    }
    const std::string shown = Shortened(Text);
    // An even count means the left column: the line waits in Pending_ for a right-hand entry. Each
    // entry is enclosed in one pair of \x02, matching the one link BuildIndex adds for it.
    if (Columns_ % 2 == 0) {
      Pending_ = " \x02" + shown + "\x02";
    } else {
      // Padding makes the right column start at the same place on each line.
      if (Pending_.size() < static_cast<std::size_t>(Width_)) Pending_.resize(static_cast<std::size_t>(Width_), ' ');
      Pending_ += "\x02" + shown + "\x02";
      Emit();
    }
    ++Columns_;
  }

  void Emit() {
    if (Pending_.empty()) return;
    Lines_.push_back(std::move(Pending_));
    // A moved-from string has an unspecified value, so it is cleared explicitly; Emit and Add
    // depend on it being empty.
    Pending_.clear();
  }

 private:
  // Runs of blanks become " | "; a text too long for its column keeps its
  // first 34 characters, trimmed, and "..".
  std::string Shortened(std::string_view Text) const {
    std::string s;
    for (std::size_t i = 0; i < Text.size();) {
      std::size_t j = i;
      while (j < Text.size() && Text[j] == ' ') ++j;
      // A single blank is copied as it is, while "Open   file" becomes "Open | file".
      if (j - i >= 2) {
        s += " | ";
        i = j;
      } else {
        s += Text[i++];
      }
    }
    if (s.size() > static_cast<std::size_t>(Width_ - 4))
      s = std::string(TrimCharView(std::string_view(s).substr(0, kIndexNameRoom), ' ')) + "..";
    return s;
  }

  std::vector<std::string>& Lines_;
  const int32_t Width_;
  int32_t Count_ = 0;
  int32_t Columns_ = 0;
  char Section_ = ' ';
  std::string Pending_;
};

}  // namespace

// ---------------------------------------------------------------- the list

std::vector<std::string> HelpListEntries(std::string_view Text) {
  std::vector<std::string> entries;
  while (!Text.empty()) {
    // Without a ";" the rest of the text is the last entry. "a;;b" yields "a" and "b".
    const std::size_t p = std::min(Text.find(';'), Text.size());
    if (p > 0) entries.emplace_back(Text.substr(0, std::min(p, kMaxEntry)));
    Text.remove_prefix(std::min(p + 1, Text.size()));
  }
  return entries;
}

std::string HelpListText(TCollection* List) {
  std::string text;
  if (!List) return text;
  for (int32_t i = 0; i < List->Count; ++i) {
    const std::string_view e = PStrView(static_cast<PString>(List->Items[i]));
    if (e.empty()) continue;
    if (!text.empty()) text += ';';
    text += e;
  }
  return text;
}

void LoadHelpFileList() {
  // The new list exists before anything is read, so a failed read leaves an empty list and not a
  // null one.
  FreeAndClear(HelpFileList);
  HelpFileList = new TAppendStringCollection(10, 10);
  const std::string home = ListFile(HomeDirPath());
  // The home directory's list; an installation of before kept it in the
  // start-up directory, read until the first save.
  std::string text;
  // The start-up directory is tried only when the home file does not exist; a home file that
  // cannot be read is not replaced by the older one.
  const bool read = FileOrDirExists(home) ? ReadListFile(home, text) : ReadListFile(ListFile(StartDirPath()), text);
  if (!read) return;
  for (const std::string& e : HelpListEntries(text)) HelpFileList->Insert(NewStr(e));
}

void SaveHelpFileList() {
  if (!HelpFileList) return;
  const std::string text = HelpListText(HelpFileList);
  std::string data(4, '\0');
  // Low byte first: a length of 300 is stored as 2C 01 00 00.
  for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
  data += text;
  ReplaceFileContents(ListFile(HomeDirPath()), data);
  // From here HelpFileList is null, and another save does nothing until the list is loaded again.
  FreeAndClear(HelpFileList);
}

// ---------------------------------------------------------------- the catalogue

THelpCatalog::THelpCatalog() : Files(new TCollection(10, 10)) {}

void THelpCatalog::Done(bool Free) {
  FreeAndClear(Files);
  // These are bare pointers to the files just freed, so they must go with them.
  Reported_.clear();
  TBaseObject::Done(Free);
}

THelpFile* THelpCatalog::AddFile(std::string_view FileName, std::string_view Text) {
  if (FileCount >= kMaxHelpFiles) return nullptr;
  // A refused file uses up no number, so the next one accepted gets it. The limit above keeps the
  // value within 16 bits.
  const auto number = static_cast<uint16_t>(FileCount + 1);
  for (int32_t k = 0; k < HelpKindCount(); ++k) {
    THelpFile* f = GetHelpKind(k)(FileName, Text, number);
    if (!f) continue;
    Files->Insert(f);
    ++FileCount;
    return f;
  }
  return nullptr;
}

THelpFile* THelpCatalog::FileByNumber(int32_t FileNo) {
  for (int32_t i = 0; i < Files->Count; ++i)
    if (FileAt(i)->FileNo == FileNo) return FileAt(i);
  return nullptr;
}

void THelpCatalog::LoadFileKeywords(THelpFile& File) {
  // A false result alone is no error; only a failed stream is reported.
  if (File.LoadKeywords() || File.StreamOk() || !File.Stream) return;
  if (std::find(Reported_.begin(), Reported_.end(), &File) == Reported_.end()) {
    Reported_.push_back(&File);
    ReportUnreadable(File);
  }
  // Done on each failure, reported or not, so that the error does not block later reads.
  File.Stream->Reset();
}

THelpFile* THelpCatalog::FindTopicFile(int32_t FileNo, int32_t TopicId) {
  // A file holds a topic when its cache has an entry for it, whether or not the text has been
  // loaded.
  auto holds = [&](THelpFile* F) {
    LoadFileKeywords(*F);
    return F->FindCachedTopic(TopicId) != nullptr;
  };
  if (FileNo != 0)
    if (THelpFile* f = FileByNumber(FileNo); f && holds(f)) return f;
  for (int32_t i = 0; i < Files->Count; ++i)
    if (holds(FileAt(i))) return FileAt(i);
  return nullptr;
}

TTopicEntry* THelpCatalog::GetTopic(int32_t FileNo, int32_t TopicId) {
  if (FileNo == 0 && TopicId == 0) return BuildIndex();
  THelpFile* f = FindTopicFile(FileNo, TopicId);
  if (!f) return nullptr;
  // FindTopicFile has already seen the entry, so null here means that its text could not be
  // produced.
  TTopicEntry* e = f->GetTopic(TopicId);
  if (!e) {
    // The file changed or was damaged since it was opened, or its reader
    // failed: said once for this fetch.
    ReportUnreadable(*f);
    if (f->Stream) f->Stream->Reset();
  }
  return e;
}

String THelpCatalog::GetTopicTitle(int32_t FileNo, int32_t TopicId) {
  if (FileNo == 0 && TopicId == 0) return {};
  THelpFile* f = FindTopicFile(FileNo, TopicId);
  if (!f) return LangText(kTopicNotFoundText);
  // The dereference relies on FindTopicFile returning only a file whose cache has this topic.
  return f->GetTitle(*f->FindCachedTopic(TopicId));
}

bool THelpCatalog::FindKeyword(std::string_view Keyword, int32_t& FileNo, int32_t& TopicId) {
  const std::string key = UpStrAnsi(Keyword);
  // The exact pass covers all files before the prefix pass starts: for "copy", a "Copy" in file 2
  // beats "Copying" in file 1. An empty keyword can match the first keyword there is in the second
  // pass.
  for (const bool prefix : {false, true}) {
    for (int32_t i = 0; i < Files->Count; ++i) {
      THelpFile& f = *FileAt(i);
      LoadFileKeywords(f);
      for (const TKeywordEntry& k : f.Keywords) {
        const std::string name = UpStrAnsi(k.Name);
        if (prefix ? std::string_view(name).starts_with(key) : name == key) {
          FileNo = f.FileNo;
          TopicId = k.TopicId;
          return true;
        }
      }
    }
  }
  return false;
}

TTopicEntry* THelpCatalog::BuildIndex() {
  struct TCollected {
    std::string Key;  // the name upper-cased
    const TKeywordEntry* Keyword;
  };
  std::vector<TCollected> all;
  for (int32_t i = 0; i < Files->Count; ++i) {
    THelpFile& f = *FileAt(i);
    LoadFileKeywords(f);
    for (const TKeywordEntry& k : f.Keywords) {
      if (all.size() >= kMaxIndexEntries) break;
      // Points into the file's Keywords vector, so no keyword may be added to that file until the
      // index is finished.
      all.push_back({UpStrAnsi(k.Name), &k});
    }
  }
  auto less = [](const TCollected& A, const TCollected& B) {
    if (const int c = A.Key.compare(B.Key); c != 0) return c < 0;
    if (A.Keyword->FileNo != B.Keyword->FileNo) return A.Keyword->FileNo < B.Keyword->FileNo;
    return A.Keyword->TopicId < B.Keyword->TopicId;
  };
  // Of entries equal in all three, the first collected stays.
  std::stable_sort(all.begin(), all.end(), less);
  // Drops repeats of one name, ignoring case, that lead to the same file and topic; equal names
  // with different targets stay.
  all.erase(std::unique(all.begin(), all.end(),
                        [&](const TCollected& A, const TCollected& B) { return !less(A, B) && !less(B, A); }),
            all.end());

  TTopicEntry* index = NewTopicEntry(0, 0, 0, "");
  std::vector<std::string> lines;
  if (Files->Count == 0) {
    lines.emplace_back(LangText(kNoHelpFilesText).view());
  } else {
    lines.emplace_back(LangText(kHelpIndexTitleText).view());
    index->Links.reserve(all.size());
    TIndexLines entries(lines, ColumnWidth);
    int32_t counter = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const TKeywordEntry& k = *all[i].Keyword;
      // A run of equal names is numbered 1 to n in brackets.
      bool duplicate = i > 0 && all[i - 1].Keyword->Name == k.Name;
      if (!duplicate) {
        counter = 0;
        duplicate = i + 1 < all.size() && all[i + 1].Keyword->Name == k.Name;
      }
      entries.Add(duplicate ? k.Name + " [" + std::to_string(++counter) + "]" : k.Name);
      // One link for each Add, in the same order, ties the n-th marked entry to the n-th link.
      index->Links.push_back({k.FileNo, k.TopicId});
    }
    // An odd last entry is still pending and would otherwise be lost.
    entries.Emit();
    lines.emplace_back();
  }
  for (std::string& l : lines)
    if (l.empty()) l = " ";
  SetTopicLines(*index, lines);
  return index;
}

// ---------------------------------------------------------------- building it

void EnsureHelpCatalog() {
  if (!HelpCatalogBuilt) BuildHelpCatalog();
}

void BuildHelpCatalog() {
  ReleaseHelpCatalog();
  // AddFile tries only registered kinds, so this has to come before the first file.
  RegisterHelpKinds();
  HelpCatalog = new THelpCatalog;
  if (HelpFileList)
    for (int32_t i = 0; i < HelpFileList->Count; ++i) {
      const std::string_view entry = PStrView(static_cast<PString>(HelpFileList->Items[i]));
      // Only the first bar divides: "a.hlp|Guide|2" gives the name "a.hlp" and the text "Guide|2".
      const std::size_t bar = entry.find('|');
      if (bar == std::string_view::npos) AddHelpFile(entry, {});
      else AddHelpFile(entry.substr(0, bar), entry.substr(bar + 1));
    }
  HelpCatalogBuilt = true;
}

void ReleaseHelpCatalog() {
  FreeAndClear(HelpCatalog);
  HelpCatalogBuilt = false;
}

void AddHelpFile(std::string_view FileName, std::string_view Text) {
  // Without a catalogue nothing happens and nothing is said; a full catalogue gives the same
  // message as a refused file.
  if (!HelpCatalog || HelpCatalog->AddFile(FileName, Text)) return;
  ShowMessageBox(LangText(kHelpFileRefusedText).view(), {FmtArg(FileName)}, kErrorOK);
}

void OpenHelpCatalog() { LoadHelpFileList(); }

void CloseHelpCatalog() {
  SaveHelpFileList();
  ReleaseHelpCatalog();
}

}  // namespace qor

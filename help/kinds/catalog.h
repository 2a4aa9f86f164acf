// The installed help files: their list, which qor.idx keeps from one run
// to the next, and the catalogue that opens every listed file with the
// first kind that takes it, numbers the files it opened (from 1), and
// answers the help viewer: the topic of a file and topic number, the file
// and topic of a keyword, and the " Help index" of every keyword of every
// file, which is itself a topic with links.
//
// qor.idx (little-endian): a 4-byte count L, then L characters: the
// entries in list order joined by ";". An entry is a file name, or a file
// name, "|" and a text the kind is handed. The list is read from the home
// directory (else, for an installation of before, from the start-up
// directory) and written to the home directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/collect.h"
#include "core/objects.h"
#include "core/strtypes.h"
#include "help/kinds/kinds.h"

namespace qor {

// The language texts of the catalogue.
enum : int32_t {
  kHelpFileRefusedText = 1140,  // "... %s ...": a listed file no kind takes
  kHelpIndexTitleText = 1146,   // " Help index"
  kNoHelpFilesText = 1147,      // "No help files found!"
  kTopicNotFoundText = 1148,    // "Not found"
};

// The file name of the list.
inline constexpr std::string_view kHelpListName = "qor.idx";
// The most help files the catalogue numbers.
inline constexpr int32_t kMaxHelpFiles = 65535;

// The installed help files in the user's order; nil until
// LoadHelpFileList.
inline TAppendStringCollection* HelpFileList = nullptr;

// The list made and read from qor.idx (a list there already is freed
// first). A missing or unreadable file gives an empty list.
void LoadHelpFileList();
// The list written to qor.idx and freed; nothing without a list. Write
// errors are not reported.
void SaveHelpFileList();
// The text qor.idx holds for a list, and the entries of such a text: the
// parts between the ";", empty ones left out, each cut to 255 characters.
std::string HelpListText(TCollection* List);
std::vector<std::string> HelpListEntries(std::string_view Text);

class THelpCatalog : public TBaseObject {
 public:
  // The files opened, in that order; owned.
  TCollection* Files = nullptr;
  int32_t ColumnWidth = 40;
  int32_t FileCount = 0;

  THelpCatalog();
  void Done(bool Free) override;

  // FileNo 0 and TopicId 0: a new index; otherwise the topic from the file
  // that holds it. Nil when none does. The caller owns the entry.
  virtual TTopicEntry* GetTopic(int32_t FileNo, int32_t TopicId);
  // "Not found" (text 1148) when no file holds the topic; empty for the
  // index.
  virtual String GetTopicTitle(int32_t FileNo, int32_t TopicId);
  // The first keyword that equals Keyword ignoring case, else the first
  // that begins with it, the files in their order; the outputs are left
  // alone when there is none.
  virtual bool FindKeyword(std::string_view Keyword, int32_t& FileNo, int32_t& TopicId);
  // The index topic (FileNo 0, TopicId 0): every keyword in order, two a
  // line under a heading line for each letter, each a link; the caller
  // owns it.
  virtual TTopicEntry* BuildIndex();

  // The file opened by the first kind that takes it, numbered FileCount +
  // 1; nil when none does, or the catalogue holds kMaxHelpFiles files.
  THelpFile* AddFile(std::string_view FileName, std::string_view Text);
  // FileNo's file when it holds TopicId; else (and for FileNo 0) the first
  // file that does.
  THelpFile* FindTopicFile(int32_t FileNo, int32_t TopicId);
  THelpFile* FileByNumber(int32_t FileNo);
  THelpFile* FileAt(int32_t I) const { return static_cast<THelpFile*>(Files->Items[I]); }

 private:
  // A file's keywords loaded; a file whose keywords could not be read
  // says so (text 1159) once per catalogue.
  void LoadFileKeywords(THelpFile& File);
  std::vector<const THelpFile*> Reported_;
};

// The catalogue, nil while none is built, and whether it is.
inline THelpCatalog* HelpCatalog = nullptr;
inline bool HelpCatalogBuilt = false;

// BuildHelpCatalog unless it is built.
void EnsureHelpCatalog();
// A new catalogue of the listed files (the kinds registered first).
void BuildHelpCatalog();
// The catalogue and its files freed.
void ReleaseHelpCatalog();
// THelpCatalog::AddFile; a file no kind takes is reported (text 1140).
void AddHelpFile(std::string_view FileName, std::string_view Text);

// What the application's construction and end call: the list read, and
// the list written with the catalogue released.
void OpenHelpCatalog();
void CloseHelpCatalog();

}  // namespace qor

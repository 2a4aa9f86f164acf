// The saved selections: the program-wide list of the files that were
// selected, across directory changes and runs (File Manager Setup
// Options2 0x20), kept in qor.tag; and the records a panel command acts
// on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/objects.h"

namespace qor {

class TFileCollection;
class TFilePanel;
struct TFileRec;

// The path checksums of the selected files. A checksum entered in this
// run keeps the paths that gave it, so a second path of the same checksum
// is not taken for the first; a checksum read from qor.tag has no path
// and stands for every path that gives it.
class TTagList {
 public:
  // Rec's checksum entered for its path; false when it was there already.
  bool Add(const TFileRec* Rec);
  // Rec's path let go (a checksum read without a path goes as a whole).
  void Remove(const TFileRec* Rec);
  // The file of Path (directory, separator, name) is remembered.
  bool Holds(std::string_view Path) const;
  bool Holds(uint32_t Crc, std::string_view Path) const;
  // A checksum without a path (what qor.tag gives).
  void AddChecksum(uint32_t Crc);
  int32_t Count() const { return static_cast<int32_t>(Entries_.size()); }
  bool Empty() const { return Entries_.empty(); }
  // The checksums in ascending order, as the stored list holds them.
  std::string StoredForm() const;
  // Takes the checksums of a stored list; false when Data is not one.
  bool TakeStoredForm(std::string_view Data);

 private:
  struct TEntry {
    bool AnyPath = false;
    std::unordered_set<std::string> Paths;
  };
  std::unordered_map<uint32_t, TEntry> Entries_;
};

// The one list of the run (nil between DoneTagList and InitTagList).
inline TTagList* TagList = nullptr;
void InitTagList();
void DoneTagList();
// qor.tag in the home directory: a foreign or missing file gives an empty
// list; writing replaces the file whole.
void LoadTags();
void SaveTags();
// The signature that begins qor.tag (44 bytes).
inline constexpr std::string_view kTagsSignature{"Qorvanellis's Dos Tessaroth Tags file...\x1A\x3E\x01\x14", 44};
// The checksum of a path as the list computes it (tests give two paths
// one checksum through it).
inline uint32_t (*TagPathCrc)(std::string_view Dir, std::string_view Name) = nullptr;

// Every change of a record's selection goes through it:
// Rec->Selected = SetTagged(TagList, State, Rec). Without Options2 0x20
// it answers State and keeps nothing; otherwise the list follows and
// command 17063 is enabled while the list holds anything.
bool SetTagged(TTagList* List, bool State, const TFileRec* Rec);

// The records a command acts on: the selected ones, else the one at the
// cursor, else (the cursor on "..") every record; with OnlyCursor the
// record at the cursor alone (every record on ".."). The collection keeps
// the panel's records without owning them; nil for an empty panel.
TFileCollection* CollectFiles(TFilePanel* Panel, bool OnlyCursor);

}  // namespace qor

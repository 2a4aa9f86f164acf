/*
 * Keeps the path checksums of selected files in one program-wide list, carries them between runs
 * in a file, and picks the records a panel command works on. LoadTags rebuilds the list from the
 * file, SetTagged changes it record by record, and SaveTags writes a signature followed by the
 * sorted checksums. Paths never reach the file, so telling two files of one checksum apart works
 * just for entries added in this run. SaveTags has to come before DoneTagList, which drops the
 * list without writing it.
 */
#include "panels/tags.h"

#include <algorithm>
#include <vector>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "shell/config/config.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

constexpr uint32_t kOpt2KeepTags = 0x20;
constexpr uint16_t cmClearTags = 17063;
constexpr int32_t kTagsDelta = 10;

// Splits at the last separator and leaves it out of both parts: "C:\A\one" is summed as "C:\A" and
// "one". A separator at the very front stays as the directory, so "\one" gives "\" and "one".
uint32_t CrcOfPath(std::string_view Path) {
  const std::size_t cut = Path.find_last_of("\\/");
  if (cut == std::string_view::npos) return (TagPathCrc ? TagPathCrc : FilePathCrc)("", Path);
  std::string_view dir = Path.substr(0, cut), name = Path.substr(cut + 1);
  if (dir.empty()) dir = Path.substr(0, 1);
  return (TagPathCrc ? TagPathCrc : FilePathCrc)(dir, name);
}

void ShowClearCommand(bool On) {
  const bool changed = On ? CmdSetInclude(Framework.CommandSet, cmClearTags)
                          : CmdSetExclude(Framework.CommandSet, cmClearTags);
  // The flag is raised just when the set really changed, and left as it was otherwise.
  if (changed) Framework.CommandSetChanged = true;
}

String TagFileName() { return HomeDirPath() + "qor.tag"; }

}  // namespace

bool TTagList::Add(const TFileRec* Rec) {
  TEntry& e = Entries_[Rec->PathCrc];
  return e.Paths.insert(std::string(FileRecPath(Rec).view())).second;
}

void TTagList::Remove(const TFileRec* Rec) {
  auto it = Entries_.find(Rec->PathCrc);
  if (it == Entries_.end()) return;
  TEntry& e = it->second;
  e.Paths.erase(std::string(FileRecPath(Rec).view()));
  // An entry without paths must not stay behind, since Empty() decides whether the clear command
  // is enabled.
  if (e.AnyPath || e.Paths.empty()) Entries_.erase(it);
}

bool TTagList::Holds(uint32_t Crc, std::string_view Path) const {
  auto it = Entries_.find(Crc);
  if (it == Entries_.end()) return false;
  return it->second.AnyPath || it->second.Paths.count(std::string(Path)) > 0;
}

bool TTagList::Holds(std::string_view Path) const { return Holds(CrcOfPath(Path), Path); }

void TTagList::AddChecksum(uint32_t Crc) { Entries_[Crc].AnyPath = true; }

std::string TTagList::StoredForm() const {
  std::vector<uint32_t> crcs;
  crcs.reserve(Entries_.size());
  for (const auto& [crc, e] : Entries_) crcs.push_back(crc);
  // The map has no order of its own; sorting makes equal lists give equal bytes.
  std::sort(crcs.begin(), crcs.end());
  Local<TCardinalCollection> c(std::max<int32_t>(static_cast<int32_t>(crcs.size()), 1), kTagsDelta);
  for (uint32_t v : crcs) c.AtInsert(c.Count, TCardinalCollection::ToItem(v));
  Local<TMemoryStream> m;
  m.Put(&c);
  std::string out(static_cast<std::size_t>(m.GetSize()), '\0');
  m.Seek(0);
  m.Read(out.data(), out.size());
  return out;
}

// Adds to what the list already holds and does not clear it first, so LoadTags hands it a fresh
// list.
bool TTagList::TakeStoredForm(std::string_view Data) {
  Local<TMemoryStream> m;
  m.Write(Data.data(), Data.size());
  m.Seek(0);
  Owned<TBaseObject> o(m.Get());
  // The exact type is checked before the cast below, as the stream may hold another kind of
  // object.
  if (m.Status != stOk || !o || !IsExactly<TCardinalCollection>(o.get())) return false;
  auto* c = static_cast<TCardinalCollection*>(o.get());
  Entries_.reserve(static_cast<std::size_t>(c->Count));
  for (int32_t i = 0; i < c->Count; ++i) AddChecksum(c->Get(i));
  return true;
}

void InitTagList() {
  if (!TagList) TagList = new TTagList;
}

void DoneTagList() {
  delete TagList;
  TagList = nullptr;
  ShowClearCommand(false);
}

void LoadTags() {
  DoneTagList();
  InitTagList();
  std::string data;
  {
    Local<TBufFileStream> f(TagFileName().view(), stOpenReadShared, 2048);
    if (f.Status == stOk) {
      const int64_t size = f.GetSize();
      if (size > static_cast<int64_t>(kTagsSignature.size())) {
        data.resize(static_cast<std::size_t>(size));
        f.Read(data.data(), data.size());
        // Emptied data fails the length check below, so a failed read ends like a missing file.
        if (f.Status != stOk) data.clear();
      }
    }
  }
  ClearIOErrors();
  if (data.size() <= kTagsSignature.size() || std::string_view(data).substr(0, kTagsSignature.size()) != kTagsSignature)
    return;
  // Read into a list of its own, so that a refused form leaves the program's list empty.
  TTagList read;
  if (read.TakeStoredForm(std::string_view(data).substr(kTagsSignature.size()))) *TagList = std::move(read);
  ShowClearCommand(!TagList->Empty());
}

void SaveTags() {
  if (!TagList) return;
  std::string data(kTagsSignature);
  data += TagList->StoredForm();
  ReplaceFileContents(TagFileName().view(), data);
  ClearIOErrors();
}

bool SetTagged(TTagList* List, bool State, const TFileRec* Rec) {
  if (!(FileManagerSetup.Options2 & kOpt2KeepTags) || !List || !Rec) return State;
  if (State)
    List->Add(Rec);
  else
    List->Remove(Rec);
  ShowClearCommand(!List->Empty());
  return State;
}

TFileCollection* CollectFiles(TFilePanel* Panel, bool OnlyCursor) {
  TFileCollection* files = Panel ? Panel->Files : nullptr;
  if (!files || files->Count == 0) return nullptr;
  bool all = false;
  if (Panel->SelCount == 0 || OnlyCursor) {
    TFileRec* rec = Panel->CurrentRec();
    if (!rec) return nullptr;
    if (!rec->IsUpDir) {
      auto* one = new TFileCollection(1, 1);
      one->KeepItems = 1;
      one->Panel = Panel;
      one->AtInsert(0, rec);
      return one;
    }
    // The cursor is on "..", which stands for the whole directory.
    all = true;
  }
  int32_t wanted = all ? files->Count : Panel->SelCount;
  auto* c = new TFileCollection(std::max(wanted, 1), 1);
  c->SortMode = 96;
  c->KeepItems = 1;
  c->Panel = Panel;
  // ".." is looked for at index 0 alone and is never collected from there.
  const int32_t start = files->Rec(0)->IsUpDir ? 1 : 0;
  for (int32_t i = start; i < files->Count; ++i) {
    TFileRec* r = files->Rec(i);
    if (all || r->Selected) c->AtInsert(c->Count, r);
  }
  // Happens when the panel holds nothing but "..": the loop starts at 1 and finds no record.
  if (c->Count == 0) {
    FreeObject(c);
    return nullptr;
  }
  return c;
}

}  // namespace qor

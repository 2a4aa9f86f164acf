#include "core/ini.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "platform/fs.h"
#include "platform/oserror.h"
#include "platform/osfile.h"

namespace qor {

namespace {

constexpr std::string_view kNill = "NILL";

bool SameText(std::string_view A, std::string_view B) { return CompareStrAnsi(A, B, true) == 0; }
bool IsHeader(std::string_view Line) { return !Line.empty() && Line[0] == '['; }

// A key line's key and value, split at the first '=' (none: both empty).
std::string_view KeyOf(std::string_view Line) {
  const auto eq = Line.find('=');
  return eq == std::string_view::npos ? std::string_view() : Line.substr(0, eq);
}
std::string_view ValueOf(std::string_view Line) {
  const auto eq = Line.find('=');
  return eq == std::string_view::npos ? std::string_view() : Line.substr(eq + 1);
}

// Copies the file From into the new file To.
bool CopyToNewFile(std::string_view From, std::string_view To) {
  os::FileHandle in = os::kNoHandle, out = os::kNoHandle;
  if (os::OpenFile(From, os::kModeOpenRead, in) != 0) return false;
  bool ok = os::CreateNewFile(To, out, false) == 0;
  char buf[16384];
  for (std::size_t got = sizeof buf; ok && got == sizeof buf;) {
    std::size_t put = 0;
    ok = os::ReadFile(in, buf, sizeof buf, got) == 0 && os::WriteFile(out, buf, got, put) == 0 && put == got;
  }
  os::CloseFile(in);
  if (out != os::kNoHandle) ok = os::CloseFile(out) == 0 && ok;
  return ok;
}

// One engine: the cached file's lines and names, and the section found
// last.
class IniEngine {
 public:

  int32_t Get(std::string_view File, std::string_view Section, std::string_view Key, std::string& Value,
              std::string_view Default);
  int32_t Set(std::string_view File, std::string_view Section, std::string_view Key, std::string_view Value);
  bool Flush();
  void Close();

 private:
  void Use(std::string_view File);
  TBufferedFileReader* Recover();
  void Load();
  bool Save();
  std::string_view Line(int32_t I) const { return *static_cast<PAnsiStr>(Lines_->At(I)); }
  void AddLine(int32_t I, std::string_view S) { Lines_->AtInsert(I, NewAnsiStr(S)); }
  // Lines From to To - 1 freed, the lines after them moved up once.
  void RemoveLines(int32_t From, int32_t To);
  // SectionStart_ := the section's header (the line count when missing),
  // SectionEnd_ := the next header or the last line.
  void FindSection(std::string_view Section);
  // The key's line, -1 when the section lacks it, -2 without the section.
  int32_t FindKey(std::string_view Section, std::string_view Key);

  // The lines as the file has them, also those longer than the short
  // engine's strings; nullptr while no file is loaded.
  TLongStringCollection* Lines_ = nullptr;
  std::string FileName_, BackupName_, TempFileName_;
  std::string CachedPath_;  // the loaded file's full name
  bool HasDir_ = false;    // the file was named with a directory
  bool KeepFile_ = false;  // the file exists but was not read whole
  std::string_view LineEnd_ = "\n";
  int32_t SectionStart_ = 0;
  int32_t SectionEnd_ = 0;
};

IniEngine gShort;
IniEngine gLong;

void IniEngine::Use(std::string_view File) {
  // A name too long for the short strings keeps its cut mark, which every
  // file call refuses.
  String dir, name, ext;
  LfnFSplit(FitPath(File), dir, name, ext);
  const std::string base = std::string(dir) + std::string(name);
  const std::string full(LfnFExpand(base + ".ini"));
  if (Lines_ && !SameText(full, CachedPath_)) Close();
  FileName_ = base + ".ini";
  BackupName_ = base + ".$b$";
  TempFileName_ = base + ".$t$";
  HasDir_ = !dir.empty();
  if (!Lines_) {
    CachedPath_ = full;
    Load();
  }
}

// A missing file whose backup or temporary file a save left beside it is
// taken back from them (the backup first), so that a save killed part-way
// never leaves the settings to the defaults. Answers the reader of the
// file taken back, nullptr (IoError 2) when there is none.
TBufferedFileReader* IniEngine::Recover() {
  for (const std::string* name : {&BackupName_, &TempFileName_}) {
    // Only what a save made: a regular file, not a link someone left there.
    os::FileStatus st;
    if (os::QueryPathInfo(*name, st) != 0 || st.SymLink || (st.Attr & os::FILE_DIRECTORY)) continue;
    return NewBufferedFileReader(os::MoveFile(*name, FileName_) == 0 ? FileName_ : *name);
  }
  IoError = os::ERROR_FILE_NOT_FOUND;
  return nullptr;
}

void IniEngine::Load() {
  Lines_ = new TLongStringCollection(8, 128);
  KeepFile_ = false;
  LineEnd_ = "\n";
  Owned<TBufferedFileReader> r(NewBufferedFileReader(FileName_));
  if (!r && IoError == os::ERROR_FILE_NOT_FOUND) r.reset(Recover());
  if (!r) {
    KeepFile_ = IoError != os::ERROR_FILE_NOT_FOUND && IoError != os::ERROR_PATH_NOT_FOUND;
    ClearIOErrors();
    return;
  }
  r->AllowNul = true;  // a value may hold character 0
  std::string s;
  while (!r->Eof()) {
    r->ReadLnAnsi(s);
    std::replace(s.begin(), s.end(), '\t', ' ');
    if (!s.empty()) AddLine(Lines_->Count, s);
  }
  KeepFile_ = r->EndedEarly();
  if (r->CrLfCount > r->LfCount) LineEnd_ = "\r\n";
}

void IniEngine::FindSection(std::string_view Section) {
  const std::string target = "[" + std::string(Section) + "]";
  const int32_t n = Lines_->Count;
  SectionStart_ = n;
  for (int32_t i = 0; i < n; ++i) {
    const std::string_view l = Line(i);
    if (!IsHeader(l)) continue;
    const auto close = l.find(']');
    if (close != std::string_view::npos && SameText(l.substr(0, close + 1), target)) {
      SectionStart_ = i;
      break;
    }
  }
  SectionEnd_ = SectionStart_;
  while (SectionEnd_ + 1 < n && !IsHeader(Line(SectionEnd_ + 1))) ++SectionEnd_;
  if (SectionEnd_ + 1 < n) ++SectionEnd_;
}

int32_t IniEngine::FindKey(std::string_view Section, std::string_view Key) {
  FindSection(Section);
  if (SectionStart_ >= Lines_->Count) return -2;
  for (int32_t i = SectionStart_; i <= SectionEnd_; ++i) {
    const std::string_view l = Line(i);
    if (l[0] != ';' && !IsHeader(l) && SameText(KeyOf(l), Key)) return i;
  }
  return -1;
}

int32_t IniEngine::Get(std::string_view File, std::string_view Section, std::string_view Key, std::string& Value,
                       std::string_view Default) {
  Value = Default;
  Use(File);
  const int32_t i = FindKey(Section, Key);
  if (i < 0) return i;
  Value = ValueOf(Line(i));
  return static_cast<int32_t>(Value.size());
}

int32_t IniEngine::Set(std::string_view File, std::string_view Section, std::string_view Key,
                       std::string_view Value) {
  Use(File);
  if (SameText(Section, kNill) && SameText(Key, kNill) && SameText(Value, kNill)) return Save() ? 0 : -1;
  if (Key == kNill && Value == kNill) {
    FindSection(Section);
    if (SectionStart_ < Lines_->Count) {
      const int32_t end = SectionEnd_ > SectionStart_ && IsHeader(Line(SectionEnd_)) ? SectionEnd_ : Lines_->Count;
      RemoveLines(SectionStart_, end);
    }
    return -1;
  }
  const int32_t i = FindKey(Section, Key);
  if (Value == kNill) {
    if (i >= 0) Lines_->AtFree(i);
    return -1;
  }
  const std::string line = std::string(Key) + "=" + std::string(Value);
  if (i >= 0) {
    Lines_->AtReplace(i, NewAnsiStr(line));
  } else if (i == -1) {
    const bool before = SectionEnd_ > SectionStart_ && IsHeader(Line(SectionEnd_));
    AddLine(before ? SectionEnd_ : Lines_->Count, line);
  } else {
    AddLine(Lines_->Count, "[" + std::string(Section) + "]");
    AddLine(Lines_->Count, line);
  }
  return -1;
}

void IniEngine::RemoveLines(int32_t From, int32_t To) {
  for (int32_t i = From; i < To; ++i) Lines_->FreeItem(Lines_->At(i));
  void** items = Lines_->Items;
  std::memmove(items + From, items + To, static_cast<std::size_t>(Lines_->Count - To) * sizeof(void*));
  Lines_->Count -= To - From;
}

// The lines go to a new temporary file (made afresh, never through a link
// an earlier save or someone else left there), which is flushed to the
// disk; a copy of the old file becomes the backup; one rename puts the
// temporary file in the old file's place, and the backup goes. At every
// instant the file is the old one or the new one. A step runs only when
// every step before it worked. A read-only file is not replaced: the save
// fails and leaves it, and everything beside it, as it was.
bool IniEngine::Save() {
  if (KeepFile_) return false;
  std::string text;
  for (int32_t i = 0; i < Lines_->Count; ++i) {
    const std::string_view l = Line(i);
    if (i > 0 && IsHeader(l)) text += LineEnd_;
    text.append(l).append(LineEnd_);
  }
  // The file keeps the spelling it has on the disk.
  std::string host, target;
  if (os::ResolveHostPath(FileName_, host) != 0 || os::HostToProgramPath(host, target) != 0) target = FileName_;
  os::FileStatus old;
  const bool exists = os::QueryPathInfo(target, old) == 0;
  if (exists && (old.Attr & os::FILE_READONLY)) return false;
  const auto gone = [](int32_t E) { return E == 0 || E == os::ERROR_FILE_NOT_FOUND; };
  os::FileHandle h = os::kNoHandle;
  if (!gone(os::DeleteFile(TempFileName_)) || os::CreateNewFile(TempFileName_, h, false) != 0) return false;
  std::size_t done = 0;
  bool ok = os::WriteFile(h, text.data(), text.size(), done) == 0 && done == text.size() && os::FlushFile(h) == 0;
  ok = os::CloseFile(h) == 0 && ok;
  if (ok) CoreSeams.Tests.FileStep("ini: temporary file written");
  if (ok && exists) {
    ok = gone(os::DeleteFile(BackupName_)) && CopyToNewFile(target, BackupName_);
    if (ok) CoreSeams.Tests.FileStep("ini: backup made");
  }
  if (!ok || os::ReplaceFile(TempFileName_, target) != 0) {
    os::DeleteFile(TempFileName_);
    return false;
  }
  CoreSeams.Tests.FileStep("ini: file replaced");
  os::DeleteFile(BackupName_);
  return true;
}

bool IniEngine::Flush() {
  bool ok = true;
  if (Lines_) {
    if (!HasDir_) {
      const std::string home(HomeDirPath());
      FileName_ = home + FileName_;
      BackupName_ = home + BackupName_;
      TempFileName_ = home + TempFileName_;
    }
    ok = Save();
  }
  Close();
  return ok;
}

void IniEngine::Close() {
  FreeAndClear(Lines_);
  CachedPath_.clear();
  KeepFile_ = false;
}

}  // namespace

int32_t IniGetValue(std::string_view File, std::string_view Section, std::string_view Key, String& Value,
                    std::string_view Default) {
  std::string v;
  const int32_t r = gShort.Get(File, Section, Key, v, Default);
  Value = v;
  return r < 0 ? r : static_cast<int32_t>(Value.size());
}

int32_t IniGetInt(std::string_view File, std::string_view Section, std::string_view Key, int32_t& N,
                  int32_t Default) {
  String text;
  IniGetValue(File, Section, Key, text, IntToStr(Default));
  int32_t v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  N = ec == std::errc() && p == end && !text.empty() ? v : Default;
  return N;
}

int32_t IniSetValue(std::string_view File, std::string_view Section, std::string_view Key, std::string_view Value) {
  return gShort.Set(File, Section, Key, Value);
}

void IniSetInt(std::string_view File, std::string_view Section, std::string_view Key, int32_t N) {
  IniSetValue(File, Section, Key, IntToStr(N));
}

bool IniFlush() { return gShort.Flush(); }
void IniClose() { gShort.Close(); }

int32_t IniGetValueAnsi(std::string_view File, std::string_view Section, std::string_view Key,
                        std::string& Value, std::string_view Default) {
  return gLong.Get(File, Section, Key, Value, Default);
}

int32_t IniSetValueAnsi(std::string_view File, std::string_view Section, std::string_view Key,
                        std::string_view Value) {
  return gLong.Set(File, Section, Key, Value);
}

bool IniFlushAnsi() { return gLong.Flush(); }

}  // namespace qor

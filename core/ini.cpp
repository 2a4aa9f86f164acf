#include "core/ini.h"

#include <algorithm>
#include <charconv>

#include "core/collect.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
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
  void Load();
  bool Save();
  std::string_view Line(int32_t I) const { return *static_cast<PAnsiStr>(Lines_->At(I)); }
  void AddLine(int32_t I, std::string_view S) { Lines_->AtInsert(I, NewAnsiStr(S)); }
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

void IniEngine::Load() {
  Lines_ = new TLongStringCollection(8, 128);
  KeepFile_ = false;
  LineEnd_ = "\n";
  Owned<TBufferedFileReader> r(NewBufferedFileReader(FileName_));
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
      for (int32_t i = end; i-- > SectionStart_;) Lines_->AtFree(i);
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

// The lines go to the temporary file, which is flushed to the disk; the
// old file becomes the backup, the temporary file takes its name, and the
// backup goes. A step runs only when every step before it worked; the old
// file is back under its name when the last rename fails.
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
  os::FileHandle h = os::kNoHandle;
  if (os::OpenFile(TempFileName_, os::kModeCreate, h) != 0) return false;
  std::size_t done = 0;
  bool ok = os::WriteFile(h, text.data(), text.size(), done) == 0 && done == text.size() && os::FlushFile(h) == 0;
  ok = os::CloseFile(h) == 0 && ok;
  const auto gone = [](int32_t E) { return E == 0 || E == os::ERROR_FILE_NOT_FOUND; };
  ok = ok && gone(os::DeleteFile(BackupName_));
  const int32_t moved = ok ? os::MoveFile(target, BackupName_) : os::ERROR_FILE_NOT_FOUND;
  ok = ok && gone(moved);
  if (ok && os::MoveFile(TempFileName_, target) != 0) {
    if (moved == 0) os::MoveFile(BackupName_, target);
    ok = false;
  }
  if (!ok) {
    os::DeleteFile(TempFileName_);
    return false;
  }
  return gone(os::DeleteFile(BackupName_));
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

/*
 * Works out where the program's own files lie and which files can be run. Directory settings come
 * before the platform's defaults, and the other routines build on the resulting paths: unique
 * names are joined straight onto the swap or home directory, and a temporary batch file is created
 * under such a name. Executable endings are kept in the shared Executables setting, which
 * ExecutableExtList tidies on each call; AddExecutableExt, IsExecutableExt and FindInPath go
 * through it because they rely on every ending being closed by ';'.
 */
#include "core/progfiles.h"

#include <vector>

#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/random.h"
#include "core/strings.h"
#include "platform/args.h"
#include "platform/clock.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/oserror.h"
#include "platform/osfile.h"

namespace qor {

namespace {

constexpr int kUniqueTries = 10000;

// A directory that was set is returned as it stands, while a default gets its closing separator
// here. FreeName adds the file name directly, so a setting must already end with a separator.
// Empty means the default could not be found.
String DirOrDefault(const String& Set, int32_t (*Default)(std::string&)) {
  if (!Set.empty()) return Set;
  std::string dir;
  if (Default(dir)) return String();
  AddBackslash(dir);
  return FitPath(dir);
}

std::string PathExtValue() { return DelCharsInSetAnsi(os::GetEnv("PATHEXT"), TCharSet{' ', '\t'}); }

// Name := Prefix + 8 hex digits of Counter + Suffix; with MustNotExist the
// counter goes up until the name is free, at most kUniqueTries times.
bool FreeName(bool MustNotExist, std::string_view Prefix, std::string_view Suffix, int32_t& Counter,
              String& Name) {
  for (int tries = 1;; ++tries) {
    // The cast lets a negative counter through as eight hex digits: -1 becomes FFFFFFFF.
    Name = FitPath(std::string(Prefix) + HexLong(static_cast<uint32_t>(Counter)).str() + std::string(Suffix));
    if (!MustNotExist || !FileOrDirExists(Name)) return true;
    if (tries == kUniqueTries) return false;
    // On success Counter is the number used in Name, not the next free one.
    ++Counter;
  }
}

// A file for a program to run: it exists, is no directory and, when asked,
// has an execute bit.
bool IsProgramFile(const std::string& Path, bool NeedExecBit) {
  os::FileStatus st;
  return !IsCutPath(Path) && os::QueryPathInfo(Path, st) == 0 && !(st.Attr & os::FILE_DIRECTORY) &&
         (!NeedExecBit || st.Executable);
}

uint16_t Word(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }

// A directory as it compares: expanded, without its trailing backslash,
// upper-cased.
String DirKey(std::string_view Dir) {
  String d = LfnFExpand(Dir);
  DelBackslash(d);
  return UpStr(d);
}

}  // namespace

String HomeDirPath() { return DirOrDefault(HomeDir, os::HomeDirectory); }
String SwapDirPath() { return DirOrDefault(SwapDir, os::TempDirectory); }
String StartDirPath() { return StartDir.empty() ? ExecutableDir() : StartDir; }

bool SwapDirIsPrivate() {
  if (SwapDir.empty()) return true;
  const String own = DirOrDefault(String(), os::TempDirectory);
  // A failed lookup gives an empty own directory, which must not count as a match.
  return !own.empty() && DirKey(SwapDir) == DirKey(own);
}

bool InPrivateSwapDir(std::string_view Name) {
  if (Name.empty() || IsCutPath(Name) || !SwapDirIsPrivate()) return false;
  const String full = LfnFExpand(Name);
  const String dir = GetPathDir(full);
  // The length test turns away a name that itself ends with a separator. The directories must be
  // equal, so a file in a subdirectory does not count.
  return dir.size() < full.size() && DirKey(dir) == DirKey(SwapDirPath());
}

String ClipDirPath() {
  if (!ClipDir.empty()) return ClipDir;
  std::string dir = os::GetEnv("QORCLP");
  if (dir.empty()) return HomeDirPath();
  AddBackslash(dir);
  return FitPath(dir);
}

String ExecutableDir() {
  const std::string exe = os::ExecutablePath();
  const std::size_t slash = exe.rfind('/');
  std::string program;
  if (slash == std::string::npos || os::HostToProgramPath(exe.substr(0, slash + 1), program) != 0) return String();
  AddBackslash(program);
  return FitPath(program);
}

// ---- Unique names ------------------------------------------------------------

int32_t UniqueStamp() {
  static int32_t last = -1;
  const os::LocalDateTime t = os::Clock().Now();
  // Counts hundredths of a second: 8640000 to the day and 30 days to the month. The sum is taken
  // in 64 bits, and with the subtraction it stays within 32 bits, at most about 1.53 billion;
  // early dates of month 8 come out negative.
  int64_t v = int64_t{t.Month % 8} * 259200000 + int64_t{t.Day} * 8640000 + t.Hour * 360000 +
              t.Minute * 6000 + t.Second * 100 + t.Hundredths + Random(4) - 559023410;
  // Keeps stamps rising when the clock stands still or goes back: after 1000, a computed 998
  // becomes 1001. The value -1 means that no stamp has been given yet.
  if (last != -1 && last >= v) v = int64_t{last} + 1;
  last = static_cast<int32_t>(v);
  return last;
}

bool UniqueFileName(bool MustNotExist, std::string_view Ext, int32_t* Counter, String& Name) {
  int32_t fresh = Counter ? 0 : UniqueStamp();
  // The conditional yields a reference, so FreeName advances the caller's own counter when there
  // is one.
  return FreeName(MustNotExist, SwapDirPath(), "." + std::string(Ext), Counter ? *Counter : fresh, Name);
}

bool UniqueHomeFileName(std::string_view Suffix, String& Name) {
  int32_t counter = UniqueStamp();
  return FreeName(true, HomeDirPath(), Suffix, counter, Name);
}

bool WriteTempBatch(std::string_view Text, String& Name) {
  LfnFile f;
  String name;
  if (!TempBatName.empty()) {
    // The file of the last time goes; the new one is made afresh.
    name = TempBatName;
    EraseFile(name);
    LfnAssignText(f, name);
    LfnCreateNew(f);
  } else {
    if (!DirectoryExists(SwapDirPath())) return false;
    int32_t counter = UniqueStamp();
    for (int tries = 0; tries < kUniqueTries; ++tries, ++counter) {
      UniqueFileName(false, "BAT", &counter, name);
      LfnAssignText(f, name);
      LfnCreateNew(f);
      // UniqueFileName does not test the name here; creating the file decides, so finding a free
      // name and claiming it are one step. Only an existing file leads to another number, as other
      // errors would not go away with a new name.
      if (IoError != os::ERROR_FILE_EXISTS) break;
    }
  }
  if (IoError) return false;
  WriteLn(f, Text);
  LfnClose(f);
  if (IoError) return false;
  Name = name;
  return true;
}

// ---- Data files ----------------------------------------------------------------

String LocateDataFile(std::string_view NameC2, std::string_view NameC1, std::string_view Infix,
                      bool UseHome) {
  const auto candidate = [&](std::string_view Configured) {
    String dir, name, ext;
    LfnFSplit(Configured, dir, name, ext);
    const bool absolute = (dir.size() >= 2 && dir[1] == ':') || (!dir.empty() && IsPathSep(dir[0]));
    // With home "C:\Q\", "DATA\A.TXT" and infix "_X" give "C:\Q\DATA\A_X.TXT"; without UseHome the
    // configured directory is dropped and "A_X.TXT" remains.
    std::string d = !UseHome ? std::string() : absolute ? dir.str() : HomeDirPath().str() + dir.str();
    AddBackslash(d);
    return d + name.str() + std::string(Infix) + ext.str();
  };
  const std::string second = candidate(NameC2), first = candidate(NameC1);
  const std::string& active = Language == 0 ? first : second;
  const std::string& other = Language == 0 ? second : first;
  // The other name is not tested, so the result may be a file that does not exist.
  return FitPath(FileExists(active) ? active : other);
}

// ---- Executables ---------------------------------------------------------------

std::string ExecutableExtList() {
  std::string list(Executables);
  // Repeated because one pass over a longer run of ';' can leave a new pair behind.
  while (ReplaceAllAnsi(";;", ";", list)) {
  }
  if (!list.empty() && list.back() != ';') list += ';';
  // Stored before the PATHEXT endings are added, so those never enter the setting.
  Executables = list;
  if ((ArchiveOptions & 2) && UsePATHEXT) list += LoStrAnsi(PathExtValue()) + ";";
  return list;
}

void InitExecutableExts() {
  const std::string v = os::GetEnv("PATHEXT");
  if (!v.empty()) Executables = LoStrAnsi(v);
}

void AddExecutableExt(std::string_view Ext) {
  ExecutableExtList();  // tidies the setting first
  const std::string item = LoStrAnsi(Ext) + ";";
  if (Executables.view().find(item) == std::string_view::npos) Executables.append(item);
}

bool IsExecutableExt(std::string_view Ext) {
  // The ';' stops ".co" from matching ".com;". Ext must bring its dot, as "xe" would be found
  // inside ".exe;".
  return !Ext.empty() && ExecutableExtList().find(LoStrAnsi(Ext) + ";") != std::string::npos;
}

bool IsExecutableName(std::string_view Name) {
  String dir, name, ext;
  LfnFSplit(Name, dir, name, ext);
  return ext.size() > 1 && ext[0] == '.' && IsExecutableExt(ext);
}

String ExecutableMasks() {
  std::string v = PathExtValue();
  if (v.empty()) v = ".BAT;.COM;.EXE";
  ReplaceAllAnsi(".", "*.", v);
  return String(v);
}

void FindInPath(std::string_view Name, std::string& Found) {
  Found.clear();
  String dir, base, ext;
  LfnFSplit(Name, dir, base, ext);
  const std::string file = base.str() + ext.str();
  // The endings to try; the bare name first, which needs an execute bit.
  std::vector<std::string> endings{""};
  if (ext.empty()) {
    const std::string list = ExecutableExtList();
    for (std::size_t i = 0; i < list.size();) {
      // The list is empty or ends with ';', so find always succeeds inside this loop.
      const std::size_t j = list.find(';', i);
      if (j > i) endings.push_back(list.substr(i, j - i));
      i = j + 1;
    }
  }
  const std::vector<std::string> dirs =
      dir.empty() ? os::ProgramSearchPath() : std::vector<std::string>{dir.str()};
  // Directories are the outer loop: an earlier directory wins, whatever ending matches there.
  for (const std::string& d : dirs) {
    for (const std::string& ending : endings) {
      const std::string candidate = LongMakePath(d, file + ending);
      if (IsProgramFile(candidate, ext.empty() && ending.empty())) {
        Found = candidate;
        return;
      }
    }
  }
}

uint16_t ExeSubsystem(std::string_view Name) {
  const std::string name = TrimRightAnsi(UnquoteAnsi(TrimRightView(Name)));
  if (UpStr(GetExtWithDot(name)) != ".EXE") return 0;
  os::FileHandle h = os::kNoHandle;
  if (os::OpenFile(name, os::kModeOpenReadShared, h)) {
    std::string found;
    // Only a bare name is looked up in the search path; one with a directory or drive has failed
    // for good.
    if (name.find_first_of("\\/:") != std::string::npos) return 0;
    FindInPath(name, found);
    if (found.empty() || os::OpenFile(found, os::kModeOpenReadShared, h)) return 0;
  }
  uint16_t result = 0;
  uint8_t mz[0x40] = {};
  uint8_t hdr[0x5E] = {};
  std::size_t got = 0;
  // 0x3E bytes are enough to hold the two-byte header offset at 0x3C.
  if (os::ReadFile(h, mz, sizeof mz, got) == 0 && got >= 0x3E) {
    const uint16_t offset = Word(mz + 0x3C);
    if (offset && os::SeekFile(h, offset) == 0 && os::ReadFile(h, hdr, sizeof hdr, got) == 0) {
      if (got >= 2 && hdr[0] == 'N' && hdr[1] == 'E') {
        result = 100;
      } else if (got >= sizeof hdr && hdr[0] == 'P' && hdr[1] == 'E' && !hdr[2] && !hdr[3] &&
                 Word(hdr + 0x14) >= 0x46) {
        // The optional header starts at 0x18 and its subsystem word lies 0x44 further on, at 0x5C.
        // That is why the header must declare at least 0x46 bytes and hdr holds 0x5E.
        result = Word(hdr + 0x5C);
      }
    }
  }
  os::CloseFile(h);
  return result;
}

bool IsPMApplication(std::string_view) { return false; }

}  // namespace qor

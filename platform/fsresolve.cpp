/*
 * Turns names as the program writes them (drive letter, backslashes, any case) into host paths,
 * and host paths back into program ones. A name is first expanded as text into a drive and a list
 * of names, and only then looked up on disk, where an exact match is tried before a match without
 * regard to case. Both steps share a drive table loaded on first use, and the lookups share a
 * small cache of directory listings. Code that adds or removes an entry calls BeginDirChange
 * before the change and EndDirChange after it, which keeps a cached listing usable.
 */
#include "platform/internal/fsresolve.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/internal/faults.h"
#include "platform/internal/fsnames.h"
#include "platform/internal/fsvolume.h"
#include "platform/oserror.h"

namespace qor::os {
namespace fsimpl {
namespace {

// Cwd and CwdHost describe the same directory and have to be changed together; an empty Cwd means
// the root.
struct DriveState {
  std::string Root;              // host path, symbolic links resolved; "" = not mapped
  std::vector<std::string> Cwd;  // program names below the root
  std::string CwdHost;           // host path of the current directory
};

// Drive numbers start at 1, array indexes at 0: drive 3 is C: and lives in Drives[2].
struct DriveTable {
  std::array<DriveState, 26> Drives;
  int Current = 3;
  bool Loaded = false;
};

DriveTable gTable;

void LoadDrives(DriveTable& T);

DriveTable& Table() {
  if (!gTable.Loaded) LoadDrives(gTable);
  return gTable;
}

bool IsSep(char C) { return C == '\\' || C == '/'; }

// Also the range check for DriveOf, which indexes the array without one.
bool Mapped(const DriveTable& T, int Drive) {
  return Drive >= 1 && Drive <= 26 && !T.Drives[static_cast<std::size_t>(Drive - 1)].Root.empty();
}

DriveState& DriveOf(DriveTable& T, int Drive) { return T.Drives[static_cast<std::size_t>(Drive - 1)]; }

// Each name is counted with one separator and the surplus one is taken off at the end: X:\AB\C is
// 3 + 3 + 2 - 1 = 7.
std::size_t ProgramLength(const std::vector<std::string>& Comps) {
  std::size_t n = 3;  // "X:\"
  for (const auto& c : Comps) n += c.size() + 1;
  return Comps.empty() ? n : n - 1;
}

// Splits an absolute host path into its names, "." and ".." applied.
std::vector<std::string> SplitHost(std::string_view Host) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < Host.size()) {
    while (i < Host.size() && Host[i] == '/') ++i;
    std::size_t j = i;
    while (j < Host.size() && Host[j] != '/') ++j;
    const std::string_view c = Host.substr(i, j - i);
    if (c == "..") {
      // A ".." at the root stays at the root.
      if (!out.empty()) out.pop_back();
    } else if (!c.empty() && c != ".") {
      out.emplace_back(c);
    }
    i = j;
  }
  return out;
}

// The drive whose root holds Host (the longest root), and the host names
// below that root. 0 when no drive holds it.
int DriveOfHost(const DriveTable& T, const std::vector<std::string>& HostComps, std::size_t& Below) {
  int best = 0;
  std::size_t bestLen = 0;
  for (int d = 1; d <= 26; ++d) {
    if (!Mapped(T, d)) continue;
    const auto root = SplitHost(T.Drives[static_cast<std::size_t>(d - 1)].Root);
    // An equal length does not replace the best, so of two drives with the same root the lower
    // letter wins. The test of best is needed because the root "/" has no names: its length 0
    // would otherwise never beat the initial 0.
    if (root.size() > HostComps.size() || (best && root.size() <= bestLen)) continue;
    // Whole names are compared, so /home/user is not taken to lie below /home/u. With C: at / and
    // D: at /home/u, the path /home/u/x gives D: and Below 2.
    if (std::equal(root.begin(), root.end(), HostComps.begin())) {
      best = d;
      bestLen = root.size();
    }
  }
  Below = bestLen;
  return best;
}

// Works on the text alone, without looking at the disk. Comps is filled even when the result is
// ERROR_FILENAME_EXCED_RANGE.
int32_t TranslateHost(const DriveTable& T, std::string_view Host, int& Drive,
                      std::vector<std::string>& Comps) {
  const auto host = SplitHost(Host);
  std::size_t below = 0;
  Drive = DriveOfHost(T, host, below);
  if (!Drive) return ERROR_PATH_NOT_FOUND;
  Comps.clear();
  for (std::size_t i = below; i < host.size(); ++i) Comps.push_back(HostNameToProgram(host[i]));
  return ProgramLength(Comps) > kMaxPathLength ? ERROR_FILENAME_EXCED_RANGE : NO_ERROR;
}

void LoadDrives(DriveTable& T) {
  T = DriveTable{};
  T.Loaded = true;
  T.Drives[2].Root = "/";
  const std::string mapping = GetHostEnv("QORDRIVES");
  std::size_t i = 0;
  // A last item without a ';' ends at the size of the text, so i becomes size + 1 and the loop
  // stops.
  while (i <= mapping.size()) {
    std::size_t j = mapping.find(';', i);
    if (j == std::string::npos) j = mapping.size();
    const std::string_view item = std::string_view(mapping).substr(i, j - i);
    i = j + 1;
    if (item.size() < 2 || item[1] != '=') continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
    if (letter < 'A' || letter > 'Z') continue;
    auto& drive = T.Drives[static_cast<std::size_t>(letter - 'A')];
    const std::string path(item.substr(2));
    // "D=" with nothing after it unmaps the drive. Items are applied in order, so a later one for
    // the same letter overrides an earlier one.
    if (path.empty()) {
      drive.Root.clear();
      continue;
    }
    char real[PATH_MAX];
    struct stat st {};
    // A path that is relative, missing or not a directory leaves the drive as it was. Resolving
    // links here lets the path from getcwd, which has none either, match a root name by name.
    if (path[0] == '/' && realpath(path.c_str(), real) && stat(real, &st) == 0 && S_ISDIR(st.st_mode)) {
      drive.Root = real;
    }
  }
  // C: goes only when another drive takes its place.
  if (std::none_of(T.Drives.begin(), T.Drives.end(), [](const DriveState& D) { return !D.Root.empty(); })) {
    T.Drives[2].Root = "/";
  }
  // Has to follow the last change of a Root, as each drive starts in its root.
  for (auto& d : T.Drives) d.CwdHost = d.Root;

  char buf[PATH_MAX];
  const std::string cwd = getcwd(buf, sizeof buf) ? buf : "";
  int drive = 0;
  std::vector<std::string> comps;
  // Also fails when the directory's program form is too long; the start is then a drive root as
  // well.
  if (!cwd.empty() && TranslateHost(T, cwd, drive, comps) == NO_ERROR) {
    T.Current = drive;
    DriveOf(T, drive).Cwd = std::move(comps);
    DriveOf(T, drive).CwdHost = cwd;
    return;
  }
  // The host's directory lies outside every drive: start at a drive root.
  T.Current = Mapped(T, 3) ? 3 : 0;
  // Without C:, the lowest mapped letter becomes current.
  for (int d = 1; d <= 26 && !T.Current; ++d) {
    if (Mapped(T, d)) T.Current = d;
  }
  // The process's own directory has to follow the current drive, since relative host paths are
  // taken from it.
  if (T.Current && chdir(DriveOf(T, T.Current).Root.c_str()) != 0) {
    // Nothing better to do: the next change of directory tries again.
  }
}

// Separators are not tested, as ExpandPath has already split at them. The escape character passes
// too, so that escaped names from a listing can be used again. Zero is caught by the first test,
// before strchr could match it to the end of its string.
bool ForbiddenInName(uint8_t B, bool Pattern) {
  if (B < 0x20 || B == 0x7F) return true;
  if (Pattern && (B == '*' || B == '?')) return false;
  return std::strchr("\"*:<>?|", B) != nullptr;
}

int32_t CheckChars(std::string_view Name, bool Pattern) {
  for (char c : Name) {
    if (ForbiddenInName(static_cast<uint8_t>(c), Pattern)) return ERROR_INVALID_NAME;
  }
  return NO_ERROR;
}

// ---------------------------------------------------------------- directory index

// The names of a directory by their folded program form, for the lookups
// whose exact name does not exist. Valid while the directory's identity
// and its change times stay the same; changes the program makes itself
// are applied to it (BeginDirChange / EndDirChange).
struct DirKey {
  // Device and inode tell when the path has come to name another directory; the two times tell
  // when its entries have changed.
  dev_t Dev = 0;
  ino_t Ino = 0;
  timespec MTime{};
  timespec CTime{};
  bool operator==(const DirKey& O) const {
    return Dev == O.Dev && Ino == O.Ino && MTime.tv_sec == O.MTime.tv_sec &&
           MTime.tv_nsec == O.MTime.tv_nsec && CTime.tv_sec == O.CTime.tv_sec &&
           CTime.tv_nsec == O.CTime.tv_nsec;
  }
};

// An empty Dir marks a free slot. It is a multimap because a host directory may hold both "Readme"
// and "README", which fold to one key.
struct DirIndex {
  std::string Dir;
  DirKey Key;
  uint64_t LastUse = 0;
  std::unordered_multimap<std::string, std::string> ByFold;  // folded program name -> host name
};

constexpr std::size_t kIndexSlots = 4;
std::array<DirIndex, kIndexSlots> gIndex;
// A counter of uses, not a time; the slot with the smallest LastUse is replaced first.
uint64_t gIndexClock = 0;

// Follows symbolic links, so a link to a directory gives the key of its target.
bool KeyOf(const std::string& Dir, DirKey& K) {
  struct stat st {};
  if (stat(Dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  K = DirKey{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  return true;
}

// Compares the path's text only; whether the listing is still current is for the caller to check
// with KeyOf.
DirIndex* FindSlot(const std::string& Dir) {
  for (auto& s : gIndex) {
    if (!s.Dir.empty() && s.Dir == Dir) return &s;
  }
  return nullptr;
}

DirIndex* IndexOf(const std::string& Dir) {
  // The key is taken before the directory is read: if an entry changes during the reading and
  // moves the times, the stored key no longer matches and the next call reads again.
  DirKey key;
  if (!KeyOf(Dir, key)) return nullptr;
  DirIndex* slot = FindSlot(Dir);
  if (slot && slot->Key == key) {
    slot->LastUse = ++gIndexClock;
    return slot;
  }
  if (!slot) {
    // A slot not used yet has LastUse 0 and is therefore taken before a used one.
    slot = &*std::min_element(gIndex.begin(), gIndex.end(),
                              [](const DirIndex& A, const DirIndex& B) { return A.LastUse < B.LastUse; });
  }
  // Emptied before opendir, so that a failure leaves a free slot and not an old listing under a
  // valid path.
  slot->Dir.clear();
  slot->ByFold.clear();
  DIR* d = opendir(Dir.c_str());
  if (!d) return nullptr;
  while (const dirent* e = readdir(d)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    slot->ByFold.emplace(FoldName(HostNameToProgram(name)), std::string(name));
  }
  closedir(d);
  slot->Dir = Dir;
  slot->Key = key;
  slot->LastUse = ++gIndexClock;
  return slot;
}

// The host name in Dir whose program name is Name without regard to case:
// the one spelt exactly so when there is one, else the first by host bytes
// (Ambiguous when there are several).
bool IndexFind(const std::string& Dir, std::string_view Name, std::string& Host, bool& Ambiguous) {
  Ambiguous = false;
  DirIndex* ix = IndexOf(Dir);
  if (!ix) return false;
  auto [from, to] = ix->ByFold.equal_range(FoldName(Name));
  const std::string* best = nullptr;
  for (auto it = from; it != to; ++it) {
    // Matters for names that could not be converted directly, such as an alias no longer in the
    // alias table: encoding the host name again gives the same alias.
    if (HostNameToProgram(it->second) == Name) {
      best = &it->second;
      Ambiguous = false;
      break;
    }
    // Asked for "foo" with "Foo" and "FOO" present, this picks "FOO", the lower in byte order, and
    // sets Ambiguous. The choice does not depend on the order in the map.
    if (best && it->second != *best) Ambiguous = true;
    if (!best || it->second < *best) best = &it->second;
  }
  if (!best) return false;
  Host = *best;
  return true;
}

// Uses lstat, so a symbolic link whose target is missing still exists. St is left alone on
// failure.
bool EntryExists(const std::string& Path, struct stat* St = nullptr) {
  struct stat st {};
  const bool ok = lstat(Path.c_str(), &st) == 0;
  if (ok && St) *St = st;
  return ok;
}

// The host name of the program name Name inside Dir: the exact name, a
// case variant, or the name itself taken literally. False when none exists;
// Host is then the name a new entry gets. Ambiguous is set when several
// case variants matched.
bool LookupName(const std::string& Dir, std::string_view Name, std::string& Host, bool& Ambiguous) {
  // A name in canonical form is tried directly, which avoids reading the directory. Any other is
  // tried literally only after the index has found nothing.
  const bool canonical = ProgramNameToHost(Name, Host);
  if (canonical && EntryExists(JoinHost(Dir, Host))) return true;
  std::string found;
  bool several = false;
  if (IndexFind(Dir, Name, found, several)) {
    Host = std::move(found);
    // Kept from earlier calls, so one ambiguous name anywhere in a path marks the whole path.
    Ambiguous = Ambiguous || several;
    return true;
  }
  return !canonical && EntryExists(JoinHost(Dir, Host));
}

// Needs the last entry of HostComps to be settled. A missing entry is no error here: Exists is
// false and Host is the path a new one would get.
void FillLast(Resolved& R, const std::string& Dir) {
  R.HostDir = Dir;
  R.HostName = R.HostComps.back();
  R.Host = JoinHost(Dir, R.HostName);
  R.Exists = EntryExists(R.Host, &R.LStat);
}

}  // namespace

std::string JoinHost(std::string_view Dir, std::string_view Name) {
  std::string out(Dir);
  // The root "/" already ends in a separator and must not get a second.
  if (out.empty() || out.back() != '/') out += '/';
  out += Name;
  return out;
}

// Leaves "." and ".." in place; SplitHost applies them later.
std::string AbsoluteHost(std::string_view Path) {
  if (!Path.empty() && Path[0] == '/') return std::string(Path);
  char buf[PATH_MAX];
  return JoinHost(getcwd(buf, sizeof buf) ? buf : "/", Path);
}

// Follows links, unlike EntryExists, so a link to a directory can be used as one within a path.
bool IsHostDirectory(const std::string& Path) {
  struct stat st {};
  return stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Drops trailing dots and blanks: "foo. ." becomes "foo", while "..." has nothing left and is
// invalid. The caller has to handle "." and ".." first. A host name that really ends in a dot or
// blank comes with that character escaped and so keeps it.
int32_t NormalizeComponent(std::string_view Raw, std::string& Out) {
  std::size_t n = Raw.size();
  while (n > 0 && (Raw[n - 1] == '.' || Raw[n - 1] == ' ')) --n;
  if (n == 0) return ERROR_INVALID_NAME;
  Out.assign(Raw.substr(0, n));
  return CheckChars(Out, false);
}

// Purely textual: the names need not exist, and they keep the case they were given in.
int32_t ExpandPath(std::string_view Name, unsigned Flags, PathParts& P) {
  DriveTable& t = Table();
  P = PathParts{};
  if (Name.empty()) return ERROR_FILE_NOT_FOUND;
  std::size_t i = 0;
  if (Name.size() >= 2 && Name[1] == ':' && std::isalpha(static_cast<unsigned char>(Name[0]))) {
    P.Drive = std::toupper(static_cast<unsigned char>(Name[0])) - 'A' + 1;
    i = 2;
  } else {
    if (Name.size() >= 2 && IsSep(Name[0]) && IsSep(Name[1])) return ERROR_BAD_NETPATH;
    P.Drive = t.Current;
  }
  if (!Mapped(t, P.Drive)) return ERROR_INVALID_DRIVE;
  // Without a leading separator the path starts in that drive's own current directory: with D: in
  // \A\B, "D:x" gives D:\A\B\x and "D:..\x" gives D:\A\x.
  if (i >= Name.size() || !IsSep(Name[i])) P.Comps = DriveOf(t, P.Drive).Cwd;

  // The last non-empty name, for the pattern rule.
  std::size_t end = Name.size();
  while (end > i && IsSep(Name[end - 1])) --end;
  while (i < end) {
    while (i < end && IsSep(Name[i])) ++i;
    std::size_t j = i;
    while (j < end && !IsSep(Name[j])) ++j;
    const std::string_view raw = Name.substr(i, j - i);
    i = j;
    // A pattern skips NormalizeComponent, so its trailing dots stay and '*' and '?' are accepted.
    // Wildcards in an earlier name are still refused.
    if ((Flags & kPattern) && j == end) {
      if (int32_t e = CheckChars(raw, true)) return e;
      P.Comps.emplace_back(raw);
    } else if (raw == "..") {
      if (!P.Comps.empty()) P.Comps.pop_back();
    } else if (raw != ".") {
      std::string comp;
      if (int32_t e = NormalizeComponent(raw, comp)) return e;
      P.Comps.push_back(std::move(comp));
    }
  }
  return ProgramLength(P.Comps) > kMaxPathLength ? ERROR_FILENAME_EXCED_RANGE : NO_ERROR;
}

// Needs a drive from 1 to 26. Without names the result is "X:\", the one case that ends in a
// separator.
std::string ProgramPath(const PathParts& P) {
  std::string out;
  out += static_cast<char>('A' + P.Drive - 1);
  out += ":\\";
  for (std::size_t k = 0; k < P.Comps.size(); ++k) {
    if (k) out += '\\';
    out += P.Comps[k];
  }
  return out;
}

// A missing last name is a success with Exists false, so callers can create it; a missing
// directory before it is ERROR_PATH_NOT_FOUND.
int32_t ResolveParts(const PathParts& P, Resolved& R) {
  R = Resolved{};
  R.Parts = P;
  const std::string& root = DriveRoot(P.Drive);
  if (root.empty()) return ERROR_INVALID_DRIVE;
  const std::size_t n = P.Comps.size();
  if (n == 0) {
    // The root has no parent here, so HostDir, HostName and HostComps stay empty.
    R.Host = root;
    R.Exists = EntryExists(root, &R.LStat);
    return R.Exists ? NO_ERROR : ERROR_NOT_READY;
  }

  // Usually every name is exact: one look at the full path (and at its
  // directory when the last name is new or spelt differently).
  bool canonical = true;
  R.HostComps.resize(n);
  // The call stands left of && so that it runs for every name: each entry of HostComps is to be
  // filled even after one that is not canonical.
  for (std::size_t k = 0; k < n; ++k) canonical = ProgramNameToHost(P.Comps[k], R.HostComps[k]) && canonical;
  if (canonical) {
    std::string dir = root;
    for (std::size_t k = 0; k + 1 < n; ++k) dir = JoinHost(dir, R.HostComps[k]);
    std::string full = JoinHost(dir, R.HostComps.back());
    if (EntryExists(full, &R.LStat)) {
      R.Exists = true;
      R.HostDir = std::move(dir);
      R.HostName = R.HostComps.back();
      R.Host = std::move(full);
      return NO_ERROR;
    }
    if (IsHostDirectory(dir)) {
      // The result is not needed: the last entry becomes either the name found or the one a new
      // file gets, and FillLast checks which.
      LookupName(dir, P.Comps.back(), R.HostComps.back(), R.Ambiguous);
      FillLast(R, dir);
      return NO_ERROR;
    }
  }

  // Name by name.
  std::string dir = root;
  // Reached when a name is not canonical or the directory is not spelt exactly so. For
  // \docs\NEW.TXT with "Docs" on disk, the first round finds "Docs" and the second looks for
  // NEW.TXT inside it.
  for (std::size_t k = 0; k < n; ++k) {
    const bool found = LookupName(dir, P.Comps[k], R.HostComps[k], R.Ambiguous);
    if (k + 1 == n) break;
    const std::string next = JoinHost(dir, R.HostComps[k]);
    if (!found || !IsHostDirectory(next)) {
      // Cleared so that the caller gets no half-translated list.
      R.HostComps.clear();
      return ERROR_PATH_NOT_FOUND;
    }
    dir = next;
  }
  FillLast(R, dir);
  return NO_ERROR;
}

int32_t Resolve(std::string_view Name, Resolved& R, unsigned Flags) {
  PathParts p;
  if (int32_t e = ExpandPath(Name, Flags, p)) {
    R = Resolved{};
    return e;
  }
  if (int32_t e = ResolveParts(p, R)) return e;
  // Reading may use the variant picked by byte order, but a change is refused when it could hit
  // the wrong one of several. R is filled in either way.
  return (Flags & kForChange) && R.Ambiguous ? ERROR_ACCESS_DENIED : NO_ERROR;
}

// Returns a reference into the table, whose text changes when the drives are reloaded; kNone is
// static so that the empty result can be a reference too.
const std::string& DriveRoot(int Drive) {
  static const std::string kNone;
  DriveTable& t = Table();
  return Mapped(t, Drive) ? DriveOf(t, Drive).Root : kNone;
}

// Checks the current directory of each mapped drive, not just of the current one. Device and inode
// are compared because one directory can be reached by several paths.
bool IsCurrentDirectory(dev_t Dev, ino_t Ino) {
  for (const auto& d : Table().Drives) {
    struct stat st {};
    if (!d.Root.empty() && stat(d.CwdHost.c_str(), &st) == 0 && st.st_dev == Dev && st.st_ino == Ino)
      return true;
  }
  return false;
}

DirChange BeginDirChange(const std::string& HostDir) {
  DirChange c{HostDir, false};
  if (DirIndex* slot = FindSlot(HostDir)) {
    DirKey key;
    // Has to be checked before the change, which itself moves the times. A listing already out of
    // date is dropped, since adding one name would not repair it.
    if (KeyOf(HostDir, key) && key == slot->Key) {
      c.Tracked = true;
    } else {
      slot->Dir.clear();
      slot->ByFold.clear();
    }
  }
  return c;
}

void EndDirChange(const DirChange& C, std::string_view HostName, bool Added) {
  if (!C.Tracked) return;
  DirIndex* slot = FindSlot(C.Dir);
  if (!slot) return;
  const std::string key = FoldName(HostNameToProgram(HostName));
  auto [from, to] = slot->ByFold.equal_range(key);
  // Other host names may share the folded key, so the entry is picked by its exact host name.
  auto it = std::find_if(from, to, [&](const auto& E) { return E.second == HostName; });
  if (Added && it == to) {
    slot->ByFold.emplace(key, std::string(HostName));  // a name replaced in place is there already
  } else if (!Added && it != to) {
    slot->ByFold.erase(it);
  }
  // Takes over the times the program's own change has set; otherwise the next lookup would read
  // the whole directory again.
  if (!KeyOf(C.Dir, slot->Key)) {
    slot->Dir.clear();
    slot->ByFold.clear();
  }
}

}  // namespace fsimpl

// ---------------------------------------------------------------- drive calls

using namespace fsimpl;

// Current directories are set anew as well, from the process's directory or the roots.
void ReloadDrives() {
  LoadDrives(gTable);
  for (auto& s : gIndex) {
    s.Dir.clear();
    s.ByFold.clear();
  }
}

int32_t QueryCurrentDisk(int& Drive, uint32_t& DriveMap) {
  DriveTable& t = Table();
  Drive = t.Current;
  DriveMap = 0;
  const MountTable& mounts = CurrentMounts();
  for (int d = 1; d <= 26; ++d) {
    // Bit 0 is A:, so C: alone gives 1 << 2 = 4. A mapped drive whose root is not present is left
    // out.
    if (Mapped(t, d) && RootPresent(mounts, DriveOf(t, d).Root)) DriveMap |= 1u << (d - 1);
  }
  return NO_ERROR;
}

int32_t SetDefaultDisk(int Drive) {
  DriveTable& t = Table();
  if (!Mapped(t, Drive)) return ERROR_INVALID_DRIVE;
  DriveState& d = DriveOf(t, Drive);
  // The process has one current directory while each drive remembers its own, so changing drives
  // means moving there.
  if (chdir(d.CwdHost.c_str()) != 0) {
    // Its directory has gone: the drive starts again at its root.
    if (chdir(d.Root.c_str()) != 0) return LastOsError();
    d.Cwd.clear();
    d.CwdHost = d.Root;
  }
  t.Current = Drive;
  return NO_ERROR;
}

int32_t QueryCurrentDir(int Drive, std::string& Dir) {
  if (int32_t e = InjectedFault(FaultCall::QueryDir)) return e;
  DriveTable& t = Table();
  if (Drive == 0) Drive = t.Current;
  if (!Mapped(t, Drive)) return ERROR_INVALID_DRIVE;
  PathParts p{Drive, DriveOf(t, Drive).Cwd};
  // Cuts off "X:\", so the root gives an empty string.
  Dir = ProgramPath(p).substr(3);
  return NO_ERROR;
}

int32_t SetCurrentDir(std::string_view Path) {
  if (int32_t e = InjectedFault(FaultCall::ChangeDir)) return e;
  Resolved r;
  if (int32_t e = Resolve(Path, r)) return e;
  if (!r.Exists || !IsHostDirectory(r.Host)) return ERROR_PATH_NOT_FOUND;
  DriveTable& t = Table();
  // For another drive the directory is just remembered; SetDefaultDisk moves there later. The
  // chdir comes before the table is touched, so a failure leaves the old state whole.
  if (r.Parts.Drive == t.Current && chdir(r.Host.c_str()) != 0) return LastOsError();
  DriveState& d = DriveOf(t, r.Parts.Drive);
  d.Cwd.clear();
  // Built from the host names, so the stored path has the spelling found on disk: a change to
  // \DOCS is kept as "Docs" if the directory is called that.
  for (const auto& h : r.HostComps) d.Cwd.push_back(HostNameToProgram(h));
  d.CwdHost = r.Host;
  return NO_ERROR;
}

// The name need not exist. No pattern flag is passed, so '*' or '?' gives ERROR_INVALID_NAME.
int32_t QueryFullName(std::string_view Name, std::string& Full) {
  PathParts p;
  if (int32_t e = ExpandPath(Name, 0, p)) return e;
  Full = ProgramPath(p);
  return NO_ERROR;
}

// A relative Host is taken from the process's directory. Program is left alone on failure.
int32_t HostToProgramPath(std::string_view Host, std::string& Program) {
  PathParts p;
  if (int32_t e = TranslateHost(Table(), AbsoluteHost(Host), p.Drive, p.Comps)) return e;
  Program = ProgramPath(p);
  return NO_ERROR;
}

std::string HostNameToProgramName(std::string_view Host) { return HostNameToProgram(Host); }

}  // namespace qor::os

// Directory searches.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/internal/fsnames.h"
#include "platform/internal/fsresolve.h"
#include "platform/internal/fsstat.h"
#include "platform/oserror.h"

namespace qor::os {

using namespace fsimpl;

namespace {

constexpr std::size_t kMaxSearches = 256;

struct Entry {
  std::string Key;   // folded program name
  std::string Name;  // program name
  std::string Host;  // host name; for "." and ".." the host path of the directory
  bool Dot = false;  // "." or ".."
};

struct Search {
  std::string Dir;  // host path of the searched directory
  int Fd = -1;      // the directory, for looking at its entries
  uint32_t Attr = 0;
  std::vector<Entry> Entries;
  std::size_t Next = 0;
  Search() = default;
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  ~Search() {
    if (Fd >= 0) close(Fd);
  }
};

std::vector<std::unique_ptr<Search>> gSearches;  // handle = index + 1

bool HasWildcards(std::string_view Mask) { return Mask.find_first_of("*?") != std::string_view::npos; }

// Plain matching: * any run, ? one character; at the end of the name the
// rest of the mask may be * and ? only (a ? at the end also matches
// nothing, as the system has it).
bool Glob(std::string_view N, std::string_view M) {
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < N.size()) {
    if (m < M.size() && M[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < M.size() && (M[m] == '?' || M[m] == N[n])) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < M.size() && (M[m] == '*' || M[m] == '?')) ++m;
  return m == M.size();
}

// The system's mask rules on folded names: "*" and "*.*" match all, a
// mask ending in ".*" also matches the name without an extension, one
// ending in "." only names without one.
bool MaskMatches(std::string_view Name, std::string_view Mask) {
  if (Mask == "*" || Mask == "*.*") return true;
  if (Glob(Name, Mask)) return true;
  if (Mask.size() > 2 && Mask.substr(Mask.size() - 2) == ".*")
    return Glob(Name, Mask.substr(0, Mask.size() - 2));
  if (Mask.size() > 1 && Mask.back() == '.' && Mask != "..") {
    return Name.find('.') == std::string_view::npos && Glob(Name, Mask.substr(0, Mask.size() - 1));
  }
  return false;
}

bool Qualifies(uint32_t EntryAttr, uint32_t SearchAttr) {
  const uint32_t may = SearchAttr & 0xFF, must = (SearchAttr >> 8) & 0xFF;
  if (EntryAttr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY) & ~may) return false;
  return (EntryAttr & must) == must;
}

int32_t Advance(Search& S, FindEntry& E) {
  while (S.Next < S.Entries.size()) {
    const Entry& en = S.Entries[S.Next++];
    FileStatus st;
    int32_t e = NO_ERROR;
    if (en.Dot) {
      e = StatHost(AT_FDCWD, "", en.Host, "", st);
    } else if (S.Fd >= 0) {
      e = StatHost(S.Fd, S.Dir, en.Host, en.Host, st);
    } else {
      e = StatHost(AT_FDCWD, "", JoinHost(S.Dir, en.Host), en.Host, st);
    }
    const bool ok = e == NO_ERROR;
    if (!ok || !Qualifies(st.Attr, S.Attr)) continue;  // gone since the listing, or filtered
    static_cast<FileStatus&>(E) = st;
    E.Name = en.Name;
    return NO_ERROR;
  }
  return ERROR_NO_MORE_FILES;
}

Search* SearchOf(SearchHandle H) {
  if (H <= 0 || static_cast<std::size_t>(H) > gSearches.size()) return nullptr;
  return gSearches[static_cast<std::size_t>(H - 1)].get();
}

// Appends the names of the search's directory that match Mask, in order,
// and keeps the directory open for the search.
int32_t ListMatching(Search& S, std::string_view Mask) {
  DIR* d = opendir(S.Dir.c_str());
  if (!d) return LastOsError();
  S.Fd = fcntl(dirfd(d), F_DUPFD_CLOEXEC, 0);
  const std::string mask = FoldName(Mask);
  const auto first = static_cast<std::ptrdiff_t>(S.Entries.size());
  while (const dirent* e = readdir(d)) {
    const std::string_view host(e->d_name);
    if (host == "." || host == "..") continue;
    std::string name = HostNameToProgram(host);
    std::string key = FoldName(name);
    if (MaskMatches(key, mask))
      S.Entries.push_back({std::move(key), std::move(name), std::string(host), false});
  }
  closedir(d);
  std::sort(S.Entries.begin() + first, S.Entries.end(),
            [](const Entry& A, const Entry& B) { return A.Key != B.Key ? A.Key < B.Key : A.Name < B.Name; });
  return NO_ERROR;
}

}  // namespace

int32_t FindFirst(std::string_view Pattern, uint32_t Attr, SearchHandle& Handle, FindEntry& Entry) {
  Handle = kNoSearch;
  PathParts p;
  if (int32_t e = ExpandPath(Pattern, kPattern, p)) return e;
  if (p.Comps.empty()) return ERROR_NO_MORE_FILES;  // a drive root has no entry of its own
  const std::string mask = std::move(p.Comps.back());
  p.Comps.pop_back();
  Resolved dir;
  if (int32_t e = ResolveParts(p, dir)) return e;
  struct stat st {};
  if (!dir.Exists || stat(dir.Host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;

  auto s = std::make_unique<Search>();
  s->Dir = dir.Host;
  s->Attr = Attr;
  const bool belowRoot = !p.Comps.empty();
  const bool wild = HasWildcards(mask);
  if (belowRoot && (wild || mask == "." || mask == "..")) {
    const std::string folded = FoldName(mask);
    std::string parent = DriveRoot(p.Drive);
    for (std::size_t k = 0; k + 1 < dir.HostComps.size(); ++k) parent = JoinHost(parent, dir.HostComps[k]);
    if (MaskMatches(".", folded)) s->Entries.push_back({".", ".", dir.Host, true});
    if (MaskMatches("..", folded)) s->Entries.push_back({"..", "..", parent, true});
  }
  if (wild) {
    if (int32_t e = ListMatching(*s, mask)) return e;
  } else if (mask != "." && mask != "..") {
    // One name: looked up, not listed.
    PathParts one = p;
    one.Comps.emplace_back();
    if (int32_t e = NormalizeComponent(mask, one.Comps.back())) return e;
    Resolved r;
    if (int32_t e = ResolveParts(one, r)) return e;
    if (r.Exists) s->Entries.push_back({"", HostNameToProgram(r.HostName), r.HostName, false});
  }
  if (int32_t e = Advance(*s, Entry)) return e;

  std::size_t slot = 0;
  while (slot < gSearches.size() && gSearches[slot]) ++slot;
  if (slot == gSearches.size()) {
    if (slot >= kMaxSearches) return ERROR_NO_MORE_SEARCH_HANDLES;
    gSearches.emplace_back();
  }
  gSearches[slot] = std::move(s);
  Handle = static_cast<SearchHandle>(slot + 1);
  return NO_ERROR;
}

int32_t FindNext(SearchHandle Handle, FindEntry& Entry) {
  Search* s = SearchOf(Handle);
  return s ? Advance(*s, Entry) : ERROR_INVALID_HANDLE;
}

int32_t FindClose(SearchHandle Handle) {
  if (!SearchOf(Handle)) return ERROR_INVALID_HANDLE;
  gSearches[static_cast<std::size_t>(Handle - 1)].reset();
  return NO_ERROR;
}

}  // namespace qor::os

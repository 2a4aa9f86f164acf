// Directory searches.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/internal/faults.h"
#include "platform/internal/fsnames.h"
#include "platform/internal/fsresolve.h"
#include "platform/internal/fsstat.h"
#include "platform/oserror.h"

namespace qor::os {

using namespace fsimpl;

namespace {

constexpr std::size_t kMaxSearches = 256;

// The status of a search's entries is read ahead of the caller in batches
// that double in size: a caller that stops early has paid for few, one
// that reads the whole directory for few rounds. A batch from
// kSharedBatch entries on is shared out in chunks among the calling thread
// and up to kMaxReaders more, which are joined before the batch ends.
constexpr std::size_t kFirstBatch = 64;
constexpr std::size_t kSharedBatch = 1024;
constexpr std::size_t kChunk = 128;
constexpr unsigned kMaxReaders = 4;
constexpr int32_t kNotRead = -1;

struct Entry {
  std::string Key;   // folded program name
  std::string Name;  // program name
  std::string Host;  // host name; for "." and ".." the host path of the directory
  bool Dot = false;  // "." or ".."
};

struct Search {
  std::string Dir;          // host path of the searched directory
  int Fd = -1;              // the directory, for looking at its entries
  int64_t UnaskedDev = -1;  // the directory's device when its entries hold no stored bits
  LocalTimeCache Times;
  uint32_t Attr = 0;
  std::vector<Entry> Entries;      // in the order of the search (once sorted)
  std::vector<HostStatus> Status;  // the status of Entries[k] at k, once read
  std::vector<int32_t> Errors;     // and the error of reading it
  std::size_t Next = 0;            // position in Entries
  std::size_t Read = 0;            // positions before this one have their status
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

// Reads the status of the entry at position K. Touches nothing but the
// position's own status and error.
void ReadPosition(Search& S, int Fd, std::size_t K) {
  const Entry& e = S.Entries[K];
  if (e.Dot) {
    S.Errors[K] = ReadHostStatus(AT_FDCWD, "", e.Host, S.Status[K]);
  } else if (Fd >= 0) {
    S.Errors[K] = ReadHostStatus(Fd, S.Dir, e.Host, S.Status[K], S.UnaskedDev);
  } else {
    S.Errors[K] = ReadHostStatus(AT_FDCWD, "", JoinHost(S.Dir, e.Host), S.Status[K], S.UnaskedDev);
  }
}

// The processors this process may run on (its affinity, not the machine's
// count): on one of them helper threads only take turns with the caller.
unsigned UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

// Reads positions [Begin, End) on this thread and a few more. Each chunk
// goes to one thread, so every position is written by one thread only; the
// cache of stored bits is only looked at until all have been joined. A
// reader that fails (no memory) stops, and what it left is read here.
void ReadShared(Search& S, std::size_t Begin, std::size_t End) {
  std::atomic<std::size_t> next{Begin};
  auto read = [&S, &next, End](bool Own) {
    // Threads that share one open directory contend for its reference
    // count on every call: a helper opens the directory again for itself.
    const int own = Own && S.Fd >= 0 ? openat(S.Fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    const int fd = own >= 0 ? own : S.Fd;
    try {
      for (std::size_t i; (i = next.fetch_add(kChunk, std::memory_order_relaxed)) < End;) {
        for (std::size_t k = i; k < std::min(End, i + kChunk); ++k) ReadPosition(S, fd, k);
      }
    } catch (...) {
    }
    if (own >= 0) close(own);
  };
  const unsigned cores = UsableCpus();
  const unsigned helpers = std::min(kMaxReaders, cores > 1 ? cores - 1 : 0u);
  std::vector<std::thread> readers;
  readers.reserve(helpers);
  for (unsigned k = 0; k < helpers; ++k) {
    try {
      readers.emplace_back(read, true);
    } catch (const std::system_error&) {
      break;  // no more threads now: the others share the work
    }
  }
  read(false);
  for (auto& t : readers) t.join();
  for (std::size_t k = Begin; k < End; ++k) {
    if (S.Errors[k] == kNotRead) ReadPosition(S, S.Fd, k);
  }
}

// Reads the status of the next batch of entries.
void ReadAhead(Search& S) {
  if (S.Status.empty()) {
    S.Status.resize(S.Entries.size());
    S.Errors.assign(S.Entries.size(), kNotRead);
  }
  const std::size_t begin = S.Read;
  const std::size_t end = std::min(S.Entries.size(), begin + std::max(kFirstBatch, begin));
  if (end - begin >= kSharedBatch) {
    ReadShared(S, begin, end);
  } else {
    for (std::size_t k = begin; k < end; ++k) ReadPosition(S, S.Fd, k);
  }
  RememberStored(std::span(S.Status).subspan(begin, end - begin));
  S.Read = end;
}

int32_t Advance(Search& S, FindEntry& E) {
  while (S.Next < S.Entries.size()) {
    if (S.Next == S.Read) ReadAhead(S);
    const std::size_t k = S.Next++;
    if (S.Errors[k] != NO_ERROR) continue;  // gone since the listing
    const Entry& en = S.Entries[k];
    FileStatus st;
    MakeFileStatus(S.Status[k], en.Dot ? std::string_view() : std::string_view(en.Host), st, &S.Times);
    if (!Qualifies(st.Attr, S.Attr)) continue;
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
  // Entries are asked for their stored bits only where they may hold some
  // (the directory tells, fsstat.h).
  if (uint64_t dev = 0; !EntriesMayHoldStored(dirfd(d), dev)) S.UnaskedDev = static_cast<int64_t>(dev);
  const std::string mask = FoldName(Mask);
  // Room for the entries the directory's size suggests, so that a large
  // listing is not moved as it grows.
  if (struct stat st {}; fstat(dirfd(d), &st) == 0 && st.st_size > 0)
    S.Entries.reserve(static_cast<std::size_t>(std::min<off_t>(st.st_size / 24, 1 << 20)));
  while (const dirent* e = readdir(d)) {
    const std::string_view host(e->d_name);
    if (host == "." || host == "..") continue;
    std::string name = HostNameToProgram(host);
    std::string key = FoldName(name);
    if (MaskMatches(key, mask))
      S.Entries.push_back({std::move(key), std::move(name), std::string(host), false});
  }
  closedir(d);
  return NO_ERROR;
}

// The first 8 bytes of S from From on as one number that orders as the
// bytes do, padded with zero bytes (names hold none).
uint64_t Prefix8(std::string_view S, std::size_t From) {
  uint64_t v = 0;
  for (std::size_t k = From; k < From + 8; ++k) v = v << 8 | (k < S.size() ? static_cast<uint8_t>(S[k]) : 0u);
  return v;
}

// The search's order: the first Dots entries as they are ("." and ".."),
// then the rest by folded name, ties by the program's bytes. The first 16
// bytes of each folded name are sorted as numbers, so most comparisons
// never reach the names.
void SortEntries(Search& S, std::size_t Dots) {
  struct SortKey {
    uint64_t Hi = 0, Lo = 0;
    uint32_t Index = 0;
  };
  std::vector<SortKey> keys;
  keys.reserve(S.Entries.size() - Dots);
  for (std::size_t i = Dots; i < S.Entries.size(); ++i) {
    const std::string& key = S.Entries[i].Key;
    keys.push_back({Prefix8(key, 0), Prefix8(key, 8), static_cast<uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [&E = S.Entries](const SortKey& A, const SortKey& B) {
    if (A.Hi != B.Hi) return A.Hi < B.Hi;
    if (A.Lo != B.Lo) return A.Lo < B.Lo;
    const int c = E[A.Index].Key.compare(E[B.Index].Key);
    return c != 0 ? c < 0 : E[A.Index].Name < E[B.Index].Name;
  });
  // The entries themselves in that order: the status reads and the
  // answers then walk them one after the other.
  std::vector<Entry> sorted;
  sorted.reserve(S.Entries.size());
  for (std::size_t i = 0; i < Dots; ++i) sorted.push_back(std::move(S.Entries[i]));
  for (const SortKey& k : keys) sorted.push_back(std::move(S.Entries[k.Index]));
  S.Entries.swap(sorted);
}

}  // namespace

int32_t FindFirst(std::string_view Pattern, uint32_t Attr, SearchHandle& Handle, FindEntry& Entry) {
  Handle = kNoSearch;
  if (int32_t e = InjectedFault(FaultCall::Search)) return e;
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
  const std::size_t dots = s->Entries.size();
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
    s->UnaskedDev = UnaskedDevOf(dir.Host);
  }
  SortEntries(*s, dots);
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
  if (int32_t e = InjectedFault(FaultCall::Search)) return e;
  Search* s = SearchOf(Handle);
  return s ? Advance(*s, Entry) : ERROR_INVALID_HANDLE;
}

int32_t FindClose(SearchHandle Handle) {
  if (!SearchOf(Handle)) return ERROR_INVALID_HANDLE;
  gSearches[static_cast<std::size_t>(Handle - 1)].reset();
  return NO_ERROR;
}

}  // namespace qor::os

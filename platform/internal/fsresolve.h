// Inside the file-system substitute: the drive table, the expansion of
// program paths and their resolution to host paths. Only platform/ uses
// this header; the rest of the program uses fs.h and osfile.h.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::os::fsimpl {

// A program path taken apart: the drive (1 = A) and the names below its
// root, "." and ".." already applied.
struct PathParts {
  int Drive = 0;
  std::vector<std::string> Comps;
};

enum : unsigned {
  kPattern = 1,    // the last name is a search mask: kept as it stands, * and ? allowed
  kForChange = 2,  // the call changes or removes what the name leads to: an ambiguous name answers 5
};

// Expands Name against the current drive and its current directory.
// Errors: 2 (empty), 15 (drive not mapped), 53 (network name), 123 (a
// character names may not hold), 206 (the full path exceeds 255).
int32_t ExpandPath(std::string_view Name, unsigned Flags, PathParts& P);

// One name as a path component: trailing dots and blanks dropped (as the
// system does), checked for characters names may not hold.
int32_t NormalizeComponent(std::string_view Raw, std::string& Out);

// "X:\a\b" for P.
std::string ProgramPath(const PathParts& P);

// Where a program path leads on the host.
struct Resolved {
  PathParts Parts;
  std::string Host;                    // host path
  std::string HostDir;                 // host path of its directory ("" for a drive root)
  std::string HostName;                // host name of the last component ("" for a drive root)
  std::vector<std::string> HostComps;  // host names below the drive root
  bool Exists = false;
  // Some name, not spelt exactly so on the host, matched several case
  // variants (the first by host bytes was taken).
  bool Ambiguous = false;
  struct stat LStat {};  // the entry itself (not followed), when it exists
};

// Resolves each name case-insensitively (exact name first). A missing last
// name leaves Exists false with the host name a new file would get; a
// missing or non-directory component before it gives 3. With kForChange,
// an ambiguous name gives 5: what changes or removes a file never guesses
// which one is meant.
int32_t Resolve(std::string_view Name, Resolved& R, unsigned Flags = 0);
int32_t ResolveParts(const PathParts& P, Resolved& R);

// Dir + "/" + Name without doubling the slash of "/".
std::string JoinHost(std::string_view Dir, std::string_view Name);
// A host path made absolute against the process's current directory.
std::string AbsoluteHost(std::string_view Path);
// The host path is a directory (symbolic links followed).
bool IsHostDirectory(const std::string& Path);
// No write permission bit at all: the read-only attribute.
inline bool ReadOnlyMode(mode_t Mode) { return (Mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }
// A regular file whose content the user may trust: owned by the user or
// root, and writable by neither group nor others.
inline bool TrustedFileStatus(const struct stat& St) {
  return S_ISREG(St.st_mode) && (St.st_uid == geteuid() || St.st_uid == 0) && !(St.st_mode & (S_IWGRP | S_IWOTH));
}

// The host root of drive Drive (1 = A), "" when it is not mapped.
const std::string& DriveRoot(int Drive);

// True when the directory with the given identity is the current
// directory of a drive.
bool IsCurrentDirectory(dev_t Dev, ino_t Ino);

// Keeps the case-insensitive index of a directory current across a change
// the program makes itself: Begin before the change, End after it.
struct DirChange {
  std::string Dir;
  bool Tracked = false;
};
DirChange BeginDirChange(const std::string& HostDir);
void EndDirChange(const DirChange& C, std::string_view HostName, bool Added);

}  // namespace qor::os::fsimpl

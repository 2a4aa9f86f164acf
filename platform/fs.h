// The substitute of the operating system's file-system calls: drives and
// their current directories, path information, attributes, file times,
// extended attributes, directory searches, file-system information, and
// the program's own directories. docs/files.md describes the mapping.
//
// Names are the program's (code page 866, "X:\dir\name", '\' or '/',
// relative to the drive's current directory). They resolve to host files
// case-insensitively (fsnames.h for names that code page 866 cannot hold).
// A name that matches several case variants, none spelt so, is read as the
// first by host bytes; a call that changes or removes what it names
// refuses it (5).
// Every call answers 0 or an OS/2 error number; the refusals of the system
// (read-only files, no replacing rename, no opening of directories) hold
// for the super-user too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::os {

// The longest full path a call accepts (error 206 beyond).
constexpr std::size_t kMaxPathLength = 255;

constexpr uint32_t FILE_NORMAL = 0x00;
constexpr uint32_t FILE_READONLY = 0x01;
constexpr uint32_t FILE_HIDDEN = 0x02;
constexpr uint32_t FILE_SYSTEM = 0x04;
constexpr uint32_t FILE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ARCHIVED = 0x20;

// A search attribute: the low byte names what entries may have (entries
// that are hidden, system or directories qualify only when their bit is
// there), the second byte what they must have.
constexpr uint32_t MustHave(uint32_t Attr) { return Attr << 8; }

// Packed date-time: the date (bits 15-9 years since 1980, 8-5 month, 4-0
// day) in the high word, the time (15-11 hours, 10-5 minutes, 4-0 two-second
// units) in the low word, local time.
uint32_t PackDateTime(int64_t UnixTime);
// 87 for a value that is no date and time.
int32_t UnpackDateTime(uint32_t Packed, int64_t& UnixTime);

struct FileStatus {
  uint32_t Creation = 0;  // packed date-times
  uint32_t LastAccess = 0;
  uint32_t LastWrite = 0;
  int64_t Size = 0;  // 0 for directories and other non-regular files
  int64_t AllocSize = 0;
  uint32_t Attr = 0;
  bool Executable = false;  // a regular file with an execute permission bit
  bool SymLink = false;     // the entry is a symbolic link (the rest describes its target)
};

struct FindEntry : FileStatus {
  std::string Name;  // the program's name of the entry
};

// ---------------------------------------------------------------- drives

// Reads the drive mapping (QORDRIVES, C: = "/" unless it says otherwise)
// and makes the host's current directory the current drive and directory.
// Runs by itself on first use; tests call it after changing QORDRIVES.
void ReloadDrives();

// The current drive (1 = A) and the bitmap of the mapped drives whose
// root is there (bit 0 = A): a directory, or a network mount the mount
// table lists (a network root is never touched for this).
int32_t QueryCurrentDisk(int& Drive, uint32_t& DriveMap);
// Makes Drive (1 = A) current; the process follows into its directory.
int32_t SetDefaultDisk(int Drive);
// The current directory of Drive (0 = the current drive) without drive
// and leading backslash ("" at the root).
int32_t QueryCurrentDir(int Drive, std::string& Dir);
// Sets the current directory of the drive Path names (the current drive
// unless it names one); when that is the current drive, the process's too.
int32_t SetCurrentDir(std::string_view Path);
// The full path of Name ("X:\..."), expanded without touching the disk.
int32_t QueryFullName(std::string_view Name, std::string& Full);
// The program's path of a host path (the drive with the longest root).
int32_t HostToProgramPath(std::string_view Host, std::string& Program);
// One host name (a single component, no '/') in the program's form, by the
// escapes of the names (docs/files.md): a name that comes from outside a
// directory listing (a member of an archive) keeps its bytes the same way.
std::string HostNameToProgramName(std::string_view Host);

// ---------------------------------------------------------------- command text

// The command line's text (code page 866) as the host shell's bytes and
// back. A name the program cannot show stands in the command line in the
// file layer's escaped form (docs/files.md): each escape that is exactly a
// form the file layer gives becomes its bytes (a byte that is not UTF-8, a
// control character, one of " * : < > ? \ |, a final blank or dot before
// the end of a word, a character code page 866 lacks, the escape character
// itself as ¤{00A4}); anything else, a '¤' typed alone among it, is taken
// as the character it shows. HostTextToCommand writes host bytes so: code
// page 866 characters as themselves, controls and bytes that are not UTF-8
// as ¤XX, other characters and '¤' as ¤{XXXX}. Converting host bytes to
// command text and back gives the same bytes.
std::string CommandTextToHost(std::string_view Command);
std::string HostTextToCommand(std::string_view Host);

// ---------------------------------------------------------------- files and directories

int32_t QueryPathInfo(std::string_view Name, FileStatus& Info);
// Read-only, hidden, system and archive; other bits are ignored.
int32_t SetPathAttributes(std::string_view Name, uint32_t Attr);
// A stamp of 0 is left as it is; the creation time cannot be set.
int32_t SetPathTimes(std::string_view Name, uint32_t Creation, uint32_t LastAccess, uint32_t LastWrite);
// Same is true when both names exist and are one directory entry (a
// case-only rename of a name is a rename in place, not onto another file).
int32_t SameFile(std::string_view A, std::string_view B, bool& Same);
// The identity of the file or directory an existing Name leads to, its
// symbolic links followed: two names of one identity are one file (a
// directory reached as "/bin" and as "/usr/bin").
struct FileId {
  uint64_t Dev = 0, Ino = 0;
  bool operator==(const FileId&) const = default;
};
int32_t QueryFileId(std::string_view Name, FileId& Id);

// The file a symbolic link Name leads to, through every link on the way,
// as a program path; Name's full path when it is no link. 2 for a link
// that leads nowhere; an error too when the target lies on no drive.
int32_t ResolveLinks(std::string_view Name, std::string& Target);
// New becomes a second name (a hard link) of the existing file Old; an
// existing New is never replaced (5), nor is a directory linked. Where the
// file system keeps no hard links, its error.
int32_t LinkFile(std::string_view Old, std::string_view New);

int32_t DeleteFile(std::string_view Name);
// Renames or moves a file or directory; an existing other target is never
// replaced (5).
int32_t MoveFile(std::string_view Old, std::string_view New);
// The same, but an existing file New is replaced in one step: at every
// instant New is the old or the new entry. A directory New is never
// replaced, nor a read-only file (5, as erasing it would be); a directory
// Old takes the place of a file only where the file system can swap the
// two (5 elsewhere). The directories the rename changed are synced to the
// disk before it answers, so the rename survives a power cut; a failed
// sync is the call's error.
int32_t ReplaceFile(std::string_view Old, std::string_view New);
int32_t CreateDir(std::string_view Name);
int32_t DeleteDir(std::string_view Name);

// ---------------------------------------------------------------- extended attributes

struct EaEntry {
  std::string Name;
  uint32_t ValueSize = 0;
};

// The names and value sizes of Name's extended attributes, in the order of
// the file system.
int32_t EnumEAs(std::string_view Name, std::vector<EaEntry>& List);
// The size of the full attribute list as the system counts it (0 when the
// file has none).
int32_t QueryEaListSize(std::string_view Name, uint32_t& Size);
// An attribute's raw value; empty, with 0, when it is absent.
int32_t QueryEA(std::string_view Name, std::string_view EaName, std::string& Value);
// Writes an attribute; an empty value deletes it. 282 where the file
// system keeps none.
int32_t SetEA(std::string_view Name, std::string_view EaName, std::string_view Value);

// ---------------------------------------------------------------- directory searches

using SearchHandle = int32_t;
constexpr SearchHandle kNoSearch = 0;

// Pattern is a path whose last name may hold * and ?. Entries come in a
// stable case-insensitive order, "." and ".." first and only below a
// drive root. No match: 18; a missing directory: 3. The handle is open
// only when the result is 0.
int32_t FindFirst(std::string_view Pattern, uint32_t Attr, SearchHandle& Handle, FindEntry& Entry);
int32_t FindNext(SearchHandle Handle, FindEntry& Entry);
int32_t FindClose(SearchHandle Handle);

// ---------------------------------------------------------------- file systems

struct FsAllocation {
  uint32_t SectorsPerUnit = 0;
  uint64_t Units = 0;
  uint64_t UnitsAvail = 0;
  uint32_t BytesPerSector = 0;
};

struct VolumeInfo {
  uint32_t Serial = 0;
  std::string Label;  // at most 11 characters
};

// The disk device parameters as the system reports them: device type (5
// fixed disk, 7 other, as a CD-ROM with 0xFFFF cylinders and 2048-byte
// sectors), device attributes (bit 0: not removable).
struct DiskParams {
  uint8_t DeviceType = 0;
  uint16_t Attributes = 0;
  uint16_t Cylinders = 0;
  uint16_t BytesPerSector = 0;
};

// The space of the file system a directory (or file) Name lies on: one
// drive may span several mounts. A directory on a network mount is asked
// with a bounded wait (ERROR_NOT_READY when the server does not answer).
struct PathSpace {
  int64_t Total = 0;
  int64_t Free = 0;
  uint32_t Unit = 0;  // the allocation unit in bytes
};
int32_t QueryPathSpace(std::string_view Name, PathSpace& Info);
// Name is a directory of a kernel's virtual file system (proc, sysfs,
// devpts, cgroup), whose files are no data of a disk; false when it
// cannot be told.
bool IsVirtualFileSystem(std::string_view Name);

// Drive 0 is the current drive, 1 = A.
int32_t QueryFsAllocation(int Drive, FsAllocation& Info);
int32_t QueryVolumeInfo(int Drive, VolumeInfo& Info);
int32_t SetVolumeLabel(int Drive, std::string_view Label);
// The name of the file system the drive's root is on ("ext4", "FAT32",
// "CDFS", ...).
int32_t QueryFsAttach(int Drive, std::string& FsName);
// 50 for network file systems.
int32_t QueryDiskParams(int Drive, DiskParams& Params);

// ---------------------------------------------------------------- the program's directories

// Where the program writes its files: QOR, else $XDG_CONFIG_HOME/qor, else
// ~/.config/qor; created (mode 0700) on first use.
int32_t HomeDirectory(std::string& Dir);
// This process's private directory for temporary and swap files,
// "qor-<user id>-<process id>-XXXXXX" in TMPDIR (else /tmp), created with
// mode 0700 on first use and removed at exit. Create files in it with
// CreateNewFile (osfile.h).
int32_t TempDirectory(std::string& Dir);
// Removes, with everything in them, the private temporary directories of
// this user's processes that no longer run (a process that ended by a
// fatal stop leaves its own behind): never through a link, never another
// user's.
void RemoveStaleTempDirs();
// The private directory of this process inside the directory Parent (a
// program path): "qor-<user id>-<process id>", mode 0700, made now when
// this process has not made it yet. One of that name that a process of
// the same id left behind is removed first; one that is not the user's
// own directory (or is a symbolic link) is refused with 5. Dir is its
// program path, without a trailing '\'.
int32_t MakeProcessDir(std::string_view Parent, std::string& Dir);
// Removes, with everything in them, the private directories inside Parent
// of this user's processes that no longer run.
void RemoveStaleProcessDirs(std::string_view Parent);
// Removes the private directories this process made; the end of the
// process does it too.
void RemoveProcessDirs();
// The directories of the host's PATH in order, as program paths; the
// current directory only where PATH names it (as ".").
std::vector<std::string> ProgramSearchPath();

}  // namespace qor::os

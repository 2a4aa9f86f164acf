// Handle-based file calls, the substitute of the operating system's file
// services for the streams. Every call answers 0 or an OS/2 error number.
//
// Names are the program's own (code page 866, drive letters, resolved
// case-insensitively; fs.h). ResolveHostPath turns them into host paths;
// it is the one place where the drive-letter mapping happens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor::os {

using FileHandle = int;
constexpr FileHandle kNoHandle = -1;

// Open modes as the program passes them: the low byte is the access code
// (0 read, 1 write, 2 read and write) plus sharing bits; 0x3C00 creates
// (an existing file is emptied), 0x3D00 opens an existing file.
enum : uint16_t {
  kModeCreate = 0x3C00,
  kModeOpenRead = 0x3D00,
  kModeOpenWrite = 0x3D01,
  kModeOpenReadWrite = 0x3D02,
  kModeOpenReadShared = 0x3D40,
};

// The host path of a program file name: of the existing file it names, or
// the one a new file of that name gets. Errors as the file calls give them
// (3 when a directory on the way is missing, 15, 123 also for a name
// holding a zero byte, 206).
int32_t ResolveHostPath(std::string_view Name, std::string& HostPath);

// Opens Name in one of the modes above. Directories and other non-regular
// files are refused with ERROR_ACCESS_DENIED before they are opened (so
// opening never blocks on a FIFO nor wakes a device); writing to a
// read-only file is refused even for the super-user. A missing file answers
// ERROR_FILE_NOT_FOUND, a missing directory on the way ERROR_PATH_NOT_FOUND.
int32_t OpenFile(std::string_view Name, uint16_t Mode, FileHandle& Handle);
// Creates a new file for reading and writing, never through a symbolic
// link, readable and writable by the owner only (mode 0600); 80 when the
// name exists. Temporary files are made so. Without OwnerOnly the file gets
// the permissions any new file gets (0666 less the umask): a file that
// will replace another is made so.
int32_t CreateNewFile(std::string_view Name, FileHandle& Handle, bool OwnerOnly = true);
// Gives the open file Handle the permission bits of the existing file
// Model, its owner's write bit added and no set-id or sticky bits: a file
// that is about to replace Model keeps who may read and write it. Nothing
// (0) when Model does not exist.
int32_t TakePermissionsOf(std::string_view Model, FileHandle Handle);
// What a file that is to be written anew shares with others: its number
// of hard links (a file replacing it would leave the other names on the
// old contents), and whether a new file can be given its owner (the
// user's own file; any file for the super-user).
struct FileSharing {
  uint32_t Links = 1;
  bool OwnerKept = true;
};
int32_t QueryFileSharing(std::string_view Name, FileSharing& Info);
// Gives the open file Handle the owner and group of the existing file
// Model where that is permitted, else the group alone where that is;
// nothing (0) when Model does not exist.
int32_t TakeOwnerOf(std::string_view Model, FileHandle Handle);
// Opens Name for reading only when its content may decide what the
// program runs: a regular file, not reached through a symbolic link as its
// last component, owned by the user or root and writable by neither group
// nor others, all checked on the opened handle; 5 for any other file.
int32_t OpenTrustedFile(std::string_view Name, FileHandle& Handle);
// Creates Name, or empties the file of that name, as mode kModeCreate
// does, but never through a symbolic link: a link answers 5.
int32_t CreateFileNoLink(std::string_view Name, FileHandle& Handle);
int32_t CloseFile(FileHandle Handle);
// Writes what the system holds of the file to the disk (before a file
// that replaces another is renamed into place).
int32_t FlushFile(FileHandle Handle);
// Reads up to Count bytes; Done holds how many arrived.
int32_t ReadFile(FileHandle Handle, void* Buf, std::size_t Count, std::size_t& Done);
int32_t WriteFile(FileHandle Handle, const void* Buf, std::size_t Count, std::size_t& Done);
int32_t SeekFile(FileHandle Handle, int64_t Pos);
int32_t FilePosition(FileHandle Handle, int64_t& Pos);
int32_t FileSize(FileHandle Handle, int64_t& Size);
// Sets the file's size; the position is left where it was.
int32_t SetFileSize(FileHandle Handle, int64_t Size);
// Takes an advisory write lock on the whole open file, held by this open
// handle until it is closed; ERROR_LOCK_VIOLATION when another handle (of
// this program or another) holds one. Programs that take no locks are not
// stopped.
int32_t LockWholeFile(FileHandle Handle);
// The open file is the user's own: a regular file that the user owns and
// that neither group nor others may write. The program trusts what such a
// file says about its other files; anybody else's it does not read.
bool FileIsUsersOwn(FileHandle Handle);

}  // namespace qor::os

// Faults on demand, for tests: the next calls of one kind fail as if the
// host had failed them with a chosen errno (the error number, and the text
// the errno gives, are those of a real failure). The program never arms
// one; the shared test main disarms them all before every test.
//
// Beside that, a rule on the write-type calls (what changes a disk: making
// or opening a file for writing, writing, syncing, renaming, erasing,
// making and removing directories, closing a written handle, setting
// attributes, times and extended attributes, cutting a file): the Nth such
// call, optionally of one kind or under a host path prefix, fails with an
// errno, writes short, corrupts the next read-back, or ends the process
// before it is made (for a forked child). A log of those calls lets a test
// count them and read what was written where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::os {

// The calls that can be made to fail.
enum class FaultCall : uint8_t {
  ChangeDir,  // SetCurrentDir
  QueryDir,   // QueryCurrentDir
  Search,     // FindFirst, FindNext
  MakeDir,    // CreateDir
  RemoveDir,  // DeleteDir
  Open,       // OpenFile, CreateNewFile
  Read,       // ReadFile
  Write,      // WriteFile
  Flush,      // FlushFile
  Replace,    // ReplaceFile
  SyncDir,    // the directory sync after ReplaceFile's rename
  Count
};

// The next Times calls of Call fail with Errno (0 disarms Call), after
// the first After calls have passed.
void FailNextCalls(FaultCall Call, int Errno, int Times = 1, int After = 0);
// Disarms every fault and the write rule, and ends the log.
void ClearInjectedFaults();

// The write-type calls.
enum class WriteCall : uint8_t {
  Create,     // a file made or opened for writing, a symbolic link made
  Write,      // WriteFile, CopyRange
  Sync,       // FlushFile, DataSync
  Rename,     // MoveFile, ReplaceFile
  Unlink,     // DeleteFile
  RemoveDir,  // DeleteDir
  MakeDir,    // CreateDir
  Close,      // CloseFile of a handle that was written
  Attr,       // SetPathAttributes, CopyHandleMeta
  Time,       // SetPathTimes
  EaSet,      // SetEA
  Truncate,   // SetFileSize
  Count
};
const char* WriteCallName(WriteCall Kind);

enum class FaultAction : uint8_t {
  Fail,             // the call fails with Errno, nothing done
  ShortWrite,       // a write writes half of what it was given and reports that
  CorruptReadBack,  // the call is made; the next read gets its first byte flipped
  Kill,             // the process ends (_exit(Errno)) before the call
};

struct WriteFaultRule {
  int Nth = 0;  // 1 = the first matching call; 0 disarms
  FaultAction Action = FaultAction::Fail;
  int Errno = 0;             // for Fail (ENOSPC, EIO, EDQUOT, EXDEV ...), the exit code for Kill
  int Kind = -1;             // a WriteCall, or -1 for every kind
  std::string HostPrefix;    // only calls on host paths that begin so ("" every path)
  bool Every = false;        // every matching call from the Nth on, not the Nth alone
};
// Adds the rule (rules stay until ClearInjectedFaults), counting its
// matching calls from 0.
void ArmWriteFault(const WriteFaultRule& Rule);
// A rule that strikes once has struck.
bool WriteFaultStruck();

struct WriteCallRecord {
  WriteCall Kind = WriteCall::Create;
  std::string HostPath;
  int64_t Offset = -1;  // for writes: the file position; -1 elsewhere
  int64_t Length = -1;  // for writes: the bytes asked for; -1 elsewhere
};
// Starts (again, empty) the log of write-type calls.
void StartWriteLog();
std::vector<WriteCallRecord> WriteLog();

}  // namespace qor::os

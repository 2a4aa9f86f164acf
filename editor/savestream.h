// The stream every save of the editor writes into. A file is never cut
// and written over: the text goes into a new file beside it (made
// exclusively, with the old file's mode, owner and group where permitted)
// that is flushed, synced and then replaces the old one in one step. A file
// whose owner a new file cannot take (another user's) or that has more
// than one hard link is written in place through its own handle, its old
// contents copied beside it first and back again when the write fails. A
// symbolic link stays a link: the file it leads to is written. Until
// Commit succeeds the old file stays as it was, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/streams.h"
#include "core/strtypes.h"

namespace qor {

class TSaveFileStream : public TBufFileStream {
 public:
  // How the text reaches the file.
  enum class TWay : uint8_t {
    Replace,  // a new file beside it takes its place
    InPlace,  // written through the file's own handle, its copy beside it
    Append,   // added after its last byte; cut back to its old length on failure
  };

  // The attributes set again when the stream goes (0xFFFF: none), and the
  // file they go to.
  uint32_t RestoreAttr = 0xFFFF;
  String AttrFile;

  TWay Way = TWay::Replace;
  std::string Target;  // the file written (a link's target)
  std::string Beside;  // the new file, or the copy of the old contents
  int64_t OldSize = 0;
  bool Committed = false;

  // A stream for FileName, which may exist, or nil with Error set. Append
  // needs an existing file.
  static TSaveFileStream* Open(std::string_view FileName, bool Append, int32_t& Error);

  // Flushes and syncs the text and puts it in place; with Backup the old
  // contents become Dir + Name + ".BAK" of BackupOf just before. 0, or the
  // error with the old file as it was (the stream is done with either way).
  int32_t Commit(std::string_view BackupOf);
  // Without a commit the old file is put back as it was; then the
  // attributes are restored.
  void Done(bool Free) override;

 private:
  TSaveFileStream(os::FileHandle AHandle, uint32_t ABufSize);
  // The old contents from Beside back into the file.
  void PutBack();
};

// Dir + Name + ".BAK" of FileName (its directory and name without its
// extension).
String BackupFileName(std::string_view FileName);
// Makes the backup of FileName's contents: a hard link (a copy where links
// fail) under BackupFileName, over an older one in one step. Nothing for a
// file whose backup name is its own name; errors are ignored.
void MakeBackupFile(std::string_view FileName);

}  // namespace qor

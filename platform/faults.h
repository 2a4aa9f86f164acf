// Faults on demand, for tests: the next calls of one kind fail as if the
// host had failed them with a chosen errno (the error number, and the text
// the errno gives, are those of a real failure). The program never arms
// one; the shared test main disarms them all before every test.
#pragma once

#include <cstdint>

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
void ClearInjectedFaults();

}  // namespace qor::os

// The header report as a viewer runs it: the header dialog of a level, and
// what its buttons ask of the viewer (move to an offset, write the edited
// header back, open the PE tables, switch the level). The viewer's side is
// TExeReportHost; the file viewer and the hex viewer implement it.
//
// The header records are shared, so one report runs at a time: a second
// one while it runs (a table's jump arriving while a list is open) is
// refused.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "viewers/exe/exeinfo.h"

namespace qor {
class TStream;
}

namespace qor::viewers {

// The commands of the header dialogs' buttons.
enum : uint32_t {
  cmExeImports = 12,
  cmExeExports = 13,
  cmExeGoEntry = 17,
  cmExeGoInner = 18,
  cmExeGoHeaderEnd = 19,
  cmExeSwitchLevel = 31,
  cmExeApply = 32,
  cmExeGoImageEnd = 33,
  cmExeSections = 34,
  cmExeDirectories = 35,
};

// One byte that the report changed in the viewed data.
struct TExeByteChange {
  int64_t Offset = 0;  // in the file
  uint8_t Old = 0;
  uint8_t New = 0;
};

class TExeReportHost {
 public:
  virtual ~TExeReportHost() = default;
  virtual int64_t FileSize() = 0;
  // The viewed bytes from the file offset Offset on (up to 64 KB), which
  // the report reads and edits in place.
  virtual std::span<uint8_t> HeaderBytes(int64_t Offset) = 0;
  // The viewer's file, which the export and import lists read.
  virtual TStream& FileStream() = 0;
  // Moves the view to the file offset.
  virtual void MoveTo(int64_t Offset) = 0;
  // The report ended with 10 or 11: back to where the view stood before.
  virtual void ReturnToStart() {}
  // The bytes that an edit changed, after they were put into the bytes of
  // HeaderBytes.
  virtual void HeaderEdited(const std::vector<TExeByteChange>& Changes) = 0;
  // The level the report starts at, and the level it ended at.
  virtual uint8_t StartLevel() { return hlOuter; }
  virtual void RememberLevel(uint8_t) {}
  // Runs a header dialog on its record (ExecResourceDialog).
  virtual uint32_t RunDialog(int32_t Number, void* Record);
  virtual void Redraw() {}
};

// The report on Info's file through Host: the command that ended it (0
// when a report already runs).
uint32_t RunExeReport(const TExeInfo& Info, TExeReportHost& Host);

}  // namespace qor::viewers

/*
 * Shows the header dialog of a viewed executable and carries out the command that closes it. Each
 * pass fetches the host's bytes for the current level, copies them, loads the shared records from
 * them and runs the dialog. Edits go straight into the host's bytes, and their difference from the
 * copy is reported to the host. A level switch, an inner header that does not fit or a jump
 * outside the file starts another pass.
 */
#include "viewers/exe/exereport.h"

#include <vector>

#include "ui/boxes/msgbox.h"
#include "ui/resources/resources.h"
#include "viewers/exe/petables.h"

namespace qor::viewers {

uint32_t TExeReportHost::RunDialog(int32_t Number, void* Record) { return ExecResourceDialog(Number, Record); }

namespace {

// The edits of Buffer against its copy Before, handed to the host.
void HandBack(TExeReportHost& Host, int64_t Offset, std::span<const uint8_t> Before, std::span<const uint8_t> Buffer) {
  // Offset is the file offset of index 0: with bytes from 0x80, a change at index 0x3C is reported
  // at 0xBC. An edit that changed nothing makes no call to the host.
  std::vector<TExeByteChange> changes;
  for (std::size_t i = 0; i < Buffer.size() && i < Before.size(); ++i)
    if (Before[i] != Buffer[i]) changes.push_back({Offset + static_cast<int64_t>(i), Before[i], Buffer[i]});
  if (!changes.empty()) Host.HeaderEdited(changes);
}

struct TReportGuard {
  TReportGuard() { ExeRecords.ReportOpen = true; }
  ~TReportGuard() { ExeRecords.ReportOpen = false; }
};

}  // namespace

uint32_t RunExeReport(const TExeInfo& Info, TExeReportHost& Host) {
  if (ExeRecords.ReportOpen) return 0;
  // Made after the test above, because a refused call must not clear the flag of the report that
  // is still running.
  const TReportGuard guard;
  const int64_t size = Host.FileSize();
  uint8_t level = Host.StartLevel() == hlInner && ExeHasInnerHeader(Info) ? hlInner : hlOuter;
  uint32_t command = 0;
  for (bool again = true; again;) {
    const int64_t offset = ExeHeaderOffset(Info, size, level);
    std::span<uint8_t> buffer = Host.HeaderBytes(offset);
    if (level == hlInner && !ExeLevelFits(Info, buffer, level)) {
      MessageBoxLng(kExeDamagedHeaderText, {}, 0x401);
      level = hlOuter;
      continue;
    }
    if (level == hlOuter && !ExeLevelFits(Info, buffer, level)) break;
    // Must be copied before the dialog runs: buffer is edited in place, so the old values would be
    // gone.
    const std::vector<uint8_t> before(buffer.begin(), buffer.end());
    ExeHeaderToDialog(Info, buffer, level);
    // A level without a dialog number counts as ended with 10, so the view returns to its start.
    command = ExeDialogNumber(Info, level) ? Host.RunDialog(ExeDialogNumber(Info, level), ExeDialogRecord(Info, level))
                                           : 10;
    again = false;
    // A move to a place the file does not reach shows the dialog again.
    const auto moveTo = [&](int64_t To) {
      // An offset equal to the size is refused too: in a file of 0x200 bytes the last one accepted
      // is 0x1FF.
      if (To < 0 || To >= size) return void(again = true);
      Host.MoveTo(To);
    };
    switch (command) {
      case 10:
      case 11:
        Host.ReturnToStart();
        break;
      case cmExeImports:
        ExeImportsDialog(Info, Host.FileStream(), level);
        break;
      case cmExeExports:
        ExeExportsDialog(Info, Host.FileStream(), level);
        break;
      case cmExeGoEntry:
        moveTo(ExeEntryOffset(Info, buffer, level));
        break;
      case cmExeGoInner:
        moveTo(ExeHeaderOffset(Info, size, hlInner));
        break;
      case cmExeGoHeaderEnd:
        moveTo(ExeDosHeaderEnd(Info, level));
        break;
      case cmExeGoImageEnd:
        moveTo(ExeDosImageEnd(Info, level));
        break;
      case cmExeSwitchLevel:
        level = level == hlOuter && ExeHasInnerHeader(Info) ? hlInner : hlOuter;
        again = true;
        break;
      case cmExeApply:
        ExeApplyDialog(Info, level);
        ExeStoreHeader(Info, buffer, level);
        HandBack(Host, offset, before, buffer);
        break;
      case cmExeSections:
        if (ExeSectionsDialog(Info, true, level)) HandBack(Host, offset, before, buffer);
        break;
      case cmExeDirectories:
        ExeDirectoriesDialog(Info, level);
        break;
      default:
        break;
    }
  }
  Host.RememberLevel(level);
  Host.Redraw();
  return command;
}

}  // namespace qor::viewers

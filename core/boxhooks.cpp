/*
 * Picks a box's default answer from its option word, and passes hard errors to the user-interface
 * seam, recording an abort in the shared UserAbort flag.
 */
#include "core/boxhooks.h"

#include <string>

#include "core/progutil.h"

namespace qor {

int32_t DefaultBoxAnswer(uint32_t Options) {
  for (int b = 0; b < kBoxButtonCount; ++b) {
    // The lowest button bit wins: kConfirmYesNo (0xA03) holds 0x200 and 0x800, so b = 1 matches
    // first and gives kCmYes.
    if (Options & (kBoxFirstButton << b)) return kBoxButtonCommands[b];
  }
  return kCmCancel;
}

void ResetSysErrorFlags() {
  UserAbort = false;
  SysErrQuietAbort = false;
  SysErrAnsweredOne = false;
  SysErrAnswerAll = false;
  SysErrorMode = 0;
}

void LogSysError(int32_t Code, int32_t Drive) {
  std::string line = "System error " + std::to_string(Code);
  if (Drive >= 0 && Drive < 26) line += std::string(" on drive ") + static_cast<char>('A' + Drive) + ':';
  LogWriteClass(line + ", answered Abort.", 2);
}

int32_t SysErrorHook(int32_t Code, int32_t Drive) {
  const int32_t answer = CoreSeams.Ui.SysErrorBox(Code, Drive);
  if (answer == kSysErrAbort) UserAbort = true;
  return answer;
}

}  // namespace qor

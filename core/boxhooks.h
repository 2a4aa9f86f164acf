// The message and input boxes and the system-error box as the core shows
// them. The boxes belong to the user-interface layer, which sets its seams
// CoreSeams.Ui.MessageBox, InputBox and SysErrorBox (core/seams.h) at
// start-up; until then a box shows nothing and answers its default button,
// an input box answers Cancel and a hard error is answered "abort", so
// nothing is changed without the user.
//
// The system-error flags live here, beside the hook, since the file layer
// and every long operation read them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "core/numfmt.h"
#include "core/seams.h"
#include "core/strtypes.h"

namespace qor {

// The commands of the box buttons.
enum : int32_t { kCmOK = 10, kCmCancel = 11, kCmYes = 12, kCmNo = 13, kCmDefault = 14 };

// Option words: the kind in bits 0-2, one button per bit from 0x100 on.
enum : uint32_t {
  kBoxWarning = 0,
  kBoxError = 1,
  kBoxInformation = 2,
  kBoxConfirmation = 3,
  kBoxQuery = 4,
  kBoxAbout = 5,
  kBoxPlain = 6,  // in the style of the system-error box
  kBoxKindMask = 0x07,
  kBoxInApplication = 0x80,  // the box runs in the application, not on the desktop
  kBoxOKButton = 0x400,
  kErrorOK = kBoxError | kBoxOKButton,              // 0x401
  kInformationOK = kBoxInformation | kBoxOKButton,  // 0x402
  kConfirmYesNo = kBoxConfirmation | 0x200 | 0x800,  // 0xA03
};

// The buttons: bit kBoxFirstButton << I has the command kBoxButtonCommands[I].
inline constexpr uint32_t kBoxFirstButton = 0x100;
inline constexpr int kBoxButtonCount = 10;
inline constexpr int32_t kBoxButtonCommands[kBoxButtonCount] = {kCmYes, kCmYes, kCmOK,     kCmNo,    kCmOK,
                                                                kCmOK,  kCmYes, kCmOK, kCmCancel, kCmDefault};

// The command of the first button the option word names (Cancel when it
// names none): the default button of the box.
int32_t DefaultBoxAnswer(uint32_t Options);

// ---- Hard errors ------------------------------------------------------------

// What the system-error box answers; the calling operation gives them
// their meaning.
enum : int32_t { kSysErrIgnore = 0, kSysErrRetry = 1, kSysErrAbort = 3 };

// The program-wide break flag: set by the abort answer and by the break
// checks of the status boxes; a long operation clears it when it starts
// and stops when it is set.
inline bool UserAbort = false;
// Set by an operation that expects failures (a drive probe): the next hard
// error is answered "abort" without a box, and the flag clears itself.
inline bool SysErrQuietAbort = false;
// The last box was answered "retry".
inline bool SysErrAnsweredOne = false;
// Set by the box's "all" answer: errors that offer it are answered
// "ignore" without a box until an operation clears it.
inline bool SysErrAnswerAll = false;
// The mode of the system's own hard-error pop-ups, which the crash report
// prints: 2 (switched off) once the main body started.
inline uint8_t SysErrorMode = 0;

// The flags above back to their start (the test main, before every test).
void ResetSysErrorFlags();

// A hard error Code (an OS/2 error number) of the operation on Drive (0 =
// A:): the system-error box's answer. An abort also sets UserAbort.
int32_t SysErrorHook(int32_t Code, int32_t Drive);

// The log line of a hard error answered without a box.
void LogSysError(int32_t Code, int32_t Drive);

// The message box of the seam with the parameters in a list.
inline int32_t ShowMessageBox(std::string_view Text, std::initializer_list<FmtArg> Params, uint32_t Options) {
  return CoreSeams.Ui.MessageBox(Text, std::span<const FmtArg>(Params.begin(), Params.size()), Options);
}

}  // namespace qor

// The system-error box: when a file-system call fails in a way the user
// can act on (a drive not ready, a write-protected or full disk, a data
// error, a file in use), the file layer asks it through SysErrorHook
// (core/boxhooks.h). It is drawn straight into the screen buffer over
// whatever is there, with its own keyboard and mouse loop, so it works in
// the middle of any operation, also while the desktop is being drawn: the
// error's text, its number and two or four buttons (Abort, Retry, Ignore,
// Ignore all). It answers 3, 1 or 0 (the calling operation decides what
// they mean); Abort also sets UserAbort.
//
// The text is the language file's (texts 836-856 by the error's index)
// while System Setup Advanced bit 0x80 is clear, else the host's own text
// of the error (the errno behind it), with four buttons.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

// The texts of the box, from the language file; nil: not loaded.
struct TSysErrorTexts {
  static constexpr int kTextCount = 23;
  static constexpr int kButtonCount = 4;
  PString Texts[kTextCount] = {};
  PString Buttons[kButtonCount] = {};  // "~"-marked
  uint8_t HotKeys[kButtonCount] = {};  // the scan code of each title's hot key
  PString Title = nullptr;
};
extern TSysErrorTexts SysErrorTexts;

// The language texts of the box.
enum : int32_t {
  kSysErrTextFirst = 836,
  kSysErrTitleText = 857,
  kSysErrButtonText = 858,  // 858-861: Abort, Retry, Ignore, Ignore all
};
// The help context F1 asks for.
inline constexpr int32_t hcSysErrorBox = 1903;

// Loads the texts, titles, hot keys and title (the start-up, once the
// language file is open; the box itself when nothing is loaded yet) and
// frees them.
void InitSysErrStrings();
void DoneSysErrStrings();
// The host shows no hard-error pop-ups of its own: nothing to switch.
inline void InitSysError() {}
inline void DoneSysError() {}
// SysErrorMode := 2 (the main body's start; the crash report prints it).
void SetSysErrorMode();
// Always false: no error waits for an answer.
inline bool SysErrorPending() { return false; }
// The idle step of the key waits: nothing.
void SysErrorIdle();

// What the box shows for Code on Drive: the text line (cut to nothing),
// the number line, the count of buttons, and the text index (-1 for the
// host's text).
struct TSysErrorLines {
  String Text;
  String Number;
  int32_t Buttons = 2;
  int32_t Index = -1;
};
TSysErrorLines SysErrorLinesOf(int32_t Code, int32_t Drive);

// The hook's box (CoreSeams.Ui.SysErrorBox): 3 (abort), 1 (retry) or 0.
// Without a box: 0 while SysErrAnswerAll holds and the error offers
// "Ignore all"; 3 with SysErrQuietAbort (which it clears) or UserAbort
// set, and before the screen exists (the error then goes to the log).
int32_t SystemErrorBox(int32_t ErrorCode, int32_t Drive);

}  // namespace qor

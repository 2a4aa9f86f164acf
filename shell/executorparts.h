// The executor's operations that live in files of their own: the video
// modes (executormodes.cpp), the language menu (executorlang.cpp) and the
// setup dialogs (shell/setup/setup.h).
#pragma once

#include <cstdint>

namespace qor {

struct TEvent;

// 3003: the next mode of the cycle.
void NextVideoModeCommand(TEvent& Event);
// 3024 and 3025: the mode Mode1 or Mode2 names, or 80 x 25 when it is the
// present one already.
void PreferredModeCommand(TEvent& Event);
// 10613: the video-mode list with its marks, additions, edits, apply and
// reset.
void VideoModeListCommand(TEvent& Event);
// 3255: the languages whose files are there; another one chosen becomes
// the configuration's and the program restarts.
void LanguageMenuCommand(TEvent& Event);

// The command a language menu's item N (1-based) answers: high enough
// that no window state disables it.
inline constexpr uint32_t kLanguageItemBase = 0xF000;

}  // namespace qor

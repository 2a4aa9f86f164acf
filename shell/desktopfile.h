// The desktop file: the program's open windows and a number of working
// values kept from one run to the next, in qor.dsk of the home directory;
// the same form as the swap desktop file qor0.swp of the swap directory,
// which the next pass of the same process reads first.
//
// The file is outside input. Reading stops at the first stream error and
// keeps the present value of everything not read yet (the windows loaded
// before the error stay); a file that the user does not own, or that group
// or others may write, is not read, since the file decides what is erased
// and which command is queued. Writing puts a new owner-only file beside
// the old one, flushed to the disk, in its place in one step; when that
// fails the old file stays as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "shell/running/running.h"

namespace qor {

class TStream;

// Fields 1 to 3.
inline constexpr std::string_view kDesktopSignature{"Qorvanellis's Dos Tessaroth Desktop file...\x1A\x3E\x01\x19", 47};
inline constexpr std::string_view kDesktopVersion = "v3.00.0010v-24.11.2023";
inline constexpr int32_t kDesktopFormat = 20060920;
// A shorter file is no desktop file.
inline constexpr int64_t kMinDesktopSize = 48;

// The errors of a desktop file: a read error, a file that cannot be read,
// one of another version (their language texts have the same numbers).
enum : int32_t { kDesktopReadError = 11, kDesktopUnreadable = 12, kDesktopOtherVersion = 13 };
// The language text of a file that could not be written.
inline constexpr int32_t kCannotWriteText = 14;
inline constexpr int32_t kCannotRenameText = 133;

// What the file carries for other subsystems, kept here byte for byte
// until their owners bind them: the help viewer's bookmarks, a setting
// byte of the viewer, the find-file search record (its mask first, "*.*"
// at the start), the panel selection's mask record. The editor's byte is
// the program-wide highlight switch (HighlightSwitch, highlight/).
inline std::array<uint8_t, 380> HelpBookmarks{};
inline uint8_t ViewerSetting = 0;
inline std::array<uint8_t, 410> FindFileSearchRec{3, '*', '.', '*'};
inline std::array<uint8_t, 259> SelectMaskRec{};
// The directory they return to is ReturnDir of shell/running/running.h.
// Field 20: written back as it was read (0 at first).
inline int32_t DesktopReserved = 0;

// The values above, the pending extraction (shell/windows/savedstate.h) and the
// openings' rectangles (shell/windows/openfile.h) back to their start (tests).
void ResetDesktopFileState();

// The commands a pending action (field 5 starting with one of its
// characters) queues with the rest of the text; 0 for any other character.
uint32_t PendingActionCommand(char C);

// qor.dsk as the configuration names it (QORDSK between name and
// extension), in the home directory.
String DesktopFileName();
// The first file of that pattern with QORDSK + "*" as the infix that has
// the archive attribute, in the home directory; "" when none.
String FindDesktopFile();

// Reads the first of the swap desktop file, the desktop file and the one
// FindDesktopFile finds; none sets StartupPass.
void ReadDesktop();
// Writes the swap desktop file, or, with Startup Defaults UnLoad bit 0x02,
// the desktop file.
void WriteDesktop();
// WriteDesktop of the desktop file itself.
void SaveDesktopNow();

// Field 12: the desktop's windows, the saved-state view first, up to a
// 32-bit 0.
void LoadDesktopWindows(TStream& S);
void StoreDesktopWindows(TStream& S);

}  // namespace qor

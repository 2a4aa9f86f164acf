// Opening a file by name in a window: in an editor, in the text viewer in
// a display mode, in the viewer its extension calls for, in the hex
// viewer. The operations choose between the user's external programs (the
// viewer and editor lists) and the internal tools, ask before a second
// window on the same file opens, place the new window, restore or record
// its state in the file histories and insert it on the desktop. The
// windows and what they keep come from their subsystems through
// ShellSeams.Editor, Viewers and Tools (nil and false until those exist);
// the routing is here.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

// Miscellaneous ConfirmOpenNewWin: ask, always open another window, never.
enum : uint16_t { kOpenAgainAsk = 0, kOpenAgainAlways = 1, kOpenAgainNever = 2 };

// The prefix of a name the editor makes as a new file.
inline constexpr std::string_view kNewFilePrefix = ";new;";

// Placeholders of the editor and the viewer, kept for them until they
// exist (the desktop file carries them): the last editor window's
// rectangle with the desktop size it was saved on, and the viewer's
// remembered window rectangle.
inline TRect EditorRect;
inline TPoint EditorDeskSize;
inline TRect ViewerRect;

// The rectangle the last open-again question gave the new window: the
// desktop's extent.
inline TRect NewWindowRect;

// Flag differing from System Setup Options bit 0x01 tries the editor list
// first. A missing file gets ";new;". Pos other than 0 is the position to
// show.
void EditFile(bool Flag, std::string_view Name, int32_t Pos);
// Mode 0-3 sets the viewer's display mode, any other leaves it; Key is the
// key the file is opened for (0 or Enter), handed to the archive check.
void ViewFile(bool Flag, std::string_view Name, uint8_t Mode, int32_t Pos, uint32_t Key);
// Mode 0-3 forces the text viewer in that mode; any other lets the
// extension decide (and the viewer list, as Viewer Defaults Options 0x10
// and System Setup Options 0x02 say).
void OpenFileByExtension(bool Flag, std::string_view Name, uint8_t Mode, int32_t Pos);
void OpenHexViewer(std::string_view Name);

// The external editor or viewer the list file names for Name (texts 407
// and 406 title it); true when one took the file.
bool RunUserEditor(String& Name);
bool RunUserViewer(String& Name);

// Broadcast 10102 with the name to the desktop; no answer, "always", or
// Yes to text 948 gives true, clears the break flag and makes the desktop's
// extent the new window's rectangle. Otherwise the pending extraction is
// forgotten (not by the hex viewer's variant) and the answer is false.
bool AskOpenAgain(std::string_view Name);
bool AskOpenAgainHex(std::string_view Name);

// A missing name is retried with its name cut to 8 characters and its
// extension to 3, on a FAT drive only (where such short names are real);
// then the name is made absolute.
String OpeningName(std::string_view Name);
// The name cut so: "LONGFILENAME.TEXT" gives "LONGFILE.TEX".
String EightDotThreeName(std::string_view Name);

}  // namespace qor

// The clipboard exchange: the internal clipboard (the program's own list of
// text lines that the editor, the input lines and the viewers copy to and
// paste from) carried to and from the outside, by the desktop's clipboard
// (the bridge's clipboard entries, shell/host/bridge.h) and by the clipboard
// file (shell/host/clipfile.h), as System Setup switches them on: Options bit
// 0x4 the desktop's clipboard, Advanced bit 0x2 the file. Without the
// bridge library a copy for the desktop's clipboard also goes to the
// terminal's clipboard (os::Console().CopyToTerminalClipboard); nothing is
// pasted from there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TStreamList;

// The internal clipboard; nil while there is none.
extern TStreamList* InternalClipboard;

bool UseSysClipboard();
bool UseClipFile();

// CopyToClipboard of the internal clipboard, when there is one.
void ExportClipboard(bool Force, bool SingleLine);
// PasteFromClipboard into the internal clipboard.
void ImportClipboard(bool Force, bool SingleLine);
// With the desktop's clipboard in use: whether it holds text; otherwise,
// with the file in use, whether the file exists; otherwise false.
bool ClipboardCanPaste();

// Lines to the desktop's clipboard (with the switch on, or Force) and,
// where that did not take them, to the file (with its switch on). With
// SingleLine the lines are joined without line ends. True when one took
// them.
bool CopyToClipboard(bool Force, bool SingleLine, TStreamList* Lines);
// Lines := what the desktop's clipboard holds (with the switch on, or
// Force, and text there), else the file's lines (with its switch on).
// True when the desktop's clipboard gave at least one line, or the file
// was read.
bool PasteFromClipboard(bool Force, bool SingleLine, TStreamList*& Lines);

// Text becomes the internal clipboard's one line and is exported: the
// application's commands that put a text on the clipboard.
void PutClipboardText(std::string_view Text);
// Lines become the internal clipboard and are exported: what the screen
// text grabber copied.
void PutClipboardLines(const std::vector<std::string>& Lines);
// The first line of the internal clipboard after importing it; false when
// it holds none.
bool ClipboardFirstLine(std::string& Line);

// What the application's command 3559 runs: nothing.
inline void ClipboardNoOperation() {}

// The framework's clipboard seams (UiSeams.Panels) lead here. The start-up
// sets them after ResetFramework.
void InstallClipboardSeams();
// Frees the internal clipboard (the application's end).
void DoneClipboard();

}  // namespace qor

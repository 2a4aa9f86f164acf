// Which file an editor works on and how editor windows come onto the
// desktop: the reload of a view's file, another file in the same window,
// the new-or-open command with the check against a second window on a
// file, and the two single windows, the notepad and the clipboard's.
#pragma once

#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TEditor;

// The file read into the view, the text replaced only when the read
// worked (FileLoaded tells). ";new;" + a name: a file that need not exist.
void ReloadEditorFile(TEditor& E, std::string_view FileName, bool Decrypt);
// Another file in the view's window (asked in the file dialog); a failed
// read closes the window. 11 when nothing was opened.
uint32_t OpenOtherFile(TEditor& E, bool Decrypt);
// Command 3015: a window for a name the user gives or picks. Callback
// (when given) may change the name first.
void NewOrOpenEditor(void (*Callback)(String& Name, void* Argument), void* Argument);
// False when an editor shows the file already and the user (or
// ConfirmOpenNewWin) declines a second window; that editor comes to the
// front.
bool AllowSecondWindow(std::string_view FileName);
void OpenNotepadWindow();
void AddNotepadEntry();
void OpenClipboardWindow();

// The editor's hooks and the shell's seams of opening windows filled.
void InstallEditorWindows();

}  // namespace qor

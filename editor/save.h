// Writing the editor's text back to its file or to a new one, writing and
// reading the marked block to and from another file, the file dialog of
// these commands and the notice that a file changed. The routines answer
// with the commands of the message boxes: 10 done, 11 nothing written
// (cancelled or nothing to do); a failed write answers its error box's
// button, and the callers repeat a save that answers 12.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

class TEditor;
class TSaveFileStream;
class TStream;
class TStreamList;

// Saves under the editor's FileName ("Untitled.TXT": under a name the
// dialog asks for). Nothing happens unless the text is modified, or Force
// or Encrypt is set. ErrorKind chooses the error box's buttons (Retry and
// Cancel, else Retry, OK and Cancel). Encrypt writes every line encrypted
// under TextPassword; a text read or written encrypted before is written
// encrypted with its own password by every save.
uint32_t SaveEditorFile(TEditor& Editor, bool Force, bool ErrorKind, bool SaveAsKind, bool Encrypt);
// Asks for a new name and saves there; Kind is OpenSaveStream's ErrorKind.
uint32_t SaveEditorFileAs(TEditor& Editor, bool Kind, bool Encrypt);

// How WriteLines writes.
struct TWriteOptions {
  bool TabsOnSave = false;    // runs of blanks become TABs, trailing blank lines go
  bool TrimBlanks = false;    // trailing blanks go
  bool DropBlankTail = false; // trailing blank lines go
  bool FinalLineEnd = false;  // a last line that is not blank gets a line end
  uint8_t TabSize = 8;
  bool Encrypt = false;       // every line as Base64 of its text encrypted under Password
  std::string_view Password;
};

// Writes Lines to Stream: LineEnd 0 and 4 become DefaultLineEnd (the
// caller's variable keeps it), blank lines at the end go from Lines itself
// (one stays), FinalLineEnd appends an empty line to Lines, every line but
// the last is followed by the line end, OptionsE bit 14 adds 0x1A at the
// end. False when a stream error or the break flag stopped it.
bool WriteLines(TStream* Stream, TStreamList* Lines, int32_t& LineEnd, const TWriteOptions& Options);

// Opens a target that may exist: an existing file asks whether to
// overwrite (12) or append (10) (AskOverwriteOrAppend), a read-only one
// is confirmed first. 10 with Stream set, 11, or an error box's answer.
uint32_t OpenSaveStream(std::string_view FileName, TSaveFileStream*& Stream, bool ErrorKind);
// Frees the stream: when the text was Written, after putting it in place
// (with a backup of BackupOf when that is not empty); without, the old file
// stays. 10; 11 when the break flag stopped the writing; else the answer of
// the error box of FileName.
uint32_t CloseSaveStream(TSaveFileStream*& Stream, bool Written, std::string_view FileName, bool ErrorKind,
                         std::string_view BackupOf = {});
// Text 514 with the name cut to 30 characters: 12 overwrite, 10 append,
// anything else cancels.
uint32_t AskOverwriteOrAppend(std::string_view FileName);

// The marked block into a file, in the editor's code page; the block from
// a file at the cursor.
void WriteBlockToFile(TEditor& Editor);
void ReadBlockFromFile(TEditor& Editor);

// The standard file dialog with Mask ("*.*" when empty, the line then
// starting empty), the title, the input label, the options and the history
// list; the full name chosen, or "" when cancelled.
String EditorFileDialog(std::string_view Mask, std::string_view Title, std::string_view Label, uint32_t Options,
                        int32_t History);

// Tells the application's views that the file changed: commands 10004
// with its directory, 169 with it, 10005, and 10007 with it, in order.
void BroadcastFileChanged(std::string_view FileName);

}  // namespace qor

// Reading text files for the editor and as a probe: the bytes split into
// lines as the file holds them (its code page, no line ends), the line
// ends and the code page found out when asked, TABs expanded, encrypted
// lines decrypted, and a line number turned into a byte offset of the file
// or a byte offset into a line number.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

class TEditor;
class TStreamList;

// What the caller asks and LoadTextFile answers.
struct TLoadTextParams {
  // Receives one item per line, appended; nil asks for a probe: nothing is
  // stored, nothing shown.
  TStreamList* Lines = nullptr;
  // 0: the whole file; above 0: at most this many bytes.
  int32_t MaxBytes = 0;
  String FileName;
  // In: 0 to find out, else the code page to assume. Out: the code page.
  int32_t CodePage = 0;
  // In: 0 to find out, else 1 CR LF, 2 CR, 3 LF, 4 mixed. Out: the mode used.
  int32_t LineEnd = 0;
  // In: 0 nothing; -N the byte offset of line N is wanted; +N the number of
  // the line at byte offset N. Out: the answer, -1 when the file has no
  // such line or offset.
  int64_t Position = 0;
  uint8_t ExpandTabs = 0;
  // Out: 1 when the file was read (or does not exist).
  uint8_t Loaded = 0;
  uint8_t TabSize = 8;
};

// Reads as Params asks. ForEditor selects the editor's code-page
// detection settings (else the viewer's); with Decrypt every line is the
// Base64 form of its text encrypted under TextPassword. Block mode (OptionsE
// bit 12 clear) reads 32768-byte chunks, line mode the buffered line
// reader. A read that takes more than its budget of 270 ms ticks, or that
// Esc breaks off, is not loaded.
void LoadTextFile(TLoadTextParams& Params, bool ForEditor, bool Decrypt);

// An empty line store for a text of about Bytes bytes: large texts keep
// their lines in large blocks.
TStreamList* NewLineStore(int64_t Bytes);

// The editor's loader: its file read with its code page, line end and tab
// settings into a new line store (answered; nil when nothing was read, and
// FileName emptied). FileLoaded, the converter's code page and LineEnd
// take what the read found; a read with Decrypt leaves the view the
// password it used.
TStreamList* ReadFileIntoEditor(TEditor& Editor, bool Decrypt, String& FileName);

// The byte offset where line LineNo of the file starts (as a probe in code
// page 1 finds it, tabs as the editor's Options bit 13 says); -1 when the
// file has fewer lines, 0 when it cannot be read.
int64_t LineToFileOffset(std::string_view FileName, int32_t LineNo, uint8_t TabSize, int32_t LineEnd);

// The line end of new files by the NewLine setting: 1 gives 2 (CR), 2
// gives 3 (LF), anything else 1 (CR LF).
int32_t DefaultLineEnd();
// The code page of a text when nothing else tells, by the CPOptions
// setting: 0 DOS, 1 Windows-1251, 2 KOI8-R, 3 UTF-8, 4 the editor's further
// form, 5 and 6 the two UTF-16 forms; other values DOS, or 0 (not known)
// with UnknownOutside.
int32_t DefaultCodePage(bool UnknownOutside = false);

}  // namespace qor

// The internal clipboard's file: the fall-back through which the clipboard
// exchange keeps its text where no desktop clipboard takes it. A plain text
// file, one line per clipboard line ended by CR LF, no header; its name is
// the configured Clipboard file (of the active configuration set when it
// exists, else the other's) in ClipDirPath() (core/progfiles.h). Every
// error is silent.
#pragma once

#include "core/strtypes.h"

namespace qor {

class TStreamList;

String ClipboardFileName();
// Writes every line of Lines (the internal clipboard; nil writes nothing)
// into a new file, readable by the owner only, that then takes the old
// one's place: false, and the old file as it was, when that fails.
bool SaveClipboardFile(TStreamList* Lines);
// When the file can be read, Lines is freed and becomes a new list of its
// lines, and the answer is true; otherwise nothing changes.
bool LoadClipboardFile(TStreamList*& Lines);
bool ClipboardFileExists();

}  // namespace qor

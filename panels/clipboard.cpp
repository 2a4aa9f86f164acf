/*
 * Holds the program's own clipboard as a list of lines and exchanges it with the system clipboard
 * through the bridge or with a clipboard file, as the setup options allow. Copies try the system
 * first and fall back to the file, while a paste takes one source and stays with its result. The
 * screen code reaches these functions through UiSeams, which InstallClipboardSeams has to fill
 * first.
 */
#include "panels/clipboard.h"

#include <cstdlib>
#include <cstring>

#include "core/arrays.h"
#include "core/memory.h"
#include "platform/console.h"
#include "shell/config/config.h"
#include "shell/host/bridge.h"
#include "shell/host/clipfile.h"
#include "ui/screen/seams.h"

namespace qor {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A pasted line this long ends at its next blank, and at the second
// length in any case.
constexpr int64_t kLineAtBlank = 2147483641;
constexpr int64_t kLineMax = 2147483646;
// What a short memory keeps free of the buffer.
constexpr int64_t kMemorySpare = 4080;

bool ExportToSysClipboard(bool SingleLine, TStreamList* Lines) {
  if (!Lines) return false;
  // Room for every line plus two characters between neighbours: three lines with 10 characters in
  // all need 14. An empty list gives a negative size and is refused below.
  int64_t capacity = static_cast<int64_t>(Lines->Count - 1) * 2 + Lines->TotalLength;
  if (capacity <= 0) return false;
  if (MemAvail() < capacity) capacity = MemAvail() - kMemorySpare;
  // The bridge takes the length as an int32_t, so a larger copy is refused as a whole.
  if (capacity <= 0 || capacity > INT32_MAX) return false;
  char* buf = static_cast<char*>(TryGetMem(static_cast<std::size_t>(capacity)));
  if (!buf) return false;
  int64_t used = 0;
  for (int32_t i = 0; i < Lines->Count; ++i) {
    const std::string line = Lines->GetStr(i);
    const bool lineEnd = !SingleLine && Lines->Count > 1 && i + 1 < Lines->Count;
    const int64_t need = static_cast<int64_t>(line.size()) + (lineEnd ? 2 : 0);
    // With a buffer cut down for lack of memory, the copy ends after the last line that fits
    // whole.
    if (used + need > capacity) break;
    std::memcpy(buf + used, line.data(), line.size());
    if (lineEnd) std::memcpy(buf + used + line.size(), kLineEnd.data(), kLineEnd.size());
    used += need;
  }
  const bool done = used > 0 && Bridge.XClipCopy(buf, static_cast<int32_t>(used));
  // Without the library the terminal's clipboard escape carries the copy
  // too (the library sends it itself where no clipboard program takes
  // one); it is never taken for done, since nobody answers it.
  if (!done && used > 0 && Bridge.XClipCopy == BridgeSubstitutes().XClipCopy)
    os::Console().CopyToTerminalClipboard(std::string_view(buf, static_cast<std::size_t>(used)));
  FreeMem(buf);
  return done;
}

bool ImportFromSysClipboard(bool SingleLine, TStreamList*& Lines) {
  if (!Bridge.XClipCanPaste()) return false;
  int32_t size = 0;
  char* text = Bridge.XClipPaste(&size);
  if (!text) return false;
  // The old list goes only once the bridge has returned text, so a paste that fails before this
  // leaves it untouched.
  FreeAndClear(Lines);
  Lines = NewStreamList();
  // The size counts one byte more than the text, which is left off here; a size of 0 gives an
  // empty text.
  const std::string_view all(text, size > 0 ? static_cast<std::size_t>(size - 1) : 0);
  if (SingleLine) {
    if (!all.empty()) Lines->InsertStr(all, -1);
  } else {
    std::string line;
    bool endsWithLineEnd = false;
    for (const char c : all) {
      if (c == '\n') {
        Lines->InsertStr(line, -1);
        line.clear();
        endsWithLineEnd = true;
        continue;
      }
      if (c == '\r') continue;
      const auto length = static_cast<int64_t>(line.size());
      // The blank that triggers the break is not lost: it becomes the first character of the next
      // line.
      if (length >= kLineMax || (length >= kLineAtBlank && c == ' ')) {
        Lines->InsertStr(line, -1);
        line.clear();
      }
      line += c;
      endsWithLineEnd = false;
    }
    if (!line.empty()) Lines->InsertStr(line, -1);
    // Keeps a final line end visible: "a\n" gives two lines, "a" and an empty one.
    if (endsWithLineEnd) Lines->InsertStr("", -1);
  }
  // Has to come after the splitting, since all is only a view into this memory.
  std::free(text);  // the bridge's memory
  return Lines->Count > 0;
}

}  // namespace

TStreamList* InternalClipboard = nullptr;

bool UseSysClipboard() { return SystemSetup.Options & 0x4; }
bool UseClipFile() { return SystemSetup.Advanced & 0x2; }

bool CopyToClipboard(bool Force, bool SingleLine, TStreamList* Lines) {
  bool done = false;
  if (UseSysClipboard() || Force) done = ExportToSysClipboard(SingleLine, Lines);
  if (!done && UseClipFile()) done = SaveClipboardFile(Lines);
  return done;
}

bool PasteFromClipboard(bool Force, bool SingleLine, TStreamList*& Lines) {
  // Once the system clipboard offers something, its result is final: the file is not tried even
  // when the import fails.
  if ((UseSysClipboard() || Force) && Bridge.XClipCanPaste()) return ImportFromSysClipboard(SingleLine, Lines);
  if (UseClipFile()) return LoadClipboardFile(Lines);
  return false;
}

void ExportClipboard(bool Force, bool SingleLine) {
  if (InternalClipboard) CopyToClipboard(Force, SingleLine, InternalClipboard);
}

// Passes InternalClipboard by reference, so a system paste replaces the list itself and older
// pointers to it become invalid.
void ImportClipboard(bool Force, bool SingleLine) { PasteFromClipboard(Force, SingleLine, InternalClipboard); }

bool ClipboardCanPaste() {
  if (UseSysClipboard()) return Bridge.XClipCanPaste();
  if (UseClipFile()) return ClipboardFileExists();
  return false;
}

// The text becomes a single entry; line breaks within it are not split here.
void PutClipboardText(std::string_view Text) { PutClipboardLines({std::string(Text)}); }

void PutClipboardLines(const std::vector<std::string>& Lines) {
  FreeAndClear(InternalClipboard);
  InternalClipboard = NewStreamList();
  for (const std::string& line : Lines) InternalClipboard->InsertStr(line, -1);
  // The result is ignored: the internal clipboard holds the lines even when neither the system nor
  // the file took them.
  ExportClipboard(false, false);
}

bool ClipboardFirstLine(std::string& Line) {
  if (!InternalClipboard || InternalClipboard->Count < 1) return false;
  Line = InternalClipboard->GetStr(0);
  return true;
}

void InstallClipboardSeams() {
  // The seam takes no arguments, so the wrapper settles both flags: the options decide on the
  // source, and the text is split into lines.
  UiSeams.Panels.ImportClipboard = [] { ImportClipboard(false, false); };
  UiSeams.Panels.ClipboardFirstLine = ClipboardFirstLine;
  UiSeams.Panels.PutClipboardText = PutClipboardText;
  UiSeams.Panels.ExportClipboard = PutClipboardLines;
}

void DoneClipboard() { FreeAndClear(InternalClipboard); }

}  // namespace qor

// The quick directories: nine slots of the configuration (Alt+1..Alt+9)
// and the entries of the list file qor.qdr; the menu items the drive menu
// and the application's quick-directory menu show; and the menu of the
// special directories (the environment's variables).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

struct TMenuItem;

// Number N: 0-8 the slots, 9 on the list's entries. Their menu commands
// are 11300 + N.
inline constexpr uint32_t kQuickDirCommand = 11300;

// The list, read again once its timer ran out (about five seconds):
// qor.qdr of the home directory when there is one, else the start-up
// directory's. True when it holds an entry.
bool LoadQuickDirs();
// Slot N is set, or entry N - 9 is in the list loaded (it is not loaded
// here).
bool IsQuickDir(int32_t N);
// IsQuickDir(N); Path (environment references expanded, no trailing
// backslash) and Title when so, both left as they were when not.
bool GetQuickDir(int32_t N, String& Path, String& Title);
bool QuickDirPath(int32_t N, String& Path);
// Slot N := Path (N <= 8), else Path appended to the home directory's
// qor.qdr (made from the start-up directory's lines first) unless a line
// is Path already. An empty Path does nothing.
void SetQuickDir(int32_t N, std::string_view Path);
// The set slots and the list's entries.
int32_t QuickDirTotal();
// The item of N in front of Next (a separator for a "-" entry; Next as it
// is when N is none).
TMenuItem* AddQuickDirItem(int32_t N, bool ShowKeys, int32_t MaxWidth, TMenuItem* Next);
// The list's items (WithList) and slots 0..Count-1 (Count 0: all nine,
// below 0: none) in front of Next.
TMenuItem* AddQuickDirItems(int32_t Count, bool WithList, bool ShowKeys, int32_t MaxWidth, TMenuItem* Next);
// The special directories of Kind (1 the environment's variables, 0 the
// system's folders, none here) in a menu; the value chosen, or "".
String SelectSpecialDir(uint8_t Kind);

enum TKindOfSpecialDir : uint8_t { SD_NULL, SD_WINDOWSTC, SD_WINDOWSNONTC, SD_ENVIRONMENTVARIABLE };

// The list and the special directories freed (the program's end and the
// tests).
void DoneQuickDirs();

}  // namespace qor

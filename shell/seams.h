// The shell's calls into the subsystems above it (its seams), one struct per
// subsystem that provides them, each call with a safe default. The program
// sets them at start-up (shell/main/qor.cpp); `ShellSeams = TShellSeams()`
// puts all back (the shell's test kit does it before every test). A new
// call goes into its provider's struct here; docs/shell.md lists them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/numfmt.h"
#include "core/strtypes.h"

namespace qor {

struct TShellSeams {
  // What the system-information tools (games/) give the shell.
  struct TFromGames {
    // The build's define list for the banner; nullptr: no line.
    String (*CompilerDefines)() = nullptr;
  } Games;

  // What the file panels give the shell.
  struct TFromPanels {
    static String PlainSize(int64_t V, int32_t Width, int32_t) { return FormatSizeFit(V, Width); }
    static void Nothing() {}
    // V formatted for a column of Width characters by entry Entry of the
    // size-format table. Default: the plain fitted size.
    String (*FormatSizeField)(int64_t V, int32_t Width, int32_t Entry) = PlainSize;
    // Makes the File Size Format settings current. Default: nothing.
    void (*ApplySizeFormat)() = Nothing;
  } Panels;

  // What the encoders give the shell: their working copies of the UUE
  // lines per part and line format, which the configuration overwrites.
  // Default: nothing.
  struct TFromEncoders {
    static void Nothing(std::string_view, uint16_t) {}
    void (*SetUUEncodeDefaults)(std::string_view Lines, uint16_t Format) = Nothing;
  } Encoders;

  // What the editor gives the shell: a window whose text is secret (a
  // password-protected one) is on the screen, so the crash report leaves
  // the screen's rows out of its log. It is asked after a fatal fault: it
  // may only read a flag. Default: no secret is shown.
  struct TFromEditor {
    static bool No() { return false; }
    bool (*SecretOnScreen)() = No;
  } Editor;
};
extern TShellSeams ShellSeams;

}  // namespace qor

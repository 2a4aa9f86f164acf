// The core's calls up into the layers above it (its seams), one struct per
// subsystem that provides them, each call with a safe default. A provider
// sets its members at start-up; `CoreSeams = TCoreSeams()` puts every seam
// back (the test kit does it before every test), `CoreSeams.Ui = {}` one
// provider's. A new call up goes into its provider's struct here, with its
// default; docs/core.md lists them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/numfmt.h"
#include "core/strtypes.h"

namespace qor {

// A status box of the user interface that a long operation updates; the
// user interface defines it.
class TStatusBox;

// The standard file dialog: the full path chosen, empty when cancelled.
using TFileDialogProc = String (*)(std::string_view Mask, std::string_view Title, std::string_view InputLabel,
                                   uint32_t Options, uint8_t HistoryId);
// The translation-table menu ("XLT Menu"): item k of ItemTexts has the
// command 1000 + k; answers the command the menu ended with.
using TXltMenuProc = int32_t (*)(std::span<const String> ItemTexts);

struct TCoreSeams {
  // What the user interface (ui/) gives the core: the texts of the language
  // file, the boxes and dialogs, the key waits. Until it is there no text,
  // box or dialog shows and each answers "cancelled" or its default button,
  // so nothing is changed without the user.
  struct TFromUi {
    static int32_t SilentMessageBox(std::string_view, std::span<const FmtArg>, uint32_t Options);
    static int32_t SilentInputBox(std::string_view, std::string_view, String&, int32_t);
    static String NoFileDialog(std::string_view, std::string_view, std::string_view, uint32_t, uint8_t) {
      return {};
    }
    static int32_t NoXltMenu(std::span<const String>);
    static void NoStatusLine(TStatusBox&, int32_t, std::string_view) {}
    static bool NoBreak(TStatusBox&, const String*) { return false; }
    static int32_t QuietAbort(int32_t Code, int32_t Drive);

    // Text Number of the language file (LangText); nullptr: every text is
    // empty.
    String (*LangText)(int32_t Number) = nullptr;
    // The message box: Text may hold FormatStr conversions filled from
    // Params, character 3 to centre a line and CR to break one; answers the
    // command of the button (ShowMessageBox, core/boxhooks.h). Default: the
    // box's default button (DefaultBoxAnswer).
    int32_t (*MessageBox)(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) =
        SilentMessageBox;
    // Edits Value (at most Limit characters) under Title and Prompt;
    // answers kCmOK when the user accepted it. Default: kCmCancel.
    int32_t (*InputBox)(std::string_view Title, std::string_view Prompt, String& Value, int32_t Limit) =
        SilentInputBox;
    TFileDialogProc ExecFileDialog = NoFileDialog;
    TXltMenuProc XltMenu = NoXltMenu;
    // Replaces line Index of a status box.
    void (*StatusBoxSetLine)(TStatusBox& Box, int32_t Index, std::string_view Text) = NoStatusLine;
    // One break check of a status box; with a Prompt a break is confirmed
    // by a question first. True when the operation is to stop.
    bool (*StatusBoxCheckCancel)(TStatusBox& Box, const String* Prompt) = NoBreak;

    // The system-error box for a hard error Code on Drive (0 = A:):
    // answers 1 retry, 0 ignore or 3 abort (SysErrorHook, core/boxhooks.h).
    // Default: 3 without a box, UserAbort set and the error logged, as the
    // quiet abort answers.
    int32_t (*SysErrorBox)(int32_t Code, int32_t Drive) = QuietAbort;

    // The key waits and the application's messages (core/timers.h).
    // nullptr: not there (no key is ever waiting, no event comes, nothing
    // is sent).
    // The keyboard's no-wait peek: a key is waiting.
    bool (*KeyPeek)() = nullptr;
    // Reads the waiting key and drops it.
    void (*KeyDiscard)() = nullptr;
    // The system-error idle step of the key wait.
    void (*SysErrorIdle)() = nullptr;
    // The application's idle operation, then one event through the
    // application's event source: its key code, 0 when it is no key event.
    uint32_t (*AppIdleEventKey)() = nullptr;
    // Offers an event {What, Command, no info} to the application's views.
    void (*AppMessage)(uint32_t What, uint32_t Command) = nullptr;
  } Ui;

  // What the shell gives the core: settings of the configuration and the
  // drive map.
  struct TFromShell {
    static uint16_t DefaultSystemAdvanced() { return 0x3D7; }
    static uint16_t DefaultQuickSearchByName() { return 0; }
    static int32_t NoDriveMap(char) { return 8; }

    // The settings the masks read (core/masks.h): the system option word
    // `Advanced` (bit 0x40: how target masks apply) and the panel option
    // `QuickSearchByName` (bit 0: a typed '.' ends the name part, "AB*"
    // becoming "AB.*" rather than "AB*.*"). Defaults: 0x3D7 and 0.
    uint16_t (*SystemAdvanced)() = DefaultSystemAdvanced;
    uint16_t (*QuickSearchByName)() = DefaultQuickSearchByName;
    // The drive map's kind of a letter (5 = CD-ROM). Default: 8 (unknown)
    // for every letter.
    int32_t (*DriveKind)(char Letter) = NoDriveMap;
  } Shell;

  // What the tests give the core: probes that do nothing in the program.
  struct TFromTests {
    static void NoFileStep(std::string_view) {}
    // Every step of a save or a replacing rename after which the disk holds
    // something new names itself here; the crash tests end a child process
    // there.
    void (*FileStep)(std::string_view Step) = NoFileStep;
    static void NoType(int32_t) {}
    // Every stream type number registered (again or anew) names itself
    // here; the tests of the table of types see who registers what.
    void (*TypeRegistered)(int32_t ObjType) = NoType;
  } Tests;
};
extern TCoreSeams CoreSeams;

}  // namespace qor

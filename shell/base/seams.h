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

class TArchiver;
class TView;
struct TEvent;
struct TPanelFiles;
struct TRect;

struct TShellSeams {
  // What the system-information tools (games/) give the shell.
  struct TFromGames {
    static TView* NoSaver(char, const TRect&, int32_t) { return nullptr; }
    static void NoProgram(std::string_view) {}
    static void NoTypes() {}
    // The build's define list for the banner; nullptr: no line.
    String (*CompilerDefines)() = nullptr;
    // The built-in screen saver of hot-key letter Letter (variant Variant)
    // over Bounds, to run modally; nil: there is none (default).
    TView* (*NewScreenSaver)(char Letter, const TRect& Bounds, int32_t Variant) = NoSaver;
    // Runs an external screen-saver program from its list entry and
    // returns when it ends. Default: nothing runs.
    void (*RunExternalSaver)(std::string_view Entry) = NoProgram;
    // The games' persistent types registered (the table of types).
    // Default: nothing.
    void (*RegisterTypes)() = NoTypes;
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
    // The panels' seams of the framework, set again after every reset of
    // the framework; what the panels keep for the whole run freed at its
    // end (the internal clipboard). Defaults: nothing.
    void (*InstallUiSeams)() = Nothing;
    void (*FreeGlobals)() = Nothing;
    // The selection-tag list made empty, and freed; the highlight groups
    // freed (the application's start and end). Defaults: nothing.
    void (*InitTagList)() = Nothing;
    void (*DoneTagList)() = Nothing;
    void (*FreeHighlightGroups)() = Nothing;
    // The panels' persistent types registered (the table of types).
    // Default: nothing.
    void (*RegisterTypes)() = Nothing;
    // The selection-tag list read from and written to qor.tag (the desktop
    // file's reading and writing). Defaults: nothing.
    void (*LoadTags)() = Nothing;
    void (*SaveTags)() = Nothing;
    // The panel reply block (shell/running/cmdmacros.h): the two panels' current
    // files and the list files they have just written; false: there are
    // no panels (default). The active panel's current file as broadcast
    // 19019 publishes it; empty: none (default).
    static bool NoPanels(TPanelFiles&) { return false; }
    static String NoFile() { return {}; }
    bool (*QueryCurrentFiles)(TPanelFiles& Files) = NoPanels;
    String (*ActiveFileName)() = NoFile;
    // The panel filters loaded (each pass of the start-up). Default:
    // nothing.
    void (*LoadPanelFilters)() = Nothing;
  } Panels;

  // What the file operations give the shell: the directory Path made with
  // every missing parent (Path becomes its full path; Ask confirms as the
  // settings say); the length of the part that existed before. Default:
  // nothing is made, 0.
  struct TFromFileOps {
    static uint8_t NoDir(String&, bool) { return 0; }
    uint8_t (*MakeDirPath)(String& Path, bool Ask) = NoDir;
  } FileOps;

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
    static void Nothing() {}
    static void NoWatch(int32_t) {}
    static void NoName(std::string_view) {}
    bool (*SecretOnScreen)() = No;
    // Opens the notepad window (Alt+Q). Default: nothing opens.
    void (*OpenNotepad)() = Nothing;
    // Starts the watch on changed files, or starts it again, with the
    // FileChangeCheckTime period (the application's start and resume).
    // Default: nothing.
    void (*RestartFileWatch)(int32_t Minutes) = NoWatch;
    // Tells the views that show the directory of FileName that the file
    // changed (an archive member put back from its temporary file).
    // Default: nothing.
    void (*BroadcastFileChanged)(std::string_view FileName) = NoName;
    // Opening a file in an editor (shell/windows/openfile.h): the editor window on
    // Bounds for Name (";new;" + a name: a new file), nil when none can be
    // made; the question before a second window on the file (true: open
    // it); whether the window's state came from the editor history, or it
    // shows an extracted temporary file; the window recorded in the editor
    // history; the position it is to show. Defaults: no window, no second
    // window, nothing restored, nothing recorded.
    static TView* NoEditWindow(const TRect&, std::string_view) { return nullptr; }
    static bool NoSecondWindow(std::string_view) { return false; }
    static bool NotThat(TView*) { return false; }
    static void NoRecord(TView*) {}
    static void NoPos(TView*, int32_t) {}
    TView* (*NewEditWindow)(const TRect& Bounds, std::string_view Name) = NoEditWindow;
    bool (*AskOpenAgainEdit)(std::string_view Name) = NoSecondWindow;
    bool (*RestoredFromHistory)(TView* Window) = NotThat;
    bool (*ShowsTempFile)(TView* Window) = NotThat;
    void (*AddEditHistory)(TView* Window) = NoRecord;
    void (*SetPosToShow)(TView* Window, int32_t Pos) = NoPos;
    // The editor's persistent types registered (the table of types).
    // Default: nothing.
    void (*RegisterTypes)() = Nothing;
    // The editor's search settings put into the desktop file's block before
    // it is written, and taken from it after it was read
    // (shell/windows/savedstate.h). Defaults: the block is kept as read.
    void (*StoreSearchSettings)() = Nothing;
    void (*LoadSearchSettings)() = Nothing;
    // The input layer started (the application's constructor, so again
    // after a restart) and shut down (the end of each pass of the main
    // body, once the application is gone). Defaults: the critical-error
    // texts loaded; nothing (the framework's end frees them).
    static void LoadSysErrorTexts();
    void (*InitInputLayer)() = LoadSysErrorTexts;
    void (*ExitInputLayer)() = Nothing;
  } Editor;

  // What the archives give the shell. Until they are built there is no
  // archiver: nothing opens as a drive, no member is put back, the menus,
  // the set-up and the pending command do nothing.
  struct TFromArchives {
    static bool NoDrive(uint32_t, uint8_t, std::string_view) { return false; }
    static bool NoUpdate(std::string_view, std::string_view) { return false; }
    static void Nothing() {}
    static void NothingFor(int32_t) {}
    static void NoIni(TArchiver*) {}
    // Opens the file Name as an archive drive in the active panel (Key is
    // the key that asked for it); true when the panel shows it.
    bool (*OpenFileAsDrive)(uint32_t Key, uint8_t Flag, std::string_view Name) = NoDrive;
    // Hands the command that puts the changed temporary copy of MemberName
    // back into ArcName to the application; true when it was carried out.
    bool (*UpdateArchiveMember)(std::string_view ArcName, std::string_view MemberName) = NoUpdate;
    // The menu of archiver kinds, the archiver set-up dialog, the settings
    // of one archiver kind (nil: of all) written to archiver.ini, the
    // archive command left pending.
    void (*ArchiverMenu)(int32_t Mode) = NothingFor;
    void (*ArchiverSetup)() = Nothing;
    void (*WriteArchiverIni)(TArchiver* Archiver) = NoIni;
    void (*RunPendingArcCommand)(int32_t Mode) = NothingFor;
    // What the archives keep for the whole run (the archiver menu) freed
    // at its end.
    void (*FreeGlobals)() = Nothing;
  } Archives;

  // What the calculators and organiser tools give the shell. Defaults:
  // nothing (there is no scheduler and no ruler).
  struct TFromTools {
    static void Nothing() {}
    // The event scheduler's check of its next event, every idle pass.
    void (*SchedulerTick)() = Nothing;
    static int64_t NeverDue() { return -1; }
    // The milliseconds until the scheduler wants its next check, which an
    // idle program wakes for; -1: it waits for nothing.
    int64_t (*SchedulerDueMs)() = NeverDue;
    static void NoRulers(TEvent&) {}
    // The screen rulers at the mouse while its button is held, for the
    // mouse-down Event (a right click on the top-left cell, the editor's and
    // the viewers' right clicks).
    void (*ShowMouseRulers)(TEvent& Event) = NoRulers;
    static TView* NoSheet(const TRect&, std::string_view) { return nullptr; }
    static void NoFile(std::string_view) {}
    // The spreadsheet window on Bounds for the file Name; nil: none.
    TView* (*NewSheetWindow)(const TRect& Bounds, std::string_view Name) = NoSheet;
    // The event scheduler made and its events read from FileName (the
    // application's construction); what the tools keep for the whole run
    // freed (its end). Defaults: nothing.
    void (*LoadScheduler)(std::string_view FileName) = NoFile;
    void (*FreeGlobals)() = Nothing;
    // The tools' persistent types registered (the table of types).
    // Default: nothing.
    void (*RegisterTypes)() = Nothing;
  } Tools;

  // What the file viewers give the shell for opening files by name
  // (shell/windows/openfile.h). Until they exist no viewer window is made, no
  // history is restored or recorded, no mail viewer takes a file.
  struct TFromViewers {
    static TView* NoWindow(std::string_view) { return nullptr; }
    static bool No() { return false; }
    static bool NotThat(TView*) { return false; }
    static void NoRecord(TView*) {}
    static void NoMode(TView*, uint8_t) {}
    static void NoPos(TView*, int32_t) {}
    static bool NoMail(std::string_view) { return false; }
    static bool NoPacket(bool, std::string_view) { return false; }
    // The text viewer window on Name; nil: none.
    TView* (*NewViewerWindow)(std::string_view Name) = NoWindow;
    // Its state restored from the viewer history (true when it was); it
    // recorded there; shows an extracted temporary file; display mode
    // Mode (0-3); the position to show.
    bool (*RestoreViewHistory)(TView* Window) = NotThat;
    void (*AddViewHistory)(TView* Window) = NoRecord;
    bool (*ShowsTempFile)(TView* Window) = NotThat;
    void (*SetViewMode)(TView* Window, uint8_t Mode) = NoMode;
    void (*SetPosToShow)(TView* Window, int32_t Pos) = NoPos;
    // The table viewer window on Name; the table viewer's failure flag
    // (the file could not be opened); its position restored from the
    // viewer history, or recorded there.
    TView* (*NewTableWindow)(std::string_view Name) = NoWindow;
    bool (*TableOpenFailed)() = No;
    bool (*RestoreTableViewHistory)(TView* Window) = NotThat;
    void (*AddTableViewHistory)(TView* Window) = NoRecord;
    // The mail message viewer and the mail packet viewer; true when they
    // took the file.
    bool (*ViewFidoMessage)(std::string_view Name) = NoMail;
    bool (*ViewFidoPacket)(bool Flag, std::string_view Name) = NoPacket;
    // The hex viewer window on Name; nil: none.
    TView* (*NewHexViewerWindow)(std::string_view Name) = NoWindow;
    // The viewers' persistent types registered (the table of types).
    static void NoTypes() {}
    void (*RegisterTypes)() = NoTypes;
  } Viewers;

  // What the help system gives the shell: its catalogue opened and closed
  // with the application; its persistent types registered (the table of
  // types). Defaults: nothing.
  struct TFromHelp {
    static void Nothing() {}
    void (*OpenCatalog)() = Nothing;
    void (*CloseCatalog)() = Nothing;
    void (*RegisterTypes)() = Nothing;
  } Help;

  // What the shell's own later parts and the framework's palette files give
  // the application and the command line: the command macros, the
  // programs of the viewer and editor lists, the busy indicator, the
  // quick-run file and the palette files. Defaults: nothing
  // happens, nothing is made.
  struct TFromLater {
    static void Nothing() {}
    static bool AsTyped(String&) { return true; }
    static TView* NoView(const TRect&) { return nullptr; }
    static bool NoSection(int32_t, String&) { return false; }
    static bool NoAssociation(std::string_view, std::string_view, String&, String&, String&) { return false; }
    static void NoText(std::string_view) {}
    // Expands the command macros of a typed command in place (the panels'
    // current files asked for first); false when the result does not fit,
    // and then nothing runs. Default: the text as typed.
    bool (*ExpandCommandMacros)(String& Command) = AsTyped;
    // The busy indicator over the application's extent: a view the
    // application inserts; nil: none.
    TView* (*NewBusyIndicator)(const TRect& Bounds) = NoView;
    static bool NoProgram(int32_t, String&, std::string_view) { return false; }
    // The external program that the list file ListFile names for FileName
    // runs (a message window titled by language text TitleId); true when
    // one ran. Default: none runs.
    bool (*RunListedProgram)(int32_t TitleId, String& FileName, std::string_view ListFile) = NoProgram;
    // Quick-run section Number (1-10): true with its command in Command.
    bool (*QuickRunSection)(int32_t Number, String& Command) = NoSection;
    // The association of the file Name (Ext without its dot): true when it
    // wrote a script for the file, Script its name, run with the two list
    // files as its arguments. Default: no file has one.
    bool (*FindAssociation)(std::string_view Name, std::string_view Ext, String& Script, String& ActiveList,
                            String& PassiveList) = NoAssociation;
    // The palettes loaded from the palette file Name (the start-up's /P).
    // Default: nothing is loaded.
    void (*LoadPaletteFile)(std::string_view Name) = NoText;
  } Later;

  // Probes for the tests; the program leaves them empty.
  struct TForTests {
    // A command the executor was handed and did not carry out (outside its
    // table, or its service missing).
    void (*CommandLeft)(uint32_t Command) = nullptr;
  } Tests;
};
extern TShellSeams ShellSeams;

}  // namespace qor

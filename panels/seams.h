// The calls of the file panels into what is not built beside them yet and
// into the layers above them (their seams), one struct per provider, each
// with a safe default. `PanelsSeams = TPanelsSeams()` puts all back (the
// panels' test kit does it before every test).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class TFileCollection;
class TFilePanel;
struct TFileRec;
class TView;
struct TEvent;
struct TRect;

struct TPanelsSeams {
  // What the file operations give the panels: copying and erasing the
  // records of a collection. Defaults: nothing is done (the commands that
  // need them are disabled).
  struct TFromFileOps {
    static void NoCopy(TFileCollection*, TFilePanel*, bool, uint8_t) {}
    static bool NoErase(TFileCollection*) { return false; }
    // The records of Files from SourcePanel (nil: none) copied (Move:
    // moved) through the copy dialog; ListKind 0 an ordinary drive, 1 the
    // temporary list, 2 find results.
    void (*CopyFiles)(TFileCollection* Files, TFilePanel* SourcePanel, bool Move, uint8_t ListKind) = NoCopy;
    bool (*EraseFiles)(TFileCollection* Files) = NoErase;
    // The list file of the panel's records (command 161) and the compare
    // window on two files (62011, layout Layout). Defaults: nothing.
    static void NoList(TFilePanel*, TFileCollection*) {}
    static void NoCompare(std::string_view, std::string_view, int32_t) {}
    void (*MakeFileList)(TFilePanel* Panel, TFileCollection* Files) = NoList;
    void (*OpenCompare)(std::string_view First, std::string_view Second, int32_t Layout) = NoCompare;
  } FileOps;

  // What the archives give the panels. Default: no file is an archive.
  struct TFromArchives {
    static bool NoArchive(std::string_view) { return false; }
    bool (*IsArchive)(std::string_view Path) = NoArchive;
    // Rec, listed as a member of the archive Archive, used by Command
    // (Key: the key that asked) through a drive on that archive; false
    // (nothing done) until the archives read one.
    static bool NoMember(std::string_view, TFileRec*, uint16_t, int32_t, uint8_t) { return false; }
    bool (*UseMember)(std::string_view Archive, TFileRec* Rec, uint16_t Command, int32_t Key,
                      uint8_t ViewMode) = NoMember;
    // Opens the archive or tape catalogue Path as the panel's drive (Key:
    // the key that asked); false when it is none (the file runs then).
    static bool NoDrive(TFilePanel*, std::string_view, uint8_t, int32_t) { return false; }
    bool (*OpenFileAsDrive)(TFilePanel* Panel, std::string_view Path, uint8_t ViewMode, int32_t Key) = NoDrive;
    // The panel's records packed into an archive proposed as Name
    // (command 174). Default: nothing.
    static void NoPack(TFilePanel*, TFileCollection*, std::string_view) {}
    void (*PackFiles)(TFilePanel* Panel, TFileCollection* Files, std::string_view Name) = NoPack;
  } Archives;

  // The panels' own parts that come later: the highlight groups, the directory tree's cache and the directory information
  // files.
  struct TFromLater {
    struct THighlight {
      uint8_t Color = 0;
      uint8_t Group = 0;
      bool DefaultBackground = false;
    };
    static THighlight NoGroup(std::string_view, uint32_t) { return {}; }
    static uint8_t NoDefault() { return 0; }
    static bool NoTreeSize(std::string_view, int64_t&) { return false; }
    static int32_t NoInfoLines(std::string_view) { return 0; }
    // The colour and group of a name with its attributes: none (0, 0).
    THighlight (*GetHighlightGroup)(std::string_view Name, uint32_t Attr) = NoGroup;
    // The group number records of no group take: 0.
    uint8_t (*DefaultGroup)() = NoDefault;
    // The size of a directory from the tree's cache: not known (false).
    bool (*TreeCacheSize)(std::string_view Dir, int64_t& Size) = NoTreeSize;
    // The number of lines the directory information file of Dir gives
    // the info rows: none.
    int32_t (*DirInfoLines)(std::string_view Dir) = NoInfoLines;
    static void NoDrag(TFilePanel*) {}
    static void NoDriveMenu(TFilePanel*, char) {}
    static bool NotStacked(const TView*) { return false; }
    // Drags the panel's selected records (else its current one) with a
    // floating label to where they are dropped: nothing is dragged.
    void (*DragFiles)(TFilePanel* Panel) = NoDrag;
    // The context menu of drive Letter for the panel: none opens.
    void (*DriveContextMenu)(TFilePanel* Panel, char Letter) = NoDriveMenu;
    // The description rule keeps a description file from being selected
    // (File Manager Setup Options 0x1000): never.
    static bool NotProtected(const TFileRec*) { return false; }
    bool (*IsProtectedDescFile)(const TFileRec* Rec) = NotProtected;
    // The keys whose procedures come with the panel's drive switching and
    // history and with its selection and command-line commands: each does
    // nothing and leaves the event as it is.
    static void NoKey(TFilePanel*, TEvent&) {}
    static void NoBrowse(TFilePanel*, TEvent&, bool) {}
    static void NoNext(TFilePanel*, TEvent&, bool, bool) {}
    static void NoSameName(TFilePanel*, bool, bool, bool) {}
    static void NoSameColor(TFilePanel*, bool) {}
    void (*CopyNamesToClipboard)(TFilePanel* Panel, TEvent& Event) = NoKey;
    void (*InsertNameInCmdLine)(TFilePanel* Panel, TEvent& Event) = NoKey;
    // Ctrl with Left or Right: the next drive or the name column's width.
    void (*CtrlArrowKey)(TFilePanel* Panel, TEvent& Event) = NoKey;
    void (*BrowseDirHistory)(TFilePanel* Panel, TEvent& Event, bool Forward) = NoBrowse;
    void (*NextSelected)(TFilePanel* Panel, TEvent& Event, bool Forward, bool FromEnd) = NoNext;
    void (*SelectSameName)(TFilePanel* Panel, bool Select, bool ByExt, bool Invert) = NoSameName;
    void (*SelectSameColor)(TFilePanel* Panel, bool Select) = NoSameColor;
    // The panel window places its sides one above the other: never.
    bool (*WindowStacked)(const TView* Window) = NotStacked;
  } Later;

  // What the help system gives the panels: the hypertext viewer on a
  // file (Flag1, Flag2 its opening flags). Default: none opens (false),
  // so the file runs as usual.
  struct TFromHelp {
    static bool NoHypertext(std::string_view, int32_t, int32_t) { return false; }
    bool (*OpenHypertextFile)(std::string_view FileName, int32_t Flag1, int32_t Flag2) = NoHypertext;
  } Help;

  // The other panel kinds a side of the two-panel window shows, made by
  // their subsystems on the side's bounds: nil (the default) makes none,
  // the side stays as it is and its command stays disabled.
  struct TPanelKinds {
    TView* (*MakeInfoPanel)(const TRect& Bounds) = nullptr;
    TView* (*MakeDescPanel)(const TRect& Bounds) = nullptr;
    TView* (*MakeTreePanel)(const TRect& Bounds) = nullptr;
  } Kinds;

  // What the file viewers give the panels: the sector editor on a file
  // (the caller inserts it; command 3020) and the quick view that follows
  // the other side's cursor. Nil: none (the commands stay disabled).
  struct TFromViewers {
    TView* (*OpenDiskEditor)(int32_t Mode, std::string_view FileName) = nullptr;
    TView* (*MakeQuickView)(const TRect& Bounds) = nullptr;
  } Viewers;

  // The dispatcher's rows whose work lies with procedures built apart
  // from it, one handler per group of procedures: each gets the panel and
  // the event (its command, key or broadcast) and clears it where its
  // procedure does. Nil (the default): none; the row does nothing, leaves
  // the event as the row says, and its commands stay disabled.
  struct TDispatcherRows {
    using Handler = void (*)(TFilePanel* Panel, TEvent& Event);
    // Directory changes, the use of files, drive commands, directory
    // sizes, quick directories, the erasing of dropped files.
    Handler DirChanges = nullptr;
    // The key dispatcher: every key the panel leaves, and the
    // Workplace Shell hand-overs.
    Handler Keys = nullptr;
    // Selections, the copy, move, erase and list hand-overs, comparing.
    Handler Selections = nullptr;
    // Selection by colour and by name, the names for the command line,
    // the panel filter and option dialogs.
    Handler Names = nullptr;
    // The panel filter's masks and menu, by extension, flat lists.
    Handler Filters = nullptr;
    // The smaller commands: making a directory, the long copy, the tree
    // dialog, long names, line ends, the other panel's directory,
    // re-reading from the source, dropping files on the panel.
    Handler Small = nullptr;
    // The attributes and file information dialogs.
    Handler FileDialogs = nullptr;
    // Renaming in place.
    Handler Rename = nullptr;
    // The sort menu and the view modes.
    Handler ViewModes = nullptr;
    // Encoding, decoding, packing, unpacking, checksums.
    Handler Codings = nullptr;
    // Find file and the find-results drives.
    Handler Find = nullptr;
    // The directory history, the network dialogs, a path with its last
    // name focused.
    Handler Drives = nullptr;
    // Unpacking archives and disk images.
    Handler Archives = nullptr;
    // The space-usage window.
    Handler SpaceUsage = nullptr;
    // The descriptions file of a directory: the description of Name, its
    // file and its position; false when there is none.
    bool (*FindDescription)(std::string_view Dir, std::string_view Name, std::string& File, std::string& Text,
                            int32_t& Position) = nullptr;
  } Rows;
};
extern TPanelsSeams PanelsSeams;

}  // namespace qor

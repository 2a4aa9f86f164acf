// The calls of the file panels into what is not built beside them yet and
// into the layers above them (their seams), one struct per provider, each
// with a safe default. `PanelsSeams = TPanelsSeams()` puts all back (the
// panels' test kit does it before every test).
#pragma once

#include <cstdint>
#include <string_view>

namespace qor {

class TFileCollection;
class TFilePanel;
class TView;
struct TRect;

struct TPanelsSeams {
  // What the file operations give the panels: copying and erasing the
  // records of a collection. Defaults: nothing is done (the commands that
  // need them are disabled).
  struct TFromFileOps {
    static bool NoCopy(TFileCollection*, std::string_view, bool) { return false; }
    static bool NoErase(TFileCollection*) { return false; }
    // The records of Files copied (Move: moved) to Target; true when done.
    bool (*CopyFiles)(TFileCollection* Files, std::string_view Target, bool Move) = NoCopy;
    bool (*EraseFiles)(TFileCollection* Files) = NoErase;
  } FileOps;

  // What the archives give the panels. Default: no file is an archive.
  struct TFromArchives {
    static bool NoArchive(std::string_view) { return false; }
    bool (*IsArchive)(std::string_view Path) = NoArchive;
  } Archives;

  // The panels' own parts that come later: the highlight groups, the saved
  // selections, the directory tree's cache and the directory information
  // files.
  struct TFromLater {
    struct THighlight {
      uint8_t Color = 0;
      uint8_t Group = 0;
      bool DefaultBackground = false;
    };
    static THighlight NoGroup(std::string_view, uint32_t) { return {}; }
    static uint8_t NoDefault() { return 0; }
    static bool NotHeld(std::string_view) { return false; }
    static bool NoTreeSize(std::string_view, int64_t&) { return false; }
    static int32_t NoInfoLines(std::string_view) { return 0; }
    // The colour and group of a name with its attributes: none (0, 0).
    THighlight (*GetHighlightGroup)(std::string_view Name, uint32_t Attr) = NoGroup;
    // The group number records of no group take: 0.
    uint8_t (*DefaultGroup)() = NoDefault;
    // The saved-selection list holds the full path: never; it is empty.
    bool (*TagListHolds)(std::string_view Path) = NotHeld;
    bool (*TagListEmpty)() = [] { return true; };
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
    // The panel window places its sides one above the other: never.
    bool (*WindowStacked)(const TView* Window) = NotStacked;
  } Later;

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
};
extern TPanelsSeams PanelsSeams;

}  // namespace qor

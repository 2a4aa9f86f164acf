// The dispatcher's rows of the directory changes, the keys, the
// selections and the view modes: the use of files, the selections and
// their hand-overs, the comparison, the quick and special directories,
// the view modes and the sort.
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "panels/panel.h"
#include "panels/quickdirs.h"
#include "panels/seams.h"
#include "panels/selection.h"
#include "panels/tags.h"
#include "panels/viewmodes.h"
#include "platform/keycodes.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// The two inverted selection commands must stay numerically above cmSelect and cmUnselect, because
// the dispatcher tells the pairs apart with a greater-or-equal test.
enum : uint32_t {
  cmUnselectAll = 152,
  cmCopy = 155,
  cmOfferFiles = 156,
  cmMove = 158,
  cmErase = 160,
  cmMakeList = 161,
  cmSortMenu = 165,
  cmSelect = 166,
  cmUnselect = 167,
  cmInvert = 168,
  cmEditViewMode = 172,
  cmPack = 174,
  cmDirSize = 178,
  cmEraseCurrent = 183,
  cmAllDirSizes = 197,
  cmViewModeMenu = 258,
  cmCopyCurrent = 3242,
  cmMoveCurrent = 3243,
  cmWpsFolder = 3258,
  cmSelectInverted = 10203,
  cmUnselectInverted = 10204,
  cmCompareWith = 10211,
  cmCommandDir = 10214,
  cmCommandDirAny = 10215,
  cmSwitchDrive = 10021,
  cmGoToPathAsked = 10106,
  cmEraseRunning = 10102,
  cmFilesOffered = 10508,
  cmToggleDescColumn = 10920,
  cmNextViewMode = 10921,
  cmPrevViewMode = 10922,
  cmEraseGiven = 11026,
  cmRememberSelection = 11491,
  cmRestoreSelection = 11492,
  cmDesktopObject = 17074,
  cmSpecialDirs = 17144,
  cmEnvironmentDirs = 17145,
  cmWipe = 17057,
  cmCompareFiles = 62011,
  cmTogglePathColumn = 62013,
};

constexpr int32_t kEraseTitleText = 178;

// An erase is running (a second one only brings its box to the front).
bool Erasing = false;

// A hand-over counts as present once its pointer no longer equals the built-in placeholder, so
// these tests compare addresses and call nothing.
bool FileOpsCopy() { return PanelsSeams.FileOps.CopyFiles != &TPanelsSeams::TFromFileOps::NoCopy; }
bool FileOpsErase() { return PanelsSeams.FileOps.EraseFiles != &TPanelsSeams::TFromFileOps::NoErase; }

}  // namespace

// What the offer of 156 carries.
struct TOfferedFiles {
  TFilePanel* Panel = nullptr;
  // Belongs to the sender, which frees it as soon as the broadcast returns; a receiver that needs
  // the records later must copy them.
  TFileCollection* Files = nullptr;
};

// Tells whether the operation behind a command has been installed, by comparing its seam with the
// placeholder. Commands that depend on no seam listed here answer true, so a new command that
// hands work to a seam needs its own case.
bool PanelHandOverReady(uint32_t Command) {
  switch (Command) {
    case cmCopy:
    case cmMove:
    case cmCopyCurrent:
    case cmMoveCurrent:
      return FileOpsCopy();
    case cmErase:
    case cmWipe:
    case cmEraseCurrent:
      return FileOpsErase();
    case cmMakeList:
      return PanelsSeams.FileOps.MakeFileList != &TPanelsSeams::TFromFileOps::NoList;
    case cmPack:
      return PanelsSeams.Archives.PackFiles != &TPanelsSeams::TFromArchives::NoPack;
    case cmCompareFiles:
      return PanelsSeams.FileOps.OpenCompare != &TPanelsSeams::TFromFileOps::NoCompare;
    default:
      return true;
  }
}

// Anything but a key press is read as a command message. The result of ExecPanelCommand is
// dropped, so a command it does not know simply leaves the event as it was.
void PanelRows(TFilePanel* Panel, TEvent& Event) {
  if (Event.What == evKeyDown)
    Panel->PanelKeyDown(Event);
  else
    Panel->ExecPanelCommand(Event);
}

// Returns true when the command belongs to this table, even if there was nothing to do, and false
// only for unknown commands. The command and info are copied into locals first, so a case can
// clear the event before its work and still use both.
bool TFilePanel::ExecPanelCommand(TEvent& Event) {
  const uint32_t cmd = Event.Message.Command;
  void* info = Event.Message.InfoPtr;
  TFileRec* cur = CurrentRec();
  const int32_t kind = DriveKind();
  auto clear = [&] { ClearPanelEvent(Event); };

  // The use-the-file group (the dispatcher has seen to the info and the
  // view mode).
  if (cmd == 119 || cmd == 150 || cmd == 151 || cmd == 153 || cmd == 154 || cmd == 254) {
    // False also when the panel has no current record, so that case goes on to the file branch
    // below.
    const bool onDir = cur && (cur->Attr & kFaDirectory);
    if (onDir) {
      if (cmd == 150 || cmd == 153) CalcDirSizes(Event, false);
      // The drive handler takes the whole event, so the command is rewritten inside it; cmd keeps
      // the old number.
      if (cmd == 151 && kind == kDriveKindArchive) {
        Event.Message.Command = 11008;
        PanelDriveCommand(Event);
      }
      return true;
    }
    // With the cursor on a file in an archive, 151 goes to the drive as 11008 if anything is
    // selected; with SelCount 0 it falls through to PanelUseFile.
    if (cmd == 151 && kind == kDriveKindArchive && SelCount > 0) {
      Event.Message.Command = 11008;
      PanelDriveCommand(Event);
      return true;
    }
    PanelUseFile(Event, static_cast<uint16_t>(cmd), 0);
    return true;
  }
  // A block of 100 consecutive commands, the offset being the directory's number: kQuickDirCommand
  // + 7 goes to quick directory 7.
  if (cmd >= kQuickDirCommand && cmd <= kQuickDirCommand + 99) {
    clear();
    GoToQuickDir(static_cast<int32_t>(cmd - kQuickDirCommand));
    return true;
  }
  switch (cmd) {
    case cmUnselectAll:
      UnselectAll(this);
      clear();
      return true;
    case cmSelect:
    case cmUnselect:
    case cmSelectInverted:
    case cmUnselectInverted:
      clear();
      // One call serves four commands. For example, 10204 (cmUnselectInverted) passes false for
      // selecting and true for inverted, while 166 (cmSelect) passes true and false.
      SelectByMask(this, cmd == cmSelect || cmd == cmSelectInverted, cmd >= cmSelectInverted);
      return true;
    case cmInvert:
      clear();
      InvertSelection(this, false);
      return true;
    case cmRememberSelection:
    case cmRestoreSelection:
      clear();
      RememberSelection(this, cmd == cmRememberSelection);
      return true;
    case cmCompareWith:
      clear();
      ComparePanels(static_cast<TFilePanel*>(info), this);
      RecountSelection();
      return true;
    case cmCompareFiles: {
      clear();
      auto* other = static_cast<TFilePanel*>(info);
      TFileRec* theirs = other ? other->CurrentRec() : nullptr;
      // Both panels need a current record that is not a directory; otherwise the command ends
      // quietly.
      if (!cur || !theirs || (cur->Attr & kFaDirectory) || (theirs->Attr & kFaDirectory)) return true;
      PanelsSeams.FileOps.OpenCompare(FileRecPath(cur).view(), FileRecPath(theirs).view(), 1);
      return true;
    }
    case cmCopy:
    case cmMove:
    case cmCopyCurrent:
    case cmMoveCurrent: {
      clear();
      if (!Drive || !Files || Files->Count == 0) return true;
      Drive->GetRealDir(ActiveDir);
      TFileCollection* list = CollectFiles(this, cmd == cmCopyCurrent || cmd == cmMoveCurrent);
      // The list remains this function's property and is freed right after the call.
      if (list) Drive->CopyFilesFrom(list, this, cmd == cmMove || cmd == cmMoveCurrent);
      FreeObject(list);
      return true;
    }
    case cmErase:
    case cmWipe:
    case cmEraseCurrent: {
      clear();
      if (!Drive || !Files || Files->Count == 0) return true;
      // A second erase can arrive while EraseFiles is still running further up the stack. It
      // starts nothing and only broadcasts the title of the running one.
      if (Erasing) {
        String title = GetString(kEraseTitleText);
        if (Framework.Desktop) Message(Framework.Desktop, evBroadcast, cmEraseRunning, &title);
        return true;
      }
      TFileCollection* list = CollectFiles(this, cmd == cmEraseCurrent);
      if (!list) return true;
      // Raised only after the list is known to exist, so the early return above cannot leave it
      // set and block later erases.
      Erasing = true;
      Drive->EraseFiles(list, cmd == cmWipe);
      Erasing = false;
      FreeObject(list);
      Reread();
      return true;
    }
    case cmMakeList: {
      clear();
      if (!Files || Files->Count == 0) return true;
      // With nothing selected, the mask selection is repeated until it returns false; if SelCount
      // is still 0 then, no list is made.
      if (SelCount == 0)
        while (SelectByMask(this, true, false)) {
        }
      if (SelCount == 0) return true;
      if (ActivePanel == this && kind == kDriveKindDisk) ActiveDir = Dir;
      TFileCollection* list = CollectFiles(this, false);
      if (list) PanelsSeams.FileOps.MakeFileList(this, list);
      FreeObject(list);
      Reread();
      return true;
    }
    case cmPack: {
      clear();
      if (kind == kDriveKindArchive || kind == kDriveKindTape) return true;
      TFileCollection* list = CollectFiles(this, false);
      if (!list) return true;
      String name;
      // Suggests an archive name: a single file gives its own name without the extension, several
      // give the last part of the panel's directory.
      if (list->Count == 1) {
        String d, n, e;
        LfnFSplit(list->Rec(0)->NameText(), d, n, e);
        name = n;
      } else {
        String d = Dir;
        DelBackslash(d);
        const std::size_t cut = d.view().find_last_of("\\/:");
        name = cut == std::string_view::npos ? d.view() : d.view().substr(cut + 1);
      }
      while (!name.empty() && name.back() == ' ') name.pop_back();
      PanelsSeams.Archives.PackFiles(this, list, name.view());
      FreeObject(list);
      return true;
    }
    case cmOfferFiles: {
      clear();
      TOfferedFiles offer{this, CollectFiles(this, false)};
      if (offer.Files) AppMessage(evBroadcast, cmFilesOffered, &offer);
      FreeObject(offer.Files);
      return true;
    }
    case cmSwitchDrive:
      // SwitchToDrive receives the event itself, so it is cleared here only when no drive came
      // with it.
      if (info)
        SwitchToDrive(static_cast<TDrive*>(info), &Event);
      else
        clear();
      return true;
    case cmCommandDir:
    case cmCommandDirAny:
      ReportCommandDir(Event, cmd == cmCommandDirAny);
      return true;
    case cmDirSize:
      CalcDirSizes(Event, false);
      return true;
    case cmAllDirSizes:
      CalcDirSizes(Event, true);
      return true;
    case 11001:
    case 11004:
    case 11008:
    case 11034:
    case 11035:
      PanelDriveCommand(Event);
      return true;
    case cmEraseGiven:
      EraseGiven(Event);
      return true;
    case cmSpecialDirs:
    case cmEnvironmentDirs: {
      clear();
      const String path = SelectSpecialDir(cmd == cmEnvironmentDirs ? 1 : 0);
      if (!path.empty()) GoToDirectory(path.view());
      return true;
    }
    case cmWpsFolder:
      clear();
      OpenWpsFolder(Dir.view());
      return true;
    case cmDesktopObject:
      clear();
      // The range test relies on the numeric order of the drive kinds, as does the one for the
      // description column below.
      if (cur && kind >= kDriveKindDisk && kind <= kDriveKindTemp) CreateDesktopObject(FileRecPath(cur).view());
      return true;
    case cmGoToPathAsked:
      // The dispatcher has selected the panel and reset its filter.
      if (auto* path = static_cast<String*>(info)) PanelChangeDir(path->view());
      return true;
    case cmViewModeMenu:
      clear();
      ViewModeMenu(this);
      return true;
    case cmNextViewMode:
    case cmPrevViewMode:
      clear();
      StepViewMode(this, cmd == cmNextViewMode);
      return true;
    case cmEditViewMode:
      clear();
      EditViewMode(this);
      return true;
    case cmToggleDescColumn:
      clear();
      if (kind >= kDriveKindDisk && kind <= kDriveKindTape) ToggleColumn(this, 'E');
      return true;
    case cmTogglePathColumn:
      clear();
      ToggleColumn(this, 'P');
      return true;
    case cmSortMenu:
      clear();
      SortMenu(this);
      return true;
    default:
      return false;
  }
}

}  // namespace qor

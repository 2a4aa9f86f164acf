// The file panel: the view that lists one directory of its drive (or any
// other source of file records) in item columns, keeps the cursor in its
// scroll bar and the selection counters, and lays out and redraws its
// companions (panels/companions.h): the header above it, the sort letter
// in the frame's corner, the information rows and the drive line below
// it, the scroll bar at its right.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/fileapi.h"
#include "core/masks.h"
#include "core/strtypes.h"
#include "panels/drive.h"
#include "panels/filerec.h"
#include "panels/panelview.h"

namespace qor {

class TPanelScrollBar;
class TPanelHeader;
class TPanelInfoLine;
class TPanelDriveLine;
class TPanelSortIndicator;

// The panel's option bits (besides the sort's, panels/filerec.h).
enum : uint16_t {
  kPoFullSizes = 0x0001,        // the size detail shows a directory's size as it is
  kPoNameRow = 0x0002,          // information row 2: the current name
  kPoLongNameRow = 0x0004,      // information row 3: the long name
  kPoCountRow = 0x0008,         // row 1 shows the count and size of the files
  kPoFreeRow = 0x0010,          // information row 4 (without 0x100) and the drive line
  kPoHighlight = 0x0020,        // records in their highlight colours
  kPoAttrMarks = 0x0080,        // row 1 shows the current record's attributes
  kPoFreeOnDriveLine = 0x0100,  // the free space on the drive line instead of row 4
  kPoNameFromStart = 0x0400,    // row 3 keeps the start of a long name
  kPoDetail = 0x0800,           // rows 2 and 3 end with the size and time
  kPoSelectionText = 0x2000,    // row 1 shows the selection's count and size
};

// The commands the panel sends and takes.
enum : uint32_t {
  cmPanelDirShown = 10403,     // to the window, info: the directory shown
  cmPanelCurrentFile = 10404,  // to the window, info: the TPanelCurrentFile
  cmActiveDirChanged = 10005,  // to the command line and the window
  cmPanelReread = 169,         // read every panel again
  cmViewerCloseFile = 19026,   // broadcast, info: the full path a viewer lets go
};

// What the window hears with cmPanelCurrentFile.
struct TPanelCurrentFile {
  TFilePanel* Panel = nullptr;
  TFileRec* Rec = nullptr;
  String Path;
};

// The disk panel that last became active and its directory (the process's
// current directory goes back to it after other panels read). Put back by
// ResetPanelState. (The switch that leaves hidden files out is the
// shell's HideHiddenFiles.)
inline TFilePanel* ActivePanel = nullptr;
// The cursor last moved with Ctrl held (the idle handler reads it).
inline uint8_t CursorMovedWithCtrl = 0;
inline String ActiveDir;
void ResetPanelState();
// Two directory texts that differ only in case.
bool SameIgnoringCase(std::string_view A, std::string_view B);

class TFilePanel : public TPanelView {
 public:
  static constexpr int32_t TypeNumber = 3350;
  uint8_t InitOk = 0;
  uint8_t RightDrag = 0;
  uint8_t DragValue = 0;
  uint8_t NeedsRestore = 0;
  uint8_t Busy = 0;
  TPanelInfoLine* InfoLine = nullptr;
  TPanelHeader* Header = nullptr;
  TPanelDriveLine* DriveLine = nullptr;
  TPanelSortIndicator* SortIndicator = nullptr;
  int32_t SelCount = 0;
  int32_t TopItem = 0;
  int32_t LastTop = -1;
  int32_t LastCur = 0;
  int32_t HorzShift = 0;
  TFileCollection* Files = nullptr;
  uint8_t SortMode = 0;
  uint8_t ViewMode = 0;
  String Dir;
  String PrevDir;
  TPanelFilter Mask;
  TPanelScrollBar* ScrollBar = nullptr;
  int16_t UpdateLock = 0;
  uint16_t ItemWidth = 13;
  int64_t SelSize = 0;
  int64_t SelPackedSize = 0;
  uint8_t PartialDraw = 0;
  uint8_t SearchActive = 0;
  uint8_t ViewerLinked = 0;
  int64_t TotalSize = 0;
  int32_t DirCount = 0;
  int32_t FileCount = 0;
  String FreeText;
  uint16_t PanelOptions = 0;  // the panel's option bits (kPo...)
  TDrive* Drive = nullptr;
  uint8_t AwaitingDrive = 0;
  int32_t CursorX = 0;
  int32_t CursorRow = 0;
  QuickSearchMask SearchMask;
  uint8_t DirsHidden = 0;
  struct TDirPos {
    uint8_t Valid = 0;
    int32_t Index = 0;
    int32_t TopItem = 0;
  };
  uint8_t DirPosCount = 0;
  TDirPos DirPos[256] = {};
  uint8_t CursorByCommand = 0;

  // DriveNo 1 is A:, 0 (or a letter that does not exist) the current drive.
  TFilePanel(const TRect& Bounds, uint8_t DriveNo, TPanelScrollBar* AScrollBar);
  explicit TFilePanel(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Awaken() override;
  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  bool Valid(uint32_t Command) override;
  void Collapse() override;
  void Expand() override;
  void SetState(uint32_t AState, bool Enable) override;
  void HandleEvent(TEvent& Event) override;

  // Makes a disk panel the active panel (the process's directory follows).
  void MakeActive();
  // Moves the cursor to the next record from Cur + Dir whose name fits the
  // quick-search text; false when none does.
  bool QuickFind(int32_t Dir);
  // Every command, key, broadcast and mouse press the panel does not
  // answer itself.
  virtual void ExecCommand(TEvent& Event);
  // The scroll bar's range for the records, the cursor at Cur.
  void ResetScrollRange(int32_t Cur);
  // A re-read asked while Busy, run when the long operation ends.
  uint8_t RereadPending = 0;

  // The panel and then its header, sort letter and information rows.
  virtual void RedrawAll();
  // The text of one record at the start of Buf.
  virtual void FormatLine(TDrawBuffer& Buf, int32_t X, TFileRec* Rec, uint8_t Attr);
  // The column header, repeated over the panel's width.
  virtual void MakeHeader(TDrawBuffer& Buf);

  // Reads the drive again keeping the selection and the cursor.
  void Reread();
  // Reads the drive afresh; nothing is selected.
  void ReadDrive();
  void RecountSelection();
  // Tells the window about the current record.
  void NotifyCurrentFile();
  // Writes the list file (the selected names, else the current one): Name
  // the file written, Rec the current record. Names holding a line end are
  // left out (and the user told).
  void WriteSelectionList(String& Name, TFileRec*& Rec);
  void LockUpdate() { ++UpdateLock; }
  void UnlockUpdate() { --UpdateLock; }

  // The cursor's index (the scroll bar's value; 0 without a scroll bar).
  int32_t Current() const;
  void SetCurrent(int32_t Index);
  // The record at the cursor, nil when there is none.
  TFileRec* CurrentRec() const;
  // Rows of records (below the header row), item columns, items per page.
  int32_t HeaderRow() const;
  int32_t Rows() const;
  int32_t PerPage() const;
  // The drive's kind, 0 without a drive.
  int32_t DriveKind() const;

 protected:
  void DrawItem(TDrawBuffer& Buf, int32_t Index, int32_t Column, int32_t Y, int32_t Cur, uint16_t Normal,
                uint16_t Selected, uint16_t CursorAttr, uint16_t CursorSelAttr, uint16_t DividerCell);

 private:
  void SetScrollParams(int32_t Value);
  void ReplaceByEmpty();
};

// What the sort reads of a panel (installed by InstallPanelUiSeams).
TSortContext FilePanelSortContext(const TFilePanel* Panel);

}  // namespace qor

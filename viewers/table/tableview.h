// The table viewer: a table (tablereader.h) shown in a window as a grid of
// records and fields, with two scroll bars and a status view in the bottom
// frame, its record cache, its keys and commands, and the dialogs and the
// edits of the table (docs/viewers.md).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"
#include "shell/windows/savedstate.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/views.h"
#include "viewers/table/tablereader.h"
#include "viewers/text/fileviewer.h"

namespace qor {

class TXlatTable;
class TTableView;

// The commands of the grid.
enum : uint32_t {
  cmTableSeparator = 100,
  cmTableTechInfo = 102,
  cmTableTitle = 3028,
  cmTableCloseTemp = 3044,
  cmTableFindBack = 3552,
  cmTableSelectFile = 10102,
  cmTableOffer = 10106,
  cmTableFind = 10608,
  cmTableFindNext = 10609,
  cmTableStructure = 10805,
  cmTableContents = 10806,
  cmTableEditValue = 10807,
  cmTableGoTo = 10808,
  cmTableToggleDelete = 10809,
  cmTableUpdateArchive = 12134,
  cmTableXltMenu = 12185,
  cmTableNextCodePage = 12194,
  cmTableNextXlt = 12199,
};

// The texts of the viewer and its dialogs.
enum : int32_t {
  kTextTableContentsMemo = 115,
  kTextTableStructure = 116,
  kTextTableFields = 117,
  kTextTableNotFound = 118,
  kTextTableEditTitle = 121,
  kTextTableEditLabel = 122,
  kTextTableCannotWrite = 123,
  kTextTableNoRecords = 124,
  kTextTableGoToLabel = 125,
  kTextTableFieldCount = 443,
  kTextTableOn = 950,
  kTextTableOff = 951,
  kTextTableCodePage = 953,
  kTextTableUpdated = 954,
  kTextTableVersion = 955,
  kTextTableDriver = 956,
  kTextTableDescSize = 957,
  kTextTableHeaderSize = 958,
  kTextTableRecordSize = 959,
  kTextTableRecordCount = 960,
  kTextTableFieldCountInfo = 961,
  kTextTableIndexed = 962,
  kTextTableTitle = 977,
  kTextTableMarkDeleted = 978,
  kTextTableUnmarkDeleted = 979,
  kTextTableSeparator = 980,
  kTextTableContents = 989,
  kTextTableGoToTitle = 1008,
};

inline constexpr int32_t kTableHistory = 146;
inline constexpr int32_t kTableFindDialog = 54;

// The search settings (dialog 54), kept for the whole run.
#pragma pack(push, 1)
struct TTableFindData {
  ShortStr<250> Text;
  uint32_t Options = 0;    // 1: case-sensitive
  uint32_t Scope = 0;      // 0 the current field, 1 all fields
  uint32_t Direction = 0;  // 0 forward, 1 backward, 2 from the first record
};
#pragma pack(pop)
static_assert(sizeof(TTableFindData) == 263);
inline TTableFindData TableFindData;

// How the viewer asks the user (the tests answer): the input boxes, the
// dialogs of the dialogs file on their records, and the modal run of a
// dialog built in code. Defaults: the framework's.
struct TTableAsk {
  static uint32_t DefaultInput(std::string_view Title, std::string_view Label, String& S, uint8_t Limit,
                               int32_t HistoryId);
  static uint32_t DefaultDialog(int32_t Number, void* Record);
  static uint32_t DefaultModal(TView* Dialog);
  uint32_t (*Input)(std::string_view, std::string_view, String&, uint8_t, int32_t) = DefaultInput;
  uint32_t (*Dialog)(int32_t Number, void* Record) = DefaultDialog;
  uint32_t (*Modal)(TView* Dialog) = DefaultModal;
};
inline TTableAsk TableAsk;

// What the field contents dialog shows a field's bytes with, inserted into
// Dialog within Bounds: by default a viewer indicator on the right column
// and a file viewer over Stream (which the dialog frees after its run) in
// the code page and translation table of Xlat.
void TableContentsViewsDefault(TGroup& Dialog, const TRect& Bounds, TStream* Stream, const TXlatTable* Xlat);
inline void (*TableContentsViews)(TGroup& Dialog, const TRect& Bounds, TStream* Stream,
                                  const TXlatTable* Xlat) = TableContentsViewsDefault;

class TTableStatusLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 15551;
  TTableView* Grid = nullptr;  // a peer, not owned
  bool ShortDrawn = false;

  TTableStatusLine(const TRect& Bounds, TTableView* AGrid);
  explicit TTableStatusLine(LoadTag T) : TView(T) {}
  void Draw() override;
  void HandleEvent(TEvent& Event) override;
  // The text as drawn with frame character F; Short tells the short form.
  std::string Text(char F, int32_t GridWidth, bool& Short) const;
};

class TTableScrollBar : public TScrollBar {
 public:
  static constexpr int32_t TypeNumber = 15552;
  TTableView* Grid = nullptr;  // a peer, not owned
  uint8_t BarKind = 0;         // 1 vertical (records), 0 horizontal (fields)

  TTableScrollBar(const TRect& Bounds, TTableView* AGrid, uint8_t AKind);
  explicit TTableScrollBar(LoadTag T) : TScrollBar(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
};

class TTableView : public TView {
 public:
  static constexpr int32_t TypeNumber = 15550;
  static constexpr uint16_t hcTableView = 48047;

  TArcTempFields ArcTemp;
  PString Note = nullptr;
  String FileName;
  std::unique_ptr<TTableReader> Reader;
  bool IsOpen = false;
  std::vector<uint8_t> Cache;
  int32_t CacheFirst = 0;
  int32_t CacheCount = 0;
  TTableStatusLine* StatusView = nullptr;  // peers, not owned
  int16_t CurrentField = 0;
  int32_t CurrentRecord = 0;
  int16_t LeftField = 0;
  int32_t TopRecord = 0;
  TTableScrollBar* VScrollBar = nullptr;
  TTableScrollBar* HScrollBar = nullptr;
  TXlatTable* Converter = nullptr;
  // Not stored: the open failed for a table without records (its
  // structure was shown).
  bool NoRecords = false;

  // The grid on AFileName; IsOpen false when the table cannot be opened or
  // has no records.
  TTableView(const TRect& Bounds, std::string_view AFileName);
  explicit TTableView(LoadTag T) : TView(T) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  bool Valid(uint32_t Command) override;

  // Opens the table (again): the reader, the structure for a table without
  // records, the cache.
  bool OpenTable();
  void CloseTable();
  // Record N in the cache (loading it first), nil past the last record.
  const uint8_t* RecordPointer(int32_t N);
  // The cache read again from the file.
  void ReloadCache();
  // Drawing step 1: the cell brought into the table, the first row and
  // column moved to show it, the bars and the status view told.
  void ClampPosition();
  // The fields laid out from LeftField: their columns, and how many fit.
  int32_t LayoutFields(std::vector<int32_t>& Columns) const;
  // The cell's display text as the grid shows it (through the converter);
  // EmptyMemo for the marker of an empty memo.
  void CellText(int32_t Record, int32_t Field, std::string& Text, bool& EmptyMemo);
  bool IsDeleted(int32_t Record);
  // The text table's line N (from 0); false past the end.
  bool TextLine(int32_t N, std::string& Line, int64_t& Offset);
  void RedrawAll();
  uint32_t DbfOptions() const;

  // The commands of the dialogs and the edits (tabledialogs.cpp).
  void StructureDialog(int32_t TitleText);
  void TechInfoDialog();
  void ContentsDialog();
  void FindDialog();
  // The search from the current cell; true when a cell was found, else
  // text 118 unless the user stopped it.
  bool Search(int32_t Direction, bool SkipCurrent);
  // The same without the text; Stopped when the user broke it off.
  bool FindCell(int32_t Direction, bool SkipCurrent, bool& Stopped);
  void GoToRecord();
  void ChangeSeparator();
  // The stream reopened for reading and writing; false after text 123.
  bool OpenForWriting();
  void ToggleDeleted();
  void RenameField();
  void EditValue();

 private:
  bool HandleKey(uint32_t Key);
  void HandleMouse(TEvent& Event);
  bool HandleCommand(TEvent& Event);
  void DrawRow(TDrawBuffer& B, int32_t Row, const std::vector<int32_t>& Columns, int32_t Fit);
  // Writes Count bytes at file position Pos; false (text 123 and the table
  // read again) when the write fails.
  bool WriteAt(int64_t Pos, const void* Bytes, int32_t Count);
  // A text table's line Record: from the lines the last drawing read, else
  // read from the file.
  const std::string* ShownLine(int32_t Record);
  int32_t ShownFirst_ = 0;
  std::vector<std::string> ShownLines_;
  std::string CellBuffer_;
};

class TTableWindow : public TViewerWindow {
 public:
  static constexpr int32_t TypeNumber = 15549;
  TTableView* Grid = nullptr;
  TTableStatusLine* StatusView = nullptr;

  // The window over the desktop on AFileName; nil when the table cannot be
  // opened or has no records.
  static TTableWindow* New(std::string_view AFileName);
  explicit TTableWindow(LoadTag T) : TViewerWindow(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  TPalette GetPalette() override;
  void SetState(uint32_t AState, bool Enable) override;
  // The scroll bars, the status view and the grid linked again.
  void Link();

 private:
  TTableWindow(const TRect& Bounds, std::string_view ATitle);
};

// The field list of the structure dialog (15553).
class TTableFieldList;
void RegisterTableFieldListType();

// The table viewer's failure byte: the last table asked for could not be
// opened.
inline bool TableOpenFailed = false;

// The shell's seams of the table viewer; its types 15549-15553.
void InstallTableViewer();
void RegisterTableViewerTypes();
// The search settings, the separator and the last kind as at the start.
void ResetTableViewerState();

}  // namespace qor

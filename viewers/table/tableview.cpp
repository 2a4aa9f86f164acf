// The table viewer's window, its grid with the record cache and the
// drawing, the scroll bars, the status view, the desktop form and the
// registration.
#include "viewers/table/tableview.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "core/registry.h"
#include "core/streams.h"
#include "core/strings.h"
#include "shell/base/seams.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "ui/boxes/msgbox.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// The first two draw the gaps in the status view's text: double while the owner is active and not
// being dragged, single otherwise. The third is the line DrawRow puts between columns.
constexpr char kSingleLine = '\xC4', kDoubleLine = '\xCD', kColumnLine = '\xB3';
// The status view's columns in the bottom frame.
constexpr int32_t kStatusWidth = 30;

}  // namespace

uint32_t TTableAsk::DefaultInput(std::string_view Title, std::string_view Label, String& S, uint8_t Limit,
                                 int32_t HistoryId) {
  return InputBox(Title, Label, S, Limit, HistoryId);
}

uint32_t TTableAsk::DefaultDialog(int32_t Number, void* Record) { return ViewerRunDialogDefault(Number, Record); }

uint32_t TTableAsk::DefaultModal(TView* Dialog) { return ExecModalView(Dialog); }

// ---- The grid ---------------------------------------------------------------

TTableView::TTableView(const TRect& Bounds, std::string_view AFileName) : TView(Bounds) {
  // The result of OpenTable is dropped here, so whoever builds a grid has to look at IsOpen
  // afterwards, as TTableWindow::New does. The converter is made first and does not depend on the
  // table.
  AttachArcTempFile(ArcTemp);
  Options |= 0x1001;
  GrowMode = 0x0C;
  EventMask = 0xFFFF;
  HelpCtx = hcTableView;
  FileName = LfnFExpand(AFileName);
  Converter = new TXlatTable();
  OpenTable();
}

// ShownFirst_ may keep its old value: with ShownLines_ empty, ShownLine finds no match and reads
// the file again. The converter and the position fields survive, so the same file can be opened
// again at the same place.
void TTableView::CloseTable() {
  Reader.reset();
  ShownLines_.clear();
  Cache.clear();
  Cache.shrink_to_fit();
  CacheCount = 0;
  CacheFirst = 0;
  IsOpen = false;
}

// False with NoRecords set means the table was read but is empty, and the user has already been
// told; false without it means the reader refused the file or one record exceeds the cache limit.
// Callers use IsOpen as the sign of a usable grid.
bool TTableView::OpenTable() {
  CloseTable();
  NoRecords = false;
  Reader = TTableReader::Open(FileName.view());
  if (!Reader) return false;
  if (Reader->RecordCount <= 0) {
    // The dialog runs while Reader still exists; only then is the reader dropped.
    StructureDialog(kTextTableNoRecords);
    Reader.reset();
    NoRecords = true;
    return false;
  }
  // Text tables have no fixed record size, so they get no record cache. Their lines come through
  // ShownLine instead, and RecordPointer answers null for them.
  if (Reader->Kind == tkText) {
    IsOpen = true;
    return true;
  }
  // The cache holds as many whole records as fit in 65520 bytes, or the entire table if that is
  // smaller. With 100-byte records, a table of 1000 gets 655 cached records and a table of 50 gets
  // 50. A record longer than 65520 bytes gives a count of 0, and the open fails.
  const int64_t rs = Reader->RecordSize;
  const int64_t size = std::min<int64_t>(TTableReader::kMaxRead, rs * Reader->RecordCount);
  CacheCount = static_cast<int32_t>(size / rs);
  CacheFirst = 0;
  if (CacheCount <= 0) return false;
  // Paradox: the cache holds the blocks' gaps between its records too.
  int64_t bytes = int64_t{CacheCount} * rs;
  // Each block ends in bytes that hold no complete record, and a run of cached records spans them.
  // For 4 KB blocks holding 40 records of 100 bytes the gap is 96 bytes; 655 records can cross 655
  // / 40 + 1 = 17 gaps, so 1632 bytes are added to the 65500.
  if (Reader->Kind == tkParadox) bytes += (int64_t{Reader->BlockSizeKB} * 1024 - rs * Reader->RecordsPerBlock()) *
                                          (CacheCount / Reader->RecordsPerBlock() + 1);
  Cache.assign(static_cast<std::size_t>(bytes), ' ');
  IsOpen = true;
  ReloadCache();
  return true;
}

// Fills the cache with the records from CacheFirst on. The callers set CacheFirst beforehand, and
// every pointer handed out by RecordPointer shows other data afterwards.
void TTableView::ReloadCache() {
  if (!Reader || Cache.empty()) return;
  Reader->SeekRecord(CacheFirst);
  if (Reader->Kind == tkParadox) {
    // Near the end of the table fewer than CacheCount records remain, and the span below must end
    // at the last real one.
    const int32_t n = std::min(CacheCount, Reader->RecordCount - CacheFirst);
    if (n <= 0) return;
    // The span runs from the first byte of the first record to the last byte of the last one, gaps
    // included, so the cache mirrors the file's layout and RecordPointer can use file distances as
    // offsets.
    const int64_t bytes = Reader->RecordPos(CacheFirst + n - 1) + Reader->RecordSize - Reader->RecordPos(CacheFirst);
    Reader->Stream->Read(Cache.data(), static_cast<std::size_t>(std::min<int64_t>(bytes, static_cast<int64_t>(Cache.size()))));
    // A failed read must not leave its error status on the stream, which the reader goes on using.
    if (Reader->Stream->Status != stOk) Reader->Stream->Reset();
    Reader->CurrentRecord = CacheFirst + n;
    return;
  }
  Reader->ReadRecords(Cache.data(), CacheCount);
}

// Answers the bytes of record N inside the cache, moving the cache when N is outside it. A
// negative N counts as 0; null means no such record, a text table or no cache. The pointer is good
// only until a call for another record reloads the cache, so use it before asking again.
const uint8_t* TTableView::RecordPointer(int32_t N) {
  if (!Reader || Cache.empty() || Reader->Kind == tkText) return nullptr;
  N = std::max(N, 0);
  if (N >= Reader->RecordCount) return nullptr;
  if (N < CacheFirst || N >= CacheFirst + CacheCount) {
    // The wanted record is put in the middle, so moving either way from it stays in the cache for
    // a while. With 655 cached records, asking for record 1000 loads from 1000 - 327 = 673 on.
    CacheFirst = std::max(N - CacheCount / 2, 0);
    ReloadCache();
  }
  // Taking the distance between file positions instead of multiplying by the record size makes the
  // Paradox gaps come out right.
  const int64_t off = Reader->RecordPos(N) - Reader->RecordPos(CacheFirst);
  // The whole record has to lie within the buffer, not just its first byte.
  if (off < 0 || off + Reader->RecordSize > static_cast<int64_t>(Cache.size())) return nullptr;
  return Cache.data() + off;
}

// The reader goes before ArcTempViewDone runs, so the table's stream is no longer held by the grid
// at that point. The base class's Done is passed in as a callback and must not be called here as
// well.
void TTableView::Done(bool Free) {
  FreeAndClear(Converter);
  CloseTable();
  DisposeStr(Note);
  Note = nullptr;
  // These views were inserted into the window and belong to it; the grid only forgets its links to
  // them.
  StatusView = nullptr;
  VScrollBar = HScrollBar = nullptr;
  ArcTempViewDone(ArcTemp, [&] { TView::Done(Free); });
}

uint32_t TTableView::DbfOptions() const { return ViewerDefaults.DBFDefaults; }

bool TTableView::Valid(uint32_t Command) {
  // A grid whose table went away (read again and refused) may still close.
  if (!IsOpen) return Owner && (Command == cmClose || Command == cmQuit);
  // Only closing the window records the position here; cmQuit passes without an entry.
  if (Command == cmClose && Owner && !HasTempFileName(ArcTemp))
    AddTableViewHistory(Owner, FileName.view(), CurrentField, CurrentRecord, LeftField, TopRecord);
  return true;
}

TPalette TTableView::GetPalette() { return TPalette(std::string_view("\x04\x05\x06", 3)); }

// Finds line N (from 0) by reading the file from its start, so the cost grows with N. Line and
// Offset are left untouched when the file has fewer lines.
bool TTableView::TextLine(int32_t N, std::string& Line, int64_t& Offset) {
  if (!Reader || N < 0) return false;
  bool found = false;
  int32_t i = 0;
  ForEachTextLine(*Reader->Stream, [&](std::string_view L, int64_t At) {
    if (i++ < N) return true;
    Line.assign(L);
    Offset = At;
    found = true;
    return false;
  });
  return found;
}

// Draw leaves the visible lines in ShownLines_, and requests for those are answered without
// reading the file. Any other line replaces the whole set with that single line, so the pointer is
// valid only until the next miss or the next Draw.
const std::string* TTableView::ShownLine(int32_t Record) {
  if (Record >= ShownFirst_ && Record - ShownFirst_ < static_cast<int32_t>(ShownLines_.size()))
    return &ShownLines_[static_cast<std::size_t>(Record - ShownFirst_)];
  int64_t at = 0;
  ShownFirst_ = Record;
  ShownLines_.assign(1, std::string());
  if (TextLine(Record, ShownLines_[0], at)) return &ShownLines_[0];
  // The empty placeholder must go after a failed search, or the next request for this record would
  // take it for a line that was found.
  ShownLines_.clear();
  return nullptr;
}

// The mark depends on the kind: a text line starting with two slashes, or a dBASE record whose
// first byte is an asterisk. Paradox records are always reported as not deleted.
bool TTableView::IsDeleted(int32_t Record) {
  if (Reader && Reader->Kind == tkText) {
    const std::string* line = ShownLine(Record);
    return line && line->starts_with("//");
  }
  const uint8_t* r = RecordPointer(Record);
  return r && Reader->Kind == tkDbase && r[0] == '*';
}

// Text is empty when the field or record does not exist. Both kinds of table end in the same code
// page conversion, so the callers get text ready for the screen.
void TTableView::CellText(int32_t Record, int32_t Field, std::string& Text, bool& EmptyMemo) {
  EmptyMemo = false;
  Text.clear();
  if (!Reader || Field < 0 || Field >= Reader->FieldCount) return;
  if (Reader->Kind == tkText) {
    const std::string* line = ShownLine(Record);
    if (!line) return;
    std::string_view l = *line;
    // The deletion mark is not part of the first field and would otherwise show up in it.
    if (l.starts_with("//")) l.remove_prefix(2);
    // Fields count from 0 in the grid but from 1 in CsvFieldText.
    Text = CsvFieldText(Field + 1, l);
  } else {
    const uint8_t* r = RecordPointer(Record);
    if (!r) return;
    TableCellText(*Reader, Reader->Field(Field), r, Text, EmptyMemo);
  }
  if (Converter && !Converter->KeepsBytes(true)) Text = Converter->XlatStr(Text, true);
}

// Brings the position back into the table and the current record into view. The order matters:
// CurrentRecord and CurrentField are limited first, then TopRecord and LeftField follow them.
// Scrolling right to a field beyond the right edge is left to Draw, which knows the column layout.
void TTableView::ClampPosition() {
  if (!Reader) return;
  // The top row shows the field names, so a grid 21 rows high shows 20 records. With TopRecord 0
  // and CurrentRecord 25, TopRecord becomes 25 - 20 + 1 = 6.
  const int32_t rows = std::max(Size.Y - 1, 1);
  CurrentRecord = std::clamp(CurrentRecord, 0, std::max(Reader->RecordCount - 1, 0));
  CurrentField = static_cast<int16_t>(std::clamp<int32_t>(CurrentField, 0, std::max(Reader->FieldCount - 1, 0)));
  if (TopRecord > CurrentRecord) TopRecord = CurrentRecord;
  if (CurrentRecord > TopRecord + rows - 1) TopRecord = CurrentRecord - rows + 1;
  TopRecord = std::max(TopRecord, 0);
  LeftField = static_cast<int16_t>(std::clamp<int32_t>(LeftField, 0, CurrentField));
  // The bars are touched only when they differ. This keeps them equal to the position, which is
  // also the test by which TTableScrollBar::HandleEvent decides whether to redraw.
  if (VScrollBar && VScrollBar->Value != CurrentRecord) VScrollBar->SetValue(CurrentRecord);
  if (HScrollBar && HScrollBar->Value != CurrentField) HScrollBar->SetValue(CurrentField);
}

// Fills Columns with the start of each field from LeftField on that begins inside the grid, and
// answers how many of them fit completely. Column 0 is kept for the record's flag, and each field
// is followed by one separator column. In a grid 30 wide, fields of 10, 12 and 8 start at 1, 12
// and 25; the third would end at 33, so the answer is 2.
int32_t TTableView::LayoutFields(std::vector<int32_t>& Columns) const {
  Columns.clear();
  int32_t x = 1, fit = 0;
  for (int32_t f = LeftField; f < Reader->FieldCount && x < Size.X; ++f) {
    Columns.push_back(x);
    const int32_t w = Reader->Field(f).DisplayWidth;
    if (x + w <= Size.X) ++fit;
    x += w + 1;
  }
  return fit;
}

// Builds one line of the grid in B: the field names for row 0, otherwise record TopRecord + Row -
// 1. Columns and Fit must come from LayoutFields for the present LeftField. Each branch first
// blanks the full width, since the buffer still holds the row drawn before.
void TTableView::DrawRow(TDrawBuffer& B, int32_t Row, const std::vector<int32_t>& Columns, int32_t Fit) {
  const uint16_t c1 = GetColor(1), c2 = GetColor(2), c3 = GetColor(3);
  const uint16_t w1 = Owner ? Owner->GetColor(1) : c1;
  const uint32_t opts = DbfOptions();
  // Pads S with blanks or cuts it to Width and stops at the grid's right edge.
  auto put = [&](int32_t X, std::string_view S, int32_t Width, uint16_t Attr) {
    for (int32_t i = 0; i < Width && X + i < Size.X; ++i) {
      const auto c = static_cast<uint8_t>(i < static_cast<int32_t>(S.size()) ? S[static_cast<std::size_t>(i)] : ' ');
      B[X + i] = static_cast<TDrawCell>(c | ((Attr & 0xFF) << 8));
    }
  };
  const int32_t width = Size.X;
  const bool partial = (opts & dbfPartialColumn) != 0;
  // A field wider than the grid is shown cut when it is the first one.
  const int32_t shown = std::min<int32_t>(static_cast<int32_t>(Columns.size()),
                                          Fit + ((partial || Fit == 0) && Fit < static_cast<int32_t>(Columns.size()) ? 1 : 0));
  // Happens when the grid is too narrow for any field to start; the code below relies on at least
  // one column.
  if (Columns.empty()) {
    put(0, "", width, Row == 0 ? c1 : c2);
    return;
  }
  if (Row == 0) {
    put(0, "", width, c1);
    for (int32_t i = 0; i < shown; ++i) {
      const int32_t f = LeftField + i, x = Columns[static_cast<std::size_t>(i)];
      put(x, Reader->Field(f).Name.view(), Reader->Field(f).DisplayWidth, c1);
    }
    // Visits the separator columns, one more than the fields that fit, since the last field has an
    // edge on both sides. With starts 1, 12 and 25 and Fit 2 these are 0, 11 and 24; if the second
    // field is current, the marks go to 11 and 24. When no further field starts, the last edge is
    // computed from the width of the field before it.
    for (int32_t i = 0; i <= Fit && i < static_cast<int32_t>(Columns.size()) + 1; ++i) {
      const int32_t x = i < static_cast<int32_t>(Columns.size()) ? Columns[static_cast<std::size_t>(i)] - 1
                                                                  : Columns.back() + Reader->Field(LeftField + i - 1).DisplayWidth;
      if (x < 0 || x >= width) continue;
      char c = ' ';
      if (opts & dbfMarkCurrent) {
        if (LeftField + i == CurrentField) c = '>';
        if (LeftField + i - 1 == CurrentField) c = '<';
      }
      put(x, std::string_view(&c, 1), 1, w1);
    }
    return;
  }
  put(0, "", width, c2);
  const int32_t rec = TopRecord + Row - 1;
  // Rows below the last record stay blank.
  if (rec >= Reader->RecordCount) return;
  const bool deleted = IsDeleted(rec);
  const bool current = rec == CurrentRecord;
  // Takes the background of the current cell's colour and uses the normal cell's background as the
  // text colour: c3 = 2F and c2 = 1E (hex) give 21.
  const auto mixed = static_cast<uint16_t>((c3 & 0xF0) | ((c2 >> 4) & 0x0F));
  char flag = deleted ? '*' : ' ';
  uint16_t flagAttr = deleted ? w1 : c2;
  // The deletion mark wins over the current-record mark in the single flag column; a deleted
  // current record keeps its asterisk.
  if ((opts & dbfMarkCurrent) && current) {
    if (!deleted) flag = '>';
    flagAttr = w1;
  }
  put(0, std::string_view(&flag, 1), 1, flagAttr);
  for (int32_t i = 0; i < shown; ++i) {
    const int32_t f = LeftField + i, x = Columns[static_cast<std::size_t>(i)];
    const int32_t w = Reader->Field(f).DisplayWidth;
    bool emptyMemo = false;
    CellText(rec, f, CellBuffer_, emptyMemo);
    const std::string& text = CellBuffer_;
    // A deleted record and an empty memo's marker in the window's colour;
    // the current cell of either in the mixed one.
    uint16_t attr = deleted || emptyMemo ? w1 : c2;
    if (current && f == CurrentField) attr = deleted || emptyMemo ? mixed : c3;
    // The cell's text never reaches the next cell.
    put(x, text, std::min(w, width - x), attr);
    // Only fields that fit completely get a line after them; a cut field runs up to the grid's
    // edge.
    if (i < Fit && !(opts & dbfNoColumnLines) && x + w < width) put(x + w, std::string_view(&kColumnLine, 1), 1, c1);
  }
}

void TTableView::Draw() {
  TDrawBuffer b(Size.X + 1);
  // One blank line in the buffer serves for the full height of the grid.
  if (!IsOpen || !Reader || Reader->FieldCount <= 0) {
    for (int32_t x = 0; x < Size.X; ++x) b[x] = static_cast<TDrawCell>(' ' | ((GetColor(2) & 0xFF) << 8));
    WriteLine(0, 0, Size.X, Size.Y, b.Data());
    return;
  }
  // Must come before the text lines are read, because TopRecord and CurrentRecord decide which
  // lines are kept.
  ClampPosition();
  if (Reader->Kind == tkText) {
    // The lines shown, read once from the start of the file.
    ShownFirst_ = TopRecord;
    ShownLines_.clear();
    const int32_t rows = Size.Y - 1;
    int32_t i = 0;
    ForEachTextLine(*Reader->Stream, [&](std::string_view L, int64_t At) {
      // The current line lies within the rows shown after ClampPosition, so the scan passes it
      // before it stops.
      if (i == CurrentRecord) {
        Reader->CsvLine.assign(L);
        Reader->CsvLineOffset = At;
        Reader->CsvLineLength = static_cast<int64_t>(L.size());
      }
      if (i >= TopRecord) ShownLines_.emplace_back(L);
      return ++i < TopRecord + rows;
    });
  }
  std::vector<int32_t> columns;
  int32_t fit = LayoutFields(columns);
  // Scrolls right one field at a time until the current field fits completely. With widths 10, 12
  // and 8 in 30 columns and the third field current, one step is enough. The second condition ends
  // the loop when the current field alone is wider than the grid.
  while (CurrentField >= LeftField + fit && LeftField < CurrentField) {
    ++LeftField;
    fit = LayoutFields(columns);
  }
  for (int32_t row = 0; row < Size.Y; ++row) {
    DrawRow(b, row, columns, fit);
    WriteLine(0, row, Size.X, 1, b.Data());
  }
  if (StatusView) StatusView->DrawView();
}

void TTableView::RedrawAll() {
  DrawView();
  if (StatusView) StatusView->DrawView();
}

// ---- The desktop form -------------------------------------------------------

void TTableView::Store(TStream& S) {
  // This bit tells Load that a converter object follows at the end. The order and the number sizes
  // written here must match what Load reads.
  Options |= 0x1000;
  TView::Store(S);
  ArcTempViewStore(ArcTemp, S);
  S.WriteStr(Note);
  S.WriteString(FileName.view());
  S.WriteNum(CurrentField);
  S.WriteNum(CurrentRecord);
  S.WriteNum(LeftField);
  S.WriteNum(TopRecord);
  S.Put(Converter);
}

void TTableView::Load(TStream& S) {
  TView::Load(S);
  ArcTempViewLoad(ArcTemp, S);
  Note = S.ReadStr();
  FileName = S.ReadString();
  if (S.Status != stOk) return;
  // The table is opened again by name while loading; if that fails, the whole load is marked as
  // failed. The position is read only afterwards and may no longer suit the file, which
  // ClampPosition corrects at the next drawing.
  if (!OpenTable()) {
    S.Error(stReadError, 0);
    return;
  }
  CurrentField = S.ReadNum<int16_t>();
  CurrentRecord = S.ReadNum<int32_t>();
  LeftField = S.ReadNum<int16_t>();
  TopRecord = S.ReadNum<int32_t>();
  // Without this mark the record ends in 270 bytes instead of a converter object. They are read
  // and dropped so that the stream stands at the next item, and the grid gets a fresh converter.
  if ((Options & 0x3000) == 0x1000) {
    Converter = S.GetAs<TXlatTable>();
    // A missing converter object is an error even if the stream itself did not report one.
    if (!Converter && S.Status == stOk) S.Error(stGetError, TXlatTable::TypeNumber);
  } else {
    Converter = new TXlatTable();
    char skip[270];
    S.Read(skip, sizeof skip);
  }
}

// ---- The scroll bars --------------------------------------------------------

TTableScrollBar::TTableScrollBar(const TRect& Bounds, TTableView* AGrid, uint8_t AKind)
    : TScrollBar(Bounds), Grid(AGrid), BarKind(AKind) {}

// The link to the grid is not stored; TTableWindow::Link restores it, and uses BarKind to tell the
// record bar (1) from the field bar (0).
void TTableScrollBar::Load(TStream& S) {
  TScrollBar::Load(S);
  BarKind = S.ReadNum<uint8_t>();
}

void TTableScrollBar::Store(TStream& S) {
  TScrollBar::Store(S);
  S.WriteNum(BarKind);
}

TPalette TTableScrollBar::GetPalette() { return TPalette(std::string_view("\x01\x05\x06", 3)); }

void TTableScrollBar::HandleEvent(TEvent& Event) {
  // The base class works on the event first and may change Value; the grid follows only if the
  // result differs from its own position.
  TScrollBar::HandleEvent(Event);
  if (!Grid || !Grid->IsOpen) return;
  if (BarKind == 1 && Value != Grid->CurrentRecord) {
    Grid->CurrentRecord = Value;
    Grid->RedrawAll();
  } else if (BarKind == 0 && Value != Grid->CurrentField) {
    Grid->CurrentField = static_cast<int16_t>(Value);
    Grid->RedrawAll();
  }
}

// ---- The status view --------------------------------------------------------

TTableStatusLine::TTableStatusLine(const TRect& Bounds, TTableView* AGrid) : TView(Bounds), Grid(AGrid) {
  GrowMode = 8;
}

// Builds the status text and decides between its full and short form. HandleEvent finds its click
// zones by the same layout, so a change to the order or the fixed characters here needs the
// matching change there. The caller makes sure that a reader and fields exist.
std::string TTableStatusLine::Text(char F, int32_t GridWidth, bool& Short) const {
  const TTableReader& r = *Grid->Reader;
  const TTableField& f = r.Field(Grid->CurrentField);
  const bool text = r.Kind == tkText;
  std::string mark(2, F);
  if (ArcUpdatePending(Grid->ArcTemp))
    mark = std::string("T") + F;
  else if (IsArcTempFile(Grid->ArcTemp))
    mark = std::string("t") + F;
  const std::string pos = std::to_string(Grid->CurrentRecord + 1) + "/" + std::to_string(r.RecordCount);
  std::string field;
  if (text) {
    field = "[" + std::string(1, CsvSeparator) + " " + std::to_string(f.DisplayWidth) + "]" +
            std::to_string(Grid->CurrentField);
  } else {
    // A length of 255 may be a capped one, so the display width is shown in its place.
    field = "[" + std::string(1, f.TypeChar) + " " + std::to_string(f.Length == 255 ? f.DisplayWidth : f.Length) +
            "," + std::to_string(f.Decimals) + "]" + std::to_string(Grid->CurrentField) + "/" + std::to_string(f.Offset);
    // Adds the block of the current record, counted from 1: at index 45 with 40 records per block
    // it is 45 / 40 + 1 = 2.
    if (r.Kind == tkParadox && r.RecordsPerBlock() > 0)
      field += "/" + std::to_string(Grid->CurrentRecord / r.RecordsPerBlock() + 1);
  }
  std::string cp = "XXX";
  if (const TXlatTable* x = Grid->Converter) {
    if (x->Loaded)
      cp = std::string(x->Name.view());
    else if (x->CodePage == kCpDos)
      cp = "DOS";
    else if (x->CodePage == kCpWin)
      cp = "WIN";
    else if (x->CodePage == kCpKoi)
      cp = "KOI";
  }
  std::string full = mark + pos + F + field + F + cp;
  // In a grid 30 wide, a text of 29 characters or more switches to the short form, which drops the
  // leading mark and the field's numbers.
  Short = static_cast<int32_t>(full.size()) >= GridWidth - 1;
  if (Short) full = pos + "[" + std::string(1, text ? CsvSeparator : f.TypeChar) + "]" + F + cp;
  return full;
}

void TTableStatusLine::Draw() {
  if (!Grid || !Grid->Reader || Grid->Reader->FieldCount <= 0) return;
  // The status view can be drawn before the grid has limited its position, and Text uses
  // CurrentField as an index without a check.
  Grid->CurrentRecord = std::max(Grid->CurrentRecord, 0);
  if (Grid->CurrentField > Grid->Reader->FieldCount - 1)
    Grid->CurrentField = static_cast<int16_t>(Grid->Reader->FieldCount - 1);
  // Keeps the view on the bottom frame line when the window's height has changed.
  if (Owner && Origin.Y != Owner->Size.Y - 1) MoveTo(Origin.X, Owner->Size.Y - 1);
  uint16_t color = 2;
  char f = kDoubleLine;
  if (Owner && !Owner->GetState(sfActive)) {
    color = 1;
    f = kSingleLine;
  } else if (Owner && Owner->GetState(sfDragging)) {
    color = 3;
    f = kSingleLine;
  }
  // The field bar shares the frame line with this view and gives up 30 columns to it: in a grid 80
  // wide it is cut to 50, and to nothing when the grid is narrower than 30.
  if (TTableScrollBar* h = Grid->HScrollBar; h && h->Size.X > 0 && h->Size.X + kStatusWidth > Grid->Size.X)
    h->GrowTo(std::max(Grid->Size.X - kStatusWidth, 0), h->Size.Y);
  bool isShort = false;
  const std::string text = Text(f, Grid->Size.X, isShort);
  // HandleEvent needs the form that is on the screen to interpret a click.
  ShortDrawn = isShort;
  const auto len = static_cast<int32_t>(text.size());
  // The view is made exactly as wide as its text, so HandleEvent can count the code page's columns
  // from the right edge.
  if (Size.X != len || Size.Y != 1) GrowTo(len, 1);
  WriteStr(0, 0, text, GetColor(color));
}

void TTableStatusLine::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What != evMouseDown || !Grid || !Grid->Reader) return;
  TPoint p;
  MakeLocal(Event.Mouse.Where, p);
  const int32_t X = p.X, W = Size.X;
  // L counts the digits of both numbers without the slash. For 12/500 it is 5: in the full form
  // the position covers columns 2 to L + 2 = 7, the bracket is at L + 4 = 9 and the separator or
  // type letter at L + 5 = 10. The short form has no leading mark, so the position covers 0 to L
  // and the letter is at L + 2 = 7.
  const int32_t L = static_cast<int32_t>(std::to_string(Grid->CurrentRecord + 1).size() +
                                         std::to_string(Grid->Reader->RecordCount).size());
  const bool text = Grid->Reader->Kind == tkText;
  uint32_t cmd = 0;
  // The last three columns switch the code page in either form, so this test comes first.
  if (X > W - 4)
    cmd = cmTableNextCodePage;
  else if (!ShortDrawn) {
    if (X == 0)
      cmd = cmTableTechInfo;
    else if (X >= 2 && X <= L + 2)
      cmd = cmTableGoTo;
    else if (text && X == L + 5)
      cmd = cmTableSeparator;
    else if (X == L + 4 || (X > L + 5 && X < W - 4))
      cmd = cmTableStructure;
  } else {
    if (X >= 0 && X <= L)
      cmd = cmTableGoTo;
    else if (text && X == L + 2)
      cmd = cmTableSeparator;
    else if (X == L + 1 || X == L + 3)
      cmd = cmTableStructure;
  }
  // A click on the view is used up even where it maps to no command.
  ClearEvent(Event);
  if (cmd && Owner) Message(Owner, evCommand, cmd, nullptr);
}

// ---- The window -------------------------------------------------------------

TTableWindow::TTableWindow(const TRect& Bounds, std::string_view ATitle) : TViewerWindow(Bounds, ATitle) {
  HelpCtx = TTableView::hcTableView;
}

// Answers a finished window or nullptr, in which case TableOpenFailed is set. The grid is created
// first because the ranges of the scroll bars come from its open table.
TTableWindow* TTableWindow::New(std::string_view AFileName) {
  TableOpenFailed = false;
  const TRect r = Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(0, 0, 80, 25);
  auto* w = new TTableWindow(r, LfnFExpand(AFileName).view());
  TRect inner = w->GetExtent();
  inner.Grow(-1, -1);
  w->Grid = new TTableView(inner, AFileName);
  // Inserting the grid before the check makes the window its owner, so freeing the window is
  // enough on failure.
  w->Insert(w->Grid);
  if (!w->Grid->IsOpen) {
    TableOpenFailed = true;
    FreeObject(w);
    return nullptr;
  }
  const int32_t width = w->Size.X, height = w->Size.Y;
  const TTableReader& rd = *w->Grid->Reader;
  auto* v = new TTableScrollBar(TRect(width - 1, 1, width, height - 1), w->Grid, 1);
  // The grid shows height - 3 records, so a page step of height - 4 keeps one of them in view.
  v->SetParams(0, 0, rd.RecordCount - 1, height - 4, 1);
  v->GrowMode = 0x0D;
  w->Insert(v);
  // Starts where the status view's 30 columns end and is at least one column wide even in a narrow
  // window.
  auto* h = new TTableScrollBar(TRect(kStatusWidth, height - 1, std::max(width - 2, kStatusWidth + 1), height), w->Grid, 0);
  h->SetParams(0, 0, rd.FieldCount - 1, 2, 1);
  h->GrowMode = 0x0E;
  w->Insert(h);
  w->StatusView = new TTableStatusLine(TRect(1, height - 1, kStatusWidth, height), w->Grid);
  w->Insert(w->StatusView);
  // Link looks for the bars among the inserted views, so it has to follow the last Insert.
  w->Link();
  TCommandBits bits;
  bits.Add(static_cast<uint8_t>(cmTableSeparator));
  // The separator command makes sense only for text tables and is switched for each newly opened
  // window.
  if (rd.Kind == tkText)
    EnableCommands(bits);
  else
    DisableCommands(bits);
  TCommandBits info;
  info.Add(static_cast<uint8_t>(cmTableTechInfo));
  EnableCommands(info);
  return w;
}

// Connects the grid, the status view and the bars with one another. Both New and Load end up here,
// as none of these links is stored with the views themselves; the bars are recognised by type and
// BarKind.
void TTableWindow::Link() {
  if (!Grid) return;
  Grid->StatusView = StatusView;
  if (StatusView) StatusView->Grid = Grid;
  ForEach([&](TView* V) {
    if (auto* bar = dynamic_cast<TTableScrollBar*>(V)) {
      bar->Grid = Grid;
      (bar->BarKind == 1 ? Grid->VScrollBar : Grid->HScrollBar) = bar;
    }
  });
}

TPalette TTableWindow::GetPalette() { return TPalette(std::string_view("\xA6\xA7\xA8\xA9\xAA\xAB", 6)); }

void TTableWindow::SetState(uint32_t AState, bool Enable) {
  TViewerWindow::SetState(AState, Enable);
  // The status view's colour and line character depend on whether the window is active or being
  // dragged, so it is redrawn with each state change. It may still be null while the window is
  // being built.
  if (StatusView) {
    StatusView->SetState(AState, Enable);
    StatusView->DrawView();
  }
}

void TTableWindow::Load(TStream& S) {
  TWindow::Load(S);
  // The two pointers are read in the order Store writes them, after the base class has loaded the
  // subviews they refer to. An object of another type gives null.
  Grid = dynamic_cast<TTableView*>(GetSubViewPtr(S));
  StatusView = dynamic_cast<TTableStatusLine*>(GetSubViewPtr(S));
  Link();
  if (Grid) Grid->DrawView();
}

void TTableWindow::Store(TStream& S) {
  TWindow::Store(S);
  PutSubViewPtr(S, Grid);
  PutSubViewPtr(S, StatusView);
}

// ---- Registration and the shell's seams -------------------------------------

namespace {

TBaseObject* LoadGrid(TStream& S) {
  auto* v = static_cast<TTableView*>(LoadNew<TTableView>(S));
  // A grid without an open table is not handed on. The stream is given an error if it has none
  // yet, so the load cannot pass as successful.
  if (v && (!v->IsOpen || S.Status != stOk)) {
    FreeObject(v);
    if (S.Status == stOk) S.Error(stReadError, 0);
    return nullptr;
  }
  return v;
}

TBaseObject* LoadTableWindow(TStream& S) {
  auto* w = static_cast<TTableWindow*>(LoadNew<TTableWindow>(S));
  // Even if the stream reports no error, a window lacking its frame or grid is freed and null is
  // answered.
  if (w && (!w->Frame || !w->Grid) && S.Status == stOk) {
    FreeObject(w);
    return nullptr;
  }
  return w;
}

// Null for any view that is not a table window, which lets the functions below be called with
// other windows.
TTableView* GridOf(TView* Window) {
  auto* w = dynamic_cast<TTableWindow*>(Window);
  return w ? w->Grid : nullptr;
}

}  // namespace

void RegisterTableViewerTypes() {
  // The records are static so that they outlive this call. Window and grid have loaders of their
  // own because they must be checked after reading.
  static TStreamRec window{TTableWindow::TypeNumber, &typeid(TTableWindow), &LoadTableWindow,
                           &StoreAs<TTableWindow>, nullptr, &NewBlank<TTableWindow>};
  static TStreamRec grid{TTableView::TypeNumber, &typeid(TTableView), &LoadGrid, &StoreAs<TTableView>, nullptr,
                         &NewBlank<TTableView>};
  static TStreamRec status = StreamRec<TTableStatusLine>();
  static TStreamRec bar = StreamRec<TTableScrollBar>();
  RegisterType(window);
  RegisterType(grid);
  RegisterType(status);
  RegisterType(bar);
  RegisterTableFieldListType();
}

// Connects the table viewer to the shell through function slots, so the shell can open a table and
// keep its history without naming the classes here.
void InstallTableViewer() {
  auto& seams = ShellSeams.Viewers;
  seams.NewTableWindow = [](std::string_view Name) -> TView* { return TTableWindow::New(Name); };
  seams.TableOpenFailed = [] { return TableOpenFailed; };
  seams.RestoreTableViewHistory = [](TView* Window) {
    TTableView* g = GridOf(Window);
    if (!g) return false;
    int16_t p1 = 0, p3 = 0;
    int32_t p2 = 0, p4 = 0;
    // The values go through local variables, so the grid's position stays as it was when no entry
    // is found.
    if (!RestoreTableViewHistory(Window, g->FileName.view(), p1, p2, p3, p4)) return false;
    g->CurrentField = p1;
    g->CurrentRecord = p2;
    g->LeftField = p3;
    g->TopRecord = p4;
    // The file may have fewer records or fields than when the entry was saved.
    g->ClampPosition();
    return true;
  };
  seams.AddTableViewHistory = [](TView* Window) {
    // An extracted temporary copy is not recorded.
    if (TTableView* g = GridOf(Window); g && !HasTempFileName(g->ArcTemp))
      AddTableViewHistory(Window, g->FileName.view(), g->CurrentField, g->CurrentRecord, g->LeftField, g->TopRecord);
  };
}

// Returns the viewer's shared variables to their starting values; grids that are already open keep
// their own state.
void ResetTableViewerState() {
  TableFindData = TTableFindData();
  CsvSeparator = ';';
  LastTableKind = tkDbase;
  TableOpenFailed = false;
  TableAsk = TTableAsk();
  TableContentsViews = TableContentsViewsDefault;
}

}  // namespace qor

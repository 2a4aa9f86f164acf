// The table viewer's dialogs (structure, technical information, a field's
// contents), its search, go to record, the separator, and the edits of
// dBASE tables written in place.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "calc/numread.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/numfmt.h"
#include "core/registry.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/timers.h"
#include "ui/boxes/statusbox.h"
#include "ui/controls/buttons.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/statictext.h"
#include "ui/dialogs/dialogs.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/table/tableview.h"

namespace qor {

// The structure dialog's list of fields.
class TTableFieldList : public TListBox {
 public:
  static constexpr int32_t TypeNumber = 15553;
  TTableFieldList(const TRect& Bounds, TScrollBar* Bar) : TListBox(Bounds, 1, Bar) {}
  explicit TTableFieldList(LoadTag T) : TListBox(T) {}
};

// The record is static, so it is built once and stays valid after the call returns.
void RegisterTableFieldListType() {
  static TStreamRec list = StreamRec<TTableFieldList>();
  RegisterType(list);
}

namespace {

constexpr int32_t kTextRenameTitle = 976;
constexpr int32_t kTextRenameLabel = 981;
constexpr int32_t kTextRenameExists = 982;
constexpr int32_t kOkText = 77;
constexpr int32_t kSearchTitleText = 367;

// Only the low byte is kept, so 0x1F5 gives "F5".
std::string Hex2(uint32_t V) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", V & 0xFF);
  return b;
}

// " (N) 0xHH", the form of the version bytes.
std::string ByteForm(uint32_t V) { return " (" + std::to_string(V) + ") 0x" + Hex2(V); }

// Without a desktop the sizes fall back to 80 by 25, so the layout sums in the dialogs still work.
int32_t DesktopWidth() { return Framework.Desktop ? Framework.Desktop->Size.X : 80; }
int32_t DesktopHeight() { return Framework.Desktop ? Framework.Desktop->Size.Y : 25; }

std::string Trim(std::string_view S) {
  std::size_t a = 0, b = S.size();
  while (a < b && S[a] == ' ') ++a;
  while (b > a && S[b - 1] == ' ') --b;
  return std::string(S.substr(a, b - a));
}

// Field names can be padded at the end with blanks or 0xFF bytes. Both are stripped, so names can
// be compared and shown; leading blanks stay.
std::string NameOf(const TTableField& F) {
  std::string n(F.Name.view());
  while (!n.empty() && (n.back() == '\xFF' || n.back() == ' ')) n.pop_back();
  return n;
}

void ErrorText(int32_t N) { ShowMessageBox(GetString(N).view(), {}, kErrorOK); }

// The runs of digits of S.
std::vector<int64_t> NumbersOf(std::string_view S) {
  std::vector<int64_t> out;
  // -1 means that no run of digits is open, which keeps a typed 0 apart from no number. Everything
  // but a digit, a minus sign included, ends a run: "12.05.2024" gives 12, 5, 2024.
  int64_t v = -1;
  for (char c : S) {
    if (c >= '0' && c <= '9') {
      // Capping after each digit keeps a very long run from overflowing.
      v = std::min<int64_t>((v < 0 ? 0 : v) * 10 + (c - '0'), 999999999);
    } else if (v >= 0) {
      out.push_back(v);
      v = -1;
    }
  }
  if (v >= 0) out.push_back(v);
  return out;
}

// The integer division drops the last two digits, so any year from 2000 to 2099 gives 2000.
// EntryBytes adds this to years typed with two digits.
int32_t CurrentCentury() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return (tm.tm_year + 1900) / 100 * 100;
}

void AddLine(TDialog& D, int32_t Y, std::string_view Text) {
  D.Insert(new TStaticText(TRect(2, Y, D.Size.X - 2, Y + 1), Text));
}

}  // namespace

// ---- The structure ----------------------------------------------------------

void TTableView::StructureDialog(int32_t TitleText) {
  // Lays the dialog out from the top down: for a table without records the type line, then the
  // label, the list, the field count and, again without records, the version lines. The rows are
  // worked out from h, so a new line needs room in listBottom too.
  if (!Reader) return;
  const TTableReader& r = *Reader;
  const bool empty = r.RecordCount <= 0, pdx = r.Kind == tkParadox;
  // The height grows with the number of fields but never past the desktop: 20 fields on a 50-row
  // desktop give 35 rows. Few fields or a low desktop give 25.
  int32_t h = DesktopHeight() < 26 || r.FieldCount < 11 ? 25 : std::min(r.FieldCount + 15, DesktopHeight());
  int32_t w = 52;
  if (pdx) {
    int32_t widest = 12;
    for (std::size_t i = 1; i < r.ColumnWidths.size(); ++i) widest = std::max<int32_t>(widest, r.ColumnWidths[i]);
    // The 40 columns pay for the rest of a row. With a widest name of 20, w is 60, the list is 55
    // wide (w - 5), and nameWidth below becomes 55 - 35 = 20 again. When the desktop caps w, the
    // name column shrinks instead, down to 1.
    w = widest + 40;
  }
  w = std::min(w, std::max(DesktopWidth(), 30));
  const std::string title = GetString(TitleText).str() + CutMiddleAnsi(r.FileName.view(), 20);
  auto* d = new TDialog(TRect(0, 0, w, h), title);
  d->Options |= ofCentered;
  int32_t y = 2;
  if (empty) AddLine(*d, y++, CutMiddleAnsi("[" + TableTypeName(r.FileType, r.Kind).str() + "]", w - 4));
  // The list ends where the lines below it begin. With records only the count stands at h - 4,
  // above the button at h - 3. Without records the count is at h - 6, the version at h - 5 and the
  // Paradox version at h - 4.
  const int32_t listTop = y + 1, listBottom = h - (empty ? 6 : 4);
  auto* bar = new TScrollBar(TRect(w - 3, listTop, w - 2, listBottom));
  auto* list = new TTableFieldList(TRect(2, listTop, w - 3, listBottom), bar);
  d->Insert(new TLabel(TRect(2, y, w - 2, y + 1), GetString(kTextTableFields).view(), list));
  d->Insert(bar);
  // Unsorted, so the list keeps the order of the fields in the table. The limit is at least 1 even
  // for a table without fields.
  auto* lines = new TUnsortedStringCollection(std::max<int32_t>(r.FieldCount, 1), 16);
  const int32_t nameWidth = pdx ? std::max(list->Size.X - 35, 1) : 12;
  for (int32_t i = 0; i < r.FieldCount; ++i) {
    const TTableField& f = r.Field(i);
    // A length of 255 outside Paradox is not shown as it stands; the display width takes its
    // place.
    const int32_t size = pdx ? ParadoxFieldSize(f.Length, f.TypeChar) : f.Length == 255 ? f.DisplayWidth : f.Length;
    const std::string dec = f.TypeChar == 'N' || f.TypeChar == 'F' ? std::to_string(f.Decimals) : "";
    char b[512];
    // The name is both padded and cut to nameWidth, so a long one cannot push the later columns
    // aside. snprintf also cuts the whole row to the buffer.
    std::snprintf(b, sizeof b, " %-*.*s%-2c%-15s%-9d%-4s", nameWidth, nameWidth, std::string(f.Name.view()).c_str(),
                  f.TypeChar, std::string(FieldTypeName(f.TypeChar, LastTableKind).view()).c_str(), size, dec.c_str());
    lines->Insert(NewStr(b));
  }
  list->NewList(lines);
  d->Insert(list);
  y = listBottom;
  AddLine(*d, y++, std::string(TrimRightView(GetString(kTextTableFieldCount).view())) + ": " + std::to_string(r.FieldCount));
  if (empty) {
    AddLine(*d, y++, GetString(kTextTableVersion).str() + " 0x" + Hex2(r.FileType));
    if (pdx) AddLine(*d, y++, GetString(kTextTableVersion).str() + ParadoxVersionName(r.FileVersionId).str());
  }
  d->Insert(new TButton(TRect(w / 2 - 6, h - 3, w / 2 + 6, h - 1), GetString(kOkText).view(), 10, bfDefault));
  // Puts the focus on the list, so the arrow keys scroll the fields at once.
  list->Select();
  TableAsk.Modal(d);
  FreeObject(d);
}

// ---- The technical information ----------------------------------------------

void TTableView::TechInfoDialog() {
  if (!Reader) return;
  const TTableReader& r = *Reader;
  // The lines are collected first because the dialog's height depends on how many there are.
  std::vector<std::pair<std::string, std::string>> items;
  auto add = [&](std::string Label, std::string Value) { items.emplace_back(std::move(Label), std::move(Value)); };
  auto text = [](int32_t N) { return GetString(N).str(); };
  // The stored count appears in brackets only when it differs from the count in use, as in "120
  // (125)".
  const std::string counts = std::to_string(r.RecordCount) +
                             (r.StoredRecordCount != r.RecordCount ? " (" + std::to_string(r.StoredRecordCount) + ")" : "");
  if (r.Kind == tkDbase) {
    const uint8_t* h = r.HeaderBuffer;
    // An empty date separator falls back to '-', so the parts of the date never run together.
    const char sep = DateSep.empty() || !DateSep[0] ? '-' : DateSep[0];
    add(text(kTextTableUpdated), "~" + LayoutDate(h[1] + 2000, h[2], h[3], sep) + "~");
    add(text(kTextTableVersion), ByteForm(r.FileType));
    add("", "[" + TableTypeName(r.FileType).str() + "]");
    add(text(kTextTableCodePage), ByteForm(static_cast<uint32_t>(r.CodePage)));
    if (r.FileType == 4) {
      std::string driver;
      // Control characters and blanks are left out of the driver name. Fewer than two characters
      // left count as no name, and the text for unknown is shown.
      for (uint8_t c : r.HeaderExtra)
        if (c > ' ') driver += static_cast<char>(c);
      add(text(kTextTableDriver), "~" + (driver.size() < 2 ? text(kTextUnknown) : driver) + "~");
    }
    add(text(kTextTableDescSize), std::to_string(r.DescriptorSize));
    add(text(kTextTableHeaderSize), std::to_string(r.HeaderSize));
    add(text(kTextTableRecordSize), std::to_string(r.RecordSize));
    add(text(kTextTableRecordCount), counts);
    add(text(kTextTableFieldCountInfo), std::to_string(r.FieldCount));
    add(text(kTextTableIndexed), " " + text(h[28] ? kTextTableOn : kTextTableOff));
  } else if (r.Kind == tkText) {
    add(text(kTextTableRecordCount), counts);
    add(text(kTextTableFieldCountInfo), std::to_string(r.FieldCount));
    add(text(kTextTableSeparator), std::string(" ") + CsvSeparator);
  } else if (r.Kind == tkParadox) {
    add(text(kTextTableVersion), ByteForm(r.FileType));
    add("", "[" + TableTypeName(r.FileType, tkParadox).str() + "]");
    add(ParadoxVersionName(r.FileVersionId).str(), ByteForm(r.FileVersionId));
    add(text(kTextTableCodePage), ByteForm(static_cast<uint32_t>(r.CodePage)));
    add(text(kTextTableRecordCount), counts);
    add(text(kTextTableFieldCountInfo), std::to_string(r.FieldCount));
    add(text(kTextTableRecordSize), std::to_string(r.RecordSize));
    add(text(kTextTableHeaderSize), std::to_string(r.HeaderSize));
    add("fileBlocks", std::to_string(r.FileBlocks));
    add("BlockSize", std::to_string(r.BlockSizeKB));
    add("Records in block", std::to_string(r.RecordsPerBlock()));
    add("Sort Order", ByteForm(r.SortOrder));
  }
  // The lines start at row 2 and the button at h - 3. Ten items give h = 16, lines on rows 2 to
  // 11, a blank row 12 and the button on row 13.
  const int32_t w = std::min(64, DesktopWidth()), h = static_cast<int32_t>(items.size()) + 6;
  auto* d = new TDialog(TRect(0, 0, w, h), "TechInfo");
  d->Options |= ofCentered;
  int32_t y = 2;
  for (const auto& [label, value] : items) {
    std::string line = label;
    // Dots fill the label up to column 28, so the values line up: "BlockSize" has 9 characters and
    // gets 19 dots. A label longer than 26 still gets two. An empty label becomes 28 blanks, which
    // puts its value under the one above.
    if (!label.empty()) line += std::string(static_cast<std::size_t>(std::max<int32_t>(2, 28 - static_cast<int32_t>(label.size()))), '.');
    else line = std::string(28, ' ');
    AddLine(*d, y++, line + value);
  }
  d->Insert(new TButton(TRect(w / 2 - 6, h - 3, w / 2 + 6, h - 1), GetString(kOkText).view(), 10, bfDefault));
  TableAsk.Modal(d);
  FreeObject(d);
}

// ---- A field's contents -----------------------------------------------------

void TTableView::ContentsDialog() {
  // Chooses a file and a byte range, then shows just that range in a viewer. A memo comes from the
  // place FindMemo reports, a text table shows the whole current line, and other fields show their
  // raw bytes in the record.
  if (!Reader) return;
  const TTableReader& r = *Reader;
  const TTableField& f = r.Field(CurrentField);
  String file = r.FileName;
  int64_t start = 0, length = 0;
  bool memo = false;
  if (r.Kind == tkDbase && f.TypeChar == 'M') {
    TMemoPlace place;
    bool missing = false;
    // A memo that cannot be found gives a message only when FindMemo sets missing; otherwise the
    // command ends silently.
    if (!FindMemo(r, f, RecordPointer(CurrentRecord), place, missing)) {
      if (missing) ErrorText(kTextMemoMissing);
      return;
    }
    file = place.FileName;
    start = place.Start;
    length = place.Length;
    memo = true;
  } else if (r.Kind == tkText) {
    // The range is the line, not the current field, which is why the information line below leaves
    // out the field for text tables.
    start = r.CsvLineOffset;
    length = r.CsvLineLength;
  } else {
    if (f.Outside) return;
    start = r.RecordPos(CurrentRecord) + f.Offset;
    length = f.FullLength;
  }
  // The file is opened a second time, read-only, so that the viewer's seeks do not move the
  // reader's own stream.
  auto* base = new TBufFileStream(file.view(), stOpenRead, 16384);
  if (base->Status != stOk) {
    FreeObject(base);
    ErrorText(kTextMemoMissing);
    return;
  }
  auto* sub = new TSubStream(base, start, length);
  const int32_t w = std::max(DesktopWidth() - 11, 20), h = std::max(DesktopHeight() - 6, 8);
  std::string title = memo ? GetString(kTextTableContentsMemo).str()
                           : GetString(kTextTableContents).str() + " <" + NameOf(f) + ">";
  auto* d = new TDialog(TRect(0, 0, w, h), title);
  d->Options |= ofCentered;
  // A memo's viewer reaches down to the button. The others give up one more row, h - 4, for the
  // line with the record number.
  const int32_t bottom = memo ? h - 3 : h - 4;
  TableContentsViews(*d, TRect(2, 1, w - 2, bottom), sub, Converter);
  if (!memo) {
    // Records and fields count from 0 in the code and from 1 on the screen.
    std::string line = "Record: " + std::to_string(CurrentRecord + 1);
    if (r.Kind != tkText)
      line += " Field: " + std::to_string(CurrentField + 1) + " " + FieldTypeName(f.TypeChar, r.Kind).str() + " (" +
              std::string(1, f.TypeChar) + ")" + " Length:" + std::to_string(f.DisplayWidth);
    AddLine(*d, h - 4, line);
  }
  d->Insert(new TButton(TRect(w / 2 - 6, h - 3, w / 2 + 6, h - 1), GetString(kOkText).view(), 10, bfDefault));
  TableAsk.Modal(d);
  // The dialog has to go first, because the viewer inside it still holds the stream.
  FreeObject(d);
  FreeObject(sub);
}

// Splits Bounds in two: the last column goes to the indicator and the rest to the viewer. The
// indicator is made first because the viewer takes it as an argument. Without a translation table
// the DOS code page is used, and a table's name is passed on only when that table is loaded.
void TableContentsViewsDefault(TGroup& Dialog, const TRect& Bounds, TStream* Stream, const TXlatTable* Xlat) {
  auto* indicator = new TViewerIndicator(TRect(Bounds.B.X - 1, Bounds.A.Y, Bounds.B.X, Bounds.B.Y));
  Dialog.Insert(indicator);
  TFileViewer* v = TFileViewer::InitWithCodePage(TRect(Bounds.A.X, Bounds.A.Y, Bounds.B.X - 1, Bounds.B.Y), Stream,
                                                 indicator, Xlat ? Xlat->CodePage : kCpDos,
                                                 Xlat && Xlat->Loaded ? Xlat->Name.view() : std::string_view());
  Dialog.Insert(v);
  v->Select();
}

// ---- Search -----------------------------------------------------------------

namespace {

// The break check of a long search: a status box after 2 ms, Esc stops.
class TTableSearchProgress {
 public:
  // The box is built here but stays off the screen until Step finds the timer expired, so short
  // searches do not flicker. Without a desktop there is no box, and Step then lets the search run
  // to its end.
  TTableSearchProgress() {
    NewTimer(Timer_, 2);
    if (Framework.Desktop) {
      Box_ = new TStatusBox(TRect(1, 1, 30, 9), true);
      Box_->Title = GetString(kSearchTitleText);
    }
  }
  // A box on the screen must leave its owner before it is freed, or the desktop would keep a dead
  // view.
  ~TTableSearchProgress() {
    if (!Box_) return;
    if (Shown_ && Box_->Owner) Box_->Owner->Delete(Box_);
    FreeObject(Box_);
  }
  // The destructor frees Box_, so a copy would free it twice.
  TTableSearchProgress(const TTableSearchProgress&) = delete;
  TTableSearchProgress& operator=(const TTableSearchProgress&) = delete;
  // False once the user stopped the search.
  bool Step(int64_t Done, int64_t Total) {
    // The clock and the keyboard are looked at once in 1024 steps, to keep the check cheap. Steps
    // 0, 1024 and 2048 pass, so a table of up to 1024 records is checked only at its first step.
    if (!Box_ || (Done & 1023) != 0) return true;
    if (!Shown_ && TimerExpired(Timer_)) {
      Framework.Desktop->Insert(Box_);
      Shown_ = true;
    }
    if (!Shown_) return true;
    Box_->SetLine(0, std::to_string(Total ? Done * 100 / Total : 0) + "%");
    uint8_t cancelled = 0;
    CheckBreakView(Box_, cancelled, nullptr);
    return !cancelled;
  }

 private:
  TStatusBox* Box_ = nullptr;
  TEventTimer Timer_;
  bool Shown_ = false;
};

}  // namespace

void TTableView::FindDialog() {
  if (!Reader || (Reader->Kind != tkDbase && Reader->Kind != tkText)) return;
  // The dialog works on a copy, so Cancel leaves the last search settings as they were.
  TTableFindData data = TableFindData;
  if (TableAsk.Dialog(kTableFindDialog, &data) == kCmCancel) return;
  TableFindData = data;
  // Direction 2 searches from the start of the table and must be able to find the current cell
  // too. Directions 0 (forward) and 1 (backward) go on from the current cell and skip it, so that
  // repeating a search moves on.
  Search(static_cast<int32_t>(TableFindData.Direction), TableFindData.Direction != 2);
}

bool TTableView::Search(int32_t Direction, bool SkipCurrent) {
  if (!Reader || (Reader->Kind != tkDbase && Reader->Kind != tkText) || TableFindData.Text.empty()) return false;
  bool stopped = false;
  if (FindCell(Direction, SkipCurrent, stopped)) return true;
  // A search the user stopped ends without the "not found" message, since the rest of the table
  // was not looked at.
  if (!stopped) ErrorText(kTextTableNotFound);
  return false;
}

bool TTableView::FindCell(int32_t Direction, bool SkipCurrent, bool& Stopped) {
  // The current record and field change only on a hit, so a failed search leaves the cursor in
  // place. Stopped lets the caller tell a break from a search that found nothing.
  Stopped = false;
  if (!Reader || (Reader->Kind != tkDbase && Reader->Kind != tkText) || TableFindData.Text.empty()) return false;
  // Bit 0 of Options asks for matching case. Scope 1 looks in all fields, any other value only in
  // the current column.
  const bool caseSensitive = TableFindData.Options & 1, all = TableFindData.Scope == 1;
  const bool back = Direction == 1;
  std::string needle(TableFindData.Text.view());
  // The search text is folded once here and each cell in hit, so both sides are compared in the
  // same form.
  if (!caseSensitive) needle = UpStrAnsi(needle);
  const int32_t records = Reader->RecordCount, fields = Reader->FieldCount;
  auto hit = [&](std::string Text) {
    // The cell is translated to the displayed character set before the comparison, because the
    // search text was typed in that set.
    if (Converter) Text = Converter->XlatStr(Text, true);
    if (!caseSensitive) UpCaseAnsiVar(Text);
    return Text.find(needle) != std::string::npos;
  };
  TTableSearchProgress progress;
  if (Reader->Kind == tkText) {
    const bool quotes = DbfOptions() & dbfHonourQuotes;
    int32_t found = -1, foundField = 0, n = 0;
    const int32_t from = Direction == 2 ? 0 : back ? CurrentRecord - 1 : CurrentRecord + 1;
    std::vector<std::string_view> parts;
    ForEachTextLine(*Reader->Stream, [&](std::string_view Line, int64_t) {
      const int32_t i = n++;
      if (!progress.Step(i, records)) {
        Stopped = true;
        return false;
      }
      if (back ? i > from : i < from) return back ? false : true;
      std::string_view l = Line.starts_with("//") ? Line.substr(2) : Line;
      SplitCsvLine(l, CsvSeparator, quotes, parts);
      // Parts beyond the table's field count have no column to move to, so they are not searched.
      for (int32_t f = 0; f < static_cast<int32_t>(parts.size()) && f < fields; ++f) {
        if (!all && f != CurrentField) continue;
        if (hit(std::string(parts[static_cast<std::size_t>(f)]))) {
          found = i;
          foundField = f;
          return back;  // backwards the last hit up to the start wins
        }
      }
      return true;
    });
    if (found < 0) return false;
    CurrentRecord = found;
    CurrentField = static_cast<int16_t>(foundField);
    return true;
  }
  // The search starts in the current record even when the current cell is skipped, because the
  // other fields of that record may still hold a hit.
  int32_t rec = Direction == 2 ? 0 : CurrentRecord;
  const int32_t step = back ? -1 : 1;
  // visited counts the records walked, not their numbers, so the percentage rises in a backward
  // search as well.
  for (int64_t visited = 0; rec >= 0 && rec < records; rec += step, ++visited) {
    if (!progress.Step(visited, records)) {
      Stopped = true;
      return false;
    }
    const uint8_t* p = RecordPointer(rec);
    if (!p) break;
    const bool first = rec == CurrentRecord && SkipCurrent;
    for (int32_t k = 0; k < fields; ++k) {
      const int32_t f = back ? fields - 1 - k : k;
      if (!all && f != CurrentField) continue;
      // In the first record the current field and those already passed are left out. With six
      // fields and field 3 current, forward tries 4 and 5, backward 2, 1 and 0. When only the
      // current column is searched, this skips the whole first record.
      if (first && (back ? f >= CurrentField : f <= CurrentField)) continue;
      std::string t;
      // The formatted value is searched, not the raw bytes, so dates and binary numbers are found
      // as they look in the grid.
      FormatTableValue(*Reader, Reader->Field(f), p, t);
      if (hit(t)) {
        CurrentRecord = rec;
        CurrentField = static_cast<int16_t>(f);
        return true;
      }
    }
  }
  return false;
}

// ---- Go to record and the separator -----------------------------------------

void TTableView::GoToRecord() {
  if (!Reader) return;
  String s;
  if (TableAsk.Input(GetString(kTextTableGoToTitle).view(), GetString(kTextTableGoToLabel).view(), s, 10,
                     kTableHistory) == kCmCancel)
    return;
  const std::string t = Trim(s.view());
  char* end = nullptr;
  const long long n = std::strtoll(t.c_str(), &end, 10);
  // Anything but one whole number leaves the position alone: *end is not zero when characters
  // follow the digits.
  if (t.empty() || *end) return;
  // The typed number counts from 1. In a table of 50 records "1" gives 0, while "0" and "999" go
  // to the first and the last record. Clamping comes before the cast, so ten typed digits cannot
  // overflow, and an empty table gives 0.
  CurrentRecord = static_cast<int32_t>(std::clamp<long long>(n - 1, 0, std::max(Reader->RecordCount - 1, 0)));
}

void TTableView::ChangeSeparator() {
  if (!Reader || Reader->Kind != tkText) return;
  String s(std::string(1, CsvSeparator));
  if (TableAsk.Input(GetString(kTextTableSeparator).view(), GetString(kTextTableEditLabel).view(), s, 1,
                     kTableHistory) == kCmCancel)
    return;
  // Blanks are dropped, so a blank cannot become the separator, and an entry of blanks changes
  // nothing.
  std::string t;
  for (char c : s.view())
    if (c != ' ') t += c;
  if (t.empty()) return;
  // Read again; when the table does not open with the new separator, the
  // old one stays.
  const char old = CsvSeparator;
  CsvSeparator = t[0];
  if (!OpenTable()) {
    CsvSeparator = old;
    OpenTable();
  }
}

// ---- Writing ----------------------------------------------------------------

bool TTableView::OpenForWriting() {
  // WriteState is 0 before the first attempt, 1 when the file cannot be written and 2 when it can.
  // The file is reopened for writing only at the first edit. If that fails, it is opened read-only
  // again so that viewing goes on, and later edits get the message without another attempt.
  if (!Reader) return false;
  if (Reader->WriteState == 0) {
    if (Reader->OpenStream(stOpen)) {
      Reader->WriteState = 2;
    } else {
      Reader->WriteState = 1;
      Reader->OpenStream(stOpenRead);
    }
  }
  if (Reader->WriteState == 1) {
    ErrorText(kTextTableCannotWrite);
    return false;
  }
  return true;
}

bool TTableView::WriteAt(int64_t Pos, const void* Bytes, int32_t Count) {
  if (!OpenForWriting()) return false;
  TBufFileStream& s = *Reader->Stream;
  // The bytes must lie wholly inside the file, so an edit never makes it longer. With a FileSize
  // of 1000, 11 bytes at 990 are refused.
  if (Pos >= 0 && Pos + Count <= Reader->FileSize) {
    s.Seek(Pos);
    s.Write(Bytes, static_cast<std::size_t>(Count));
    // Flushed before the status is read, because an error of a buffered write may show only then.
    s.Flush();
    if (s.Status == stOk) return true;
  }
  // The grid shows the file as it is on disk.
  ErrorText(kTextTableCannotWrite);
  // The position is saved around OpenTable, so that reading the table again does not move the
  // user's cursor or the scrolled grid.
  const int32_t rec = CurrentRecord, field = CurrentField, top = TopRecord, left = LeftField;
  OpenTable();
  CurrentRecord = rec, CurrentField = static_cast<int16_t>(field), TopRecord = top, LeftField = static_cast<int16_t>(left);
  return false;
}

void TTableView::ToggleDeleted() {
  if (!Reader || Reader->Kind != tkDbase || !(DbfOptions() & dbfAllowDelete)) return;
  const uint8_t* p = RecordPointer(CurrentRecord);
  if (!p) return;
  // The first byte of a dBASE record is its deletion mark: '*' for deleted, a blank otherwise.
  const bool marked = p[0] == '*';
  if ((DbfOptions() & dbfConfirmDelete) &&
      ShowMessageBox(GetString(marked ? kTextTableUnmarkDeleted : kTextTableMarkDeleted).view(), {}, kConfirmYesNo) !=
          kCmYes)
    return;
  // The change is made in a copy. The record in memory gets it only after WriteAt succeeds, so a
  // failed write leaves no false mark there.
  std::vector<uint8_t> rec(p, p + Reader->RecordSize);
  rec[0] = marked ? ' ' : '*';
  if (WriteAt(Reader->RecordPos(CurrentRecord), rec.data(), Reader->RecordSize))
    std::memcpy(const_cast<uint8_t*>(RecordPointer(CurrentRecord)), rec.data(), rec.size());
}

void TTableView::RenameField() {
  if (!Reader || Reader->Kind != tkDbase) return;
  const TTableField& f = Reader->Field(CurrentField);
  const std::string old = NameOf(f);
  String s(old.substr(0, 10));
  if (TableAsk.Input(GetString(kTextRenameTitle).view(), GetString(kTextRenameLabel).view(), s, 10, kTableHistory) ==
      kCmCancel)
    return;
  const std::string name = Trim(s.view());
  if (name.empty() || name == old) return;
  // Names are compared without regard to case, as two fields may not differ by case alone. The
  // field itself is left out, so "name" can still be changed to "NAME".
  for (int32_t i = 0; i < Reader->FieldCount; ++i)
    if (i != CurrentField && UpStrAnsi(NameOf(Reader->Field(i))) == UpStrAnsi(name)) {
      ShowMessageBox(GetString(kTextRenameExists).view(), {}, kErrorOK);
      return;
    }
  const int32_t ds = Reader->DescriptorSize;
  // The descriptors follow a fixed part whose size depends on the descriptor size. With 32-byte
  // descriptors, field 3 is at 32 + 3 * 32 = 128, and the name takes the first 11 bytes there.
  int64_t fixed = ds == 16 ? 8 : ds == 48 ? 68 : 32;
  const int32_t width = ds == 16 ? 10 : 11;
  const int64_t pos = fixed + int64_t{CurrentField} * ds;
  // The descriptor lies inside the header the open read.
  if (pos + width > (ds == 16 ? 521 : Reader->HeaderSize)) return;
  std::string bytes = name.substr(0, static_cast<std::size_t>(width));
  // The blanks overwrite what is left of a longer old name; NameOf strips them again when the name
  // is read.
  bytes.resize(static_cast<std::size_t>(width), ' ');
  if (!WriteAt(pos, bytes.data(), width)) return;
  // The table is opened again so that the fields carry the new name, and the position is put back
  // afterwards.
  const int32_t rec = CurrentRecord, top = TopRecord;
  const int16_t field = CurrentField, left = LeftField;
  OpenTable();
  CurrentRecord = rec, CurrentField = field, TopRecord = top, LeftField = left;
}

namespace {

// The bytes a typed entry makes for field F (Length bytes, blank-padded);
// false when the entry cannot be written.
bool EntryBytes(const TTableField& F, const std::string& Entry, const TXlatTable* Xlat, std::string& Out) {
  const std::size_t len = static_cast<std::size_t>(F.FullLength);
  Out.clear();
  // Appends the low N bytes of V, lowest first, whatever the machine's byte order: 0x1234 with N =
  // 4 gives 34 12 00 00.
  auto putLe = [&](uint64_t V, int N) {
    for (int i = 0; i < N; ++i) Out += static_cast<char>(V >> (8 * i));
  };
  switch (F.TypeChar) {
    case 'C':
    case 'V':
      // false translates from the displayed set back to the table's own, the reverse of the true
      // used for showing a value.
      Out = Xlat ? Xlat->XlatStr(Entry, false) : Entry;
      break;
    case 'N':
    case 'F': {
      std::string t;
      for (char c : Entry)
        if (c != ' ') t += c;
      long double v = 0;
      if (!CalcReadNumber(UpStrAnsi(t), v) || !std::isfinite(v)) return false;
      char b[512];
      // Numbers are stored as text, right-aligned with the field's decimals: 1234.5 in a field of
      // 8 with 2 decimals becomes " 1234.50". A result that is too wide is refused, since cutting
      // it would store another number.
      std::snprintf(b, sizeof b, "%*.*Lf", static_cast<int>(len), std::clamp(F.Decimals, 0, 30), v);
      if (std::strlen(b) > len) return false;
      Out = b;
      break;
    }
    case 'D': {
      const auto n = NumbersOf(Entry);
      if (n.size() < 3) return false;
      int64_t d = n[0], m = n[1], y = n[2];
      // DateFmt gives the order the numbers were typed in, but the stored form is always year,
      // month, day. With DateFmt 1, "5.3.2024" is stored as "20240305".
      switch (DateFmt) {
        case 0: m = n[0], d = n[1], y = n[2]; break;
        case 1: d = n[0], m = n[1], y = n[2]; break;
        case 2: y = n[0], m = n[1], d = n[2]; break;
        default: y = n[0], d = n[1], m = n[2]; break;
      }
      if (y < 100) y += CurrentCentury();
      y = std::clamp<int64_t>(y, 0, 9999);
      m = std::clamp<int64_t>(m, 1, 12);
      // A day past the end of the month becomes its last day, so 31 April is stored as 30 April.
      // The month has to be clamped first, because DaysInMonth needs a valid one.
      d = std::clamp<int64_t>(d, 1, DaysInMonth(static_cast<int32_t>(y) < 100 ? 100 : static_cast<int32_t>(y), static_cast<int32_t>(m)));
      char b[16];
      std::snprintf(b, sizeof b, "%04d%02d%02d", static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
      Out = b;
      break;
    }
    // Stored as a 64-bit integer of ten-thousandths. "-12.5" gives whole 12 and frac 5, which is
    // filled up to 5000, so the value is -125000. Decimals after the fourth are dropped without
    // rounding.
    case 'Y': {
      std::string t = Trim(Entry);
      bool neg = !t.empty() && t[0] == '-';
      if (neg) t.erase(0, 1);
      int64_t whole = 0, frac = 0;
      int digits = 0, fracDigits = 0;
      bool point = false, bad = false;
      for (char c : t) {
        if (c == ' ') continue;
        if (c == '.' && !point) point = true;
        else if (c >= '0' && c <= '9') {
          if (point) {
            if (fracDigits < 4) frac = frac * 10 + (c - '0'), ++fracDigits;
          } else if (digits < 15) {
            whole = whole * 10 + (c - '0');
            ++digits;
          }
        } else {
          bad = true;
        }
      }
      while (fracDigits++ < 4) frac *= 10;
      // Fifteen digits and four decimals may pass the 64-bit range: the
      // largest value then.
      const uint64_t u = static_cast<uint64_t>(whole) * 10000 + static_cast<uint64_t>(frac);
      // The comparison is unsigned because fifteen nines times 10000 is near 10^19, above
      // INT64_MAX but still within uint64_t. A stray character or a second point makes the value
      // 0.
      int64_t v = bad ? 0 : static_cast<int64_t>(std::min<uint64_t>(u, INT64_MAX));
      if (neg) v = -v;
      putLe(static_cast<uint64_t>(v), 8);
      break;
    }
    case 'I':
    case '+':
    case '2':
    case '4':
    case '8': {
      std::string t = UpStrAnsi(Trim(Entry).substr(0, 11));
      long double v = 0;
      if (!CalcReadNumber(t, v) || std::isnan(v)) return false;
      // The fraction is cut toward zero, so 7.9 gives 7 and -7.9 gives -7. Clamping comes before
      // the cast, which would be undefined for a value out of range; an infinity ends at the
      // limit.
      v = std::clamp<long double>(std::trunc(v), INT32_MIN, INT32_MAX);
      putLe(static_cast<uint32_t>(static_cast<int32_t>(v)), 4);
      break;
    }
    case 'T':
    case '@': {
      auto n = NumbersOf(Entry.substr(0, 19));
      // Numbers not typed count as 0, so a date alone means midnight. The order is day, month,
      // year, hour, minute, second, whatever DateFmt says.
      n.resize(6, 0);
      const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(n[2] < 100 ? n[2] + CurrentCentury() : n[2], 100, 9999));
      const int32_t m = static_cast<int32_t>(std::clamp<int64_t>(n[1], 1, 12));
      const int32_t d = static_cast<int32_t>(std::clamp<int64_t>(n[0], 1, DaysInMonth(y, m)));
      // The time is kept as milliseconds since midnight, after the day number: 14:30 gives (14 *
      // 3600 + 30 * 60) * 1000 = 52200000.
      const int64_t ms = (std::clamp<int64_t>(n[3], 0, 23) * 3600 + std::clamp<int64_t>(n[4], 0, 59) * 60 +
                          std::clamp<int64_t>(n[5], 0, 59)) * 1000;
      putLe(static_cast<uint64_t>(DateToJulian(y, m, d)), 4);
      putLe(static_cast<uint64_t>(ms), 4);
      break;
    }
    case 'O':
    case 'B': {
      std::string t;
      for (char c : Entry.substr(0, 21))
        if (c != ' ') t += c;
      long double v = 0;
      // A long double can be finite and still too large for a double, so the range is checked
      // before the conversion.
      if (!CalcReadNumber(UpStrAnsi(t), v) || !std::isfinite(v) || std::fabs(v) > DBL_MAX) return false;
      const double dv = static_cast<double>(v);
      uint64_t bits;
      std::memcpy(&bits, &dv, 8);
      putLe(bits, 8);
      break;
    }
    default:
      // Types without a case here cannot be edited. 'L' does not reach this point, as EditValue
      // switches it without asking.
      return false;
  }
  // The result must have exactly len bytes, because EditValue writes FullLength bytes from it.
  if (Out.size() > len) Out.resize(len);
  Out.resize(len, ' ');
  return true;
}

}  // namespace

void TTableView::EditValue() {
  if (!Reader || Reader->Kind != tkDbase) return;
  const TTableField& f = Reader->Field(CurrentField);
  // A memo's text is not in the record, so there is nothing to edit in place.
  if (f.TypeChar == 'M' || f.Outside) return;
  const uint8_t* p = RecordPointer(CurrentRecord);
  if (!p) return;
  // Checked before the dialog, so that nobody types a value that cannot be saved.
  if (!OpenForWriting()) return;
  std::string bytes;
  if (f.TypeChar == 'L') {
    // Clearing bit 0x20 makes a lower-case letter upper-case, so both 't' and 'T' turn into "F".
    // Everything else, a blank included, becomes "T".
    bytes = (p[f.Offset] & ~0x20) == 'T' ? "F" : "T";
    bytes.resize(static_cast<std::size_t>(f.FullLength), ' ');
  } else {
    std::string shown;
    FormatTableValue(*Reader, f, p, shown);
    uint8_t limit = 255;
    switch (f.TypeChar) {
      case 'C':
      case 'V':
        // The trailing blanks only fill the field. They are taken off for editing, as they would
        // use up the entry's length, and EntryBytes adds them again.
        shown = Converter ? Converter->XlatStr(shown, true) : shown;
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        limit = static_cast<uint8_t>(std::min(f.FullLength, 255));
        break;
      case 'N':
      case 'F':
        shown = Trim(Converter ? Converter->XlatStr(shown, true) : shown);
        limit = static_cast<uint8_t>(std::min(f.FullLength, 255));
        break;
      // Eleven characters hold the longest 32-bit value, "-2147483648". EntryBytes reads no more
      // than this limit, and the same goes for the 19 and 21 below.
      case 'I': case '+': case '2': case '4': case '8': limit = 11; shown = Trim(shown); break;
      case 'T': case '@': limit = 19; break;
      case 'O': case 'B': limit = 21; break;
      case 'Y': limit = 20; shown = Trim(shown); break;
      default: break;
    }
    String s(shown);
    if (TableAsk.Input(GetString(kTextTableEditTitle).view(), GetString(kTextTableEditLabel).view(), s, limit,
                       kTableHistory) == kCmCancel)
      return;
    // An entry that does not fit the field's type ends the command with nothing written.
    if (!EntryBytes(f, std::string(s.view()), Converter, bytes)) return;
  }
  // The same offset works in the file and in the loaded record, since both count from the record's
  // first byte.
  const int64_t pos = Reader->RecordPos(CurrentRecord) + f.Offset;
  if (!WriteAt(pos, bytes.data(), f.FullLength)) return;
  // The pointer is asked for again after the write and may be null; the file is already changed
  // then, and only the copy in memory is skipped.
  if (uint8_t* q = const_cast<uint8_t*>(RecordPointer(CurrentRecord)))
    std::memcpy(q + f.Offset, bytes.data(), bytes.size());
  // The table was unpacked from an archive, so the flag marks the archive as due for an update. It
  // is set only once the write has succeeded.
  if (IsArcTempFile(ArcTemp)) ArcTemp.ArcFlags |= kArcUpdateDue;
}

}  // namespace qor

/*
 * Paints the small views around a file panel (the path above it, the sort letter, the rows under
 * the list, the line of drive letters, the bar between two panels) and handles their mouse clicks.
 * Apart from the bar, these views hold a pointer to their panel, read its state afresh when they
 * draw, and turn most clicks into commands for the panel or its window. The drive line decodes
 * clicks with the letters it last drew, so a click depends on an earlier Draw. The bar keeps its
 * position together with the size it was measured against and has the window lay itself out again.
 */
#include "panels/companions.h"

#include <algorithm>

#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/streams.h"
#include "panels/drive.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "panels/sizefmt.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/gadgets/trashcan.h"
#include "shell/host/drivemap.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// These bits belong to different option words, so equal values do not clash: the kShow ones are
// tested in FileManagerSetup.Show, kOptCursorKeysStay in FileManagerSetup.Options, kLongNameForm
// in LongFileNames.MainOpts and kConfirmDropDialog in MiscSetup.ConfirmOptions.
enum : uint32_t {
  kShowExtraRow = 0x08,
  kShowLetters = 0x02,
  kShowMask = 0x04,
  kOptCursorKeysStay = 0x20,
  kLongNameForm = 0x08,
  kConfirmDropDialog = 0x20,
};

// Language texts.
enum : int32_t {
  kFreeOnDriveText = 137,
  kFreeOnShareText = 138,
  kFreeShortText = 139,
  kSortLettersText = 242,
  kPackedText = 264,
  kRatioText = 265,
  kUpDirSizeText = 720,
  kDirSizeText = 721,
  kNoLongNamesText = 906,
  kSearchText = 1003,
  kFreeColumnText = 1203,
};

constexpr uint16_t kSearchHelpCtx = 3013;
// The markers stand in for text that was cut away: the left one where the start is missing, the
// right one where the end is. On the drive line they can also be clicked to ask for the other
// letters.
constexpr uint8_t kLeftMarker = 0x11, kRightMarker = 0x10;
constexpr uint8_t kHorizontalLine = 0xC4, kJunction = 0xC1;

// The information rows' palette: text, selection, highlight, packed
// sizes, counts, free space, its highlight, attribute marks, marks in the
// filter, the mask; the drive line's: its eight letter colours, the
// information rows' 9, 10 and 7, and the frame passive, active, dragged.
constexpr char kInfoPalette[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr char kDrivePalette[] = {21, 22, 23, 24, 25, 26, 27, 28, 19, 20, 17, 1, 2, 3};
// The numbers in these three palettes count from 1 in the window's palette: 29 and 30 here are
// elements 28 and 29 of PanelWindowPalette.
constexpr char kHeaderPalette[] = {29, 30};

// Packs two attributes the way MoveCStr takes them: the ordinary one in the low byte, the one for
// text between tildes in the high byte. With 0x1F and 0x1E the result is 0x1E1F.
uint16_t Pair(TView& V, uint8_t Normal, uint8_t High) {
  return static_cast<uint16_t>((V.GetColor(Normal) & 0xFF) | ((V.GetColor(High) & 0xFF) << 8));
}

}  // namespace

// The views' palettes refer to these entries by position, so a new entry must go at the end: one
// put in the middle would shift the colours of whatever follows it. The loops and single
// assignments together fill the 54 elements without a gap.
const std::array<uint16_t, 54> PanelWindowPalette = [] {
  std::array<uint16_t, 54> p{};
  for (int i = 0; i < 5; ++i) p[static_cast<std::size_t>(i)] = static_cast<uint16_t>(apWindow0 + i);
  const auto ext = [](int E) { return static_cast<uint16_t>(kExtPaletteBase + E); };
  for (int i = 0; i < 5; ++i) p[static_cast<std::size_t>(5 + i)] = ext(epPanel + i);  // 6-10
  for (int i = 0; i < 10; ++i)
    p[static_cast<std::size_t>(10 + i)] = static_cast<uint16_t>(apPanelInfo + i);  // 11-20
  for (int i = 0; i < 8; ++i)
    p[static_cast<std::size_t>(20 + i)] = static_cast<uint16_t>(apPanelDrives + i);  // 21-28
  p[28] = ext(epPanelHeader);                                                        // 29-30
  p[29] = ext(epPanelHeader + 1);
  p[30] = ext(epPanel);
  for (int i = 0; i < 9; ++i) p[static_cast<std::size_t>(31 + i)] = ext(epPanel + 5 + i);   // 32-40
  for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(40 + i)] = ext(epPanel);           // 41-43
  for (int i = 0; i < 5; ++i) p[static_cast<std::size_t>(43 + i)] = ext(epPanel + 14 + i);  // 44-48
  for (int i = 0; i < 6; ++i) p[static_cast<std::size_t>(48 + i)] = ext(epPanelAges + i);   // 49-54
  return p;
}();

// ---------------------------------------------------------------- the scroll bar

bool PanelScrollBarLeaves(const TEvent& Event) {
  if (Event.What != evKeyDown) return false;
  const uint32_t code = Event.Key.KeyCode;
  const uint8_t ch = Event.Key.CharCode();
  using os::PcKey;
  // The Ctrl+E, S, D and X cursor keys are recognised both by key code and by the control
  // character they produce: 5, 19, 4 and 24.
  if (code == os::KeyCodeOf(PcKey::E, os::kModCtrl) || code == os::KeyCodeOf(PcKey::S, os::kModCtrl) ||
      code == os::KeyCodeOf(PcKey::D, os::kModCtrl) || code == os::KeyCodeOf(PcKey::X, os::kModCtrl) ||
      ch == 4 || ch == 5 || ch == 19 || ch == 24)
    return true;
  // Past this point only keys without a character remain, such as arrows and function keys.
  if (ch != 0) return false;
  // Shift may be reported in bits 16 and 17 of the key code or in the separate shift byte; either
  // one counts.
  const bool shift = ((code >> 16) & 0x03) != 0 || (Event.Key.ShiftByte & (kbLeftShift | kbRightShift)) != 0;
  bool sideways = false;
  for (PcKey k : {PcKey::Right, PcKey::Left, PcKey::Home, PcKey::End})
    if (code == os::KeyCodeOf(k) || code == os::KeyCodeOf(k, os::kModShift)) sideways = true;
  // Shift reverses the answer. With kOptCursorKeysStay clear, plain Right gives true and
  // Shift+Right false, while plain Down gives false and Shift+Down true. With the option set, the
  // sideways keys behave like Down.
  return shift != (sideways && !(FileManagerSetup.Options & kOptCursorKeysStay));
}

// ---------------------------------------------------------------- shared pieces

String FormatCountAndSize(int32_t Width, int32_t Count, int64_t Size) {
  String s;
  // Too little room gives an empty text rather than a cut number. The size gets what the count and
  // the slash leave over: at Width 6 a count of 7 leaves 4 cells and is shown, a count of 12
  // leaves 3 and the result is empty.
  if (Width <= 5) return s;
  const std::string c = std::to_string(Count);
  const int32_t room = Width - static_cast<int32_t>(c.size()) - 1;
  if (room <= 3) return s;
  s = FormatSizeField(Size, room, nullptr, kSizePanel);
  s += "/";
  s += c;
  // The blanks around the text are added as a pair, and only when both still fit in Width.
  if (static_cast<int32_t>(s.size()) + 2 <= Width) s = " " + std::string(s.view()) + " ";
  return s;
}

// The sort mode is an index into a language text with one letter per mode; a mode past its end
// gives a blank. Reverse order is told by the capital letter, so the text needs small letters for
// the difference to show.
char SortLetter(uint8_t SortMode, bool Reverse) {
  const String letters = GetString(kSortLettersText);
  const char c = SortMode < letters.size() ? letters[SortMode] : ' ';
  return Reverse ? static_cast<char>(UpCaseChar(c)) : c;
}

// ---------------------------------------------------------------- header

TPanelHeader::TPanelHeader(const TRect& Bounds, TFilePanel* APanel) : TPanelView(Bounds), Panel(APanel) {
  EventMask = 0xFFFF;
}

void TPanelHeader::Load(TStream& S) {
  TPanelView::Load(S);
  // The panel is a neighbour in the same group, so the stream holds a reference to it and not the
  // panel itself. The reference comes after the base view's data, in the order in which Store
  // writes them.
  GetPeerViewPtr(S, Panel);
}

void TPanelHeader::Store(TStream& S) {
  TPanelView::Store(S);
  PutPeerViewPtr(S, Panel);
}

TPalette TPanelHeader::GetPalette() { return std::string_view(kHeaderPalette, sizeof kHeaderPalette); }

// Place, Draw and HandleEvent all take the text from here, which keeps the header's width, the
// painted path and the click position in step.
String TPanelHeader::DirText() const {
  if (!Panel) return {};
  // Thirteen cells of the panel's width are kept free of the path; a panel narrower than that asks
  // for a length of 0, not a negative one.
  return ShortenPath(std::max(0, Panel->Size.X - 13), Panel->Dir.view());
}

// Fits the header to the current path. True means that it was moved or hidden here, so the caller
// has no drawing left to do; false means that it stays as it is and the caller should paint. In a
// stacked window the header is left where the window put it.
bool TPanelHeader::Place() {
  if (!Panel || Placing_ || Panel->Size.X <= 0 || (Owner && PanelsSeams.Later.WindowStacked(Owner)))
    return false;
  const int32_t len = static_cast<int32_t>(DirText().size());
  // An empty path, or one that would leave no space beside it on the panel's top line, hides the
  // header.
  if (len == 0 || len >= Panel->Size.X - 2) {
    if (GetState(sfVisible)) Hide();
    return true;
  }
  if (Size.X == len + 2 && GetState(sfVisible)) return false;
  // Locate and Show can draw the view, and Draw calls Place again. The flag makes that inner call
  // return false, so that it paints instead of placing without end.
  Placing_ = true;
  // The header gets the path plus a blank on either side and sits in the row above the panel. For
  // a panel at column 1, 40 wide, and a path of 10 characters, left is 1 + 25 / 2 = 13 and the
  // header covers columns 13 to 24.
  const int32_t left = Panel->Origin.X + (Panel->Size.X - len - 5) / 2;
  TRect r(left, Panel->Origin.Y - 1, left + len + 2, Panel->Origin.Y);
  Locate(r);
  if (!GetState(sfVisible) && Panel->GetState(sfVisible)) Show();
  Placing_ = false;
  return true;
}

void TPanelHeader::Refresh() {
  if (!Place()) DrawView();
}

void TPanelHeader::Draw() {
  // When Place moved the header, the painting was already done by the Draw call nested inside it.
  if (Place()) return;
  TDrawBuffer b(Size.X);
  const bool selected = Panel && Panel->GetState(sfSelected);
  const uint8_t attr = static_cast<uint8_t>(GetColor(selected ? 1 : 2));
  MoveChar(b.Data(), ' ', attr, Size.X);
  // In a stacked window the header of the lower panel lies on the border between the two panels,
  // so the frame line is drawn first and the path is then set into it.
  if (Panel && Owner && PanelsSeams.Later.WindowStacked(Owner) && Panel->Origin.Y > Owner->Size.Y / 2) {
    const bool dragging = Owner->GetState(sfDragging);
    const bool active = Owner->GetState(sfActive);
    const uint8_t frame = static_cast<uint8_t>(Owner->GetColor(dragging ? 3 : active ? 2 : 1));
    MoveChar(b.Data(), active && !dragging ? 0xCD : kHorizontalLine, frame, Size.X);
  }
  const String text = DirText();
  const int32_t len = static_cast<int32_t>(text.size());
  // Centres the path with its two blanks. In a header that Place has fitted this is 0; in the
  // wider one of a stacked window it leaves the frame line showing on both sides.
  const int32_t at = std::max(0, (Size.X - len - 2) / 2);
  if (len > 0 && at + len + 2 <= Size.X) {
    MoveChar(b.Data() + at, ' ', attr, len + 2);
    MoveStr(b.Data() + at + 1, text.view(), attr);
  }
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TPanelHeader::HandleEvent(TEvent& Event) {
  TPanelView::HandleEvent(Event);
  if (Event.What != evMouseDown || !Panel) return;
  TPoint p;
  // Follows the mouse until the button is released. The position of the last move or repeat
  // decides, not that of the first press, so the user can still slide to the other part.
  do MakeLocal(Event.Mouse.Where, p);
  while (MouseEvent(Event, evMouseMove | evMouseAuto));
  const String text = DirText();
  const int32_t len = static_cast<int32_t>(text.size());
  const std::size_t colon = text.view().find(':');
  int32_t colonAt = 0;
  // The cell of the colon, found with the same centring as in Draw. For a header of 12 cells and a
  // path of 10 characters with the colon second, it is 0 + 1 + 1 = 2: cells 0 to 2 open the drive
  // menu, those to the right the directory menu. Without a colon, only cell 0 opens the drive
  // menu.
  if (len + 2 <= Size.X && colon != std::string_view::npos)
    colonAt = std::max(0, (Size.X - len - 2) / 2) + 1 + static_cast<int32_t>(colon);
  Message(Panel, evCommand, p.X > colonAt ? cmPanelDirMenu : cmPanelDriveMenu, nullptr);
  ClearEvent(Event);
}

// ---------------------------------------------------------------- sort indicator

TPanelSortIndicator::TPanelSortIndicator(const TRect& Bounds, TFilePanel* APanel)
    : TPanelView(Bounds), Panel(APanel) {
  EventMask = evMouseDown;
}

void TPanelSortIndicator::Load(TStream& S) {
  TPanelView::Load(S);
  GetPeerViewPtr(S, Panel);
}

void TPanelSortIndicator::Store(TStream& S) {
  TPanelView::Store(S);
  PutPeerViewPtr(S, Panel);
}

void TPanelSortIndicator::Draw() {
  TDrawBuffer b(Size.X);
  const char c = Panel ? SortLetter(Panel->SortMode, Panel->PanelOptions & kPoReverse) : ' ';
  MoveChar(b.Data(), static_cast<uint8_t>(c), static_cast<uint8_t>(GetColor(3)), Size.X);
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TPanelSortIndicator::HandleEvent(TEvent& Event) {
  TPanelView::HandleEvent(Event);
  if (Event.What != evMouseDown) return;
  // The click is used up before the command goes out, so it is already dealt with while the menu
  // runs.
  ClearEvent(Event);
  Message(Panel, evCommand, cmPanelSortMenu, nullptr);
}

// ---------------------------------------------------------------- information rows

TPanelInfoLine::TPanelInfoLine(const TRect& Bounds, TFilePanel* APanel) : TPanelView(Bounds), Panel(APanel) {
  EventMask = evMouse;
}

void TPanelInfoLine::Load(TStream& S) {
  TPanelView::Load(S);
  GetPeerViewPtr(S, Panel);
}

void TPanelInfoLine::Store(TStream& S) {
  TPanelView::Store(S);
  PutPeerViewPtr(S, Panel);
}

TPalette TPanelInfoLine::GetPalette() { return std::string_view(kInfoPalette, sizeof kInfoPalette); }

namespace {

// The packing ratio of Rec as "NN%" ("100%" for an empty record).
std::string Ratio(const TFileRec* Rec) {
  if (Rec->Size == 0) return "100%";
  return std::to_string(Percent(Rec->Size, Rec->PackedSize)) + "%";
}

// T from cell W - X (X the cells it takes, at most W - the name's M
// cells); answers X.
int32_t PutDetail(TDrawBuffer& B, int32_t W, std::string_view T, std::string_view Name, uint16_t Attr,
                  bool Pair) {
  // For text with tildes only the visible cells count.
  const int32_t len = Pair ? CStrLen(T) : static_cast<int32_t>(T.size());
  // The name at the left keeps up to as many cells as the detail is long. With W 30, a detail of
  // 25 and a name of 12, 30 < 37, so the detail gets 30 - 12 = 18 cells; with W 40 it gets its
  // full 25. If the name needs the whole row, x becomes 0 and nothing is put.
  const int32_t m = std::min<int32_t>(len, static_cast<int32_t>(Name.size()));
  int32_t x = len;
  if (W < len + m) x = W - m;
  x = std::max(0, x);
  if (x > 0) {
    if (Pair)
      MoveCStr(B.Data() + (W - x), T, Attr);
    else
      MoveStr(B.Data() + (W - x), T.substr(0, static_cast<std::size_t>(x)), static_cast<uint8_t>(Attr));
  }
  return x;
}

std::string SizeTimeText(const TFilePanel* P, const TFileRec* R) {
  std::string s;
  // A file shows its size. A directory does so only when its size has been counted and is not
  // negative, or when the panel asks for full sizes; otherwise a word for a directory or for the
  // parent entry takes its place.
  if (!R->IsDir || ((R->Flags & kFrSizeKnown) && R->Size >= 0) || (P->PanelOptions & kPoFullSizes))
    s = std::string(FormatSizeField(R->Size, 9, nullptr, kSizePanel).view());
  else
    s = std::string(GetString(R->IsUpDir ? kUpDirSizeText : kDirSizeText).view());
  const TDateTimeParts t = UnpackTime(R->WriteTime);
  String d;
  FormatShortDateTime(t.Day, t.Month, t.Year, t.Hour, t.Min, d);
  return s.empty() ? " " + std::string(d.view()) : " " + s + " " + std::string(d.view());
}

std::string PackedText(const TFileRec* R) {
  return " " + std::string(FormatSizeField(R->PackedSize, 9, nullptr, kSizePanel).view()) + " / " + Ratio(R);
}

// Blanks and tabs cut from the start.
std::string TrimmedLeft(std::string_view S) {
  const std::size_t at = S.find_first_not_of(" \t");
  return at == std::string_view::npos ? std::string() : std::string(S.substr(at));
}

// The quick-search row: the label and the typed text ("~" doubled), its
// end only when it does not fit.
std::string SearchRowText(const TFilePanel* P, int32_t W) {
  std::string_view typed = P->SearchMask.Mask.view();
  // The last character of the mask is not shown in the row.
  if (!typed.empty()) typed.remove_suffix(1);
  std::string s;
  for (char c : typed) {
    s.push_back(c);
    if (c == '~') s.push_back('~');
  }
  const std::string label(GetString(kSearchText).view());
  if (s.empty()) return label;
  if (CStrLen(label + "~" + s + "~") <= W) return label + "~" + s + "~";
  std::string tail = s;
  // One cell is set aside for the marker. With W 20 and a label of 8 cells, 11 remain, so of 15
  // typed characters the last 11 stay and the row is exactly full.
  const int32_t room = W - CStrLen(label) - 1;
  while (!tail.empty() && CStrLen("~" + tail + "~") > room) {
    // A doubled tilde at the front goes as a whole. Half of one would act as a highlight switch
    // and turn the colours of the rest around.
    tail.erase(0, tail.size() >= 2 && tail[0] == '~' && tail[1] == '~' ? 2 : 1);
  }
  return label + static_cast<char>(kLeftMarker) + "~" + tail + "~";
}

}  // namespace

void TPanelInfoLine::Draw() { DrawRows(true, -1, nullptr); }

// Runs the same layout code as Draw without writing to the screen, so the text matches what the
// row shows. A row that is switched off, or a panel that is hidden or locked, gives an empty
// string.
std::string TPanelInfoLine::RowText(int32_t Row) {
  std::string t;
  DrawRows(false, Row, &t);
  return t;
}

// Builds the rows from top to bottom in one buffer. Write sends them to the screen; Out receives
// the characters of row WantRow. The panel's help context is adjusted in either case.
void TPanelInfoLine::DrawRows(bool Write, int32_t WantRow, std::string* Out) {
  TFilePanel* p = Panel;
  if (!p || p->UpdateLock > 0 || !p->GetState(sfVisible)) return;
  // Undoes the help context set for the search row; putSearch sets it again below if that row is
  // still shown. This is how the panel gets its own context back after a search. Zero means that
  // nothing is saved.
  if (SavedHelpCtx) {
    p->HelpCtx = static_cast<uint16_t>(SavedHelpCtx);
    SavedHelpCtx = 0;
  }
  TDrive* drive = p->Drive;
  const int32_t kind = p->DriveKind();
  const int32_t W = p->Size.X;
  if (W <= 0) return;
  TFileRec* rec = p->CurrentRec();
  const uint16_t opt = p->PanelOptions;
  const uint8_t attr1 = static_cast<uint8_t>(GetColor(1));
  const bool row1On = (FileManagerSetup.Show & kShowExtraRow) != 0;
  const bool row4Shown = (opt & kPoFreeRow) && !(opt & kPoFreeOnDriveLine);
  const bool search = p->SearchActive != 0;
  // Tells which row gives way to the search text, depending on the rows that are switched on. The
  // index is the row's number, so element 0 is a filler. Row 4 takes the search text whenever it
  // is shown; without it, the line under the list is used if it is on and a name row exists.
  const bool searchRow[5] = {false, search && (opt & (kPoNameRow | kPoLongNameRow)) && !row4Shown,
                             search && !(opt & kPoLongNameRow) && !row4Shown && !row1On,
                             search && !row1On && ((opt & kPoNameRow) || !row4Shown), search};
  const bool listed = kind == kDriveKindFind || kind == kDriveKindTemp;
  const bool freeLine = (opt & kPoFreeRow) && !(opt & kPoFreeOnDriveLine);
  // One cell more than is drawn, because the name rows also write a blank to cell W.
  TDrawBuffer b(W + 1);
  int32_t y = 0;
  const auto putSearch = [&] {
    const std::string t = SearchRowText(p, W);
    MoveCStr(b.Data(), t, Pair(*this, 2, 3));
    // The old context is saved only on the first change. Saving again when two rows show the
    // search would store the search context itself, and the panel's own would be lost.
    if (p->HelpCtx != kSearchHelpCtx) {
      SavedHelpCtx = p->HelpCtx;
      p->HelpCtx = kSearchHelpCtx;
    }
  };
  // Row is the fixed number from 1 to 4, y the line on the screen: hidden rows do not call this,
  // so the shown ones close up. The copy for Out takes the low byte of a cell, the character
  // without its colour.
  const auto emit = [&](int32_t Row) {
    if (Write) WriteLine(0, y, W, 1, b.Data());
    if (Out && Row == WantRow) {
      Out->clear();
      for (int32_t i = 0; i < W; ++i) Out->push_back(static_cast<char>(b[i] & 0xFF));
    }
    ++y;
  };

  // Row 1: the line under the list with the columns' ends, the counts,
  // the selection and the attribute marks.
  if (row1On) {
    const uint8_t line = static_cast<uint8_t>(p->GetColor(2));
    MoveChar(b.Data(), kHorizontalLine, line, W);
    const TDrawCell junction = static_cast<TDrawCell>(kJunction | (line << 8));
    // At least 1, since with a width of 0 the loop below would not advance.
    const int32_t iw = std::max<int32_t>(1, p->ItemWidth);
    // Walks the columns to put a junction under each divider. Columns scrolled out on the left
    // only reduce skip. With W 40, columns of 15 and a shift of 20, the first column is passed
    // over, 5 cells of the second are hidden, and the junctions land in cells 9 and 24.
    int32_t skip = p->HorzShift, x = 0;
    while (x < W) {
      if (skip < iw) {
        if (drive) drive->ColorColumnDividers(b, x, W - x - skip, junction, junction, skip, drive->Layout);
        x += iw - skip;
        if (x > 0 && x < W) b[x - 1] = junction;
        skip = 0;
      } else {
        skip -= iw;
      }
    }
    // The last cell goes back to a plain line, since no column follows it.
    if ((b[W - 1] & 0xFF) == kJunction) b[W - 1] = static_cast<TDrawCell>(kHorizontalLine | (line << 8));
    int32_t cs = 0;
    if (opt & kPoCountRow) {
      // The nine cells at the left end are kept for the attribute marks when these are on.
      const int32_t r = (opt & kPoAttrMarks) ? 9 : 0;
      const String t = FormatCountAndSize(W - r - 1, p->FileCount, p->TotalSize);
      cs = CStrLen(t.view());
      if (W - cs - 1 >= 0) MoveCStr(b.Data() + (W - cs - 1), t.view(), Pair(*this, 5, 3));
    }
    if (searchRow[1]) {
      putSearch();
    } else {
      const String ss = FormatCountAndSize(W / 2 - 1, p->SelCount, p->SelSize);
      const int32_t sl = static_cast<int32_t>(ss.size());
      int32_t at = 1;
      // Centres the selection between the marks and the counts. With W 60, counts of 15 and a
      // selection of 12, 36 cells are free and it starts at 9 + 24 / 2 = 21. If it does not fit
      // there, at stays 1, the selection takes the place of the marks, and the test below leaves
      // the marks out.
      if ((opt & kPoAttrMarks) && sl < W - 9 - cs) at = 9 + (W - 9 - cs - sl) / 2;
      if ((opt & kPoSelectionText) && p->SelCount != 0 && at + sl <= W)
        MoveCStr(b.Data() + at, ss.view(), Pair(*this, 2, 3));
      if ((opt & kPoAttrMarks) && !(at == 1 && p->SelCount != 0) && rec && drive) {
        const std::string a = drive->AttrText(rec);
        // The brackets take cell 1 and the cell after the last letter, size + 2, so a row needs
        // size + 3 cells.
        if (!a.empty() && static_cast<int32_t>(a.size()) + 3 <= W) {
          static constexpr struct {
            char Letter;
            uint32_t Bit;
          } kBits[] = {{'R', 0x1},     {'H', 0x2},     {'S', 0x4},     {'W', 0x8},     {'D', 0x10},
                       {'A', 0x20},    {'N', 0x80},    {'T', 0x100},   {'$', 0x200},   {'L', 0x400},
                       {'C', 0x800},   {'O', 0x1000},  {'I', 0x2000},  {'E', 0x4000},  {'G', 0x8000},
                       {'V', 0x10000}, {'X', 0x20000}, {'P', 0x80000}, {'U', 0x100000}};
          b[1] = static_cast<TDrawCell>('<' | (line << 8));
          b[static_cast<int32_t>(a.size()) + 2] = static_cast<TDrawCell>('>' | (line << 8));
          for (std::size_t i = 0; i < a.size(); ++i) {
            // A letter whose bit is part of the panel's attribute filter gets the filter colour,
            // so the row shows which marks are being filtered on. Letters that are not in the
            // table keep the ordinary colour.
            bool inFilter = false;
            for (const auto& k : kBits)
              if (k.Letter == a[i] && (static_cast<uint32_t>(p->Mask.FilterAttr) & k.Bit)) inFilter = true;
            b[static_cast<int32_t>(i) + 2] = static_cast<TDrawCell>(
                static_cast<uint8_t>(a[i]) | ((GetColor(inFilter ? 9 : 8) & 0xFF) << 8));
          }
        }
      }
    }
    emit(1);
  }

  // Row 2: the current name and its size and time.
  if (opt & kPoNameRow) {
    MoveChar(b.Data(), ' ', attr1, W);
    if (searchRow[2]) {
      putSearch();
    } else if (rec && drive) {
      // The name goes in first and the detail is put over its right end; PutDetail leaves room for
      // the start of the name.
      drive->PutName(rec, b, attr1);
      MoveChar(b.Data() + W, ' ', attr1, 1);
      if (opt & kPoDetail) PutDetail(b, W, SizeTimeText(p, rec), rec->NameText(), attr1, false);
    }
    emit(2);
  }

  // Row 3: the long name (or the note that long names are off).
  if (opt & kPoLongNameRow) {
    MoveChar(b.Data(), ' ', attr1, W);
    // In an archive the packed size and ratio share this row when row 2 already shows size and
    // time and there is no row 4 to hold them.
    const bool packedHere = kind == kDriveKindArchive && (opt & kPoNameRow) && (opt & kPoDetail) && !freeLine;
    if (searchRow[3]) {
      putSearch();
    } else if (LongFileNames.MainOpts & kLongNameForm) {
      if (rec && drive) {
        int32_t x = 0;
        // With row 2 switched off, this row has to show the size and time itself.
        if (!(opt & kPoNameRow) && (opt & kPoDetail))
          x = PutDetail(b, W, SizeTimeText(p, rec), rec->NameText(), attr1, false);
        else if (packedHere)
          x = PutDetail(b, W, PackedText(rec), rec->NameText(), Pair(*this, 4, 3), true);
        String name;
        if (rec->Name) drive->GetDisplayName(rec, name);
        std::string t(name.view());
        // In search results and temporary panels the directory goes before the name, unless row 4
        // shows it.
        if (listed && !freeLine) t = TrimmedLeft(rec->DirText()) + t;
        const int32_t room = W - x;
        if (static_cast<int32_t>(t.size()) > room && room > 0) {
          // By default the end of a long name stays visible. With 10 cells for 14 characters, the
          // last 10 are kept and the first of these becomes the marker, so 9 can be read. With
          // kPoNameFromStart the beginning is kept instead and the marker goes last.
          if (!(opt & kPoNameFromStart)) {
            t = t.substr(t.size() - static_cast<std::size_t>(room));
            t[0] = static_cast<char>(kLeftMarker);
          } else {
            t.resize(static_cast<std::size_t>(room));
            t.back() = static_cast<char>(kRightMarker);
          }
        }
        if (room > 0) MoveStr(b.Data(), t, attr1);
      }
    } else if (!(opt & kPoNameRow)) {
      // With long names off and no row 2, this row does what row 2 would have done.
      if (rec && drive) {
        drive->PutName(rec, b, attr1);
        MoveChar(b.Data() + W, ' ', attr1, 1);
        if (opt & kPoDetail) PutDetail(b, W, SizeTimeText(p, rec), rec->NameText(), attr1, false);
      }
    } else {
      int32_t x = 0;
      if (packedHere && rec) x = PutDetail(b, W, PackedText(rec), rec->NameText(), Pair(*this, 4, 3), true);
      const String note = GetString(kNoLongNamesText);
      const int32_t nw = CStrLen(note.view());
      // The note is shown only if it fits beside the packed sizes, centred in the space to their
      // left: with W 60, a note of 20 and packed sizes of 20, it starts at cell 10.
      if (nw < W - x) {
        MoveCStr(b.Data() + (W - nw - x) / 2, note.view(), Pair(*this, 1, 3));
        if (x > 0 && rec) PutDetail(b, W, PackedText(rec), rec->NameText(), Pair(*this, 4, 3), true);
      }
    }
    emit(3);
  }

  // Row 4: the free space (the directory of a listed record, the packed
  // sizes in an archive).
  if (freeLine) {
    MoveChar(b.Data(), ' ', attr1, W);
    if (searchRow[4]) {
      putSearch();
    } else if (listed) {
      if (rec) {
        std::string t = TrimmedLeft(rec->DirText());
        if (static_cast<int32_t>(t.size()) > W) {
          // The end of the path is kept, and the free space is left out altogether.
          t = static_cast<char>(kLeftMarker) + t.substr(t.size() - static_cast<std::size_t>(W - 1));
          MoveStr(b.Data(), t, attr1);
        } else {
          const std::string f(FormatSize9(PathDiskFree(t)).view());
          std::string bt = std::string(GetString(kFreeColumnText).view()) + ":~" + f + "~";
          const int32_t tl = static_cast<int32_t>(t.size());
          // The subtracted 2 is for the tildes, which take no cell. With W 40, a path of 30 and a
          // labelled size of 14 cells, 44 does not fit and the label is dropped; a bare size of 9
          // makes 39 and is shown. If that is still too wide, the path stands alone.
          if (tl + static_cast<int32_t>(bt.size()) - 2 > W) bt = "~" + f + "~";
          if (tl + static_cast<int32_t>(bt.size()) - 2 <= W)
            MoveCStr(b.Data() + std::max(0, W - static_cast<int32_t>(bt.size()) + 2), bt, Pair(*this, 6, 7));
          MoveStr(b.Data(), t, attr1);
        }
      }
    } else if (kind == kDriveKindArchive) {
      if (rec) {
        std::string ratio = Ratio(rec);
        // Ratios of two digits are padded to the width of "100%", so the word before them does not
        // shift from record to record.
        if (ratio.size() < 4) ratio = " " + ratio;
        const std::string r = std::string(GetString(kRatioText).view()) + " " + ratio;
        const std::string l = std::string(GetString(kPackedText).view()) + " ";
        const int32_t room = W - CStrLen(l) - CStrLen(r) - 2;
        std::string v;
        // A directory shows its full and its packed size, each formatted for half the room; a file
        // shows the packed size alone.
        if (rec->Attr & kFaDirectory)
          v = std::string(FormatSizeField(rec->Size, room / 2, nullptr, kSizePanel).view()) + "/" +
              std::string(FormatSizeField(rec->PackedSize, room / 2, nullptr, kSizePanel).view());
        else
          v = std::string(FormatSizeField(rec->PackedSize, room, nullptr, kSizePanel).view());
        const uint16_t pair = Pair(*this, 4, 3);
        MoveCStr(b.Data(), l + v, pair);
        if (W - CStrLen(r) >= 0) MoveCStr(b.Data() + (W - CStrLen(r)), r, pair);
      }
    } else {
      std::string t;
      const std::string_view dir = p->Dir.view();
      if (kind == kDriveKindTape) {
        t = std::string(p->FreeText.view());
      } else {
        std::string root;
        if (!dir.empty() && dir[0] == '\\') {
          std::size_t at = 0;
          for (int n = 0; n < 4 && at != std::string_view::npos; ++n) at = dir.find('\\', n ? at + 1 : 0);
          root = std::string(at == std::string_view::npos ? dir : dir.substr(0, at + 1));
        } else {
          // For a path with a drive, the root is its first two characters in capitals: c:\work
          // gives C:.
          root = std::string(dir.substr(0, 2));
          for (char& c : root) c = static_cast<char>(UpCaseChar(c));
        }
        const std::string free(p->FreeText.view());
        t = "~" + free +
            std::string(
                GetString(!dir.empty() && dir[0] == '\\' ? kFreeOnShareText : kFreeOnDriveText).view()) +
            root;
        // A text too wide for the row is replaced by a shorter wording with the same free space
        // and root.
        if (static_cast<int32_t>(t.size()) - 3 > W)
          t = "~" + free + std::string(GetString(kFreeShortText).view()) + root;
      }
      MoveCStr(b.Data() + std::max(0, (W - CStrLen(t)) / 2), t, Pair(*this, 6, 7));
    }
    emit(4);
  }
}

void TPanelInfoLine::HandleEvent(TEvent& Event) {
  TPanelView::HandleEvent(Event);
  TFilePanel* p = Panel;
  if (!(Event.What & (evMouseDown | evMouseAuto)) || !p || !p->Files || p->Files->Count == 0) return;
  TPoint at;
  MakeLocal(Event.Mouse.Where, at);
  // Only when the extra row is on is the top row the line under the list; otherwise a click there
  // is treated like one on the other rows.
  const bool topIsLine = (FileManagerSetup.Show & kShowExtraRow) != 0;
  const int32_t kind = p->DriveKind();
  if (at.Y == 0 && topIsLine) {
    // The marks are drawn from cell 2 on, so a click in cells 2 to 7 opens the attribute filter,
    // for the kinds of panel listed here.
    if (at.X >= 2 && at.X <= 7 && (p->PanelOptions & kPoAttrMarks) &&
        (kind == kDriveKindDisk || kind == kDriveKindFind || kind == kDriveKindTemp)) {
      Message(p, evCommand, cmPanelAttrFilter, nullptr);
    } else if (p->GetState(sfActive | sfSelected)) {
      if (Event.What == evMouseDown && (Event.Mouse.Buttons & mbRightButton)) {
        // A right-button drag sets one value for the records it passes: the opposite of what the
        // current record has now. RightDrag stays 1 until the button is released, and the Ins key
        // handles the first record.
        p->RightDrag = 1;
        const TFileRec* r = p->CurrentRec();
        p->DragValue = r && r->Selected ? 0 : 1;
        TEvent k;
        k.What = evKeyDown;
        k.Key.KeyCode = os::kbIns;
        p->HandleEvent(k);
      }
      // While the button is held, each timed repeat sends a Down key to the window, so the list
      // moves on at the repeat rate. Mouse moves are skipped, or the speed would depend on the
      // hand.
      while (MouseEvent(Event, evMouseAuto | evMouseMove)) {
        if (Event.What != evMouseAuto || !p->Owner) continue;
        TEvent k;
        k.What = evKeyDown;
        k.Key.KeyCode = os::kbDown;
        p->Owner->HandleEvent(k);
      }
      p->RightDrag = 0;
    }
    ClearEvent(Event);
    return;
  }
  // A press on another row goes to DragFiles; repeats are just used up, so holding the button does
  // not start it again.
  if (Event.What == evMouseDown) {
    PanelsSeams.Later.DragFiles(p);
    AppMessage(evCommand, cmActiveDirChanged, nullptr);
  }
  ClearEvent(Event);
}

// ---------------------------------------------------------------- drive line

TPanelDriveLine::TPanelDriveLine(const TRect& Bounds, TFilePanel* APanel)
    : TPanelView(Bounds), Panel(APanel) {
  // Broadcasts are needed as well as the mouse: a change of drives and files dropped on a letter
  // both arrive that way.
  EventMask = evMouse | evBroadcast;
  RebuildDrives();
}

void TPanelDriveLine::Load(TStream& S) {
  TPanelView::Load(S);
  GetPeerViewPtr(S, Panel);
  // The letters are not in the stream. They come from the drive map as it is at load time, which
  // may differ from when the view was stored.
  RebuildDrives();
}

void TPanelDriveLine::Store(TStream& S) {
  TPanelView::Store(S);
  PutPeerViewPtr(S, Panel);
}

TPalette TPanelDriveLine::GetPalette() { return std::string_view(kDrivePalette, sizeof kDrivePalette); }

// Collects the letters in the order of the drive map, at most 29, passing over entries without a
// letter and those flagged to stay off the line. Without a drive map the list is empty.
void TPanelDriveLine::RebuildDrives() {
  Drives.clear();
  if (!DriveMap || !DriveMap->Drives) return;
  for (int32_t i = 0; i < DriveMap->Drives->Count && Drives.size() < 29; ++i)
    if (const TDriveRec* d = DriveMap->Drives->Drive(i); d && d->Letter && !(d->TypeFlags & kDriveNotOnDriveLine))
      Drives += d->Letter;
}

namespace {

// The colour of a letter by its drive's kind.
uint8_t LetterColor(char Letter) {
  // The answer is a position in the drive line's palette and not an attribute: kind 5 gives 6,
  // which is entry 26 of the window's palette. Without a drive map, letters count as the kind
  // kDriveOther.
  if (Letter == '*') return 7;
  const int32_t k = DriveMap ? DriveMap->DriveKind(Letter) : kDriveOther;
  switch (k) {
    case 0:
      return 1;
    case 1:
    case 2:
    case 7:
    case 9:
    case 10:
    case 11:
      return 4;
    case 4:
    case 6:
      return 5;
    case 5:
      return 6;
    case 12:
    case 13:
    case 14:
      return 7;
    default:
      return 8;
  }
}

}  // namespace

void TPanelDriveLine::Draw() {
  TFilePanel* p = Panel;
  const int32_t W = Size.X;
  TDrawBuffer b(W + 1);
  const bool letters = (FileManagerSetup.Show & kShowLetters) != 0;
  const int32_t n = letters ? static_cast<int32_t>(Drives.size()) : 0;
  const char cur = p && p->Drive ? p->Drive->GetDriveLetter() : '\0';
  const std::size_t found =
      cur ? Drives.view().find(static_cast<char>(UpCaseChar(cur))) : std::string_view::npos;
  // Counts from 1; 0 means that the panel's drive is not among the letters.
  const int32_t curIndex = found == std::string_view::npos ? 0 : static_cast<int32_t>(found) + 1;
  FreeShown = 0;

  // The right-hand text: the mask of the filter, else the free space; the
  // attribute filter behind either.
  std::string m;
  uint8_t high = 10;
  const uint16_t opt = p ? p->PanelOptions : 0;
  const std::string_view mask = p ? p->Mask.FilterMask.view() : std::string_view();
  // A mask containing "*.*" is left out as it hides nothing, unless it also has a minus sign.
  if (!mask.empty() && (FileManagerSetup.Show & kShowMask) &&
      (mask.find("*.*") == std::string_view::npos || mask.find('-') != std::string_view::npos)) {
    m = std::string(mask);
    // Shortens the mask for display: "*.cpp;*.h" becomes "<cpp;h>". The panel's own mask is not
    // touched, since m is a copy.
    for (std::size_t at; (at = m.find("*.")) != std::string::npos;) m.erase(at, 2);
    std::erase(m, ' ');
    if (!m.empty() && m[0] == ';') m.erase(0, 1);
    // The letters have priority over the mask, which loses characters at its start. With 10
    // letters, a mask of 12 and W 25, over is 4, so the last 8 characters remain behind a marker.
    const int32_t over = n + static_cast<int32_t>(m.size()) + 7 - W;
    if (over > 0) {
      m.erase(0, std::min<std::size_t>(m.size(), static_cast<std::size_t>(over)));
      if (m.size() > 1) m = static_cast<char>(kLeftMarker) + m;
    }
    m = m.size() > 1 ? "<" + m + ">" : std::string();
  } else if ((opt & kPoFreeOnDriveLine) && (opt & kPoFreeRow)) {
    FreeShown = 1;
    m = " " + std::string(p->FreeText.view()) + " ";
    if (CStrLen(p->FreeText.view()) + 2 > W) m.clear();
    high = 7;
  }
  std::string t;
  if (p && p->Mask.FilterAttr != 0 && (FileManagerSetup.Show & kShowMask) && p->Drive) {
    // A made-up record that carries only the filter's attributes lets the drive spell them in its
    // own letters; the dashes for unset ones are then removed.
    TFileRec probe;
    probe.Attr = static_cast<uint16_t>(p->Mask.FilterAttr);
    std::string a = p->Drive->AttrText(&probe);
    std::erase(a, '-');
    a = "{" + a + "}";
    // When both do not fit, the attribute filter is kept and the mask or free space is dropped.
    t = m.size() + a.size() > static_cast<std::size_t>(W) ? a : m.empty() ? a : "~" + m + "~" + a;
  } else if (!m.empty()) {
    t = "~" + m + "~";
  }

  // The letters, cut to what fits around the current one.
  std::string ls;
  if (n > 0) {
    const int32_t l = CStrLen(t);
    const std::string_view all = Drives.view();
    // With blanks the letters take 2n + 1 cells plus two brackets, without them n + 2. For 26
    // letters beside a text of 10 cells, W 65 is enough for the wide form and W 38 for the tight
    // one; below that only a part is shown.
    if (2 * n + l + 3 <= W) {
      for (char c : all) (ls += ' ') += c;
      ls += ' ';
    } else if (n + l + 2 <= W) {
      ls = std::string(all);
    } else {
      const int32_t room = W - l - 3;
      if (room > 0) {
        // Shows the start or the end of the list, whichever keeps the current letter in sight;
        // LetterScroll decides when both would. With 26 letters and room for 17, letter 12 is in
        // both parts, so a click on the right marker switches to the end; letter 3 is only in the
        // first part, and the click changes nothing.
        if (curIndex <= room && !(LetterScroll == 1 && n - curIndex < room)) {
          ls = std::string(all.substr(0, static_cast<std::size_t>(room))) + static_cast<char>(kRightMarker);
          LetterScroll = -1;
        } else if (n - curIndex < room) {
          ls = static_cast<char>(kLeftMarker) + std::string(all.substr(static_cast<std::size_t>(n - room)));
          LetterScroll = 1;
        }
      }
    }
    if (!ls.empty()) ls = "[" + ls + "]";
  }
  // Kept for HandleEvent, where character i of this string is what the user sees in cell i.
  ShownLetters = ls;

  const bool dragging = Owner && Owner->GetState(sfDragging);
  const bool active = Owner && Owner->GetState(sfActive);
  const uint8_t frame = static_cast<uint8_t>(GetColor(dragging ? 14 : active ? 13 : 12));
  MoveChar(b.Data(), active && !dragging ? 0xCD : kHorizontalLine, frame, W);
  if (!t.empty()) MoveCStr(b.Data() + std::max(0, W - CStrLen(t)), t, Pair(*this, 9, high));
  // The letters go in after the right-hand text, so they win where the two meet.
  if (letters && !ls.empty()) {
    const uint8_t plain = static_cast<uint8_t>(GetColor(2));
    MoveStr(b.Data(),
            ls.substr(0, static_cast<std::size_t>(std::min<int32_t>(W, static_cast<int32_t>(ls.size())))),
            plain);
    bool marked = false;
    for (std::size_t i = 1; i + 1 < ls.size() && static_cast<int32_t>(i) < W; ++i) {
      const char c = ls[i];
      if (c == ' ' || c == static_cast<char>(kLeftMarker) || c == static_cast<char>(kRightMarker)) continue;
      uint8_t a = static_cast<uint8_t>(GetColor(LetterColor(c)));
      if (a == 0) a = plain;
      // The current drive is marked once, at the first match. The brackets lie outside the loop
      // and keep the plain colour.
      if (!marked && cur && c == UpCaseChar(cur)) {
        a = static_cast<uint8_t>(GetColor(3));
        marked = true;
      }
      b[static_cast<int32_t>(i)] = static_cast<TDrawCell>(static_cast<uint8_t>(c) | (a << 8));
    }
  }
  WriteLine(0, 0, W, Size.Y, b.Data());
}

void TPanelDriveLine::HandleEvent(TEvent& Event) {
  TPanelView::HandleEvent(Event);
  TFilePanel* p = Panel;
  if (Event.What == evBroadcast && Event.Message.Command == cmDrivesChanged) {
    RebuildDrives();
    DrawView();
    return;
  }
  if (!(FileManagerSetup.Show & kShowLetters) || !p) return;
  // Answers the character shown in the cell under a screen position, brackets, blanks and markers
  // included, or 0 outside the line.
  const auto letterAt = [&](TPoint Where) -> char {
    TPoint l;
    MakeLocal(Where, l);
    if (l.Y != 0 || l.X < 0 || l.X >= static_cast<int32_t>(ShownLetters.size())) return '\0';
    return ShownLetters[static_cast<std::size_t>(l.X)];
  };
  const auto dirOf = [](char Letter) {
    String d;
    LfnGetDir(DriveNumberOf(Letter), d);
    return d;
  };
  if (Event.What == evBroadcast && Event.Message.Command == cmFilesDropped && Event.Message.InfoPtr) {
    const char c = letterAt(MouseWhere);
    // Only a drive letter can be a drop target. On anything else the event is left uncleared.
    if (!c || c == '[' || c == ']' || c == ' ' || c == static_cast<char>(kLeftMarker) ||
        c == static_cast<char>(kRightMarker) || c == '*')
      return;
    // The pointer is taken out before ClearEvent empties the event.
    const auto* drop = static_cast<const TTrashDrop*>(Event.Message.InfoPtr);
    ClearEvent(Event);
    // The target is the current directory of that drive. It is kept in a member, and its address
    // goes back to the source of the drop. DropSkipsDialog holds just for the length of this
    // message and must be 0 again afterwards.
    DropTargetDir = dirOf(c);
    DropSkipsDialog = (MiscSetup.ConfirmOptions & kConfirmDropDialog) ? 0 : 1;
    Message(drop->Source, evBroadcast, cmDropTarget, &DropTargetDir);
    DropSkipsDialog = 0;
    return;
  }
  if (Event.What != evMouseDown) return;
  const char c = letterAt(Event.Mouse.Where);
  ClearEvent(Event);
  if (!c || c == ' ') return;
  if (c == static_cast<char>(kRightMarker)) {
    // This is a wish: Draw follows it only if the current letter stays visible, and then stores
    // the side that it really showed.
    LetterScroll = 1;
    DrawView();
  } else if (c == static_cast<char>(kLeftMarker)) {
    LetterScroll = -1;
    DrawView();
  } else if (c == '[') {
    Message(Owner, evCommand, cmToggleLeft, nullptr);
  } else if (c == ']') {
    Message(Owner, evCommand, cmToggleRight, nullptr);
  } else if (c == '*') {
    String temp = "TEMP:";
    Message(p, evCommand, cmPanelGoDir, &temp);
  } else if (Event.Mouse.Buttons & mbRightButton) {
    PanelsSeams.Later.DriveContextMenu(p, c);
  } else if (Event.Mouse.Double) {
    // A double click sends the drive's directory, with a backslash at its end, under a different
    // command than a single click.
    String d = dirOf(c);
    AddBackslash(d);
    Message(p, evCommand, cmPanelPassiveDir, &d);
  } else {
    String d = dirOf(c);
    Message(p, evCommand, cmPanelGoDir, &d);
  }
}

// ---------------------------------------------------------------- divider

TPanelDivider::TPanelDivider(const TRect& Bounds, int32_t ATotal) : TPanelView(Bounds) {
  EventMask = 0xFFFF;
  // Positions count from 1, so a bar at column 39 has Pos 40; the drag code in HandleEvent adds
  // the same 1.
  Pos = Bounds.A.X + 1;
  Total = ATotal;
  SavedPos = 0;
  SavedTotal = 1;
}

void TPanelDivider::Load(TStream& S) {
  TPanelView::Load(S);
  for (int32_t* f : {&Pos, &Total, &SavedPos, &SavedTotal, &VPos, &VTotal, &Extra1, &Extra2})
    *f = S.ReadNum<int32_t>();
}

void TPanelDivider::Store(TStream& S) {
  TPanelView::Store(S);
  for (int32_t f : {Pos, Total, SavedPos, SavedTotal, VPos, VTotal, Extra1, SavedTotal})
    S.WriteNum<int32_t>(f);
}

bool TPanelDivider::Stacked() const { return Owner && PanelsSeams.Later.WindowStacked(Owner); }

void TPanelDivider::Relayout() {
  // The bounds do not change; the call is made for its effect, having the window place its views
  // again from the new position.
  if (Owner) Owner->ChangeBounds(Owner->GetBounds());
}

void TPanelDivider::Draw() {
  const bool dragging = Owner && Owner->GetState(sfDragging);
  const bool active = Owner && Owner->GetState(sfActive);
  const uint8_t attr = static_cast<uint8_t>(GetColor(dragging ? 3 : active ? 2 : 1));
  const bool dbl = active && !dragging;
  // An active window has a double frame and the others a single one. The end pieces are chosen to
  // join the frame's top and bottom lines.
  const uint8_t top = dbl ? 0xCB : 0xC2, bottom = dbl ? 0xCA : 0xC1, line = dbl ? 0xBA : 0xB3;
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    const uint8_t c = y == 0 ? top : y == Size.Y - 1 ? bottom : line;
    MoveChar(b.Data(), c, attr, Size.X);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TPanelDivider::HandleEvent(TEvent& Event) {
  TPanelView::HandleEvent(Event);
  // A new screen size puts the bar back in the middle, in the direction in which the window is
  // split now. The event is not cleared, so that other views receive it too.
  if (Event.What == evBroadcast && Event.Message.Command == cmScreenChanged && Event.Message.InfoPtr) {
    const auto* r = static_cast<const TRect*>(Event.Message.InfoPtr);
    if (Stacked()) {
      VTotal = r->B.Y - r->A.Y;
      VPos = VTotal / 2;
    } else {
      Total = r->B.X - r->A.X;
      Pos = Total / 2;
    }
    return;
  }
  if (Event.What != evMouseDown || !Owner) return;
  const bool stacked = Stacked();
  if (Event.Mouse.Double) {
    if (stacked) {
      VTotal = Owner->Size.Y;
      VPos = VTotal / 2;
    } else {
      Total = Owner->Size.X;
      Pos = Total / 2;
    }
    Relayout();
    ClearEvent(Event);
    return;
  }
  TPoint start;
  Owner->MakeLocal(Event.Mouse.Where, start);
  // The distance between the pointer and the bar's edge, taken off again during the drag so that
  // the bar does not jump when it is first moved.
  const int32_t grab = stacked ? start.Y - Origin.Y : start.X - Origin.X;
  while (MouseEvent(Event, evMouseMove)) {
    TPoint m;
    Owner->MakeLocal(Event.Mouse.Where, m);
    if (stacked) {
      // Outside these limits the bar stays where it was. In a window 80 wide the pointer counts
      // from 2 to 77, which keeps the bar off the frame.
      if (m.Y > 1 && m.Y < Owner->Size.Y - 2) {
        VPos = m.Y - grab + 1;
        VTotal = Owner->Size.Y;
        Relayout();
      }
    } else if (m.X > 1 && m.X < Owner->Size.X - 2) {
      // Position and total are set together, since the one has a meaning only against the other. A
      // bar gripped at its edge and dragged to column 50 gets Pos 51.
      Pos = m.X - grab + 1;
      Total = Owner->Size.X;
      Relayout();
    }
  }
  ClearEvent(Event);
}

}  // namespace qor

/*
 * Turns keys, mouse actions and menu choices into moves over one laid-out help page, and draws
 * that page with its spans, links and marked block. HandleEvent maps keys to commands; cursor
 * moves meet in SetCursor, which scrolls, extends the block under Shift, derives the selected link
 * from the cursor's place and ends a running search. A topic passes from Fetch or ShowIndex
 * through Go, which records the page being left, to SetTopic, which replaces the page and rebuilds
 * what hangs on it. Page and IndexPage may be the same object, which matters wherever either is
 * freed.
 */
#include "help/viewer/helpviewer.h"

#include <algorithm>
#include <cmath>

#include "core/arrays.h"
#include "core/memory.h"
#include "core/strings.h"
#include "help/kinds/catalog.h"
#include "panels/clipboard.h"
#include "platform/keycodes.h"
#include "ui/menus/menus.h"
#include "ui/menus/popups.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

using os::KeyCodeOf;
using os::PcKey;

namespace {

// Draw asks for these as colours 1 to 4: text, link, selected link and block.
constexpr char kViewerPalette[] = "\x06\x07\x08\x09";
constexpr int32_t kLastColumn = 255;
constexpr int32_t kTabSize = 8;

// Works by exclusion: besides letters and digits, the underscore, the backquote, the bar, control
// characters and the bytes 0x80 to 0xFE count as parts of a word.
bool IsWordChar(char C) {
  const auto c = static_cast<uint8_t>(C);
  if (c == 0x00 || c == 0xFF || c == 0x7B || c == 0x7D || c == 0x7E) return false;
  return !((c >= 0x20 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5E));
}

// P lies in the rectangle A-B: on one line between the columns, or in the
// run of lines from A to B.
bool InRect(TPoint P, TPoint A, TPoint B) {
  if (A.Y == B.Y) return P.Y == A.Y && P.X >= A.X && P.X <= B.X;
  return (P.Y == A.Y && P.X >= A.X) || (P.Y > A.Y && P.Y < B.Y) || (P.Y == B.Y && P.X <= B.X);
}

TPoint Smaller(TPoint A, TPoint B) { return A.Greater(B) ? B : A; }
TPoint Larger(TPoint A, TPoint B) { return A.Greater(B) ? A : B; }

int32_t TrimmedLength(std::string_view S) {
  while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
  return static_cast<int32_t>(S.size());
}

struct TKeyCommand {
  uint32_t Key;
  uint32_t Command;
};
constexpr uint32_t kShiftCtrl = os::kModShift | os::kModCtrl;
// The Shift variants share the command of the plain key. Whether the block is extended is decided
// by KeyShift_, not by the command.
const TKeyCommand kKeyCommands[] = {
    {os::kbLeft, cmHelpCursorLeft},
    {os::kbShiftLeft, cmHelpCursorLeft},
    {os::kbRight, cmHelpCursorRight},
    {os::kbShiftRight, cmHelpCursorRight},
    {os::kbCtrlLeft, cmHelpWordLeft},
    {os::kbCtrlShiftLeft, cmHelpWordLeft},
    {os::kbCtrlRight, cmHelpWordRight},
    {os::kbCtrlShiftRight, cmHelpWordRight},
    {os::kbHome, cmHelpLineStart},
    {KeyCodeOf(PcKey::Home, os::kModShift), cmHelpLineStart},
    {os::kbEnd, cmHelpLineEnd},
    {KeyCodeOf(PcKey::End, os::kModShift), cmHelpLineEnd},
    {os::kbCtrlHome, cmHelpScreenTop},
    {KeyCodeOf(PcKey::Home, kShiftCtrl), cmHelpScreenTop},
    {os::kbCtrlEnd, cmHelpScreenBottom},
    {KeyCodeOf(PcKey::End, kShiftCtrl), cmHelpScreenBottom},
    {os::kbUp, cmHelpLineUp},
    {os::kbShiftUp, cmHelpLineUp},
    {os::kbDown, cmHelpLineDown},
    {os::kbShiftDown, cmHelpLineDown},
    {os::kbPgUp, cmHelpPageUp},
    {KeyCodeOf(PcKey::PgUp, os::kModShift), cmHelpPageUp},
    {os::kbPgDn, cmHelpPageDown},
    {KeyCodeOf(PcKey::PgDn, os::kModShift), cmHelpPageDown},
    {os::kbCtrlPgUp, cmHelpDocumentStart},
    {KeyCodeOf(PcKey::PgUp, kShiftCtrl), cmHelpDocumentStart},
    {os::kbCtrlPgDn, cmHelpDocumentEnd},
    {KeyCodeOf(PcKey::PgDn, kShiftCtrl), cmHelpDocumentEnd},
    {os::kbCtrlIns, cmHelpViewerCopy},
    {KeyCodeOf(PcKey::F1, os::kModAlt), cmHelpViewerBack},
    {KeyCodeOf(PcKey::F1, os::kModAlt | os::kModShift), cmHelpViewerBack},
};

}  // namespace

THelpViewer::THelpViewer(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar)
    : TScroller(Bounds, AHScrollBar, AVScrollBar) {
  State |= sfCursorVis;
}

void THelpViewer::Done(bool Free) {
  // The index page is left to DropIndex; freeing it here as well would free it twice when the
  // index is the page shown.
  if (Page != IndexPage) FreeObject(Page);
  Page = nullptr;
  DropIndex();
  LinkTexts.clear();
  TScroller::Done(Free);
}

// A page owns its entry, so the entry is freed directly only while no page has been made for it. A
// caller that still shows the index page must clear Page first.
void THelpViewer::DropIndex() {
  if (IndexPage) FreeAndClear(IndexPage);
  else FreeTopicEntry(IndexEntry);
  IndexEntry = nullptr;
}

TPalette THelpViewer::GetPalette() { return std::string_view(kViewerPalette, 4); }

void THelpViewer::LockOwner() {
  if (Owner) Owner->Lock();
}

void THelpViewer::UnlockOwner() {
  if (Owner) Owner->Unlock();
}

// ---------------------------------------------------------------- the page's parts

int32_t THelpViewer::LineCount() const { return Page ? Page->LineCount() : 0; }

std::string THelpViewer::GetLine(int32_t Index) const { return Page ? Page->GetLine(Index) : std::string(); }

std::string THelpViewer::GetExpandedLine(int32_t Index) const { return ExpandTabs(GetLine(Index), kTabSize).str(); }

int32_t THelpViewer::LinkCount() const { return Page ? Page->LinkCount() : 0; }

// An index outside the links gives two points at 0,0, so a caller can't tell a bad index from the
// result alone.
std::pair<TPoint, TPoint> THelpViewer::GetLinkRect(int32_t Index) const {
  if (Index < 0 || Index >= LinkCount()) return {};
  const THelpPageLink& l = Page->Links[static_cast<std::size_t>(Index)];
  return {l.Start, l.End};
}

int32_t THelpViewer::LinkFileNo(int32_t Index) const {
  return Index >= 0 && Index < LinkCount() ? Page->Links[static_cast<std::size_t>(Index)].FileNo : 0;
}

int32_t THelpViewer::LinkTopicId(int32_t Index) const {
  return Index >= 0 && Index < LinkCount() ? Page->Links[static_cast<std::size_t>(Index)].TopicId : 0;
}

String THelpViewer::GetLinkTitle(int32_t Index) const {
  if (!HelpCatalog || Index < 0 || Index >= LinkCount()) return {};
  return HelpCatalog->GetTopicTitle(LinkFileNo(Index), LinkTopicId(Index));
}

std::string THelpViewer::GetLinkText(int32_t Index) const {
  if (Index < 0 || Index >= LinkCount()) return {};
  const auto [a, b] = GetLinkRect(Index);
  std::string text;
  for (int32_t y = a.Y; y <= b.Y; ++y) {
    const std::string line = GetExpandedLine(y);
    const int32_t from = y == a.Y ? a.X : Margin;
    // End is inclusive, hence the + 1 to get an exclusive bound.
    const int32_t to = y == b.Y ? b.X + 1 : static_cast<int32_t>(line.size());
    if (y > a.Y) text += ' ';
    if (from < to && from < static_cast<int32_t>(line.size()))
      text += line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }
  return text;
}

int32_t THelpViewer::SpanCount() const { return Page ? Page->SpanCount() : 0; }

std::pair<TPoint, TPoint> THelpViewer::GetSpan(int32_t Index) const {
  if (Index < 0 || Index >= SpanCount()) return {};
  const THelpPageSpan& s = Page->Spans[static_cast<std::size_t>(Index)];
  return {s.Start, s.End};
}

uint8_t THelpViewer::SpanColour(int32_t Index) const {
  return Index >= 0 && Index < SpanCount() ? Page->Spans[static_cast<std::size_t>(Index)].Colour : 0;
}

uint8_t THelpViewer::SpanMask(int32_t Index) const {
  return Index >= 0 && Index < SpanCount() ? Page->Spans[static_cast<std::size_t>(Index)].Mask : 0;
}

int32_t THelpViewer::LinkAt(TPoint P) const {
  for (int32_t i = 0; i < LinkCount(); ++i) {
    const auto [a, b] = GetLinkRect(i);
    // The links lie in line order, so none after this one can hold P.
    if (a.Y > P.Y) break;
    if (InRect(P, a, b)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- drawing

void THelpViewer::LockDraw() { ++PageDrawLock; }

// The redraw runs before the cursor update because Draw itself ends in UpdateCursor. Each flag is
// cleared before its call, so that a request made during the call isn't lost.
void THelpViewer::UnlockDraw() {
  if (PageDrawLock > 0) --PageDrawLock;
  if (PageDrawLock != 0) return;
  if (RedrawPending) {
    RedrawPending = false;
    DrawView();
  }
  if (CursorPending) {
    CursorPending = false;
    UpdateCursor();
  }
}

void THelpViewer::UpdateCursor() {
  if (PageDrawLock > 0) {
    CursorPending = true;
    return;
  }
  // The qualified call sets the view's own cursor, in view coordinates. Unqualified, it would
  // reach THelpViewer::SetCursor, which moves the page cursor and comes back here.
  TView::SetCursor(PageCursor.X - Delta.X, PageCursor.Y - Delta.Y);
  NormalCursor();
  ShowCursor();
}

void THelpViewer::Draw() {
  if (PageDrawLock > 0) {
    RedrawPending = true;
    return;
  }
  const auto text = static_cast<uint8_t>(GetColor(1));
  const auto link = static_cast<uint8_t>(GetColor(2));
  const auto selected = static_cast<uint8_t>(GetColor(3));
  // Only the high four bits of this attribute, the background, are used below; the XOR flips one
  // of them.
  const auto block = static_cast<uint8_t>(GetColor(4) ^ 0x40);
  TPoint bs = Smaller(BlockStart, BlockEnd), be = Larger(BlockStart, BlockEnd);
  const bool hasBlock = bs != be;
  // The links lie in line order: the first one that reaches the top row.
  const int32_t links = LinkCount();
  int32_t first = 0;
  while (first < links && Page->Links[static_cast<std::size_t>(first)].End.Y < Delta.Y) ++first;
  // One row's buffer, filled anew for each row of the view.
  TDrawBuffer b(Size.X);
  for (int32_t r = 0; r < Size.Y; ++r) {
    const int32_t l = Delta.Y + r;
    MoveChar(b.Data(), ' ', text, Size.X);
    const std::string line = GetLine(l);
    const auto lineEnd = static_cast<int32_t>(line.size()) - 1;
    // substr throws when its start lies beyond the string, so a line that ends left of the view is
    // left blank.
    if (static_cast<int32_t>(line.size()) > Delta.X)
      MoveStr(b.Data(), std::string_view(line).substr(static_cast<std::size_t>(Delta.X), static_cast<std::size_t>(Size.X)),
              0);
    // Columns From..To of the page line, those inside the view, changed by Paint.
    auto paint = [&](int32_t From, int32_t To, auto&& Paint) {
      // Clipping to the view keeps the index c - Delta.X inside the buffer; a range wholly outside
      // ends up with From above To and paints nothing.
      From = std::max(From, Delta.X);
      To = std::min(To, Delta.X + Size.X - 1);
      for (int32_t c = From; c <= To; ++c) {
        TDrawCell& cell = b[c - Delta.X];
        // A cell holds the character in its low byte and the attribute in its high byte; only the
        // attribute is replaced.
        cell = static_cast<TDrawCell>((cell & 0xFF) | (Paint(static_cast<uint8_t>(cell >> 8)) << 8));
      }
    };
    // Painting order decides what wins: spans first, then links, which replace the attribute
    // whole, then the block, which changes only the background.
    for (int32_t s = 0; s < SpanCount(); ++s) {
      const THelpPageSpan& sp = Page->Spans[static_cast<std::size_t>(s)];
      if (sp.Start.Y > l || sp.End.Y < l) continue;
      paint(sp.Start.Y == l ? sp.Start.X : 0, sp.End.Y == l ? sp.End.X : lineEnd,
            [&](uint8_t A) { return static_cast<uint8_t>((A & sp.Mask) | sp.Colour); });
    }
    for (int32_t k = first; k < links; ++k) {
      const THelpPageLink& ln = Page->Links[static_cast<std::size_t>(k)];
      if (ln.Start.Y > l) break;
      if (ln.End.Y < l) continue;
      const uint8_t colour = k == SelectedLink ? selected : link;
      paint(ln.Start.Y == l ? ln.Start.X : 0, ln.End.Y == l ? ln.End.X : lineEnd, [&](uint8_t) { return colour; });
    }
    // The block's end is exclusive, hence be.X - 1; an end in column 0 paints nothing on that
    // line. Lines before the last are marked to column 255, past their text. An attribute 0x1E
    // under a block background of 0x30 becomes 0x3E, so link and span foregrounds stay visible.
    if (hasBlock && bs.Y <= l && be.Y >= l)
      paint(bs.Y == l ? bs.X : 0, be.Y == l ? be.X - 1 : kLastColumn,
            [&](uint8_t A) { return static_cast<uint8_t>((A & 0x0F) | (block & 0xF0)); });
    WriteLine(0, r, Size.X, 1, b.Data());
  }
  UpdateCursor();
}

// ---------------------------------------------------------------- the cursor and the block

void THelpViewer::ScrollToCursor(int32_t Mode) {
  TPoint d = Delta;
  if (PageCursor.Y < d.Y) d.Y = PageCursor.Y;
  else if (PageCursor.Y > d.Y + Size.Y - 1) d.Y = PageCursor.Y - Size.Y + 1;
  if (PageCursor.X < d.X) d.X = PageCursor.X;
  else if (PageCursor.X > d.X + Size.X - 1) d.X = PageCursor.X - Size.X + 1;
  if (Mode == 1) {
    const int32_t third = Size.Y / 3;
    while (d.Y > 0 && PageCursor.Y - d.Y < third) --d.Y;
    while (PageCursor.Y - d.Y > 2 * third) ++d.Y;
  }
  // The clamp comes last and wins over the middle third, so near the page's ends the cursor may
  // stay nearer the edge. It relies on the Limit that Reflow sets.
  d.X = std::clamp(d.X, 0, std::max(Limit.X - Size.X, 0));
  d.Y = std::clamp(d.Y, 0, std::max(Limit.Y - Size.Y, 0));
  if (d != Delta) ScrollTo(d.X, d.Y);
  UpdateCursor();
}

void THelpViewer::SetCursor(int32_t Column, int32_t Line) {
  const TPoint old = PageCursor;
  const int32_t oldLink = SelectedLink;
  // Scrolling and block changes below each ask for a redraw; the lock gathers them into one at
  // UnlockDraw.
  LockDraw();
  PageCursor = {std::clamp(Column, 0, kLastColumn + 1), std::clamp(Line, 0, std::max(LineCount() - 1, 0))};
  ScrollToCursor(0);
  if (!SuppressBlock && KeyShift_) {
    // The end of the block the cursor stood on follows it; from outside
    // the block a new one spans the move.
    const TPoint s = Smaller(BlockStart, BlockEnd), e = Larger(BlockStart, BlockEnd);
    // Ordering the two points again lets the moving end cross the fixed one. With a block from
    // column 5 to 9 and the cursor at 9, Shift+Left gives 5 to 8; from a cursor at 5 it gives 4 to
    // 9. An empty block at the cursor takes the first branch and grows from there.
    if (old == s) SetBlock(Smaller(PageCursor, e), Larger(PageCursor, e));
    else if (old == e) SetBlock(Smaller(s, PageCursor), Larger(s, PageCursor));
    else SetBlock(Smaller(old, PageCursor), Larger(old, PageCursor));
    DrawView();
  }
  UnlockDraw();
  // The selection is always recomputed from the position, so a caller that wants another link
  // selected must set SelectedLink after this call.
  SelectedLink = LinkAt(PageCursor);
  if (SelectedLink != oldLink) DrawView();
  // Moving the cursor drops the letters typed so far. Searching keeps the moves that the search
  // makes itself from wiping its own text and calling back into it.
  if (PageCursor != old && !Searching) IncrementalSearch("");
}

// Moving an empty block elsewhere stores the points but skips BlockChanged, since nothing marked
// appears or disappears.
void THelpViewer::SetBlock(TPoint Start, TPoint End) {
  const bool wasEmpty = BlockStart == BlockEnd;
  const bool changed = Start != BlockStart || End != BlockEnd;
  BlockStart = Start;
  BlockEnd = End;
  if (changed && !(wasEmpty && Start == End)) BlockChanged();
}

// Pulls a block end that lies below the page back to the end of the last line. Column 0 of the
// line after the last is let through: as an exclusive end it means the last line is marked whole.
void THelpViewer::BlockChanged() {
  const int32_t lines = LineCount();
  if (lines == 0) {
    BlockStart = BlockEnd = {};
  } else if (BlockEnd.Y > lines - 1 && !(BlockEnd.Y == lines && BlockEnd.X == 0)) {
    BlockEnd = {static_cast<int32_t>(GetExpandedLine(lines - 1).size()), lines - 1};
  }
  DrawView();
}

// ---------------------------------------------------------------- cursor commands

void THelpViewer::CursorLeft() {
  if (PageCursor.X > 0) SetCursor(PageCursor.X - 1, PageCursor.Y);
}

void THelpViewer::CursorRight() {
  if (PageCursor.X < kLastColumn) SetCursor(PageCursor.X + 1, PageCursor.Y);
}

// Skips back over separators, then over the word before them: in "see  help" the cursor goes from
// column 5 to 0. With no word to the left it goes to the end of the line above, not to a word
// there.
void THelpViewer::WordLeft() {
  const std::string s = GetExpandedLine(PageCursor.Y);
  int32_t j = std::min(PageCursor.X, static_cast<int32_t>(s.size())) - 1;
  while (j >= 0 && !IsWordChar(s[static_cast<std::size_t>(j)])) --j;
  if (j < 0) {
    if (PageCursor.Y == 0) SetCursor(0, 0);
    else SetCursor(static_cast<int32_t>(GetExpandedLine(PageCursor.Y - 1).size()), PageCursor.Y - 1);
    return;
  }
  while (j >= 0 && IsWordChar(s[static_cast<std::size_t>(j)])) --j;
  SetCursor(j + 1, PageCursor.Y);
}

// Passes the rest of the current word and the separators behind it: in "see  help" the cursor goes
// from column 0 to 5, and from 5 to 9, the line's end. From the last character on, the search goes
// to the following lines and skips empty ones.
void THelpViewer::WordRight() {
  const std::string s = GetExpandedLine(PageCursor.Y);
  const auto n = static_cast<int32_t>(s.size());
  if (PageCursor.X < n - 1) {
    int32_t j = PageCursor.X;
    while (j < n && IsWordChar(s[static_cast<std::size_t>(j)])) ++j;
    while (j < n && !IsWordChar(s[static_cast<std::size_t>(j)])) ++j;
    SetCursor(j, PageCursor.Y);
    return;
  }
  for (int32_t y = PageCursor.Y + 1; y < LineCount(); ++y) {
    const std::string t = GetExpandedLine(y);
    if (t.empty()) continue;
    const auto w = std::find_if(t.begin(), t.end(), IsWordChar);
    SetCursor(w == t.end() ? static_cast<int32_t>(t.size()) : static_cast<int32_t>(w - t.begin()), y);
    return;
  }
  SetCursor(0, std::max(LineCount() - 1, 0));
}

void THelpViewer::LineStart() { SetCursor(0, PageCursor.Y); }

void THelpViewer::LineEnd() {
  SetCursor(PageCursor.Y < LineCount() ? TrimmedLength(GetExpandedLine(PageCursor.Y)) : 0, PageCursor.Y);
}

void THelpViewer::LineUp() {
  if (PageCursor.Y > 0) SetCursor(PageCursor.X, PageCursor.Y - 1);
}

void THelpViewer::LineDown() {
  if (PageCursor.Y < LineCount() - 1) SetCursor(PageCursor.X, PageCursor.Y + 1);
}

void THelpViewer::PageUp() {
  ScrollTo(Delta.X, std::max(Delta.Y - Size.Y, 0));
  SetCursor(PageCursor.X, std::max(PageCursor.Y - Size.Y, 0));
}

void THelpViewer::PageDown() {
  const int32_t last = std::max(LineCount() - 1, 0);
  // The target may lie deeper than the last full view; the clamp in ScrollToCursor, reached
  // through SetCursor, brings it back.
  ScrollTo(Delta.X, std::min(Delta.Y + Size.Y, last));
  SetCursor(PageCursor.X, std::min(PageCursor.Y + Size.Y, last));
}

void THelpViewer::DocumentStart() { SetCursor(0, 0); }

void THelpViewer::DocumentEnd() {
  const int32_t last = std::max(LineCount() - 1, 0);
  SetCursor(TrimmedLength(GetExpandedLine(last)), last);
}

void THelpViewer::ScreenTop() { SetCursor(PageCursor.X, Delta.Y); }

void THelpViewer::ScreenBottom() { SetCursor(PageCursor.X, Delta.Y + Size.Y - 1); }

// ---------------------------------------------------------------- links

void THelpViewer::NextLink(bool Forward) {
  const int32_t n = LinkCount();
  if (!Page || n == 0) return;
  int32_t k = -1;
  if (SelectedLink >= 0 && SelectedLink < n) {
    // Adding n before the remainder keeps it from going negative: backward from link 0 of 5 gives
    // (0 - 1 + 5) % 5 = 4.
    k = Forward ? (SelectedLink + 1) % n : (SelectedLink - 1 + n) % n;
  } else {
    for (int32_t i = 0; i < n && k < 0; ++i)
      if (GetLinkRect(i).first.Greater(PageCursor)) k = i;
    if (k < 0) k = Forward ? 0 : n - 1;
  }
  SelectLink(k);
}

// Doesn't set SelectedLink itself: the cursor goes to the link's first character and SetCursor
// finds the link there. -1 stands for no link and is ignored.
void THelpViewer::SelectLink(int32_t Index) {
  if (Index == -1) return;
  const TPoint start = GetLinkRect(Index).first;
  SetCursor(start.X, start.Y);
  ScrollToCursor(1);
}

void THelpViewer::FollowLink(int32_t Index) {
  if (Index != -1) ShowTopic(LinkFileNo(Index), LinkTopicId(Index));
}

// Reads the text from the laid-out lines, so the page must have been through Reflow first.
void THelpViewer::RebuildLinkTexts() {
  LinkTexts.clear();
  for (int32_t i = 0; i < LinkCount(); ++i) LinkTexts.emplace_back(std::string(TrimView(GetLinkText(i))), i);
}

// Letters that match no link leave SearchText as it was, so a mistyped one is dropped. With the
// links "Copying" and "Colours", "co" finds the first and "col" the second; a following "x"
// changes nothing.
void THelpViewer::IncrementalSearch(std::string_view Text) {
  Searching = true;
  const String before = SearchText;
  // The key is a copy taken before SearchText changes, because Text may be a view into SearchText,
  // as it is for Backspace.
  const std::string key = UpStrAnsi(Text);
  int32_t match = -1;
  if (key.empty()) {
    SearchText.clear();
  } else {
    for (const auto& [text, index] : LinkTexts)
      if (std::string_view(UpStrAnsi(text)).starts_with(key)) {
        match = index;
        // Stored in the link's own spelling, not as typed, so that the case-sensitive find below
        // can locate it.
        SearchText = std::string_view(text).substr(0, key.size());
        break;
      }
  }
  if (SearchText != before) {
    if (match < 0) {
      // The text was emptied: the cursor goes back to the start of the selected link, if there is
      // one.
      SelectLink(SelectedLink);
    } else {
      LockOwner();
      const std::string l = GetLinkText(match);
      // LinkTexts are trimmed but this text isn't, so p counts the blanks in front. For a link at
      // column 10 with the text " Colours" and "Co" typed, the cursor goes to 10 + 1 + 2 = 13.
      const std::size_t p = l.find(SearchText.view());
      const TPoint start = GetLinkRect(match).first;
      SetCursor(start.X + static_cast<int32_t>(p == std::string::npos ? 0 : p) + static_cast<int32_t>(SearchText.size()),
                start.Y);
      // Once the whole link text is typed, the cursor stands just behind the link, where SetCursor
      // finds no link or a neighbour; the match is therefore set by hand.
      SelectedLink = match;
      DrawView();
      ScrollToCursor(1);
      UnlockOwner();
    }
  }
  Searching = false;
}

// ---------------------------------------------------------------- topics and the history

void THelpViewer::Reflow() {
  // Must run after the view's size or the page changes: it lays the page out to Size.X and sets
  // the scroll limits from the resulting line count.
  if (Page) {
    Page->SetWidth(Size.X, Margin);
    SetLimit(kLastColumn, LineCount());
  } else {
    SetLimit(kLastColumn, 0);
  }
  DrawView();
}

void THelpViewer::SetTopic(TTopicEntry* Entry) {
  SelectedLink = -1;
  // An entry already on the page keeps that page, since freeing it would free the very entry to be
  // shown. The index page is only set aside, never freed here, so that it can be reused with its
  // layout.
  if (!(Page && Entry && Page->Entry == Entry)) {
    if (Page != IndexPage) FreeObject(Page);
    Page = nullptr;
    if (Entry) {
      Page = Entry == IndexEntry && IndexPage ? IndexPage : new THelpPage(Entry);
      if (Entry == IndexEntry) IndexPage = Page;
    }
  }
  LockOwner();
  SetCursor(0, 0);
  ScrollToCursor(0);
  // Links and lines exist only once the page is laid out, so this comes before RebuildLinkTexts.
  Reflow();
  RebuildLinkTexts();
  IncrementalSearch("");
  SetBlock(PageCursor, PageCursor);
  DrawView();
  UnlockOwner();
}

void THelpViewer::Go(bool Push, TTopicEntry* Entry) {
  // Recording must come before SetTopic, which frees the page and resets cursor, scroll and
  // selection. Nothing is recorded when the new entry is null or no page is shown.
  if (Entry && Push && Page) {
    // When all 30 slots are taken, records 1 to 29 move down one place, the oldest is lost and the
    // new one goes into slot 29.
    if (HistoryCount == kHelpHistorySize)
      std::move(History.begin() + 1, History.begin() + kHelpHistorySize, History.begin());
    else
      ++HistoryCount;
    THelpHistoryRecord& r = History[static_cast<std::size_t>(HistoryCount - 1)];
    r.TopicId = Page->Entry ? Page->Entry->TopicId : 0;
    r.FileNo = Page->Entry ? Page->Entry->FileNo : 0;
    r.Delta = Delta;
    r.Cursor = PageCursor;
    r.SelectedLink = SelectedLink;
  }
  LockOwner();
  SetTopic(Entry);
  DrawView();
  UnlockOwner();
}

void THelpViewer::Fetch(int32_t FileNo, int32_t TopicId, bool Push) {
  TTopicEntry* entry = nullptr;
  if (HelpCatalog) {
    // The pair 0, 0 stands for the kept index rather than a catalogue topic.
    if (FileNo == 0 && TopicId == 0 && Page) entry = IndexEntry;
    else entry = HelpCatalog->GetTopic(FileNo, TopicId);
  }
  Go(Push, entry);
}

void THelpViewer::ShowTopic(int32_t FileNo, int32_t TopicId) { Fetch(FileNo, TopicId, true); }

void THelpViewer::ShowIndex() {
  // Built once and kept until DropIndex, so later calls show the same entry and page.
  if (!IndexEntry && HelpCatalog) IndexEntry = HelpCatalog->BuildIndex();
  Go(true, IndexEntry);
}

void THelpViewer::Back() {
  if (HistoryCount <= 0) return;
  LockOwner();
  // The record is taken off the history first and Fetch is told not to push, so going back doesn't
  // record the page being left.
  const THelpHistoryRecord r = History[static_cast<std::size_t>(--HistoryCount)];
  Fetch(r.FileNo, r.TopicId, false);
  // Fetch leaves the view at the top, so the place is restored afterwards: scroll first, so the
  // cursor returns to its old row, then the cursor.
  ScrollTo(r.Delta.X, r.Delta.Y);
  SetCursor(r.Cursor.X, r.Cursor.Y);
  ScrollToCursor(0);
  // The position alone may not give the old selection, for example after a search that left the
  // cursor just behind its link.
  if (SelectedLink != r.SelectedLink) SelectLink(r.SelectedLink);
  DrawView();
  UnlockOwner();
}

// ---------------------------------------------------------------- copying

void THelpViewer::CopyBlock(bool ToSystem) {
  const TPoint s = Smaller(BlockStart, BlockEnd), e = Larger(BlockStart, BlockEnd);
  // An empty block leaves the clipboard's content alone; past this point the old content is gone
  // even if the copy fails.
  if (s == e) return;
  FreeAndClear(InternalClipboard);
  TStreamList* lines = NewStreamList();
  for (int32_t y = s.Y; lines && y <= e.Y; ++y) {
    const std::string line = GetExpandedLine(y);
    const std::size_t from = y == s.Y ? static_cast<std::size_t>(s.X) : 0;
    const std::size_t to = y == e.Y ? static_cast<std::size_t>(std::max(e.X, 0)) : line.size();
    lines->InsertStr(from < to && from < line.size() ? std::string_view(line).substr(from, to - from) : std::string_view(),
                     -1);
    // Short of memory the clipboard stays empty.
    if (IsLowMemory()) FreeAndClear(lines);
  }
  if (!lines) return;
  InternalClipboard = lines;
  ExportClipboard(ToSystem, false);
}

// ---------------------------------------------------------------- the menu

void THelpViewer::ContextMenu(TPoint Where) {
  TGroup* app = Framework.Application;
  if (!app) return;
  auto* box = dynamic_cast<TMenuView*>(LoadMenuBox(kHelpViewerMenu));
  if (!box) return;
  // Opens the menu on the item that was its default when it last closed.
  if (LastMenuCommand != 0)
    if (TMenuItem* item = FindItemByCommand(LastMenuCommand, box->Menu)) box->Menu->Default = item;
  TPoint at;
  // Where is in view coordinates but the box is placed in the application's, so the point goes
  // through global coordinates. The clamps then keep the box inside; one larger than the
  // application starts at 0.
  MakeGlobal(Where, at);
  app->MakeLocal(at, at);
  at.X = std::clamp(at.X, 0, std::max(app->Size.X - box->Size.X, 0));
  at.Y = std::clamp(at.Y, 0, std::max(app->Size.Y - box->Size.Y, 0));
  TRect r(at.X, at.Y, at.X + box->Size.X, at.Y + box->Size.Y);
  box->Locate(r);
  box->Options |= ofNotStored;
  Message(box, evBroadcast, cmCommandSetChanged, nullptr);
  const uint32_t command = app->ExecView(box);
  // Read before the box is freed, as the menu goes with it.
  LastMenuCommand = box->Menu && box->Menu->Default ? box->Menu->Default->Command : 0;
  FreeObject(box);
  if (command != 0 && command != cmCancel) Message(app, evCommand, command, this);
}

// ---------------------------------------------------------------- events

void THelpViewer::MapKey(TEvent& E) {
  if (E.What != evKeyDown) return;
  for (const TKeyCommand& k : kKeyCommands)
    if (E.Key.KeyCode == k.Key) {
      E.What = evCommand;
      E.Message.Command = k.Command;
      E.Message.InfoPtr = nullptr;
      return;
    }
}

// Returns false for a command that isn't the viewer's, which leaves the event uncleared for the
// base class.
bool THelpViewer::RunCommand(uint32_t Command) {
  switch (Command) {
    case cmHelpCursorLeft: CursorLeft(); break;
    case cmHelpCursorRight: CursorRight(); break;
    case cmHelpWordLeft: WordLeft(); break;
    case cmHelpWordRight: WordRight(); break;
    case cmHelpLineStart: LineStart(); break;
    case cmHelpLineEnd: LineEnd(); break;
    case cmHelpScreenTop: ScreenTop(); break;
    case cmHelpScreenBottom: ScreenBottom(); break;
    case cmHelpLineUp: LineUp(); break;
    case cmHelpLineDown: LineDown(); break;
    case cmHelpPageUp: PageUp(); break;
    case cmHelpPageDown: PageDown(); break;
    case cmHelpDocumentStart: DocumentStart(); break;
    case cmHelpDocumentEnd: DocumentEnd(); break;
    case cmHelpViewerBack: Back(); break;
    case cmHelpViewerCopy:
    case cmHelpViewerCopyToSystem: CopyBlock(Command == cmHelpViewerCopyToSystem); break;
    default: return false;
  }
  return true;
}

bool THelpViewer::HandleKey(uint32_t Code) {
  const auto ch = static_cast<uint8_t>(Code & 0xFF);
  if (Code == os::kbEsc) {
    TEvent e;
    e.What = evCommand;
    // Posted as an event of its own, so the close isn't carried out inside this key's handling.
    e.Message.Command = cmClose;
    PutEvent(e);
  } else if (Code == os::kbTab) {
    NextLink(true);
  } else if (Code == os::kbShiftTab) {
    // Shift belongs to the key itself here, and to capital letters in the search below; without
    // this flag it would extend the block.
    SuppressBlock = true;
    NextLink(false);
    SuppressBlock = false;
  } else if (Code == os::kbEnter) {
    FollowLink(SelectedLink);
  } else if (Code == os::kbBack || Code == os::kbDel) {
    if (!SearchText.empty()) IncrementalSearch(SearchText.view().substr(0, SearchText.size() - 1));
  } else if (ch >= 0x20) {
    String text = SearchText;
    text += static_cast<char>(ch);
    SuppressBlock = true;
    IncrementalSearch(text.view());
    SuppressBlock = false;
  } else {
    ScrollToCursor(0);
    return false;
  }
  ScrollToCursor(0);
  return true;
}

void THelpViewer::HandleMouse(TEvent& E) {
  TPoint local;
  MakeLocal(E.Mouse.Where, local);
  if (E.Mouse.Buttons == mbRightButton) {
    ContextMenu({local.X + 1, local.Y + 1});
    ClearEvent(E);
    return;
  }
  if (E.Mouse.Buttons != mbLeftButton) return;
  // Must be read now, because MouseEvent below overwrites E.
  const bool twice = E.Mouse.Double;
  // Delta is read at each call, so the point stays right when SetCursor scrolls the view during a
  // drag.
  auto pagePoint = [&] { return TPoint{std::max(local.X + Delta.X, 0), std::max(local.Y + Delta.Y, 0)}; };
  const TPoint s = pagePoint();
  TPoint p = s;
  // The block follows the mouse from where the button went down; the
  // cursor moves without Shift's meaning meanwhile.
  SuppressBlock = true;
  for (;;) {
    // On the first pass s and p are equal, so a plain click empties the block.
    SetBlock(Smaller(s, p), Larger(s, p));
    SetCursor(p.X, p.Y);
    DrawView();
    if (!MouseEvent(E, evMouseMove | evMouseAuto)) break;
    MakeLocal(E.Mouse.Where, local);
    p = pagePoint();
  }
  SuppressBlock = false;
  // SelectedLink comes from the last SetCursor, so the link under the final mouse position is
  // followed.
  if (twice) FollowLink(SelectedLink);
  ClearEvent(E);
}

void THelpViewer::HandleEvent(TEvent& E) {
  // Has to be taken before MapKey, which turns the key into a command and leaves no key code to
  // read.
  KeyShift_ = E.What == evKeyDown && (E.Key.KeyCode & os::kbShiftBits) != 0;
  MapKey(E);
  switch (E.What) {
    case evCommand:
      if (RunCommand(E.Message.Command)) ClearEvent(E);
      break;
    case evKeyDown:
      if (HandleKey(E.Key.KeyCode)) ClearEvent(E);
      break;
    case evMouseDown:
      HandleMouse(E);
      break;
    case evBroadcast:
      if (E.Message.Command == cmHelpCatalogRebuilt) {
        if (Page && Page == IndexPage) {
          // The shown page is about to be freed by DropIndex, so the view lets go of it first and
          // draws itself empty. A topic page stays, as it has its own entry.
          Page = nullptr;
          SelectedLink = -1;
          LinkTexts.clear();
          Reflow();
        }
        DropIndex();
      } else if (E.Message.Command == cmHelpRefresh) {
        Update();
      }
      break;
    default:
      break;
  }
  // Cleared so that later cursor moves that don't come from a key can't extend the block.
  KeyShift_ = false;
  TScroller::HandleEvent(E);
}

// ---------------------------------------------------------------- resizing

void THelpViewer::ChangeBounds(const TRect& Bounds) {
  LockOwner();
  const double rowShare = Size.Y > 0 ? static_cast<double>(PageCursor.Y - Delta.Y) / Size.Y : 0.0;
  const bool topic = Page && Page->Entry && Page->Entry->FileNo != 0;
  // Line numbers don't survive a new width, but text positions do, so the cursor is remembered as
  // one before Reflow and turned back into line and column after it.
  const int32_t at = topic ? Page->TextPosAt(PageCursor.Y, PageCursor.X) : 0;
  TScroller::ChangeBounds(Bounds);
  if (topic) {
    Reflow();
    const int32_t line = Page->LineOfTextPos(at);
    ScrollTo(0, std::max(0, line - static_cast<int32_t>(std::trunc(Size.Y * rowShare))));
    SetCursor(Page->ColumnOf(line, at), line);
  }
  UnlockOwner();
}

}  // namespace qor

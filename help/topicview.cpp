/*
 * Shows one topic of a help file as wrapped text and turns keys, mouse and commands into cursor
 * moves, selections, link jumps, history steps and bookmarks. HandleEvent passes input to
 * HandleKey, HandleMouse or HandleCommand, and jumps to another topic end in SwitchTopic, which
 * replaces Topic and builds Links anew. Links holds wrapped line numbers, so it must be rebuilt
 * after each change of topic or width. Draw does more than paint: it sets SelectedLink from the
 * cursor, and StepLink, FollowLink and QuickSearchKey read it. Cursor and selection positions
 * count from 1, while Delta and link columns count from 0.
 */
#include "help/topicview.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/arrays.h"
#include "core/memory.h"
#include "core/strings.h"
#include "help/helpwindow.h"
#include "panels/clipboard.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "shell/startup.h"
#include "ui/keys/keyconv.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"
#include "ui/windows/windows.h"

namespace qor {

using os::KeyCodeOf;
using os::PcKey;

namespace {

// Draw asks for these as colours 1 to 4: plain text, a link, the link under the cursor and marked
// text.
constexpr char kViewPalette[] = "\x06\x07\x08\x09";
// Selection columns are stored in a byte, so the cursor is kept from going past what one can hold.
constexpr int32_t kMaxColumn = 255;
// Interface Setup Options: a second help request opens a second window.
constexpr uint32_t kHelpAlwaysNew = 0x2000000;
// The link table's memory rule: what must stay free besides its entries.
constexpr int64_t kLinkReserve = 10240;
constexpr std::size_t kLinkDelta = 64;

constexpr uint32_t kbShiftIns = KeyCodeOf(PcKey::Insert, os::kModShift);
constexpr uint32_t kbShiftF7 = KeyCodeOf(PcKey::F7, os::kModShift);
constexpr uint32_t kbShiftBack = KeyCodeOf(PcKey::Backspace, os::kModShift);
constexpr uint32_t kbAltF1 = KeyCodeOf(PcKey::F1, os::kModAlt);
constexpr uint32_t kbCtrlA = KeyCodeOf(PcKey::A, os::kModCtrl);
constexpr uint32_t kbAltG = KeyCodeOf(PcKey::G, os::kModAlt);

bool OneOf(uint32_t Code, std::initializer_list<uint32_t> Codes) {
  return std::find(Codes.begin(), Codes.end(), Code) != Codes.end();
}

// The digit of Alt or Ctrl (Mods) with a digit key, -1 for any other key.
int32_t DigitOf(uint32_t Code, uint8_t Mods) {
  const char d = Mods == os::kModAlt ? AltDigitChar(Code) : CtrlDigitChar(Code);
  // A '0' is taken as a digit only when the code is that of the 0 key itself. Callers test for a
  // result of 0 or more.
  if (d == '0' && Code != KeyCodeOf(PcKey::D0, Mods)) return -1;
  return d - '0';
}

void SwitchCommand(uint8_t Command, bool Enable) {
  TCommandBits c;
  c.Add(Command);
  if (Enable) EnableCommands(c);
  else DisableCommands(c);
}

}  // namespace

// The full stop and the underscore are no separators, so "read_me.txt" is one word for the word
// keys, the quick search and the whole-word search.
bool IsHelpSeparator(char C) {
  return std::string_view(" \"'()*+,-/:;<=>?[\\]^{|}~").find(C) != std::string_view::npos;
}

// ---------------------------------------------------------------- bookmarks

THelpBookmark GetHelpBookmark(int32_t D) {
  THelpBookmark b;
  // The ten bookmarks lie one after another as raw bytes, so they are copied out and not pointed
  // to. Any other number gives an empty bookmark.
  if (D >= 0 && D < 10) std::memcpy(&b, HelpBookmarks.data() + D * sizeof b, sizeof b);
  return b;
}

void PutHelpBookmark(int32_t D, const THelpBookmark& B) {
  if (D >= 0 && D < 10) std::memcpy(HelpBookmarks.data() + D * sizeof B, &B, sizeof B);
}

// The slot is raw storage, so its contents are checked before use: anything but a 1 in Set, a
// configuration of 0 or 1 and a context below the colour marks counts as an empty slot.
bool HelpBookmarkSet(const THelpBookmark& B) {
  return B.Set == 1 && B.Position.Config <= 1 && B.Position.Context < kHelpColourMark;
}

// ---------------------------------------------------------------- the view

THelpTopicView::THelpTopicView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar,
                               TNativeHelpFile* AHelpFile, int32_t Context)
    : TScroller(Bounds, AHScrollBar, AVScrollBar), HelpFile(AHelpFile) {
  HelpCtx = hcHelpTopicView;
  Options |= ofSelectable;
  State |= sfCursorVis;
  GrowMode = gfGrowHiX | gfGrowHiY;
  // The view is marked here and Valid then refuses every command. Topic stays null, which is why
  // the event and drawing methods test for it.
  if (!HelpFile || !HelpFile->Stream || HelpFile->Stream->Status != stOk) {
    Invalid = true;
    return;
  }
  Topic = HelpFile->GetTopic(Context);
  // The width comes first: BuildLinks and the line count both depend on where the lines wrap.
  Topic->SetWidth(Size.X);
  CurrentContext = Context;
  BuildLinks();
  SetTopicLimit();
  // The count includes the topic being shown, so 1 means that there is nothing to go back to.
  HistoryCount = 1;
  THelpPosition p;
  p.Config = static_cast<uint8_t>(HelpFile->ConfigNumber);
  p.Context = Context;
  RestorePosition(false, p);
}

// The view owns the help file and the topic and frees both. Margin and Indicator are just
// forgotten, since they are not its own to free.
void THelpTopicView::Done(bool Free) {
  FreeAndClear(HelpFile);
  Links.clear();
  FreeAndClear(Topic);
  Margin = Indicator = nullptr;
  TScroller::Done(Free);
}

bool THelpTopicView::Valid(uint32_t Command) { return !Invalid && TScroller::Valid(Command); }

TPalette THelpTopicView::GetPalette() { return std::string_view(kViewPalette, 4); }

// A scroller stops at its limit less its own height. With 100 lines and 20 rows the limit is 120,
// so Delta.Y can reach 100 and the empty line after the text can stand at the top.
void THelpTopicView::SetTopicLimit() { SetLimit(kMaxColumn, Topic->NumLines() + Size.Y); }

// The table holds one entry per cross-reference, on the line where the
// reference starts. While it grows, enough memory must stay free for the
// rest of the program; where it does not, the links after it are not
// shown.
void THelpTopicView::BuildLinks() {
  Links.clear();
  // The old table is given back before MemAvail is asked, so that its memory can count as free.
  Links.shrink_to_fit();
  const std::vector<THelpCrossRef>& refs = Topic->CrossRefs;
  if (refs.empty()) return;
  const int64_t n = static_cast<int64_t>(refs.size());
  // The rule reckons 4 bytes an entry. For 1000 references more than 14240 bytes must be free to
  // reserve the whole table at once; otherwise it starts with room for 64 and grows by 64.
  std::size_t limit = MemAvail() <= 4 * n + kLinkReserve ? kLinkDelta : refs.size();
  Links.reserve(limit);
  std::size_t r = 0;
  // References count their offsets through the whole text of the topic, so base adds up the sizes
  // of the paragraphs already passed.
  int64_t base = 0;
  int32_t line = 0;
  for (const THelpParagraph* p = Topic->Paragraphs; p && r < refs.size(); p = p->Next) {
    for (int32_t offset = 0; offset < p->Size && r < refs.size();) {
      const int32_t length = THelpTopic::WrapLength(*p, offset, Topic->Width);
      ++line;
      const int64_t start = base + offset;
      // Offsets count from 1, so a line covers start + 1 to start + length. With start 120 and
      // length 40 a reference at 125 falls on this line and gets column 125 - 120 - 1 = 4. The
      // index r never goes back, so the references must come in rising order of offset.
      while (r < refs.size() && start + length >= refs[r].Offset) {
        const bool full = Links.size() >= limit;
        // A full table must leave the reserve free besides the entries of its next size: going
        // from 64 to 128 entries asks for more than 128 * 4 + 10240 = 10752 bytes.
        const int64_t need = full ? static_cast<int64_t>(limit + kLinkDelta) * 4 + kLinkReserve : kLinkReserve;
        if (MemAvail() <= need) {
          if (TShellApp* app = Application()) app->OutOfMemory();
          return;
        }
        if (full) limit += kLinkDelta;
        Links.push_back({static_cast<int32_t>(refs[r].Offset - start - 1), line, refs[r].Length, refs[r].Target});
        ++r;
      }
      offset += length;
    }
    base += p->Size;
  }
}

// ---------------------------------------------------------------- drawing

void THelpTopicView::Draw() {
  // Under the lock SelectedLink is not worked out anew either; it is right again after the next
  // real drawing.
  if (RedrawLock) return;
  SelectedLink = 0;
  const auto normal = static_cast<uint8_t>(GetColor(1));
  const auto link = static_cast<uint8_t>(GetColor(2));
  const auto current = static_cast<uint8_t>(GetColor(3));
  const auto marked = static_cast<uint8_t>(GetColor(4));
  // Links is in order of lines, so k is moved past the links above the first row once and then
  // only runs forward with the rows.
  std::size_t k = 0;
  while (k < Links.size() && Links[k].Line <= Delta.Y) ++k;
  const int32_t cursorLine = CursorLine(), cursorCol = CursorColumn() - 1;
  TDrawBuffer b(Size.X);
  for (int32_t j = 1; j <= Size.Y; ++j) {
    const int32_t l = Delta.Y + j;
    MoveChar(b.Data(), ' ', normal, Size.X);
    const String text = Topic ? Topic->GetLine(l) : String();
    if (static_cast<int32_t>(text.size()) > Delta.X) {
      const std::string_view shown = text.view().substr(static_cast<std::size_t>(Delta.X));
      MoveStr(b.Data(), shown.substr(0, static_cast<std::size_t>(Size.X)), 0);
    }
    for (; k < Links.size() && Links[k].Line == l; ++k) {
      const THelpLink& e = Links[k];
      // The link is clipped to the visible columns: column 70 with length 20 in a view 80 wide and
      // not scrolled colours cells 70 to 79.
      const int32_t from = std::max(e.Column, Delta.X), to = std::min(e.Column + e.Length, Delta.X + Size.X);
      uint8_t attr;
      // Targets from kHelpColourMark up colour a stretch of text and lead nowhere, so they cannot
      // become the selected link.
      if (e.Target < kHelpColourMark) {
        const bool under = cursorLine == l && cursorCol >= e.Column && cursorCol < e.Column + e.Length;
        // SelectedLink counts from 1, which leaves 0 for no link under the cursor.
        if (under) SelectedLink = static_cast<int32_t>(k + 1);
        attr = under ? current : link;
      } else if (e.Target == kHelpMarkedText) {
        attr = marked;
      } else {
        attr = static_cast<uint8_t>(GetAppColor(static_cast<uint32_t>(e.Target - 65513)));
      }
      if (from < to) FillAttr(b.Data() + (from - Delta.X), to - from, attr);
    }
    int32_t s = 0, e = 0;
    if (SelectedColumns(l, s, e)) {
      // Selection columns count from 1 with the end exclusive, so both are lowered by one to give
      // cells. This comes after the links, so a selection covers their colours.
      const int32_t from = std::max(s - 1, Delta.X), to = std::min(e - 1, Delta.X + Size.X);
      if (from < to) FillAttr(b.Data() + (from - Delta.X), to - from, static_cast<uint8_t>(normal ^ 0x40));
    }
    WriteLine(0, j - 1, Size.X, 1, b.Data());
  }
  if (!(State & sfCursorVis)) ShowCursor();
  if (HelpViewState.BlockCursor) BlockCursor();
  else NormalCursor();
  if (Margin) Margin->DrawView();
  if (Indicator) Indicator->DrawView();
}

// ---------------------------------------------------------------- selection

void THelpTopicView::SetSelection(int32_t EndCol, int32_t EndLine, int32_t StartCol, int32_t StartLine) {
  // The anchor is the end that stays put. It is set when a selection begins and left alone while
  // ExtendSelection moves the other end; a caller that wants a new one must clear the old
  // selection first.
  if (!Selected) {
    AnchorCol = static_cast<uint8_t>(StartCol);
    AnchorLine = StartLine;
  }
  SelStartCol = static_cast<uint8_t>(StartCol);
  SelStartLine = StartLine;
  SelEndCol = static_cast<uint8_t>(EndCol);
  SelEndLine = EndLine;
  // An empty selection, with end equal to start, counts as selected. That lets a key or a click
  // set the anchor before the cursor moves; HandleKey and HandleMouse drop it afterwards if it is
  // still empty.
  Selected = StartLine < EndLine || (StartLine == EndLine && EndCol >= StartCol);
  SwitchCommand(cmHelpCopy, Selected);
}

void THelpTopicView::ExtendSelection(int32_t Col, int32_t Line) {
  // The two ends are swapped when the cursor goes before the anchor, so that the start never
  // follows the end. With the anchor in column 5, moving to column 2 of the same line selects from
  // 2 to 5.
  const bool before = Line < AnchorLine || (Line == AnchorLine && Col < AnchorCol);
  if (before) SetSelection(AnchorCol, AnchorLine, Col, Line);
  else SetSelection(Col, Line, AnchorCol, AnchorLine);
}

void THelpTopicView::ClearSelection() {
  SelStartLine = SelEndLine = AnchorLine = 0;
  SelStartCol = SelEndCol = AnchorCol = 0;
  Selected = false;
  SwitchCommand(cmHelpCopy, false);
}

bool THelpTopicView::SelectedColumns(int32_t L, int32_t& Start, int32_t& End) const {
  if (!Selected || L < SelStartLine || L > SelEndLine) return false;
  if (HelpViewState.ColumnSelection) {
    Start = std::min(SelStartCol, SelEndCol);
    End = std::max(SelStartCol, SelEndCol);
  } else {
    Start = L == SelStartLine ? SelStartCol : 1;
    End = L == SelEndLine ? SelEndCol : 256;
  }
  return Start < End;
}

// ---------------------------------------------------------------- positions

void THelpTopicView::PlaceCursor(int32_t Column, int32_t Line) {
  const int32_t lines = Topic ? Topic->NumLines() : 0;
  Column = std::clamp(Column, 1, kMaxColumn);
  Line = std::clamp(Line, 1, lines + 1);
  TPoint d = Delta;
  // The view scrolls by no more than is needed. In a view 80 wide at Delta.X 0, column 100 gives
  // Delta.X 20 and the cursor lands in the last cell, 79.
  if (Column - 1 < d.X) d.X = Column - 1;
  else if (Column - 1 >= d.X + Size.X) d.X = Column - Size.X;
  if (Line - 1 < d.Y) d.Y = Line - 1;
  else if (Line - 1 >= d.Y + Size.Y) d.Y = Line - Size.Y;
  if (d != Delta) ScrollTo(d.X, d.Y);
  // The cursor is kept relative to the view, so it is worked out from Delta after the scrolling.
  SetCursor(Column - 1 - Delta.X, Line - 1 - Delta.Y);
}

void THelpTopicView::MoveCursorIntoSight() {
  // Scrolling can leave the cursor outside the view; placing it where it already stands in the
  // text scrolls the view back to it.
  if (Cursor.X < 0 || Cursor.Y < 0 || Cursor.X >= Size.X || Cursor.Y >= Size.Y) PlaceCursor(CursorColumn(), CursorLine());
}

void THelpTopicView::SavePosition(THelpPosition& P) {
  P = THelpPosition();
  P.Config = static_cast<uint8_t>(HelpFile ? HelpFile->ConfigNumber : 0);
  P.Context = CurrentContext;
  P.DeltaX = Delta.X;
  P.DeltaY = Delta.Y;
  P.CursorX = Cursor.X;
  P.CursorY = Cursor.Y;
  // The size and origin are those of the window around the view, which RestorePosition needs to
  // bring back the same wrapping.
  if (Owner) {
    P.Width = Owner->Size.X;
    P.Height = Owner->Size.Y;
    P.OriginX = Owner->Origin.X;
    P.OriginY = Owner->Origin.Y;
  }
}

void THelpTopicView::PushHistory(const THelpPosition& P) {
  // When the history is full the oldest entry drops out and the count stays. Otherwise the count
  // grows first: from 1 to 2, with the position stored at index 0, where HistoryBack finds it
  // after counting down to 1 again.
  if (HistoryCount == static_cast<int32_t>(History.size())) std::move(History.begin() + 1, History.end(), History.begin());
  else ++HistoryCount;
  History[static_cast<std::size_t>(HistoryCount - 2)] = P;
}

// Shows the topic from its top and leaves the history alone: a caller that wants a way back saves
// and pushes the position first, while the cursor and context are still the old ones.
bool THelpTopicView::SwitchTopic(int32_t Context) {
  if (Context >= kHelpColourMark || !HelpFile) return false;
  THelpTopic* topic = HelpFile->GetTopic(Context);
  topic->SetWidth(Size.X);
  ClearSelection();
  // Scrolling and cursor moves would draw while Topic, Links and the limit do not yet belong
  // together, so drawing waits until all are replaced.
  RedrawLock = true;
  FreeAndClear(Topic);
  Topic = topic;
  BuildLinks();
  CurrentContext = Context;
  SetLimit(Limit.X, Topic->NumLines() + Size.Y);
  ScrollTo(0, 0);
  SetCursor(0, 0);
  SelectedLink = 0;
  QuickSearch.clear();
  RedrawLock = false;
  DrawView();
  if (auto* w = dynamic_cast<TWindow*>(Owner); w && w->Frame) w->Frame->DrawView();
  return true;
}

bool THelpTopicView::GoToPosition(bool SaveCurrent, const THelpPosition& P) {
  THelpPosition now;
  // Taken before the file may change, since ReopenHelpFile resets CurrentContext. It goes into the
  // history only once the other file has opened.
  if (SaveCurrent) SavePosition(now);
  String name;
  HelpFileName(P.Config, name);
  if (name.view() != HelpFile->Name()) {
    if (!ReopenHelpFile(name.view())) return false;
    HelpFile->ConfigNumber = P.Config;
  }
  if (SaveCurrent) PushHistory(now);
  SwitchTopic(P.Context);
  return true;
}

// The saved scroll and cursor belong to lines wrapped at the saved size, so the window first takes
// that size. With KeepBounds it then returns to its present bounds, and ChangeBounds carries the
// cursor along to the same text. A position without a size, or a view outside a window, just gets
// its scroll and cursor.
void THelpTopicView::RestorePosition(bool KeepBounds, const THelpPosition& P) {
  RedrawLock = true;
  auto* window = dynamic_cast<TWindow*>(Owner);
  TGroup* desk = window ? window->Owner : nullptr;
  TRect kept;
  const bool resize = window && P.Width != 0 && P.Height != 0;
  if (resize) {
    if (KeepBounds) {
      kept = window->GetBounds();
      // The desktop is locked through both changes of size, so that the one in between does not
      // appear on the screen.
      if (desk) desk->Lock();
    }
    // A saved size or origin comes from the desktop file: it is kept to
    // the desktop.
    TRect r(P.OriginX, P.OriginY, P.OriginX + P.Width, P.OriginY + P.Height);
    if (desk) {
      const TPoint s = desk->Size;
      // The record is packed: its fields are taken by value.
      const int32_t width = P.Width, height = P.Height, originX = P.OriginX, originY = P.OriginY;
      // The size is limited before the origin, which depends on it: a saved width of 100 at column
      // 10 on a desktop 80 wide becomes width 80 at column 0.
      const int32_t w = std::clamp(width, 1, std::max(s.X, 1)), h = std::clamp(height, 1, std::max(s.Y, 1));
      const int32_t x = std::clamp(originX, 0, s.X - w), y = std::clamp(originY, 0, s.Y - h);
      r.Assign(x, y, x + w, y + h);
    }
    window->Locate(r);
  }
  ScrollTo(P.DeltaX, P.DeltaY);
  SetCursor(P.CursorX, P.CursorY);
  RedrawLock = false;
  if (resize && KeepBounds) {
    window->Locate(kept);
    // The event carries no key code. It is sent for what HandleEvent does before looking at the
    // key, which is to bring the cursor into sight in the restored bounds.
    TEvent e;
    e.What = evKeyDown;
    HandleEvent(e);
    if (desk) desk->Unlock();
  }
  DrawView();
}

bool THelpTopicView::ReopenHelpFile(std::string_view Name) {
  // The name is copied because the file is about to be closed and it is needed to open the old one
  // again.
  const std::string old(HelpFile->Name());
  HelpFile->Close();
  HelpFile->Open(Name);
  // A file that is no help file does not take the place of the one shown.
  if (HelpFile->Stream->Status != stOk || BadHelpFile) {
    HelpFile->Close();
    HelpFile->Open(old);
    return false;
  }
  // Topic still holds the text from the file before. The callers set ConfigNumber and then call
  // SwitchTopic to load from the new one.
  CurrentContext = kHelpContents;
  return true;
}

// Through a size of the other width the cursor and the selection stay on
// the characters they were on.
void THelpTopicView::ChangeBounds(const TRect& Bounds) {
  if (!Topic) {
    TScroller::ChangeBounds(Bounds);
    return;
  }
  // The lock is put back to what it was, since RestorePosition resizes the window with drawing
  // already locked.
  const bool locked = RedrawLock;
  RedrawLock = true;
  // A paragraph and an offset in it do not depend on the wrapping, so they hold across the change
  // of width. A null paragraph stands for the place after the text.
  struct TTextPos {
    THelpParagraph* Paragraph = nullptr;
    int32_t Offset = 0;
  } cursor, start, end;
  // These must be read before the scroller changes its bounds, because they are worked out from
  // the present scroll, cursor and wrapping.
  Topic->LineToTextPos(CursorLine(), CursorColumn(), cursor.Paragraph, cursor.Offset);
  const bool selected = Selected;
  if (selected) {
    Topic->LineToTextPos(SelStartLine, SelStartCol, start.Paragraph, start.Offset);
    Topic->LineToTextPos(SelEndLine, SelEndCol, end.Paragraph, end.Offset);
  }
  TScroller::ChangeBounds(Bounds);
  Topic->SetWidth(Size.X);
  BuildLinks();
  SetLimit(Limit.X, Topic->NumLines() + Size.Y);
  const int32_t after = Topic->NumLines() + 1;
  auto back = [&](const TTextPos& P, int32_t& Col, int32_t& Line) {
    if (!P.Paragraph) {
      Col = 1;
      Line = after;
      return;
    }
    int32_t l = 0, c = 0;
    // TextPosToLine counts lines and columns from 0, the cursor and the selection from 1.
    Topic->TextPosToLine(P.Paragraph, P.Offset, l, c);
    Line = l + 1;
    Col = c + 1;
  };
  if (selected) {
    int32_t sc = 1, sl = 1, ec = 1, el = 1;
    back(start, sc, sl);
    back(end, ec, el);
    // Without this the old anchor would stay, pointing into lines that have been wrapped anew; now
    // the start becomes the anchor.
    ClearSelection();
    SetSelection(std::min(ec, kMaxColumn), el, std::min(sc, kMaxColumn), sl);
  }
  int32_t col = 1, line = 1;
  back(cursor, col, line);
  PlaceCursor(col, line);
  RedrawLock = locked;
  DrawView();
}

// ---------------------------------------------------------------- events

void THelpTopicView::HandleEvent(TEvent& E) {
  // A turn of the wheel becomes one press of Up or Down, before the scroller sees it, and so moves
  // the cursor and not just the view.
  if (E.What == evMouseWheel) {
    const uint32_t key = (E.Mouse.Buttons & mbWheelBack) ? os::kbUp : os::kbDown;
    E = TEvent();
    E.What = evKeyDown;
    E.Key.KeyCode = key;
  }
  TScroller::HandleEvent(E);
  switch (E.What) {
    case evKeyDown:
      // Keys move from the cursor's place, so it is brought back into view before the key is
      // handled.
      MoveCursorIntoSight();
      // A key that is not used stays in the event, for the owner to handle.
      if (HandleKey(E.Key.KeyCode, E.Key.CharCode())) ClearEvent(E);
      break;
    case evMouseDown:
      HandleMouse(E);
      break;
    case evCommand:
      HandleCommand(E);
      break;
    case evBroadcast:
      // The request for help is answered by the help window already open, unless a new window is
      // asked for each time. Clearing the broadcast marks it as answered.
      if (E.Message.Command == cmHelp && !(InterfaceSetup.Options & kHelpAlwaysNew) && HelpWindowModeless()) {
        if (Owner) Owner->Select();
        ClearEvent(E);
      }
      break;
    default:
      break;
  }
}

// Returns whether the key was used. Typed characters go to the quick search first; those it
// refuses go on to the key commands, so Backspace goes back in the history once no search text is
// left.
bool THelpTopicView::HandleKey(uint32_t Code, uint8_t Char) {
  if (!Topic) return false;
  if (Char == 8 || Char == 12 || Char >= 32) {
    if (QuickSearchKey(Char) || (Char == ' ' && QuickSearchKey(255))) {
      DrawView();
      return true;
    }
  }
  const bool shift = (Code & os::kbShiftBits) && Code != os::kbShiftTab && Code != kbShiftIns && Code != kbShiftF7;
  int32_t col = CursorColumn(), line = CursorLine();
  // Shift carries on the present selection when the cursor stands at one of its ends. Anywhere
  // else a new, empty one starts here, before the key moves the cursor.
  if (shift && !(col == SelStartCol && line == SelStartLine) && !(col == SelEndCol && line == SelEndLine)) {
    ClearSelection();
    SetSelection(col, line, col, line);
  }
  Code = MapCtrlCursorKey(Code);
  // A page is one line less than the view, so that one line of the old page stays in sight.
  const int32_t lines = Topic->NumLines(), page = std::max(Size.Y - 1, 1);
  auto toEnd = [&] {
    ScrollTo(0, std::max(lines + 1 - Size.Y, 0));
    PlaceCursor(1, lines + 1);
  };
  if (const int32_t d = DigitOf(Code, os::kModAlt); d >= 0) {
    ToggleBookmark(d);
  } else if (const int32_t b = DigitOf(Code, os::kModCtrl); b >= 0) {
    GoToBookmark(b);
  } else if (OneOf(Code, {os::kbDown, os::kbShiftDown})) {
    PlaceCursor(col, line + 1);
  } else if (OneOf(Code, {os::kbUp, os::kbShiftUp})) {
    PlaceCursor(col, line - 1);
  } else if (OneOf(Code, {os::kbRight, os::kbShiftRight})) {
    PlaceCursor(col + 1, line);
  } else if (OneOf(Code, {os::kbLeft, os::kbShiftLeft})) {
    PlaceCursor(col - 1, line);
  } else if (OneOf(Code, {os::kbPgDn, KeyCodeOf(PcKey::PgDn, os::kModShift)})) {
    if (line + page > lines + 1) {
      toEnd();
    } else {
      // The view and the cursor move by the same amount, which keeps the cursor in its row.
      ScrollTo(Delta.X, Delta.Y + page);
      PlaceCursor(col, line + page);
    }
  } else if (OneOf(Code, {os::kbPgUp, KeyCodeOf(PcKey::PgUp, os::kModShift)})) {
    if (Delta.Y - page < 0) {
      ScrollTo(Delta.X, 0);
      PlaceCursor(col, 1);
    } else {
      ScrollTo(Delta.X, Delta.Y - page);
      PlaceCursor(col, line - page);
    }
  } else if (OneOf(Code, {os::kbCtrlPgDn, KeyCodeOf(PcKey::PgDn, os::kModCtrl | os::kModShift)})) {
    toEnd();
  } else if (OneOf(Code, {os::kbCtrlPgUp, KeyCodeOf(PcKey::PgUp, os::kModCtrl | os::kModShift)})) {
    ScrollTo(0, 0);
    PlaceCursor(1, 1);
  } else if (OneOf(Code, {os::kbHome, KeyCodeOf(PcKey::Home, os::kModShift)})) {
    PlaceCursor(1, line);
  } else if (OneOf(Code, {os::kbEnd, KeyCodeOf(PcKey::End, os::kModShift)})) {
    PlaceCursor(static_cast<int32_t>(TrimRightView(Topic->GetLine(line)).size()) + 1, line);
  } else if (OneOf(Code, {os::kbCtrlHome, KeyCodeOf(PcKey::Home, os::kModCtrl | os::kModShift)})) {
    PlaceCursor(col, Delta.Y + 1);
  } else if (OneOf(Code, {os::kbCtrlEnd, KeyCodeOf(PcKey::End, os::kModCtrl | os::kModShift)})) {
    PlaceCursor(col, std::max(std::min(Delta.Y + Size.Y, lines), 1));
  } else if (OneOf(Code, {os::kbCtrlRight, os::kbCtrlShiftRight})) {
    WordRight(Code == os::kbCtrlShiftRight);
  } else if (OneOf(Code, {os::kbCtrlLeft, os::kbCtrlShiftLeft})) {
    WordLeft();
  } else if (Code == os::kbCtrlDown) {
    StepTopic(true);
  } else if (Code == os::kbCtrlUp) {
    StepTopic(false);
  } else if (Code == os::kbTab || Code == os::kbShiftTab) {
    // Without links Tab is left to the owner.
    if (!Topic->HasLinks()) return false;
    StepLink(Code == os::kbTab);
  } else if (OneOf(Code, {os::kbEnter, os::kbKpEnter, os::kbShiftEnter})) {
    FollowLink();
  } else if (OneOf(Code, {os::kbBack, kbShiftBack, kbAltF1})) {
    HistoryBack();
  } else if (Code == kbCtrlA) {
    ClearSelection();
    // The end is exclusive, so it lies in column 1 after the last line and takes that line in
    // whole.
    SetSelection(1, lines + 1, 1, 1);
  } else if (Code == os::kbEsc) {
    PostCommand(this, cmClose, nullptr);
  } else if (Code == os::kbCtrlIns) {
    Message(this, evCommand, cmHelpCopy, nullptr);
  } else if (Code == kbAltG) {
    GoToTopicNumber();
  } else if (Code == os::kbIns) {
    HelpViewState.BlockCursor = !HelpViewState.BlockCursor;
  } else if (Code == os::kbF4) {
    HelpViewState.ColumnSelection = !HelpViewState.ColumnSelection;
  } else {
    return false;
  }
  // Any key handled above ends the quick search; typed characters that matched have returned
  // earlier.
  QuickSearch.clear();
  // The cursor has moved by now, so the selection is drawn out to its new place. If that brings it
  // back to the anchor, the empty selection is dropped below.
  if (shift) ExtendSelection(CursorColumn(), CursorLine());
  if (SelStartLine == SelEndLine && SelStartCol == SelEndCol) ClearSelection();
  DrawView();
  return true;
}

void THelpTopicView::WordRight(bool SeparatorsFirst) {
  const int32_t line = CursorLine();
  const String kept(TrimRightView(Topic->GetLine(line)));
  const std::string_view s = kept.view();
  auto i = static_cast<std::size_t>(CursorColumn() - 1);
  if (i >= s.size()) {
    PlaceCursor(1, line + 1);
    return;
  }
  // The order decides where the cursor stops. In "copy file" from column 1, the word and then the
  // separators lead to column 6, the start of "file"; separators first and then the word lead to
  // column 5, just behind "copy".
  for (const bool separators : {SeparatorsFirst, !SeparatorsFirst})
    while (i < s.size() && IsHelpSeparator(s[i]) == separators) ++i;
  PlaceCursor(static_cast<int32_t>(i) + 1, line);
}

void THelpTopicView::WordLeft() {
  const int32_t line = CursorLine();
  const String kept(TrimRightView(Topic->GetLine(line)));
  const std::string_view s = kept.view();
  // A cursor beyond the text counts as standing right behind it, so that the indexes below stay
  // inside the line.
  int32_t col = std::min(CursorColumn(), static_cast<int32_t>(s.size()) + 1);
  if (CursorColumn() == 1) {
    // From the first column the cursor goes to the end of the line above, and on the first line it
    // stays.
    if (line > 1) PlaceCursor(static_cast<int32_t>(TrimRightView(Topic->GetLine(line - 1)).size()) + 1, line - 1);
    return;
  }
  auto i = static_cast<std::size_t>(col - 1);
  while (i > 0 && IsHelpSeparator(s[i - 1])) --i;
  while (i > 0 && !IsHelpSeparator(s[i - 1])) --i;
  PlaceCursor(static_cast<int32_t>(i) + 1, line);
}

// ---------------------------------------------------------------- links

void THelpTopicView::FocusLink(int32_t Index) {
  const THelpLink& l = Links[static_cast<std::size_t>(Index)];
  SelectedLink = Index + 1;
  int32_t dx = Delta.X;
  // The right end is brought into view first and the left end after it, so a link wider than the
  // view shows its beginning.
  if (l.Column + l.Length > dx + Size.X) dx = l.Column + l.Length - Size.X;
  if (l.Column < dx) dx = l.Column;
  if (dx != Delta.X) ScrollTo(dx, Delta.Y);
  PlaceCursor(l.Column + 1, l.Line);
}

void THelpTopicView::StepLink(bool Forward) {
  const auto n = static_cast<int32_t>(Links.size());
  if (n == 0 || !Topic->HasLinks()) return;
  const int32_t line = CursorLine(), col = CursorColumn() - 1;
  int32_t k;
  if (SelectedLink >= 1 && SelectedLink <= n) {
    // SelectedLink counts from 1, so it is already the index of the next link. With 5 links, 5
    // leads forward to index 0, and 1 leads back to (1 - 2 + 5) % 5 = 4.
    k = Forward ? SelectedLink % n : (SelectedLink - 2 + n) % n;
  } else if (Forward) {
    // With no link under the cursor the nearest one after it is taken; if none follows, k stays at
    // the first entry and the step wraps round. Going back does the same from the other end.
    k = 0;
    for (int32_t i = 0; i < n; ++i) {
      const THelpLink& l = Links[static_cast<std::size_t>(i)];
      if (l.Target < kHelpColourMark && (l.Line > line || (l.Line == line && l.Column > col))) {
        k = i;
        break;
      }
    }
  } else {
    k = n - 1;
    for (int32_t i = n - 1; i >= 0; --i) {
      const THelpLink& l = Links[static_cast<std::size_t>(i)];
      if (l.Target < kHelpColourMark && (l.Line < line || (l.Line == line && l.Column < col))) {
        k = i;
        break;
      }
    }
  }
  // The entry may be a colour mark, which cannot be followed. The count of steps ends the walk in
  // a table that holds nothing else.
  for (int32_t steps = 0; steps < n && Links[static_cast<std::size_t>(k)].Target >= kHelpColourMark; ++steps)
    k = Forward ? (k + 1) % n : (k - 1 + n) % n;
  if (Links[static_cast<std::size_t>(k)].Target < kHelpColourMark) FocusLink(k);
}

void THelpTopicView::FollowLink() {
  if (SelectedLink < 1 || SelectedLink > static_cast<int32_t>(Links.size())) return;
  const THelpLink& l = Links[static_cast<std::size_t>(SelectedLink - 1)];
  if (l.Target >= kHelpColourMark) return;
  THelpPosition p;
  SavePosition(p);
  // The rest of the position is the present one, so GoToPosition stays in the same help file. The
  // target is copied out here because the change of topic rebuilds Links, to which l refers.
  p.Context = l.Target;
  GoToPosition(true, p);
}

// A link's text must hold the typed text at its start, or after a run of
// separators.
bool THelpTopicView::QuickSearchKey(uint8_t Char) {
  if (Char == 8) {
    if (QuickSearch.empty()) return false;
    QuickSearch.Len--;
    if (QuickSearch.empty()) PlaceCursor(CursorColumn() - 1, CursorLine());
    return true;
  }
  // The longer text is tried on a copy, so a character that matches nothing leaves the search as
  // it was.
  String text = QuickSearch;
  // The search begins with the selected link itself, so that further letters can narrow it down
  // without moving on. Character 12 keeps the text and starts one link later.
  auto first = static_cast<std::size_t>(std::max(SelectedLink - 1, 0));
  if (Char == 12) {
    if (text.empty()) return false;
    ++first;
  } else {
    AddChar(text, static_cast<char>(UpCaseChar(static_cast<char>(Char))));
  }
  for (std::size_t i = first; i < Links.size(); ++i) {
    const THelpLink& l = Links[i];
    if (l.Target >= kHelpColourMark) continue;
    const String line = Topic->GetLine(l.Line);
    const std::string_view all = line.view();
    const String word = UpStr(l.Column < static_cast<int32_t>(all.size())
                                  ? all.substr(static_cast<std::size_t>(l.Column), l.Length)
                                  : std::string_view());
    const std::string_view w = word.view();
    // For a link "(Copy)" and the typed "C" the bracket is passed over and prefix becomes 1. A
    // separator that was typed itself is matched and not skipped.
    std::size_t prefix = 0;
    while (prefix < w.size() && IsHelpSeparator(w[prefix]) && !w.substr(prefix).starts_with(text.view())) ++prefix;
    if (!w.substr(prefix).starts_with(text.view())) continue;
    SelectedLink = static_cast<int32_t>(i + 1);
    QuickSearch = text;
    // The cursor goes just behind the matched text: column 10, prefix 1 and one letter give cursor
    // column 13.
    PlaceCursor(l.Column + static_cast<int32_t>(prefix + text.size()) + 1, l.Line);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- history and bookmarks

void THelpTopicView::HistoryBack() {
  if (HistoryCount < 2) return;
  // The count goes down before the jump and the topic left behind is not pushed, so repeated use
  // walks further back.
  --HistoryCount;
  const THelpPosition p = History[static_cast<std::size_t>(HistoryCount - 1)];
  if (GoToPosition(false, p)) RestorePosition(true, p);
}

void THelpTopicView::ToggleBookmark(int32_t D) {
  THelpBookmark b = GetHelpBookmark(D);
  const bool set = !HelpBookmarkSet(b);
  // The slot is written afresh in both cases, so a cleared bookmark keeps nothing of its old
  // position.
  b = THelpBookmark();
  b.Set = set ? 1 : 0;
  if (set) SavePosition(b.Position);
  PutHelpBookmark(D, b);
}

void THelpTopicView::GoToBookmark(int32_t D) {
  const THelpBookmark b = GetHelpBookmark(D);
  if (!HelpBookmarkSet(b)) return;
  if (GoToPosition(false, b.Position)) RestorePosition(true, b.Position);
}

void THelpTopicView::StepTopic(bool Forward) {
  const THelpTopicIndex* index = HelpFile->Index;
  if (!index) return;
  const int32_t at = index->Search(CurrentContext);
  // Several keys can lead to one topic, so a step goes on until the position differs. With
  // positions 100, 100, -1, 250 a step forward from the first entry reaches the fourth. At either
  // end of the index nothing happens.
  const int32_t here = index->PositionAt(at);
  for (int32_t i = Forward ? at + 1 : at - 1; Forward ? i < index->Capacity : i >= 0; i += Forward ? 1 : -1) {
    const int32_t p = index->PositionAt(i);
    if (p != -1 && p != here) {
      SwitchTopic(index->KeyAt(i));
      return;
    }
  }
}

// ---------------------------------------------------------------- commands

bool THelpTopicView::RunsInApplication() const {
  return Owner && Owner->Owner && Owner->Owner == Framework.Application;
}

void THelpTopicView::PostKey(uint32_t Code) {
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = Code;
  // The key comes back through the event queue, so a command does exactly what its key does.
  PutEvent(e);
}

void THelpTopicView::GoToTopicNumber() {
  THelpGoToRec rec;
  const uint32_t ended = RunsInApplication() ? ExecResourceDialogApp(kHelpGoToDialog, &rec)
                                             : ExecResourceDialog(kHelpGoToDialog, &rec);
  if (ended == cmCancel) return;
  const std::string_view t = TrimView(rec.Text.view());
  int32_t number = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
  // The whole trimmed text must be a number: "12a" stops at the "a" and is refused, as is an empty
  // line.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return;
  THelpPosition p;
  SavePosition(p);
  PushHistory(p);
  SwitchTopic(number);
  DrawView();
}

void THelpTopicView::OtherConfiguration() {
  THelpPosition p;
  p.Config = static_cast<uint8_t>((HelpFile->ConfigNumber ^ 1) & 1);
  // Kept here because ReopenHelpFile sets CurrentContext to the contents, while the same topic is
  // wanted from the other file. If that file does not open, the topic is loaded again from the old
  // one.
  p.Context = CurrentContext;
  String name;
  HelpFileName(p.Config, name);
  if (ReopenHelpFile(name.view())) HelpFile->ConfigNumber = p.Config;
  SwitchTopic(p.Context);
}

void THelpTopicView::CopySelection(bool ToSystem) {
  TStreamList* lines = NewStreamList();
  // With nothing selected the line of the cursor is copied whole.
  const int32_t from = Selected ? SelStartLine : CursorLine(), to = Selected ? SelEndLine : CursorLine();
  for (int32_t l = from; l <= to; ++l) {
    const String text(TrimRightView(Topic->GetLine(l)));
    int32_t s = 1, e = 256;
    // A selected line with no columns in it still adds an empty line. So a selection that ends in
    // column 1 of the next line ends with a line break.
    if (Selected && !SelectedColumns(l, s, e)) s = e = 1;
    // Columns may lie beyond the trimmed text: columns 3 to 6 of "ab" give a and b both 2, and so
    // an empty piece.
    const auto a = std::min(static_cast<std::size_t>(s - 1), text.size());
    const auto b = std::min(static_cast<std::size_t>(std::max(e - 1, s - 1)), text.size());
    lines->InsertStr(text.view().substr(a, b - a), -1);
  }
  // The old contents are freed before memory is tested, which gives the new lines the best chance.
  // If it is still short, the clipboard is left empty.
  FreeAndClear(InternalClipboard);
  if (IsLowMemory()) {
    FreeObject(lines);
    return;
  }
  InternalClipboard = lines;
  ExportClipboard(ToSystem, false);
}

// Commands that break out of the switch are cleared at the end, while those that return stay in
// the event for the owner.
void THelpTopicView::HandleCommand(TEvent& E) {
  const uint32_t c = E.Message.Command;
  if (!Topic) return;
  THelpPosition p;
  switch (c) {
    case cmClose:
      // The view ends the modal state itself only when the group around its window is modal;
      // otherwise the command goes on to the window.
      if (!(Owner && Owner->Owner && (Owner->Owner->State & sfModal))) return;
      Owner->EndModal(cmClose);
      break;
    case cmOK:
      PostKey(os::kbEnter);
      break;
    case cmCancel:
      if (CurrentContext == kHelpContents) break;
      SavePosition(p);
      PushHistory(p);
      SwitchTopic(kHelpContents);
      break;
    case cmHelpNextLink:
      PostKey(os::kbTab);
      break;
    case cmHelpPrevLink:
      PostKey(os::kbShiftTab);
      break;
    case cmHelpBack:
      HistoryBack();
      break;
    case cmHelpTopics:
      // Leads from any topic to the contents and from the contents to the index, where it does
      // nothing more.
      if (CurrentContext == kHelpIndex) break;
      SavePosition(p);
      PushHistory(p);
      SwitchTopic(CurrentContext == kHelpContents ? kHelpIndex : kHelpContents);
      break;
    case cmHelpCopy:
    case cmHelpCopyToSystem:
      CopySelection(c == cmHelpCopyToSystem);
      break;
    case cmHelpSearch: {
      THelpSearchRec rec{HelpViewState.SearchOptions, HelpViewState.SearchText};
      // The text line takes the focus from the option boxes before it.
      SetDialogSetupHook([](TView* D) {
        if (auto* g = dynamic_cast<TGroup*>(D))
          if (TView* line = g->FirstThat([](TView* V) { return V->DataSize() == sizeof(String); })) line->Select();
      });
      const uint32_t ended = RunsInApplication() ? ExecResourceDialogApp(kHelpSearchDialog, &rec)
                                                 : ExecResourceDialog(kHelpSearchDialog, &rec);
      if (ended == cmCancel) break;
      // The answers are kept before the search runs, so that cmHelpSearchAgain can repeat it even
      // when nothing is found.
      HelpViewState.SearchOptions = rec.Options;
      HelpViewState.SearchText = rec.Text;
      Search(rec.Options, rec.Text.view());
      break;
    }
    case cmHelpSearchAgain:
      Search(HelpViewState.SearchOptions | kHelpFromCursor, HelpViewState.SearchText.view());
      break;
    case cmHelpOtherConfig:
      OtherConfiguration();
      break;
    default:
      // Each bookmark command is one of ten in a row, and its distance from the first is the
      // bookmark's number.
      if (c >= cmHelpToggleBookmark && c < cmHelpToggleBookmark + 10) {
        ToggleBookmark(static_cast<int32_t>(c - cmHelpToggleBookmark));
        DrawView();
      } else if (c >= cmHelpGoToBookmark && c < cmHelpGoToBookmark + 10) {
        GoToBookmark(static_cast<int32_t>(c - cmHelpGoToBookmark));
      } else {
        return;
      }
      break;
  }
  ClearEvent(E);
}

void THelpTopicView::HandleMouse(TEvent& E) {
  const bool shift = ShiftState & (kbLeftShift | kbRightShift);
  if (!shift) ClearSelection();
  if (E.Mouse.Buttons & mbRightButton) {
    if (E.Mouse.Double) HandleKey(kbAltF1, 0);
    ClearEvent(E);
    return;
  }
  if (!(E.Mouse.Buttons & mbLeftButton) || !Topic) return;
  // Noted now, because MouseEvent overwrites E while the button is followed.
  const bool twice = E.Mouse.Double;
  const int32_t lines = Topic->NumLines();
  bool first = true;
  do {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    if (p.X >= 0 && p.Y >= 0 && p.X < Size.X && p.Y < Size.Y) {
      PlaceCursor(Delta.X + p.X + 1, std::min(Delta.Y + p.Y + 1, lines + 1));
      // A plain click starts an empty selection at the cursor, and so does a Shift click with
      // nothing selected. Otherwise the present selection is drawn out to the place clicked.
      if (first && (!shift || !Selected)) SetSelection(CursorColumn(), CursorLine(), CursorColumn(), CursorLine());
      else ExtendSelection(CursorColumn(), CursorLine());
    } else {
      const int32_t dx = p.X < 0 ? -1 : p.X >= Size.X ? 1 : 0, dy = p.Y < 0 ? -1 : p.Y >= Size.Y ? 1 : 0;
      // Outside the view each event moves the cursor one cell towards the mouse. The evMouseAuto
      // events keep coming while the button is held, so the text goes on scrolling.
      PlaceCursor(CursorColumn() + dx, CursorLine() + dy);
      ExtendSelection(CursorColumn(), CursorLine());
    }
    first = false;
    DrawView();
  } while (MouseEvent(E, evMouseMove | evMouseAuto));
  // Enter follows SelectedLink, which the drawing in the loop has just set from the clicked place.
  if (twice) HandleKey(os::kbEnter, 0);
  if (SelStartLine == SelEndLine && SelStartCol == SelEndCol) ClearSelection();
  QuickSearch.clear();
  DrawView();
  ClearEvent(E);
}

}  // namespace qor

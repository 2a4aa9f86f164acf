/*
 * Assembles an editor window from a menu, an editor view and two frame bars, and draws the bars
 * from the editor's state. A new window goes through New and Setup, a stored one through Load;
 * both make the menu afresh. The bars hold no text of their own: they reach the editor through
 * their Owner on each Draw, and SetState redraws them when the window's look changes. Drawing the
 * status line also fits its own width and the horizontal scroll bar beside it, so ChangeBounds
 * gives that bar just a first place.
 */
#include "editor/window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/langtext.h"
#include "core/streams.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/load.h"
#include "core/codepage.h"
#include "shell/windows/openfile.h"
#include "ui/lists/editframe.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"

namespace qor {
namespace {

constexpr int32_t kHScrollStart = 54;
constexpr uint8_t kIndicatorGrow = gfGrowLoY | gfGrowHiY;
constexpr uint8_t kInfoLineGrow = gfGrowHiY;

// The frame's colour and line of a window as it is: dragged, active or
// not.
struct TFrameLook {
  uint8_t Attr;
  char Fill;
  bool Active;
};
// Dragging is tested first, so a window both dragged and active gets colour 5 and OtherFill, yet
// counts as active. The colours come from the window's frame when there is one, so that the bars
// match it.
TFrameLook LookOf(TView& V, char ActiveFill, char OtherFill) {
  auto* w = dynamic_cast<TWindow*>(V.Owner);
  TView* colourer = w && w->Frame ? static_cast<TView*>(w->Frame) : &V;
  if (V.Owner && V.Owner->GetState(sfDragging)) return {colourer->MapColor(5), OtherFill, true};
  if (V.Owner && V.Owner->GetState(sfActive)) return {colourer->MapColor(3), ActiveFill, true};
  return {colourer->MapColor(1), OtherFill, false};
}

// Exchanges foreground and background: 0x1F becomes 0xF1.
uint8_t Swapped(uint8_t A) { return static_cast<uint8_t>((A << 4) | (A >> 4)); }

bool MarkSet(const TPoint& P) { return P != TPoint{-1, -1}; }

}  // namespace

String EditWindowTitle(const TEditor& E) {
  if (E.IsNotepad) return String(kNotepadTitle) + E.FileName;
  return LangText(kTxtEditorTitle) + E.FileName;
}

// ---------------------------------------------------------------- the status line

TEditorIndicator::TEditorIndicator(const TRect& Bounds) : TView(Bounds) {
  GrowMode = kIndicatorGrow;
  EventMask = evMouseDown;
}
TEditorIndicator::TEditorIndicator(LoadTag) : TView(kLoadTag) {}

void TEditorIndicator::Draw() {
  auto* w = dynamic_cast<TEditWindow*>(Owner);
  if (!w || !w->Editor) return;
  TEditor& e = *w->Editor;
  const TFrameLook look = LookOf(*this, static_cast<char>(205), static_cast<char>(196));
  const char f = look.Fill;
  // EditLine is read below, so the cursor's line has to be made the current one first.
  e.SetCurrentLine(e.CurPos.Y);
  // A cursor before or past the text gives 0, shown as [000-00]; on an 'A' it is [065-41].
  const uint8_t under = e.CurPos.X >= 0 && static_cast<std::size_t>(e.CurPos.X) < e.EditLine.size()
                            ? static_cast<uint8_t>(e.EditLine[static_cast<std::size_t>(e.CurPos.X)])
                            : 0;
  // The first four characters take one cell each, whatever the state, because the bookmark digits
  // are later recoloured by position, from cell 4 on.
  std::string s;
  s += e.Modified || e.EditLine != e.EditLineOrig ? '\x0F' : f;
  s += ArcUpdatePending(e.ArcTemp) ? 'T' : IsArcTempFile(e.ArcTemp) ? 't' : f;
  s += e.ViewOnly ? '!' : f;
  s += '<';
  for (int32_t i = 0; i < kBookmarks; ++i) s += MarkSet(e.Marks[static_cast<std::size_t>(i)]) ? static_cast<char>('1' + i) : '-';
  s += '>';
  s += f;
  if (e.Converter && e.Converter->Loaded) {
    // Cut or padded to eight cells, the width of the other branch (2 + 3 + 3), so what follows
    // keeps its column.
    std::string name(e.Converter->Name.view());
    name.resize(8, ' ');
    s += name;
  } else {
    const int32_t cp = e.Converter ? e.Converter->CodePage : 1;
    s += std::string(2, f) + (cp == 1 ? "DOS" : cp == 2 ? "WIN" : cp == 3 ? "KOI" : "XXX") + std::string(3, f);
  }
  s += f;
  char code[16];
  std::snprintf(code, sizeof code, "[%03u-%02X]", under, under);
  s += code;
  s += f;
  // An undecided line end is settled here for the editor itself, not just for display. Each text
  // below fills four cells.
  if (e.LineEnd == 0) e.LineEnd = DefaultLineEnd();
  switch (e.LineEnd) {
    case 2: s += std::string(1, f) + "Cr" + f; break;
    case 3: s += std::string(1, f) + "Lf" + f; break;
    case 1: s += "CrLf"; break;
    case 4: s += std::string("Mix") + f; break;
    default: s += "::::"; break;
  }
  s += f;
  if (e.LineDrawMode == 1) {
    s += "{\xC5}";
  } else if (e.LineDrawMode == 2) {
    s += "{\xCE}";
  } else {
    // A pending mode of 2 or more overrides ColumnBlocks, and of those only 3 means columns.
    const bool column = e.PendingColumnMode >= 2 ? e.PendingColumnMode == 3 : e.ColumnBlocks != 0;
    s += e.PersistentBlocks ? 'P' : '(';
    s += column ? '\x12' : '\x1D';
    s += e.KeepPasteUnmarked ? 'U' : ')';
  }
  s += f;
  s += std::to_string(e.CurPos.X + 1) + ":" + std::to_string(e.CurPos.Y + 1) + "/" + std::to_string(e.LineCount());
  s += f;
  const int32_t len = static_cast<int32_t>(s.size());
  // Four columns of the window stay free: a text of 50 in a window 40 wide is cut to 36.
  const int32_t width = std::max(0, std::min(len, w->Size.X - 4));
  if (Size.X != width) GrowTo(width, 1);
  TDrawBuffer b(std::max(width, 1));
  for (int32_t i = 0; i < width; ++i)
    b[i] = static_cast<TDrawCell>(static_cast<uint8_t>(s[static_cast<std::size_t>(i)]) | (look.Attr << 8));
  // The digits of the bookmarks at or after the cursor stand out.
  for (int32_t i = 0; i < kBookmarks; ++i) {
    const TPoint& m = e.Marks[static_cast<std::size_t>(i)];
    const int32_t cell = 4 + i;
    if (MarkSet(m) && cell < width && (m.Y > e.CurPos.Y || (m.Y == e.CurPos.Y && m.X >= e.CurPos.X)))
      b[cell] = static_cast<TDrawCell>((b[cell] & 0xFF) | (Swapped(look.Attr) << 8));
  }
  WriteLine(0, 0, width, 1, b.Data());
  if (e.HScrollBar) {
    TRect r = e.HScrollBar->GetBounds();
    // The bar keeps its right end and takes what the text leaves: with a window of 80, a right end
    // of 78 and a text of 50 it gets 27 columns, starting at 51, right after the text.
    const int32_t barWidth = std::max(1, w->Size.X - 4 - len + 1);
    r.A.X = std::max(0, r.B.X - barWidth);
    if (r != e.HScrollBar->GetBounds()) e.HScrollBar->Locate(r);
  }
}

void TEditorIndicator::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  auto* w = dynamic_cast<TEditWindow*>(Owner);
  if (w && w->Editor) HandleInfoLineClick(*this, *w->Editor, Event);
}

// ---------------------------------------------------------------- the bookmark bar

TEditorInfoLine::TEditorInfoLine(const TRect& Bounds, int32_t ABarKind) : TView(Bounds), BarKind(ABarKind) {
  GrowMode = kInfoLineGrow;
}
TEditorInfoLine::TEditorInfoLine(LoadTag) : TView(kLoadTag) {}

void TEditorInfoLine::Load(TStream& S) {
  TView::Load(S);
  BarKind = S.ReadNum<int32_t>();
}

void TEditorInfoLine::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(BarKind);
}

void TEditorInfoLine::Draw() {
  if (!Owner) return;
  const TFrameLook look = LookOf(*this, static_cast<char>(186), static_cast<char>(179));
  auto* w = dynamic_cast<TEditWindow*>(Owner);
  const TEditor* e = BarKind == 0 && w ? w->Editor : nullptr;
  const bool digits = look.Active && e && e->ShowMarkBar;
  for (int32_t r = 0; r < Size.Y; ++r) {
    TDrawCell cell = static_cast<TDrawCell>(static_cast<uint8_t>(look.Fill) | (look.Attr << 8));
    // Row r shows text line Delta.Y + r; with several bookmarks on one line the lowest number
    // wins.
    for (int32_t i = 0; digits && i < kBookmarks; ++i)
      if (e->Marks[static_cast<std::size_t>(i)].Y == e->Delta.Y + r && MarkSet(e->Marks[static_cast<std::size_t>(i)])) {
        cell = static_cast<TDrawCell>(('1' + i) | (Swapped(look.Attr) << 8));
        break;
      }
    WriteLine(0, r, 1, 1, &cell);
  }
}

// ---------------------------------------------------------------- the window

TEditWindow::TEditWindow(const TRect& Bounds) : TFrameMenuWindow(Bounds, "", 0, DeferParts{}) { InitParts(); }
TEditWindow::TEditWindow(LoadTag) : TFrameMenuWindow(kLoadTag) {}

TEditWindow* TEditWindow::New(const TRect& Bounds, std::string_view FileName) {
  auto* w = new TEditWindow(Bounds);
  if (!w->Setup(FileName)) {
    FreeObject(w);
    return nullptr;
  }
  return w;
}

void TEditWindow::MakeFrameMenu() {
  // Without the resource the window goes on with no menu, and the editor's OptionsMenu becomes
  // null.
  FrameMenu = LoadResourceObjectOf<TMenuView>(kEditorMenuResource);
  FrameMenuItems = nullptr;
  if (!FrameMenu) return;
  TRect r = GetExtent();
  r.Grow(-1, -1);
  r.B.Y = r.A.Y + 1;
  FrameMenu->Locate(r);
  FrameMenu->GrowMode = gfGrowHiX;
  // Load makes the menu anew, so storing it too would leave two.
  FrameMenu->Options |= ofNotStored;
  Insert(FrameMenu);
}

bool TEditWindow::Setup(std::string_view FileName) {
  Options |= ofTileable;
  MakeFrameMenu();
  // In a window of 80 by 25 the editor takes (1,2) to (79,24): inside the frame and below the menu
  // row.
  TRect r = GetExtent();
  r.Grow(-1, -1);
  ++r.A.Y;
  std::string_view name = FileName, prefix;
  // The editor is made with the bare name and Reload gets the prefix back: for ";new;a.txt" the
  // view starts with "a.txt".
  if (name.starts_with(kNewFilePrefix)) {
    prefix = kNewFilePrefix;
    name.remove_prefix(kNewFilePrefix.size());
  }
  TEditLightScrollBar* h = NewEditLightScrollBar(*this, 0);
  TEditLightScrollBar* v = NewEditLightScrollBar(*this, 1);
  Editor = new TEditor(r, h, v, name);
  Editor->OptionsMenu = FrameMenu;
  Insert(Editor);
  // The notepad's and the clipboard's names were resolved by the view.
  EditorHooks.Reload(*Editor, std::string(prefix) + std::string(Editor->FileName.view()), false);
  Editor->ClearMarkIds();
  Editor->SyncMarks();
  // Three cells are only a start; Draw sets the width the text needs.
  Indicator = new TEditorIndicator(TRect(1, Size.Y - 1, 4, Size.Y));
  Insert(Indicator);
  // The same rows as the editor, so that a digit stands beside its line.
  InfoLine = new TEditorInfoLine(TRect(0, 2, 1, Size.Y - 1), 0);
  Insert(InfoLine);
  return Editor->FileLoaded != 0;
}

void TEditWindow::Load(TStream& S) {
  TFrameMenuWindow::Load(S);
  // Read in Store's order. A missing part, or one of another type, gives null, which Valid refuses
  // on cmValid.
  Editor = dynamic_cast<TEditor*>(GetSubViewPtr(S));
  Indicator = dynamic_cast<TEditorIndicator*>(GetSubViewPtr(S));
  InfoLine = dynamic_cast<TEditorInfoLine*>(GetSubViewPtr(S));
  MakeFrameMenu();
  if (Editor) {
    Editor->OptionsMenu = FrameMenu;
    SetTitle(EditWindowTitle(*Editor).view());
  }
}

void TEditWindow::Store(TStream& S) {
  TFrameMenuWindow::Store(S);
  PutSubViewPtr(S, Editor);
  PutSubViewPtr(S, Indicator);
  PutSubViewPtr(S, InfoLine);
}

bool TEditWindow::Valid(uint32_t Command) {
  if (Command == cmValid && (!Editor || !Indicator || !InfoLine)) return false;
  return TFrameMenuWindow::Valid(Command);
}

void TEditWindow::ChangeBounds(const TRect& Bounds) {
  TFrameMenuWindow::ChangeBounds(Bounds);
  if (Editor && Editor->HScrollBar) {
    TRect bar(kHScrollStart, Size.Y - 1, std::max(kHScrollStart, Size.X - 2), Size.Y);
    Editor->HScrollBar->Locate(bar);
  }
  // The notepad and modal windows do not overwrite the remembered place.
  if (Editor && !Editor->IsNotepad && !GetState(sfModal)) {
    EditorRect = GetBounds();
    if (Framework.Desktop) EditorDeskSize = Framework.Desktop->Size;
  }
}

uint32_t TEditWindow::Execute() {
  // Cleared first, or a flag left from an earlier run would end the loop after one pass. The
  // result is cmCancel however the loop was ended.
  EndModalFlag = 0;
  do {
    TEvent e;
    GetEvent(e);
    if (e.What != evNothing) HandleEvent(e);
  } while (!EndModalFlag);
  return cmCancel;
}

TPalette TEditWindow::GetPalette() { return TPalette(kEditWindowPalette); }

void TEditWindow::SetState(uint32_t AState, bool Enable) {
  TFrameMenuWindow::SetState(AState, Enable);
  if (AState & (sfDragging | sfActive | sfSelected)) {
    if (Indicator) Indicator->DrawView();
    if (InfoLine) InfoLine->DrawView();
  }
}

void TEditWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  // TView's limits are taken directly, past the window class's. Two extra columns and rows let the
  // frame lie outside the owner, as Zoom needs.
  TView::SizeLimits(Min, Max);
  Min = kEditWindowMinSize;
  if (Owner) Max = TPoint{Owner->Size.X + 2, Owner->Size.Y + 2};
}

void TEditWindow::InitFrame() { InitEditFrame(*this); }

void TEditWindow::Zoom() {
  TPoint min, max;
  SizeLimits(min, max);
  const int32_t w = max.X - 2, h = max.Y - 2;
  // With an owner of 80 by 23, r1 is (-1,0) to (81,23), the side borders out of sight; r2 is
  // (-1,-1) to (81,24), the whole frame out of sight; r3 fills the owner; r4 leaves two cells free
  // on each side. The cycle is r3, r1, r2, then r3 again, or r4 for the notepad; any other place
  // goes to r3.
  const TRect r1(-1, 0, w + 1, h), r2(-1, -1, w + 1, h + 1), r3(0, 0, w, h), r4(2, 2, w - 2, h - 2);
  const TRect now = GetBounds();
  TRect to = r3;
  if (now == r1) to = r2;
  else if (now == r2) to = Editor && Editor->IsNotepad ? r4 : r3;
  else if (now == r3) to = r1;
  Locate(to);
  if (Frame) Frame->DrawView();
}

// ---------------------------------------------------------------- bookmarks

void SortEditorBookmarks(TEditor& E) {
  auto& marks = E.Marks;
  auto& ids = E.MarkIds;
  // First the gaps close: unset, B, unset, A becomes B, A, unset, unset. The ids are cleared, not
  // moved, when a mark changes its slot.
  for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
    if (MarkSet(marks[i])) continue;
    for (std::size_t j = i + 1; j < marks.size(); ++j)
      if (MarkSet(marks[j])) {
        marks[i] = marks[j];
        marks[j] = TPoint{-1, -1};
        ids[i] = ids[j] = 0;
        break;
      }
  }
  // The inner loop stops at the first unset mark, which is enough only because the first pass put
  // the set ones in front.
  for (std::size_t i = 0; i + 1 < marks.size(); ++i)
    for (std::size_t j = i + 1; j < marks.size() && MarkSet(marks[j]); ++j)
      if (marks[i].Greater(marks[j])) {
        std::swap(marks[i], marks[j]);
        ids[i] = ids[j] = 0;
      }
}

void SortBookmarks(TEditorInfoLine& Bar) {
  auto* w = dynamic_cast<TEditWindow*>(Bar.Owner);
  if (Bar.BarKind == 0 && w && w->Editor) SortEditorBookmarks(*w->Editor);
}

}  // namespace qor

/*
 * Lays out and drives a window with two sides, left and right, parted by a movable divider.
 * LeftView and RightView point to the view each side shows now; a file panel or a view of another
 * kind that gives up its place is collapsed and kept for later. Most actions change this shared
 * state first and then go through Relayout to ChangeBounds, which turns it into rectangles for
 * both sides. HandleEvent takes keys, broadcasts and commands and either acts on the window or
 * hands them to one or both sides. BuildSides or Load must fill the pointers before a layout can
 * divide the window, and WindowOk records whether that succeeded.
 */
#include "panels/panelwin.h"

#include <algorithm>

#include "core/streams.h"
#include "panels/companions.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "shell/host/crash.h"
#include "ui/boxes/msgbox.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/frames.h"

namespace qor {

namespace {

// The numbers from 200 to 219 are enabled and disabled with the window's selection, so they must
// fit the 8-bit command set that SetWindowCommands fills.
enum : uint32_t {
  cmShowTree = 200,
  cmShowQuickView = 201,
  cmSwapSides = 202,
  cmLeftDrive = 205,
  cmRightDrive = 206,
  cmShowInfo = 207,
  cmTogglePassive = 208,
  cmMaximiseSide = 211,
  cmLeftContextMenu = 212,
  cmRightContextMenu = 213,
  cmStackSides = 214,
  cmHalfHeight = 215,
  cmDriveContextMenu = 257,
  cmWindowTitle = 3028,
  cmPanelsChanged = 3550,
  cmRereadLeft = 61999,
  cmRereadRight = 61998,
  cmDriveHook1 = 61996,
  cmDriveHook2 = 61997,
  cmRereadVisible = 10004,
  cmQuickViewFollows = 10406,
  cmOnlyHidden = 11015,
  cmQueryCurrentFiles = 11039,
  cmCdOffered = 10412,
  cmShowDescriptions = 17068,
  cmLeftOnly = 19006,
  cmRightOnly = 19007,
  cmForbiddenClose = 3062,
};

constexpr int32_t kTitleText = 329;
constexpr int32_t kExceptionText1 = 1130;
constexpr int32_t kExceptionText2 = 1131;
constexpr uint32_t kOptCtrlArrowsToSides = 0x80;

constexpr uint32_t kbAltShiftLeft = os::KeyCodeOf(os::PcKey::Left, os::kModAlt | os::kModShift);
constexpr uint32_t kbAltShiftRight = os::KeyCodeOf(os::PcKey::Right, os::kModAlt | os::kModShift);

// A null view counts as hidden, so a side without a view can be asked about as well.
bool Visible(const TView* V) { return V && V->GetState(sfVisible); }

// The side views collapse and expand as panel views; another kind's view
// only hides and shows.
void CollapseSide(TView* V) {
  // Null fails both tests and does nothing. A panel view loses its width here, so callers that
  // need the old bounds read them before the call.
  if (auto* p = dynamic_cast<TPanelView*>(V))
    p->Collapse();
  else if (V)
    V->Hide();
}
void ExpandSide(TView* V) {
  if (auto* p = dynamic_cast<TPanelView*>(V))
    p->Expand();
  else if (V)
    V->Show();
}

// The window commands and whether their work exists.
bool WindowCommandWorks(uint32_t Command) {
  // A kind's command counts as working only while its subsystem has put a maker into PanelsSeams;
  // the layout commands need nothing from outside. A command without a case here stays disabled
  // even while the window is selected.
  switch (Command) {
    case cmShowTree:
      return PanelsSeams.Kinds.MakeTreePanel != nullptr;
    case cmShowQuickView:
      return PanelsSeams.Viewers.MakeQuickView != nullptr;
    case cmShowInfo:
      return PanelsSeams.Kinds.MakeInfoPanel != nullptr;
    case cmSwapSides:
    case cmToggleLeft:
    case cmToggleRight:
    case cmTogglePassive:
    case cmMaximiseSide:
    case cmStackSides:
    case cmHalfHeight:
      return true;
    default:
      return false;
  }
}

// Keeps the end of the path, the part that tells directories apart. With Max 20 a path of 25
// characters becomes "..." and its last 17, from index 8. Max must be at least 3, because the
// unsigned Max - 3 would wrap.
String Shortened(const String& Dir, std::size_t Max) {
  std::string s(Dir.view());
  if (s.size() > Max) s = "..." + s.substr(s.size() - (Max - 3));
  return String(s);
}

}  // namespace

// Builds both sides and leaves WindowOk 0 when that is aborted, which makes Valid refuse the
// window. UserAbort is shared with the panels' construction, so it is cleared before BuildSides
// and read after it.
TPanelWindow::TPanelWindow(const TRect& Bounds, std::string_view ATitle, uint8_t DriveNo)
    : TFrameMenuWindow(Bounds, ATitle, wnNoNumber) {
  WindowOk = 1;
  Options |= 0x80;
  EventMask = 0xFFFF;
  UserAbort = false;
  // The test against 26 comes first so that DriveValid gets only letters: 3 gives 'A' + 3 - 1,
  // which is 'C'. A rejected number becomes 0, the current drive.
  if (DriveNo > 26 || (DriveNo > 0 && !DriveValid(static_cast<char>('A' + DriveNo - 1)))) DriveNo = 0;
  LeftDriveNo = RightDriveNo = DriveNo;
  const int32_t half = Size.X / 2;
  Divider = new TPanelDivider(TRect(half, 1, half + 2, Size.Y - 1), Size.X);
  Insert(Divider);
  BuildSides();
  if (UserAbort) WindowOk = 0;
  if (!WindowOk) return;
  // The bounds stay the same; the call is for the layout, which could not divide the sides before
  // both views existed.
  ChangeBounds(GetBounds());
  // The setting names what the left side shows. The messages for 1 and 2 end in SetPanelKind,
  // which changes the passive side; that is the left one, because BuildSides has selected the
  // right panel.
  switch (PanelDefaults.LeftPanel) {
    case 1:
      Message(this, evCommand, cmShowInfo, nullptr);
      break;
    case 2:
      Message(this, evCommand, cmShowTree, nullptr);
      break;
    case 3:
      Message(this, evCommand, cmToggleLeft, nullptr);
      break;
    default:
      break;
  }
}

// Leaves the pointers null and WindowOk 0; Load fills them in and decides whether the window may
// be used.
TPanelWindow::TPanelWindow(LoadTag) : TFrameMenuWindow(kLoadTag) {}

// Creates one file panel with its scroll bar and companions, links them and inserts them all.
// Panel and HeaderView are set only at the end, so they never point to a half-built side; on an
// abort Panel is null and UserAbort tells the caller to stop.
void TPanelWindow::BuildSide(const TRect& B, TFilePanel*& Panel, TView*& HeaderView) {
  // The bar stands in the column just right of the panel. The max keeps it at least one row high:
  // rows 1 to 23 give a bar from 2 to 20, and a very low panel still gets row A.Y + 1.
  auto* bar = new TPanelScrollBar(TRect(B.B.X, B.A.Y + 1, B.B.X + 1, std::max(B.A.Y + 2, B.B.Y - 3)));
  auto* p = new TFilePanel(B, LeftDriveNo, bar);
  // Nothing has been inserted yet, so the window does not own these two and they must be freed
  // here. The panel goes first because it was given the bar.
  if (UserAbort || !p->InitOk) {
    FreeObject(p);
    FreeObject(bar);
    Panel = nullptr;
    UserAbort = true;
    return;
  }
  auto* info = new TPanelInfoLine(B, p);
  p->InfoLine = info;
  auto* header = new TPanelHeader(B, p);
  p->Header = header;
  auto* sort = new TPanelSortIndicator(TRect(B.A.X - 1, B.A.Y - 1, B.A.X, B.A.Y), p);
  p->SortIndicator = sort;
  auto* drives = new TPanelDriveLine(B, p);
  p->DriveLine = drives;
  // The companions were created with the panel's own rectangle or a corner cell. The bounds are
  // set again here, once the panel knows them all.
  p->ChangeBounds(B);
  for (TView* v : {static_cast<TView*>(bar), static_cast<TView*>(sort), static_cast<TView*>(header),
                   static_cast<TView*>(info), static_cast<TView*>(drives), static_cast<TView*>(p)})
    Insert(v);
  Panel = p;
  HeaderView = header;
}

// At a width of 80, half is 40: the left side takes columns 1 to 39, the divider 40 and 41, the
// right side 42 to 78, and the frame keeps 0 and 79. The side views are assigned only when both
// panels exist, so after an abort ChangeBounds still treats the window as undivided.
void TPanelWindow::BuildSides() {
  const int32_t half = Size.X / 2;
  TRect right(half + 2, 1, Size.X - 1, Size.Y - 1);
  TRect left(1, 1, half, Size.Y - 1);
  BuildSide(right, RightFilePanel, RightHeader);
  if (UserAbort) return;
  BuildSide(left, LeftFilePanel, LeftHeader);
  if (UserAbort) return;
  RightFilePanel->Select();
  RightView = RightFilePanel;
  LeftView = LeftFilePanel;
  LeftKind = RightKind = kSideFiles;
  InfoPanel = DescPanel = TreePanel = QuickView = nullptr;
}

// The pointers are cleared before the base class takes the window down, so that a layout, state
// change or query arriving meanwhile finds null and not a view already gone.
void TPanelWindow::Done(bool Free) {
  LeftView = RightView = nullptr;
  LeftFilePanel = RightFilePanel = nullptr;
  InfoPanel = DescPanel = TreePanel = QuickView = nullptr;
  LeftHeader = RightHeader = nullptr;
  Divider = nullptr;
  TFrameMenuWindow::Done(Free);
}

bool TPanelWindow::LeftVisible() const { return Visible(LeftView); }
bool TPanelWindow::RightVisible() const { return Visible(RightView); }
// Without the null test, a window with neither a left view nor a current view would count as
// left-selected. Whenever this is false the right side counts as the active one, even if something
// else is current.
bool TPanelWindow::LeftSelected() const { return LeftView && Current == LeftView; }
TFilePanel* TPanelWindow::ActiveFilePanel() const { return LeftSelected() ? LeftFilePanel : RightFilePanel; }
TFilePanel* TPanelWindow::PassiveFilePanel() const { return LeftSelected() ? RightFilePanel : LeftFilePanel; }
// A non-zero SavedPos is itself the flag, which is why Maximise sets it back to 0 when it restores
// the divider.
bool TPanelWindow::SideMaximised() const { return Divider && Divider->SavedPos != 0; }

// The rectangles are relative to the window; only the size of Bounds matters. At height 25 the top
// side gets rows 1 to 10 and the bottom side 13 to 23, with rows 11 and 12 between them and the
// frame at 0 and 24.
void TPanelWindow::SplitStacked(const TRect& Bounds, TRect& Top, TRect& Bottom) const {
  const int32_t w = Bounds.B.X - Bounds.A.X, h = Bounds.B.Y - Bounds.A.Y;
  Top = TRect(1, 1, w - 1, h / 2 - 1);
  Bottom = TRect(1, h / 2 + 1, w - 1, h - 1);
}

// Places the frame, both sides and the divider from Divider->Pos / Divider->Total, a proportion,
// so the split survives a change of width. The lock holds back drawing until every part has its
// new place.
void TPanelWindow::ChangeBounds(const TRect& Bounds) {
  // Before the sides are built, and after Done has cleared them, only the base class's resizing
  // applies.
  if (!Divider || !LeftView || !RightView) {
    TFrameMenuWindow::ChangeBounds(Bounds);
    return;
  }
  Lock();
  SetBounds(Bounds);
  if (Frame) Frame->ChangeBounds(TRect(0, 0, Size.X, Size.Y));
  const int32_t inner = Size.X - 2;
  const int32_t total = std::max(1, Divider->Total);
  // The clamp leaves room for the divider's two columns. At width 80 with Pos 40 of 80, x is 78 *
  // 40 / 80 = 39. With a maximised left side, 79 of 80 gives 77, so the right side runs from 79 to
  // 79 and has no width.
  const int32_t x = std::clamp(inner * Divider->Pos / total, 1, std::max(1, Size.X - 3));
  const bool lv = LeftVisible(), rv = RightVisible();
  TRect whole(1, 1, Size.X - 1, Size.Y - 1);
  if (lv && rv) {
    if (Stacked) {
      TRect top, bottom;
      SplitStacked(TRect(0, 0, Size.X, Size.Y), top, bottom);
      LeftView->ChangeBounds(top);
      RightView->ChangeBounds(bottom);
      Divider->Hide();
    } else {
      LeftView->ChangeBounds(TRect(1, 1, x, Size.Y - 1));
      RightView->ChangeBounds(TRect(x + 2, 1, Size.X - 1, Size.Y - 1));
      TRect d(x, 1, x + 2, Size.Y - 1);
      Divider->Locate(d);
      Divider->Show();
    }
  } else {
    // With one side hidden the other takes all the space inside the frame, whether stacked or not.
    Divider->Hide();
    if (lv) LeftView->ChangeBounds(whole);
    if (rv) RightView->ChangeBounds(whole);
  }
  DrawView();
  Unlock();
}

void TPanelWindow::Relayout() { ChangeBounds(GetBounds()); }

void TPanelWindow::Draw() { TFrameMenuWindow::Draw(); }

TPalette TPanelWindow::GetPalette() { return PanelWindowPalette; }

void TPanelWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  TFrameMenuWindow::SizeLimits(Min, Max);
  Min.X = std::max(Min.X, 22);
}

// A window whose construction or loading failed answers false to every command, which is how its
// creator learns of it.
bool TPanelWindow::Valid(uint32_t Command) {
  if (Command == cmForbiddenClose) return false;
  return TFrameMenuWindow::Valid(Command) && WindowOk;
}

// A stacked window with a hidden side does not zoom.
void TPanelWindow::Zoom() {
  if (Stacked && !(LeftVisible() && RightVisible())) return;
  TFrameMenuWindow::Zoom();
}

// Every command of the range lands in exactly one of the two sets, so one whose maker is absent is
// turned off even when the window becomes selected.
void TPanelWindow::SetWindowCommands(bool Enable) {
  TCommandBits on, off;
  for (uint32_t c = 200; c <= 219; ++c) {
    if (Enable && WindowCommandWorks(c))
      on.Add(static_cast<uint8_t>(c));
    else
      off.Add(static_cast<uint8_t>(c));
  }
  DisableCommands(off);
  if (Enable) EnableCommands(on);
}

void TPanelWindow::SetState(uint32_t AState, bool Enable) {
  // The base class goes first because the GetState tests below must see the new bits.
  TFrameMenuWindow::SetState(AState, Enable);
  if (AState & sfSelected) SetWindowCommands(Enable);
  if ((AState & (sfActive | sfSelected | sfDragging)) && Divider) {
    Divider->DrawView();
    if (Stacked || HalfHeight) {
      if (LeftHeader) LeftHeader->DrawView();
      if (RightHeader) RightHeader->DrawView();
    }
  }
  if ((AState & (sfActive | sfSelected)) && Enable && GetState(sfActive) && GetState(sfSelected) && Owner) {
    // The command line stays on top of the window.
    TGroup* desk = Owner;
    TView* line = CmdLine();
    // The move is skipped when the line already follows the window, so activating it again does
    // not reorder the desktop. The desktop's lock hides the moment in which the window is out of
    // the group.
    if (line && line->Owner == desk && line != this && NextView() != line) {
      desk->Lock();
      desk->Delete(this);
      desk->InsertBefore(this, line);
      desk->Unlock();
    }
  }
}

// Returns the member itself, so SetPanelKind can store a newly made view through it. Any kind
// without a case gets DescPanel, the file kind too, so callers must not ask for that one.
TView*& TPanelWindow::KindView(int32_t Kind) {
  switch (Kind) {
    case kSideInfo:
      return InfoPanel;
    case kSideTree:
      return TreePanel;
    case kSideQuickView:
      return QuickView;
    default:
      return DescPanel;
  }
}

// Works on the passive side through references to its view and kind, so the assignments below
// change the window's members. A view is made the first time its kind is asked for and then kept
// in its KindView slot; leaving the side only collapses it.
void TPanelWindow::SetPanelKind(int32_t Kind) {
  const bool passiveLeft = !LeftSelected();
  TView*& side = passiveLeft ? LeftView : RightView;
  int32_t& sideKind = passiveLeft ? LeftKind : RightKind;
  const int32_t otherKind = passiveLeft ? RightKind : LeftKind;
  TFilePanel* own = passiveLeft ? LeftFilePanel : RightFilePanel;
  if (!side || !own) return;
  if (sideKind == Kind && Visible(side)) {
    // The side gets its file panel back.
    const TRect b = side->GetBounds();
    CollapseSide(side);
    ExpandSide(own);
    own->ChangeBounds(b);
    side = own;
    sideKind = kSideFiles;
    own->Reread();
    Relayout();
    return;
  }
  // A quick view is refused while either side shows the tree.
  if (Kind == kSideQuickView && (sideKind == kSideTree || otherKind == kSideTree)) return;
  TView*& view = KindView(Kind);
  if (!view) {
    TView* (*make)(const TRect&) = Kind == kSideInfo   ? PanelsSeams.Kinds.MakeInfoPanel
                                   : Kind == kSideTree ? PanelsSeams.Kinds.MakeTreePanel
                                   : Kind == kSideQuickView ? PanelsSeams.Viewers.MakeQuickView
                                                            : PanelsSeams.Kinds.MakeDescPanel;
    if (!make) return;
    TView* v = make(side->GetBounds());
    if (!v) return;
    // Checked before the insertion, while the view still belongs to nobody and can simply be
    // freed. The side has not been touched yet, so a failure leaves it as it was.
    if (!v->Valid(cmValid)) {
      FreeObject(v);
      return;
    }
    InsertBefore(v, First());
    view = v;
  }
  if (view == side) return;
  const TRect b = side->GetBounds();
  CollapseSide(side);
  ExpandSide(view);
  view->ChangeBounds(b);
  side = view;
  sideKind = Kind;
  Relayout();
}

// Hides or shows one side. Nothing happens while the other side is hidden, so this can never leave
// the window with no visible side.
void TPanelWindow::Toggle(bool Left) {
  TView* mine = Left ? LeftView : RightView;
  TView* other = Left ? RightView : LeftView;
  if (!mine || !Visible(other)) return;
  if (!Visible(mine)) {
    ExpandSide(mine);
    // A non-empty SavedBounds means that hiding the side may have narrowed the window; it gets its
    // old rectangle back, and the record is emptied so that it serves only once.
    if (Stacked || SavedBounds.B.X > SavedBounds.A.X) {
      TRect r = SavedBounds;
      SavedBounds = TRect();
      Locate(r);
    } else {
      Relayout();
    }
  } else {
    SavedBounds = GetBounds();
    TRect r = GetBounds();
    // Side by side, the window shrinks around the side that stays. In a window from 0 to 80,
    // hiding the right side with the left one at 1 to 39 gives 0 to 41; hiding the left with the
    // right one at 41 to 79 gives 40 to 81, cut to 80. Stacked sides keep the window's size.
    if (!Stacked) {
      const TRect o = other->GetBounds();
      r.A.X = GetBounds().A.X + o.A.X - 1;
      r.B.X = GetBounds().A.X + o.B.X + 2;
      if (Left) r.A.X = std::max(r.A.X, GetBounds().A.X);
      r.B.X = std::min(r.B.X, GetBounds().B.X);
    }
    CollapseSide(mine);
    // Moves the selection off the hidden side, so that keys go to the one still shown.
    other->Select();
    // The remaining side must be laid out anew even when the window itself keeps its bounds, as it
    // does when stacked.
    if (r == GetBounds())
      Relayout();
    else
      Locate(r);
  }
  if (Framework.Application) Message(Framework.Application, evBroadcast, cmRereadLeft, Owner);
}

void TPanelWindow::ToggleLeft() { Toggle(true); }
void TPanelWindow::ToggleRight() { Toggle(false); }

// A toggle: gives the selected side nearly all the width, or restores the divider. Neither happens
// while a side is hidden and nothing is maximised; then only the layout runs again.
void TPanelWindow::Maximise() {
  if (!Stacked) HalfHeight = 0;
  if (!Divider) return;
  if (!SideMaximised() && LeftVisible() && RightVisible()) {
    // The old pair is kept whole, since Total changes too. Pos goes to one end of the new scale,
    // and ChangeBounds clamps it so that the other side gets no width.
    Divider->SavedPos = Divider->Pos;
    Divider->SavedTotal = Divider->Total;
    Divider->Total = Size.X;
    Divider->Pos = LeftSelected() ? Size.X - 1 : 1;
  } else if (SideMaximised()) {
    // Either way the saved pair comes back: with equal totals the scaling cancels out, and with
    // different ones the next line restores both numbers.
    Divider->Pos = Divider->SavedPos * Divider->Total / std::max(1, Divider->SavedTotal);
    if (Divider->Total != Divider->SavedTotal) Divider->Pos = Divider->SavedPos, Divider->Total = Divider->SavedTotal;
    // Zero ends the maximised state, and a total of 1 keeps the pair usable as a divisor.
    Divider->SavedPos = 0;
    Divider->SavedTotal = 1;
  }
  Relayout();
}

void TPanelWindow::ToggleStacked() {
  // Half height ends and a hidden side returns first, so stacking starts from a full window with
  // both sides shown.
  if (HalfHeight) ToggleHalfHeight();
  if (!LeftVisible()) ToggleLeft();
  if (!RightVisible()) ToggleRight();
  if (!Stacked) {
    LeftSaved = LeftView->GetBounds();
    RightSaved = RightView->GetBounds();
    Stacked = 1;
  } else {
    Stacked = 0;
  }
  Relayout();
}

// On a desktop of 25 rows the window takes rows 0 to 11. Switched back it takes 0 to 23, leaving
// the last row free.
void TPanelWindow::ToggleHalfHeight() {
  if (!Owner) return;
  TRect r = GetBounds();
  const TRect desk = Owner->GetExtent();
  if (!HalfHeight) {
    LeftSaved = LeftView->GetBounds();
    RightSaved = RightView->GetBounds();
    r.A.Y = desk.A.Y;
    r.B.Y = desk.A.Y + (desk.B.Y - desk.A.Y) / 2;
    HalfHeight = 1;
  } else {
    r.A.Y = desk.A.Y;
    r.B.Y = desk.B.Y - 1;
    HalfHeight = 0;
  }
  Locate(r);
  Relayout();
}

// Kind, file panel, header and view must change places together, or a side would answer with the
// other's panel. The selected view stays selected, so the active side moves across with it.
void TPanelWindow::Swap() {
  std::swap(LeftKind, RightKind);
  std::swap(LeftFilePanel, RightFilePanel);
  std::swap(LeftHeader, RightHeader);
  std::swap(LeftView, RightView);
  Relayout();
  Redraw();
}

// The wanted side is shown first, because Toggle refuses to hide the other while this one is
// hidden.
void TPanelWindow::ShowOnly(bool Left) {
  TView* mine = Left ? LeftView : RightView;
  TView* other = Left ? RightView : LeftView;
  if (!Visible(mine)) Toggle(Left);
  if (Visible(other)) Toggle(!Left);
}

// With Copy the right panel gets the event as it arrived, even if the left one has cleared it.
void TPanelWindow::ToBoth(TEvent& Event, bool Copy) {
  const TEvent saved = Event;
  if (LeftFilePanel) LeftFilePanel->HandleEvent(Event);
  if (Copy) Event = saved;
  if (RightFilePanel) RightFilePanel->HandleEvent(Event);
}

// Goes through the window's own command, so SetPanelKind acts on whichever side is passive; the
// caller must have selected the opposite side. A hidden side is left with its file panel.
void TPanelWindow::ShowKindAgain(bool Left, int32_t Kind) {
  const uint32_t cmd = Kind == kSideInfo   ? cmShowInfo
                       : Kind == kSideTree ? cmShowTree
                       : Kind == kSideQuickView ? cmShowQuickView
                       : Kind == kSideDescriptions ? static_cast<uint32_t>(cmShowDescriptions)
                                                   : 0u;
  if (cmd && Visible(Left ? LeftView : RightView)) Message(this, evCommand, cmd, nullptr);
}

void TPanelWindow::HandleEvent(TEvent& Event) {
  if (Event.What == evKeyDown) {
    const uint32_t key = Event.Key.KeyCode;
    if (key == os::kbTab) {
      const bool maxed = SideMaximised();
      // Maximise works on the selected side, so the split is restored, the selection moves, and
      // the newly selected side is maximised in its turn.
      if (maxed) Maximise();
      Lock();
      SelectNext(false);
      Unlock();
      if (maxed) Maximise();
      ClearEvent(Event);
      return;
    }
    if ((key == kbAltShiftLeft || key == kbAltShiftRight) && !Stacked && LeftVisible() && RightVisible() &&
        !SideMaximised() && Divider) {
      const int32_t inner = Size.X - 2;
      int32_t x = inner * Divider->Pos / std::max(1, Divider->Total);
      x += key == kbAltShiftLeft ? -1 : 1;
      // The divider stops one column from either edge.
      x = std::clamp(x, 2, std::max(2, Size.X - 4));
      // With Total set to the inner width, the layout's division gives back exactly x. At width
      // 80, a step right from 39 stores 40 of 78, and 78 * 40 / 78 is 40; another scale could
      // round the step away.
      Divider->Total = inner;
      Divider->Pos = x;
      Relayout();
      ClearEvent(Event);
      return;
    }
    if ((key == os::kbCtrlLeft || key == os::kbCtrlRight || key == os::kbCtrlShiftLeft || key == os::kbCtrlShiftRight) &&
        (FileManagerSetup.Options & kOptCtrlArrowsToSides) && RightView) {
      RightView->HandleEvent(Event);
      return;
    }
  }
  if (Event.What == evBroadcast) {
    switch (Event.Message.Command) {
      case cmPanelsChanged:
        ClearEvent(Event);
        return;
      case cmQueryCurrentFiles: {
        auto* reply = static_cast<TCurrentFilesReply*>(Event.Message.InfoPtr);
        if (reply) {
          if (TFilePanel* a = ActiveFilePanel()) a->WriteSelectionList(reply->ActiveList, reply->Active);
          if (TFilePanel* p = PassiveFilePanel()) p->WriteSelectionList(reply->PassiveList, reply->Passive);
        }
        ClearEvent(Event);
        return;
      }
      case cmCdOffered:
        if (Current) {
          // The view gets the broadcast as a command. The change is made in the caller's event,
          // not in a copy.
          Event.What = evCommand;
          Current->HandleEvent(Event);
        }
        return;
      case cmPanelPassiveDir: {
        TView* passive = LeftSelected() ? RightView : LeftView;
        if (passive) {
          Event.What = evCommand;
          passive->HandleEvent(Event);
        }
        return;
      }
      default:
        break;
    }
  }
  if (Event.What == evCommand) {
    const uint32_t cmd = Event.Message.Command;
    switch (cmd) {
      case cmRereadLeft:
      case cmRereadRight: {
        TFilePanel* p = cmd == cmRereadLeft ? LeftFilePanel : RightFilePanel;
        // Passed on as a reread command with the sender's InfoPtr, to the file panel even when its
        // side shows another kind.
        if (p) Message(p, evCommand, cmRereadVisible, Event.Message.InfoPtr);
        return;
      }
      case cmDriveHook1:
      case cmDriveHook2:
        ToBoth(Event, true);
        ClearEvent(Event);
        return;
      case cmToggleLeft:
      case cmToggleRight:
        // A maximised side swallows the command. Hiding the only visible side is not done; the
        // application is told instead.
        if (!SideMaximised()) {
          const bool left = cmd == cmToggleLeft;
          TView* mine = left ? LeftView : RightView;
          TView* other = left ? RightView : LeftView;
          if (Visible(mine) && !Visible(other)) {
            if (Framework.Application) Message(Framework.Application, evCommand, cmOnlyHidden, nullptr);
          } else {
            Toggle(left);
          }
        }
        ClearEvent(Event);
        return;
      case cmTogglePassive:
        if (!SideMaximised()) Toggle(!LeftSelected());
        ClearEvent(Event);
        return;
      case cmMaximiseSide:
        Maximise();
        ClearEvent(Event);
        return;
      case cmStackSides:
        ToggleStacked();
        ClearEvent(Event);
        return;
      case cmHalfHeight:
        ToggleHalfHeight();
        ClearEvent(Event);
        return;
      case cmSwapSides:
        Swap();
        ClearEvent(Event);
        return;
      case cmShowTree:
      case cmShowQuickView:
      case cmShowInfo:
      case cmShowDescriptions: {
        const int32_t kind = cmd == cmShowTree        ? kSideTree
                             : cmd == cmShowQuickView ? kSideQuickView
                             : cmd == cmShowInfo      ? kSideInfo
                                                      : kSideDescriptions;
        SetPanelKind(kind);
        if (kind == kSideQuickView && Current) Message(Current, evCommand, cmQuickViewFollows, nullptr);
        ClearEvent(Event);
        return;
      }
      case cmLeftContextMenu:
      case cmRightContextMenu: {
        TFilePanel* p = cmd == cmLeftContextMenu ? LeftFilePanel : RightFilePanel;
        if (p) Message(p, evCommand, cmDriveContextMenu, nullptr);
        ClearEvent(Event);
        return;
      }
      case cmWindowTitle: {
        String title = GetString(kTitleText);
        std::string t(title.view());
        String l = LeftFilePanel ? Shortened(LeftFilePanel->Dir, 20) : String();
        String r = RightFilePanel ? Shortened(RightFilePanel->Dir, 20) : String();
        t += l.view();
        t += ",";
        t += r.view();
        SetTitle(t);
        if (Frame) Frame->DrawView();
        ClearEvent(Event);
        return;
      }
      case cmLeftOnly:
      case cmRightOnly:
        ShowOnly(cmd == cmLeftOnly);
        ClearEvent(Event);
        return;
      case cmPanelCurrentFile: {
        // The quick view wins when a side is set to it, then a visible information panel, then the
        // descriptions; with none of these the command is just consumed.
        TView* target = QuickView && (LeftKind == kSideQuickView || RightKind == kSideQuickView) ? QuickView
                        : Visible(InfoPanel)                                                     ? InfoPanel
                                                                                                 : DescPanel;
        if (target) target->HandleEvent(Event);
        ClearEvent(Event);
        return;
      }
      case 10016:
      case 10017:
        ToBoth(Event, true);
        return;
      case 10214:
      case 10215: {
        const TEvent saved = Event;
        if (LeftView) LeftView->HandleEvent(Event);
        Event = saved;
        if (RightView) RightView->HandleEvent(Event);
        ClearEvent(Event);
        return;
      }
      case 10504:
      case 10007:
        if (TreePanel) {
          TEvent e = Event;
          TreePanel->HandleEvent(e);
        }
        return;
      case cmActiveDirChanged: {
        // Each side works on its own copy, so neither can clear the event for the other or for the
        // sender.
        TEvent e = Event;
        if (LeftView) LeftView->HandleEvent(e);
        e = Event;
        if (RightView) RightView->HandleEvent(e);
        return;
      }
      case 11042:
      case 11035:
      case 11034:
      case 3038:
      case 11029:
      case cmRereadVisible:
        ToBoth(Event, true);
        ClearEvent(Event);
        return;
      case 10509:
      case 10303: {
        TEvent e = Event;
        // Only a file panel that its side is showing gets these, again as a copy.
        if (LeftKind == kSideFiles && LeftFilePanel) LeftFilePanel->HandleEvent(e);
        e = Event;
        if (RightKind == kSideFiles && RightFilePanel) RightFilePanel->HandleEvent(e);
        return;
      }
      default:
        break;
    }
  }
  TFrameMenuWindow::HandleEvent(Event);
}

// Load must read these fields in the same order and sizes. Eight view references always follow,
// while the tree, quick view and descriptions each have a presence byte in front.
void TPanelWindow::Store(TStream& S) {
  TFrameMenuWindow::Store(S);
  S.Write(&SavedBounds, 16);
  S.Write(&LeftKind, 4);
  S.Write(&RightKind, 4);
  S.Write(&Stacked, 1);
  const uint8_t half = Stacked ? 0 : HalfHeight;
  S.Write(&half, 1);
  S.Write(&LeftSaved, 16);
  S.Write(&RightSaved, 16);
  for (TView* v : {static_cast<TView*>(Divider), LeftView, RightView, static_cast<TView*>(LeftFilePanel),
                   static_cast<TView*>(RightFilePanel), InfoPanel, LeftHeader, RightHeader})
    PutSubViewPtr(S, v);
  for (TView* v : {TreePanel, QuickView, DescPanel}) {
    const uint8_t present = v ? 1 : 0;
    S.Write(&present, 1);
    if (v) PutSubViewPtr(S, v);
  }
}

void TPanelWindow::Load(TStream& S) {
  TFrameMenuWindow::Load(S);
  // Stays 0 through every early return below, so that Valid rejects a window whose data is
  // incomplete.
  WindowOk = 0;
  S.Read(&SavedBounds, 16);
  S.Read(&LeftKind, 4);
  S.Read(&RightKind, 4);
  S.Read(&Stacked, 1);
  S.Read(&HalfHeight, 1);
  if (Stacked) HalfHeight = 0;
  S.Read(&LeftSaved, 16);
  S.Read(&RightSaved, 16);
  TView* refs[8] = {};
  for (TView*& v : refs) v = GetSubViewPtr(S);
  TView* optional[3] = {};
  for (TView*& v : optional) {
    uint8_t present = 0;
    S.Read(&present, 1);
    if (present) v = GetSubViewPtr(S);
  }
  // Leaves before any pointer is set, so the layout keeps treating the window as undivided.
  if (S.Status != stOk) return;
  // A reference to a view of the wrong class becomes null in the cast and is caught by the check
  // below.
  Divider = dynamic_cast<TPanelDivider*>(refs[0]);
  LeftView = refs[1];
  RightView = refs[2];
  LeftFilePanel = dynamic_cast<TFilePanel*>(refs[3]);
  RightFilePanel = dynamic_cast<TFilePanel*>(refs[4]);
  InfoPanel = refs[5];
  LeftHeader = refs[6];
  RightHeader = refs[7];
  TreePanel = optional[0];
  QuickView = optional[1];
  DescPanel = optional[2];
  // A form whose references are not the window's own views is never used.
  if (!Divider || !LeftFilePanel || !RightFilePanel || !LeftView || !RightView || LeftFilePanel == RightFilePanel)
    return;
  auto kindOk = [](int32_t K) { return K >= kSideInfo && K <= kSideDescriptions; };
  if (!kindOk(LeftKind) || !kindOk(RightKind)) return;
  // The kinds come back with the file panels; a side that showed another
  // kind asks for it again below.
  int32_t resetKind = 0;
  bool resetLeft = false;
  if (LeftKind == kSideFiles && RightKind != kSideFiles) {
    resetKind = RightKind;
    RightKind = kSideFiles;
    if (RightView != RightFilePanel) {
      // Bounds and visibility are read before the collapse changes both; the file panel takes them
      // over, and a hidden side stays hidden.
      const TRect b = RightView->GetBounds();
      const bool shown = Visible(RightView);
      CollapseSide(RightView);
      RightView = RightFilePanel;
      if (shown) ExpandSide(RightFilePanel);
      RightFilePanel->ChangeBounds(b);
    }
    // Selecting the left panel makes the right side passive, the one SetPanelKind will change when
    // the kind is asked for again.
    LeftFilePanel->Select();
  } else if (LeftKind != kSideFiles) {
    resetKind = LeftKind;
    resetLeft = true;
    LeftKind = kSideFiles;
    if (LeftView != LeftFilePanel) {
      const TRect b = LeftView->GetBounds();
      const bool shown = Visible(LeftView);
      CollapseSide(LeftView);
      LeftView = LeftFilePanel;
      if (shown) ExpandSide(LeftFilePanel);
      LeftFilePanel->ChangeBounds(b);
    }
    RightFilePanel->Select();
  }
  WindowOk = 1;
  // Comes last because it runs a whole command on the window, which needs every pointer in place.
  if (resetKind) ShowKindAgain(resetLeft, resetKind);
}

TPanelWindow* FindPanelWindow() {
  TGroup* desk = Framework.Desktop;
  // The predicate has already checked the class, so the static cast is sound for a hit, and null
  // stays null.
  return desk ? static_cast<TPanelWindow*>(
                    desk->FirstThat([](TView* V) { return dynamic_cast<TPanelWindow*>(V) != nullptr; }))
              : nullptr;
}

void AskGenerateException() {
  std::string text(GetString(kExceptionText1).view());
  text += "\r";
  text += GetString(kExceptionText2).view();
  if (MessageBox(text, {}, 0xA01) != cmYes) return;
  EndThroughCrashReport(0xC0000005, 0);
}

}  // namespace qor

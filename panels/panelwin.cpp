#include "panels/panelwin.h"

#include <algorithm>

#include "core/pathnames.h"
#include "core/shellquote.h"
#include "core/streams.h"
#include "core/strings.h"
#include "panels/companions.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "shell/base/services.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "shell/host/crash.h"
#include "ui/boxes/msgbox.h"
#include "ui/completion/completion.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/frames.h"

namespace qor {

namespace {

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
  cmShowFile = 10106,
  cmShowFileCommand = 19010,
  cmInfoLinesAsked = 19014,
  cmMakeWayForLine = 17055,
  cmAskOtherDir = 17107,
  cmCompareFiles = 62011,
  cmCompareWith = 10211,
  cmAskedName = 65507,
  cmPanelDriveMenu2 = 170,
  cmPanelGoToDrive = 10019,
  cmPanelGoToPath = 10020,
};

constexpr int32_t kTitleText = 329;
constexpr int32_t kExceptionText1 = 1130;
constexpr int32_t kExceptionText2 = 1131;
constexpr uint32_t kOptCtrlArrowsToSides = 0x80;
constexpr uint32_t kOptAltDigitsToSides = 0x40;

constexpr uint32_t kbAltShiftLeft = os::KeyCodeOf(os::PcKey::Left, os::kModAlt | os::kModShift);
constexpr uint32_t kbAltShiftRight = os::KeyCodeOf(os::PcKey::Right, os::kModAlt | os::kModShift);

bool Visible(const TView* V) { return V && V->GetState(sfVisible); }

// A program path into the command line at its cursor: the host path,
// quoted for the place in the line where it goes (the line runs through
// the host's shell, so a name never runs anything).
void InsertPathIntoCommandLine(std::string_view Path) {
  TCmdLine* line = CmdLine();
  if (!line) return;
  const std::string host = HostPathOf(Path);
  if (host.empty()) return;
  std::string before(CmdLineText.view().substr(0, std::min<std::size_t>(line->CurPos, CmdLineText.size())));
  // The line puts a blank before a text that would touch a word.
  if (!before.empty() && !WordDelimiters.Has(before.back())) before += ' ';
  String form;
  if (!QuoteForCommandLine(before, host, form)) return;
  Message(line, evCommand, cmCmdLineInsert, &form);
}

bool ShiftHeldNow() { return GetShiftState() & (kbLeftShift | kbRightShift); }
bool CtrlHeldNow() { return GetShiftState() & kbCtrlShift; }

// The side views collapse and expand as panel views; another kind's view
// only hides and shows.
void CollapseSide(TView* V) {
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
  switch (Command) {
    case cmShowTree:
      return PanelsSeams.Kinds.MakeTreePanel != nullptr;
    case cmShowQuickView:
      return PanelsSeams.Viewers.MakeQuickView != nullptr;
    case cmShowInfo:
      return PanelsSeams.Kinds.MakeInfoPanel != nullptr;
    case cmLeftDrive:
    case cmRightDrive:
      return ShellServices.Panels.ExecDriveMenu != nullptr;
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

String Shortened(const String& Dir, std::size_t Max) {
  std::string s(Dir.view());
  if (s.size() > Max) s = "..." + s.substr(s.size() - (Max - 3));
  return String(s);
}

}  // namespace

TPanelWindow::TPanelWindow(const TRect& Bounds, std::string_view ATitle, uint8_t DriveNo)
    : TFrameMenuWindow(Bounds, ATitle, wnNoNumber) {
  WindowOk = 1;
  Options |= 0x80;
  EventMask = 0xFFFF;
  UserAbort = false;
  if (DriveNo > 26 || (DriveNo > 0 && !DriveValid(static_cast<char>('A' + DriveNo - 1)))) DriveNo = 0;
  LeftDriveNo = RightDriveNo = DriveNo;
  const int32_t half = Size.X / 2;
  Divider = new TPanelDivider(TRect(half, 1, half + 2, Size.Y - 1), Size.X);
  Insert(Divider);
  BuildSides();
  if (UserAbort) WindowOk = 0;
  if (!WindowOk) return;
  ChangeBounds(GetBounds());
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

TPanelWindow::TPanelWindow(LoadTag) : TFrameMenuWindow(kLoadTag) {}

void TPanelWindow::BuildSide(const TRect& B, TFilePanel*& Panel, TView*& HeaderView) {
  auto* bar = new TPanelScrollBar(TRect(B.B.X, B.A.Y + 1, B.B.X + 1, std::max(B.A.Y + 2, B.B.Y - 3)));
  auto* p = new TFilePanel(B, LeftDriveNo, bar);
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
  p->ChangeBounds(B);
  for (TView* v : {static_cast<TView*>(bar), static_cast<TView*>(sort), static_cast<TView*>(header),
                   static_cast<TView*>(info), static_cast<TView*>(drives), static_cast<TView*>(p)})
    Insert(v);
  Panel = p;
  HeaderView = header;
}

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
bool TPanelWindow::LeftSelected() const { return LeftView && Current == LeftView; }
TFilePanel* TPanelWindow::ActiveFilePanel() const { return LeftSelected() ? LeftFilePanel : RightFilePanel; }
TFilePanel* TPanelWindow::PassiveFilePanel() const { return LeftSelected() ? RightFilePanel : LeftFilePanel; }
bool TPanelWindow::SideMaximised() const { return Divider && Divider->SavedPos != 0; }

void TPanelWindow::SplitStacked(const TRect& Bounds, TRect& Top, TRect& Bottom) const {
  const int32_t w = Bounds.B.X - Bounds.A.X, h = Bounds.B.Y - Bounds.A.Y;
  Top = TRect(1, 1, w - 1, h / 2 - 1);
  Bottom = TRect(1, h / 2 + 1, w - 1, h - 1);
}

void TPanelWindow::ChangeBounds(const TRect& Bounds) {
  if (!Divider || !LeftView || !RightView) {
    TFrameMenuWindow::ChangeBounds(Bounds);
    return;
  }
  Lock();
  SetBounds(Bounds);
  if (Frame) Frame->ChangeBounds(TRect(0, 0, Size.X, Size.Y));
  const int32_t inner = Size.X - 2;
  const int32_t total = std::max(1, Divider->Total);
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

bool TPanelWindow::Valid(uint32_t Command) {
  if (Command == cmForbiddenClose) return false;
  return TFrameMenuWindow::Valid(Command) && WindowOk;
}

void TPanelWindow::Zoom() {
  if (Stacked && !(LeftVisible() && RightVisible())) return;
  TFrameMenuWindow::Zoom();
}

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
    if (line && line->Owner == desk && line != this && NextView() != line) {
      desk->Lock();
      desk->Delete(this);
      desk->InsertBefore(this, line);
      desk->Unlock();
    }
  }
}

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

void TPanelWindow::SetPanelKind(int32_t Kind) {
  const bool passiveLeft = !LeftSelected();
  TView*& side = passiveLeft ? LeftView : RightView;
  int32_t& sideKind = passiveLeft ? LeftKind : RightKind;
  const int32_t otherKind = passiveLeft ? RightKind : LeftKind;
  TFilePanel* own = passiveLeft ? LeftFilePanel : RightFilePanel;
  if (!side || !own) return;
  if (sideKind == Kind && Visible(side)) {
    FilePanelBack(passiveLeft);
    own->Reread();
    Relayout();
    return;
  }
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

void TPanelWindow::FilePanelBack(bool Left) {
  TView*& side = Left ? LeftView : RightView;
  TFilePanel* own = Left ? LeftFilePanel : RightFilePanel;
  if (!side || !own || side == own) return;
  const TRect b = side->GetBounds();
  const bool shown = Visible(side);
  CollapseSide(side);
  if (shown) ExpandSide(own);
  own->ChangeBounds(b);
  side = own;
  (Left ? LeftKind : RightKind) = kSideFiles;
}

TView* TPanelWindow::RoutedSide(uint16_t LeftKeyBit) const {
  // Only a console that tells the left key from the right one says so.
  const bool left = ShiftStateLive() && (os::Console().ShiftState() & LeftKeyBit);
  return left && LeftVisible() ? LeftView : RightView;
}

void TPanelWindow::PutSideDir(bool Left) {
  TView* v = Left ? LeftView : RightView;
  if (!v) return;
  String dir;
  Message(v, evCommand, cmWindowTitle, &dir);
  if (dir.empty()) return;
  AddBackslash(dir);
  InsertPathIntoCommandLine(dir.view());
}

void TPanelWindow::PutSideName(bool Left, bool OtherName) {
  TView* v = Left ? LeftView : RightView;
  TView* named = OtherName ? (Left ? RightView : LeftView) : v;
  if (!v || !named) return;
  String dir, name;
  Message(v, evCommand, cmWindowTitle, &dir);
  Message(named, evCommand, cmAskedName, &name);
  if (dir.empty()) return;
  AddBackslash(dir);
  InsertPathIntoCommandLine(MakePath(dir.view(), name.view()).view());
}

void TPanelWindow::ShowOtherSidesDir(bool TargetLeft) {
  TFilePanel* source = TargetLeft ? RightFilePanel : LeftFilePanel;
  TFilePanel* target = TargetLeft ? LeftFilePanel : RightFilePanel;
  if ((TargetLeft ? RightKind : LeftKind) != kSideFiles || !source || !target) return;
  if (!Visible(TargetLeft ? LeftView : RightView)) Toggle(TargetLeft);
  if ((TargetLeft ? LeftKind : RightKind) != kSideFiles) {
    FilePanelBack(TargetLeft);
    Relayout();
  }
  String dir = source->Dir;
  Message(target, evCommand, cmPanelGoToPath, &dir);
}

bool TPanelWindow::SideDirKey(uint32_t Key) {
  const uint8_t scan = static_cast<uint8_t>(Key >> 8);
  const uint32_t mods = (Key >> 16) & 0x0F;
  if ((Key & 0xFF) != 0) return false;
  const uint8_t lb = static_cast<uint8_t>(os::KeyCodeOf(os::PcKey::LBracket, os::kModCtrl) >> 8);
  const uint8_t rb = static_cast<uint8_t>(os::KeyCodeOf(os::PcKey::RBracket, os::kModCtrl) >> 8);
  const uint8_t comma = static_cast<uint8_t>(os::KeyCodeOf(os::PcKey::Comma, os::kModCtrl) >> 8);
  const uint8_t period = static_cast<uint8_t>(os::KeyCodeOf(os::PcKey::Period, os::kModCtrl) >> 8);
  const bool shift = mods & 0x03;
  if ((scan == lb || scan == rb) && (mods == 0x4 || mods == 0x7 || mods == 0x8 || mods == 0xB) &&
      (mods & 0x4 || CtrlHeldNow())) {
    if (shift)
      ShowOtherSidesDir(scan == lb);
    else
      PutSideDir(scan == lb);
    return true;
  }
  if ((scan == comma || scan == period) && (mods == 0x4 || mods == 0x7)) {
    PutSideName(scan == comma, shift);
    return true;
  }
  return false;
}

void TPanelWindow::ChangeSideDrive(bool Left) {
  TView* side = Left ? LeftView : RightView;
  TFilePanel* panel = Left ? LeftFilePanel : RightFilePanel;
  if (!side || !panel) return;
  const bool select = ShiftHeldNow();
  if ((Left ? LeftKind : RightKind) == kSideFiles && Visible(side)) {
    Message(panel, evCommand, cmPanelDriveMenu2, nullptr);
  } else if (ShellServices.Panels.ExecDriveMenu) {
    // The middle of the side, three rows below the window's top.
    const TRect b = side->GetBounds();
    const int32_t x = Visible(side) ? (b.A.X + b.B.X) / 2 : (Left ? Size.X / 4 : Size.X * 3 / 4);
    TPoint at;
    MakeGlobal(TPoint{x, 3}, at);
    if (Framework.Desktop) Framework.Desktop->MakeLocal(at, at);
    String drive = ShellServices.Panels.ExecDriveMenu(at.X, at.Y);
    if (drive.empty()) return;
    if (!Visible(side)) Toggle(Left);
    if ((Left ? LeftKind : RightKind) != kSideFiles) {
      FilePanelBack(Left);
      if (panel->Drive) panel->Drive->Reopen(panel->Dir.view());
      Relayout();
    }
    Message(panel, evCommand, cmPanelGoToDrive, &drive);
  }
  if (select && (Left ? LeftView : RightView)) (Left ? LeftView : RightView)->Select();
}

void TPanelWindow::Toggle(bool Left) {
  TView* mine = Left ? LeftView : RightView;
  TView* other = Left ? RightView : LeftView;
  if (!mine || !Visible(other)) return;
  if (!Visible(mine)) {
    ExpandSide(mine);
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
    if (!Stacked) {
      const TRect o = other->GetBounds();
      r.A.X = GetBounds().A.X + o.A.X - 1;
      r.B.X = GetBounds().A.X + o.B.X + 2;
      if (Left) r.A.X = std::max(r.A.X, GetBounds().A.X);
      r.B.X = std::min(r.B.X, GetBounds().B.X);
    }
    CollapseSide(mine);
    other->Select();
    if (r == GetBounds())
      Relayout();
    else
      Locate(r);
  }
  if (Framework.Application) Message(Framework.Application, evBroadcast, cmRereadLeft, Owner);
}

void TPanelWindow::ToggleLeft() { Toggle(true); }
void TPanelWindow::ToggleRight() { Toggle(false); }

void TPanelWindow::Maximise() {
  if (!Stacked) HalfHeight = 0;
  if (!Divider) return;
  if (!SideMaximised() && LeftVisible() && RightVisible()) {
    Divider->SavedPos = Divider->Pos;
    Divider->SavedTotal = Divider->Total;
    Divider->Total = Size.X;
    Divider->Pos = LeftSelected() ? Size.X - 1 : 1;
  } else if (SideMaximised()) {
    Divider->Pos = Divider->SavedPos * Divider->Total / std::max(1, Divider->SavedTotal);
    if (Divider->Total != Divider->SavedTotal) Divider->Pos = Divider->SavedPos, Divider->Total = Divider->SavedTotal;
    Divider->SavedPos = 0;
    Divider->SavedTotal = 1;
  }
  Relayout();
}

void TPanelWindow::ToggleStacked() {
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

void TPanelWindow::Swap() {
  std::swap(LeftKind, RightKind);
  std::swap(LeftFilePanel, RightFilePanel);
  std::swap(LeftHeader, RightHeader);
  std::swap(LeftView, RightView);
  Relayout();
  Redraw();
}

void TPanelWindow::ShowOnly(bool Left) {
  TView* mine = Left ? LeftView : RightView;
  TView* other = Left ? RightView : LeftView;
  if (!Visible(mine)) Toggle(Left);
  if (Visible(other)) Toggle(!Left);
}

void TPanelWindow::ToBoth(TEvent& Event, bool Copy) {
  const TEvent saved = Event;
  if (LeftFilePanel) LeftFilePanel->HandleEvent(Event);
  if (Copy) Event = saved;
  if (RightFilePanel) RightFilePanel->HandleEvent(Event);
}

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
      Divider->Total = inner;
      Divider->Pos = x;
      Relayout();
      ClearEvent(Event);
      return;
    }
    if ((key == os::kbCtrlLeft || key == os::kbCtrlRight || key == os::kbCtrlShiftLeft || key == os::kbCtrlShiftRight) &&
        (FileManagerSetup.Options & kOptCtrlArrowsToSides)) {
      if (TView* to = RoutedSide(os::kShLeftCtrlDown)) to->HandleEvent(Event);
      return;
    }
    if (key >= os::KeyCodeOf(os::PcKey::D1, os::kModAlt) && key <= os::KeyCodeOf(os::PcKey::D9, os::kModAlt) &&
        (FileManagerSetup.Options & kOptAltDigitsToSides)) {
      if (TView* to = RoutedSide(os::kShLeftAltDown)) to->HandleEvent(Event);
      return;
    }
    if (key == os::kbAltLeft || key == os::kbAltRight) {
      if (CtrlHeldNow()) Event.Key.KeyCode = key == os::kbAltLeft ? os::kbCtrlLeft : os::kbCtrlRight;
      if (Current) Current->HandleEvent(Event);
      return;
    }
    if (SideDirKey(key)) {
      ClearEvent(Event);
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
      case cmLeftDrive:
      case cmRightDrive:
        ChangeSideDrive(cmd == cmLeftDrive);
        ClearEvent(Event);
        return;
      case cmShowFileCommand: {
        const bool left = LeftSelected();
        if ((left ? LeftKind : RightKind) != kSideFiles) {
          FilePanelBack(left);
          Relayout();
        }
        if (TFilePanel* p = left ? LeftFilePanel : RightFilePanel) {
          Event.Message.Command = cmShowFile;
          p->HandleEvent(Event);
        }
        ClearEvent(Event);
        return;
      }
      case cmInfoLinesAsked: {
        const bool left = LeftSelected();
        TView* to = (left ? LeftKind : RightKind) == kSideFiles ? static_cast<TView*>(ActiveFilePanel())
                                                                 : (left ? RightView : LeftView);
        if (to) to->HandleEvent(Event);
        ClearEvent(Event);
        return;
      }
      case cmZoom:
      case cmMakeWayForLine: {
        const bool left = LeftSelected();
        const bool quick = (left ? LeftKind : RightKind) == kSideQuickView;
        if (quick) Toggle(!left);
        if (cmd == cmMakeWayForLine) Zoom();
        if (quick || cmd == cmMakeWayForLine) {
          ClearEvent(Event);
          return;
        }
        break;
      }
      case cmAskOtherDir:
      case cmCompareFiles:
      case cmCompareWith:
        if (TFilePanel* p = (LeftSelected() ? LeftKind : RightKind) == kSideFiles ? ActiveFilePanel() : nullptr)
          p->HandleEvent(Event);
        ClearEvent(Event);
        return;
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
  if (S.Status != stOk) return;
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
      const TRect b = RightView->GetBounds();
      const bool shown = Visible(RightView);
      CollapseSide(RightView);
      RightView = RightFilePanel;
      if (shown) ExpandSide(RightFilePanel);
      RightFilePanel->ChangeBounds(b);
    }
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
  if (resetKind) ShowKindAgain(resetLeft, resetKind);
}

TPanelWindow* FindPanelWindow() {
  TGroup* desk = Framework.Desktop;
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

/*
 * Puts a help topic into a framed window and connects the help system to the shell. The margin and
 * the indicator are siblings of the topic view: they take the window's state from their owner and
 * the bookmarks from the shared table, and keep no copy of either. A click on the indicator
 * becomes a posted command, and a change of the window's state redraws both parts. InstallHelp
 * hands the shell the functions through which it creates the window, runs help commands and opens
 * or closes the catalogue.
 */
#include "help/helpwindow.h"

#include <algorithm>
#include <string>

#include "core/numfmt.h"
#include "core/strings.h"
#include "help/format/helpfile.h"
#include "help/kinds/catalog.h"
#include "help/viewer/helpcommands.h"
#include "shell/app/app.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

// The window's palette: the frame colours 1-5, then the topic view's text,
// link, link under the cursor and marked text.
constexpr char kWindowPalette[] = "\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\xA3";
// The frame lines: double while active, single otherwise.
constexpr char kActiveSide = '\xBA', kSide = '\xB3', kActiveBar = '\xCD', kBar = '\xC4';

// Null when the part has another kind of owner, and also once Done has cleared TopicView, so
// callers must test it.
THelpTopicView* TopicOf(const TView& Part) {
  const auto* w = dynamic_cast<const THelpWindow*>(Part.Owner);
  return w ? w->TopicView : nullptr;
}

// The margin and the indicator follow the window's state: active, dragged,
// and the frame colour that goes with it.
struct THelpFrameLook {
  bool Active;
  bool Dragged;
  uint16_t Color;
};
// An inactive window gets colour 1 even while it is dragged; only an active one changes from 3 to
// 5.
THelpFrameLook HelpFrameLook(const TView& Part) {
  const TGroup* w = Part.Owner;
  const bool active = w && (w->State & sfActive);
  const bool dragged = w && (w->State & sfDragging);
  return {active, dragged, static_cast<uint16_t>(!active ? 1 : dragged ? 5 : 3)};
}

}  // namespace

// ---------------------------------------------------------------- the margin

THelpMarginView::THelpMarginView(const TRect& Bounds) : TView(Bounds) { GrowMode = gfGrowHiY; }

void THelpMarginView::Draw() {
  const THelpFrameLook look = HelpFrameLook(*this);
  const auto attr = static_cast<uint8_t>(GetColor(look.Color));
  const char line = look.Active && !look.Dragged ? kActiveSide : kSide;
  const THelpTopicView* topic = TopicOf(*this);
  TDrawBuffer b(Size.X);
  for (int32_t r = 1; r <= Size.Y; ++r) {
    char c = line;
    if (topic && topic->HelpFile)
      for (int32_t d = 0; d < 10; ++d) {
        // A bookmark matches on the topic, the low byte of the configuration number and the saved
        // top line. With DeltaY 20 and the view scrolled to Delta.Y 15, 6 + 15 equals 20 + 1, so
        // the digit lands on row 6. When two bookmarks share a row, the higher digit replaces the
        // lower.
        const THelpBookmark m = GetHelpBookmark(d);
        if (HelpBookmarkSet(m) && m.Position.Context == topic->HelpFile->CurrentTopic &&
            m.Position.Config == (topic->HelpFile->ConfigNumber & 0xFF) && r + topic->Delta.Y == m.Position.DeltaY + 1)
          c = static_cast<char>('0' + d);
      }
    MoveChar(b.Data(), static_cast<uint8_t>(c), attr, Size.X);
    WriteLine(0, r - 1, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the indicator

THelpBookmarkIndicator::THelpBookmarkIndicator(const TRect& Bounds) : TView(Bounds) {
  GrowMode = gfGrowLoY | gfGrowHiY;
}

void THelpBookmarkIndicator::Draw() {
  const THelpFrameLook look = HelpFrameLook(*this);
  const char bar = look.Active && !look.Dragged ? kActiveBar : kBar;
  // Bar, "<", ten marks, ">" and bar make 14 characters, so bookmark d stands at column d + 2;
  // HandleEvent relies on that.
  std::string text{bar, '<'};
  for (int32_t d = 0; d < 10; ++d) text += HelpBookmarkSet(GetHelpBookmark(d)) ? static_cast<char>('0' + d) : '-';
  text += '>';
  text += bar;
  TDrawBuffer b(Size.X);
  const auto attr = static_cast<uint8_t>(GetColor(look.Color));
  MoveChar(b.Data(), static_cast<uint8_t>(bar), attr, Size.X);
  // The window gives this view 13 columns, so the cut drops the closing bar.
  MoveStr(b.Data(), std::string_view(text).substr(0, static_cast<std::size_t>(std::max(Size.X, 0))), attr);
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void THelpBookmarkIndicator::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What != evMouseDown) return;
  TPoint p;
  MakeLocal(E.Mouse.Where, p);
  if (p.X < 2 || p.X > 11) return;
  const int32_t d = p.X - 2;
  uint32_t command = 0;
  // The right button is tested first and works on set and unset marks alike. Both command ranges
  // need ten consecutive numbers: a right click at column 7 posts cmHelpToggleBookmark + 5.
  if (E.Mouse.Buttons & mbRightButton) command = cmHelpToggleBookmark + static_cast<uint32_t>(d);
  else if ((E.Mouse.Buttons & mbLeftButton) && HelpBookmarkSet(GetHelpBookmark(d)))
    command = cmHelpGoToBookmark + static_cast<uint32_t>(d);
  // A left click on an unset mark ends here with the event not cleared.
  if (!command) return;
  PostCommand(this, command, this);
  ClearEvent(E);
}

// ---------------------------------------------------------------- the window

THelpWindow::THelpWindow(TNativeHelpFile* HelpFile, int32_t Context)
    : TFrameMenuWindow(TRect(0, 0, ScreenWidth - 6, ScreenHeight - 4), GetString(kHelpWindowTitle).view(), wnNoNumber) {
  Options |= ofCentered | ofTileable | ofNotStored;
  // Stays set until Done clears it, so the two must remain paired.
  AppState.HelpHoldsCommandLine = true;
  const int32_t w = Size.X, h = Size.Y;
  TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
  // Starts at column 17, clear of the indicator, which covers columns 2 to 14 of the same row.
  auto* hbar = new TScrollBar(TRect(17, h - 1, w - 2, h));
  hbar->Options |= ofPostProcess;
  hbar->GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  Insert(hbar);
  auto* margin = new THelpMarginView(TRect(0, 1, 1, h - 1));
  auto* indicator = new THelpBookmarkIndicator(TRect(2, h - 1, 15, h));
  Insert(margin);
  Insert(indicator);
  // The topic view is handed both scroll bars, so they have to exist first.
  TopicView = new THelpTopicView(TRect(2, 1, w - 2, h - 1), hbar, v, HelpFile, Context);
  TopicView->Margin = margin;
  TopicView->Indicator = indicator;
  Insert(TopicView);
}

void THelpWindow::Done(bool Free) {
  AppState.HelpHoldsCommandLine = false;
  // Cleared before the base tears the window down, so that SetState, GetTitle and TopicOf find
  // null if they run meanwhile.
  TopicView = nullptr;
  TFrameMenuWindow::Done(Free);
}

TPalette THelpWindow::GetPalette() { return std::string_view(kWindowPalette, 9); }

void THelpWindow::HandleEvent(TEvent& E) {
  if (E.What == evCommand && E.Message.Command == cmGetTitle && E.Message.InfoPtr) {
    auto& text = *static_cast<String*>(E.Message.InfoPtr);
    text = PStrView(Title);
    if (TopicView && TopicView->Topic) {
      // Two characters are dropped at each end: a line of 9 gives 5, and one of 4 or fewer adds
      // nothing.
      const String second = TopicView->Topic->GetLine(2);
      if (second.size() > 4) text += " - " + std::string(second.view().substr(2, second.size() - 4));
    }
    ClearEvent(E);
  }
  TFrameMenuWindow::HandleEvent(E);
}

void THelpWindow::SetState(uint32_t AState, bool Enable) {
  // The base call may change State, so the old value is kept; the XOR below then redraws only when
  // one of the three bits really changed.
  const uint32_t before = State;
  TFrameMenuWindow::SetState(AState, Enable);
  if (AState & sfDragging) {
    TCommandBits help;
    help.Add(cmHelp);
    if (Enable) DisableCommands(help);
    else EnableCommands(help);
  }
  if ((before ^ State) & (sfDragging | sfSelected | sfActive) && TopicView) {
    if (TopicView->Margin) TopicView->Margin->DrawView();
    if (TopicView->Indicator) TopicView->Indicator->DrawView();
  }
}

void THelpWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  TFrameMenuWindow::SizeLimits(Min, Max);
  Min = {24, 6};
  // A desktop of 80 x 23 allows 79 x 22, or 79 x 21 with the command line visible. Without a
  // desktop the base's maximum stands.
  if (const TGroup* desk = Framework.Desktop) {
    Max = {desk->Size.X - 1, desk->Size.Y - 1};
    if (AppState.CmdLine && (AppState.CmdLine->State & sfVisible)) --Max.Y;
  }
}

String THelpWindow::GetTitle(int32_t MaxLength) {
  const TNativeHelpFile* file = TopicView ? TopicView->HelpFile : nullptr;
  std::string title = TFrameMenuWindow::GetTitle(MaxLength).str();
  if (!file) return String(title);
  const THelpTopicIndex* index = file->Index;
  int32_t highest = 0;
  // Scans down from the top for the last slot in use; an index with no used slot leaves 0.
  if (index)
    for (int32_t i = index->Capacity - 1; i >= 0; --i)
      if (index->PositionAt(i) != -1) {
        highest = i;
        break;
      }
  const int32_t entry = index ? index->Search(TopicView->CurrentContext) : 0;
  // With a title of 4 characters, the tail " 12 (5/57)" of 10 and MaxLength 60, the name gets 60 -
  // 4 - 10 - 3 = 43. At MaxLength 20 only 3 would remain, which is raised to 12, and the final cut
  // shortens the whole.
  const std::string tail = " " + IntToStr(file->CurrentTopic).str() + " (" + IntToStr(entry).str() + "/" +
                           IntToStr(highest).str() + ")";
  // The name takes what the title, " | " and the tail leave of the frame.
  const int32_t room =
      std::max(MaxLength - static_cast<int32_t>(title.size()) - static_cast<int32_t>(tail.size()) - 3, 12);
  title += " | " + CutMiddleAnsi(file->Name(), room) + tail;
  // A frame too narrow for the twelve characters of the name cuts the end.
  return String(std::string_view(title).substr(0, static_cast<std::size_t>(std::max(MaxLength, 0))));
}

// ---------------------------------------------------------------- context help

bool HelpWindowModeless() {
  if (Framework.ModalDepth != 0 || AppState.UserScreenShown) return false;
  const TGroup* desk = Framework.Desktop;
  return !(desk && desk->Current && (desk->Current->State & sfDragging));
}

TView* NewHelpWindow(TStream* S, std::string_view Name, uint16_t Language, uint16_t Context) {
  auto* file = new TNativeHelpFile(S, Name, Language);
  // The file is checked before any window exists, because after that the topic view owns it; here
  // it must be freed by hand.
  if (!file->Stream || file->Stream->Status != stOk || BadHelpFile) {
    FreeObject(file);
    return nullptr;
  }
  return new THelpWindow(file, Context);
}

void InstallHelp() {
  // Only function pointers are stored; no help file is opened until the shell calls through them.
  ShellServices.Help.NewHelpWindow = NewHelpWindow;
  ShellServices.Help.HelpCanBeWindow = HelpWindowModeless;
  ShellSeams.Help.RegisterTypes = RegisterHelpTypes;
  // The installed help files: their list read and written with the
  // application, the help commands on them.
  ShellSeams.Help.OpenCatalog = OpenHelpCatalog;
  ShellSeams.Help.CloseCatalog = CloseHelpCatalog;
  ShellServices.Help.HelpCommand = HelpCommand;
}

}  // namespace qor

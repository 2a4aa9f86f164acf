/*
 * Builds, shows and hides the single help window and leads help requests to the viewer inside it.
 * A request first makes sure the catalogue and window exist, then sets the page, and only then
 * shows the window, moves it to the front and sends a refresh command through the application.
 * Both request functions share HelpViewerWindow, which stays nil while there is no desktop, so
 * they test it after EnsureHelpViewer.
 */
#include "help/viewer/viewerwindow.h"

#include <algorithm>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "help/kinds/catalog.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"

namespace qor {

namespace {

// The frame's colours 1-5, then the viewer's text, link, selected link and
// block.
constexpr char kWindowPalette[] = "\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\xA3";
constexpr int32_t kWindowTitleText = 706;

// A..B widened to Min within 0..Total, centred, where it is narrower.
void AtLeast(int32_t& A, int32_t& B, int32_t Min, int32_t Total) {
  // With Min 24 and Total 40, 15..25 is too narrow and becomes 8..32; with Total 20 it becomes
  // 0..20, so Total wins over Min.
  if (B - A >= Min) return;
  const int32_t w = std::min(Min, Total);
  A = std::max((Total - w) / 2, 0);
  B = A + w;
}

// HelpViewerWindow must not be nil here; both callers return early when it is.
void BringToFront() {
  THelpViewerWindow* w = HelpViewerWindow;
  if (!(w->State & sfVisible)) w->Show();
  w->MakeFirst();
  if (Framework.Application) Message(Framework.Application, evCommand, cmHelpRefresh, nullptr);
}

}  // namespace

THelpViewerWindow::THelpViewerWindow(const TRect& Bounds, std::string_view ATitle, int32_t FileNo, int32_t TopicId,
                                     int32_t ANumber)
    : TWindow(Bounds, ATitle, ANumber) {
  // The scroll bars come before InitViewer, which hands their pointers to the viewer.
  InitScrollBars();
  Insert(HScrollBar);
  Insert(VScrollBar);
  InitViewer();
  if (FileNo != 0 || TopicId != 0) ShowTopic(FileNo, TopicId);
  Insert(Viewer);
  HelpCtx = hcHelpViewerWindow;
  HideOnClose = true;
  Options |= ofNotStored;
}

void THelpViewerWindow::Done(bool Free) {
  // Cleared so that the next EnsureHelpViewer makes a new window instead of using this one.
  if (HelpViewerWindow == this) HelpViewerWindow = nullptr;
  Viewer = nullptr;
  HScrollBar = VScrollBar = nullptr;
  TWindow::Done(Free);
}

TPalette THelpViewerWindow::GetPalette() { return std::string_view(kWindowPalette, 9); }

void THelpViewerWindow::InitScrollBars() {
  VScrollBar = new TScrollBar(TRect(Size.X - 1, 1, Size.X, Size.Y - 1));
  VScrollBar->GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  HScrollBar = new TScrollBar(TRect(1, Size.Y - 1, Size.X - 1, Size.Y));
  HScrollBar->GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

void THelpViewerWindow::InitViewer() {
  TRect r = GetExtent();
  r.Grow(-1, -1);
  Viewer = new THelpViewer(r, HScrollBar, VScrollBar);
  Viewer->GrowMode = gfGrowHiX | gfGrowHiY;
}

void THelpViewerWindow::HandleEvent(TEvent& E) {
  // The event is not cleared, so TWindow still handles it afterwards.
  if ((E.What == evBroadcast || E.What == evCommand) && E.Message.Command == cmHelpRefresh) DrawView();
  TWindow::HandleEvent(E);
}

void THelpViewerWindow::Close() {
  if (HideOnClose) Hide();
  else TWindow::Close();
}

void THelpViewerWindow::ShowIndex() {
  if (Viewer) Viewer->ShowIndex();
}

void THelpViewerWindow::ShowTopic(int32_t FileNo, int32_t TopicId) {
  if (Viewer) Viewer->ShowTopic(FileNo, TopicId);
}

void THelpViewerWindow::Show() {
  TView::Show();
  // A window that already has a number keeps it when shown again.
  if ((State & sfVisible) && Number == 0) {
    GiveWindowNumber(*this);
    if (Frame) Frame->DrawView();
  }
}

void THelpViewerWindow::Hide() {
  TView::Hide();
  if (!(State & sfVisible)) TakeWindowNumber(*this);
}

// ---------------------------------------------------------------- the entry points

void EnsureHelpViewer() {
  EnsureHelpCatalog();
  TGroup* desk = Framework.Desktop;
  if (HelpViewerWindow || !desk) return;
  // The desktop less 15 columns on each side and 3 rows below, 2 above;
  // never smaller than the window's views need.
  TRect r = desk->GetExtent();
  // On an 80 by 23 desktop this gives columns 15..65 and rows 3..20; the next line moves the top
  // to 2.
  r.Grow(-15, -3);
  r.A.Y -= 1;
  AtLeast(r.A.X, r.B.X, kHelpViewerMinSize.X, desk->Size.X);
  AtLeast(r.A.Y, r.B.Y, kHelpViewerMinSize.Y, desk->Size.Y);
  HelpViewerWindow = new THelpViewerWindow(r, GetString(kWindowTitleText).view(), 0, 0, wnNoNumber);
  // Hidden before it is inserted, so that it does not appear until a request shows it.
  HelpViewerWindow->Hide();
  desk->Insert(HelpViewerWindow);
}

void ShowHelpTopic(int32_t FileNo, int32_t TopicId, bool Refuse) {
  // Refusal returns before EnsureHelpViewer, so neither catalogue nor window is made for it.
  if (Refuse) {
    ShowMessageBox(LangText(kHelpTopicRefusedText).view(), {}, kInformationOK);
    return;
  }
  EnsureHelpViewer();
  if (!HelpViewerWindow) return;
  HelpViewerWindow->ShowTopic(FileNo, TopicId);
  BringToFront();
}

void ShowHelpKeyword(std::string_view Keyword) {
  EnsureHelpViewer();
  if (!HelpViewerWindow) return;
  HelpViewerWindow->ShowIndex();
  if (!Keyword.empty() && HelpViewerWindow->Viewer) HelpViewerWindow->Viewer->IncrementalSearch(Keyword);
  BringToFront();
}

}  // namespace qor

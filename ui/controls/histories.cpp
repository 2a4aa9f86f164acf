/*
 * Keeps the history of input lines: a button beside the line records its text and opens a modal
 * list of earlier entries, whose choice goes back into the line. THistoryButton::HandleEvent
 * decides when to open, OpenList runs the window, and THistoryViewer shows, searches, locks and
 * deletes entries. With completion on, typing in the line opens the same list over CompletionList,
 * and the viewer passes the typing on to the line. Window and AutoOpened on the button tell both
 * sides which mode is running. The TExt classes put the history table behind the same steps by
 * overriding the entry methods.
 */
#include "ui/controls/histories.h"

#include <algorithm>

#include "core/collect.h"
#include "core/history.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/controls/inputline.h"
#include "ui/lists/scrollbars.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// The icon, then the arrow, from the owner's colours.
constexpr std::string_view kButtonPalette = "\x16\x17";
// Frame (passive, active, icons), scroll bar (page, arrows), list (text,
// focus).
constexpr std::string_view kWindowPalette = "\x13\x13\x15\x18\x19\x13\x14";
constexpr std::string_view kViewerPalette = "\x06\x06\x07\x06\x06";
constexpr std::string_view kIcon = "\xDE~\x19~\xDD";

// Rows the window wants below its line.
constexpr int32_t kRowsBelow = 7;
// Fewer rows than this below the line: the list covers it.
constexpr int32_t kRoomBelow = 5;

// What a locked entry's delete sounds like.
constexpr int kBeepHz = 250, kBeepMs = 500;

// The movement keys that end a quick search.
constexpr uint32_t kMoveKeys[] = {
    os::kbUp,        os::kbDown,        os::kbPgUp,  os::kbPgDn,       os::kbHome,  os::kbEnd,
    os::kbShiftUp,   os::kbShiftDown,   os::KeyCodeOf(os::PcKey::PgUp, os::kModShift),
    os::KeyCodeOf(os::PcKey::PgDn, os::kModShift), os::KeyCodeOf(os::PcKey::Home, os::kModShift),
    os::KeyCodeOf(os::PcKey::End, os::kModShift), os::kbCtrlPgUp, os::kbCtrlPgDn,
    os::KeyCodeOf(os::PcKey::PgUp, os::kModCtrl | os::kModShift),
    os::KeyCodeOf(os::PcKey::PgDn, os::kModCtrl | os::kModShift),
};
static_assert(os::kbCtrlPgUp == 0x48400 && os::kbCtrlPgDn == 0x47600);

// In completion mode these scan codes go to the input line (Backspace,
// Ctrl+A, Ctrl+B, Home, Left, Right, End, Delete), these stay in the list
// (Esc, Tab, Enter, Up, PgUp, Down, PgDn); any other closes it.
constexpr uint8_t kLineScans[] = {0x0E, 0x1E, 0x30, 0x47, 0x4B, 0x4D, 0x4F, 0x53};
constexpr uint8_t kListScans[] = {0x01, 0x0F, 0x1C, 0x48, 0x49, 0x50, 0x51};

template <class T, std::size_t N>
bool Among(const T (&List)[N], T V) {
  return std::find(std::begin(List), std::end(List), V) != std::end(List);
}

// An entry is its text followed by one mark character, and that last character tells whether it is
// locked.
bool Locked(std::string_view Entry) { return !Entry.empty() && Entry.back() == kLockedMark; }

// The entry without its mark.
std::string_view Unmarked(std::string_view Entry) { return Entry.substr(0, Entry.empty() ? 0 : Entry.size() - 1); }

// Upper case and without blanks at either end, as completion compares.
std::string CompletionKey(std::string_view S) { return UpStrAnsi(TrimView(S)); }

}  // namespace

// ---------------------------------------------------------------- the button

THistoryButton::THistoryButton(const TRect& Bounds, TLineView* ALink, uint32_t AHistoryId, DeferAwaken)
    : TView(Bounds), Link(ALink), HistoryId(AHistoryId) {
  // Post-processing lets the button see the Down key that the focused line has left unused.
  Options |= ofPostProcess;
  EventMask |= evBroadcast;
}

THistoryButton::THistoryButton(const TRect& Bounds, TLineView* ALink, uint32_t AHistoryId)
    : THistoryButton(Bounds, ALink, AHistoryId, DeferAwaken{}) {
  // A virtual call made while a constructor runs stays in the class being built, so this is always
  // THistoryButton's Awaken. A derived class goes through the DeferAwaken constructor and calls
  // its own.
  Awaken();
}

THistoryButton::THistoryButton(LoadTag) : TView(kLoadTag) {}

void THistoryButton::Done(bool Free) {
  // The line forgets its button, unless it went first (its address is
  // then only compared, never followed).
  TView* line = Owner ? Owner->FirstThat([this](TView* P) { return static_cast<void*>(P) == static_cast<void*>(Link); })
                      : nullptr;
  // The link back is cut only if it still points here; another button may have taken the line
  // since.
  if (auto* l = dynamic_cast<TInputLine*>(line); l && l->HistoryButton == this) l->HistoryButton = nullptr;
  Link = nullptr;
  FreeAndClear(CompletionList);
  FreeAndClear(Window);
  TView::Done(Free);
}

void THistoryButton::Load(TStream& S) {
  TView::Load(S);
  // The link is a reference to a sibling that may not be loaded yet, so its kind is checked in
  // Awaken and not here.
  GetPeerViewPtr(S, Link);
  HistoryId = S.ReadNum<uint32_t>();
}

void THistoryButton::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Link);
  S.WriteNum(HistoryId);
}

bool THistoryButton::Accepts(TView* Line) { return dynamic_cast<TInputLine*>(Line) != nullptr; }

void THistoryButton::Awaken() {
  // A link of the wrong kind is dropped, and HandleEvent then ignores everything, as it does
  // without a link.
  if (Link && !Accepts(Link)) Link = nullptr;
  if (auto* line = dynamic_cast<TInputLine*>(Link)) line->HistoryButton = this;
  // Whether CompletionList exists is what switches completion on later; the second test keeps a
  // repeated call from making another.
  if ((UiSettings.InterfaceOptions & kHistoryCompletion) && !CompletionList) {
    CompletionList = new TNoCaseStringCollection(10, 10);
    // Entries equal but for case are refused by Insert, so each shows once.
    CompletionList->Duplicates = 0;
  }
}

TPalette THistoryButton::GetPalette() { return kButtonPalette; }

void THistoryButton::Draw() {
  TDrawBuffer b(Size.X);
  MoveCStr(b.Data(), kIcon, GetColor(0x0102));
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

bool THistoryButton::ListOpenedByCompletion() { return AutoOpened && Window; }

// Fills CompletionList with copies of the stored entries that contain the typed text anywhere, not
// just at the start: "read" finds "C:\README.TXT". Returns how many there are, 0 meaning that
// there is nothing to offer.
int32_t THistoryButton::RefreshCompletion() {
  if (!CompletionList || !Link) return 0;
  // Emptied before the other tests, so that an early return leaves no old matches behind.
  CompletionList->FreeAll();
  const std::string typed = CompletionKey(Link->LineText());
  // Blank text would be found in every entry.
  if (typed.empty()) return 0;
  const int32_t n = HistoryLineCount(HistoryId);
  for (int32_t i = 0; i < n; ++i) {
    const String entry = GetHistoryLine(HistoryId, i);
    const std::string key = CompletionKey(entry);
    // An entry equal to the typed text has nothing to complete.
    if (key == typed || key.find(typed) == std::string::npos) continue;
    PString copy = NewStr(entry);
    // The list takes the copy over only when it accepts it; a refused one is freed here.
    if (!CompletionList->Insert(copy)) DisposeStr(copy);
  }
  return CompletionList->Count;
}

void THistoryButton::RecordHistory(std::string_view Text) { AddHistoryLine(Text, HistoryId); }

THistoryWindow* THistoryButton::InitHistoryWindow(const TRect& R) {
  TRect r = R;
  if (Owner && Link) {
    const TRect line = Link->GetBounds();
    const TRect extent = Owner->GetExtent();
    // With enough rows below, the window goes under the line, which stays readable. Otherwise R
    // stands as OpenList made it, starting a row above the line and covering it.
    if (extent.B.Y - line.B.Y >= kRoomBelow) {
      r = TRect(line.A.X + 1, line.A.Y + 1, line.B.X + 2, line.B.Y + 1 + kRowsBelow);
      r.Intersect(extent);
      // Keeps off the owner's last row. With an owner 23 rows high and a line ending at 17, the
      // bottom comes to 25, is clipped to 23 and ends at 22.
      if (r.B.Y == extent.B.Y) --r.B.Y;
    }
  }
  THistoryWindow* w = NewWindow(r);
  if (Link) w->HelpCtx = Link->HelpCtx;
  return w;
}

THistoryWindow* THistoryButton::NewWindow(const TRect& R) { return new THistoryWindow(R, HistoryId, this); }

// Runs the list to its end: the call returns only when the window has closed. Link and Owner must
// be set, which HandleEvent has checked.
void THistoryButton::OpenList() {
  TRect r = Link->GetBounds();
  r.Grow(1, 0);
  --r.A.Y;
  r.B.Y += kRowsBelow;
  r.Intersect(Owner->GetExtent());
  --r.B.Y;
  // Window stays set for as long as the list runs, and HandleEvent relies on that to open no
  // second one.
  Window = InitHistoryWindow(r);
  if (!Window) return;
  // The selection is read from the viewer, so it has to be taken before the window is freed.
  if (Owner->ExecView(Window) == cmOK) Link->TakeText(Window->GetSelection());
  FreeAndClear(Window);
}

void THistoryButton::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (!Link || !Owner) return;
  bool open = false, completion = false;
  switch (E.What) {
    case evMouseDown:
      open = true;
      break;
    case evKeyDown:
      // Down opens the list only from the button's own line; with several lines in a dialog each
      // button sees the key.
      open = UiSeams.Keys.MapCtrlCursorKey(E.Key.KeyCode) == os::kbDown && (Link->State & sfFocused);
      break;
    case evBroadcast:
      if (E.Message.Command == cmModalDone) {
        // A masked line's text (a password) is never kept.
        if (!(Link->Options & ofMasked)) RecordHistory(Link->LineText());
        return;
      }
      // While a list is open the viewer refreshes the matches itself, so the change is ignored
      // here.
      if (E.Message.Command == cmLineChanged && E.Message.InfoPtr == Link && CompletionList && !Window)
        open = completion = RefreshCompletion() > 0;
      break;
    default:
      break;
  }
  // Any other event clears the completion's mark while no list runs
  // (the focus moving to the line, too).
  if (!Window) AutoOpened = 0;
  if (!open || Window) return;
  // If the line cannot take the focus no list opens, yet the event still counts as used.
  if (Link->Focus()) {
    // Set before OpenList, because the modal loop runs inside that call and the viewer asks for
    // the mode during it.
    AutoOpened = completion;
    OpenList();
  }
  ClearEvent(E);
}

// ---------------------------------------------------------------- the window

THistoryWindow::THistoryWindow(const TRect& Bounds, THistoryButton* AButton, DeferViewer)
    : TWindow(Bounds, "", wnNoNumber), Button(AButton) {
  Flags = wfClose | wfZoom;
}

THistoryWindow::THistoryWindow(const TRect& Bounds, uint32_t AHistoryId, THistoryButton* AButton)
    : THistoryWindow(Bounds, AButton, DeferViewer{}) {
  // From a constructor InitViewer reaches this class's NewViewer, never an override.
  // TExtHistoryWindow therefore starts from the DeferViewer constructor and places a viewer of its
  // own.
  PlaceViewer(InitViewer(AHistoryId));
}

TPalette THistoryWindow::GetPalette() { return kWindowPalette; }

THistoryViewer* THistoryWindow::InitViewer(uint32_t AHistoryId) {
  TRect r = GetExtent();
  // The viewer fills the inside of the frame; the scroll bars stand on the frame itself.
  r.Grow(-1, -1);
  TScrollBar* h = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
  return NewViewer(r, h, v, AHistoryId);
}

THistoryViewer* THistoryWindow::NewViewer(const TRect& R, TScrollBar* H, TScrollBar* V, uint32_t AHistoryId) {
  return new THistoryViewer(R, H, V, AHistoryId);
}

void THistoryWindow::PlaceViewer(THistoryViewer* AViewer) {
  Viewer = AViewer;
  // The viewer gets its button only after it is built, so its constructor cannot count on it.
  // HandleEvent sets the range anew at each event while a completion list is shown.
  Viewer->Button = Button;
  Viewer->GrowMode = gfGrowHiX | gfGrowHiY;
  Insert(Viewer);
}

void THistoryWindow::Zoom() {
  TWindow::Zoom();
  if (!Viewer) return;
  TRect r = GetExtent();
  r.Grow(-1, -1);
  // Places the viewer anew inside the frame, whatever size the zoom has given the window.
  Viewer->Locate(r);
}

std::string THistoryWindow::GetSelection() {
  // An empty list may still have a focused index, so it is checked against Range; the answer is
  // then an empty text.
  if (!Viewer || Viewer->Focused < 0 || Viewer->Focused >= Viewer->Range) return std::string();
  return Viewer->EntryText(Viewer->Focused);
}

// ---------------------------------------------------------------- the viewer

THistoryViewer::THistoryViewer(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar,
                               uint32_t AHistoryId)
    : TListViewer(Bounds, 1, AHScrollBar, AVScrollBar), HistoryId(AHistoryId) {
  // Uses this class's EntryCount and Entry even when a derived viewer is being built, which is why
  // TExtHistoryViewer calls it again.
  TakeEntries();
}

void THistoryViewer::TakeEntries() {
  const int32_t n = EntryCount();
  SetRange(n);
  // Item 0 is normally the line's own text.
  if (Range > 1) FocusItem(1);
  std::size_t longest = 0;
  for (int32_t i = 0; i < n; ++i) longest = std::max(longest, Entry(i).size());
  // Lets the longest entry scroll fully into view: at 40 characters, mark included, in a list 30
  // wide the range ends at 13. Shorter entries give 0, no scrolling.
  if (HScrollBar) HScrollBar->SetRange(0, std::max(Saturate32(static_cast<int64_t>(longest) - Size.X + 3), 0));
}

TPalette THistoryViewer::GetPalette() { return kViewerPalette; }

// Chooses the source of the entries: true for the copies in CompletionList, false for the stored
// history. Entry, EntryCount, DeleteEntry and MarkEntry all ask it, so that an index always
// belongs to the list on show.
bool THistoryViewer::AutoOpened() const { return Button && Button->AutoOpened && Button->CompletionList; }

int32_t THistoryViewer::EntryCount() {
  return AutoOpened() ? Button->CompletionList->Count : HistoryLineCount(HistoryId);
}

std::string THistoryViewer::Entry(int32_t Item) {
  if (!AutoOpened()) return GetHistoryLine(HistoryId, Item).str();
  TNoCaseStringCollection* list = Button->CompletionList;
  return Item >= 0 && Item < list->Count ? std::string(PStrView(static_cast<PString>(list->At(Item)))) : std::string();
}

void THistoryViewer::DeleteEntry(int32_t Item) {
  if (!AutoOpened()) {
    TakeHistoryLine(HistoryId, Item);
    return;
  }
  // Removes the copy from the list on show; the stored history is not touched.
  if (Item >= 0 && Item < Button->CompletionList->Count) Button->CompletionList->AtFree(Item);
}

// Sets the mark of an entry and returns the index to focus afterwards, which an override may
// change.
int32_t THistoryViewer::MarkEntry(int32_t Item, char Mark) {
  if (!AutoOpened()) {
    SetHistoryLineMark(HistoryId, Item, Mark);
    return Item;
  }
  // The list holds copies: the entry of the store is found by its text.
  const std::string entry = Entry(Item);
  // Texts are compared with their marks, and each stored line that matches is marked. The copies
  // are then out of date, so the list is built again.
  for (int32_t i = 0, n = HistoryLineCount(HistoryId); i < n; ++i)
    if (GetHistoryLine(HistoryId, i).view() == entry) SetHistoryLineMark(HistoryId, i, Mark);
  Button->RefreshCompletion();
  return Item;
}

std::string THistoryViewer::EntryText(int32_t Item) { return std::string(Unmarked(Entry(Item))); }

String THistoryViewer::GetText(int32_t Item, int32_t MaxLen) {
  const std::string entry = Entry(Item);
  // The first column shows the lock or a blank, so that all texts line up; the mark itself is not
  // shown.
  String s(1, Locked(entry) ? kLockedGlyph : ' ');
  s += Unmarked(entry);
  TruncStr(s, MaxLen);
  return s;
}

void THistoryViewer::Draw() {
  TListViewer::Draw();
  // Puts the cursor behind the matched characters, in column 5 after three of them, and only if
  // the focused row is not above the view.
  if (SearchLength > 0 && Focused >= TopItem) SetCursor(SearchLength + 2, Focused - TopItem);
}

// Handles a key while a completion list is open. True means that the window is closing and the
// event is used up; false leaves E to HandleEvent, either cleared by the line or as a key for the
// list.
bool THistoryViewer::CompletionKey(TEvent& E) {
  const uint8_t ch = E.Key.CharCode(), scan = E.Key.ScanCode();
  if ((ch >= 0x20 && ch <= 0xFE) || Among(kLineScans, scan)) {
    // Typing goes on in the line, which works as if it were selected.
    E.Message.Reserved = kForwardedKeyMark;
    Button->Link->HandleEvent(E);
    E.Message.Reserved = 0;
    return false;
  }
  const uint32_t code = E.Key.KeyCode;
  const bool shown = Focused >= TopItem && Focused < TopItem + Size.Y && Focused < Range;
  if (code == os::kbTab && !shown) {
    // Tab takes the focused entry as Enter does.
    E.Key.KeyCode = os::kbEnter;
    return false;
  }
  const bool closes = !Among(kListScans, scan) || code == os::kbEsc || code == os::kbEnter ||
                      code == os::kbKpEnter || code == os::kbTab;
  if (!closes) return false;
  // The window goes and the dialog gets the key.
  TEvent key = E;
  ClearEvent(E);
  PutEvent(key);
  Message(Owner, evCommand, cmClose, Owner);
  return true;
}

// Finds the next entry that starts with the searched text, whatever its case. The text is not
// stored: it is the first SearchLength characters of the focused entry, so with 2 matched on
// "README" typing "a" looks for "REA".
void THistoryViewer::QuickSearch(TEvent& E) {
  const uint8_t ch = E.Key.CharCode();
  const bool next = E.Key.KeyCode == os::kbCtrlEnter;
  std::string prefix = Focused >= 0 && Focused < Range ? EntryText(Focused) : std::string();
  prefix.resize(std::min(prefix.size(), static_cast<std::size_t>(SearchLength)));
  int32_t from = Focused;
  if (ch == 0x08 && !next) {
    if (!prefix.empty()) prefix.pop_back();
  } else if (next) {
    // Ctrl+Enter keeps the text and starts one entry further on, or it would find the same one
    // again.
    ++from;
  } else {
    prefix += static_cast<char>(ch);
  }
  const std::string key = UpStrAnsi(prefix);
  // Past the last entry the search goes on at the first: with Range 5 and entry 4 focused, from is
  // 5 and becomes 0. The inner max keeps the divisor from being zero.
  from = std::clamp(from, 0, std::max(Range, 1)) % std::max(Range, 1);
  for (int32_t k = 0; k < Range; ++k) {
    const int32_t i = (from + k) % Range;
    const std::string text = EntryText(i);
    if (text.size() >= key.size() && UpStrAnsi(std::string_view(text).substr(0, key.size())) == key) {
      // SearchLength changes only on a match, together with the focus, because the next key
      // rebuilds the text from both.
      SearchLength = static_cast<int32_t>(key.size());
      FocusItemNum(i);
      break;
    }
  }
  // Not found: the character typed last is dropped again.
  ShowCursor();
  DrawView();
  ClearEvent(E);
}

void THistoryViewer::HandleEvent(TEvent& E) {
  if (AutoOpened()) {
    // The matches may have changed since the last event, so the range is set before an index is
    // used.
    SetRange(EntryCount());
    if (E.What == evKeyDown && CompletionKey(E)) return;
    if (E.What == evNothing) {
      // Taken by the line: the list follows the text, and goes when
      // nothing is left of it.
      if (const int32_t n = Button->RefreshCompletion(); n > 0) {
        SetRange(n);
        DrawView();
        return;
      }
      // Turned into Esc, the event runs on into the switch below and closes the list as cancelled.
      E.What = evKeyDown;
      E.Key.KeyCode = os::kbEsc;
    }
  }
  // Zero for events that are not keys, so that the tests of code below never read another event's
  // data as a key.
  const uint32_t code = E.What == evKeyDown ? E.Key.KeyCode : 0;
  if ((E.What == evBroadcast && E.Message.Command == cmReleasedFocus) || E.What == evMouseDown ||
      Among(kMoveKeys, code)) {
    // Moving the focus by other means ends the search, since the searched text is read from the
    // focused entry.
    SearchLength = 0;
    HideCursor();
  }
  if (E.What == evMouseDown && E.Mouse.Double) {
    EndModal(cmOK);
    ClearEvent(E);
    return;
  }
  if (E.What == evCommand && E.Message.Command == cmCancel) {
    EndModal(cmCancel);
    ClearEvent(E);
    return;
  }
  if (E.What != evKeyDown) {
    TListViewer::HandleEvent(E);
    return;
  }
  const uint8_t ch = E.Key.CharCode();
  const bool ctrl = E.Key.ShiftByte & kbCtrlShift;
  switch (code) {
    case os::kbAltZ:
      Message(Owner, evCommand, cmZoom, Owner);
      ClearEvent(E);
      return;
    case os::kbEnter:
    case os::kbKpEnter:
      EndModal(cmOK);
      ClearEvent(E);
      return;
    case os::kbEsc:
      EndModal(cmCancel);
      ClearEvent(E);
      return;
    case os::kbDel:
      if (Focused >= 0 && Focused < Range) {
        // A locked entry has to be unlocked with Space before it can be deleted.
        if (Locked(Entry(Focused))) {
          os::Console().Beep(kBeepHz, kBeepMs);
        } else {
          DeleteEntry(Focused);
          SetRange(EntryCount());
          // Deleting the last match leaves nothing to choose from, so an Esc is sent to the
          // window.
          if (AutoOpened() && Range == 0) Message(Owner, evKeyDown, os::kbEsc, nullptr);
          DrawView();
        }
      }
      ClearEvent(E);
      return;
    default:
      break;
  }
  // Space turns the lock on and off only while no search runs; within one it is a character to
  // look for.
  if (code == os::kbSpace && SearchLength == 0 && Focused >= 0 && Focused < Range) {
    FocusItem(MarkEntry(Focused, Locked(Entry(Focused)) ? kEntryMark : kLockedMark));
    DrawView();
    ClearEvent(E);
    return;
  }
  // Backspace counts as a character here, to shorten the searched text. Ctrl+Enter is let through
  // only while a search is under way, as there is nothing to repeat otherwise.
  const bool character = ch == 0x08 || (ch >= 0x20 && !ctrl);
  if (Range > 0 && (character || (code == os::kbCtrlEnter && SearchLength > 0))) {
    QuickSearch(E);
    return;
  }
  TListViewer::HandleEvent(E);
}

// ---------------------------------------------------------------- the extended family

TExtHistoryButton::TExtHistoryButton(const TRect& Bounds, TLineView* ALink, uint32_t AHistoryId)
    : THistoryButton(Bounds, ALink, AHistoryId, DeferAwaken{}) {
  Awaken();
}

bool TExtHistoryButton::Accepts(TView* Line) { return dynamic_cast<TExtInputLine*>(Line) != nullptr; }

void TExtHistoryButton::Awaken() {
  // Unlike the base method this makes no CompletionList and does not enter the button in the line,
  // so typing opens no list here.
  if (Link && !Accepts(Link)) Link = nullptr;
}

THistoryWindow* TExtHistoryButton::NewWindow(const TRect& R) { return new TExtHistoryWindow(R, HistoryId, this); }

void TExtHistoryButton::RecordHistory(std::string_view Text) { AddHistoryTableLine(Text, HistoryId); }

TExtHistoryWindow::TExtHistoryWindow(const TRect& Bounds, uint32_t AHistoryId, THistoryButton* AButton)
    : THistoryWindow(Bounds, AButton, DeferViewer{}) {
  // Called here, in the body of this class's own constructor, InitViewer reaches the NewViewer
  // below.
  PlaceViewer(InitViewer(AHistoryId));
}

THistoryViewer* TExtHistoryWindow::NewViewer(const TRect& R, TScrollBar* H, TScrollBar* V, uint32_t AHistoryId) {
  return new TExtHistoryViewer(R, H, V, AHistoryId);
}

TExtHistoryViewer::TExtHistoryViewer(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar,
                                     uint32_t AHistoryId)
    : THistoryViewer(Bounds, AHScrollBar, AVScrollBar, AHistoryId) {
  // The base constructor has counted the entries of the plain history; this sets range, focus and
  // scroll bar again from the table.
  TakeEntries();
}

int32_t TExtHistoryViewer::EntryCount() { return HistoryTableCount(HistoryId); }

std::string TExtHistoryViewer::Entry(int32_t Item) { return GetHistoryTableLine(HistoryId, Item); }

void TExtHistoryViewer::DeleteEntry(int32_t Item) { DeleteHistoryTableLine(HistoryId, Item); }

int32_t TExtHistoryViewer::MarkEntry(int32_t Item, char Mark) {
  // The index that the table returns, not Item, is what HandleEvent focuses next.
  return SetHistoryTableLineMark(HistoryId, Item, Mark);
}

}  // namespace qor

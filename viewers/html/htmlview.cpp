/*
 * Shows a parsed HTML page in a text window. Loading runs the parser line by line and appends each
 * line, as character and attribute byte pairs, to a memory stream, with its offset kept in a list
 * indexed by line number. Drawing fetches lines back through a small cache and lays the link and
 * selection colours over them. The title, goto and status lines hold no page data but look up the
 * page view through their owner window. Following a link records the current place in the history
 * before the target is resolved and opened. The store must be emptied before a view loads again,
 * since loading only appends.
 */
#include "viewers/html/htmlview.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/registry.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/timers.h"
#include "shell/app/app.h"
#include "ui/boxes/msgbox.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/frames.h"

namespace qor {

namespace {

// Window entries 1-14 on the viewers' part of the application palette:
// the frame 1-3, the scroll bars 4-5, the page 6-10, the title line 11-12,
// the goto line 13-14.
constexpr char kWindowPalette[] = "\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7A\x7B\x7C\x7D";
// Each part's palette holds indexes into its window's palette: page colour 1 is window entry 6,
// which is \x75 in the application palette.
constexpr char kViewPalette[] = "\x06\x07\x08\x09\x0A";
// The status line uses the frame's own entries 1-3, so it takes the frame's colours in each state.
constexpr char kStatusPalette[] = "\x01\x02\x03";
constexpr char kTitlePalette[] = "\x0B\x0C";
constexpr char kGotoPalette[] = "\x0D\x0E";
constexpr int32_t kCacheLines = 128;
// Line offsets are kept in 32 bits, so no line may end beyond this size.
constexpr int64_t kMaxStore = 0xFFFFFFFFll;

// Null when the owner is another kind of window, and also while the window is being built, because
// the lines are inserted before View is set. Callers must test the result.
THtmlView* ViewOf(const TView& Part) {
  const auto* w = dynamic_cast<const THtmlWindow*>(Part.Owner);
  return w ? w->View : nullptr;
}

bool IsSep(char C) { return C == '\\' || C == ':'; }

}  // namespace

// ---------------------------------------------------------------- paths

String DriveRoot(std::string_view Path) {
  // A network path keeps server and share as its root: \\srv\share\dir\a.htm gives \\srv\share.
  // With no share part the whole path is returned.
  if (Path.size() >= 2 && Path[0] == '\\' && Path[1] == '\\') {
    const std::size_t server = Path.find('\\', 2);
    if (server == std::string_view::npos) return String(Path);
    const std::size_t share = Path.find('\\', server + 1);
    return String(Path.substr(0, share));
  }
  return Path.empty() ? String() : String(std::string(1, Path[0]) + ":");
}

String DirPart(std::string_view Path) {
  std::size_t i = Path.size();
  while (i > 0 && !IsSep(Path[i - 1])) --i;
  if (i == 0) return {};
  if (Path[i - 1] == ':') return String(Path.substr(0, i));
  if (i >= 2 && Path[i - 2] == ':') return String(Path.substr(0, i));
  return String(Path.substr(0, i - 1));
}

String ParentDir(std::string_view Path) {
  std::string p(Path);
  while (p.size() > 2 && p.back() == '\\') p.pop_back();
  if (p.size() <= 2 && p.size() >= 2 && p[1] == ':') return String(p.substr(0, 2));
  const std::size_t s = p.find_last_of("\\:");
  if (s == std::string::npos) return String(p);
  if (p[s] == ':') return String(p.substr(0, s + 1));
  std::string r = p.substr(0, s);
  if (r.size() < 2) return String(p.substr(0, std::min<std::size_t>(p.size(), 2)));
  return String(r);
}

// Ends the path in exactly one backslash, however many it had; an empty path becomes a single
// backslash.
String AddDirSeparator(std::string_view Path) {
  std::string p(Path);
  while (!p.empty() && p.back() == '\\') p.pop_back();
  p.push_back('\\');
  return String(p);
}

String FileNamePart(std::string_view Path) {
  const std::size_t s = Path.find_last_of("\\:/");
  return String(s == std::string_view::npos ? Path : Path.substr(s + 1));
}

// Cuts each path component to eight characters plus a three-character extension, split at its last
// dot: C:\documents\longname1.html becomes C:\document\longname.htm. It works on the text alone
// and never asks the disk for the real short name.
String ShortFileName(std::string_view Path) {
  std::string out, part;
  auto flush = [&] {
    // A dot in first position does not start an extension, so such a name is simply cut to eight
    // characters.
    const std::size_t dot = part.rfind('.');
    if (dot != std::string::npos && dot > 0) out += part.substr(0, std::min<std::size_t>(dot, 8)) + "." + part.substr(dot + 1, 3);
    else out += part.substr(0, 8);
    part.clear();
  };
  for (char c : Path) {
    if (c == '\\' || c == ':') {
      flush();
      out.push_back(c);
    } else {
      part.push_back(c);
    }
  }
  flush();
  return String(out);
}

// The second comparison lets a path written in cut form match its long form, so a link to the open
// page is not loaded again.
bool IsCurrentFile(std::string_view A, std::string_view B) {
  if (CompareStrAnsi(A, B, true) == 0) return true;
  return CompareStrAnsi(ShortFileName(A).view(), ShortFileName(B).view(), true) == 0;
}

String ResolveHref(std::string_view Href, std::string_view Current) {
  std::string h(TrimView(Href));
  if (h.empty()) return String(Current);
  std::replace(h.begin(), h.end(), '/', '\\');
  std::string r;
  if (const std::size_t two = h.find("\\\\"); two != std::string::npos) {
    r = h.substr(two + 2);
  } else if (h.size() >= 2 && h[1] == ':' && ((h[0] | 0x20) >= 'a' && (h[0] | 0x20) <= 'z')) {
    r = h;
  } else if (h[0] == '\\') {
    r = DriveRoot(Current).str() + h;
  } else {
    std::string dir = DirPart(Current).str();
    while (h.size() >= 3 && h.compare(0, 3, "..\\") == 0) {
      h.erase(0, 3);
      dir = ParentDir(dir).str();
    }
    r = AddDirSeparator(dir).str() + h;
  }
  // A target that names a directory stands for its index page.
  if (!r.empty() && r.back() == '\\') r += "index.html";
  // When the target does not exist, the same file name is tried beside the current page, so pages
  // saved into one directory still reach each other. This second path is not checked here;
  // LoadDocument deals with a missing file.
  if (!FileExists(r)) r = AddDirSeparator(DirPart(Current).view()).str() + FileNamePart(r).str();
  return String(r);
}

// ---------------------------------------------------------------- history

void THtmlHistory::FreeItem(void* Item) {
  // The item owns both strings, so they are released before the record. Null is accepted.
  auto* h = static_cast<THtmlHistoryItem*>(Item);
  if (!h) return;
  DisposeStr(h->FileName);
  DisposeStr(h->LinkText);
  delete h;
}

// Reads the fields in the order PutItem writes them. On low memory or a failed read the
// half-filled item is freed and null is returned.
void* THtmlHistory::GetItem(TStream& S) {
  auto* h = new THtmlHistoryItem;
  h->Line = S.ReadNum<int32_t>();
  h->Col = S.ReadNum<uint8_t>();
  h->FileName = S.ReadStr();
  h->LinkText = S.ReadStr();
  if (IsLowMemory() || S.Status != stOk) {
    FreeItem(h);
    return nullptr;
  }
  return h;
}

void THtmlHistory::PutItem(TStream& S, void* Item) {
  const auto* h = static_cast<THtmlHistoryItem*>(Item);
  // A null item is written as an empty one, so the stream still holds a full record for each place
  // in the list.
  THtmlHistoryItem empty;
  if (!h) h = &empty;
  S.WriteNum<int32_t>(h->Line);
  S.WriteNum<uint8_t>(h->Col);
  S.WriteStr(h->FileName);
  S.WriteStr(h->LinkText);
}

// ---------------------------------------------------------------- the lines of the window

THtmlStatusLine::THtmlStatusLine(const TRect& Bounds) : TView(Bounds) { GrowMode = gfGrowLoY | gfGrowHiY; }

TPalette THtmlStatusLine::GetPalette() { return std::string_view(kStatusPalette, 3); }

// Zones are measured from the right edge and must match the columns used in Draw. At width 37,
// cells 1-12 are the position, 13-20 the code page, 22-31 the ten bookmark digits and 34-36 the
// block mode; the brackets at 21 and 32 belong to no zone.
int32_t THtmlStatusLine::ZoneAt(int32_t X) const {
  const int32_t w = Size.X;
  if (X < 0 || X >= w) return -1;
  if (X == 0) return 0;
  if (X < w - 24) return 1;
  if (X < w - 16) return 2;
  if (X >= w - 15 && X <= w - 6) return 3;
  if (X >= w - 3) return 4;
  return -1;
}

void THtmlStatusLine::Draw() {
  const TGroup* w = Owner;
  const bool active = w && (w->State & sfActive), dragging = w && (w->State & sfDragging);
  const uint16_t colour = !active ? 1 : dragging ? 3 : 2;
  const auto attr = static_cast<uint8_t>(GetColor(colour));
  // A double line while active and a single one otherwise, so the cells left free continue the
  // bottom frame.
  const char line = active && !dragging ? '\xCD' : '\xC4';
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), static_cast<uint8_t>(line), attr, Size.X);
  THtmlView* v = ViewOf(*this);
  if (v) {
    // Clips at the right edge and skips a text that would start outside the line. Later texts
    // overwrite earlier ones, so a long position is cut off by the code page name.
    auto put = [&](int32_t X, std::string_view S) {
      if (X >= 0 && X < Size.X) MoveStr(b.Data() + X, S.substr(0, static_cast<std::size_t>(Size.X - X)), attr);
    };
    if (v->CurrentLink) put(0, "\x18");
    put(1, " " + IntToStr(v->CursorLine() + 1).str() + ":" + IntToStr(v->CursorCol() + 1).str() + " ");
    std::string cp;
    if (v->Xlat && v->Xlat->Loaded) cp = PadRight(v->Xlat->Name.view(), 8).str();
    else if (v->Xlat && v->Xlat->CodePage == 2) cp = "WIN";
    else if (v->Xlat && v->Xlat->CodePage == 3) cp = "KOI";
    else if (!v->Xlat || v->Xlat->CodePage == 1) cp = "DOS";
    else cp = "XXX";
    put(Size.X - 24, cp);
    std::string marks = "<";
    // A set bookmark shows its digit and an unset one, whose Line is -1, a dash.
    for (int32_t d = 0; d < 10; ++d) marks += v->Bookmarks[static_cast<std::size_t>(d)].Line >= 0 ? static_cast<char>('0' + d) : '-';
    marks += ">";
    put(Size.X - 16, marks);
    put(Size.X - 3, std::string("[") + (v->ColumnBlock ? '\x12' : '\x1D') + "]");
  }
  WriteLine(0, 0, Size.X, 1, b.Data());
}

int32_t THtmlStatusLine::GetMouseShape(TEvent& E) {
  static constexpr int32_t kShapes[] = {30, 16, 42, 61};
  // The special shapes appear only while the window is active and focused. The link mark, zone 0,
  // keeps the default shape.
  if (!(State & sfActive) || !Owner || !(Owner->State & sfFocused)) return TView::GetMouseShape(E);
  TPoint p;
  MakeLocal(E.Mouse.Where, p);
  const int32_t z = ZoneAt(p.X);
  if (z >= 1 && z <= 4) return kShapes[z - 1];
  return TView::GetMouseShape(E);
}

// Translates a click into a command for the page view, except on the link mark, where the link is
// followed directly.
void THtmlStatusLine::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What != evMouseDown) return;
  THtmlView* v = ViewOf(*this);
  if (!v) return;
  TPoint p;
  MakeLocal(E.Mouse.Where, p);
  const bool right = (E.Mouse.Buttons & mbRightButton) != 0;
  const int32_t z = ZoneAt(p.X);
  uint32_t command = 0;
  if (z == 0 && v->CurrentLink && !right) {
    ClearEvent(E);
    v->FollowLink();
    return;
  }
  if (z == 1 && !right) command = 12156;
  else if (z == 2 && !right) command = 12194;
  else if (z == 3) {
    // The digit under the mouse: at width 37, cell 24 gives 24 - 22 = 2. The right button then
    // sends 13002 whether or not the mark is set, the left button 13012 only when it is set.
    const int32_t d = p.X - (Size.X - 15);
    if (right) command = 13000 + static_cast<uint32_t>(d);
    else if (v->Bookmarks[static_cast<std::size_t>(d)].Line >= 0) command = 13010 + static_cast<uint32_t>(d);
  } else if (z == 4 && !right) {
    command = 17070;
  }
  // The click is consumed even where it hit no zone, so it is not handled again elsewhere.
  ClearEvent(E);
  if (command) Message(v, evCommand, command, nullptr);
}

THtmlTitleLine::THtmlTitleLine(const TRect& Bounds) : TView(Bounds) { GrowMode = gfGrowHiX; }

TPalette THtmlTitleLine::GetPalette() { return std::string_view(kTitlePalette, 2); }

void THtmlTitleLine::Draw() {
  TDrawBuffer b(Size.X);
  const auto label = static_cast<uint8_t>(GetColor(1)), text = static_cast<uint8_t>(GetColor(2));
  MoveChar(b.Data(), ' ', text, Size.X);
  // The width is held at zero or above before the cast, since a negative one would become a huge
  // length. The label fills eight cells and the title starts at cell 8.
  MoveStr(b.Data(), std::string_view(" Title: ").substr(0, static_cast<std::size_t>(std::max(Size.X, 0))), label);
  THtmlView* v = ViewOf(*this);
  std::string title = v && v->Parser ? v->Parser->Title.str() : std::string();
  if (title.empty()) title = "Untitled";
  else if (v && v->Xlat) title = v->Xlat->XlatStr(title, true);
  if (Size.X > 8) MoveStr(b.Data() + 8, std::string_view(title).substr(0, static_cast<std::size_t>(Size.X - 8)), text);
  WriteLine(0, 0, Size.X, 1, b.Data());
}

THtmlGotoLine::THtmlGotoLine(const TRect& Bounds) : TView(Bounds) { GrowMode = gfGrowHiX | gfGrowLoY | gfGrowHiY; }

TPalette THtmlGotoLine::GetPalette() { return std::string_view(kGotoPalette, 2); }

void THtmlGotoLine::Draw() {
  TDrawBuffer b(Size.X);
  const auto label = static_cast<uint8_t>(GetColor(1)), text = static_cast<uint8_t>(GetColor(2));
  MoveChar(b.Data(), ' ', text, Size.X);
  THtmlView* v = ViewOf(*this);
  std::string l = " Go to: ", t;
  if (v && !v->MissingAnchor.empty()) {
    l = " Error: ";
    t = "Could not find \"" + v->MissingAnchor.str() + "\".";
    // The message is used up by drawing it: the next draw shows the current link again. Any extra
    // redraw right after a failed jump would therefore hide the error.
    v->MissingAnchor.clear();
  } else if (v && v->CurrentLink) {
    t = std::string(PStrView(v->CurrentLink->FileText));
    if (v->CurrentLink->AnchorText) t += "#" + std::string(PStrView(v->CurrentLink->AnchorText));
  }
  MoveStr(b.Data(), std::string_view(l).substr(0, static_cast<std::size_t>(std::max(Size.X, 0))), label);
  if (Size.X > 8) MoveStr(b.Data() + 8, std::string_view(t).substr(0, static_cast<std::size_t>(Size.X - 8)), text);
  WriteLine(0, 0, Size.X, 1, b.Data());
}

// ---------------------------------------------------------------- the page view

THtmlView::THtmlView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar)
    : TScroller(Bounds, AHScrollBar, AVScrollBar) {
  Options |= ofSelectable;
  GrowMode = gfGrowHiX | gfGrowHiY;
  LineStore = NewMemoryStream();
  // A filler byte keeps real lines away from offset 0, which stands for an empty line in
  // LineOffsets.
  if (LineStore) LineStore->WriteNum<uint8_t>(0);
  BlockRec = new THtmlBlock;
  Xlat = new TXlatTable;
  History = new THtmlHistory(8, 8);
}

// Leaves the fields at their null defaults; Load must run before the view is used.
THtmlView::THtmlView(LoadTag T) : TScroller(T) {}

// Frees what the view owns. The three sibling lines belong to the window, so their pointers are
// only cleared, and CurrentLink is cleared because it refers to the parser's links.
void THtmlView::Done(bool Free) {
  FreeAndClear(LineOffsets);
  FreeAndClear(LineCache);
  FreeAndClear(History);
  FreeAndClear(LineStore);
  FreeAndClear(Parser);
  DisposeStr(FileName);
  FileName = nullptr;
  delete BlockRec;
  BlockRec = nullptr;
  FreeAndClear(Xlat);
  CurrentLink = nullptr;
  StatusLine = nullptr;
  TitleLine = nullptr;
  GotoLineView = nullptr;
  TScroller::Done(Free);
}

// Reads in exactly the order Store writes. The page text is not stored; the window calls
// LoadDocument afterwards with the name read here.
void THtmlView::Load(TStream& S) {
  TScroller::Load(S);
  FileName = S.ReadStr();
  BlockRec = new THtmlBlock;
  // The block and the bookmarks are read as raw bytes, so their packed layout is part of the
  // stored form and must not change.
  S.Read(BlockRec, sizeof *BlockRec);
  AnchorCol = S.ReadNum<uint8_t>();
  AnchorLine = S.ReadNum<int32_t>();
  S.Read(Bookmarks.data(), sizeof Bookmarks);
  ViewOptions = S.ReadNum<uint32_t>();
  Reserved = S.ReadNum<uint8_t>();
  HistoryIndex = S.ReadNum<int32_t>();
  Xlat = S.GetAs<TXlatTable>();
  History = S.GetAs<THtmlHistory>();
  if (!Xlat) Xlat = new TXlatTable;
  if (!History) History = new THtmlHistory(8, 8);
  LineStore = NewMemoryStream();
  if (LineStore) LineStore->WriteNum<uint8_t>(0);
}

void THtmlView::Store(TStream& S) {
  TScroller::Store(S);
  S.WriteStr(FileName);
  // Without a block record a default one is written, which keeps the record the same length for
  // Load.
  THtmlBlock b = BlockRec ? *BlockRec : THtmlBlock();
  S.Write(&b, sizeof b);
  S.WriteNum<uint8_t>(AnchorCol);
  S.WriteNum<int32_t>(AnchorLine);
  S.Write(Bookmarks.data(), sizeof Bookmarks);
  S.WriteNum<uint32_t>(ViewOptions);
  S.WriteNum<uint8_t>(Reserved);
  S.WriteNum<int32_t>(HistoryIndex);
  S.Put(Xlat);
  S.Put(History);
}

TPalette THtmlView::GetPalette() { return std::string_view(kViewPalette, 5); }

uint16_t THtmlView::GetHelpCtx() { return (State & sfDragging) ? 1 : hcHtmlView; }

// False until the window has been inserted, so a load made from the window's constructor counts as
// not on the desktop.
bool THtmlView::OnDesktop() const { return Owner && Owner->Owner && Owner->Owner == Framework.Desktop; }

void THtmlView::SetState(uint32_t AState, bool Enable) {
  TScroller::SetState(AState, Enable);
  if ((AState & sfFocused) && !Enable) FreeCache();
  if (AState & (sfActive | sfDragging | sfFocused))
    if (StatusLine) StatusLine->DrawView();
}

void THtmlView::FreeCache() {
  if (LineCache) LineCache->FreeAll();
  // With this base every valid line number lies below the cached range, so the next GetLine
  // refills the cache.
  CacheBase = 0x7FFFFFFF;
}

// A stored line is one length byte followed by its pairs. An empty result can mean a failed read,
// so the caller must check the store's Status and Reset it.
String THtmlView::ReadLine(int32_t Offset) {
  String s;
  if (Offset == 0 || !LineStore) return s;
  LineStore->Seek(static_cast<uint32_t>(Offset));
  const auto n = LineStore->ReadNum<uint8_t>();
  char buf[256];
  LineStore->Read(buf, n);
  if (LineStore->Status != stOk) return s;
  s.assign(std::string_view(buf, n));
  return s;
}

// Fills the cache with up to 128 lines around N. For N = 500 of 1000 lines it starts at 436; for N
// = 990 it is pulled back to 872, so the last 128 lines fit.
void THtmlView::ReadCache(int32_t N) {
  FreeCache();
  const int32_t count = LineCount();
  int32_t first = std::max(N - kCacheLines / 2, 0);
  if (first + kCacheLines > count) first = std::max(count - kCacheLines, 0);
  CacheBase = first;
  bool failed = false;
  for (int32_t i = first; i < count && i < first + kCacheLines; ++i) {
    String s;
    // After one failed read the remaining slots are filled with empty lines, without further
    // reads, because slot i must stay line CacheBase + i.
    if (!failed) {
      s = ReadLine(LineOffsets->Get(i));
      if (LineStore->Status != stOk) {
        LineStore->Reset();
        failed = true;
        s.clear();
      }
    }
    // A refused insert leaves the cache short, and GetLine then reads the lines beyond it straight
    // from the store.
    if (!LineCache->Insert(NewStr(s.view()))) break;
  }
}

// Returns an empty string for a line number out of range or a failed read.
String THtmlView::GetLine(int32_t N) {
  String s;
  if (N < 0 || N >= LineCount() || !LineCache) return s;
  if (N < CacheBase || N >= CacheBase + LineCache->Count) ReadCache(N);
  if (N >= CacheBase && N < CacheBase + LineCache->Count) {
    s.assign(PStrView(static_cast<PString>(LineCache->At(N - CacheBase))));
  } else {
    s = ReadLine(LineOffsets->Get(N));
    if (LineStore->Status != stOk) {
      LineStore->Reset();
      s.clear();
    }
  }
  // Translation is done on the returned copy, so the cached pairs stay as stored. The loop steps
  // by two to touch characters only and leave the attribute bytes alone.
  if (Xlat && !Xlat->Loaded && Xlat->CodePage >= 1 && Xlat->CodePage <= 3)
    for (std::size_t i = 0; i < s.size(); i += 2) s[i] = static_cast<char>(Xlat->Table[static_cast<uint8_t>(s[i])]);
  return s;
}

String THtmlView::GetLineText(int32_t N) {
  const String p = GetLine(N);
  String s;
  for (std::size_t i = 0; i < p.size(); i += 2) s.push_back(p[i]);
  return s;
}

// Returns the view to the state before a first load, including the filler byte at offset 0.
// CurrentLink must go with the parser that holds the links.
void THtmlView::ResetDocument() {
  FreeAndClear(Parser);
  FreeAndClear(LineOffsets);
  FreeAndClear(LineCache);
  CurrentLink = nullptr;
  if (LineStore) {
    LineStore->Reset();
    LineStore->Seek(0);
    LineStore->Truncate();
    LineStore->WriteNum<uint8_t>(0);
  }
}

// A line into the store and its offset into the list; false when either
// is out of room (the load ends there).
bool THtmlView::AddLine(std::string_view Pairs, int32_t& Widest) {
  // Room in the list is checked before writing, so no text is stored that has no offset.
  if (!CollectionCanGrow(LineOffsets)) return false;
  // Empty lines take no space in the store; ReadLine turns offset 0 back into an empty string.
  if (Pairs.empty()) return LineOffsets->Add(0);
  const int64_t at = LineStore->GetSize();
  if (at + 1 + static_cast<int64_t>(Pairs.size()) > kMaxStore) return false;
  LineStore->Seek(at);
  // The length is a single byte, so a line must not exceed 255 bytes, which is 127 cells of two
  // bytes each.
  const auto n = static_cast<uint8_t>(Pairs.size());
  LineStore->Write(&n, 1);
  LineStore->Write(Pairs.data(), Pairs.size());
  if (LineStore->Status != stOk) return false;
  Widest = std::max(Widest, static_cast<int32_t>(Pairs.size() / 2));
  // Offsets above 0x7FFFFFFF are held as negative numbers; ReadLine casts them back to unsigned
  // before seeking.
  return LineOffsets->Add(static_cast<int32_t>(static_cast<uint32_t>(at)));
}

// Parses the named file into the store and sets limits and cursor. A view that already holds a
// page must go through ResetDocument first, as OpenFile does. Bookmarks and selection are left
// alone, so those read from a stream survive a restore.
void THtmlView::LoadDocument(std::string_view Name) {
  if (!LineStore) {
    DocValid = 0;
    return;
  }
  EndQuickSearch();
  ViewOptions &= ~hvLoadError;
  if (OnDesktop()) ViewOptions &= ~hvNoScrollFrame;
  DocValid = 1;
  CacheBase = 0x7FFFFFFF;
  // Copied because Name may point into FileName, which is replaced further down.
  const String name(Name);
  const int32_t width = std::min<int32_t>(ScreenWidth - 3, kHtmlMaxWidth);
  FreeAndClear(LineOffsets);
  FreeAndClear(LineCache);
  LineOffsets = new TLongintCollection(128, 16);
  // A line's number is its index in this list, so the offsets must stay in the order added;
  // sorting would move the zeros of the empty lines.
  LineOffsets->KeepOrder = 1;
  LineCache = new TMemLimitStringCollection(1, 128);
  if (!History) History = new THtmlHistory(8, 8);
  FreeAndClear(Parser);
  Parser = new THtmlParser(Xlat, !(ViewOptions & hvPlainTables), static_cast<uint8_t>(std::max(width, 1)));
  int32_t widest = 0;
  if (!FileExists(name.view()) || !Parser->Open(name.view())) {
    Parser->CloseStream();
    // A window still being made reports the missing file in a message and is marked invalid, so
    // Valid can refuse it. One already on the desktop, or being restored, shows a one-line error
    // page instead.
    if (!OnDesktop() && !Restoring) {
      const String text = GetString(kHtmlFileNotFoundText) + name;
      MessageBox(text.view(), {}, 0x401);
      DocValid = 0;
    } else {
      ViewOptions |= hvLoadError;
      Parser->Title = GetString(kHtmlErrorTitleText);
      String line;
      // Builds the line in the same pair form the parser yields, capped at 254 bytes so that it
      // fits the length byte and never splits a pair.
      auto add = [&](std::string_view S, uint8_t A) {
        for (char c : S)
          if (line.size() + 2 <= 254) {
            line.push_back(c);
            line.push_back(static_cast<char>(A));
          }
      };
      add(" " + FlattenText(GetString(kHtmlFileNotFoundText).view()).str() + " ", kHtmlNormal);
      add(ShortenPath(width - 18, name.view()).view(), kHtmlEmphasis);
      add(".", kHtmlNormal);
      AddLine(line.view(), widest);
    }
  } else {
    TEventTimer timer;
    NewTimer(timer, kHtmlBreakCheckMs);
    while (Parser->InputStatus() == stOk) {
      const String line = Parser->HtmlParse();
      // The parser may use up input without finishing a line; only finished lines are stored, so
      // the line numbers stay right.
      if (!Parser->LineProduced) continue;
      if (!AddLine(line.view(), widest)) {
        // Out of memory or of the store's 32-bit offsets: what was read
        // stays, the title says the load is short.
        ViewOptions |= hvLoadError;
        break;
      }
      if (TimerExpired(timer)) {
        NewTimer(timer, kHtmlBreakCheckMs);
        // Esc ends the load but keeps the lines read so far, without marking a load error. The key
        // is looked at only when the timer runs out, not after every line.
        if (EscPressed()) break;
      }
    }
  }
  // Clears the error a failed write may have left, so the lines already stored can be read.
  LineStore->Reset();
  Parser->CloseStream();
  Parser->Anchors->ByNameOnly = 1;
  SetPStr(name.view(), FileName);
  const int32_t n = LineCount();
  // The extra column lets the cursor stand behind the widest line. Adding the view's height gives
  // room to scroll until the last line is at the top: 100 lines in a view of 20 rows give a limit
  // of 120. An empty page gets 0.
  SetLimit(std::min(widest, kHtmlMaxWidth) + 1, n + (n ? Size.Y : 0));
  ShowCursor();
  if (OnDesktop()) GotoPos(false, 0, 0);
  if (CursorLine() > n) GotoPos(false, n, 0);
}

// Replaces the page in the existing window. An empty Path reloads the current file and keeps the
// scroll position and cursor as far as the new length allows.
void THtmlView::OpenFile(std::string_view Path) {
  const int32_t line = CursorLine(), col = CursorCol();
  const TPoint delta = Delta;
  const String name = Path.empty() ? String(PStrView(FileName)) : String(Path);
  ResetDocument();
  // Held while the page is replaced, so nothing draws a half-built state; the view is drawn once
  // at the end.
  DrawLock = 1;
  LoadDocument(name.view());
  if (Path.empty()) {
    ScrollTo(delta.X, std::min(delta.Y, std::max(LineCount() - 1, 0)));
    GotoPos(false, line, col);
  }
  DrawLock = 0;
  // Set even after a failed load: the window is already in use and must not be refused by Valid.
  DocValid = 1;
  // The selection and bookmarks are line numbers of the previous page, so they are dropped, on a
  // reload too.
  ClearBlock();
  for (THtmlBookmark& b : Bookmarks) b = THtmlBookmark();
  DrawView();
  if (auto* w = dynamic_cast<TWindow*>(Owner); w && w->Frame) w->Frame->DrawView();
}

// ---------------------------------------------------------------- drawing

void THtmlView::DrawLines() {
  if (StatusLine) StatusLine->DrawView();
  if (TitleLine) TitleLine->DrawView();
  if (GotoLineView) GotoLineView->DrawView();
}

// Builds each row from its stored pairs, then recolours the link and after it the selection, so
// the selection wins where they overlap.
void THtmlView::Draw() {
  if (DrawLock) return;
  // The link under the cursor is found anew on each draw, with a 1-based column. The click,
  // FollowLink and PushHistory rely on this result, so it is only as fresh as the last unlocked
  // draw.
  CurrentLink = Parser ? FindLinkAt(Parser->Links, CursorCol() + 1, CursorLine()) : nullptr;
  const auto normal = static_cast<uint8_t>(GetColor(1));
  const auto linkAttr = static_cast<uint8_t>(GetColor(3));
  const auto selAttr = static_cast<uint8_t>(GetColor(5));
  TDrawBuffer b(Size.X);
  for (int32_t row = 0; row < Size.Y; ++row) {
    const int32_t l = Delta.Y + row;
    MoveChar(b.Data(), ' ', normal, Size.X);
    String line = GetLine(l);
    std::array<uint16_t, 256> cells{};
    int32_t n = static_cast<int32_t>(line.size() / 2);
    for (int32_t i = 0; i < n; ++i)
      cells[static_cast<std::size_t>(i)] = static_cast<uint16_t>(static_cast<uint8_t>(line[static_cast<std::size_t>(2 * i)]) |
                                                                 static_cast<uint8_t>(line[static_cast<std::size_t>(2 * i + 1)]) << 8);
    // Extends a short line with blanks, so that colours can reach past the end of its text.
    auto pad = [&](int32_t To) {
      for (; n < To && n < 255; ++n) cells[static_cast<std::size_t>(n)] = static_cast<uint16_t>(' ' | normal << 8);
    };
    auto colour = [&](int32_t From, int32_t To, uint8_t A) {
      for (int32_t i = std::max(From, 0); i < To && i < n; ++i)
        cells[static_cast<std::size_t>(i)] = static_cast<uint16_t>((cells[static_cast<std::size_t>(i)] & 0xFF) | A << 8);
    };
    if (const THtmlLink* k = CurrentLink; k && l >= k->StartLine && l <= k->EndLine) {
      if (k->EndLine > l) pad(255);
      const int32_t from = l == k->StartLine ? k->StartCol - 1 : 0;
      const int32_t to = l == k->EndLine ? k->EndCol - 1 : n;
      colour(from, to, linkAttr);
    }
    int32_t s = 0, e = 0;
    if (BlockColumns(l, s, e)) {
      // The columns are 1-based with an exclusive end: 3 to 6 colours cells 2, 3 and 4.
      pad(std::min(e - 1, 255));
      colour(s - 1, e - 1, selAttr);
    }
    for (int32_t x = 0; x < Size.X; ++x) {
      const int32_t i = Delta.X + x;
      if (i < n) b[x] = cells[static_cast<std::size_t>(i)];
    }
    WriteLine(0, row, Size.X, 1, b.Data());
  }
  // Comes after the rows because the status and goto lines show the CurrentLink found above.
  DrawLines();
  // A page without focus gives its cached lines back after each draw.
  if (!(State & sfFocused)) FreeCache();
}

void THtmlView::RedrawAll() {
  DrawView();
  if (auto* w = dynamic_cast<TWindow*>(Owner); w && w->Frame) w->Frame->DrawView();
}

// ---------------------------------------------------------------- links and history

void THtmlView::FollowLink() {
  const THtmlLink* k = CurrentLink;
  if (!k || (!k->FileText && !k->AnchorText)) return;
  // Copied before anything is opened, because OpenFile frees the parser and the link with it.
  const String file(PStrView(k->FileText)), anchor(PStrView(k->AnchorText));
  const uint8_t kind = k->Kind;
  // Must come before the jump, while the cursor, the current link and FileName still describe the
  // place being left.
  PushHistory();
  const String target = ResolveHref(file.view(), PStrView(FileName));
  if (!IsCurrentFile(target.view(), PStrView(FileName))) {
    OpenFile(target.view());
  } else if (!anchor.empty()) {
    GotoAnchor(anchor.view());
  }
  // Set after OpenFile, because LoadDocument clears this option for a window on the desktop.
  if (kind == 1) ViewOptions |= hvNoScrollFrame;
  DrawView();
}

void THtmlView::GotoAnchor(std::string_view Name) {
  if (Name.empty() || !Parser) return;
  if (const THtmlAnchor* a = Parser->Anchors->FindName(Name)) {
    GotoPos(true, a->Line, a->Col);
  } else {
    // An unknown anchor leaves the cursor where it is and is reported once by the goto line.
    MissingAnchor.assign(Name);
    if (GotoLineView) GotoLineView->DrawView();
  }
}

// Records the cursor's place at HistoryIndex and moves the index behind it. Entries after that
// point are kept, not cut off.
void THtmlView::PushHistory() {
  String text;
  // The label is the part of the link on the cursor's line, or the word at the cursor when there
  // is no link.
  if (const THtmlLink* k = CurrentLink) {
    const String line = GetLineText(CursorLine());
    const int32_t from = CursorLine() == k->StartLine ? k->StartCol - 1 : 0;
    const int32_t to = CursorLine() == k->EndLine ? k->EndCol - 1 : static_cast<int32_t>(line.size());
    if (from < static_cast<int32_t>(line.size()) && from < to)
      text = TrimSpaces(line.view().substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
  } else {
    text = WordAtCursor();
  }
  if (!History) History = new THtmlHistory(8, 8);
  HistoryIndex = std::clamp(HistoryIndex, 0, History->Count);
  // Two places are the same when file and label agree and the old position lies within the current
  // link; without a link the exact position must agree.
  auto same = [&](const THtmlHistoryItem* H) {
    if (!H || CompareStrAnsi(PStrView(H->FileName), PStrView(FileName), true) != 0) return false;
    if (PStrView(H->LinkText) != text.view()) return false;
    if (const THtmlLink* k = CurrentLink) return LinkContains(*k, H->Col + 1, H->Line);
    return H->Line == CursorLine() && H->Col == CursorCol();
  };
  // An entry for the same place is replaced instead of doubled. With entries A and B, index 2 and
  // the cursor at B, the index drops to 1, the old B is freed, and the new B goes in at 1; the
  // index ends at 2 again.
  if (HistoryIndex > 0 && same(History->ItemAt(HistoryIndex - 1))) --HistoryIndex;
  if (HistoryIndex < History->Count && same(History->ItemAt(HistoryIndex))) History->AtFree(HistoryIndex);
  if (IsLowMemory() || !CollectionCanGrow(History)) {
    if (TShellApp* app = Application()) app->OutOfMemory();
    return;
  }
  auto* h = new THtmlHistoryItem;
  h->Line = CursorLine();
  // The column is stored in one byte, so it is limited to 0-255.
  h->Col = static_cast<uint8_t>(std::clamp(CursorCol(), 0, 255));
  h->FileName = NewStr(PStrView(FileName));
  h->LinkText = NewStr(text.view());
  if (!History->AtInsert(HistoryIndex, h)) {
    // A refused insert leaves the item with this method, which must free it.
    History->FreeItem(h);
    return;
  }
  ++HistoryIndex;
}

void THtmlView::Back() {
  if (!History) return;
  HistoryIndex = std::clamp(HistoryIndex, 0, History->Count);
  if (HistoryIndex > 0) GoHistory(HistoryIndex - 1);
}

void THtmlView::GoHistory(int32_t Index) {
  const THtmlHistoryItem* h = History ? History->ItemAt(Index) : nullptr;
  if (!h) return;
  const int32_t line = h->Line, col = h->Col;
  const String file(PStrView(h->FileName));
  DrawLock = 1;
  // The index now stands on the entry shown, so the next Back goes to the one before it.
  HistoryIndex = Index;
  if (!IsCurrentFile(file.view(), PStrView(FileName))) OpenFile(file.view());
  // Set again because OpenFile ends by clearing DrawLock, which is a flag and not a count.
  DrawLock = 1;
  GotoPos(false, line, col);
  DrawLock = 0;
  RedrawAll();
}

// ---------------------------------------------------------------- the window

THtmlWindow::THtmlWindow(const TRect& Bounds, std::string_view FileName) : TWindow(Bounds, "", 0) {
  // The rows are laid out inside the frame: at height 25 the title is row 1, the page rows 2-22
  // and the goto line row 23, while the status line and the horizontal bar share the bottom frame,
  // row 24.
  Options |= ofTileable;
  const int32_t w = Size.X, h = Size.Y;
  auto* hbar = new TScrollBar(TRect(40, h - 1, std::max(w - 2, 41), h));
  hbar->GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  Insert(hbar);
  TScrollBar* vbar = StandardScrollBar(sbVertical | sbHandleKeyboard);
  StatusLine = new THtmlStatusLine(TRect(2, h - 1, 39, h));
  Insert(StatusLine);
  TitleLine = new THtmlTitleLine(TRect(1, 1, w - 1, 2));
  Insert(TitleLine);
  GotoLine = new THtmlGotoLine(TRect(1, h - 2, w - 1, h - 1));
  Insert(GotoLine);
  View = new THtmlView(TRect(1, 2, w - 1, h - 2), hbar, vbar);
  Insert(View);
  // Needs all four parts to exist and comes before the load, so the page view can already redraw
  // its sibling lines.
  Link();
  View->LoadDocument(FileName);
}

THtmlWindow::THtmlWindow(LoadTag T) : TWindow(T) {}

void THtmlWindow::Link() {
  if (!View) return;
  View->StatusLine = StatusLine;
  View->TitleLine = TitleLine;
  View->GotoLineView = GotoLine;
}

void THtmlWindow::Load(TStream& S) {
  TWindow::Load(S);
  // The parts are read back in the order Store writes them, after the base class has loaded the
  // subviews they refer to.
  StatusLine = dynamic_cast<THtmlStatusLine*>(GetSubViewPtr(S));
  TitleLine = dynamic_cast<THtmlTitleLine*>(GetSubViewPtr(S));
  GotoLine = dynamic_cast<THtmlGotoLine*>(GetSubViewPtr(S));
  View = dynamic_cast<THtmlView*>(GetSubViewPtr(S));
  // A part that is missing or of the wrong type fails the whole stream, and the page is not
  // loaded.
  if (S.Status != stOk || !StatusLine || !TitleLine || !GotoLine || !View) {
    if (S.Status == stOk) S.Error(stReadError, 0);
    return;
  }
  Link();
  // The history's and the page's names come from the desktop file; only
  // the page is loaded, and a page that is no regular file shows the
  // error page.
  View->Restoring = true;
  View->LoadDocument(PStrView(View->FileName));
  View->Restoring = false;
}

void THtmlWindow::Store(TStream& S) {
  TWindow::Store(S);
  PutSubViewPtr(S, StatusLine);
  PutSubViewPtr(S, TitleLine);
  PutSubViewPtr(S, GotoLine);
  PutSubViewPtr(S, View);
}

void THtmlWindow::Done(bool Free) {
  // The links in both directions are cut before the base class takes the subviews down, so a draw
  // during the teardown finds no part that is already gone.
  if (View) {
    View->StatusLine = nullptr;
    View->TitleLine = nullptr;
    View->GotoLineView = nullptr;
  }
  StatusLine = nullptr;
  TitleLine = nullptr;
  GotoLine = nullptr;
  View = nullptr;
  TWindow::Done(Free);
}

TPalette THtmlWindow::GetPalette() { return std::string_view(kWindowPalette, 14); }

// A window whose page could not be read is refused where it is made; it
// can still be closed.
bool THtmlWindow::Valid(uint32_t Command) {
  // Only cmValid is refused; other commands, closing among them, go to the base class.
  if (Command == cmValid && View && !View->DocValid && !(View->State & 0x800)) return false;
  return TWindow::Valid(Command);
}

String THtmlWindow::GetTitle(int32_t MaxLen) {
  std::string suffix;
  // The line count or error note is added only when the title has more than 34 cells; the path is
  // shortened to what the note leaves.
  if (View && MaxLen > 34) {
    if (View->ViewOptions & hvLoadError) {
      suffix = " (load error)";
    } else {
      const int32_t n = View->LineCount();
      std::string lines = " lines";
      if (n == 1) lines.pop_back();
      suffix = " (" + IntToStr(n).str() + lines + ")";
    }
  }
  const int32_t room = std::max(MaxLen - (static_cast<int32_t>(suffix.size()) + 10), 0);
  std::string t = "HTML View: " + ShortenPath(room, View ? PStrView(View->FileName) : std::string_view()).str() + suffix;
  return String(std::string_view(t).substr(0, 255));
}

void THtmlWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  TWindow::SizeLimits(Min, Max);
  // Five rows are the two frame rows, the title, the goto line and one row of page.
  Min = {46, 5};
}

// No flag is kept for the layout: the page's left edge, 0 or 1, tells which one is in force.
// Layout must keep those two origins distinct.
bool THtmlWindow::Frameless() const { return View && View->Origin.X == 0; }

void THtmlWindow::Layout(bool NoFrame) {
  if (!View || !TitleLine || !GotoLine) return;
  const int32_t w = Size.X, h = Size.Y;
  TRect r;
  // Without the frame the title and goto lines move to the outermost rows and the page gains two
  // rows and two columns: at height 25 it has 23 rows instead of 21. The status line and scroll
  // bars are not moved.
  if (NoFrame) {
    r.Assign(0, 0, w, 1);
    TitleLine->ChangeBounds(r);
    r.Assign(0, h - 1, w, h);
    GotoLine->ChangeBounds(r);
    r.Assign(0, 1, w, h - 1);
    View->ChangeBounds(r);
  } else {
    r.Assign(1, 1, w - 1, 2);
    TitleLine->ChangeBounds(r);
    r.Assign(1, h - 2, w - 1, h - 1);
    GotoLine->ChangeBounds(r);
    r.Assign(1, 2, w - 1, h - 2);
    View->ChangeBounds(r);
  }
  DrawView();
}

// With a key of the mask held, a window that already fills the desktop keeps its size and only
// switches its frame; a smaller one is zoomed first. Without the key, a page still frameless after
// the zoom gets its frame back.
void THtmlWindow::Zoom() {
  const bool held = (GetShiftState() & 0x0A) != 0;
  const TGroup* desk = Owner;
  const bool full = desk && Size.X >= desk->Size.X && Size.Y >= desk->Size.Y;
  if (!(held && full)) TWindow::Zoom();
  if (held || Frameless()) Layout(!Frameless());
}

void THtmlWindow::ChangeBounds(const TRect& Bounds) {
  TWindow::ChangeBounds(Bounds);
  // The frameless layout lasts only while the window covers its owner; once it is smaller in
  // either direction the frame returns. The base call comes first because Size must already be the
  // new one.
  if (Frameless() && Owner && (Size.X < Owner->Size.X || Size.Y < Owner->Size.Y)) Layout(false);
}

// ---------------------------------------------------------------- opening and types

void OpenHtmlViewer(std::string_view FileName) {
  TGroup* desk = Framework.Desktop;
  if (!desk) return;
  TRect r;
  desk->GetExtent(r);
  // The page is loaded inside the constructor, so DocValid is already settled when the window is
  // handed over.
  InsertWindow(new THtmlWindow(r, FileName));
}

namespace {
TStreamRec RHtmlHistory = StreamRec<THtmlHistory>();
TStreamRec RHtmlStatusLine = StreamRec<THtmlStatusLine>();
TStreamRec RHtmlTitleLine = StreamRec<THtmlTitleLine>();
TStreamRec RHtmlGotoLine = StreamRec<THtmlGotoLine>();
TStreamRec RHtmlView = StreamRec<THtmlView>();
TStreamRec RHtmlWindow = WindowStreamRec<THtmlWindow>();
}  // namespace

// A stored window contains its four parts and, within the page view, the history, so all these
// types must be registered before such a window is read or written.
void RegisterHtmlTypes() {
  RegisterType(RHtmlHistory);
  RegisterType(RHtmlStatusLine);
  RegisterType(RHtmlTitleLine);
  RegisterType(RHtmlGotoLine);
  RegisterType(RHtmlView);
  RegisterType(RHtmlWindow);
}

}  // namespace qor

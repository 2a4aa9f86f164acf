// The file viewer's info line on its window's bottom frame: what is in
// memory, the display settings and the position.
#include <algorithm>
#include <cstdio>

#include "core/codepage.h"
#include "core/numfmt.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/events.h"
#include "ui/windows/frames.h"
#include "ui/windows/windows.h"
#include "viewers/text/fileviewer.h"

namespace qor {

namespace {

// Builds one line of text from the viewer's state and draws it in the frame's colors, so that it
// looks like part of the frame. Line lays the fields out in fixed columns, and HandleEvent turns a
// clicked column back into a command for the viewer. The two must be changed together: a field
// that gets wider in Line shifts the click ranges of those after it. Draw fits the view to the
// text's length before it writes.
constexpr int32_t kTextBytes = 132;
constexpr uint8_t kDoubleLine = 205, kSingleLine = 196;

// Gives exactly N digits, highest first; higher digits of V are dropped. Hex(0x1A, 4) is "001A".
std::string Hex(uint64_t V, int N) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int i = N - 1; i >= 0; --i) s.push_back(kHex[(V >> (4 * i)) & 0xF]);
  return s;
}

}  // namespace

TViewerInfo::TViewerInfo(const TRect& Bounds, TFileViewer* AViewer) : TView(Bounds), Viewer(AViewer) {
  // Both Y edges grow with the owner, so the line stays on the bottom frame and keeps its height.
  GrowMode = gfGrowLoY | gfGrowHiY;
  EventMask = 31;
}

void TViewerInfo::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What != evMouseDown || !Viewer) return;
  TPoint p;
  MakeLocal(Event.Mouse.Where, p);
  const bool right = (Event.Mouse.Buttons & mbRightButton) != 0;
  // The button and the place are read before this, as the event is used up here whether or not a
  // field was hit.
  ClearEvent(Event);
  const int32_t x = p.X;
  uint32_t command = 0;
  int64_t info = 0;
  if (x >= 4 && x <= 12) {
    // A bookmark's digit: the right button sets or clears it, the left
    // goes to a set one.
    const int32_t d = x - 3;
    const TFileViewer::TMark& m = Viewer->Marks[static_cast<std::size_t>(d - 1)];
    if (right) command = cmViewerToggleMark + static_cast<uint32_t>(d) - 1;
    else if (m.Top >= 0 && m.Delta >= 0) command = cmViewerGoToMark + static_cast<uint32_t>(d) - 1;
    // The viewer takes the digit from this character through DigitOf and not from the command's
    // number.
    info = '0' + d;
  } else if (right) {
    command = cmViewerNextMode;
  } else if (x >= 15 && x <= 22) {
    command = cmViewerNextCodePage;
  } else if (x >= 24 && x <= 31) {
    command = cmViewerCharFilter;
  } else if (x >= 33 && x <= 36) {
    command = cmViewerLineEnds;
  } else if (x >= 38 && x <= 40) {
    command = cmViewerWrap;
  } else if (x == 42 || x == 43) {
    command = cmViewerDisasmBits;
  }
  // Still zero for a gap between the fields, or for a left click on a bookmark that isn't set.
  if (!command) return;
  TEvent e;
  e.What = evCommand;
  e.Message.Command = command;
  e.Message.InfoLong = info;
  Viewer->HandleEvent(e);
}

void TViewerInfo::Load(TStream& S) {
  TView::Load(S);
  // Must read in the order Store writes: the base view first, then the reference to the viewer.
  GetPeerViewPtr(S, Viewer);
}

void TViewerInfo::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Viewer);
}

String TViewerInfo::Line(char F) const {
  const TFileViewer& v = *Viewer;
  std::string s;
  s += v.WholeFile ? 'F' : F;
  s += v.Modified ? '\x0F' : F;
  s += ArcUpdatePending(v.ArcTemp) ? 'T' : IsArcTempFile(v.ArcTemp) ? 't' : F;
  s += '<';
  for (std::size_t d = 0; d < v.Marks.size(); ++d)
    s += v.Marks[d].Top >= 0 && v.Marks[d].Delta >= 0 ? static_cast<char>('1' + d) : '-';
  s += '>';
  s += F;
  if (v.Xlat && v.Xlat->Loaded) {
    std::string name(v.Xlat->Name.view());
    // Pads or cuts the name to 8 characters, the width of the built-in names with their fillers,
    // so the later columns stay in place.
    name.resize(8, ' ');
    s += name;
  } else {
    const int32_t cp = v.Xlat ? v.Xlat->CodePage : kCpDos;
    s += std::string(2, F) + (cp == kCpDos ? "DOS" : cp == kCpWin ? "WIN" : cp == kCpKoi ? "KOI" : "XXX") +
         std::string(3, F);
  }
  s += F;
  static constexpr const char* kFilters[] = {"{00-255}", "{32-127}", "{32-255}"};
  s += kFilters[std::min<int>(v.CharFilter, 2)];
  s += F;
  switch (v.LineEndMode) {
    case vleCr: s += std::string(1, F) + "Cr" + F; break;
    case vleLf: s += std::string(1, F) + "Lf" + F; break;
    case vleCrLf: s += "CrLf"; break;
    case vleMixed: s += std::string("Mix") + F; break;
    default: s += "None"; break;
  }
  s += F;
  static constexpr const char* kWraps[] = {"<=>", ">=<", ">W<"};
  s += kWraps[std::min<int>(v.WrapMode, 2)];
  s += F;
  if (v.Mode == vmDisasm) s += std::to_string(v.DisasmBits == 32 || v.DisasmBits == 64 ? v.DisasmBits : 16) + F;
  if (v.Mode != vmText) {
    // A shown search hit takes the place of the cursor's position.
    const int64_t pos = v.FoundShown && v.FoundPos >= 0 ? v.FoundPos : v.GetPosition();
    const int64_t off = pos - v.BufFilePos;
    // A position outside the loaded buffer shows as byte 0 instead of reading past it. Byte 0x41
    // gives 01000001-065, and the dump adds -41.
    const uint8_t b = off >= 0 && off < v.BufSize ? v.Buffer[static_cast<std::size_t>(off)] : 0;
    s += F;
    for (int i = 7; i >= 0; --i) s += (b >> i) & 1 ? '1' : '0';
    char d[8];
    std::snprintf(d, sizeof d, "-%03u", b);
    s += d;
    if (v.Mode == vmDump) s += "-" + Hex(b, 2);
    if (v.Mode == vmDisasm) s += std::string("-") + static_cast<char>(b);
    s += F;
    s += v.FileSize == 0 ? std::string("-/-") : Hex(static_cast<uint64_t>(pos), 16) + "/" + Hex(static_cast<uint64_t>(v.FileSize - 1), 16);
  } else {
    s += std::to_string(v.LeftColumn + 1);
    if (v.WholeFile)
      s += ":" + std::to_string(v.LineNumberAt(0)) + "/" + std::to_string(v.LineCount + 1);
    else
      s += ":-";
    s += F;
    const auto last = static_cast<std::size_t>(std::max(v.Size.Y, 1));
    // The end counts as reached when no line starts in the row below the window and the buffer
    // runs to the file's end. Otherwise the percentage is that of the top line: 3000 of 12000
    // gives 25.
    const bool atEnd = v.FileSize == 0 ||
                       ((v.Lines.size() <= last || v.Lines[last].Start < 0) && v.BufFilePos + v.BufSize >= v.FileSize);
    char p[8];
    std::snprintf(p, sizeof p, "%3d",
                  atEnd ? 100 : static_cast<int>((v.BufFilePos + v.TopOffset) * 100 / std::max<int64_t>(v.FileSize, 1)));
    s += p;
    s += "%/";
    const std::string size = FormatSize9(v.FileSize).str();
    s += std::string(size.size() < 9 ? 9 - size.size() : 0, ' ') + size;
    s += ' ';
    s += GetString(kTextBytes).str();
  }
  return String(s);
}

void TViewerInfo::Draw() {
  auto* w = dynamic_cast<TWindow*>(Owner);
  TDrawBuffer b(std::max(Size.X, 1) + 1);
  if (!Viewer || !w || !w->Frame) {
    MoveChar(b.Data(), ' ', MapColor(1), Size.X);
    WriteLine(0, 0, Size.X, Size.Y, b.Data());
    return;
  }
  // A dragged window counts as inactive here, so it gets the single-line filler but its own color.
  const bool active = w->GetState(sfActive) && !w->GetState(sfDragging);
  const uint8_t color = w->Frame->MapColor(w->GetState(sfDragging) ? 5 : active ? 3 : 1);
  const String text = Line(static_cast<char>(active ? kDoubleLine : kSingleLine));
  const int32_t width = std::max(1, std::min<int32_t>(static_cast<int32_t>(text.size()), w->Size.X - 3));
  // The buffer above was sized for the old width, so a wider text must not be written to it. Past
  // this point width equals Size.X.
  if (width != Size.X) {
    GrowTo(width, 1);
    return;  // the resize draws again
  }
  MoveStr(b.Data(), text.view().substr(0, static_cast<std::size_t>(width)), color);
  WriteLine(0, 0, width, 1, b.Data());
}

}  // namespace qor

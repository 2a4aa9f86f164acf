// The file viewer's rows on the screen, its keys and commands, its window,
// and what it gives the shell.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/registry.h"
#include "core/streams.h"
#include "core/search.h"
#include "core/strings.h"
#include "editor/search.h"
#include "highlight/colouring.h"
#include "shell/config/config.h"
#include "core/fileapi.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/cmdline/histories.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/frames.h"
#include "editor/window.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "viewers/text/fileviewer.h"

namespace qor {

namespace {

// Paints the viewer's rows and ties the viewer to its window, the quick view, streams, the history
// and the shell. Draw fills one row buffer at a time through the painter for the current mode, and
// each painter ends with DrawOverlays, which recolours cells already written. TViewerWindow builds
// the viewer with its indicator, info line and margin, and remembers its bounds for the next
// window. InstallFileViewer fills the hooks through which the shell and the panels reach all this,
// and RegisterFileViewerTypes makes the views loadable from a stream.
constexpr char kHex[] = "0123456789ABCDEF";
constexpr int32_t kTextNoFile = 194, kTextTitle = 396;
constexpr uint8_t kSeparator = 179;

// Writes N digits, the highest first. A cell holds the character in its low byte and the attribute
// in its high byte. Nothing is clipped here, so callers check the width.
void PutHex(TDrawCell* Row, int32_t At, uint64_t V, int N, uint8_t Attr) {
  for (int i = 0; i < N; ++i) Row[At + i] = static_cast<TDrawCell>(kHex[(V >> (4 * (N - 1 - i))) & 0xF] | (Attr << 8));
}

void PutChar(TDrawCell* Row, int32_t At, uint8_t C, uint8_t Attr) { Row[At] = static_cast<TDrawCell>(C | (Attr << 8)); }

void SetAttr(TDrawCell* Row, int32_t At, uint8_t Attr) {
  Row[At] = static_cast<TDrawCell>((Row[At] & 0xFF) | (Attr << 8));
}

// Filter 1 keeps 32 to 127 and filter 2 replaces just the control characters below 32; other
// values let everything through.
uint8_t Filtered(uint8_t C, uint8_t Filter) {
  if (Filter == 1 && (C < 32 || C > 127)) return '-';
  if (Filter == 2 && C < 32) return '-';
  return C;
}

}  // namespace

std::string GetViewerTitle(std::string_view Name) { return GetString(kTextTitle).str() + std::string(Name); }

void TFileViewer::DrawText(TDrawCell* Row, int32_t I, uint8_t Normal) {
  const TLine& l = Lines[static_cast<std::size_t>(I)];
  int32_t len = l.Len;
  // The carriage return stays in the line's length but is not drawn unless line ends are shown.
  if (len > 0 && !ShowLineEnds && Buffer[static_cast<std::size_t>(l.Start + len - 1)] == '\r') --len;
  std::string text(reinterpret_cast<const char*>(Buffer.data()) + l.Start, static_cast<std::size_t>(std::max(len, 0)));
  // Multi-byte code pages are decoded as a whole; the others byte by byte.
  const bool decode = Xlat && !Xlat->Loaded && Xlat->CodePage >= kCpUtf8;
  // Text decoded here skips the byte table below, or it would be translated twice.
  if (decode) text = Xlat->XlatStr(text, true);
  // The line with its tabs expanded, translated and filtered.
  std::string line;
  line.reserve(text.size());
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (c == '\t' && !ShowLineEnds) {
      const auto p = static_cast<int32_t>(line.size()) + 1;
      // Here p is the column of the tab counted from 1. With TabSize 8, a tab after 3 characters
      // has p = 4 and adds 5 spaces, one after 7 adds 1, and one after 8 adds 8, so the text goes
      // on at a multiple of 8.
      const int32_t n = p % TabSize == 0 ? 1 : TabSize - p % TabSize + 1;
      line.append(static_cast<std::size_t>(n), ' ');
      continue;
    }
    if (!decode && Xlat) c = Xlat->Table[c];
    line.push_back(static_cast<char>(Filtered(c, CharFilter)));
  }
  const int32_t width = Size.X;
  for (int32_t x = 0; x < width && LeftColumn + x < static_cast<int32_t>(line.size()); ++x)
    PutChar(Row, x, static_cast<uint8_t>(line[static_cast<std::size_t>(LeftColumn + x)]), Normal);
  // Colouring gets the whole line along with the scroll column, and runs before the overlays so
  // that their colours win.
  if ((ViewerDefaults.Options & 0x4) && HighlightLoaded)
    HighlightLine(Row, LineNumberAt(I), LeftColumn, width, static_cast<int32_t>(line.size()), line, Highlight);
  DrawOverlays(Row, I);
}

void TFileViewer::ColourByte(TDrawCell* Row, int32_t K, uint8_t Attr) const {
  // The cells of byte K of a row: its digits and its character.
  const int32_t width = Size.X;
  // Cells outside the view are dropped here, so callers may pass bytes that are scrolled away.
  auto paint = [&](int32_t At) {
    if (At >= 0 && At < width) SetAttr(Row, At, Attr);
  };
  switch (Mode) {
    case vmHex:
      // With 16 bytes per line, byte 2 has its digits at 16 and 17 and its character at 62.
      paint(10 + 3 * K);
      paint(11 + 3 * K);
      paint(12 + 3 * BytesPerLine + K);
      break;
    case vmDisasm:
      paint(10 + 2 * K - LeftColumn);
      paint(11 + 2 * K - LeftColumn);
      break;
    case vmText: paint(K - LeftColumn); break;  // by byte, tabs not counted
    default: paint(10 + K); break;
  }
}

// Later steps paint over earlier ones: cursor or found text, then changed bytes, marks and the
// block. Positions are compared as file positions, so each row picks out its own part.
void TFileViewer::DrawOverlays(TDrawCell* Row, int32_t I) {
  const TLine& l = Lines[static_cast<std::size_t>(I)];
  const int64_t from = BufFilePos + l.Start, to = from + l.Len;
  const uint32_t opt = ViewerDefaults.Options;
  // On the digits' side CursorX counts digits, not bytes; the shift turns it into a byte index.
  const int32_t shift = CursorShift();
  if (!FoundShown && Mode != vmText) {  // no cursor in text mode
    if ((opt & 0x20000) && Mode != vmDisasm && (CursorX >> shift) < l.Len) ColourByte(Row, CursorX >> shift, MapColor(13));
    if (I == CursorRow) {
      if (opt & 0x10000)
        for (int32_t x = 0; x < Size.X; ++x) SetAttr(Row, x, MapColor(12));
      ColourByte(Row, CursorX >> shift, MapColor(11));
    }
  } else if (FoundShown && FoundPos >= 0) {
    const int64_t end = FoundPos + static_cast<int64_t>(SearchSettings.FindText.size());
    // Clipped to this row, so a match that runs over several rows is painted piece by piece.
    for (int64_t p = std::max(from, FoundPos); p < std::min(to, end); ++p) ColourByte(Row, static_cast<int32_t>(p - from), MapColor(2));
  }
  // The map has two entries for each buffer byte and the first tells whether it changed: offset 5
  // looks at entry 10.
  if (ShowChanges && !ChangeMap.empty())
    for (int32_t k = 0; k < l.Len; ++k)
      if (ChangeMap[2 * static_cast<std::size_t>(l.Start + k)]) ColourByte(Row, k, MapColor(10));
  for (const TMark& m : Marks) {
    // A mark's position is the sum of its two parts; a negative part means it is not drawn.
    const int64_t p = m.Top + m.Delta;
    if (m.Top >= 0 && m.Delta >= 0 && p >= from && p < to) ColourByte(Row, static_cast<int32_t>(p - from), MapColor(9));
  }
  if (BlockShown) {
    // The block may have been marked in either direction. Its higher end is exclusive, so equal
    // ends colour nothing.
    const int64_t lo = std::min(BlockStart, BlockEnd), hi = std::max(BlockStart, BlockEnd);
    for (int64_t p = std::max(from, lo); p < std::min(to, hi); ++p) ColourByte(Row, static_cast<int32_t>(p - from), MapColor(2));
  }
}

// Serves both the hexadecimal mode and the plain byte mode, which has no digits and starts its
// characters at column 10.
void TFileViewer::DrawBytes(TDrawCell* Row, int32_t I, uint8_t Normal) {
  const TLine& l = Lines[static_cast<std::size_t>(I)];
  const bool hex = Mode == vmHex;
  const int32_t width = Size.X;
  const int64_t pos = BufFilePos + l.Start + AddressBase;
  if (width >= 10) {
    // Eight digits show the low 32 bits of the position.
    PutHex(Row, 0, static_cast<uint64_t>(pos) & 0xFFFFFFFFu, 8, Normal);
    PutChar(Row, 8, ':', Normal);
  }
  // With 16 bytes per line the separator stands at column 58 and the characters start at 60.
  const int32_t chars = hex ? 12 + 3 * BytesPerLine : 10;
  if (hex && 10 + 3 * BytesPerLine < width) PutChar(Row, 10 + 3 * BytesPerLine, kSeparator, Normal);
  for (int32_t k = 0; k < l.Len; ++k) {
    const uint8_t c = Buffer[static_cast<std::size_t>(l.Start + k)];
    if (hex && 10 + 3 * k + 1 < width) PutHex(Row, 10 + 3 * k, c, 2, Normal);
    if (chars + k < width) PutChar(Row, chars + k, Filtered(Xlat ? Xlat->Table[c] : c, CharFilter), Normal);
  }
  DrawOverlays(Row, I);
}

void TFileViewer::DrawDisasm(TDrawCell* Row, int32_t I, uint8_t Normal) {
  TDisasmRec r;
  std::string text = DisasmRowText(I, r);
  // Drawing the cursor's row also records its instruction length and jump target in the viewer;
  // Draw clears them before the rows.
  if (I == CursorRow) {
    CursorLen = r.Length;
    HasJumpTarget = r.HasTarget;
    JumpTarget = r.Target;
    if (r.HasTarget) {
      // "<J>" at the right edge of the view, over a longer text.
      const auto edge = static_cast<std::size_t>(std::max(LeftColumn + Size.X - 3, 0));
      // Resizing pads a short text and cuts a long one, so the mark ends at the last column: a
      // width of 80 without scrolling puts it at 77 to 79.
      text.resize(edge, ' ');
      text += "<J>";
    }
  }
  const int32_t width = Size.X;
  for (int32_t x = 0; x < width; ++x) {
    const auto at = static_cast<std::size_t>(LeftColumn + x);
    if (at >= text.size()) break;
    PutChar(Row, x, Filtered(static_cast<uint8_t>(text[at]), CharFilter), Normal);
  }
  // The mnemonic and operands coloured as assembler source.
  constexpr int32_t kText = 34;
  if ((ViewerDefaults.Options & 0x4) && AsmHighlightLoaded && (DisassemblerSetup.Options & 0x2) &&
      static_cast<int32_t>(text.size()) > kText && LeftColumn + width > kText) {
    const std::string_view instr = std::string_view(text).substr(kText);
    // The instruction starts at column 34 of the text. Scrolled by 10, colouring starts at cell 24
    // with nothing skipped; scrolled by 40, it starts at cell 0 and skips 6 characters.
    const int32_t from = std::max(kText - LeftColumn, 0);
    HighlightLine(Row + from, 0, std::max(LeftColumn - kText, 0), width - from, static_cast<int32_t>(instr.size()), instr,
                  AsmHighlight);
  }
  DrawOverlays(Row, I);
}

// Draws a blank view when nothing is loaded; otherwise it brings the cursor onto the file first,
// since the rows take their highlights from it.
void TFileViewer::Draw() {
  const int32_t width = Size.X, height = Size.Y;
  TDrawBuffer b(std::max(width, 1) + 1);
  const uint8_t normal = MapColor(1);
  if (BufSize == 0 || Lines.empty()) {
    HideCursor();
    MoveChar(b.Data(), ' ', normal, width);
    WriteLine(0, 0, width, height, b.Data());
    if (InfoLine) InfoLine->DrawView();
    return;
  }
  KeepCursorOnFile();
  if (GetState(sfFocused)) UpdateCommands();
  // Just the disassembly's cursor row sets these, so values from an earlier draw must not survive
  // in another mode.
  HasJumpTarget = 0;
  CursorLen = 0;
  for (int32_t y = 0; y < height; ++y) {
    // One buffer serves all rows, so it is blanked each time; rows without a line, marked by a
    // negative Start, stay blank.
    MoveChar(b.Data(), ' ', normal, width);
    if (y < static_cast<int32_t>(Lines.size()) && Lines[static_cast<std::size_t>(y)].Start >= 0) {
      if (Mode == vmText)
        DrawText(b.Data(), y, normal);
      else if (Mode == vmDisasm)
        DrawDisasm(b.Data(), y, normal);
      else
        DrawBytes(b.Data(), y, normal);
    }
    WriteLine(0, y, width, 1, b.Data());
  }
  if (InfoLine) InfoLine->DrawView();
  if (Indicator) Indicator->DrawView();
  if (Mode == vmText) {
    HideCursor();
    return;
  }
  // On the digits' side two cursor steps make one byte: CursorX 5 is the second digit of byte 2,
  // at column 17.
  const int32_t x = Mode == vmHex      ? (HexSide ? 10 + 3 * (CursorX / 2) + CursorX % 2 : 12 + 3 * BytesPerLine + CursorX)
                    : Mode == vmDisasm ? 10 + CursorX - LeftColumn
                                       : 10 + CursorX;
  SetCursor(x, CursorRow);
  ShowCursor();
}

// ---- The quick view -------------------------------------------------------------------

TPalette TQuickViewer::GetPalette() {
  static constexpr std::string_view kPalette{
      "\x75\x76\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7", 19};
  return TPalette(kPalette);
}

// Follows the panel: the message with the current file is consumed here and opens that file; other
// events go to the ordinary viewer.
void TQuickViewer::HandleEvent(TEvent& Event) {
  if (Event.What == evCommand && Event.Message.Command == cmViewerCurrentFile) {
    const auto* current = static_cast<const TPanelCurrentFile*>(Event.Message.InfoPtr);
    ClearEvent(Event);
    if (!current) return;
    // The same path, compared without regard to case, is not opened again unless the message
    // carries a Rec.
    if (!current->Rec && UpStr(current->Path.view()) == UpStr(FileName.view())) return;
    const String name = current->Path;
    OpenFile(name.view());
    DrawView();
    return;
  }
  TFileViewer::HandleEvent(Event);
}

// ---- The window ------------------------------------------------------------------------

TViewerWindow::TViewerWindow(const TRect& Bounds, std::string_view ATitle) : TFrameMenuWindow(Bounds, ATitle, 0) {
  HelpCtx = TFileViewer::hcViewer;
  Options |= ofTileable;
}

// Returns null after a message if the file does not exist. The new window is not inserted anywhere
// here; that is left to the caller.
TViewerWindow* TViewerWindow::New(std::string_view Name) {
  if (!FileExists(Name)) {
    ShowMessageBox(GetString(kTextNoFile).str() + std::string(Name), {}, kErrorOK);
    return nullptr;
  }
  // The bounds of the last viewer window, scaled to the desktop of today,
  // with Interface Setup Options 0x20; else the whole desktop.
  const TRect desk = Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(0, 0, 80, 25);
  // The remembered bounds are replaced by the whole desktop when there are none yet or the option
  // is off; the desktop size is kept with them as the base for scaling.
  if (LastViewerBounds.Empty() || !(InterfaceSetup.Options & 0x20)) {
    LastViewerBounds = desk;
    LastViewerDesktop = desk.B;
  }
  TRect r = LastViewerBounds;
  FitBoundsToDesktop(r, LastViewerDesktop.X, LastViewerDesktop.Y);
  auto* w = new TViewerWindow(r, GetViewerTitle(Name));
  TRect inner = w->GetExtent();
  inner.Grow(-1, -1);
  // The indicator on the right frame column, beside the interior.
  w->Indicator = new TViewerIndicator(TRect(inner.B.X, inner.A.Y, inner.B.X + 1, inner.B.Y));
  w->Indicator->GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  w->Insert(w->Indicator);
  // The order matters: the viewer takes the indicator in its constructor, and the info line takes
  // the viewer, which then gets its pointer back to the info line.
  w->Viewer = new TFileViewer(inner, nullptr, Name, w->Indicator, false);
  w->Insert(w->Viewer);
  w->Info = new TViewerInfo(TRect(1, w->Size.Y - 1, 9, w->Size.Y), w->Viewer);
  w->Insert(w->Info);
  w->Viewer->InfoLine = w->Info;
  w->Margin = new TEditorInfoLine(TRect(0, 1, 1, std::max(w->Size.Y - 1, 2)), 1);
  w->Margin->GrowMode = gfGrowHiY;
  w->Insert(w->Margin);
  return w;
}

void TViewerWindow::ChangeBounds(const TRect& Bounds) {
  TFrameMenuWindow::ChangeBounds(Bounds);
  // A modal window does not change the bounds that the next viewer window starts from.
  if (GetState(sfModal)) return;
  LastViewerBounds = GetBounds();
  LastViewerDesktop = Owner ? Owner->Size : TPoint{80, 25};
}

void TViewerWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  TFrameMenuWindow::SizeLimits(Min, Max);
  Min = TPoint{16, 4};
  // Two more than the owner each way, so that Zoom can push the frame outside the desktop.
  if (Owner)
    Max = TPoint{Owner->Size.X + 2, Owner->Size.Y + 2};
  else
    Max = TPoint{32767, 32767};
}

void TViewerWindow::Zoom() {
  // The desktop, then the side frames outside it, then the whole frame.
  TPoint min, max;
  SizeLimits(min, max);
  // On an 80 by 25 desktop the limits are 82 by 27, so c is the desktop itself, a puts the side
  // columns outside, and b the whole frame.
  const TRect a(-1, 0, max.X - 1, max.Y - 2), b(-1, -1, max.X - 1, max.Y - 1), c(0, 0, max.X - 2, max.Y - 2);
  const TRect now = GetBounds();
  // The steps go c, a, b and round again; a window at any other bounds goes to c first.
  TRect to = now == a ? b : now == b ? c : now == c ? a : c;
  Locate(to);
  if (Frame) Frame->DrawView();
}

TPalette TViewerWindow::GetPalette() {
  static constexpr std::string_view kPalette{
      "\x70\x71\x72\x73\x74\x75\x76\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7", 24};
  return TPalette(kPalette);
}

void TViewerWindow::Load(TStream& S) {
  TFrameMenuWindow::Load(S);
  // Reads in the order that Store writes: the viewer, then the margin. The base class goes first,
  // because these are references to views of the group it loads.
  Viewer = dynamic_cast<TFileViewer*>(GetSubViewPtr(S));
  Margin = dynamic_cast<TEditorInfoLine*>(GetSubViewPtr(S));
  // Without a viewer the window stays incomplete, and LoadWindow turns it into nil.
  if (!Viewer) return;
  // The info line and the indicator come back through the viewer's peer
  // references.
  Info = dynamic_cast<TViewerInfo*>(Viewer->InfoLine);
  Indicator = Viewer->Indicator;
  // The info line's pointer to the viewer is set again here, before the viewer wakes up and
  // updates its indicator.
  if (Info) Info->Viewer = Viewer;
  Viewer->Awaken();
  Viewer->UpdateIndicator();
}

void TViewerWindow::Store(TStream& S) {
  TFrameMenuWindow::Store(S);
  PutSubViewPtr(S, Viewer);
  PutSubViewPtr(S, Margin);
}

namespace {

// A viewer whose file is gone reads as nil.
template <class T>
TBaseObject* LoadViewer(TStream& S) {
  auto* v = static_cast<T*>(LoadNew<T>(S));
  if (v && (v->LoadFailed || S.Status != stOk)) {
    FreeObject(v);
    return nullptr;
  }
  return v;
}

TBaseObject* LoadWindow(TStream& S) {
  auto* w = static_cast<TViewerWindow*>(LoadNew<TViewerWindow>(S));
  // A window that lost its frame or viewer is dropped while the stream itself is still in order.
  if (w && (!w->Frame || !w->Viewer) && S.Status == stOk) {
    FreeObject(w);
    return nullptr;
  }
  return w;
}

// Gives null for a window of another type, and the hooks below then do nothing or return false.
TFileViewer* ViewerOf(TView* Window) {
  auto* w = dynamic_cast<TViewerWindow*>(Window);
  return w ? w->Viewer : nullptr;
}

}  // namespace

void TFileViewer::FillHistory(TViewHistoryBlock& Data) const {
  // The record holds 32-bit positions, so a top beyond INT32_MAX is stored as INT32_MAX.
  const int64_t top = std::clamp<int64_t>(BufFilePos + TopOffset, 0, INT32_MAX);
  Data.Mode = Mode;
  Data.Position1 = static_cast<int32_t>(std::min<int64_t>(BufFilePos, top));
  // The top is split into the buffer's position and the rest, which TakeHistory adds up again:
  // 4096 and 100 stand for 4196.
  Data.Position2 = static_cast<int32_t>(top - Data.Position1);
  Data.Flags[0] = WrapMode;
  Data.Flags[1] = CharFilter;
  Data.Flags[2] = HexSide;
  Data.Value3 = LineEndMode;
  Data.InstructionWidth = 0x10;
}

// Checks the stored values before use: a wrap mode or filter above 2 becomes 0, an unknown line
// end mode leaves the current one, and the mode is clamped to 0 to 2.
void TFileViewer::TakeHistory(const TViewHistoryBlock& Data) {
  WrapMode = Data.Flags[0] <= 2 ? Data.Flags[0] : 0;
  CharFilter = Data.Flags[1] <= 2 ? Data.Flags[1] : 0;
  HexSide = Data.Flags[2] ? 1 : 0;
  if (Data.Value3 >= vleCrLf && Data.Value3 <= vleMixed) LineEndMode = Data.Value3;
  const int32_t mode = Data.Mode;  // the record is packed: read by value
  Mode = std::clamp(mode, 0, 2);
  ComputeBytesPerLine();
  // Added in 64 bits, so the sum of the two parts cannot overflow.
  SetPosition(int64_t{Data.Position1} + Data.Position2);
}

void TFileViewer::RecordHistory() {
  // An embedded viewer, one without an owner or one without a file leaves no history.
  if (!Owner || Embedded || FileName.empty()) return;
  TViewHistoryBlock data;
  FillHistory(data);
  AddViewHistory(Owner, FileName.view(), data);
}

void RegisterFileViewerTypes() {
  // The viewers and the window use loaders of their own, which can answer nil; the info line and
  // the indicator use the standard record.
  static TStreamRec viewer{TFileViewer::TypeNumber, &typeid(TFileViewer), &LoadViewer<TFileViewer>, &StoreAs<TFileViewer>,
                           nullptr, &NewBlank<TFileViewer>};
  static TStreamRec window{TViewerWindow::TypeNumber, &typeid(TViewerWindow), &LoadWindow,
                           &StoreAs<TViewerWindow>, nullptr, &NewBlank<TViewerWindow>};
  static TStreamRec info = StreamRec<TViewerInfo>();
  static TStreamRec indicator = StreamRec<TViewerIndicator>();
  static TStreamRec quick{TQuickViewer::TypeNumber, &typeid(TQuickViewer), &LoadViewer<TQuickViewer>, &StoreAs<TQuickViewer>,
                          nullptr, &NewBlank<TQuickViewer>};
  RegisterType(indicator);
  RegisterType(quick);
  RegisterType(viewer);
  RegisterType(window);
  RegisterType(info);
}

void InstallFileViewer() {
  auto& seams = ShellSeams.Viewers;
  seams.NewViewerWindow = [](std::string_view Name) -> TView* { return TViewerWindow::New(Name); };
  seams.SetViewMode = [](TView* Window, uint8_t Mode) {
    if (TFileViewer* v = ViewerOf(Window)) v->SetMode(Mode);
  };
  seams.RestoreViewHistory = [](TView* Window) {
    TFileViewer* v = ViewerOf(Window);
    TViewHistoryBlock data;
    // False tells the shell that nothing was restored, because the window has no viewer or the
    // history has no entry for its file.
    if (!v || !RestoreViewHistory(Window, v->FileName.view(), data)) return false;
    v->TakeHistory(data);
    return true;
  };
  seams.AddViewHistory = [](TView* Window) {
    if (TFileViewer* v = ViewerOf(Window)) v->RecordHistory();
  };
  seams.SetPosToShow = [](TView* Window, int32_t Pos) {
    if (TFileViewer* v = ViewerOf(Window)) v->SetPosition(Pos);
  };
  seams.ShowsTempFile = [](TView* Window) {
    const TFileViewer* v = ViewerOf(Window);
    return v && IsArcTempFile(v->ArcTemp);
  };
  ShellServices.Viewers.ViewerWindowType = &typeid(TViewerWindow);
  PanelsSeams.Viewers.MakeQuickView = [](const TRect& Bounds) -> TView* { return new TQuickViewer(Bounds, {}); };
}

}  // namespace qor

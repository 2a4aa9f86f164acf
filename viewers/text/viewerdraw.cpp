// The file viewer's rows on the screen, its keys and commands, its window,
// and what it gives the shell.
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "core/boxhooks.h"
#include "core/registry.h"
#include "core/streams.h"
#include "core/strings.h"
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
#include "viewers/text/fileviewer.h"

namespace qor {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr int32_t kTextNoFile = 194, kTextTitle = 396;
constexpr uint8_t kSeparator = 179;

void PutHex(TDrawCell* Row, int32_t At, uint64_t V, int N, uint8_t Attr) {
  for (int i = 0; i < N; ++i) Row[At + i] = static_cast<TDrawCell>(kHex[(V >> (4 * (N - 1 - i))) & 0xF] | (Attr << 8));
}

void PutChar(TDrawCell* Row, int32_t At, uint8_t C, uint8_t Attr) { Row[At] = static_cast<TDrawCell>(C | (Attr << 8)); }

void SetAttr(TDrawCell* Row, int32_t At, uint8_t Attr) {
  Row[At] = static_cast<TDrawCell>((Row[At] & 0xFF) | (Attr << 8));
}

uint8_t Filtered(uint8_t C, uint8_t Filter) {
  if (Filter == 1 && (C < 32 || C > 127)) return '-';
  if (Filter == 2 && C < 32) return '-';
  return C;
}

}  // namespace

void TFileViewer::DrawText(TDrawCell* Row, int32_t I, uint8_t Normal) {
  const TLine& l = Lines[static_cast<std::size_t>(I)];
  int32_t len = l.Len;
  if (len > 0 && !ShowLineEnds && Buffer[static_cast<std::size_t>(l.Start + len - 1)] == '\r') --len;
  const int32_t width = Size.X;
  int32_t col = 0;
  for (int32_t k = 0; k < len && col < LeftColumn + width; ++k) {
    const uint8_t c = Buffer[static_cast<std::size_t>(l.Start + k)];
    if (c == '\t' && !ShowLineEnds) {
      const int32_t p = col + 1;
      const int32_t n = p % TabSize == 0 ? 1 : TabSize - p % TabSize + 1;
      for (int32_t t = 0; t < n; ++t, ++col)
        if (col >= LeftColumn && col < LeftColumn + width) PutChar(Row, col - LeftColumn, ' ', Normal);
      continue;
    }
    if (col >= LeftColumn) PutChar(Row, col - LeftColumn, Filtered(c, CharFilter), Normal);
    ++col;
  }
}

void TFileViewer::DrawBytes(TDrawCell* Row, int32_t I, uint8_t Normal, bool Hex) {
  const TLine& l = Lines[static_cast<std::size_t>(I)];
  const int32_t width = Size.X;
  const int64_t pos = BufFilePos + l.Start;
  if (width >= 10) {
    PutHex(Row, 0, static_cast<uint64_t>(pos) & 0xFFFFFFFFu, 8, Normal);
    PutChar(Row, 8, ':', Normal);
  }
  const int32_t chars = Hex ? 12 + 3 * BytesPerLine : 10;
  if (Hex && 10 + 3 * BytesPerLine < width) PutChar(Row, 10 + 3 * BytesPerLine, kSeparator, Normal);
  for (int32_t k = 0; k < l.Len; ++k) {
    const uint8_t c = Buffer[static_cast<std::size_t>(l.Start + k)];
    if (Hex && 10 + 3 * k + 1 < width) PutHex(Row, 10 + 3 * k, c, 2, Normal);
    if (chars + k < width) PutChar(Row, chars + k, Filtered(c, CharFilter), Normal);
  }
  if (I != CursorRow) return;
  const uint8_t cursor = MapColor(11);
  const int32_t byte = Hex ? CursorX >> HexSide : CursorX;
  if (Hex && 10 + 3 * byte + 1 < width) {
    SetAttr(Row, 10 + 3 * byte, cursor);
    SetAttr(Row, 10 + 3 * byte + 1, cursor);
  }
  if (chars + byte < width) SetAttr(Row, chars + byte, cursor);
}

void TFileViewer::Draw() {
  const int32_t width = Size.X, height = Size.Y;
  TDrawBuffer b(std::max(width, 1) + 1);
  const uint8_t normal = MapColor(1);
  if (BufSize == 0 || Lines.empty()) {
    HideCursor();
    MoveChar(b.Data(), ' ', normal, width);
    WriteLine(0, 0, width, height, b.Data());
    return;
  }
  KeepCursorOnFile();
  if (InfoLine) InfoLine->DrawView();
  for (int32_t y = 0; y < height; ++y) {
    MoveChar(b.Data(), ' ', normal, width);
    if (y < static_cast<int32_t>(Lines.size()) && Lines[static_cast<std::size_t>(y)].Start >= 0) {
      if (Mode == vmText)
        DrawText(b.Data(), y, normal);
      else
        DrawBytes(b.Data(), y, normal, Mode == vmHex);
    }
    WriteLine(0, y, width, 1, b.Data());
  }
  if (Mode == vmText) {
    HideCursor();
    return;
  }
  const int32_t x = Mode == vmHex ? (HexSide ? 10 + 3 * (CursorX / 2) + CursorX % 2 : 12 + 3 * BytesPerLine + CursorX)
                                  : 10 + CursorX;
  SetCursor(x, CursorRow);
  ShowCursor();
}

// ---- Keys and commands ----------------------------------------------------------------

bool TFileViewer::HandleKey(uint32_t Key) {
  const int32_t height = std::max(Size.Y, 1);
  const bool text = Mode == vmText;
  switch (Key) {
    case os::kbUp:
      if (text || CursorRow == 0) MoveUp(1);
      else --CursorRow;
      return true;
    case os::kbDown:
      if (text || CursorRow >= height - 1) MoveDown(1);
      else if (Lines[static_cast<std::size_t>(CursorRow + 1)].Start >= 0) ++CursorRow;
      return true;
    case os::kbCtrlUp: MoveUp(1); return true;
    case os::kbCtrlDown: MoveDown(1); return true;
    case os::kbPgUp: MoveUp(height - 1); return true;
    case os::kbPgDn: MoveDown(height - 1); return true;
    case os::kbCtrlPgUp:
    case os::kbCtrlHome:
      LoadBufferAt(0);
      CursorX = CursorRow = LeftColumn = 0;
      return true;
    case os::kbCtrlPgDn:
    case os::kbCtrlEnd: GoToFileEnd(); return true;
    case os::kbLeft:
      if (text) LeftColumn = std::max(0, LeftColumn - 1);
      else if (CursorX > 0) CursorX = Mode == vmHex && HexSide ? (CursorX - 1) & ~1 : CursorX - 1;
      else if (GetPosition() > 0) {
        HandleKey(os::kbUp);
        CursorX = Mode == vmHex ? (BytesPerLine - 1) << HexSide : BytesPerLine - 1;
      }
      return true;
    case os::kbRight:
      if (text) {
        if (LeftColumn < 2040 - Size.X) ++LeftColumn;
      } else {
        const int32_t last = ((Lines[static_cast<std::size_t>(CursorRow)].Len) << (Mode == vmHex ? HexSide : 0)) - 1;
        if (CursorX < last) ++CursorX;
        else if (GetPosition() < FileSize - 1) {
          HandleKey(os::kbDown);
          CursorX = 0;
        }
      }
      return true;
    case os::kbHome:
      if (text) LeftColumn = 0;
      else CursorX = 0;
      return true;
    case os::kbEnd:
      if (text) {
        int32_t widest = 0;
        for (int32_t y = 0; y < height && y < static_cast<int32_t>(Lines.size()); ++y)
          widest = std::max(widest, Lines[static_cast<std::size_t>(y)].Width);
        LeftColumn = std::max(0, widest - Size.X);
      } else {
        CursorX = ((Lines[static_cast<std::size_t>(CursorRow)].Len - 1) << (Mode == vmHex ? HexSide : 0));
      }
      return true;
    case os::kbTab:
      if (Mode != vmHex) return false;
      HexSide = HexSide ? 0 : 1;
      CursorX = HexSide ? CursorX * 2 : CursorX / 2;
      return true;
    case os::kbF4: SetMode((Mode + 1) % 3); return true;
    case os::kbEsc:
      if (Embedded) return false;
      Message(Framework.Application, evCommand, cmClose, nullptr);
      return true;
    default: return false;
  }
}

void TFileViewer::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What == evBroadcast && Event.Message.Command == cmViewerSelectFile) {
    const auto* name = static_cast<const String*>(Event.Message.InfoPtr);
    if (name && !Embedded && Owner && UpStr(name->view()) == UpStr(FileName.view())) {
      Owner->Select();
      ClearEvent(Event);
    }
    return;
  }
  if (Event.What == evBroadcast && Event.Message.Command == cmViewerReleaseFile) {
    // The file operations are about to change the file: let go of it.
    const auto* name = static_cast<const String*>(Event.Message.InfoPtr);
    if (name && UpStr(name->view()) == UpStr(FileName.view())) {
      OpenFile({});
      DrawView();
    }
    return;
  }
  bool done = false;
  if (Event.What == evKeyDown) {
    uint32_t key = Event.Key.KeyCode;
    if (key == ' ' && Mode == vmHex && HexSide) key = os::kbPgDn;
    done = HandleKey(key);
    // A move makes the next search start at the cursor.
    if (done) FoundPos = -1;
  } else if (Event.What == evCommand) {
    done = true;
    switch (Event.Message.Command) {
      case cmViewerLineUp: MoveUp(1); break;
      case cmViewerLineDown: MoveDown(1); break;
      case cmViewerPageUp: MoveUp(std::max(Size.Y, 2) - 1); break;
      case cmViewerPageDown: MoveDown(std::max(Size.Y, 2) - 1); break;
      case cmViewerFind: FindDialog(); break;
      case cmViewerGoTo: GoToLine(); break;
      case cmViewerFindAgain: FindAgain(false); break;
      case cmViewerFindBack: FindAgain(true); break;
      case cmViewerNextMode: SetMode((Mode + 1) % 3); break;
      case cmViewerPrevMode: SetMode((Mode + 2) % 3); break;
      case cmViewerWrap:
        if (Mode != vmText) {
          done = false;
          break;
        }
        WrapMode = static_cast<uint8_t>((WrapMode + 1) % 3);
        LastWrapMode = WrapMode;
        LeftColumn = 0;
        Relayout();
        break;
      case cmViewerLineEnds:
        LineEndMode = LineEndMode >= vleCrLf && LineEndMode < vleMixed ? LineEndMode + 1 : vleCrLf;
        Relayout();
        break;
      default: done = false;
    }
  }
  if (done) {
    ClearEvent(Event);
    DrawView();
  }
}

// ---- The window ------------------------------------------------------------------------

TViewerWindow::TViewerWindow(const TRect& Bounds, std::string_view ATitle) : TWindow(Bounds, ATitle, 0) {
  HelpCtx = TFileViewer::hcViewer;
}

TViewerWindow* TViewerWindow::New(std::string_view Name) {
  if (!FileExists(Name)) {
    ShowMessageBox(GetString(kTextNoFile).str() + std::string(Name), {}, kErrorOK);
    return nullptr;
  }
  const TRect r = Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(0, 0, 80, 25);
  auto* w = new TViewerWindow(r, GetString(kTextTitle).str() + std::string(Name));
  TRect inner = w->GetExtent();
  inner.Grow(-1, -1);
  w->Viewer = new TFileViewer(inner, Name, false);
  w->Insert(w->Viewer);
  w->Info = new TViewerInfo(TRect(1, w->Size.Y - 1, 9, w->Size.Y), w->Viewer);
  w->Insert(w->Info);
  w->Viewer->InfoLine = w->Info;
  return w;
}

void TViewerWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  TWindow::SizeLimits(Min, Max);
  Min = TPoint{16, 4};
  if (Owner)
    Max = TPoint{Owner->Size.X + 2, Owner->Size.Y + 2};
  else
    Max = TPoint{32767, 32767};
}

TPalette TViewerWindow::GetPalette() {
  static constexpr std::string_view kPalette{
      "\x70\x71\x72\x73\x74\x75\x76\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7", 24};
  return TPalette(kPalette);
}

void TViewerWindow::Load(TStream& S) {
  TWindow::Load(S);
  Viewer = dynamic_cast<TFileViewer*>(GetSubViewPtr(S));
  Info = dynamic_cast<TViewerInfo*>(GetSubViewPtr(S));
  if (Viewer) Viewer->InfoLine = Info;
}

void TViewerWindow::Store(TStream& S) {
  TWindow::Store(S);
  PutSubViewPtr(S, Viewer);
  PutSubViewPtr(S, Info);
}

namespace {

TBaseObject* LoadViewer(TStream& S) {
  auto* v = static_cast<TFileViewer*>(LoadNew<TFileViewer>(S));
  if (v && (v->LoadFailed || S.Status != stOk)) {
    FreeObject(v);
    return nullptr;
  }
  return v;
}

TBaseObject* LoadWindow(TStream& S) {
  auto* w = static_cast<TViewerWindow*>(LoadNew<TViewerWindow>(S));
  if (w && (!w->Frame || !w->Viewer) && S.Status == stOk) {
    FreeObject(w);
    return nullptr;
  }
  return w;
}

TFileViewer* ViewerOf(TView* Window) {
  auto* w = dynamic_cast<TViewerWindow*>(Window);
  return w ? w->Viewer : nullptr;
}

}  // namespace

void TFileViewer::FillHistory(TViewHistoryBlock& Data) const {
  const int64_t top = std::clamp<int64_t>(BufFilePos + TopOffset, 0, INT32_MAX);
  Data.Mode = Mode;
  Data.Position1 = static_cast<int32_t>(std::min<int64_t>(BufFilePos, top));
  Data.Position2 = static_cast<int32_t>(top - Data.Position1);
  Data.Flags[0] = WrapMode;
  Data.Flags[1] = CharFilter;
  Data.Flags[2] = HexSide;
  Data.Value3 = LineEndMode;
  Data.InstructionWidth = 0x10;
}

void TFileViewer::TakeHistory(const TViewHistoryBlock& Data) {
  WrapMode = Data.Flags[0] <= 2 ? Data.Flags[0] : 0;
  CharFilter = Data.Flags[1] <= 2 ? Data.Flags[1] : 0;
  HexSide = Data.Flags[2] ? 1 : 0;
  if (Data.Value3 >= vleCrLf && Data.Value3 <= vleMixed) LineEndMode = Data.Value3;
  const int32_t mode = Data.Mode;  // the record is packed: read by value
  Mode = std::clamp(mode, 0, 2);
  ComputeBytesPerLine();
  SetPosition(int64_t{Data.Position1} + Data.Position2);
}

void TFileViewer::RecordHistory() {
  if (!Owner || Embedded || FileName.empty()) return;
  TViewHistoryBlock data;
  FillHistory(data);
  AddViewHistory(Owner, FileName.view(), data);
}

void RegisterFileViewerTypes() {
  static TStreamRec viewer{TFileViewer::TypeNumber, &typeid(TFileViewer), &LoadViewer, &StoreAs<TFileViewer>,
                           nullptr, &NewBlank<TFileViewer>};
  static TStreamRec window{TViewerWindow::TypeNumber, &typeid(TViewerWindow), &LoadWindow,
                           &StoreAs<TViewerWindow>, nullptr, &NewBlank<TViewerWindow>};
  static TStreamRec info = StreamRec<TViewerInfo>();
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
  ShellServices.Viewers.ViewerWindowType = &typeid(TViewerWindow);
}

}  // namespace qor

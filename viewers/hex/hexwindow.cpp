// The hex viewer's window, its scroll bar over the whole file and its
// indicator line, the history record, and the registration of the four
// types.
#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/registry.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "shell/cmdline/histories.h"
#include "core/boxhooks.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/frames.h"
#include "viewers/hex/hexviewer.h"

namespace qor {

namespace {

// Hosts the hex viewer in a window whose border carries a scroll bar and a status line, and
// carries the view settings from one opening of a file to the next. THexViewerWindow::New builds
// the viewer first, because the other two controls take their range and text from it, and then
// applies or creates the history record. The scroll bar never moves the viewer itself: it sends
// its owner a file offset or a cursor key, and takes its new place back through cmHexScrollTo. The
// indicator reads the viewer's fields when it draws and turns clicks on its text into keys and
// commands. FillHistory and TakeHistory are a pair and must agree on the use of each slot in the
// record.
constexpr char kHex[] = "0123456789ABCDEF";

// Writes the lowest N hex digits of V, highest first, and drops what lies above: V = 0x1A3 with N
// = 2 gives "A3". N may not go past 16, since the shift would then reach the width of the 64-bit
// value.
String HexDigits(uint64_t V, int N) {
  String s;
  for (int i = N - 1; i >= 0; --i) s.push_back(kHex[(V >> (4 * i)) & 0xF]);
  return s;
}

// Calls the handler directly instead of queueing, so the key has been dealt with when this
// returns. RepeatKey relies on that when it reads the thumb again after each key.
void SendKey(TView* To, uint32_t Key) {
  if (!To) return;
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = Key;
  To->HandleEvent(e);
}

void SendLong(TView* To, uint32_t Command, int64_t Value) {
  if (!To) return;
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoLong = Value;
  To->HandleEvent(e);
}

// Gives null both for an owner of another type and for a hex window that has no viewer yet, so
// callers need a fallback.
THexViewer* ViewerOf(TView* Owner) {
  auto* w = dynamic_cast<THexViewerWindow*>(Owner);
  return w ? w->Viewer : nullptr;
}

}  // namespace

// ---- The window -----------------------------------------------------------------------

THexViewerWindow::THexViewerWindow(const TRect& Bounds, std::string_view ATitle) : TWindow(Bounds, ATitle, 0) {
  HelpCtx = hcHexViewer;
}

THexViewerWindow* THexViewerWindow::New(int32_t AMode, std::string_view AFileName) {
  // Tested before anything is built, so a missing file costs one message and leaves nothing to
  // free.
  if (!FileExists(AFileName)) {
    ShowMessageBox(GetString(kHexTextNoFile).str() + std::string(AFileName), {}, kErrorOK);
    return nullptr;
  }
  TRect r = Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(0, 0, 80, 25);
  r.B.Y = std::min(r.B.Y, r.A.Y + kHexMaxWindowRows);
  auto* w = new THexViewerWindow(r, GetString(kHexTextTitle).str() + std::string(AFileName));
  TRect inner = w->GetExtent();
  // One cell is taken off on each side for the frame: a window of 80 by 25 leaves the viewer 78 by
  // 23.
  inner.Grow(-1, -1);
  w->Viewer = THexViewer::New(inner, AMode, AFileName);
  // The viewer is not inserted yet, so freeing the window is the whole clean-up. Callers see the
  // same null as for a missing file.
  if (!w->Viewer) {
    FreeObject(w);
    return nullptr;
  }
  w->Insert(w->Viewer);
  const int32_t width = w->Size.X, height = w->Size.Y;
  // Lies on the bottom border, clear of the corners: with a width of 80 it covers columns 1 to 77.
  auto* ind = new THexIndicator(TRect(1, height - 1, width - 2, height), w->Viewer);
  // Both vertical edges follow the window's bottom, so the line stays one row high on the border
  // while its right end stretches.
  ind->GrowMode = gfGrowLoY | gfGrowHiY | gfGrowHiX;
  w->Insert(ind);
  w->Viewer->Indicator = ind;
  auto* bar = new THexScrollBar(TRect(width - 1, 1, width, height - 1));
  bar->GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
  w->Insert(bar);
  w->Viewer->ScrollBar = bar;
  // The range comes from the file size, so this has to wait until the viewer has opened the file.
  bar->SetPosition(w->Viewer->CursorFilePos(), w->Viewer->FileSize);
  bar->DrawView();
  THexViewHistoryBlock data;
  int32_t perLine = 0;
  if (RestoreHexViewHistory(w, w->Viewer->FileName.view(), w->Viewer->Size.X, data, perLine))
    TakeHistory(*w->Viewer, data, perLine);
  else {
    // With no record for this file, the viewer's present settings become its first one.
    FillHistory(*w->Viewer, data);
    AddHexViewerHistory(w, w->Viewer->FileName.view(), data);
  }
  return w;
}

// Must read in the order Store writes: the base part, then the reference to the viewer. A child of
// another type leaves Viewer null, and LoadHexWindow then drops the window.
void THexViewerWindow::Load(TStream& S) {
  TWindow::Load(S);
  Viewer = dynamic_cast<THexViewer*>(GetSubViewPtr(S));
}

void THexViewerWindow::Store(TStream& S) {
  TWindow::Store(S);
  PutSubViewPtr(S, Viewer);
}

TPalette THexViewerWindow::GetPalette() { return TPalette(kHexWindowPalette); }

void THexViewerWindow::FillHistory(const THexViewer& V, THexViewHistoryBlock& Data) {
  Data.Mode = static_cast<uint8_t>(V.Mode);
  // The record holds 32 bits, so a cursor beyond 2147483647 is saved as that offset and comes back
  // there.
  Data.CursorPos = static_cast<int32_t>(std::clamp<int64_t>(V.CursorFilePos(), 0, INT32_MAX));
  Data.Value1 = static_cast<uint8_t>(std::min<uint16_t>(V.VideoLineWidth, 255));
  // The position in this array is the index TakeHistory reads, so a new flag belongs at the end.
  const uint8_t flags[5] = {V.DisasmBits, V.ByteOperand, V.CharFilter, V.AbsoluteRipTargets, V.RawTabs};
  std::memcpy(Data.Flags, flags, sizeof flags);
  Data.Value2 = static_cast<int32_t>(V.AddressBase);
  Data.Bytes[0] = V.CharSide;
  Data.Bytes[1] = V.WrapText;
  Data.Value3 = V.LeftColumn;
  // Without a translation table these three fields keep what the caller's record already held.
  if (V.Xlat) {
    Data.CodePage = V.Xlat->Name;
    Data.NamedTable = V.Xlat->Loaded ? 1 : 0;
    Data.TableValue = V.Xlat->CodePage;
  }
  Data.Value4 = static_cast<uint8_t>(V.LineEndMode);
  for (int i = 0; i < kHexMarks; ++i) {
    // A mark is split into two 32-bit halves, low one first: 0x100000005 is stored as 5 and then
    // 1. An unset mark of -1 becomes two halves with all bits set.
    const auto m = static_cast<uint64_t>(V.Marks[static_cast<std::size_t>(i)]);
    const uint32_t half[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
    std::memcpy(Data.Block + 8 * i, half, sizeof half);
  }
}

void THexViewerWindow::TakeHistory(THexViewer& V, const THexViewHistoryBlock& Data, int32_t) {
  // A stored value is checked before use. A mode above the last known one opens as hex, and the
  // fields below fall back in the same way.
  V.Mode = Data.Mode <= hmTxt ? int32_t{Data.Mode} : int32_t{hmHex};
  V.VideoLineWidth = Data.Value1;
  const uint8_t bits = Data.Flags[0];
  // 32 and 64 are the two values taken over; whatever else the record holds means 16.
  V.DisasmBits = bits == 32 || bits == 64 ? bits : 16;
  V.ByteOperand = Data.Flags[1];
  V.CharFilter = Data.Flags[2] <= 2 ? Data.Flags[2] : 0;
  V.AbsoluteRipTargets = Data.Flags[3] ? 1 : 0;
  V.RawTabs = Data.Flags[4] ? 1 : 0;
  V.AddressBase = Data.Value2;
  V.CharSide = Data.Bytes[0] ? 1 : 0;
  V.WrapText = Data.Bytes[1] ? 1 : 0;
  V.LeftColumn = std::clamp(Data.Value3, 0, 2040);
  if (V.Xlat) {
    V.Xlat->CodePage = Data.TableValue;
    V.Xlat->LoadFile(Data.NamedTable ? Data.CodePage.view() : std::string_view());
  }
  V.LineEndMode = Data.Value4 <= leNul ? int32_t{Data.Value4} : int32_t{leCrLf};
  for (int i = 0; i < kHexMarks; ++i) {
    // Joins the halves in the order FillHistory split them. The high one is widened before the
    // shift, since shifting a 32-bit value by 32 is undefined. Any negative result becomes -1, the
    // form of an unset mark.
    uint32_t half[2];
    std::memcpy(half, Data.Block + 8 * i, sizeof half);
    const auto m = static_cast<int64_t>(half[0] | (uint64_t{half[1]} << 32));
    V.Marks[static_cast<std::size_t>(i)] = m < 0 ? -1 : m;
  }
  // These calls work on the restored fields, so they come after the last assignment. The cursor is
  // placed once the layout is settled, and the redraw ends the sequence.
  V.BuildCharMap();
  V.SetLayout();
  V.Relayout();
  V.SetPosition(Data.CursorPos, true);
  V.Refresh();
}

// ---- The scroll bar ------------------------------------------------------------------------

void THexScrollBar::SetPosition(int64_t Pos, int64_t FileSize) {
  // The bar runs over offsets, so its end is the last byte and not the size. An empty file gives
  // 0.
  const int64_t top = std::max<int64_t>(FileSize - 1, 0);
  // The bar's values are 32-bit, so larger files are divided down. With a last offset of
  // 5000000000 the scale is 2 + 1 = 3 and the bar ends at 1666666666. Adding one to the quotient
  // keeps the result in range.
  Scale = top > INT32_MAX ? top / INT32_MAX + 1 : 1;
  SetParams(static_cast<int32_t>(Pos / Scale), 0, static_cast<int32_t>(top / Scale), 1, 1);
}

// Pos is a real file offset, not divided by Scale. The bar's own value stays as it was;
// SetPosition changes that.
void THexScrollBar::SendPosition(int64_t Pos) { SendLong(Owner, cmScrollBarChanged, Pos); }

void THexScrollBar::RepeatKey(TEvent& Event, uint32_t Key, int32_t Row) {
  // While the button is held and the mouse stays by the part it pressed.
  do {
    TPoint p;
    MakeLocal(Event.Mouse.Where, p);
    // Read again in each round, as the key just sent may have moved the thumb. Paging pauses once
    // the thumb reaches the pointer's row and goes on if the pointer moves further.
    const int32_t thumb = GetPos();
    // The arrows tolerate a pointer one column to either side and one row inwards. The paging
    // areas look at the row alone.
    const bool there = Row == 0                 ? p.Y <= 1 && p.X >= -1 && p.X <= 1
                       : Row == Size.Y - 1      ? p.Y >= Size.Y - 2 && p.X >= -1 && p.X <= 1
                       : Key == os::kbPgUp      ? p.Y < thumb
                                                : p.Y > thumb;
    if (there) SendKey(Owner, Key);
  } while (MouseEvent(Event, evMouseMove | evMouseAuto));
}

void THexScrollBar::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What == evCommand && Event.Message.Command == cmHexScrollTo) {
    const THexViewer* v = ViewerOf(Owner);
    // Without a viewer the size is rebuilt from the bar itself: Max = 99 and Scale = 1 give 100,
    // which SetPosition turns into 99 again.
    SetPosition(Event.Message.InfoLong, v ? v->FileSize : int64_t{Max} * Scale + 1);
    DrawView();
    ClearEvent(Event);
    return;
  }
  // A file of at most one byte has no range to scroll, and the press is left uncleared.
  if (Event.What != evMouseDown || Max <= 0) return;
  const THexViewer* v = ViewerOf(Owner);
  const int64_t max = v ? std::max<int64_t>(v->FileSize - 1, 0) : int64_t{Max} * Scale;
  const int32_t h = Size.Y;
  TPoint p;
  MakeLocal(Event.Mouse.Where, p);
  const int32_t thumb = GetPos();
  // Dragging redraws just the thumb. The position goes out once, after the button is released.
  if (p.Y == thumb && !(Event.Mouse.Buttons & mbRightButton)) {
    int32_t row = thumb;
    do {
      MakeLocal(Event.Mouse.Where, p);
      row = std::clamp(p.Y, 1, std::max(h - 2, 1));
      DrawPos(row);
    } while (MouseEvent(Event, evMouseMove | evMouseAuto));
    // With h = 22 and max = 1000000, row 10 gives 50000 * 10 = 500000. The bottom row stops short
    // of the end, at 1000000 - 120 = 999880. For h below 10 that subtraction would pass the end,
    // hence the cap.
    int64_t value = row == h - 2 ? std::min<int64_t>(max - int64_t{h - 10} * 10, max)
                    : row == 1   ? 0
                                 : (max / std::max(h - 2, 1)) * row;
    // With fewer than four bytes to a row the drag goes to the start: for h = 22 that is a max
    // below 88.
    if (int64_t{4} * h > max) value = 0;
    // The bottom row can fall below zero in a small file: h = 22 and max = 100 give -20, sent as
    // 0.
    SendPosition(std::clamp<int64_t>(value, 0, max));
    ClearEvent(Event);
    return;
  }
  if ((Event.Mouse.Buttons & mbRightButton) && p.Y >= 1 && p.Y <= h - 1) {
    // The right button jumps straight to the row pressed, on the thumb too. With h = 21 and max =
    // 1000 a row is worth 50, so row 10 sends 500. Rows 1 and h - 2 are tied to the exact ends,
    // which the rounded division would miss.
    const int64_t value = p.Y == 1       ? 0
                          : p.Y == h - 2 ? max
                                         : std::min<int64_t>(std::max<int64_t>(max / std::max(h - 1, 1), 0) * p.Y, max);
    SendPosition(value);
    ClearEvent(Event);
    return;
  }
  if (p.Y <= 0)
    RepeatKey(Event, os::kbUp, 0);
  else if (p.Y >= h - 1)
    RepeatKey(Event, os::kbDown, h - 1);
  else
    RepeatKey(Event, p.Y < thumb ? os::kbPgUp : os::kbPgDn, p.Y);
  ClearEvent(Event);
}

// ---- The indicator --------------------------------------------------------------------------

THexIndicator::THexIndicator(const TRect& Bounds, THexViewer* AViewer) : TView(Bounds), Viewer(AViewer) {
  EventMask |= evMouseDown;
}

// The viewer is a sibling here and not a child, hence the peer calls, where the window uses the
// subview ones.
void THexIndicator::Load(TStream& S) {
  TView::Load(S);
  GetPeerViewPtr(S, Viewer);
}

void THexIndicator::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Viewer);
}

// Builds the text with F, the border character, between the fields. HandleEvent finds the field
// under a click by fixed columns, so changing a field's width here means changing the ranges
// there.
String THexIndicator::Line(char F) {
  const THexViewer& v = *Viewer;
  std::string s(1, F);
  const bool wide = Size.X > 120;
  if (wide) {
    s += '<';
    for (int64_t m : v.Marks) s += m >= 0 ? static_cast<char>('0' + (&m - v.Marks.data())) : '-';
    s += '>';
    s += F;
    s += HexDigits(v.ByteOperand, 2).str();
    s += F;
  }
  static constexpr const char* kModes[] = {"Hex", "Asm", "Txt"};
  s += kModes[std::clamp(v.Mode, 0, 2)];
  s += F;
  if (wide) {
    static constexpr const char* kFilters[] = {"{00-255}", "{32-127}", "{32-255}"};
    s += kFilters[std::min<int>(v.CharFilter, 2)];
    s += F;
  }
  s += v.DisasmBits == 16 ? "Use16" : v.DisasmBits == 32 ? "Use32" : "Use64";
  s += F;
  s += v.WrapText ? ">=<" : "<=>";
  s += F;
  s += "RIP:" + std::to_string(v.AbsoluteRipTargets);
  s += F;
  static constexpr const char* kEnds[] = {"CrLf", "Cr", "Lf", "LfCr", "Mix", "NUL"};
  static constexpr int kFill[] = {2, 4, 3, 3, 2, 2};
  const int le = std::clamp(v.LineEndMode, 0, 5);
  s += kEnds[le];
  s.append(static_cast<std::size_t>(kFill[le]), F);
  const int32_t cp = v.Xlat ? v.Xlat->CodePage : kCpDos;
  s += cp == 1 ? "DOS" : cp == 2 ? "WIN" : cp == 3 ? "KOI" : "XXX";
  s += F;
  const int64_t pos = v.CursorFilePos();
  const int64_t off = pos - v.BufFilePos;
  // The buffer holds a stretch of the file starting at BufFilePos. A cursor outside it, such as
  // one at the end of the file, shows as byte 0.
  const uint8_t cur = off >= 0 && off < v.BufSize ? v.Buffer[static_cast<std::size_t>(off)] : 0;
  int32_t i = 0;
  // For a patched byte the patch record supplies the former value, so 41 changed to 42 shows as
  // "41,42". An untouched byte shows the same value twice.
  const uint8_t old = v.Patches && v.Patches->FindPos(pos, i) ? v.Patches->PatchAt(i)->OldByte : cur;
  s += HexDigits(old, 2).str() + "," + HexDigits(cur, 2).str();
  s += F;
  s += static_cast<char>(cur ? cur : ' ');
  s += F;
  s += std::to_string(v.Patches ? v.Patches->Count : 0);
  s += F;
  // Adding half the size rounds to the nearest: position 2 of 3 gives 201 / 3 = 67. An empty file
  // counts as 100 and avoids the division by zero.
  const int64_t percent = v.FileSize == 0 ? 100 : (pos * 100 + v.FileSize / 2) / v.FileSize;
  s += std::to_string(v.LeftColumn) + ":" + std::to_string(percent) + "%";
  s += F;
  s += HexDigits(static_cast<uint64_t>(pos), 16).str() + "/" + HexDigits(static_cast<uint64_t>(v.FileSize), 16).str() + " ";
  // The sixteen digits are split by a quote mark after the eighth, as in 00000000"00401000. A dot
  // in front marks virtual addresses.
  const String a = HexDigits(static_cast<uint64_t>(const_cast<THexViewer&>(v).DisplayAddress(pos)), 16);
  if (v.VirtualAddresses) s += '.';
  s += a.view().substr(0, 8);
  s += '"';
  s += a.view().substr(8);
  s += F;
  s += (v.NameSets & 1) ? 'N' : F;
  s += (v.NameSets & 2) ? 'U' : F;
  return String(s);
}

void THexIndicator::Draw() {
  auto* w = dynamic_cast<TWindow*>(Owner);
  if (!Viewer || !w || !w->Frame || !Viewer->Stream) {
    TView::Draw();
    return;
  }
  const bool active = w->GetState(sfActive);
  const bool dragging = w->GetState(sfDragging);
  // The filler is the double line for an active window and the single one otherwise, so the gaps
  // between fields look like border.
  const char f = active ? '\xCD' : '\xC4';
  // The colour comes from the frame's own palette, which keeps the line in step with the border
  // while the window is dragged or loses focus.
  const uint8_t colour = w->Frame->MapColor(dragging ? 5 : active ? 3 : 1);
  TDrawBuffer b(std::max(Size.X, 256) + 1);
  MoveChar(b.Data(), static_cast<uint8_t>(f), colour, Size.X);
  const String line = Line(f);
  MoveStr(b.Data(), line.view().substr(0, static_cast<std::size_t>(std::max(Size.X, 0))), colour);
  WriteLine(0, 0, Size.X, 1, b.Data());
}

void THexIndicator::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  if (Event.What != evMouseDown || !Viewer) return;
  TPoint p;
  MakeLocal(Event.Mouse.Where, p);
  const int32_t x = p.X;
  const bool right = Event.Mouse.Buttons & mbRightButton;
  static constexpr os::PcKey kDigits[] = {os::PcKey::D0, os::PcKey::D1, os::PcKey::D2, os::PcKey::D3,
                                          os::PcKey::D4, os::PcKey::D5, os::PcKey::D6, os::PcKey::D7,
                                          os::PcKey::D8, os::PcKey::D9};
  // Goes through the viewer's PutEvent, unlike SendKey, which calls the handler at once.
  auto putKey = [&](uint32_t Key) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Key;
    Viewer->PutEvent(e);
  };
  // These are the mark digits in the wide form of Line. Column 2 is digit 0, so a click on column
  // 5 sends digit 3, with Ctrl for the left button and Alt for the right.
  if (x >= 2 && x <= 11) {
    putKey(os::KeyCodeOf(kDigits[x - 2], right ? os::kModAlt : os::kModCtrl));
  } else if (right) {
    // Away from the digits the right button means Enter wherever it is pressed, so the ranges
    // below serve the other buttons.
    SendKey(Viewer, os::kbEnter);
  } else if (x >= 14 && x <= 15) {
    SendLong(Viewer, cmHexOperand, 0);
  } else if (x >= 17 && x <= 19) {
    SendKey(Viewer, os::kbF4);
  } else if (x >= 21 && x <= 28) {
    SendKey(Viewer, os::kbF6);
  } else if (x >= 30 && x <= 34) {
    SendKey(Viewer, os::kbF2);
  } else if (x >= 40 && x <= 44) {
    SendKey(Viewer, os::KeyCodeOf(os::PcKey::F9));
  } else if (x >= 46 && x <= 50) {
    SendLong(Viewer, cmHexLineEndMenu, 0);
  } else if (x >= 52 && x <= 54) {
    SendLong(Viewer, cmXlatNextCodePage, 0);
  }
  ClearEvent(Event);
}

// ---- Registration -----------------------------------------------------------------------------

namespace {

// A stored viewer whose file is gone reads as nil, and so does a window
// left without its viewer.
TBaseObject* LoadHexViewer(TStream& S) {
  auto* v = static_cast<THexViewer*>(LoadNew<THexViewer>(S));
  if (v && (v->LoadFailed || S.Status != stOk)) {
    FreeObject(v);
    return nullptr;
  }
  return v;
}

TBaseObject* LoadHexWindow(TStream& S) {
  auto* w = static_cast<THexViewerWindow*>(LoadNew<THexViewerWindow>(S));
  // A window without its parts is dropped only while the stream is good. After a stream error it
  // is returned as read, and S.Status carries the failure.
  if (w && (!w->Frame || !w->Viewer) && S.Status == stOk) {
    FreeObject(w);
    return nullptr;
  }
  return w;
}

}  // namespace

TView* NewHexViewerWindow(std::string_view Name) { return THexViewerWindow::New(hmHex, Name); }

void RegisterHexViewerTypes() {
  // The records are static, so they are built once and outlive this call. Viewer and window name
  // their own loaders because these can refuse an object; the other two use the standard record.
  static TStreamRec viewer{THexViewer::TypeNumber, &typeid(THexViewer), &LoadHexViewer, &StoreAs<THexViewer>,
                           nullptr, &NewBlank<THexViewer>};
  static TStreamRec window{THexViewerWindow::TypeNumber, &typeid(THexViewerWindow), &LoadHexWindow,
                           &StoreAs<THexViewerWindow>, nullptr, &NewBlank<THexViewerWindow>};
  static TStreamRec bar = StreamRec<THexScrollBar>();
  static TStreamRec indicator = StreamRec<THexIndicator>();
  RegisterType(viewer);
  RegisterType(window);
  RegisterType(bar);
  RegisterType(indicator);
}

}  // namespace qor

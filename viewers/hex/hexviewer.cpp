// The hex viewer's data: construction, the desktop form, the byte window
// with the pending patches over it, saving, the line-end guess and the
// layout of the rows.
#include "viewers/hex/hexviewer.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "platform/osfile.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "core/boxhooks.h"
#include "core/strings.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/petables.h"

namespace qor {

namespace {

constexpr uint32_t kAskSaveOptions = 0x10A00;
constexpr int32_t kFileErrorText = 43;

}  // namespace

// The box's result is handed back as a command number, which SaveChanges compares with cmCancel,
// cmNo and cmYes.
uint32_t HexBox(int32_t Text, std::initializer_list<FmtArg> Params, uint32_t Options) {
  return static_cast<uint32_t>(ShowMessageBox(GetString(Text).view(), Params, Options));
}

void HexErrorBox(int32_t Text) { ShowMessageBox("\x03" + GetString(Text).str(), {}, kErrorOK); }

void HexFileErrorBox(std::string_view FileName) {
  // The parameter passed on is only a view, so the shortened text is kept in a local that outlives
  // the call.
  const std::string name = CutMiddleAnsi(FileName, 50);
  HexBox(kFileErrorText, {std::string_view(name)}, kErrorOK);
}

// The constructor does not touch the file, because it could not report a failure: New opens it
// afterwards and drops the view when that fails. SetLayout can already run here since TView has
// set Size from Bounds.
THexViewer::THexViewer(const TRect& Bounds, int32_t AMode, std::string_view AFileName) : TView(Bounds) {
  Options |= ofSelectable;
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask = 0xFFFF;
  Mode = AMode;
  FileName = AFileName;
  AttachArcTempFile(ArcTemp);
  Xlat = new TXlatTable;
  BuildCharMap();
  VideoLineWidth = 255;
  DisasmBits = 16;
  SetLayout();
  // Position 0 is a valid bookmark, so the zeros the array starts with would read as ten bookmarks
  // at the start of the file.
  Marks.fill(-1);
}

THexViewer::THexViewer(LoadTag T) : TView(T) { Marks.fill(-1); }

// The order matters: StartOnFile fills Buffer and ExeInfo, DetectLineEnd then counts in Buffer,
// and ReadHeaderBuffer does nothing without ExeInfo. The caller owns the view returned.
THexViewer* THexViewer::New(const TRect& Bounds, int32_t AMode, std::string_view AFileName) {
  auto* v = new THexViewer(Bounds, AMode, AFileName);
  if (!v->OpenFile()) {
    FreeObject(v);
    return nullptr;
  }
  v->StartOnFile();
  v->LineEndMode = v->DetectLineEnd();
  v->VirtualAddresses = 1;
  v->ReadHeaderBuffer();
  v->DrawView();
  return v;
}

// Read and write access is tried first. When that fails, a second stream is opened for reading
// only, and both ReadOnly and OpenedReadOnly are set; SaveChanges relies on the latter. After a
// double failure Stream is null again, so Done can still run.
bool THexViewer::OpenFile() {
  Stream = new TBufFileStream(FileName.view(), stOpen, 4096);
  if (Stream->Status == stOk) return true;
  FreeAndClear(Stream);
  Stream = new TBufFileStream(FileName.view(), stOpenRead, 4096);
  if (Stream->Status != stOk) {
    FreeAndClear(Stream);
    return false;
  }
  ReadOnly = OpenedReadOnly = 1;
  return true;
}

// The four tables are kept at the same length, the view's height plus two: 25 rows give 27
// entries, and a height of 0 still gives 3. An unchanged height keeps the contents; any other
// clears them all, so Relayout has to follow once a file is open.
void THexViewer::SizeRowTables() {
  const auto n = static_cast<std::size_t>(std::max(Size.Y, 1) + 2);
  if (Rows.size() == n) return;
  Rows.assign(n, TRow{});
  RowWidths.assign(n, 0);
  JumpTargets.assign(n, -1);
  RowTexts.assign(n, String());
}

void THexViewer::StartOnFile() {
  // The buffers must have their full size before FillBuffer, since ReadBlock writes straight into
  // them and knows Buffer by its address.
  Buffer.assign(kHexBufferSize, 0);
  ModifiedBits.assign(kHexBufferSize / 8 + 1, 0);
  HeaderBuffer.assign(kHexBufferSize, 0);
  SizeRowTables();
  FileSize = StreamSize();
  ExeInfo = viewers::DetectExeFormat(*Stream, FileSize);
  // Detecting the format reads from the stream and may leave an error status behind, which is
  // cleared before the stream is used again.
  Stream->Reset();
  Patches = new TBytePatchCollection(8, 8);
  FillBuffer();
  LoadHighlights();
  Relayout();
}

// Frees what the view owns and only forgets the scroll bar and indicator. The base class's Done is
// passed on as a callback, so ArcTempViewDone decides what happens around it; the file's stream is
// closed by then.
void THexViewer::Done(bool Free) {
  FreeAndClear(Xlat);
  FreeHighlight(Highlight);
  FreeHighlight(AsmHighlight);
  FreeAndClear(Patches);
  FreeAndClear(Stream);
  FreeAndClear(ExeInfo);
  ScrollBar = nullptr;
  Indicator = nullptr;
  ArcTempViewDone(ArcTemp, [&] { TView::Done(Free); });
}

// ---- The desktop form ----------------------------------------------------------------

void THexViewer::Store(TStream& S) {
  // The order and width of the fields are the stored format: Load reads them back one for one, so
  // a change here needs the same change there.
  TView::Store(S);
  ArcTempViewStore(ArcTemp, S);
  PutPeerViewPtr(S, ScrollBar);
  PutPeerViewPtr(S, Indicator);
  S.Put(Xlat);
  S.WriteString(FileName);
  S.WriteNum(DisasmBits);
  // The form keeps 32 bits: a cursor beyond them is stored at the largest.
  S.WriteNum(static_cast<int32_t>(std::clamp<int64_t>(CursorFilePos(), 0, INT32_MAX)));
  S.WriteNum(VideoLineWidth);
  S.WriteNum(Grouping);
  S.WriteNum(TextLayout);
  for (uint8_t b : {ByteOperand, CharFilter, AbsoluteRipTargets, NameSets}) S.WriteNum(b);
  S.WriteNum(Mode);
  S.WriteNum(static_cast<int32_t>(AddressBase));
  for (uint8_t b : {RawTabs, CharSide, WrapText}) S.WriteNum(b);
  S.WriteNum(LeftColumn);
  S.WriteNum(LineEndMode);
  // A bookmark is its position's low and high halves (the high half 0
  // below 4 GiB; -1, -1 for none).
  for (int64_t m : Marks) {
    S.WriteNum(static_cast<uint32_t>(m));
    S.WriteNum(static_cast<uint32_t>(static_cast<uint64_t>(m) >> 32));
  }
}

void THexViewer::Load(TStream& S) {
  TView::Load(S);
  ArcTempViewLoad(ArcTemp, S);
  GetPeerViewPtr(S, ScrollBar);
  GetPeerViewPtr(S, Indicator);
  Xlat = S.GetAs<TXlatTable>();
  // A missing table is turned into a stream error, so the status test below returns before the
  // file is opened.
  if (!Xlat && S.Status == stOk) S.Error(stGetError, TXlatTable::TypeNumber);
  FileName = S.ReadString();
  DisasmBits = S.ReadNum<uint8_t>();
  const int64_t cursor = S.ReadNum<int32_t>();
  VideoLineWidth = S.ReadNum<uint16_t>();
  Grouping = S.ReadNum<int32_t>();
  TextLayout = S.ReadNum<int32_t>();
  ByteOperand = S.ReadNum<uint8_t>();
  CharFilter = S.ReadNum<uint8_t>();
  AbsoluteRipTargets = S.ReadNum<uint8_t>();
  NameSets = S.ReadNum<uint8_t>();
  Mode = S.ReadNum<int32_t>();
  AddressBase = S.ReadNum<int32_t>();
  RawTabs = S.ReadNum<uint8_t>();
  CharSide = S.ReadNum<uint8_t>();
  WrapText = S.ReadNum<uint8_t>();
  LeftColumn = S.ReadNum<int32_t>();
  LineEndMode = S.ReadNum<int32_t>();
  for (int64_t& m : Marks) {
    const uint64_t lo = S.ReadNum<uint32_t>(), hi = S.ReadNum<uint32_t>();
    // The halves are joined again: low 0x23456789 and high 1 give 0x123456789. Two halves of all
    // ones give -1, and any other negative value is made -1 as well, so a bookmark is either unset
    // or not negative.
    m = static_cast<int64_t>(lo | (hi << 32));
    if (m < 0) m = -1;
  }
  if (S.Status != stOk) return;
  // What a damaged form may hold is put inside the ranges the view knows.
  if (DisasmBits != 16 && DisasmBits != 32 && DisasmBits != 64) DisasmBits = 16;
  if (Mode < hmHex || Mode > hmTxt) Mode = hmHex;
  if (Grouping < hgBytes || Grouping > hgBinary) Grouping = hgBytes;
  if (TextLayout < 0 || TextLayout > 2) TextLayout = 0;
  if (CharFilter > 2) CharFilter = 0;
  LeftColumn = std::clamp(LeftColumn, 0, 2040);
  // BytesPerLine depends on the Grouping just read and has to be right before StartOnFile lays out
  // the rows.
  SetLayout();
  // The file must still be there, and a file.
  if (!FileExists(FileName.view()) || !OpenFile()) {
    LoadFailed = 1;
    return;
  }
  StartOnFile();
  LineEndMode = DetectLineEnd();
  BuildCharMap();
  // The cursor is placed only now, because moving it needs the file size, the filled buffer and
  // the rows.
  SetPosition(cursor, true);
  VirtualAddresses = 1;
  ReadHeaderBuffer();
  // A view restored with another text layout or grouping than plain bytes comes up read-only, even
  // when the file could be opened for writing.
  if (TextLayout != 0 || Grouping != hgBytes) {
    ReadOnly = 1;
    EditMode = 0;
  }
}

// ---- The bytes ----------------------------------------------------------------------

int64_t THexViewer::StreamSize() {
  // The file's own size: the stream tells no more than 2 GiB.
  if (!Stream) return 0;
  // Bytes still held in the stream's buffer are written out first, so that the size asked of the
  // system counts them.
  Stream->Flush();
  int64_t size = 0;
  if (os::FileSize(Stream->Handle, size) != 0) return 0;
  return size;
}

// Patches is null until StartOnFile has run, so this also answers for a view whose file was never
// opened.
bool THexViewer::HasPatches() const { return Patches && Patches->Count > 0; }

int32_t THexViewer::ReadBlock(int64_t Pos, int32_t Count, uint8_t* Buf) {
  // Only a read into the view's own Buffer rebuilds ModifiedBits; reads into HeaderBuffer or a
  // caller's memory leave the marks as they are.
  const bool own = Buf == Buffer.data();
  if (own) std::fill(ModifiedBits.begin(), ModifiedBits.end(), 0);
  // The count is cut at the end of the file: with a size of 70000, 65536 bytes asked for at 65536
  // become 4464. A position past the end gives a negative count, which becomes 0.
  int64_t n = std::min<int64_t>(Count, FileSize - Pos);
  if (Pos < 0 || n < 0) n = 0;
  if (n > 0 && Stream) {
    Stream->Reset();
    Stream->Seek(Pos);
    Stream->Read(Buf, static_cast<std::size_t>(n));
    // A read that failed gives nothing (the stream had zero-filled it).
    if (Stream->Status != stOk) {
      Stream->Reset();
      n = 0;
    }
  }
  if (n > 0 && HasPatches()) {
    int32_t i = 0;
    // FindPos leaves in i the place where the search ended, and the loop goes on from there. It
    // relies on the patches being sorted by position, as it stops at the first one past the bytes
    // read.
    Patches->FindPos(Pos, i);
    for (; i < Patches->Count; ++i) {
      const TBytePatch* p = Patches->PatchAt(i);
      if (p->Pos >= Pos + n) break;
      const auto at = static_cast<int32_t>(p->Pos - Pos);
      Buf[at] = p->NewByte;
      // One bit per byte of Buffer: offset 13 is bit 5 of byte 1.
      if (own) ModifiedBits[static_cast<std::size_t>(at) >> 3] |= static_cast<uint8_t>(1u << (at & 7));
    }
  }
  // A marked block that no longer fits into the file is dropped, whichever buffer was being read.
  if (BlockStart >= FileSize || BlockEnd > FileSize) BlockState = 0;
  return static_cast<int32_t>(n);
}

void THexViewer::FillBuffer() {
  BufSize = ReadBlock(BufFilePos, kHexBufferSize, Buffer.data());
  // The stamp tells users of data derived from Buffer that its contents may have changed.
  ++BufferStamp_;
}

// There is at most one patch for a position, and it keeps the file's own byte through repeated
// changes. With 41 in the file, a change to 42 makes a patch, a change to 43 only replaces its new
// byte, and a change to 41 removes it. If the position lies in the loaded window, Buffer and its
// mark follow at once, without another read.
void THexViewer::ChangeFileByte(int64_t Pos, uint8_t Current, uint8_t Value) {
  int32_t i = 0;
  if (Patches->FindPos(Pos, i)) {
    if (Patches->PatchAt(i)->OldByte == Value)
      Patches->AtFree(i);
    else
      Patches->PatchAt(i)->NewByte = Value;
  } else {
    Patches->SetByte(Pos, Current, Value);
  }
  const int64_t off = Pos - BufFilePos;
  if (off >= 0 && off < BufSize) {
    const auto o = static_cast<std::size_t>(off);
    Buffer[o] = Value;
    // The patch list is asked again because the change above may have added, kept or removed the
    // patch, and the mark must agree with it.
    int32_t j = 0;
    if (Patches->FindPos(Pos, j))
      ModifiedBits[o >> 3] |= static_cast<uint8_t>(1u << (o & 7));
    else
      ModifiedBits[o >> 3] &= static_cast<uint8_t>(~(1u << (o & 7)));
    ++BufferStamp_;
  }
}

void THexViewer::ChangeByte(int32_t Offset, uint8_t Value) {
  if (Offset < 0 || Offset >= BufSize) return;
  ChangeFileByte(BufFilePos + Offset, Buffer[static_cast<std::size_t>(Offset)], Value);
}

// Without a patch at Pos, Current is already the file's own byte and is returned unchanged.
uint8_t THexViewer::OriginalByte(int64_t Pos, uint8_t Current) {
  int32_t i = 0;
  return Patches && Patches->FindPos(Pos, i) ? Patches->PatchAt(i)->OldByte : Current;
}

bool THexViewer::WriteAt(int64_t Pos, int32_t Count, const uint8_t* Buf) {
  if (!Stream) return false;
  Stream->Reset();
  Stream->Seek(Pos);
  Stream->Write(Buf, static_cast<std::size_t>(Count));
  // The flush forces buffered bytes out now, so that a failed write shows in Status here and not
  // in some later call.
  Stream->Flush();
  if (Stream->Status == stOk) return true;
  Stream->Reset();
  return false;
}

void THexViewer::DropPatches() {
  if (Patches) Patches->FreeAll();
}

// The result tells whether the user cancelled, not whether the save worked: a failed write also
// returns false, after its message.
bool THexViewer::SaveChanges(bool Ask) {
  const uint32_t answer = Ask ? HexBox(kHexTextSaveChanges, {}, kAskSaveOptions) : cmYes;
  if (answer == cmCancel) return true;
  if (answer == cmNo) {
    DropPatches();
    return false;
  }
  // Each patch is written and flushed on its own: the first that fails
  // ends the save, and it and those after it stay pending.
  int32_t written = 0;
  // A file that was opened for reading only counts as failed before the first write, so every
  // patch stays.
  bool failed = OpenedReadOnly != 0;
  while (!failed && written < Patches->Count) {
    const TBytePatch* p = Patches->PatchAt(written);
    if (!WriteAt(p->Pos, 1, &p->NewByte)) {
      failed = true;
      break;
    }
    ++written;
  }
  // The written patches are removed from the last to the first, so the indexes still to come do
  // not shift. If the third of five fails, entries 1 and 0 go and three remain.
  for (int32_t i = written; i-- > 0;) Patches->AtFree(i);
  if (failed) HexFileErrorBox(FileName.view());
  return false;
}

bool THexViewer::Valid(uint32_t Command) {
  if (Command != cmClose && Command != cmQuit) return true;
  // Cancel at the question refuses the close and leaves the patches as they are; only when closing
  // goes on is the view's state added to the history.
  if (HasPatches() && SaveChanges(true)) return false;
  if (Owner) {
    THexViewHistoryBlock data;
    THexViewerWindow::FillHistory(*this, data);
    AddHexViewerHistory(Owner, FileName.view(), data);
  }
  return true;
}

// Counts the line ends in the loaded window only, not in the whole file. A pair is counted once
// and its second byte skipped, so CR LF does not also count as a lone CR and LF.
int32_t THexViewer::DetectLineEnd() const {
  // CR LF, CR, LF, LF CR, and NUL at index 5.
  int32_t counts[6] = {};
  for (int32_t i = 0; i < BufSize; ++i) {
    const uint8_t b = Buffer[static_cast<std::size_t>(i)];
    const int32_t next = i + 1 < BufSize ? Buffer[static_cast<std::size_t>(i) + 1] : -1;
    if (b == '\r') {
      if (next == '\n') {
        ++counts[leCrLf];
        ++i;
      } else {
        ++counts[leCr];
      }
    } else if (b == '\n') {
      if (next == '\r') {
        ++counts[leLfCr];
        ++i;
      } else {
        ++counts[leLf];
      }
    } else if (b == 0) {
      ++counts[leNul];
    }
  }
  // Only a strictly larger count replaces the best so far, so a tie goes to the earlier candidate.
  // One CR LF and two lone LF give leLf; one of each gives leCrLf, as does a buffer with no line
  // end.
  int32_t best = leCrLf;
  for (int32_t k : {leCr, leLf, leLfCr, leNul})
    if (counts[k] > counts[best]) best = k;
  return counts[best] > 0 ? best : leCrLf;
}

void THexViewer::SetLayout() {
  const int32_t base = Size.X >= 200 ? 44 : Size.X >= 160 ? 32 : Size.X >= 100 ? 20 : 16;
  static constexpr uint8_t kChars[] = {3, 5, 9, 17, 9};
  static constexpr uint8_t kSizes[] = {1, 2, 4, 8, 1};
  const auto g = static_cast<std::size_t>(std::clamp(Grouping, 0, 4));
  UnitChars = kChars[g];
  UnitSize = kSizes[g];
  // The width for plain bytes is divided into whole units of the grouping. A view 80 columns wide
  // has base 16, so 48 columns: plain bytes give 48 / 3 = 16 bytes, dwords 48 / 9 = 5 units, or 20
  // bytes. The division comes first, so a row never ends inside a unit.
  BytesPerLine = static_cast<uint8_t>((base * 3) / UnitChars * UnitSize);
}

// Has to run again whenever CharFilter changes, as the map is built from it. Filter 1 replaces
// codes below 32 and above 127, filter 2 only those below 32, and 0 leaves all 256 as they are.
void THexViewer::BuildCharMap() {
  for (int b = 0; b < 256; ++b) {
    const bool hidden = (CharFilter == 1 && (b < 32 || b > 127)) || (CharFilter == 2 && b < 32);
    CharMap[static_cast<std::size_t>(b)] = hidden ? 250 : static_cast<uint8_t>(b);
  }
}

void THexViewer::LoadHighlights() {
  FreeHighlight(Highlight);
  FreeHighlight(AsmHighlight);
  ClearHighlight(Highlight);
  ClearHighlight(AsmHighlight);
  String dir, name, ext;
  LfnFSplit(FileName.view(), dir, name, ext);
  const String def = LocateDataFile(ConfigSets[1].HighLight, ConfigSets[0].HighLight, "", true);
  // The definition is chosen by the file's name and extension, while the code view asks for a name
  // ending in .ASM whatever the file is called.
  HighlightLoaded = LoadHighlight(def.view(), (name.str() + ext.str()), Highlight, nullptr, nullptr, "") ? 1 : 0;
  AsmHighlightLoaded = LoadHighlight(def.view(), name.str() + ".ASM", AsmHighlight, nullptr, nullptr, "") ? 1 : 0;
  // The colours are filled in last, when it is known whether the assembler definition was loaded.
  RefreshData();
}

void THexViewer::RefreshData() {
  auto fill = [&](THighlightRec& R) {
    // Every entry first gets the plain colour, so those not set below still have a valid one.
    R.Colors.fill(MapColor(1));
    static constexpr std::pair<int, uint16_t> kEntries[] = {{0, 1},  {7, 2},   {1, 6},   {2, 5},   {3, 3},
                                                            {4, 4},  {9, 7},   {10, 8},  {11, 9},  {12, 10},
                                                            {13, 11}, {5, 12}, {6, 13}};
    for (const auto& [entry, colour] : kEntries) R.Colors[static_cast<std::size_t>(entry)] = MapColor(colour);
    for (uint16_t i = 14; i <= 19; ++i) R.Colors[i] = MapColor(i);
  };
  fill(Highlight);
  if (AsmHighlightLoaded) fill(AsmHighlight);
}

// In mode Hex the column counts units, not bytes: column 3 among dwords is 12 bytes into the row.
int32_t THexViewer::CursorOffset() const { return Mode == hmHex ? UnitSize * CursorCol : CursorCol; }

int64_t THexViewer::CursorFilePos() const {
  // The row is clamped to the table, and an empty table counts as offset 0, so Store can ask for
  // the position even when no rows were ever made.
  const int32_t row = Rows.empty() ? 0 : Rows[static_cast<std::size_t>(std::clamp<int32_t>(CursorRow, 0, static_cast<int32_t>(Rows.size()) - 1))].Offset;
  return BufFilePos + row + CursorOffset();
}

// Finds the row that starts at Offset, or else the last one that starts before it. With dword rows
// at 0, 20 and 40, offset 45 gives row 2 and column 5 / 4 = 1, the unit that holds the byte. The
// first exact match wins if several rows share an offset.
void THexViewer::SetCursorOffset(int32_t Offset) {
  int32_t row = 0;
  for (int32_t i = 0; i <= Size.Y && i < static_cast<int32_t>(Rows.size()); ++i) {
    if (Rows[static_cast<std::size_t>(i)].Offset == Offset) {
      row = i;
      break;
    }
    if (Rows[static_cast<std::size_t>(i)].Offset < Offset) row = i;
  }
  CursorRow = row;
  const int32_t within = Offset - Rows[static_cast<std::size_t>(row)].Offset;
  CursorCol = Mode == hmHex ? within / std::max<int32_t>(UnitSize, 1) : within;
}

void THexViewer::ReadHeaderBuffer() {
  if (!ExeInfo) return;
  // ReadBlock may deliver fewer bytes than asked near the end of the file; clearing first keeps
  // bytes of an earlier read from staying behind them. Pending patches are laid over the header
  // too, so addresses follow unsaved changes.
  std::fill(HeaderBuffer.begin(), HeaderBuffer.end(), 0);
  ReadBlock(viewers::ExeHeaderOffset(*ExeInfo, FileSize, viewers::hlInner), kHexBufferSize, HeaderBuffer.data());
}

int64_t THexViewer::DisplayAddress(int64_t Pos) {
  // Without an executable, or with virtual addresses off, the file position itself is shown.
  // Otherwise the result depends on HeaderBuffer, so ReadHeaderBuffer must have run.
  if (!VirtualAddresses || !ExeInfo) return Pos;
  // The conversion gives the address with the image base in it.
  return viewers::ExeFileOffsetToAddress(*ExeInfo, HeaderBuffer, viewers::hlInner, Pos);
}

void THexViewer::ChangeBounds(const TRect& Bounds) {
  // The base class sets the new Size first, because both the row tables and BytesPerLine are
  // computed from it. Rows are laid out only when a file is open.
  TView::ChangeBounds(Bounds);
  SizeRowTables();
  SetLayout();
  if (Stream) Relayout();
  DrawView();
}

TPalette THexViewer::GetPalette() { return TPalette(kHexViewerPalette); }

void THexViewer::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (AState & (sfActive | sfSelected)) {
    // The view counts as active only when it is selected and its owner is active too, so a change
    // of either shows or hides the scroll bar. A hidden bar also gets an empty event mask and
    // takes no events.
    const bool on = GetState(sfSelected) && Owner && Owner->GetState(sfActive);
    if (ScrollBar) {
      if (on) {
        ScrollBar->EventMask = 0xFFFF;
        ScrollBar->Show();
      } else {
        ScrollBar->EventMask = 0;
        ScrollBar->Hide();
      }
    }
    if (on) DrawView();
  }
  if ((AState & (sfActive | sfSelected | sfDragging)) && Indicator) Indicator->DrawView();
}

}  // namespace qor

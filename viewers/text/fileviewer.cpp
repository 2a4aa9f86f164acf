// The file viewer's data: opening a file, the buffer that slides over it,
// the whole-file line index, the rows of the four modes, scrolling and the
// stored form.
#include "viewers/text/fileviewer.h"

#include <algorithm>
#include <climits>

#include "core/cmdset.h"
#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "editor/watch.h"
#include "platform/osfile.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/hex/hexviewer.h"

namespace qor {

namespace {

bool IsEol(uint8_t C) { return C == '\r' || C == '\n'; }

struct TLineEndCounts {
  int32_t CrLf = 0, Cr = 0, Lf = 0;
};

// The line ends of N bytes, each kind counted; Starts (when given) gets
// the offset behind each. A CR followed by LF ends a line after the LF, a
// CR before another CR is skipped (CR CR LF is one line end), a lone CR
// ends a line unless it is the very last byte, a LF ends a line.
TLineEndCounts ScanLineEnds(const uint8_t* B, int32_t N, std::vector<int32_t>* Starts) {
  TLineEndCounts n;
  for (int32_t i = 0; i < N; ++i) {
    if (B[i] == '\r') {
      if (i + 1 < N && B[i + 1] == '\n') {
        ++n.CrLf;
        ++i;
        if (Starts) Starts->push_back(i + 1);
      } else if (i + 1 < N && B[i + 1] != '\r') {
        ++n.Cr;
        if (Starts) Starts->push_back(i + 1);
      }
    } else if (B[i] == '\n') {
      ++n.Lf;
      // For "a\n" with N = 2 the offset pushed here is 2, which is N itself: a line end on the
      // last byte yields a start with no byte behind it, so a reader must check an entry against
      // the buffer size before using it as an index.
      if (Starts) Starts->push_back(i + 1);
    }
  }
  return n;
}

// The configured buffer size: a size text, decimal or "$" hexadecimal; 0
// means the whole file; -1 for a text that is no number.
int64_t ConfiguredBufSize() {
  int64_t v = 0;
  // Larger values are refused because the size ends up in the 32-bit BufSizeSetting and BufSize.
  if (!HexParseNumber(ViewerDefaults.BufSize.view(), v) || v < 0 || v > INT32_MAX) return -1;
  return v;
}

// The configured tab width, digits only: "12" gives 12, "250" is cut to 100, while "4x", an empty
// text and "0" all give 8. The result is never 0, so ScanTextRow can count on a tab taking up
// columns.
int32_t ConfiguredTabSize() {
  int32_t v = 0;
  for (char c : ViewerDefaults.TabSize.view()) {
    if (c < '0' || c > '9') return 8;
    v = v * 10 + (c - '0');
  }
  return v == 0 ? 8 : std::min(v, 100);
}

}  // namespace

// The size by the open handle, after a flush so that buffered output is counted. It returns -1 on
// failure; when the size query itself fails the stream is also left in stError.
int64_t TViewerFileStream::GetSize() {
  int64_t size = 0;
  Flush();
  if (Status != stOk) return -1;
  if (os::FileSize(Handle, size) != 0) {
    Error(stError, 0);
    return -1;
  }
  return size;
}

// Both constructors run this before OpenFile, which needs Mode for the layout and Xlat for the
// code page. The wrap mode starts from the last one used; option bit 0x1 replaces it with 1 and
// bit 0x2 with 2, and with both set the later test wins.
void TFileViewer::InitCommon(TViewerIndicator* AIndicator) {
  const uint32_t opt = ViewerDefaults.Options;
  WrapMode = LastWrapMode <= 2 ? LastWrapMode : 0;
  if (opt & 0x1) WrapMode = 1;
  if (opt & 0x2) WrapMode = 2;
  TrackChanges = (opt & 0x2000) ? 1 : 0;
  ExeInfoShown = (opt & 0x200) ? 1 : 0;
  ShowChanges = (opt & 0x4000) ? 1 : 0;
  Mode = ViewerDefaults.ViewMode <= vmDisasm ? int32_t{ViewerDefaults.ViewMode} : vmText;
  Xlat = new TXlatTable();
  Indicator = AIndicator;
  AttachArcTempFile(ArcTemp);
  GrowMode = gfGrowHiX | gfGrowHiY;
  Options |= ofSelectable;
  EventMask = 0xFFFF;
}

TFileViewer::TFileViewer(const TRect& Bounds, TStream* AStream, std::string_view AFileName,
                         TViewerIndicator* AIndicator, bool AEmbedded)
    : TView(Bounds) {
  InitCommon(AIndicator);
  Embedded = AEmbedded || AStream ? 1 : 0;
  HelpCtx = Embedded ? hcEmbeddedViewer : hcViewer;
  if (AStream) {
    // A stream from the caller is marked by the file name " ": OpenFile then skips the existence
    // check, the probe and the file watch. The false argument makes it read the Stream set here
    // without replacing it, or freeing it when the opening fails.
    Stream = AStream;
    if (AStream->Status == stOk) OpenFile(" ", false);
  } else if (!AFileName.empty()) {
    OpenFile(AFileName);
  }
}

TFileViewer::TFileViewer(WithCodePage, const TRect& Bounds, TStream* AStream, TViewerIndicator* AIndicator,
                         int32_t CodePage, std::string_view TableName)
    : TView(Bounds) {
  // A window's viewer on the caller's stream, the enabled commands as
  // they were.
  TCommandSet saved = Framework.CommandSet;
  InitCommon(AIndicator);
  HelpCtx = hcViewer;
  Stream = AStream;
  if (AStream && AStream->Status == stOk) OpenFile(" ", false);
  Framework.CommandSet = saved;
  Framework.CommandSetChanged = true;
  // These come after OpenFile because the opening sets the code page back to kCpDos and may load
  // the default table. The final Relayout then builds the rows under the caller's settings.
  Xlat->CodePage = CodePage;
  Xlat->LoadFile(TableName);
  Relayout();
}

// The viewer lets go of all it holds before the base class ends: TView::Done is handed to
// ArcTempViewDone and runs from there as the last step. The stream is freed only when OwnStream is
// set; a caller's stream, the indicator and the info line are merely forgotten.
void TFileViewer::Done(bool Free) {
  UnwatchView(this);
  if (Stream && OwnStream) FreeObject(Stream);
  Stream = nullptr;
  if (Xlat) FreeObject(Xlat);
  Xlat = nullptr;
  FreeAndClear(ExeInfo);
  FreeHighlight(Highlight);
  FreeHighlight(AsmHighlight);
  Indicator = nullptr;
  InfoLine = nullptr;
  ArcTempViewDone(ArcTemp, [&] { TView::Done(Free); });
}

TPalette TFileViewer::GetPalette() {
  // Nineteen entries, one for each colour index from 1 to 19. RefreshData maps indexes up to 19,
  // so the length has to follow when an index is added.
  static constexpr std::string_view kPalette{
      "\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18", 19};
  return TPalette(kPalette);
}

bool TFileViewer::Valid(uint32_t Command) {
  // SaveChanges returns true when the closing has to stop, and then the answer is no. ForceReload
  // skips the question altogether.
  if ((Command == cmClose || Command == cmQuit || Command == cmViewerThirdClose) && !ForceReload &&
      SaveChanges(true, false, -1, 0))
    return false;
  // A window's viewer that closes leaves its file and place in the viewer
  // history.
  if ((Command == cmClose || Command == cmQuit) && IsValid) RecordHistory();
  // An embedded viewer counts as valid even without an open file; a window's viewer whose file
  // could not be opened does not.
  return IsValid || Embedded;
}

void TFileViewer::Awaken() {
  TView::Awaken();
  // The maximum is the offset of the last byte, not the size; OpenFile calls Awaken again so that
  // a newly opened file sets its own.
  if (Indicator) Indicator->SetMaximum(FileSize - 1);
}

void TFileViewer::UpdateIndicator() {
  if (!Indicator) return;
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerIndicatorSet;
  e.Message.InfoLong = GetPosition();
  Indicator->HandleEvent(e);
}

void TFileViewer::LoadHighlights() {
  // The definition for the name (and the file's first bytes), and the one
  // for ".ASM" that colours the disassembly.
  FreeHighlight(Highlight);
  FreeHighlight(AsmHighlight);
  ClearHighlight(Highlight);
  ClearHighlight(AsmHighlight);
  String dir, name, ext;
  LfnFSplit(FileName.view(), dir, name, ext);
  const String def = LocateDataFile(ConfigSets[1].HighLight, ConfigSets[0].HighLight, "", true);
  // At most 64 bytes, and never more than the file or the buffer holds, so the view is empty when
  // the first read failed and left BufSize at 0.
  const std::string_view head(reinterpret_cast<const char*>(Buffer.data()),
                              static_cast<std::size_t>(std::min<int64_t>(std::min<int64_t>(FileSize, 64), BufSize)));
  HighlightLoaded = LoadHighlight(def.view(), name.str() + ext.str(), Highlight, nullptr, nullptr, head) ? 1 : 0;
  AsmHighlightLoaded = LoadHighlight(def.view(), ".ASM", AsmHighlight, nullptr, nullptr, "") ? 1 : 0;
  RefreshData();
}

// Fills the colour tables of both highlight records from the view's palette. Colors[0] and
// Colors[8] keep the plain colour 1. Slots 1 to 6 take 6, 5, 3, 4, 12 and 13, slot 7 takes 2,
// slots 9 to 13 take 7 to 11, and from 14 to 19 slot and palette index are the same.
void TFileViewer::RefreshData() {
  auto fill = [&](THighlightRec& R) {
    R.Colors.fill(MapColor(1));
    static constexpr uint16_t kFrom[] = {6, 5, 3, 4, 12, 13};
    for (std::size_t i = 0; i < std::size(kFrom); ++i) R.Colors[i + 1] = MapColor(kFrom[i]);
    R.Colors[7] = MapColor(2);
    for (uint16_t i = 9; i <= 13; ++i) R.Colors[i] = MapColor(static_cast<uint16_t>(i - 2));
    for (uint16_t i = 14; i <= 19 && i < R.Colors.size(); ++i) R.Colors[i] = MapColor(i);
  };
  fill(Highlight);
  fill(AsmHighlight);
}

void TFileViewer::UpdateCommands() {
  // The commands of the modes: the byte operations outside text mode,
  // wrap and line ends in it, the code size in disassembly, the address
  // base outside text.
  TCommandSet& set = Framework.CommandSet;
  auto put = [&](uint16_t C, bool On) {
    if (On) CmdSetInclude(set, C);
    else CmdSetExclude(set, C);
  };
  // The loop walks the command numbers themselves, so the byte operations must stay one unbroken
  // run from cmViewerOperand to cmViewerDecrement.
  for (uint16_t c = cmViewerOperand; c <= cmViewerDecrement; ++c) put(c, Mode != vmText);
  put(cmViewerWrap, Mode == vmText);
  put(cmViewerShowLineEnds, Mode == vmText);
  put(cmViewerDisasmBits, Mode == vmDisasm);
  put(cmViewerAddressBase, Mode != vmText);
  Framework.CommandSetChanged = true;
}

void TFileViewer::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (!(AState & (sfFocused | sfActive | sfDragging))) return;
  if (AState & (sfFocused | sfActive)) {
    // The command set is shared by the whole program, so it is changed only when this viewer has
    // the focus inside an active owner. Losing either one hides the indicator and stops its events
    // but leaves the commands alone.
    const bool on = GetState(sfFocused) && Owner && Owner->GetState(sfActive);
    if (on) {
      CmdSetInclude(Framework.CommandSet, cmViewerGoTo);
      CmdSetInclude(Framework.CommandSet, cmViewerEdit);
      CmdSetExclude(Framework.CommandSet, cmViewerEditOff);
      if (IsExecutable) CmdSetInclude(Framework.CommandSet, cmViewerExeReport);
      else CmdSetExclude(Framework.CommandSet, cmViewerExeReport);
      UpdateCommands();
    }
    if (Indicator) {
      if (on) {
        Indicator->Show();
        Indicator->EventMask = 0xFFFF;
      } else {
        Indicator->Hide();
        Indicator->EventMask = 0;
      }
    }
    if (on) DrawView();
  }
  if (InfoLine) InfoLine->DrawView();
}

// Switches the viewer to another file, or to the stream already set when Name is " ". The old file
// is unwatched and its edits are offered for saving while FileName, Buffer and Stream still belong
// to it; only then is the state cleared. False leaves IsValid at 0 and the sizes at 0, so the
// layout has nothing to show.
bool TFileViewer::OpenFile(std::string_view Name, bool AOwnStream) {
  if (!FileName.empty() && FileName.view() != " ") UnwatchFile(this, FileName.view());
  if (Modified) SaveChanges(true, true, -1, 1);
  Modified = 0;
  SizeChanged = 0;
  ChangeMap.clear();
  ChangedCount = 0;
  BlockTracking = 1;
  AddressBase = 0;
  GotoText.clear();
  IsValid = 0;
  FileName = String(Name);
  BufFilePos = FileSize = 0;
  LeftColumn = TopOffset = CursorX = CursorRow = 0;
  Buffer.clear();
  BufSize = 0;
  LineStarts.clear();
  LineCount = 0;
  if (AOwnStream) {
    if (Stream && OwnStream) FreeObject(Stream);
    Stream = nullptr;
    OwnStream = 1;
  }
  const bool given = Name == " ";
  if (!given && (Name.empty() || !FileExists(Name))) {
    SizeLines();
    return false;
  }
  // The defaults go in first, since ProbeText returns early when the file cannot be read and then
  // leaves both untouched.
  if (Xlat) Xlat->CodePage = kCpDos;
  LineEndMode = vleMixed;
  if (!given) ProbeText(Name);
  if (Xlat && !Xlat->Loaded) Xlat->LoadFile({});
  if (AOwnStream) Stream = new TViewerFileStream(Name, stOpenRead, 4096);
  if (!Stream || Stream->Status != stOk || !StreamSize(FileSize)) {
    if (AOwnStream && Stream) FreeObject(Stream);
    if (AOwnStream) Stream = nullptr;
    FileSize = 0;
    SizeLines();
    return false;
  }
  // The order matters from here on: SizeBuffers needs FileSize, LoadBufferAt needs BufSizeSetting
  // and WholeFile, and the line index and the highlights read the filled Buffer.
  TabSize = ConfiguredTabSize();
  SizeBuffers();
  ComputeBytesPerLine();
  // Without this flag LoadBufferAt could keep the present buffer, since a viewer that holds the
  // whole file normally reads only once.
  ForceReload = 1;
  IsValid = 1;
  LoadBufferAt(0);
  BuildLineIndex();
  LoadHighlights();
  FreeAndClear(ExeInfo);
  // The format check reads through the same stream as the buffer. The Reset before it clears an
  // error left by the buffer read, the one after it an error from the check; LoadBufferAt seeks
  // for itself, so the position left behind does not matter.
  Stream->Reset();
  ExeInfo = viewers::DetectExeFormat(*Stream, FileSize);
  Stream->Reset();
  IsExecutable = ExeInfo ? 1 : 0;
  Awaken();
  if (!given) WatchFile(this, Name);
  return true;
}

bool TFileViewer::StreamSize(int64_t& Bytes) {
  // A file's own size (its stream's stops at 2 GiB); any other stream's.
  if (auto* f = dynamic_cast<TFileStream*>(Stream)) return os::FileSize(f->Handle, Bytes) == 0;
  Bytes = Stream->GetSize();
  return Stream->Status == stOk && Bytes >= 0;
}

void TFileViewer::ProbeText(std::string_view Name) {
  // The line ends and the code page of the first 32 KB; the code page is
  // taken only when the options ask for it.
  std::string head(32768, '\0');
  TFileStream f(Name, stOpenRead);
  int64_t size = 0;
  if (f.Status != stOk || os::FileSize(f.Handle, size) != 0) {
    f.Done(false);
    return;
  }
  head.resize(static_cast<std::size_t>(std::min<int64_t>(size, static_cast<int64_t>(head.size()))));
  f.Read(head.data(), head.size());
  const bool read = f.Status == stOk;
  f.Done(false);
  if (!read) return;
  // A CR on the last byte of the 32 KB is not counted, so a CR LF pair cut in two there does not
  // pass for a lone CR and turn a plain CR LF file into a mixed one.
  const TLineEndCounts n = ScanLineEnds(reinterpret_cast<const uint8_t*>(head.data()), static_cast<int32_t>(head.size()), nullptr);
  const int kinds = (n.CrLf > 0) + (n.Cr > 0) + (n.Lf > 0);
  // Only a file with exactly one kind of line end gets that kind's mode. A single lone LF among CR
  // LF lines makes it mixed, and so does a file with no line end at all.
  LineEndMode = kinds != 1 ? vleMixed : n.CrLf ? vleCrLf : n.Cr ? vleCr : vleLf;
  if (Xlat && (ViewerDefaults.Options & 0x40000)) {
    TCodePageStats stats;
    stats.Scan(head, false);
    const int32_t cp = stats.Guess(false);
    if (cp >= kCpDos && cp <= kCpUtf16Be) Xlat->CodePage = cp;
  }
}

// Decides how much of the file the buffer holds, and whether that is all of it. A setting that is
// no number leaves the previous size in use. The size never exceeds the file and is at least 32768
// bytes where the file has them: with a setting of 1000, a file of 100000 bytes gets 32768 and one
// of 20000 is held whole.
void TFileViewer::SizeBuffers() {
  const int64_t setting = ConfiguredBufSize();
  int64_t size = setting < 0 ? BufSizeSetting : setting;
  // The whole file only when it fits in memory the viewer may take: the
  // bytes and one index entry per line (at most one per byte).
  constexpr int64_t kWholeFileLimit = int64_t{256} << 20;
  // Five bytes of memory are reckoned per file byte, one for the byte and four for its index
  // entry, so files up to 53687091 bytes are held whole and larger ones get a 64 KB sliding
  // buffer.
  if (size == 0) size = FileSize <= kWholeFileLimit / 5 ? FileSize : 65536;
  if (size > FileSize) size = FileSize;
  if (size < 32768 && FileSize > size) size = std::min<int64_t>(32768, FileSize);
  BufSizeSetting = static_cast<int32_t>(size);
  WholeFile = size >= FileSize ? 1 : 0;
}

void TFileViewer::SizeLines() {
  // Two rows more than the view shows. The row at index Size.Y, just below the screen, tells
  // MoveDown whether there is more to scroll to and PlaceCursor where the screen ends.
  const auto n = static_cast<std::size_t>(std::max(Size.Y, 1) + 2);
  if (Lines.size() != n) Lines.assign(n, TLine{});
}

// The width in bytes of a row outside disassembly. A view 80 columns wide gives (80 - 12) / 4 = 17
// in hex mode and 70 / 4 * 4 = 68 otherwise, a multiple of 4. The lower bounds keep the divisions
// by BytesPerLine from meeting a zero.
void TFileViewer::ComputeBytesPerLine() {
  if (Mode == vmHex)
    BytesPerLine = std::clamp((Size.X - 12) / 4, 1, 60);
  else
    BytesPerLine = std::clamp((Size.X - 10) / 4 * 4, 4, 244);
}

// Makes file position Pos the top of the view, reading a new stretch of the file when needed. A
// viewer that holds the whole file only moves TopOffset; a sliding one reads at each call. Callers
// must work out offsets anew from BufFilePos afterwards, since the buffer may have moved, or may
// have stayed when edits are pending.
void TFileViewer::LoadBufferAt(int64_t Pos) {
  if (!Stream) return;
  if (!WholeFile || ForceReload || (Buffer.empty() && FileSize > 0)) {
    // Pending edits are offered before the buffer moves; while they stay
    // pending it stays where it is.
    if (Modified && SaveChanges(true, true, -1, 1)) return;
    Pos = std::clamp<int64_t>(Pos, 0, FileSize);
    int64_t start = Pos;
    const int64_t want = BufSizeSetting;
    // Near the end the buffer is pulled back so that it stays full. With 100000 bytes, a buffer of
    // 32768 and Pos 90000 it starts at 67232, and TopOffset becomes 22768.
    if (FileSize > want && start + want > FileSize) start = FileSize - want;
    const int64_t count = std::min<int64_t>(want, FileSize - start);
    Buffer.assign(static_cast<std::size_t>(count), 0);
    BufFilePos = start;
    BufSize = static_cast<int32_t>(count);
    // An earlier failed read leaves its error in the stream; it is cleared so that the status
    // tested below speaks of this read alone.
    Stream->Reset();
    Stream->Seek(start);
    if (count > 0) Stream->Read(Buffer.data(), static_cast<std::size_t>(count));
    if (Stream->Status != stOk) {
      // An unreadable stretch shows nothing rather than stale bytes.
      Stream->Reset();
      Buffer.clear();
      BufSize = 0;
    }
    ForceReload = 0;
    ChangeMap.assign(TrackChanges ? 2 * static_cast<std::size_t>(BufSize) : 0, 0);
    ChangedCount = 0;
    TopOffset = static_cast<int32_t>(std::clamp<int64_t>(Pos - BufFilePos, 0, BufSize));
  } else {
    TopOffset = static_cast<int32_t>(std::clamp<int64_t>(Pos - BufFilePos, 0, BufSize));
  }
  // Text mode may keep the top just behind the last byte, from where GoToFileEnd steps back up.
  // The other modes need a byte to stand on.
  if (TopOffset >= BufSize && BufSize > 0 && Mode != vmText) TopOffset = BufSize - 1;
  Relayout();
  UpdateIndicator();
}

void TFileViewer::BuildLineIndex() {
  LineStarts.clear();
  LineCount = 0;
  // The index holds offsets into the buffer, which are file offsets only while the buffer is the
  // whole file. With a sliding buffer it stays empty, and LineNumberAt then returns 1.
  if (!WholeFile || BufSize == 0) return;
  LineStarts.push_back(0);
  const TLineEndCounts n = ScanLineEnds(Buffer.data(), BufSize, &LineStarts);
  LineCount = std::max({n.CrLf, n.Cr, n.Lf});
}

int32_t TFileViewer::LineNumberAt(int32_t Row) const {
  if (LineStarts.empty() || Row < 0 || Row >= static_cast<int32_t>(Lines.size())) return 1;
  const TLine& l = Lines[static_cast<std::size_t>(Row)];
  if (l.Start < 0) return LineCount + 1;
  // With starts 0, 5 and 9 a row from 5 to 9 finds entry 1, so the result counts from 0. A wrapped
  // row from 7 to 9 finds 9, which is no longer inside it, and gets LineCount + 1 as the sign that
  // no line starts there.
  auto it = std::lower_bound(LineStarts.begin(), LineStarts.end(), l.Start);
  // The row ends where the next one starts (its line end included).
  const std::size_t next = static_cast<std::size_t>(Row) + 1;
  const int32_t end = next < Lines.size() && Lines[next].Start >= 0 ? Lines[next].Start : BufSize;
  if (it == LineStarts.end() || *it >= end) return LineCount + 1;
  return static_cast<int32_t>(it - LineStarts.begin());
}

// Measures one text row from offset From: Len in bytes, Width in columns, and NextRow as the
// offset where the following row starts. The row ends at a line end of the current mode, at the
// view's width when wrapping, or at the end of the buffer. For "ab\r\n" in CR LF mode the CR
// counts as a character: Len and Width are 3 and NextRow is 4.
void TFileViewer::ScanTextRow(int32_t From, int32_t& Len, int32_t& Width, int32_t& NextRow) const {
  const int32_t limit = WrapMode ? std::max(Size.X, 1) : INT32_MAX;
  const bool words = WrapMode == 2;
  const uint8_t* b = Buffer.data();
  // A wrapped row can start on the LF of a CR LF pair; looking one byte back keeps that LF
  // recognized as a line end.
  bool crSeen = From > 0 && b[From - 1] == '\r';
  int32_t i = From, B = 0, C = 0;
  // The latest place where word wrap may break, with the byte and column counts up to it. A blank
  // is a break before itself, a comma or semicolon a break behind itself.
  int32_t cand = -1, candB = 0, candC = 0;
  bool atLimit = false;
  while (i < BufSize) {
    const uint8_t c = b[i];
    if (c == '\t') {
      cand = i, candB = B, candC = C;
      ++B, C += TabSize, ++i;
      crSeen = false;
      if (C >= limit) { atLimit = true; break; }
      continue;
    }
    if (IsEol(c)) {
      bool ends = false;
      const bool lfNext = i + 1 < BufSize && b[i + 1] == '\n';
      switch (LineEndMode) {
        case vleCrLf: ends = c == '\n' && crSeen; break;
        case vleCr: ends = c == '\r'; break;
        case vleLf: ends = c == '\n'; break;
        // A CR with an LF behind it does not end the line yet; the LF does, so the pair makes one
        // line end.
        case vleMixed: ends = c == '\n' || !lfNext; break;
        default: break;
      }
      if (ends) {
        ++i;
        // With ShowLineEnds on, the byte that ends the line is counted in Len too, but not in
        // Width.
        Len = B + (ShowLineEnds && i - From != B ? 1 : 0);
        Width = C;
        NextRow = i;
        return;
      }
      crSeen = c == '\r';
      ++B, ++C, ++i;
      if (C >= limit) { atLimit = true; break; }
      continue;
    }
    crSeen = false;
    if (c == ' ') cand = i, candB = B, candC = C;
    ++B, ++C, ++i;
    if (c == ',' || c == ';') cand = i, candB = B, candC = C;
    if (C >= limit) { atLimit = true; break; }
  }
  // A break at From itself would give an empty row and no progress, so a word longer than the view
  // is cut at the width instead.
  if (atLimit && words && cand > From && cand < i) {
    // Back to the break, then over the blanks, which belong to neither row. With a width of 10,
    // "hello world" stops after "hello worl", goes back to offset 5 and gives Len 5 with the next
    // row at 6.
    B = candB, C = candC, i = cand;
    while (i < BufSize && (b[i] == ' ' || b[i] == '\t')) ++i;
  }
  Len = B;
  Width = C;
  NextRow = i;
}

void TFileViewer::Relayout() {
  SizeLines();
  // Rows that are not filled below keep a negative Start, which the other methods read as "nothing
  // here".
  std::fill(Lines.begin(), Lines.end(), TLine{});
  LineTableSize = static_cast<int32_t>(Lines.size()) - 1;
  MaxLineWidth = 0;
  if (BufSize == 0 || FileSize == 0) return;
  if (Mode == vmDisasm) {
    RelayoutDisasm();
    return;
  }
  const auto rows = Lines.size();
  if (Mode == vmText) {
    int32_t off = TopOffset;
    for (std::size_t r = 0; r < rows && off < BufSize; ++r) {
      int32_t len = 0, width = 0, next = off;
      ScanTextRow(off, len, width, next);
      Lines[r] = TLine{off, len, width};
      if (next <= off) break;
      off = next;
    }
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const int64_t off = int64_t{TopOffset} + static_cast<int64_t>(r) * BytesPerLine;
    // The last row may be short: with 100 bytes in the buffer and 68 per row, the second row
    // starts at 68 and has a length of 32.
    if (off >= BufSize || BufFilePos + off >= FileSize) break;
    Lines[r] = TLine{static_cast<int32_t>(off), static_cast<int32_t>(std::min<int64_t>(BytesPerLine, BufSize - off)), 0};
  }
}

void TFileViewer::SetMode(int32_t AMode) {
  // The position has to be read under the old mode, because GetPosition works it out from that
  // mode's rows and cursor.
  const int64_t pos = GetPosition();
  Mode = std::clamp(AMode, 0, 3);
  if (Mode == vmDisasm) HexSide = 1;
  ComputeBytesPerLine();
  CursorX = CursorRow = 0;
  TopOffset = static_cast<int32_t>(std::clamp<int64_t>(pos - BufFilePos, 0, std::max(BufSize - 1, 0)));
  // Rows start at a multiple of BytesPerLine counted from the buffer's start; SetPosition then
  // puts the cursor on the byte itself.
  if (Mode == vmDump || Mode == vmHex) TopOffset -= TopOffset % std::max(BytesPerLine, 1);
  Relayout();
  SetPosition(pos);
}

int64_t TFileViewer::GetPosition() const {
  if (Lines.empty() || Lines[0].Start < 0) return BufFilePos + TopOffset;
  if (Mode == vmText) return BufFilePos + Lines[0].Start;
  if (Mode == vmDisasm) {
    const auto row = static_cast<std::size_t>(std::clamp<int32_t>(CursorRow, 0, static_cast<int32_t>(Lines.size()) - 1));
    const int32_t start = Lines[row].Start >= 0 ? Lines[row].Start : Lines[0].Start;
    return BufFilePos + start + CursorX / 2;
  }
  // With 17 bytes per row, TopOffset 34, CursorRow 2, CursorX 5 and HexSide 1, the position is 34
  // + 34 + 2 = 70 behind BufFilePos. HexSide 1 means two cursor columns for one byte.
  return BufFilePos + TopOffset + int64_t{CursorRow} * BytesPerLine + (Mode == vmHex ? CursorX >> HexSide : CursorX);
}

int32_t TFileViewer::FindPrevLineStart(int32_t Offset) const {
  if (Offset <= 0) return -1;
  const uint8_t* b = Buffer.data();
  int32_t i = Offset;
  auto endsBefore = [&](int32_t At) {
    // Whether the byte before At ends a line in the current mode.
    const uint8_t c = b[At - 1];
    switch (LineEndMode) {
      case vleCrLf: return c == '\n' && At >= 2 && b[At - 2] == '\r';
      case vleCr: return c == '\r';
      case vleLf: return c == '\n';
      case vleMixed: return c == '\n' || (c == '\r' && (At >= BufSize || b[At] != '\n'));
      default: return false;
    }
  };
  // Over the line end that ends the line before Offset.
  if (endsBefore(i)) {
    // This step is taken only when Offset is itself a line start, and leads to the line before.
    // From the middle of a line the walk stops at the start of that same line, which SetPosition
    // relies on.
    --i;
    if (b[i] == '\n' && LineEndMode != vleLf && LineEndMode != vleMixed && i > 0 && b[i - 1] == '\r') --i;
  }
  while (i > 0 && !endsBefore(i)) --i;
  if (!WrapMode) return i;
  // Where wrapped rows break can only be found going forward, so the line is laid out from its
  // start until a row reaches Offset. For an unbroken line of 25 characters in a width of 10,
  // Offset 20 passes the row at 0 and returns 10.
  int32_t start = i;
  while (true) {
    int32_t len = 0, width = 0, next = start;
    ScanTextRow(start, len, width, next);
    if (next >= Offset || next <= start) return start;
    start = next;
  }
}

void TFileViewer::MoveDown(int32_t N) {
  if (Buffer.empty()) return;
  if (Mode == vmDisasm) {
    MoveDownDisasm(N);
    UpdateIndicator();
    return;
  }
  const auto last = static_cast<std::size_t>(std::max(Size.Y, 1));
  for (int32_t k = 0; k < N; ++k) {
    if (Lines.size() <= last) break;
    if (Lines[last].Start < 0) {
      // Nothing below the screen: the buffer slides on when the file goes on.
      if (WholeFile || BufFilePos + BufSize >= FileSize) break;
      LoadBufferAt(BufFilePos + TopOffset);
      if (Mode == vmText && Lines[1].Start < 0) {
        // One row takes the whole buffer (a long stretch without a line
        // end): the next row starts behind it.
        LoadBufferAt(BufFilePos + BufSize);
        continue;
      }
    }
    // The next row becomes the top. In text and the fixed modes this stops once the file's last
    // row stands at the bottom of the screen, since the row below it is then empty.
    TopOffset = Mode == vmText ? Lines[1].Start : TopOffset + BytesPerLine;
    // Past the middle of a sliding buffer the stretch is read again from the top row on, so there
    // is always text ahead while the file goes on.
    if (!WholeFile && TopOffset > BufSize / 2 && BufFilePos + BufSize < FileSize)
      LoadBufferAt(BufFilePos + TopOffset);
    else
      Relayout();
  }
  UpdateIndicator();
}

void TFileViewer::MoveUp(int32_t N) {
  for (int32_t k = 0; k < N; ++k) {
    const int64_t top = BufFilePos + TopOffset;
    if (top <= 0) break;
    if (!WholeFile && TopOffset < BufSize / 4 + BytesPerLine && BufFilePos > 0) {
      // The half-buffer slide back: the top keeps its file position.
      LoadBufferAt(std::max<int64_t>(0, top - BufSizeSetting / 2));
      // LoadBufferAt made an earlier place the top; this returns to the old one, measured from the
      // new buffer start. If pending edits kept the buffer in place, the sum gives the old
      // TopOffset again.
      TopOffset = static_cast<int32_t>(top - BufFilePos);
    }
    if (Mode == vmText) {
      const int32_t p = FindPrevLineStart(TopOffset);
      if (p < 0) break;
      TopOffset = p;
    } else if (Mode == vmDisasm) {
      TopOffset = StepBackDisasm(TopOffset);
    } else {
      TopOffset = std::max(0, TopOffset - BytesPerLine);
    }
    Relayout();
  }
  if (Mode == vmDisasm) CursorX = 0;
  UpdateIndicator();
}

void TFileViewer::SetPosition(int64_t Pos) {
  if (!Stream) return;
  Pos = std::clamp<int64_t>(Pos, 0, std::max<int64_t>(FileSize - 1, 0));
  if (Mode == vmText) {
    // A quarter of the buffer is kept before Pos, so that the search backwards for the start of
    // its line has bytes to look at.
    if (Pos < BufFilePos || Pos >= BufFilePos + BufSize || (!WholeFile && Pos - BufFilePos > BufSize / 2))
      LoadBufferAt(std::max<int64_t>(0, Pos - BufSizeSetting / 4));
    TopOffset = static_cast<int32_t>(std::clamp<int64_t>(Pos - BufFilePos, 0, BufSize));
    const uint8_t* b = Buffer.data();
    const bool atStart = TopOffset == 0 || b[TopOffset - 1] == '\n' ||
                         (b[TopOffset - 1] == '\r' && LineEndMode != vleLf && LineEndMode != vleCrLf &&
                          (TopOffset >= BufSize || b[TopOffset] != '\n'));
    // A position inside a line moves back to the start of its row, so in text mode GetPosition can
    // afterwards return less than the Pos asked for.
    if (!atStart) {
      const int32_t p = FindPrevLineStart(TopOffset);
      if (p >= 0) TopOffset = p;
    }
    Relayout();
    return;
  }
  if (Mode == vmDisasm) {
    if (!PlaceCursor(Pos)) {
      CursorX = CursorRow = 0;
      LoadBufferAt(Pos);
    }
    return;
  }
  if (PlaceCursor(Pos)) return;
  // Off the screen: the page of the view's height that holds Pos.
  const int64_t page = int64_t{std::max(Size.Y, 1)} * BytesPerLine;
  // With 20 rows of 16 bytes a page is 320 bytes: Pos 1000 loads the page at 960, and the
  // remaining 40 put the cursor in row 2 at byte 8.
  LoadBufferAt(Pos / page * page);
  const int64_t r = Pos - (BufFilePos + TopOffset);
  CursorX = static_cast<int32_t>(r % BytesPerLine) << CursorShift();
  CursorRow = static_cast<int32_t>(r / BytesPerLine);
}

void TFileViewer::GoToFileEnd() {
  if (!Stream || FileSize == 0) return;
  const int32_t height = std::max(Size.Y, 1);
  if (Mode == vmText) {
    LoadBufferAt(std::max<int64_t>(0, FileSize - BufSizeSetting));
    // The top goes behind the last byte, and MoveUp then finds as many row starts as the screen
    // has rows. Text rows differ in length, so the first one cannot be calculated.
    TopOffset = BufSize;
    MoveUp(height);
    return;
  }
  if (Mode == vmDisasm) {
    SetPosition(FileSize - 1);
    MoveUp(height - 1);
    CursorRow = height - 1;
    while (CursorRow > 0 && Lines[static_cast<std::size_t>(CursorRow)].Start < 0) --CursorRow;
    CursorX = 0;
    return;
  }
  // Fixed rows can be calculated: for 1000 bytes at 16 per row the last row starts at 992, and a
  // screen of 20 rows begins 19 rows earlier, at 688.
  const int64_t lastRow = (FileSize - 1) / BytesPerLine * BytesPerLine;
  LoadBufferAt(std::max<int64_t>(0, lastRow - int64_t{height - 1} * BytesPerLine));
  PlaceCursor(FileSize - 1);
}

bool TFileViewer::PlaceCursor(int64_t Pos) {
  // The row that holds Pos gets the cursor, when one on the screen does.
  const int32_t height = std::max(Size.Y, 1);
  if (Lines.empty() || Lines[0].Start < 0 || Pos < BufFilePos + Lines[0].Start) return false;
  const auto h = static_cast<std::size_t>(height);
  // The first row below the screen marks its end. When false is returned the cursor has not been
  // touched, and the caller loads another stretch.
  if (h < Lines.size() && Lines[h].Start >= 0 && Pos >= BufFilePos + Lines[h].Start) return false;
  for (int32_t i = 0; i < height; ++i) {
    const TLine& l = Lines[static_cast<std::size_t>(i)];
    const TLine* next = static_cast<std::size_t>(i) + 1 < Lines.size() ? &Lines[static_cast<std::size_t>(i) + 1] : nullptr;
    if (l.Start < 0) return false;
    if (!next || next->Start < 0 || Pos < BufFilePos + next->Start) {
      CursorRow = i;
      CursorX = static_cast<int32_t>(Pos - BufFilePos - l.Start) << CursorShift();
      return true;
    }
  }
  return false;
}

void TFileViewer::KeepCursorOnFile() {
  if (Mode == vmText || Lines.empty()) return;
  const int32_t height = std::max(Size.Y, 1);
  CursorRow = std::clamp(CursorRow, 0, height - 1);
  while (CursorRow > 0 && Lines[static_cast<std::size_t>(CursorRow)].Start < 0) --CursorRow;
  const TLine& l = Lines[static_cast<std::size_t>(CursorRow)];
  const int32_t shift = CursorShift();
  // The last column of the row, not of the view: a row of 17 bytes with a shift of 1 allows
  // columns 0 to 33.
  const int32_t lastX = std::max((l.Len << shift) - 1, 0);
  CursorX = std::clamp(CursorX, 0, lastX);
}

void TFileViewer::ChangeBounds(const TRect& Bounds) {
  // Taken before the new size changes BytesPerLine, from which the position is worked out. Text
  // keeps its top offset and is only wrapped again.
  const int64_t pos = GetPosition();
  TView::ChangeBounds(Bounds);
  ComputeBytesPerLine();
  SizeLines();
  if (Mode == vmText) Relayout();
  else SetPosition(pos);
  DrawView();
}

// The stored form: the file by name and the position, with the display
// settings; the file is opened again by name.
void TFileViewer::Store(TStream& S) {
  // Load tests this bit to decide whether it takes over the table in the stream or passes over it.
  // The order of the writes below is the format, and Load must read the same fields in the same
  // order and widths.
  Options |= kViewerStoredXlat;
  TView::Store(S);
  ArcTempViewStore(ArcTemp, S);
  PutPeerViewPtr(S, Indicator);
  PutPeerViewPtr(S, InfoLine);
  S.WriteString(FileName);
  // The field is 32 bits wide, so a position beyond 2 GiB is stored as INT32_MAX, and the window
  // comes back there.
  S.WriteNum(static_cast<int32_t>(std::clamp<int64_t>(GetPosition(), 0, INT32_MAX)));
  for (uint8_t b : {Embedded, WrapMode, CharFilter}) S.WriteNum(b);
  S.WriteNum(Mode);
  S.Put(Xlat);
  S.WriteNum(LineEndMode);
  // A bookmark is two 32-bit halves, the top and the cursor's distance
  // (clamped to their range; -1 for none).
  for (const TMark& m : Marks) {
    const bool set = m.Top >= 0 && m.Delta >= 0;
    S.WriteNum(static_cast<int32_t>(set ? std::min<int64_t>(m.Top, INT32_MAX) : -1));
    S.WriteNum(static_cast<int32_t>(set ? std::min<int64_t>(m.Delta, INT32_MAX) : -1));
  }
  for (uint8_t b : {ExeInfoShown, DisasmBits, TrackChanges, ShowChanges, BlockShown, BlockTracking}) S.WriteNum(b);
  S.WriteNum(static_cast<int32_t>(std::clamp<int64_t>(BlockStart, 0, INT32_MAX)));
  S.WriteNum(static_cast<int32_t>(std::clamp<int64_t>(BlockEnd, 0, INT32_MAX)));
  S.WriteNum(HexSide);
}

void TFileViewer::Load(TStream& S) {
  TView::Load(S);
  ArcTempViewLoad(ArcTemp, S);
  GetPeerViewPtr(S, Indicator);
  GetPeerViewPtr(S, InfoLine);
  FileName = S.ReadString();
  const auto pos = S.ReadNum<int32_t>();
  Embedded = S.ReadNum<uint8_t>();
  WrapMode = S.ReadNum<uint8_t>();
  CharFilter = S.ReadNum<uint8_t>();
  Mode = S.ReadNum<int32_t>();
  if ((Options & kViewerStoredXlat) && !(Options & kViewerFreshXlat)) {
    Xlat = S.GetAs<TXlatTable>();
  } else {
    // The stored table is passed over; the view starts with the identity.
    if (TBaseObject* skipped = S.Get()) FreeObject(skipped);
  }
  if (!Xlat) Xlat = new TXlatTable();
  const auto lineEnds = S.ReadNum<int32_t>();
  for (TMark& m : Marks) {
    m.Top = S.ReadNum<int32_t>();
    m.Delta = S.ReadNum<int32_t>();
    if (m.Top < 0 || m.Delta < 0) m = TMark{};
  }
  ExeInfoShown = S.ReadNum<uint8_t>();
  DisasmBits = S.ReadNum<uint8_t>();
  TrackChanges = S.ReadNum<uint8_t>() ? 1 : 0;
  ShowChanges = S.ReadNum<uint8_t>() ? 1 : 0;
  const uint8_t blockShown = S.ReadNum<uint8_t>();
  const uint8_t blockValid = S.ReadNum<uint8_t>();
  const int64_t blockStart = S.ReadNum<int32_t>();
  const int64_t blockEnd = S.ReadNum<int32_t>();
  HexSide = S.ReadNum<uint8_t>();
  // All fields are read before any is judged; after a failed read no file is opened. The values
  // are then forced into their ranges, because they come from a stored file and not from the
  // program's own state.
  if (S.Status != stOk) return;
  if (DisasmBits != 16 && DisasmBits != 32 && DisasmBits != 64) DisasmBits = 16;
  WrapMode = WrapMode <= 2 ? WrapMode : 0;
  CharFilter = CharFilter <= 2 ? CharFilter : 0;
  Mode = std::clamp(Mode, 0, 3);
  HexSide = HexSide || Mode == vmDisasm ? 1 : 0;
  KeyLock = 0;
  Modified = 0;
  // OpenFile overwrites FileName, so the name is passed as a copy. The empty FileName also keeps
  // it from unwatching a file this viewer has not begun to watch.
  const String name = FileName;
  FileName.clear();
  const int32_t codePage = Xlat->CodePage;
  if (!OpenFile(name.view())) {
    LoadFailed = 1;
    return;
  }
  // The stored code page stands, not the one the opening found.
  if (Xlat->CodePage != codePage) {
    Xlat->CodePage = codePage;
    if (!Xlat->Loaded) Xlat->LoadFile({});
  }
  // The stored settings are put back only now, since OpenFile resets the line end mode and the
  // block tracking. The block's bounds are cut to the present FileSize, as the file may have
  // become shorter since it was stored.
  LineEndMode = std::clamp(lineEnds, 1, 4);
  BlockShown = blockShown ? 1 : 0;
  BlockTracking = blockValid ? 1 : 0;
  BlockStart = std::clamp<int64_t>(blockStart, 0, FileSize);
  BlockEnd = std::clamp<int64_t>(blockEnd, 0, FileSize);
  ComputeBytesPerLine();
  Relayout();
  // The position comes last because it depends on the line end mode and the row width restored
  // above; a value beyond the file's end goes to its last byte.
  SetPosition(pos);
}

}  // namespace qor

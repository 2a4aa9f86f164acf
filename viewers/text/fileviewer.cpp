// The file viewer's data: opening a file, the buffer that slides over it,
// the whole-file line index, the rows of the four modes, scrolling and the
// stored form.
#include "viewers/text/fileviewer.h"

#include <algorithm>
#include <climits>

#include "core/fileapi.h"
#include "core/streams.h"
#include "platform/osfile.h"
#include "shell/config/config.h"
#include "ui/views/commands.h"

namespace qor {

namespace {

bool IsEol(uint8_t C) { return C == '\r' || C == '\n'; }

// The configured buffer size: a size text, decimal or "$" hexadecimal; 0
// means the whole file; -1 for a text that is no number.
int64_t ConfiguredBufSize() {
  std::string_view s = ViewerDefaults.BufSize.view();
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return -1;
  int64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    if (d >= base) return -1;
    v = v * base + d;
    if (v > INT32_MAX) return -1;
  }
  return v;
}

int32_t ConfiguredTabSize() {
  int32_t v = 0;
  for (char c : ViewerDefaults.TabSize.view()) {
    if (c < '0' || c > '9') return 8;
    v = v * 10 + (c - '0');
  }
  return v == 0 ? 8 : std::min(v, 100);
}

}  // namespace

TFileViewer::TFileViewer(const TRect& Bounds, std::string_view AFileName, bool AEmbedded) : TView(Bounds) {
  const uint32_t opt = ViewerDefaults.Options;
  WrapMode = LastWrapMode <= 2 ? LastWrapMode : 0;
  if (opt & 0x1) WrapMode = 1;
  if (opt & 0x2) WrapMode = 2;
  Mode = ViewerDefaults.ViewMode <= vmHex ? int32_t{ViewerDefaults.ViewMode} : vmText;
  Embedded = AEmbedded ? 1 : 0;
  HelpCtx = Embedded ? hcEmbeddedViewer : hcViewer;
  GrowMode = gfGrowHiX | gfGrowHiY;
  Options |= ofSelectable;
  EventMask = 0xFFFF;
  if (!AFileName.empty()) OpenFile(AFileName);
}

void TFileViewer::Done(bool Free) {
  if (Stream) FreeObject(Stream);
  Stream = nullptr;
  TView::Done(Free);
}

TPalette TFileViewer::GetPalette() {
  static constexpr std::string_view kPalette{
      "\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18", 19};
  return TPalette(kPalette);
}

bool TFileViewer::Valid(uint32_t Command) {
  // A window's viewer that closes leaves its file and place in the viewer
  // history.
  if ((Command == cmClose || Command == cmQuit) && IsValid) RecordHistory();
  return IsValid || Embedded;
}

bool TFileViewer::OpenFile(std::string_view Name) {
  IsValid = 0;
  FileName = String(Name);
  BufFilePos = FileSize = 0;
  LeftColumn = TopOffset = CursorX = CursorRow = 0;
  Buffer.clear();
  BufSize = 0;
  LineStarts.clear();
  LineCount = 0;
  if (Stream) FreeObject(Stream);
  Stream = nullptr;
  if (Name.empty() || !FileExists(Name)) {
    SizeLines();
    return false;
  }
  Stream = new TBufFileStream(Name, stOpenRead, 4096);
  if (Stream->Status != stOk || os::FileSize(Stream->Handle, FileSize) != 0) {
    FreeObject(Stream);
    Stream = nullptr;
    FileSize = 0;
    SizeLines();
    return false;
  }
  LineEndMode = vleMixed;
  TabSize = ConfiguredTabSize();
  SizeBuffers();
  ComputeBytesPerLine();
  ForceReload = 1;
  IsValid = 1;
  LoadBufferAt(0);
  BuildLineIndex();
  return true;
}

void TFileViewer::SizeBuffers() {
  const int64_t setting = ConfiguredBufSize();
  int64_t size = setting < 0 ? BufSizeSetting : setting;
  // The whole file only when it fits in memory the viewer may take: the
  // bytes and one index entry per line (at most one per byte).
  constexpr int64_t kWholeFileLimit = int64_t{256} << 20;
  if (size == 0) size = FileSize <= kWholeFileLimit / 5 ? FileSize : 65536;
  if (size > FileSize) size = FileSize;
  if (size < 32768 && FileSize > size) size = std::min<int64_t>(32768, FileSize);
  BufSizeSetting = static_cast<int32_t>(size);
  WholeFile = size >= FileSize ? 1 : 0;
}

void TFileViewer::SizeLines() {
  const auto n = static_cast<std::size_t>(std::max(Size.Y, 1) + 2);
  if (Lines.size() != n) Lines.assign(n, TLine{});
}

void TFileViewer::ComputeBytesPerLine() {
  if (Mode == vmHex)
    BytesPerLine = std::clamp((Size.X - 12) / 4, 1, 60);
  else
    BytesPerLine = std::clamp((Size.X - 10) / 4 * 4, 4, 244);
}

void TFileViewer::LoadBufferAt(int64_t Pos) {
  if (!Stream) return;
  if (!WholeFile || ForceReload || (Buffer.empty() && FileSize > 0)) {
    Pos = std::clamp<int64_t>(Pos, 0, FileSize);
    int64_t start = Pos;
    const int64_t want = BufSizeSetting;
    if (FileSize > want && start + want > FileSize) start = FileSize - want;
    const int64_t count = std::min<int64_t>(want, FileSize - start);
    Buffer.assign(static_cast<std::size_t>(count), 0);
    BufFilePos = start;
    BufSize = static_cast<int32_t>(count);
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
    TopOffset = static_cast<int32_t>(std::clamp<int64_t>(Pos - BufFilePos, 0, BufSize));
  } else {
    TopOffset = static_cast<int32_t>(std::clamp<int64_t>(Pos - BufFilePos, 0, BufSize));
  }
  if (TopOffset >= BufSize && BufSize > 0 && Mode != vmText) TopOffset = BufSize - 1;
  Relayout();
}

void TFileViewer::BuildLineIndex() {
  LineStarts.clear();
  LineCount = 0;
  if (!WholeFile || BufSize == 0) return;
  LineStarts.push_back(0);
  int32_t crlf = 0, cr = 0, lf = 0;
  const uint8_t* b = Buffer.data();
  for (int32_t i = 0; i < BufSize; ++i) {
    if (b[i] == '\r') {
      if (i + 1 < BufSize && b[i + 1] == '\n') {
        ++crlf;
        ++i;
        LineStarts.push_back(i + 1);
      } else if (i + 1 < BufSize && b[i + 1] == '\r') {
        // CR CR LF is one line end: the second CR decides.
      } else if (i + 1 < BufSize) {
        ++cr;
        LineStarts.push_back(i + 1);
      }
    } else if (b[i] == '\n') {
      ++lf;
      LineStarts.push_back(i + 1);
    }
  }
  LineCount = std::max({crlf, cr, lf});
}

int32_t TFileViewer::LineNumberAt(int32_t Row) const {
  if (LineStarts.empty() || Row < 0 || Row >= static_cast<int32_t>(Lines.size())) return 1;
  const TLine& l = Lines[static_cast<std::size_t>(Row)];
  if (l.Start < 0) return LineCount + 1;
  auto it = std::lower_bound(LineStarts.begin(), LineStarts.end(), l.Start);
  // The row ends where the next one starts (its line end included).
  const std::size_t next = static_cast<std::size_t>(Row) + 1;
  const int32_t end = next < Lines.size() && Lines[next].Start >= 0 ? Lines[next].Start : BufSize;
  if (it == LineStarts.end() || *it >= end) return LineCount + 1;
  return static_cast<int32_t>(it - LineStarts.begin());
}

void TFileViewer::ScanTextRow(int32_t From, int32_t& Len, int32_t& Width, int32_t& NextRow) const {
  const int32_t limit = WrapMode ? std::max(Size.X, 1) : INT32_MAX;
  const bool words = WrapMode == 2;
  const uint8_t* b = Buffer.data();
  bool crSeen = From > 0 && b[From - 1] == '\r';
  int32_t i = From, B = 0, C = 0;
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
        case vleMixed: ends = c == '\n' || !lfNext; break;
        default: break;
      }
      if (ends) {
        ++i;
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
  if (atLimit && words && cand > From && cand < i) {
    B = candB, C = candC, i = cand;
    while (i < BufSize && (b[i] == ' ' || b[i] == '\t')) ++i;
  }
  Len = B;
  Width = C;
  NextRow = i;
}

void TFileViewer::Relayout() {
  SizeLines();
  std::fill(Lines.begin(), Lines.end(), TLine{});
  LineTableSize = static_cast<int32_t>(Lines.size()) - 1;
  if (BufSize == 0 || FileSize == 0) return;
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
    if (off >= BufSize || BufFilePos + off >= FileSize) break;
    Lines[r] = TLine{static_cast<int32_t>(off), static_cast<int32_t>(std::min<int64_t>(BytesPerLine, BufSize - off)), 0};
  }
}

void TFileViewer::SetMode(int32_t AMode) {
  const int64_t pos = GetPosition();
  Mode = std::clamp(AMode, 0, 2);
  ComputeBytesPerLine();
  CursorX = CursorRow = 0;
  SetPosition(pos);
}

int64_t TFileViewer::GetPosition() const {
  if (Lines.empty() || Lines[0].Start < 0) return BufFilePos + TopOffset;
  if (Mode == vmText) return BufFilePos + Lines[0].Start;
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
    --i;
    if (b[i] == '\n' && LineEndMode != vleLf && LineEndMode != vleMixed && i > 0 && b[i - 1] == '\r') --i;
  }
  while (i > 0 && !endsBefore(i)) --i;
  if (!WrapMode) return i;
  int32_t start = i;
  while (true) {
    int32_t len = 0, width = 0, next = start;
    ScanTextRow(start, len, width, next);
    if (next >= Offset || next <= start) return start;
    start = next;
  }
}

void TFileViewer::MoveDown(int32_t N) {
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
    TopOffset = Mode == vmText ? Lines[1].Start : TopOffset + BytesPerLine;
    if (!WholeFile && TopOffset > BufSize / 2 && BufFilePos + BufSize < FileSize)
      LoadBufferAt(BufFilePos + TopOffset);
    else
      Relayout();
  }
}

void TFileViewer::MoveUp(int32_t N) {
  for (int32_t k = 0; k < N; ++k) {
    const int64_t top = BufFilePos + TopOffset;
    if (top <= 0) break;
    if (!WholeFile && TopOffset < BufSize / 4 + BytesPerLine && BufFilePos > 0) {
      // The half-buffer slide back: the top keeps its file position.
      LoadBufferAt(std::max<int64_t>(0, top - BufSizeSetting / 2));
      TopOffset = static_cast<int32_t>(top - BufFilePos);
    }
    if (Mode == vmText) {
      const int32_t p = FindPrevLineStart(TopOffset);
      if (p < 0) break;
      TopOffset = p;
    } else {
      TopOffset = std::max(0, TopOffset - BytesPerLine);
    }
    Relayout();
  }
}

void TFileViewer::SetPosition(int64_t Pos) {
  if (!Stream) return;
  Pos = std::clamp<int64_t>(Pos, 0, std::max<int64_t>(FileSize - 1, 0));
  if (Mode == vmText) {
    if (Pos < BufFilePos || Pos >= BufFilePos + BufSize || (!WholeFile && Pos - BufFilePos > BufSize / 2))
      LoadBufferAt(std::max<int64_t>(0, Pos - BufSizeSetting / 4));
    TopOffset = static_cast<int32_t>(std::clamp<int64_t>(Pos - BufFilePos, 0, BufSize));
    const uint8_t* b = Buffer.data();
    const bool atStart = TopOffset == 0 || b[TopOffset - 1] == '\n' ||
                         (b[TopOffset - 1] == '\r' && LineEndMode != vleLf && LineEndMode != vleCrLf &&
                          (TopOffset >= BufSize || b[TopOffset] != '\n'));
    if (!atStart) {
      const int32_t p = FindPrevLineStart(TopOffset);
      if (p >= 0) TopOffset = p;
    }
    Relayout();
    return;
  }
  const int64_t row = Pos / BytesPerLine * BytesPerLine;
  const int64_t top = BufFilePos + TopOffset;
  const int32_t height = std::max(Size.Y, 1);
  int64_t newTop = top;
  if (row < top || row >= top + int64_t{height} * BytesPerLine) newTop = row;
  if (newTop < BufFilePos || newTop + int64_t{height} * BytesPerLine > BufFilePos + BufSize)
    if (!(WholeFile || (newTop >= BufFilePos && BufFilePos + BufSize >= FileSize)))
      LoadBufferAt(std::max<int64_t>(0, newTop - BufSizeSetting / 4) / BytesPerLine * BytesPerLine);
  TopOffset = static_cast<int32_t>(std::clamp<int64_t>(newTop - BufFilePos, 0, std::max(BufSize - 1, 0)));
  CursorRow = static_cast<int32_t>((row - (BufFilePos + TopOffset)) / BytesPerLine);
  CursorX = static_cast<int32_t>(Pos - row) << (Mode == vmHex ? HexSide : 0);
  Relayout();
}

void TFileViewer::GoToFileEnd() {
  if (!Stream || FileSize == 0) return;
  const int32_t height = std::max(Size.Y, 1);
  if (Mode == vmText) {
    LoadBufferAt(std::max<int64_t>(0, FileSize - BufSizeSetting));
    TopOffset = BufSize;
    MoveUp(height);
    return;
  }
  const int64_t lastRow = (FileSize - 1) / BytesPerLine * BytesPerLine;
  const int64_t top = std::max<int64_t>(0, lastRow - int64_t{height - 1} * BytesPerLine);
  SetPosition(top);
  SetPosition(FileSize - 1);
}

void TFileViewer::KeepCursorOnFile() {
  if (Mode == vmText || Lines.empty()) return;
  const int32_t height = std::max(Size.Y, 1);
  CursorRow = std::clamp(CursorRow, 0, height - 1);
  while (CursorRow > 0 && Lines[static_cast<std::size_t>(CursorRow)].Start < 0) --CursorRow;
  const TLine& l = Lines[static_cast<std::size_t>(CursorRow)];
  const int32_t shift = Mode == vmHex ? HexSide : 0;
  const int32_t lastX = std::max((l.Len << shift) - 1, 0);
  CursorX = std::clamp(CursorX, 0, lastX);
}

void TFileViewer::ChangeBounds(const TRect& Bounds) {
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
  TView::Store(S);
  S.WriteString(FileName);
  S.WriteNum(static_cast<int32_t>(std::clamp<int64_t>(GetPosition(), 0, INT32_MAX)));
  for (uint8_t b : {Embedded, WrapMode, CharFilter}) S.WriteNum(b);
  S.WriteNum(Mode);
  S.WriteNum(LineEndMode);
  S.WriteNum(HexSide);
}

void TFileViewer::Load(TStream& S) {
  TView::Load(S);
  FileName = S.ReadString();
  const auto pos = S.ReadNum<int32_t>();
  Embedded = S.ReadNum<uint8_t>();
  WrapMode = S.ReadNum<uint8_t>();
  CharFilter = S.ReadNum<uint8_t>();
  Mode = S.ReadNum<int32_t>();
  const auto lineEnds = S.ReadNum<int32_t>();
  HexSide = S.ReadNum<uint8_t>();
  if (S.Status != stOk) return;
  WrapMode = WrapMode <= 2 ? WrapMode : 0;
  CharFilter = CharFilter <= 2 ? CharFilter : 0;
  Mode = std::clamp(Mode, 0, 2);
  HexSide = HexSide ? 1 : 0;
  const String name = FileName;
  if (!OpenFile(name.view())) {
    LoadFailed = 1;
    return;
  }
  LineEndMode = std::clamp(lineEnds, 1, 4);
  ComputeBytesPerLine();
  SetPosition(pos);
}

}  // namespace qor

/*
 * Reads a text file line by line through one block buffer. New opens the file and loads the first
 * block; ReadLnAnsi scans the buffer for stop bytes, appends the runs between them to the caller's
 * string and calls FillBuffer when the block is used up. BufFilePos, BufLen and BufPos tie the
 * buffer to the file and have to change together. A failed seek or read sets ReadFailed_, which
 * makes MoreData false and so ends the data.
 */
#include "core/textreader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/fileapi.h"

namespace qor {

namespace {

// The bytes the line scan has to look at; everything else is copied in runs.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> t{};
  t['\0'] = t['\n'] = t['\r'] = true;
  return t;
}();

}  // namespace

TBufferedFileReader* TBufferedFileReader::New(std::string_view FileName, int32_t TabWidth) {
  ClearIOErrors();
  os::FileHandle h = os::kNoHandle;
  if ((IoError = os::OpenFile(FileName, os::kModeOpenReadShared, h)) != 0) return nullptr;
  auto* r = new TBufferedFileReader;
  r->Handle = h;
  r->Name_ = FileName;
  r->TabWidth = TabWidth;
  r->Buffer = r->Block_;
  if ((IoError = os::FileSize(h, r->FileSize)) == 0) r->FillBuffer(0);
  // FillBuffer also returns false for an empty file, which opens without error, so ReadFailed_ is
  // tested instead of its result.
  if (IoError == 0 && r->ReadFailed_) IoError = kIoReadError;
  if (IoError != 0) {
    FreeObject(r);
    return nullptr;
  }
  return r;
}

TBufferedFileReader* NewBufferedFileReader(std::string_view FileName) {
  return TBufferedFileReader::New(FileName, 0);
}

void TBufferedFileReader::Done(bool Free) {
  if (Handle != os::kNoHandle) os::CloseFile(Handle);
  Handle = os::kNoHandle;
  TBaseObject::Done(Free);
}

int64_t TBufferedFileReader::GetPos() { return BufFilePos + BufPos; }

void TBufferedFileReader::Rewind() {
  CrLfCount = LfCount = CrCount = 0;
  LineContinues = false;
  // FillBuffer works out its position from BufFilePos and BufLen and does not seek for Skip 0, so
  // both are zeroed and the file is set back first.
  BufFilePos = 0;
  BufLen = BufPos = 0;
  ReadFailed_ = os::SeekFile(Handle, 0) != 0;
  FillBuffer(0);
}

bool TBufferedFileReader::MoreData() { return !ReadFailed_ && BufFilePos + BufLen < FileSize; }

bool TBufferedFileReader::FillBuffer(int32_t Skip) {
  if (!MoreData()) return false;
  const int64_t pos = BufFilePos + BufLen + Skip;
  // Blocks follow one another, so only a non-zero Skip needs a seek; -1 reads the last byte of the
  // old block again.
  if (Skip != 0 && os::SeekFile(Handle, pos) != 0) {
    ReadFailed_ = true;
    return false;
  }
  const auto want = static_cast<std::size_t>(std::clamp<int64_t>(std::min<int64_t>(FileSize, BlockLimit), 0, kBlockSize));
  std::size_t got = 0;
  const int32_t rc = os::ReadFile(Handle, Buffer, want, got);
  BufFilePos = pos;
  BufLen = rc == 0 ? static_cast<int32_t>(got) : 0;
  BufPos = 0;
  // An error, or a file that shrank under the reader, ends the data.
  if (BufLen == 0) ReadFailed_ = true;
  return BufLen > 0;
}

bool TBufferedFileReader::Eof() { return BufPos >= BufLen && !MoreData(); }

void TBufferedFileReader::ReadLnAnsi(std::string& S) {
  S.clear();
  const bool crLf = LineEndMode != kCrOnly && LineEndMode != kLfOnly;
  const bool lf = LineEndMode != kCrLfOnly && LineEndMode != kCrOnly;
  const bool loneCr = LineEndMode != kCrLfOnly && LineEndMode != kLfOnly;
  const auto append = [&](int32_t From, int32_t To) {
    if (SkipMode || To <= From) return;
    const char* p = Buffer + From;
    const char* end = Buffer + To;
    if (TabWidth <= 0) {
      S.append(p, end);
      return;
    }
    while (p < end) {
      const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
      const char* runEnd = tab ? tab : end;
      S.append(p, runEnd);
      if (!tab) break;
      // S holds the line so far, also across blocks, so its length is the column: with TabWidth 8
      // a TAB at length 3 adds 5 spaces, at length 8 a full 8.
      S.append(static_cast<std::size_t>(TabWidth) - S.size() % static_cast<std::size_t>(TabWidth), ' ');
      p = tab + 1;
    }
  };

  for (;;) {
    if (BufPos >= BufLen && !FillBuffer(0)) return;
    int32_t p = BufPos;
    int32_t next = -1;  // where the next line starts, once a line end is found
    bool crAtEnd = false;
    for (; p < BufLen; ++p) {
      const char c = Buffer[p];
      if (!kStops[static_cast<uint8_t>(c)]) continue;
      if (c == '\n') {
        if (!lf) continue;
        ++LfCount;
        next = p + 1;
      } else if (c == '\r') {
        // A CR in the block's last byte is neither consumed nor counted yet: if it is byte 32767
        // of the file, FillBuffer(-1) loads the next block from there, and a following LF then
        // stands beside it in the buffer.
        if (crLf && p + 1 == BufLen && MoreData()) {
          crAtEnd = true;  // the next block tells whether an LF follows
          break;
        }
        if (crLf && p + 1 < BufLen && Buffer[p + 1] == '\n') {
          ++CrLfCount;
          next = p + 2;
        } else if (loneCr) {
          ++CrCount;
          next = p + 1;
        } else {
          continue;
        }
      } else {
        if (AllowNul) continue;
        next = p + 1;  // the NUL ends the line and goes with it
      }
      break;
    }
    append(BufPos, p);
    if (next >= 0) {
      BufPos = next;
      LineContinues = false;
      return;
    }
    // The line goes on in the next block; the flag stays true only if the data ends before a line
    // end is found.
    LineContinues = true;
    BufPos = p;
    if (crAtEnd && !FillBuffer(-1)) return;
  }
}

void TBufferedFileReader::ReadLn(String& S) {
  ReadLnAnsi(Scratch_);
  S = Scratch_;
}

void TBufferedFileReader::CountLineEnds(bool DoRewind) {
  const bool skip = SkipMode;
  SkipMode = true;
  while (!Eof()) ReadLnAnsi(Scratch_);
  SkipMode = skip;
  if (DoRewind) Rewind();
}

int32_t DetectLineEnd(TBufferedFileReader& Reader, int32_t Default, bool ScanWhole) {
  if (ScanWhole) {
    // A restricted mode leaves some kinds uncounted, so the count runs in kAnyLineEnd and the
    // caller's mode is put back.
    const uint8_t mode = Reader.LineEndMode;
    Reader.LineEndMode = TBufferedFileReader::kAnyLineEnd;
    Reader.CountLineEnds(false);
    Reader.LineEndMode = mode;
  }
  const int32_t crLf = Reader.CrLfCount, cr = Reader.CrCount, lf = Reader.LfCount;
  // Rewinding clears the counts: they are taken first.
  if (ScanWhole) Reader.Rewind();
  const int kinds = (crLf > 0) + (cr > 0) + (lf > 0);
  // 10 CR LF and 3 LF give 4 for Default 0, but 1 for Default 2.
  if ((Default == 0 || Default == 4) && kinds >= 2) return 4;
  if (kinds == 0 || (crLf == cr && cr == lf)) return Default;
  if (crLf >= cr && crLf >= lf) return 1;
  return cr >= lf ? 2 : 3;
}

}  // namespace qor

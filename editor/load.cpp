#include "editor/load.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codecs/base64.h"
#include "codecs/burn.h"
#include "codecs/twofish.h"
#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/textreader.h"
#include "core/timers.h"
#include "editor/editor.h"
#include "platform/oserror.h"
#include "platform/osfile.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "ui/resources/msgwindow.h"

namespace qor {
namespace {

constexpr int32_t kChunk = 32768;
constexpr int32_t kTickMs = 270;
constexpr int32_t kBytesPerTick = 10240;
constexpr int32_t kNoMemoryText = 15;
constexpr int32_t kUnreadableText = 194;
constexpr int32_t kReadingText = 371;
constexpr uint32_t kStatisticsBit = 21;  // Options: the code page is guessed from the bytes
constexpr uint32_t kExpandTabsBit = 13;  // Options
constexpr uint32_t kLineModeBit = 12;    // OptionsE: read through the line reader
constexpr uint32_t kEndsWhileReadingBit = 13;  // OptionsE: the line reader counts line ends as it reads
// Line mode looks at its clock every so many lines.
constexpr int32_t kLinesPerClockLook = 256;

bool Bit(uint32_t Set, uint32_t B) { return (Set >> B) & 1; }

// Why a read stopped before the end.
enum class TStop { None, Quietly, NoMemory, BadCipher };

// The common part of both modes: the message window, the tick budget, the
// statistics, the decryption, the position search and the storing.
struct TReading {
  TLoadTextParams& P;
  bool ForEditor;
  bool Decrypt;
  TCodePageStats* Stats = nullptr;
  TMessageWindow* Window = nullptr;
  TEventTimer Timer;
  int64_t Budget = 0;
  int32_t LineNo = 1;      // the line being ended, counted from 1
  int64_t Target = 0;      // N of the search
  bool ToOffset = false;   // the search looks for the offset of line N
  bool Searching = false;
  bool Found = false;
  TStop Stop = TStop::None;
  // Line mode feeds the statistics line by line, block mode chunk by chunk
  // (the bytes between the lines are ASCII, and count for nothing).
  bool StatsByLine = true;
  std::string Plain;       // a decrypted line

  TReading(TLoadTextParams& AP, bool AForEditor, bool ADecrypt, int64_t Bytes)
      : P(AP), ForEditor(AForEditor), Decrypt(ADecrypt) {
    if (P.CodePage == 0 && Bit(EditorDefaults.Options, kStatisticsBit)) Stats = new TCodePageStats;
    if (P.Position != 0) {
      Searching = true;
      ToOffset = P.Position < 0;
      Target = ToOffset ? -P.Position : P.Position;
      P.Position = Target;
    }
    if (P.Lines) Window = NewMessageWindow(std::string("\r\r\x03") + LangText(kReadingText).str());
    NewTimer(Timer, kTickMs);
    Budget = std::max<int64_t>(10, Bytes / kBytesPerTick);
  }
  ~TReading() {
    delete Stats;
    FreeObject(Window);
    BurnString(Plain);
  }

  // The clock, Esc, the break flag, memory and the store: false once the
  // read is to stop.
  bool GoOn() {
    PollMessageWindow(Window);
    if (TimerExpired(Timer)) {
      NewTimer(Timer, kTickMs);
      if (--Budget <= 0 || EscPressed()) return Halt(TStop::Quietly);
    }
    if (UserAbort) return Halt(TStop::Quietly);
    if (IsLowMemory() || (P.Lines && !P.Lines->StatusOk())) return Halt(TStop::NoMemory);
    return true;
  }
  bool Halt(TStop Why) {
    if (Stop == TStop::None) Stop = Why;
    return false;
  }

  // One line: statistics, decryption, the store. False when the read stops.
  bool Take(const char* Data, std::size_t Len) {
    if ((Stats && StatsByLine) || Decrypt) return TakeDecrypted(Data, Len);
    return Store(Data, Len);
  }
  bool Store(const char* Data, std::size_t Len) {
    if (P.Lines && !P.Lines->Append(Data, static_cast<int32_t>(std::min<std::size_t>(Len, INT32_MAX))))
      return Halt(TStop::NoMemory);
    return true;
  }
  // The same for the lines that the statistics see one by one or that are
  // decrypted.
  [[gnu::noinline]] bool TakeDecrypted(const char* Data, std::size_t Len) {
    if (Stats && StatsByLine) Stats->Scan(std::string_view(Data, Len), ForEditor);
    if (Decrypt && Len > 0) {
      // A line that is no Base64 would decode to nothing: no such text is
      // taken for the file's.
      if (Len % 4 != 0) return Halt(TStop::BadCipher);
      BurnString(Plain);
      Plain = TwofishDecryptStr(TextPassword.view(), Base64DecodeStr(std::string_view(Data, Len)));
      Data = Plain.data();
      Len = Plain.size();
    }
    return Store(Data, Len);
  }

  // The search at the end of line LineNo, whose start (line mode) or
  // ending byte (block mode) is at Offset; false when a probe is answered.
  bool Search(int64_t Offset) {
    if (Searching && !Found && (ToOffset ? LineNo >= Target : Offset >= Target)) {
      P.Position = ToOffset ? Offset : LineNo;
      Found = true;
      if (!P.Lines) return false;
    }
    ++LineNo;
    return true;
  }
};

void ReportUnreadable(std::string_view Name) {
  if (Name == " ") return;
  ShowMessageBox(LangText(kUnreadableText).str() + "%s", {Name}, kErrorOK);
}

// Line mode: the buffered line reader, which expands the TABs itself.
// Answers whether the last line ended with a line end.
bool ReadLines(TReading& R, int32_t TabWidth, bool& Opened) {
  TLoadTextParams& p = R.P;
  Owned<TBufferedFileReader> reader(TBufferedFileReader::New(p.FileName, TabWidth));
  Opened = reader != nullptr;
  if (!reader) return false;
  reader->AllowNul = true;  // the text's NULs are its own
  if (!Bit(EditorDefaults.OptionsE, kEndsWhileReadingBit) && p.LineEnd == 0)
    p.LineEnd = DetectLineEnd(*reader, DefaultLineEnd(), true);
  reader->LineEndMode = static_cast<uint8_t>(std::clamp(p.LineEnd, 0, 4));
  std::string line;
  int32_t sinceLook = 0;
  bool ended = false;
  while (!reader->Eof()) {
    if (++sinceLook >= kLinesPerClockLook) {
      sinceLook = 0;
      if (!R.GoOn()) break;
    }
    const int64_t start = reader->GetPos();
    reader->ReadLnAnsi(line);
    if (reader->EndedEarly()) {
      R.Halt(TStop::NoMemory);
      break;
    }
    ended = !reader->LineContinues;
    if (!R.Take(line.data(), line.size())) break;
    if (!R.Search(start)) break;
  }
  if (R.Stop == TStop::None && Bit(EditorDefaults.OptionsE, kEndsWhileReadingBit) && p.LineEnd == 0)
    p.LineEnd = DetectLineEnd(*reader, 4, false);
  BurnString(line);
  return ended;
}

// The places of one byte in a chunk, found sixteen bytes at a time from
// the start on: the splitting asks for the next one after the last, line
// after line, without a call per line.
class TByteFinder {
 public:
  TByteFinder(const char* From, const char* To, char C) : Block_(From), End_(To), C_(C) { Load(); }
  // The first C at or after P (P not before the last answer), nil when
  // none.
  const char* Next(const char* P) {
    if (P >= End_) return nullptr;
    if (P >= Block_ + 16) {
      Block_ += (P - Block_) / 16 * 16;
      Load();
    }
    if (P > Block_) Mask_ &= ~0u << (P - Block_);
    while (Mask_ == 0) {
      Block_ += 16;
      if (Block_ >= End_) return nullptr;
      Load();
    }
    return Block_ + __builtin_ctz(Mask_);
  }

 private:
  void Load() {
    const std::size_t left = Block_ < End_ ? static_cast<std::size_t>(End_ - Block_) : 0;
#if defined(__SSE2__)
    if (left >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block_));
      Mask_ = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(C_))));
      return;
    }
#endif
    Mask_ = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(left, 16); ++i)
      if (Block_[i] == C_) Mask_ |= 1u << i;
  }
  const char* Block_;
  const char* End_;
  char C_;
  uint32_t Mask_ = 0;
};

// Counts the line ends of the first chunk: CR LF, lone CR (not before CR
// or LF, not the chunk's last byte) and lone LF.
int32_t LineEndOfChunk(const char* B, int32_t N) {
  int32_t crLf = 0, cr = 0, lf = 0;
  for (int32_t i = 0; i < N; ++i) {
    if (B[i] == '\r') {
      if (i + 1 >= N) break;
      if (B[i + 1] == '\n') {
        ++crLf;
        ++i;
      } else if (B[i + 1] != '\r') {
        ++cr;
      }
    } else if (B[i] == '\n') {
      ++lf;
    }
  }
  if ((crLf == 0 && cr == 0 && lf == 0) || (crLf == cr && cr == lf)) return DefaultLineEnd();
  if (crLf >= cr && crLf >= lf) return 1;
  return cr >= lf ? 2 : 3;
}

// Appends B[From, To) to Line, TABs expanded to TabWidth.
void AppendText(std::string& Line, const char* From, const char* To, int32_t TabWidth) {
  if (TabWidth <= 0) {
    Line.append(From, To);
    return;
  }
  while (From < To) {
    const auto* tab = static_cast<const char*>(std::memchr(From, '\t', static_cast<std::size_t>(To - From)));
    const char* end = tab ? tab : To;
    Line.append(From, end);
    if (!tab) break;
    Line.append(static_cast<std::size_t>(TabWidth) - Line.size() % static_cast<std::size_t>(TabWidth), ' ');
    From = tab + 1;
  }
}

// Block mode: chunks of the file split in place. Answers whether the last
// line ended with a line end.
bool ReadBlocks(TReading& R, int32_t TabWidth, int64_t Bytes, os::FileHandle H) {
  TLoadTextParams& p = R.P;
  R.StatsByLine = false;
  char* chunk = static_cast<char*>(SafeGetMem(kChunk));
  if (!chunk) {
    R.Halt(TStop::Quietly);
    return false;
  }
  std::string line;  // a line that runs on from one chunk into the next
  bool pending = false, ended = false, early = false;
  int64_t done = 0;     // bytes of the file taken so far
  int32_t carried = 0;  // a CR kept back from the last chunk
  while (done < Bytes) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(kChunk - carried, Bytes - done - carried));
    std::size_t got = 0;
    if (os::ReadFile(H, chunk + carried, want, got) != 0 || got == 0) {
      R.Halt(TStop::NoMemory);
      break;
    }
    if (!R.GoOn()) break;
    int32_t n = carried + static_cast<int32_t>(got);
    const int64_t base = done;
    if (done == 0 && p.LineEnd == 0) p.LineEnd = LineEndOfChunk(chunk, n);
    carried = 0;
    // A CR LF never straddles two chunks: a final CR waits for the next.
    if (chunk[n - 1] == '\r' && base + n < Bytes) {
      carried = 1;
      --n;
    }
    if (R.Stats) R.Stats->Scan(std::string_view(chunk, static_cast<std::size_t>(n)), R.ForEditor);
    const char sep = p.LineEnd == 2 ? '\r' : '\n';
    const char* b = chunk;
    const char* end = chunk + n;
    const char* from = b;  // the start of the line's bytes in this chunk
    const char* scan = b;
    // The next TAB of the chunk: one look at the whole chunk finds them.
    const char* tab = TabWidth > 0 ? static_cast<const char*>(std::memchr(b, '\t', static_cast<std::size_t>(n))) : nullptr;
    bool stop = false;
    TByteFinder finder(b, end, sep);
    while (!stop) {
      const char* hit = finder.Next(scan);
      const char* lineEnd = nullptr;  // the first byte of the line end
      if (hit) {
        if (p.LineEnd == 1) {
          if (hit > b && hit[-1] == '\r') lineEnd = hit - 1;
        } else if (p.LineEnd == 4) {
          lineEnd = hit > from && hit[-1] == '\r' ? hit - 1 : hit;
        } else {
          lineEnd = hit;
        }
        if (!lineEnd) {
          scan = hit + 1;  // an LF without its CR is text
          continue;
        }
      } else if (p.LineEnd == 4 && base + n == Bytes && from < end && end[-1] == '\r') {
        hit = lineEnd = end - 1;  // the file's last byte, a CR, ends a line
      } else {
        break;
      }
      const char* text = from;
      std::size_t len = static_cast<std::size_t>(lineEnd - from);
      const bool tabbed = tab && tab < lineEnd;
      if (pending || tabbed) {
        AppendText(line, from, lineEnd, TabWidth);
        text = line.data();
        len = line.size();
      }
      if (tabbed) tab = static_cast<const char*>(std::memchr(lineEnd, '\t', static_cast<std::size_t>(end - lineEnd)));
      if (!R.Take(text, len) || !R.Search(base + (hit - b))) stop = true;
      line.clear();
      pending = false;
      ended = true;
      from = scan = hit + 1;
    }
    if (stop || R.Stop != TStop::None) {
      early = true;
      break;
    }
    if (from < end) {
      AppendText(line, from, end, TabWidth);
      pending = true;
      ended = false;
    }
    done = base + n;
    if (carried) chunk[0] = '\r';
  }
  if (!early && R.Stop == TStop::None && pending) {
    // What follows the last line end is the last line, whatever it holds.
    ended = false;
    R.Take(line.data(), line.size());
  }
  BurnString(line);
  BurnMemory(chunk, kChunk);
  FreeMem(chunk);
  return ended;
}

}  // namespace

TStreamList* NewLineStore(int64_t Bytes) {
  uint32_t block = 2048;
  while (block < TMemoryStream::kPageBlock && block < Bytes / 32) block <<= 1;
  return new TStreamList(kEditorLineChunk, block);
}

int32_t DefaultLineEnd() {
  switch (EditorDefaults.NewLine) {
    case 1: return 2;
    case 2: return 3;
    default: return 1;
  }
}

int32_t DefaultCodePage(bool UnknownOutside) {
  static constexpr int32_t kByOption[] = {kCpDos, kCpWin, kCpKoi, kCpUtf8, kCpEditor, 7, 6};
  if (EditorCPOptions < std::size(kByOption)) return kByOption[EditorCPOptions];
  return UnknownOutside ? 0 : kCpDos;
}

void LoadTextFile(TLoadTextParams& Params, bool ForEditor, bool Decrypt) {
  TLoadTextParams& p = Params;
  p.Loaded = 0;
  if (IsLowMemory()) return;
  UserAbort = false;
  const int32_t tabWidth = p.ExpandTabs ? p.TabSize : 0;
  const bool lineMode = Bit(EditorDefaults.OptionsE, kLineModeBit);
  os::FileHandle h = os::kNoHandle;
  int64_t size = 0;
  int32_t e = os::OpenFile(p.FileName, os::kModeOpenReadShared, h);
  if (!e) e = os::FileSize(h, size);
  if (e) {
    if (h != os::kNoHandle) os::CloseFile(h);
    const bool missing = e == os::ERROR_FILE_NOT_FOUND || e == os::ERROR_PATH_NOT_FOUND;
    p.Loaded = missing ? 1 : 0;
    if (!missing) ReportUnreadable(p.FileName);
    if ((missing || p.FileName == " ") && p.Lines) p.Lines->InsertStr("", -1);
    if (p.CodePage == 0) p.CodePage = DefaultCodePage();
    return;
  }
  int64_t bytes = size;
  if (p.MaxBytes > 0 && p.MaxBytes < bytes) bytes = p.MaxBytes;
  // The store's offsets are 32-bit: a larger text cannot be held.
  if (p.Lines && (MemAvail() < bytes || bytes >= INT32_MAX)) {
    os::CloseFile(h);
    ShowMessageBox(LangText(kNoMemoryText).view(), {}, kErrorOK);
    return;
  }
  bool ended = false;
  TReading r(p, ForEditor, Decrypt, bytes);
  if (lineMode) {
    os::CloseFile(h);
    bool opened = false;
    ended = ReadLines(r, tabWidth, opened);
    if (!opened) {
      ReportUnreadable(p.FileName);
      return;
    }
  } else {
    ended = ReadBlocks(r, tabWidth, bytes, h);
    os::CloseFile(h);
  }
  if (r.Stop == TStop::BadCipher) {
    ReportUnreadable(p.FileName);
    return;
  }
  if (r.Stop != TStop::None) {
    if (r.Stop == TStop::NoMemory)
      if (TShellApp* app = Application()) app->OutOfMemory();
    return;
  }
  p.Loaded = 1;
  if (r.Searching && !r.Found) p.Position = -1;
  if (r.Stats) p.CodePage = r.Stats->Guess(ForEditor);
  if (p.CodePage == 0) p.CodePage = DefaultCodePage();
  if (p.Lines && (p.Lines->Count == 0 || ended)) p.Lines->InsertStr("", -1);
}

TStreamList* ReadFileIntoEditor(TEditor& Editor, bool Decrypt, String& FileName) {
  Editor.FileLoaded = 0;
  TLoadTextParams p;
  if (FileExists(FileName.view())) {
    p.Lines = NewLineStore(GetFileSizeOrNeg(FileName));
    p.FileName = FileName;
    p.CodePage = Editor.Converter ? Editor.Converter->CodePage : 0;
    p.LineEnd = Editor.LineEnd;
    p.ExpandTabs = Editor.ExpandTabs;
    p.TabSize = Editor.TabSize;
    LoadTextFile(p, true, Decrypt);
    Editor.FileLoaded = p.Loaded;
  }
  if (!Editor.FileLoaded) {
    FileName.clear();
    if (Editor.Converter) Editor.Converter->CodePage = DefaultCodePage(true);
    FreeAndClear(p.Lines);
    return nullptr;
  }
  FileName = p.FileName;
  if (Editor.Converter) Editor.Converter->CodePage = p.CodePage;
  Editor.LineEnd = p.LineEnd;
  Editor.KeepPassword(Decrypt);
  return p.Lines;
}

int64_t LineToFileOffset(std::string_view FileName, int32_t LineNo, uint8_t TabSize, int32_t LineEnd) {
  TLoadTextParams p;
  p.FileName = FileName;
  p.CodePage = kCpDos;
  p.LineEnd = LineEnd;
  p.Position = -int64_t{LineNo};
  p.ExpandTabs = Bit(EditorDefaults.Options, kExpandTabsBit);
  p.TabSize = TabSize;
  LoadTextFile(p, true, false);
  return p.Loaded ? p.Position : 0;
}

}  // namespace qor

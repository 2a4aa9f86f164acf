// The file viewer as a byte editor: typing over bytes, restoring them,
// the byte operations, length changes in memory and on the disk, and
// writing the buffer back, every write checked.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/streams.h"
#include "core/strings.h"
#include "editor/load.h"
#include "editor/watch.h"
#include "panels/drive.h"
#include "platform/keycodes.h"
#include "platform/osfile.h"
#include "shell/config/config.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/hex/hexviewer.h"
#include "viewers/text/fileviewer.h"
#include "viewers/text/viewerdialogs.h"

namespace qor {

namespace {

// Edits the viewed file's bytes in a buffer and brings the changes to the disk. Typing and byte
// operations go through SetByte, which marks each change in ChangeMap so that RestoreByte can undo
// it, and SaveChanges later writes the buffer through WriteBack. Length changes take one of two
// ways: a file held whole is resized in memory and stays pending, while one seen through a window
// is changed on the disk at once by ChangeOnDisk. That path settles pending edits, closes the
// viewer's stream, works on the file and reopens it. Modified, SizeChanged and TruncateAt carry
// the pending state between these steps.
constexpr int32_t kTextNoMemory = 15, kTextCannotAccess = 43, kTextSaveChanges = 243, kTextReadOnly = 515;
constexpr int32_t kOperandDialog = 124, kSizeDialog = 125, kFillDialog = 126, kInsertDialog = 127,
                  kDeleteDialog = 128;
constexpr uint32_t kAskSaveOptions = 0x10A03;   // Yes, No, Cancel
constexpr uint32_t kRetryOptions = 0x10201;     // Yes (again), Cancel
constexpr uint32_t kReadOnlyOptions = 0x10403;  // OK, Cancel
constexpr int32_t kTextReadAgain = 1057;
constexpr uint32_t kReadAgainOptions = 0x10403;

bool IsLineEndByte(uint8_t C) { return C == '\r' || C == '\n'; }
// A length change in memory may take the file up to this size.
constexpr int64_t kMemoryLimit = int64_t{256} << 20;
// The most that MoveTail and FillRange hold in memory at a time, however long the range is.
constexpr int32_t kChunk = 65536;

uint32_t AskText(int32_t Text, std::string_view Name, uint32_t Options) {
  const std::string name = CutMiddleAnsi(Name, 50);
  return static_cast<uint32_t>(ShowMessageBox(GetString(Text).view(), {std::string_view(name)}, Options));
}

void NoMemory() { ShowMessageBox("\x03" + GetString(kTextNoMemory).str(), {}, kErrorOK); }

// A dialog's number text: decimal or a hexadecimal notation.
template <std::size_t N>
bool FieldValue(const ShortStr<N>& Text, int64_t& Value) {
  // The notation is normalized in a copy, so the dialog's field keeps the text as the user typed
  // it.
  ShortStr<N> t = Text;
  NormalizeHexNotation(t);
  return HexParseNumber(t.view(), Value);
}

// The fill is the typed character's own byte, not a number: the character 0 gives 0x30. An empty
// field gives a zero byte.
uint8_t FillByte(const ShortStr<1>& F) { return F.empty() ? 0 : static_cast<uint8_t>(F[0]); }

}  // namespace

// ---- Change marks and typing --------------------------------------------------------

void TFileViewer::TrackChange(int32_t I, uint8_t Old) {
  // ChangeMap holds two entries for each buffer byte, a flag and the byte before the first change.
  // Offset 3 uses entries 6 and 7 and so needs a map of at least 8; with a shorter one the change
  // goes unmarked.
  if (ChangeMap.size() < 2 * static_cast<std::size_t>(I) + 2) return;
  uint8_t& flag = ChangeMap[2 * static_cast<std::size_t>(I)];
  uint8_t& before = ChangeMap[2 * static_cast<std::size_t>(I) + 1];
  const uint8_t now = Buffer[static_cast<std::size_t>(I)];
  // The first change alone records the old byte. Going from 0x41 to 0x42 sets the flag and keeps
  // 0x41, going on to 0x43 alters nothing here, and coming back to 0x41 drops the flag and lowers
  // the count.
  if (!flag && now != Old) {
    flag = 1;
    before = Old;
    ++ChangedCount;
  } else if (flag && now == before) {
    flag = 0;
    if (--ChangedCount <= 0) {
      ChangedCount = 0;
      // Bit 0 stands for overwritten bytes and goes with the last mark. Bit 1, set by length
      // changes and fills, stays, so those are still pending.
      Modified &= ~1;
    }
  }
}

// Gives the cursor's place as an offset into the buffer, not the file. It fails past the end of
// either, so callers may index Buffer with the result.
bool TFileViewer::CursorByte(int32_t& Offset) const {
  const int64_t off = GetPosition() - BufFilePos;
  if (off < 0 || off >= BufSize || BufFilePos + off >= FileSize) return false;
  Offset = static_cast<int32_t>(off);
  return true;
}

void TFileViewer::SetByte(int32_t Offset, uint8_t Value) {
  uint8_t& b = Buffer[static_cast<std::size_t>(Offset)];
  const uint8_t old = b;
  if (old == Value) return;
  // Modified is set first because TrackChange may clear it again when this value puts back the
  // original byte.
  Modified |= 1;
  b = Value;
  TrackChange(Offset, old);
}

// Block tracking is off during the moves so that stepping on after an edit does not stretch the
// marked block, and is then put back as it was.
void TFileViewer::MoveRightQuietly(int32_t Times) {
  const uint8_t tracking = BlockTracking;
  BlockTracking = 0;
  for (int32_t i = 0; i < Times; ++i) HandleKey(os::kbRight, false);
  BlockTracking = tracking;
}

bool TFileViewer::TypeChar(uint8_t Ch) {
  if (KeyLock || Buffer.empty() || Mode == vmText) return false;
  int32_t at = 0;
  if (!CursorByte(at)) return false;
  if (HexSide == 0 && Mode != vmDisasm) {
    // The byte whose translation is the character typed.
    uint8_t b = Ch;
    // The table maps file bytes to shown characters, so it is searched backwards. The lowest byte
    // that shows as Ch wins, and if none does, Ch itself is stored.
    if (Xlat)
      for (int v = 0; v < 256; ++v)
        if (Xlat->Table[static_cast<std::size_t>(v)] == Ch) {
          b = static_cast<uint8_t>(v);
          break;
        }
    TrackSelection(false);
    SetByte(at, b);
    MoveRightQuietly(1);
    return true;
  }
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  const std::size_t v = kDigits.find(UpCaseChar(static_cast<char>(Ch)));
  if (v == std::string_view::npos) return false;
  const uint8_t old = Buffer[static_cast<std::size_t>(at)];
  // Two columns make one byte, the even one its high digit. Typing A over 0x3F gives 0xAF in the
  // high column and 0x3A in the low one.
  const bool low = (CursorX & 1) != 0;
  const auto value = static_cast<uint8_t>(low ? (old & 0xF0) | v : (old & 0x0F) | (v << 4));
  SetByte(at, value);
  // The last byte has no next one to step to. Going back two columns first lets the step right end
  // on the same byte's high digit: column 5 becomes 3, then 4.
  if (low && BufFilePos + at == FileSize - 1) CursorX -= 2;
  if (Mode == vmDisasm) Relayout();
  MoveRightQuietly(1);
  return true;
}

// Works like a backspace: the byte before the cursor gets its old value, and the cursor then steps
// left. The branches below first place the cursor just past the byte meant. True means the key was
// handled, even when that byte had no mark.
bool TFileViewer::RestoreByte() {
  if (Mode == vmText || !TrackChanges || ChangeMap.empty()) return false;
  const int32_t shift = CursorShift();
  int32_t cur = 0;
  const bool has = CursorByte(cur);
  const bool firstColumn = (CursorX & ((1 << shift) - 1)) == 0;
  if (firstColumn) {
    const int64_t pos = GetPosition();
    // On a changed first or last byte the cursor's own byte is meant, so the cursor goes past it,
    // by two columns on the hex side and one on the text side.
    if (has && (pos == FileSize - 1 || pos == 0) && ChangeMap[2 * static_cast<std::size_t>(cur)])
      CursorX += HexSide + 1;
    else if (Mode == vmDisasm && CursorX == 0 && pos > 0) {
      HandleKey(os::kbUp, false);
      CursorX = 2 * Lines[static_cast<std::size_t>(CursorRow)].Len;
    }
  } else {
    // From the second digit of a byte, one column on is the start of the next, which makes this
    // byte the one before the cursor.
    ++CursorX;
  }
  const int64_t i = GetPosition() - BufFilePos - 1;
  if (i >= 0 && i < BufSize && ChangeMap[2 * static_cast<std::size_t>(i)]) {
    ChangeMap[2 * static_cast<std::size_t>(i)] = 0;
    Buffer[static_cast<std::size_t>(i)] = ChangeMap[2 * static_cast<std::size_t>(i) + 1];
    if (--ChangedCount <= 0) {
      ChangedCount = 0;
      Modified &= ~1;
    }
    if (Mode == vmDisasm) Relayout();
  }
  const uint8_t tracking = BlockTracking;
  BlockTracking = 0;
  HandleKey(os::kbLeft, false);
  BlockTracking = tracking;
  return true;
}

void TFileViewer::OperandDialog() {
  THexOperandRec rec;
  rec.Text = ByteOperandText;
  if (ViewerRunDialog(kOperandDialog, &rec) != cmOK) return;
  ByteOperandText = rec.Text;
  int64_t v = 0;
  // The operand is one byte, so the low eight bits count: 0x1FF becomes 0xFF. Text that does not
  // parse leaves the former operand in force.
  if (HexParseNumber("$" + std::string(rec.Text.view()), v)) ByteOperand = static_cast<uint8_t>(v);
}

void TFileViewer::ByteOperation(uint32_t Command) {
  int32_t at = 0;
  if (Mode == vmText || !CursorByte(at)) return;
  const uint8_t o = Buffer[static_cast<std::size_t>(at)];
  uint8_t n = o;
  switch (Command) {
    case cmViewerAnd: n = o & ByteOperand; break;
    case cmViewerOr: n = o | ByteOperand; break;
    case cmViewerXor: n = o ^ ByteOperand; break;
    case cmViewerSetByte: n = ByteOperand; break;
    case cmViewerNot: n = static_cast<uint8_t>(~o); break;
    case cmViewerNop: n = 0x90; break;
    // Both steps wrap within the byte: 0xFF goes to 0x00 here, and 0x00 to 0xFF below.
    case cmViewerIncrement: n = static_cast<uint8_t>(o + 1); break;
    case cmViewerDecrement: n = static_cast<uint8_t>(o - 1); break;
    default: return;
  }
  SetByte(at, n);
  // This rests on the order of the command numbers: those below cmViewerIncrement step on to the
  // next byte, while the others stay so that they can be repeated on the same one.
  if (Command < cmViewerIncrement) MoveRightQuietly(HexSide ? 2 : 1);
  if (Mode == vmDisasm) Relayout();
}

// ---- Writing back --------------------------------------------------------------------

void TFileViewer::ClearChangeMarks() {
  std::fill(ChangeMap.begin(), ChangeMap.end(), 0);
  ChangedCount = 0;
}

void TFileViewer::ReadBufferAgain() {
  // The bytes as the file holds them now, in place of any edits.
  if (!Stream) return;
  // A file held whole may have another length on the disk by now, so its size is taken anew and
  // the buffers are sized before the load.
  if (WholeFile) {
    int64_t size = 0;
    ReopenStream();
    if (Stream && StreamSize(size)) FileSize = size;
    SizeBuffers();
  }
  ForceReload = 1;
  // The top offset and buffer position are saved before the load, and their sum is the file offset
  // to show again.
  const int32_t top = TopOffset;
  const int64_t at = BufFilePos;
  Modified = 0;
  SizeChanged = 0;
  LoadBufferAt(at + top);
  ClearChangeMarks();
}

// Acts just on a stream the viewer owns and can open by name. Stream is null after a failed open,
// so later code must test it before use.
void TFileViewer::ReopenStream() {
  if (!OwnStream || FileName.empty() || FileName.view() == " ") return;
  if (Stream) FreeObject(Stream);
  Stream = new TViewerFileStream(FileName.view(), stOpenRead, 4096);
  if (Stream->Status != stOk) {
    FreeObject(Stream);
    Stream = nullptr;
  }
}

// Must be called with a live Stream. ATruncateAt of 0 or more also cuts a windowed file at that
// offset; -1 leaves its length alone. With a file held whole, the length comes from SizeChanged
// and TruncateAt instead.
int32_t TFileViewer::WriteBack(int64_t ATruncateAt) {
  // 0 written, 1 failed (worth trying again), 2 refused.
  const std::size_t count = static_cast<std::size_t>(std::max(BufSize, 0));
  if (!OwnStream || !dynamic_cast<TFileStream*>(Stream)) {
    // A caller's stream: written in place.
    Stream->Reset();
    Stream->Seek(BufFilePos);
    Stream->Write(Buffer.data(), count);
    const bool ok = Stream->Status == stOk;
    Stream->Reset();
    return ok ? 0 : 1;
  }
  const std::string name(FileName.view());
  const uint32_t attr = GetFileAttrByName(name);
  const bool readOnly = attr != 0xFFFFFFFFu && (attr & faReadOnly);
  if (readOnly) {
    if (AskText(kTextReadOnly, name, kReadOnlyOptions) != cmOK) return 2;
    if (SetFileAttrByName(attr & ~uint32_t{faReadOnly}, name) != 0) return 1;
  }
  // Puts the read-only attribute back if it was taken off above. The exits below that point go
  // through it or do the same by hand.
  auto restore = [&] {
    if (readOnly) SetFileAttrByName(attr, name);
  };
  if (ViewerDefaults.Options & 0x8000) {
    // The backup is a copy: the file itself stays where it is until the
    // new one is complete.
    const std::string backup = GetPathDir(name).str() + GetNameNoExt(false, name).str() + ".bak";
    if (!CopyToBackup(name, backup)) {
      restore();
      AskText(kTextCannotAccess, backup, kErrorOK);
      return 2;
    }
  }
  if (WholeFile) {
    // The whole file is in memory: a new file takes it and replaces the
    // old one in one step, so the file on the disk is at every moment the
    // old or the new one.
    const int64_t length = SizeChanged ? std::min<int64_t>(TruncateAt, BufSize) : BufSize;
    const bool ok = ReplaceFileContents(
        name, std::string_view(reinterpret_cast<const char*>(Buffer.data()), static_cast<std::size_t>(length)), true);
    if (ok && readOnly) SetFileAttrByName(attr, name);
    if (!ok) restore();
    ReopenStream();
    return ok ? 0 : 1;
  }
  // A window of a larger file: its bytes written over their place.
  TFileStream out(name, stOpen);
  bool ok = out.Status == stOk;
  if (ok) {
    out.Seek(BufFilePos);
    out.Write(Buffer.data(), count);
    if (ATruncateAt >= 0 && out.Status == stOk) {
      out.Seek(ATruncateAt);
      out.Truncate();
    }
    ok = out.Status == stOk;
  }
  out.Done(false);
  restore();
  ReopenStream();
  return ok ? 0 : 1;
}

bool TFileViewer::CopyToBackup(const std::string& Name, const std::string& Backup) {
  TFileStream in(Name, stOpenRead);
  int64_t size = 0;
  bool ok = in.Status == stOk && os::FileSize(in.Handle, size) == 0;
  std::string bytes;
  // The copy passes through memory, so a file above the limit counts as a failed backup, and
  // WriteBack then leaves the file unwritten.
  if (ok && size <= kMemoryLimit) {
    bytes.resize(static_cast<std::size_t>(size));
    in.Read(bytes.data(), bytes.size());
    ok = in.Status == stOk;
  } else {
    ok = false;
  }
  in.Done(false);
  return ok && ReplaceFileContents(Backup, bytes, true);
}

// True tells the caller to stop: the user cancelled, or the write failed and was given up. False
// means go on, because nothing was pending, the edits were written, or the user chose to drop
// them.
bool TFileViewer::SaveChanges(bool Ask, bool Notify, int64_t ATruncateAt, int32_t ErrorStyle) {
  (void)ErrorStyle;
  if (!Stream || Stream->Status != stOk || !Modified) return false;
  const uint32_t answer =
      Ask ? static_cast<uint32_t>(ShowMessageBox(GetString(kTextSaveChanges).view(), {}, kAskSaveOptions)) : cmYes;
  if (answer == cmCancel) return true;
  if (answer != cmYes) {
    // The answer was No, so the edits are replaced by the bytes on the disk before the caller goes
    // on.
    ReadBufferAgain();
    DrawView();
    return false;
  }
  for (;;) {
    const int32_t r = WriteBack(ATruncateAt);
    if (r == 0) break;
    // Nothing is lost: the edits stay in the buffer, pending.
    if (r == 2 || AskText(kTextCannotAccess, FileName.view(), kRetryOptions) != cmYes) return true;
  }
  Modified = 0;
  SizeChanged = 0;
  // The watch list learns of the write without telling this view.
  CheckWatchedFiles(this);
  if (Notify && OwnStream) NotifyDirChanged(GetPathDir(FileName.view()).view());
  return false;
}

// ---- Length changes --------------------------------------------------------------------

bool TFileViewer::InMemory(int64_t NewSize) {
  if (!WholeFile) return false;
  if (NewSize > kMemoryLimit || NewSize > INT32_MAX) {
    NoMemory();
    return false;
  }
  return true;
}

// At is an offset into the buffer, and At + Remove must not pass its end. The whole file has to be
// in memory, since FileSize is set from the buffer's length.
void TFileViewer::ResizeInMemory(int64_t At, int64_t Remove, int64_t Insert, uint8_t Fill) {
  // The bytes from At + Remove move to At + Insert; their change marks
  // move with them, the new bytes start unmarked.
  const auto at = static_cast<std::size_t>(At);
  Buffer.erase(Buffer.begin() + static_cast<std::ptrdiff_t>(at), Buffer.begin() + static_cast<std::ptrdiff_t>(at + Remove));
  Buffer.insert(Buffer.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(Insert), Fill);
  if (!ChangeMap.empty()) {
    ChangeMap.erase(ChangeMap.begin() + static_cast<std::ptrdiff_t>(2 * at),
                    ChangeMap.begin() + static_cast<std::ptrdiff_t>(2 * (at + Remove)));
    ChangeMap.insert(ChangeMap.begin() + static_cast<std::ptrdiff_t>(2 * at), 2 * static_cast<std::size_t>(Insert), 0);
    // Marks on removed bytes went with them, so the count is taken again from the flags at the
    // even entries.
    ChangedCount = 0;
    for (std::size_t i = 0; i < ChangeMap.size(); i += 2) ChangedCount += ChangeMap[i];
  }
  BufSize = static_cast<int32_t>(Buffer.size());
  BufSizeSetting = BufSize;
  FileSize = BufSize;
  // A length change uses bit 1, which undoing single bytes does not clear.
  Modified |= 2;
  if (Remove > Insert) {
    SizeChanged = 1;
    TruncateAt = FileSize;
  }
  if (Indicator) Indicator->SetMaximum(FileSize - 1);
  // The top of the view may lie past the new end after a removal; it is brought back to the last
  // byte, or to 0 in an empty file.
  TopOffset = std::clamp(TopOffset, 0, std::max(BufSize - 1, 0));
  BuildLineIndex();
  Relayout();
}

bool TFileViewer::OpenForWriting(TFileStream*& Out) {
  // The file opened for reading and writing; a read-only one after the
  // question (or silently, as the confirmations say).
  Out = nullptr;
  if (!OwnStream) return false;
  const std::string name(FileName.view());
  const uint32_t attr = GetFileAttrByName(name);
  if (attr != 0xFFFFFFFFu && (attr & faReadOnly)) {
    if ((MiscSetup.ConfirmOptions & 0x400) && AskText(kTextReadOnly, name, kReadOnlyOptions) != cmOK) return false;
    if (SetFileAttrByName(faArchive, name) != 0) {
      AskText(kTextCannotAccess, name, kErrorOK);
      return false;
    }
  }
  // On success the caller owns the stream and must free it; on failure Out is null and the user
  // has been told.
  Out = new TFileStream(name, stOpen);
  if (Out->Status != stOk) {
    FreeAndClear(Out);
    AskText(kTextCannotAccess, name, kErrorOK);
    return false;
  }
  return true;
}

bool TFileViewer::MoveTail(TFileStream& F, int64_t From, int64_t To, int64_t Count, int64_t& Reached) {
  // Count bytes from From to To, in chunks, from the end when they move
  // up so that no byte is overwritten before it has moved; each read and
  // write is checked, and Reached tells how far the file is intact.
  std::vector<uint8_t> chunk(static_cast<std::size_t>(std::min<int64_t>(kChunk, std::max<int64_t>(Count, 1))));
  int64_t done = 0;
  while (done < Count) {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(chunk.size()), Count - done);
    // Moving 150000 bytes up takes offsets 84464, 18928 and 0 in turn, the last chunk being 18928
    // bytes. Moving down starts at 0 and goes forward.
    const int64_t off = To > From ? Count - done - n : done;
    F.Seek(From + off);
    F.Read(chunk.data(), static_cast<std::size_t>(n));
    if (F.Status != stOk) break;
    F.Seek(To + off);
    F.Write(chunk.data(), static_cast<std::size_t>(n));
    if (F.Status != stOk) break;
    done += n;
  }
  // Moving up, this is where the part already moved begins; moving down, where it ends. Of 150000
  // bytes going up to 1000, one chunk done gives 85464.
  Reached = To > From ? To + Count - done : To + done;
  return done == Count;
}

bool TFileViewer::FillRange(TFileStream& F, int64_t Pos, int64_t Count, uint8_t Value, int64_t& Reached) {
  std::vector<uint8_t> chunk(static_cast<std::size_t>(std::min<int64_t>(kChunk, std::max<int64_t>(Count, 1))), Value);
  int64_t done = 0;
  F.Seek(Pos);
  while (done < Count && F.Status == stOk) {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(chunk.size()), Count - done);
    F.Write(chunk.data(), static_cast<std::size_t>(n));
    // Just chunks written in full are counted, so Reached stops before one that failed.
    if (F.Status == stOk) done += n;
  }
  Reached = Pos + done;
  return done == Count;
}

// Replaces Remove bytes at Pos with Insert bytes, taken from Data or, if that is null, all equal
// to Fill. Equal counts overwrite in place without moving the tail. Data must hold Insert bytes
// and stay valid through the call.
bool TFileViewer::ChangeOnDisk(int64_t Pos, int64_t Remove, int64_t Insert, const uint8_t* Data, uint8_t Fill) {
  // The file changed in place: pending overwrites first, then the tail
  // moved, the new bytes written and the length set, each step checked.
  if (SaveChanges(true, false, -1, 1)) return false;
  TFileStream* f = nullptr;
  // SaveChanges needs the stream, so it is freed after that and before the file is opened for
  // writing. A caller's stream is left alone, and OpenForWriting then refuses the change.
  if (Stream && OwnStream) FreeAndClear(Stream);
  if (!OpenForWriting(f)) {
    ReopenStream();
    return false;
  }
  int64_t size = 0;
  bool ok = os::FileSize(f->Handle, size) == 0;
  int64_t reached = Pos;
  const int64_t tail = ok ? std::max<int64_t>(size - Pos - Remove, 0) : 0;
  if (ok && Insert > Remove) {
    // Room first, then the tail up from the end, then the new bytes.
    f->Seek(size + Insert - Remove);
    f->Truncate();
    ok = f->Status == stOk && MoveTail(*f, Pos + Remove, Pos + Insert, tail, reached);
    if (ok) reached = Pos;
  } else if (ok && Remove > Insert) {
    // Removing 50 bytes at 100 from 1000 moves 850 bytes from 150 to 100 and cuts the file at 950.
    // The cut comes last, as the tail is still being read until then.
    ok = MoveTail(*f, Pos + Remove, Pos + Insert, tail, reached);
    if (ok) {
      f->Seek(Pos + Insert + tail);
      f->Truncate();
      ok = f->Status == stOk;
    }
    if (ok) reached = Pos;
  }
  if (ok && Insert > 0) {
    if (Data) {
      f->Seek(Pos);
      f->Write(Data, static_cast<std::size_t>(Insert));
      ok = f->Status == stOk;
      reached = ok ? Pos + Insert : Pos;
    } else {
      ok = FillRange(*f, Pos, Insert, Fill, reached);
    }
  }
  FreeObject(f);
  if (!ok) {
    // The file before the place reached is intact; say where it stopped.
    const std::string where = std::string(FileName.view()) + " @ " + std::to_string(reached);
    AskText(kTextCannotAccess, where, kErrorOK);
  }
  NotifyDirChanged(GetPathDir(FileName.view()).view());
  // Done after a failure too, so that the view shows what the disk really holds.
  Reopen();
  return ok;
}

void TFileViewer::Reopen() {
  // The file read again as it now is, at the same place and mode.
  const int64_t pos = GetPosition();
  const int32_t mode = Mode;
  // A copy is held so that the name passed on stays valid even if OpenFile changes FileName.
  const String name = FileName;
  Modified = 0;
  OpenFile(name.view());
  Mode = mode;
  ComputeBytesPerLine();
  Relayout();
  // The position comes last, once the mode and the bytes per line it is shown with are back.
  SetPosition(pos);
}

void TFileViewer::Reread() {
  if (!(ViewerDefaults.Options & 0x400) && !Modified) return;
  if ((MiscSetup.ConfirmOptions & 0x200) &&
      ShowMessageBox(GetString(kTextReadAgain).view(), {}, kReadAgainOptions) == cmCancel)
    return;
  if (Embedded || !Owner) {
    const String name = FileName;
    OpenFile(name.view());
    DrawView();
    return;
  }
  // Pending edits are offered first when the confirmations ask for it;
  // otherwise the file as the disk now holds it.
  if ((MiscSetup.ConfirmOptions & 0x1000) && SaveChanges(true, false, -1, 1)) return;
  Modified = 0;
  Reopen();
  DrawView();
}

int32_t TFileViewer::FileOffsetToLine(int64_t Offset) const {
  TLoadTextParams p;
  p.FileName = FileName;
  p.CodePage = kCpDos;
  p.LineEnd = LineEndMode;
  p.Position = Offset;
  p.TabSize = static_cast<uint8_t>(TabSize);
  LoadTextFile(p, false, false);
  return p.Loaded && p.Position >= 0 ? static_cast<int32_t>(std::min<int64_t>(p.Position, INT32_MAX)) : 0;
}

void TFileViewer::EditInEditor() {
  // The editor opens the file by name, so pending edits have to be settled before it is started.
  if (SaveChanges(true, true, -1, 0) || FileName.empty()) return;
  DetachArcTempFile(ArcTemp, true);
  // The line shown: the top one in text mode, else the line of the cursor.
  int32_t off = TopOffset;
  if (Mode != vmText && FileSize > 0) {
    // The cursor's offset is walked back to just after the nearest line end, or to the buffer's
    // start. The upper clamp keeps the byte before it inside the buffer.
    off = static_cast<int32_t>(std::clamp<int64_t>(GetPosition() - BufFilePos, 0, BufSize));
    while (off > 0 && !IsLineEndByte(Buffer[static_cast<std::size_t>(off - 1)])) --off;
  }
  const int32_t line = FileOffsetToLine(BufFilePos + off);
  const String name = FileName;
  TView* window = Owner;
  EditFile(false, name.view(), 0);
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmViewerEditorLine;
  e.Message.InfoLong = line;
  if (Framework.Application) Framework.Application->PutEvent(e);
  // Closing comes last, after the name, line and window have been used, because this view belongs
  // to the window being closed.
  if (dynamic_cast<TViewerWindow*>(window)) Message(window, evCommand, cmClose, nullptr);
}

void TFileViewer::InsertKey() {
  if (Mode == vmText || !Stream) return;
  const int64_t pos = std::min(GetPosition(), FileSize);
  if (!WholeFile) {
    ChangeOnDisk(pos, 0, 1, nullptr, 0);
    return;
  }
  if (!InMemory(FileSize + 1)) return;
  // Drops an older cut mark. If a deletion left TruncateAt at 90 and five bytes were then
  // inserted, WriteBack would otherwise write 90 of the 95.
  SizeChanged = 0;
  ResizeInMemory(pos - BufFilePos, 0, 1, 0);
}

void TFileViewer::DeleteKey() {
  if (Mode == vmText || !Stream || FileSize == 0) return;
  int64_t lo = GetPosition(), hi = lo + 1;
  const bool block = BlockShown != 0;
  if (block) {
    lo = std::clamp<int64_t>(std::min(BlockStart, BlockEnd), 0, FileSize);
    hi = std::clamp<int64_t>(std::max(BlockStart, BlockEnd), 0, FileSize);
    if (hi <= lo) return;
  }
  if (!WholeFile) {
    // The file has been reopened at the old position, so after a removed block the cursor is set
    // to where the block began.
    if (ChangeOnDisk(lo, hi - lo, 0, nullptr, 0) && block) SetPosition(lo);
    return;
  }
  ResizeInMemory(lo, hi - lo, 0, 0);
  if (block) {
    BlockShown = 0;
    // Deleting the last byte leaves the cursor past the end, so it goes back to the new last byte.
    SetPosition(lo);
  } else if (GetPosition() >= FileSize && FileSize > 0) {
    SetPosition(FileSize - 1);
  }
}

void TFileViewer::InsertBytes() {
  if (!Stream || ViewerRunDialog(kInsertDialog, &InsertData) != cmOK) return;
  int64_t p = 0, n = 0;
  if (!FieldValue(InsertData.Position, p) || !FieldValue(InsertData.Count, n) || n <= 0 || p < 0) return;
  // A position past the end becomes an append and leaves no gap.
  p = std::min(p, FileSize);
  const uint8_t fill = FillByte(InsertData.Fill);
  if (!WholeFile) {
    ChangeOnDisk(p, 0, n, nullptr, fill);
    return;
  }
  if (!InMemory(FileSize + n)) return;
  SizeChanged = 0;
  ResizeInMemory(p, 0, n, fill);
}

void TFileViewer::DeleteBytes() {
  if (!Stream || FileSize == 0 || ViewerRunDialog(kDeleteDialog, &DeleteData) != cmOK) return;
  int64_t p = 0, n = 0;
  if (!FieldValue(DeleteData.Position, p) || !FieldValue(DeleteData.Count, n) || p < 0 || p >= FileSize || n <= 0) return;
  // The count stops at the end of the file: 50 bytes from 90 in a file of 100 removes 10.
  n = std::min(n, FileSize - p);
  if (!WholeFile) {
    ChangeOnDisk(p, n, 0, nullptr, 0);
    return;
  }
  ResizeInMemory(p, n, 0, 0);
  TruncateAt = p + (FileSize - p);
}

void TFileViewer::FillBytes() {
  if (!Stream || FileSize == 0 || ViewerRunDialog(kFillDialog, &FillData) != cmOK) return;
  int64_t f = 0, t = 0;
  // The end is exclusive, so 10 to 20 fills the ten bytes 10 to 19, and an empty or reversed range
  // does nothing.
  if (!FieldValue(FillData.From, f) || !FieldValue(FillData.To, t) || f < 0 || f >= FileSize || f >= t) return;
  t = std::min(t, FileSize);
  const uint8_t fill = FillByte(FillData.Fill);
  if (!WholeFile) {
    ChangeOnDisk(f, t - f, t - f, nullptr, fill);
    return;
  }
  std::fill(Buffer.begin() + f, Buffer.begin() + t, fill);
  // The fill bypasses TrackChange and leaves no marks, so it sets bit 1, which undoing typed bytes
  // cannot clear.
  Modified |= 2;
  Relayout();
}

void TFileViewer::SetFileSize() {
  if (!Stream || ViewerRunDialog(kSizeDialog, &SizeData) != cmOK) return;
  int64_t s = 0;
  if (!FieldValue(SizeData.Size, s)) return;
  const std::string_view t = SizeData.Size.view();
  const std::size_t first = t.find_first_not_of(' ');
  // A leading sign makes the value relative to the present size: -200 in a file of 1000 gives 800,
  // while a plain 200 means 200.
  if (first != std::string_view::npos && (t[first] == '+' || t[first] == '-')) s += FileSize;
  if (s < 0 || s == FileSize) return;  // a size below 0 is refused
  const uint8_t fill = FillByte(SizeData.Fill);
  const int64_t old = FileSize;
  // A size above the memory limit is set on the disk even for a file now held whole, since the
  // buffer may not grow that far.
  if (!WholeFile || s > kMemoryLimit) {
    if (s > old)
      ChangeOnDisk(old, 0, s - old, nullptr, fill);
    else
      ChangeOnDisk(s, old - s, 0, nullptr, 0);
    return;
  }
  if (s > old)
    ResizeInMemory(old, 0, s - old, fill);
  else
    ResizeInMemory(s, old - s, 0, 0);
  // Set after the resize for growth as well. TruncateAt then equals the buffer's length, so
  // WriteBack still writes all of it.
  SizeChanged = 1;
  TruncateAt = s;
}

}  // namespace qor

// The hex viewer's operations on the file itself: appending, inserting
// and deleting bytes, truncating, filling the block, inserting another
// file, and copying between the block and another file. The tail of the
// file moves in place through a 64 KB buffer; every read and write is
// checked, and a failure stops the move there, says where, and the file
// is opened again as it now is.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/hex/hexviewer.h"

namespace qor {

namespace {

constexpr int32_t kTooLargeText = 1089;
constexpr int32_t kNotANumberText = 1090;
constexpr int32_t kTruncateText = 1091;
constexpr int32_t kCannotOpenText = 1092;
constexpr int32_t kFileErrorText = 43;
constexpr int32_t kDiskFullText = 852;

// The block's start, end and length as the dialogs show them.
struct TBlockTexts {
  // Into hands out the addresses of these strings, so the object must live as long as a slot
  // refers to it. HandleFileCommand keeps one for the whole command and empties the slots of the
  // lasting records after the dialog.
  String Start, End, Length;
  // E is exclusive: a block from 0x10 to 0x20 has length 0x10.
  TBlockTexts(int64_t S, int64_t E) : Start(HexComp(S)), End(HexComp(E)), Length(HexComp(E - S)) {}
  void Into(ParamSlot& S, ParamSlot& E, ParamSlot& L) const {
    S = ParamSlot::Text(&Start);
    E = ParamSlot::Text(&End);
    L = ParamSlot::Text(&Length);
  }
};

// The file's own size (a stream tells no more than 2 GiB).
int64_t SizeOf(TBufFileStream& S) {
  // A failed query gives 0, which the callers treat like a file with nothing at the wanted offset.
  int64_t size = 0;
  return os::FileSize(S.Handle, size) == 0 ? size : 0;
}

// Takes numbers from 0 up and reports anything else itself, so a caller just leaves when it gets
// false.
bool ReadNumber(std::string_view Text, int64_t& Value) {
  if (HexParseNumber(Text, Value) && Value >= 0) return true;
  HexErrorBox(kNotANumberText);
  return false;
}

}  // namespace

// Reads exactly Count bytes or reports failure. The Reset before the seek keeps an earlier error
// from spoiling this read, and the one after a failure keeps this error from spoiling the next
// call.
bool THexViewer::ReadAt(int64_t Pos, int32_t Count, uint8_t* Buf) {
  if (!Stream) return false;
  Stream->Reset();
  Stream->Seek(Pos);
  Stream->Read(Buf, static_cast<std::size_t>(Count));
  if (Stream->Status == stOk) return true;
  Stream->Reset();
  return false;
}

// Reports the position reached and opens the file again, since its length and contents may have
// changed halfway. Stream is replaced here and there may be none afterwards, so callers must stop
// their work on the file at once.
void THexViewer::MoveFailed(int64_t Reached) {
  ShowMessageBox(GetString(kFileErrorText).str() + "\r\x03" + HexComp(Reached).str(),
                 {std::string_view(CutMiddleAnsi(FileName.view(), 50))}, kErrorOK);
  // The file as it now is.
  FreeAndClear(Stream);
  // If the file cannot be opened again, the sizes go to 0 so that no old length is used.
  if (!OpenFile()) {
    FileSize = 0;
    BufSize = 0;
    return;
  }
  FileSize = StreamSize();
}

// Refuses when the drive is known to have too little space. A name without a drive letter or a
// failed query counts as enough, and the checked writes then find out.
bool THexViewer::RoomFor(int64_t Count) {
  const std::string_view name = FileName.view();
  if (name.size() < 2 || name[1] != ':') return true;
  // Clearing bit 0x20 makes the letter upper case, so both 'c' and 'C' give drive 3.
  const int drive = (name[0] & ~0x20) - 'A' + 1;
  os::FsAllocation a;
  if (os::QueryFsAllocation(drive, a) != 0) return true;
  const uint64_t unit = uint64_t{a.SectorsPerUnit} * a.BytesPerSector;
  // Tests by division because the product could overflow. Free space beyond the range of int64_t
  // is enough for any Count, and a unit of 0 would make the division fail.
  if (unit == 0 || a.UnitsAvail > static_cast<uint64_t>(INT64_MAX) / unit) return true;
  if (static_cast<int64_t>(a.UnitsAvail * unit) >= Count) return true;
  std::string text = GetString(kDiskFullText).str();
  if (const std::size_t p = text.find('%'); p != std::string::npos) text[p] = name[0];
  ShowMessageBox("\x03" + text, {}, kErrorOK);
  return false;
}

// Opens a gap of Count bytes at From, with the old bytes still in it until the caller writes
// there. A false result means that the tail is partly moved and the gap must not be filled.
bool THexViewer::MoveTailUp(int64_t From, int64_t Count) {
  const int64_t size = StreamSize();
  std::vector<uint8_t> piece(kHexBufferSize);
  // From the end backwards: the short piece nearest the end first.
  int64_t end = size;
  // Source and target overlap when Count is smaller than the tail, so copying from the front would
  // overwrite bytes not yet read. With a 65536-byte buffer and a tail of 140000, the pieces are
  // 8928, 65536 and 65536; after the first one the rest is a whole number of buffers.
  while (end > From) {
    const int64_t rest = (end - From) % kHexBufferSize;
    const auto n = static_cast<int32_t>(rest ? rest : kHexBufferSize);
    const int64_t at = end - n;
    if (!ReadAt(at, n, piece.data()) || !WriteAt(at + Count, n, piece.data())) {
      MoveFailed(at);
      return false;
    }
    end = at;
  }
  return true;
}

// Moves the tail down over the deleted bytes and then cuts the file. With size 100, Pos 20 and
// Count 30, the bytes 50 to 99 go to 20 to 69 and the file ends at 70.
bool THexViewer::DeleteBytes(int64_t Pos, int64_t Count) {
  const int64_t size = StreamSize();
  const int64_t tail = size - Pos - Count;
  std::vector<uint8_t> piece(kHexBufferSize);
  int64_t d = Pos;
  // Goes from the front, since each target lies below its source and so overwrites just bytes
  // already copied or deleted.
  for (int64_t left = tail; left > 0;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(left, kHexBufferSize));
    if (!ReadAt(d + Count, n, piece.data()) || !WriteAt(d, n, piece.data())) {
      MoveFailed(d);
      // Leaves before the file is cut, so the part of the tail not yet moved is still at its old
      // place.
      return false;
    }
    d += n;
    left -= n;
  }
  Stream->Reset();
  Stream->Seek(tail > 0 ? Pos + tail : Pos);
  Stream->Truncate();
  // The flush comes before the status is tested, so that an error in writing out buffered data is
  // noticed too.
  Stream->Flush();
  if (Stream->Status != stOk) {
    MoveFailed(d);
    return false;
  }
  return true;
}

// Overwrites Count bytes from Pos. At the end of the file this makes it longer, which is how
// appending works.
bool THexViewer::FillAt(int64_t Pos, int64_t Count, uint8_t Byte) {
  std::vector<uint8_t> piece(kHexBufferSize, Byte);
  for (int64_t done = 0; done < Count;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(Count - done, kHexBufferSize));
    if (!WriteAt(Pos + done, n, piece.data())) {
      MoveFailed(Pos + done);
      return false;
    }
    done += n;
  }
  return true;
}

// Brings the window in line with the file's new length. The order matters: the size decides the
// window's position, FillBuffer then sets BufSize, TopOffset is limited by that, and Relayout
// needs all of them.
void THexViewer::AfterFileChange() {
  if (Stream) FileSize = StreamSize();
  if (BufFilePos >= FileSize) BufFilePos = std::max<int64_t>(FileSize - kHexSlide, 0);
  FillBuffer();
  TopOffset = std::min(TopOffset, BufSize);
  Relayout();
}

// Returns false just for commands that are not its own; a refused or cancelled one still counts as
// handled. The path is: check the state, save pending patches, ask by dialog, change the file, and
// refresh the view through AfterFileChange.
bool THexViewer::HandleFileCommand(uint32_t Command) {
  switch (Command) {
    case cmHexAppend:
    case cmHexInsert:
    case cmHexDelete:
    case cmHexDeleteBlock:
    case cmHexTruncate:
    case cmHexInsertFile:
    case cmHexFillChanges:
    case cmHexFillDirect:
    case cmHexReadBlock:
    case cmHexWriteBlock:
      break;
    default:
      return false;
  }
  const bool block = BlockState != 0 && BlockEnd > BlockStart;
  const bool needsEdit = Command != cmHexReadBlock && Command != cmHexWriteBlock;
  // Reading and writing a block work without edit mode, but a file opened read-only allows just
  // cmHexWriteBlock.
  if ((needsEdit && !EditMode) || (OpenedReadOnly && Command != cmHexWriteBlock)) return true;
  if ((Command == cmHexDeleteBlock || Command == cmHexFillChanges || Command == cmHexFillDirect ||
       Command == cmHexReadBlock || Command == cmHexWriteBlock) &&
      !block)
    return true;
  // Pending patches go first, except for truncating and filling as changes.
  if (Command != cmHexTruncate && Command != cmHexFillChanges && HasPatches()) {
    // Patches are kept by file position, so moving bytes would leave them at the wrong ones. A
    // true result from SaveChanges ends the command before anything is moved.
    if (SaveChanges(true)) return true;
    FillBuffer();
  }
  const int64_t cursor = CursorFilePos();
  const TBlockTexts texts(BlockStart, BlockEnd);
  switch (Command) {
    case cmHexAppend:
    case cmHexInsert: {
      if (HexRunDialog(Command == cmHexAppend ? kHexAppendDialog : kHexInsertDialog, &HexCountFillRec) ==
          cmCancel)
        return true;
      int64_t count = 0;
      // A count of 0 ends the command silently; a wrong number has already been reported by
      // ReadNumber.
      if (!ReadNumber(HexCountFillRec.Count.view(), count) || count == 0) return true;
      // The first test keeps the new file size within int64_t, which the positions in MoveTailUp
      // depend on.
      if (count > INT64_MAX - FileSize || !RoomFor(count)) return true;
      if (Command == cmHexAppend) {
        FillAt(StreamSize(), count, HexCountFillRec.Fill);
      } else {
        const int64_t p = std::min(cursor, FileSize);
        // The gap is filled only after the whole tail has moved, as the fill would otherwise
        // destroy bytes with no copy yet.
        if (MoveTailUp(p, count)) FillAt(p, count, HexCountFillRec.Fill);
      }
      break;
    }
    case cmHexDelete: {
      if (HexRunDialog(kHexDeleteDialog, &HexDeleteCountRec) == cmCancel) return true;
      int64_t count = 0;
      if (!ReadNumber(HexDeleteCountRec.Count.view(), count) || count == 0) return true;
      // The count is cut at the end of the file: at position 90 of 100, a count of 50 deletes 10.
      DeleteBytes(cursor, std::min(count, FileSize - cursor));
      break;
    }
    case cmHexDeleteBlock: {
      THexBlockRec rec;
      texts.Into(rec.Start, rec.End, rec.Length);
      if (HexRunDialog(kHexDeleteBlockDialog, &rec) == cmCancel) return true;
      // After a success the block's bytes are gone and its marking with them. After a failure it
      // stays.
      if (DeleteBytes(BlockStart, BlockEnd - BlockStart)) BlockState = 0;
      break;
    }
    case cmHexTruncate: {
      if (HexBox(kTruncateText, {}, kConfirmYesNo) != static_cast<uint32_t>(kCmYes)) return true;
      Stream->Reset();
      // The byte under the cursor is the first one to go.
      Stream->Seek(cursor);
      Stream->Truncate();
      Stream->Flush();
      if (Stream->Status != stOk) {
        MoveFailed(cursor);
        break;
      }
      FileSize = StreamSize();
      // Patches behind the new end have no byte left to change. The loop runs backwards because
      // AtFree closes the gap and would make a forward loop skip the next patch.
      for (int32_t i = Patches->Count; i-- > 0;)
        if (Patches->PatchAt(i)->Pos >= FileSize) Patches->AtFree(i);
      break;
    }
    case cmHexInsertFile: {
      if (HexRunDialog(kHexInsertFileDialog, &HexInsertFileRec) == cmCancel) return true;
      int64_t offset = 0, count = 0;
      if (!ReadNumber(HexInsertFileRec.Offset.view(), offset) || !ReadNumber(HexInsertFileRec.Count.view(), count))
        return true;
      Local<TBufFileStream> other(HexInsertFileRec.FileName.view(), stOpenRead, 4096);
      if (other.Status != stOk) {
        HexErrorBox(kCannotOpenText);
        return true;
      }
      const int64_t size = SizeOf(other);
      if (offset >= size) return true;
      // A count larger than what follows Offset is cut to it, so the gap made next is exactly as
      // long as the data to copy.
      const int64_t n = std::min(count, size - offset);
      if (n <= 0 || !RoomFor(n) || !MoveTailUp(cursor, n)) break;
      std::vector<uint8_t> piece(kHexBufferSize);
      for (int64_t done = 0; done < n;) {
        const auto k = static_cast<int32_t>(std::min<int64_t>(n - done, kHexBufferSize));
        other.Seek(offset + done);
        other.Read(piece.data(), static_cast<std::size_t>(k));
        if (other.Status != stOk || !WriteAt(cursor + done, k, piece.data())) {
          MoveFailed(cursor + done);
          // Leaves just the copying loop; the view is still refreshed below.
          break;
        }
        done += k;
      }
      break;
    }
    case cmHexFillChanges:
    case cmHexFillDirect: {
      const int64_t length = BlockEnd - BlockStart;
      // A fill as changes reads the block in one go and records changes byte by byte, so it is
      // limited to one buffer.
      if (Command == cmHexFillChanges && length > kHexBufferSize) {
        HexErrorBox(kTooLargeText);
        return true;
      }
      texts.Into(HexFillRec.Start, HexFillRec.End, HexFillRec.Length);
      const uint32_t ended =
          HexRunDialog(Command == cmHexFillChanges ? kHexFillChangesDialog : kHexFillDirectDialog, &HexFillRec);
      // The record outlives texts, so its slots are emptied before they could point to destroyed
      // strings.
      HexFillRec.Start = HexFillRec.End = HexFillRec.Length = ParamSlot();
      if (ended == cmCancel) return true;
      const std::string_view pattern = HexFillRec.Pattern.view();
      // An empty pattern would lead to a division by zero in both branches below.
      if (pattern.empty()) return true;
      if (Command == cmHexFillChanges) {
        std::vector<uint8_t> present(static_cast<std::size_t>(length));
        const int32_t n = ReadBlock(BlockStart, static_cast<int32_t>(length), present.data());
        // Changes just the bytes that were really read. The pattern repeats by index: with "abc",
        // byte 4 becomes 'b'.
        for (int32_t i = 0; i < std::min<int64_t>(length, n); ++i)
          ChangeFileByte(BlockStart + i, present[static_cast<std::size_t>(i)],
                         static_cast<uint8_t>(pattern[static_cast<std::size_t>(i) % pattern.size()]));
      } else {
        // Whole repetitions of the pattern, a piece at a time, the last cut.
        const std::size_t per = (kHexBufferSize / pattern.size()) * pattern.size();
        // The piece holds a whole number of patterns, so each write starts at the pattern's first
        // byte and no seam shows. Three characters and a 65536-byte buffer give 65535.
        std::vector<uint8_t> piece(per);
        for (std::size_t i = 0; i < per; ++i) piece[i] = static_cast<uint8_t>(pattern[i % pattern.size()]);
        for (int64_t done = 0; done < length;) {
          const auto k = static_cast<int32_t>(std::min<int64_t>(length - done, static_cast<int64_t>(per)));
          if (!WriteAt(BlockStart + done, k, piece.data())) {
            MoveFailed(BlockStart + done);
            break;
          }
          done += k;
        }
      }
      break;
    }
    case cmHexReadBlock:
    case cmHexWriteBlock: {
      texts.Into(HexBlockFileRec.Start, HexBlockFileRec.End, HexBlockFileRec.Length);
      const uint32_t ended = HexRunDialog(Command == cmHexReadBlock ? kHexReadBlockDialog : kHexWriteBlockDialog,
                                                &HexBlockFileRec);
      HexBlockFileRec.Start = HexBlockFileRec.End = HexBlockFileRec.Length = ParamSlot();
      if (ended == cmCancel) return true;
      int64_t offset = 0;
      if (!ReadNumber(HexBlockFileRec.Offset.view(), offset)) return true;
      const std::string_view name = HexBlockFileRec.FileName.view();
      std::vector<uint8_t> piece(kHexBufferSize);
      if (Command == cmHexReadBlock) {
        Local<TBufFileStream> other(name, stOpenRead, 4096);
        if (other.Status != stOk) {
          HexErrorBox(kCannotOpenText);
          return true;
        }
        const int64_t size = SizeOf(other);
        if (offset >= size) return true;
        // The smaller of the two lengths counts: a short file leaves the rest of the block as it
        // was, and a long one does not write past it.
        const int64_t n = std::min(size - offset, BlockEnd - BlockStart);
        for (int64_t done = 0; done < n;) {
          const auto k = static_cast<int32_t>(std::min<int64_t>(n - done, kHexBufferSize));
          other.Seek(offset + done);
          other.Read(piece.data(), static_cast<std::size_t>(k));
          if (other.Status != stOk || !WriteAt(BlockStart + done, k, piece.data())) {
            MoveFailed(BlockStart + done);
            break;
          }
          done += k;
        }
      } else {
        // An existing file is written into at Offset; a new one is made
        // and never takes the place of one that appeared meanwhile.
        TBufFileStream* out = new TBufFileStream(name, stOpen, 4096);
        if (out->Status != stOk) {
          // Sets out back to null, which the test below reads as "neither opened nor created". An
          // existing file that cannot be opened therefore ends in the error box and is not
          // replaced.
          FreeAndClear(out);
          os::FileHandle h = os::kNoHandle;
          if (!FileExists(name) && os::CreateNewFile(name, h) == 0) out = new TBufFileStream(h, 4096);
        }
        if (!out) {
          HexErrorBox(kCannotOpenText);
          return true;
        }
        bool ok = true;
        for (int64_t done = 0; ok && done < BlockEnd - BlockStart;) {
          const auto k = static_cast<int32_t>(std::min<int64_t>(BlockEnd - BlockStart - done, kHexBufferSize));
          const int32_t got = ReadBlock(BlockStart + done, k, piece.data());
          out->Seek(offset + done);
          out->Write(piece.data(), static_cast<std::size_t>(got));
          // A short read from the block also counts as a failure, although the bytes it did get
          // have been written.
          ok = out->Status == stOk && got == k;
          done += k;
        }
        // Bytes still in the stream's buffer may fail to be written, so the final test comes after
        // the flush.
        out->Flush();
        if (out->Status != stOk || !ok) HexFileErrorBox(name);
        FreeObject(out);
        // Returns without AfterFileChange, since the viewer's own window was not changed by
        // writing the block out.
        return true;
      }
      break;
    }
    default:
      break;
  }
  // Runs after failures as well, because MoveFailed may have reopened the file with another size.
  AfterFileChange();
  return true;
}

}  // namespace qor

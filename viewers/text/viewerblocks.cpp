// The file viewer's block as data: onto the clipboard and back, into a
// file and from one, and a copy of the whole file under another name.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"
#include "panels/clipboard.h"
#include "panels/drive.h"
#include "platform/osfile.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/exereport.h"
#include "viewers/text/fileviewer.h"

namespace qor {

namespace {

// Moves a run of bytes between the viewer and the clipboard or another file, and copies the whole
// viewed file to another name. Bytes leaving as a block are gathered by GetBlockData, which joins
// the buffer, edits included, with what it reads from the stream. Bytes arriving go through
// ResizeInMemory when pasted into a file held whole, and otherwise through ChangeOnDisk, which
// writes at once. WriteCopy reads the stream and not the buffer, so WriteCopyCommand settles
// pending edits before calling it. The executable report works on the same buffer through a small
// host object.
constexpr int32_t kTextSaveAs = 40, kTextSaveAsLabel = 41, kTextCannotCreate = 189, kTextFileName = 270,
                  kTextWriteBlock = 352, kTextReadBlock = 368, kTextReadBlockLabel = 369, kTextExists = 514,
                  kTextTranslate = 862;
constexpr uint32_t kExistsOptions = 0x12600;  // Yes (overwrite), OK (append), Cancel
constexpr uint32_t kTranslateOptions = 0xA03;
constexpr uint8_t kHistoryCopy = 115, kHistoryBlock = 116;
// 256 MiB, or 268435456 bytes. Blocks are built whole in memory, and a length within this limit
// also fits the int32_t that CopyBlock hands to InsertBuf.
constexpr int64_t kMaxBlock = int64_t{256} << 20;

void CannotCreate(std::string_view Name) {
  std::string text = GetString(kTextCannotCreate).str();
  if (!text.empty() && text.back() != ' ') text += ' ';
  ShowMessageBox(text + CutMiddleAnsi(Name, 40), {}, kErrorOK);
}

String AskFileName(std::string_view Mask, int32_t Title, int32_t Label, uint32_t Options, uint8_t History) {
  return CoreSeams.Ui.ExecFileDialog(Mask, GetString(Title).view(), GetString(Label).view(), Options, History);
}

// The report's side in the file viewer: the header read into the buffer
// (moved there), edits made as the viewer's own, the level remembered.
class TViewerReportHost : public viewers::TExeReportHost {
 public:
  // The position is taken when the host is built, so ReturnToStart goes back there however far
  // MoveTo has gone since. The host keeps a reference, so the viewer must outlive it.
  explicit TViewerReportHost(TFileViewer& V) : V_(V), Start_(V.GetPosition()) {}
  int64_t FileSize() override { return V_.FileSize; }
  // The span points into the viewer's own buffer, so another load or a resize can leave it stale.
  // It ends with the buffer or after 65536 bytes: with 100000 bytes buffered from 0, offset 60000
  // gives 40000 bytes and offset 10000 gives 65536. It is empty if the offset is still outside
  // after the load.
  std::span<uint8_t> HeaderBytes(int64_t Offset) override {
    if (Offset < V_.BufFilePos || Offset >= V_.BufFilePos + V_.BufSize) V_.LoadBufferAt(Offset);
    const int64_t at = Offset - V_.BufFilePos;
    if (at < 0 || at >= V_.BufSize) return {};
    const auto n = static_cast<std::size_t>(std::min<int64_t>(V_.BufSize - at, 65536));
    return std::span<uint8_t>(V_.Buffer.data() + at, n);
  }
  TStream& FileStream() override { return *V_.Stream; }
  void MoveTo(int64_t Offset) override { V_.SetPosition(Offset); }
  void ReturnToStart() override { V_.SetPosition(Start_); }
  void HeaderEdited(const std::vector<viewers::TExeByteChange>& Changes) override {
    for (const viewers::TExeByteChange& c : Changes) {
      const int64_t at = c.Offset - V_.BufFilePos;
      if (at < 0 || at >= V_.BufSize) continue;
      // The bit is set before TrackChange, which may clear it again when the last marked change
      // has been undone. The buffer must already hold the new byte, since TrackChange compares it
      // with the old one.
      V_.Modified |= 1;
      V_.TrackChange(static_cast<int32_t>(at), c.Old);
    }
  }
  uint8_t StartLevel() override { return V_.ExeInfoShown ? viewers::hlInner : viewers::hlOuter; }
  void RememberLevel(uint8_t Level) override { V_.ExeInfoShown = Level == viewers::hlInner ? 1 : 0; }
  uint32_t RunDialog(int32_t Number, void* Record) override { return ViewerRunDialog(Number, Record); }
  void Redraw() override {
    V_.Relayout();
    V_.DrawView();
  }

 private:
  TFileViewer& V_;
  int64_t Start_;
};

}  // namespace

void TFileViewer::ExeReport() {
  if (!ExeInfo || !Stream) return;
  TViewerReportHost host(*this);
  viewers::RunExeReport(*ExeInfo, host);
}

bool TFileViewer::GetBlockData(std::string& Data) {
  Data.clear();
  if (!Stream || Stream->Status != stOk) return false;
  // A block may be marked backwards, so the ends are ordered first: start 500 and end 200 give 200
  // to 500. Clamping keeps both ends within the present file size.
  const int64_t lo = std::clamp<int64_t>(std::min(BlockStart, BlockEnd), 0, FileSize);
  const int64_t hi = std::clamp<int64_t>(std::max(BlockStart, BlockEnd), 0, FileSize);
  if (hi <= lo || hi - lo > kMaxBlock) return false;
  Data.resize(static_cast<std::size_t>(hi - lo));
  // The part inside the buffer from the buffer (it may hold edits), the
  // rest from the file.
  for (int64_t p = lo; p < hi;) {
    const bool inside = p >= BufFilePos && p < BufFilePos + BufSize;
    // Each piece ends where its source changes. With 500 bytes buffered from 1000, a block from
    // 900 to 1600 is taken as 900-1000 from the stream, 1000-1500 from the buffer and 1500-1600
    // from the stream.
    const int64_t end = inside ? std::min(hi, BufFilePos + BufSize) : p < BufFilePos ? std::min(hi, BufFilePos) : hi;
    auto* to = Data.data() + (p - lo);
    if (inside) {
      std::memcpy(to, Buffer.data() + (p - BufFilePos), static_cast<std::size_t>(end - p));
    } else {
      Stream->Reset();
      Stream->Seek(p);
      Stream->Read(to, static_cast<std::size_t>(end - p));
      if (Stream->Status != stOk) {
        // The error is cleared so that one failed read does not block later use of the stream, and
        // no half-filled block is handed back.
        Stream->Reset();
        Data.clear();
        return false;
      }
    }
    p = end;
  }
  return true;
}

void TFileViewer::CopyBlock(bool Append, bool SystemFlag) {
  if (Mode == vmText || !BlockShown) return;
  std::string data;
  if (!GetBlockData(data)) return;
  // Without Append the old contents go first. With it the block joins the items already there, and
  // PasteBlock later strings them together in order.
  if (!Append && InternalClipboard) FreeAndClear(InternalClipboard);
  if (!InternalClipboard) InternalClipboard = new TStreamList();
  InternalClipboard->InsertBuf(data.data(), static_cast<int32_t>(data.size()), -1);
  ExportClipboard(SystemFlag, false);
}

void TFileViewer::CutBlock(bool Append, bool SystemFlag) {
  if (Mode == vmText || !BlockShown) return;
  CopyBlock(Append, SystemFlag);
  // BlockShown is still set here, so DeleteKey takes the whole block and not just the byte at the
  // cursor.
  DeleteKey();
}

void TFileViewer::PasteBlock(bool SystemFlag) {
  if (Mode == vmText || !Stream) return;
  ImportClipboard(SystemFlag, false);
  if (!InternalClipboard || InternalClipboard->Count == 0) return;
  std::string data;
  for (int32_t i = 0; i < InternalClipboard->Count; ++i) data += InternalClipboard->GetStr(i);
  if (data.empty()) return;
  const int64_t at = std::min(GetPosition(), FileSize);
  const auto length = static_cast<int64_t>(data.size());
  if (!WholeFile) {
    // The file is written and reopened inside this call, so the new block is marked afterwards,
    // and not at all if the change failed or was refused.
    if (ChangeOnDisk(at, 0, length, reinterpret_cast<const uint8_t*>(data.data()), 0)) {
      BlockShown = 1;
      BlockStart = at;
      BlockEnd = at + length;
    }
    return;
  }
  if (!InMemory(FileSize + length)) return;
  SizeChanged = 0;
  // Opens a gap of zero bytes for the copy below to fill. The layout made inside this call saw the
  // zeros, hence the second Relayout at the end.
  ResizeInMemory(at - BufFilePos, 0, length, 0);
  std::memcpy(Buffer.data() + (at - BufFilePos), data.data(), data.size());
  BlockShown = 1;
  BlockStart = at;
  BlockEnd = at + length;
  Relayout();
}

bool TFileViewer::WriteCopy(std::string_view Target) {
  // The target is written beside itself and replaces the old one in one
  // step; appending adds to it in place.
  bool translate = false;
  if (Xlat && (Xlat->Loaded || Xlat->CodePage != kCpDos))
    translate = ShowMessageBox(GetString(kTextTranslate).view(), {}, kTranslateOptions) == cmYes;
  bool append = false;
  if (FileExists(Target)) {
    const std::string name = CutMiddleAnsi(Target, 40);
    const int32_t answer = ShowMessageBox(GetString(kTextExists).view(), {std::string_view(name)}, kExistsOptions);
    if (answer == cmOK) append = true;
    else if (answer != cmYes) return false;
  }
  std::string bytes;
  int64_t size = 0;
  if (!StreamSize(size) || size > kMaxBlock) {
    CannotCreate(Target);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  Stream->Reset();
  Stream->Seek(0);
  Stream->Read(bytes.data(), bytes.size());
  const bool read = Stream->Status == stOk;
  // The status has to be noted before Reset, which clears it.
  Stream->Reset();
  if (!read) {
    CannotCreate(Target);
    return false;
  }
  // The translation is applied to the copy in memory; the viewer's buffer and the source file keep
  // their bytes.
  if (translate) XlatBuffer(Xlat->Table, bytes.size(), bytes.data());
  bool ok = false;
  if (append) {
    TFileStream out(Target, stOpen);
    if (out.Status == stOk) {
      out.Seek(out.GetSize() >= 0 ? out.GetSize() : 0);
      out.Write(bytes.data(), bytes.size());
      ok = out.Status == stOk;
    }
    out.Done(false);
  } else {
    ok = ReplaceFileContents(Target, bytes, true);
  }
  if (!ok) {
    CannotCreate(Target);
    return false;
  }
  NotifyDirChanged(GetPathDir(Target).view());
  return true;
}

void TFileViewer::WriteCopyCommand() {
  // SaveChanges returns true when the user cancelled or the write failed, and then no copy is
  // made.
  if (!Stream || Stream->Status != stOk || SaveChanges(true, false, -1, 0)) return;
  const String target = AskFileName(FileName.view(), kTextSaveAs, kTextSaveAsLabel, 0x11, kHistoryCopy);
  // Both names are compared in upper case, so a name differing just in case counts as the viewed
  // file and is turned down.
  if (target.empty() || UpStr(target.view()) == UpStr(FileName.view())) return;
  if (!WriteCopy(target.view())) return;
  DetachArcTempFile(ArcTemp, false);
  // The position is read before OpenFile puts the copy in the viewer, then set again so that the
  // view stays at the same place.
  const int64_t pos = GetPosition();
  OpenFile(target.view());
  SetPosition(pos);
}

void TFileViewer::SaveBlockToFile() {
  if (!BlockTracking || !BlockShown) return;
  const std::string mask = GetPathDir(FileName.view()).str() + "*.*";
  const String target = AskFileName(mask, kTextWriteBlock, kTextFileName, 0x11, kHistoryBlock);
  if (target.empty() || UpStr(target.view()) == UpStr(FileName.view())) return;
  std::string data;
  // The target is not touched if the block cannot be gathered; either failure gives the same
  // message.
  if (!GetBlockData(data) || !ReplaceFileContents(target.view(), data, true)) CannotCreate(target.view());
}

void TFileViewer::LoadBlockFromFile() {
  const std::string mask = GetPathDir(FileName.view()).str() + "*.*";
  const String source = AskFileName(mask, kTextReadBlock, kTextReadBlockLabel, 0x11, kHistoryBlock);
  if (source.empty() || UpStr(source.view()) == UpStr(FileName.view())) return;
  TFileStream in(source.view(), stOpenRead);
  int64_t size = 0;
  std::string data;
  // The tests run in this order because the handle is of use once the open has succeeded, and the
  // size must be known and within the limit before memory is set aside for it.
  bool ok = in.Status == stOk && os::FileSize(in.Handle, size) == 0 && size <= kMaxBlock;
  if (ok) {
    data.resize(static_cast<std::size_t>(size));
    in.Read(data.data(), data.size());
    ok = in.Status == stOk;
  }
  in.Done(false);
  if (!ok || data.empty()) return;
  // The insertion goes to the disk even when the file is held whole in memory. ChangeOnDisk asks
  // about pending edits first and reopens the file afterwards.
  ChangeOnDisk(std::min(GetPosition(), FileSize), 0, static_cast<int64_t>(data.size()),
               reinterpret_cast<const uint8_t*>(data.data()), 0);
}

}  // namespace qor

/*
 * Carries settings and temporary archive copies across runs and between views. TSavedStateView
 * writes 16-bit tagged blocks into the desktop file and reads them back into shared global places,
 * while StoreToolState and LoadToolState do the same with 32-bit headers up to the stream's end.
 * The archive-temp functions move an extraction from the Pending names into a view's fields, note
 * changes, and at closing update the archive before the file is erased. FitBoundsToDesktop scales
 * a stored rectangle to the present desktop. Lengths read from the stream are checked against its
 * size before a block is used.
 */
#include "shell/windows/savedstate.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/gadgets/calendar.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

enum : uint16_t {
  kViewerSearchTag = 222,
  kEditorSearchTag = 333,
  kViewerWindowSettingTag = 444,
  kViewerWindowSettingsTag = 555,
  kTempDriveTag = 666,
  kEndTag = 0,
};
// The stored form of a record whose last field is an object pointer.
constexpr std::size_t kPointerSize = 4;

constexpr std::string_view kTrailerSignature = "FpmT";
constexpr int32_t kUpdateArchiveText = 1087;
constexpr uint32_t kUpdateArchiveBox = 0x10403;
// Archives Options: temporary copies are put back; Miscellaneous
// ConfirmOptions: after a question.
constexpr uint16_t kArcUpdateMembers = 0x01;
constexpr uint16_t kConfirmArcUpdate = 0x800;
// To the desktop: the panels read their directories again.
constexpr uint32_t cmRereadPanels = 10004;

// Reads a block of Length bytes into Place: what fits, the rest skipped.
// A block that runs past the end of the stream is a read error.
bool ReadBlock(TStream& S, std::span<uint8_t> Place, int64_t Length) {
  if (S.Status != stOk) return false;
  // The sum is made in 64 bits, so a 32-bit length from the stream cannot wrap round and pass the
  // check below.
  const int64_t end = S.GetPos() + Length;
  if (Length < 0 || end > S.GetSize()) {
    S.Error(stReadError, 0);
    return false;
  }
  // Example: a 20-byte block for the 16-byte ViewerWindowSettings reads 16 bytes and the seek
  // skips 4; a 10-byte block leaves the last 6 bytes as they were.
  const auto n = static_cast<std::size_t>(std::min<int64_t>(Length, static_cast<int64_t>(Place.size())));
  S.Read(Place.data(), n);
  if (S.GetPos() != end) S.Seek(end);
  return S.Status == stOk;
}

// A record that ends with an object pointer: its bytes, then four zero
// bytes; read back with the pointer nil.
template <std::size_t N>
void WriteWithPointer(TStream& S, const std::array<uint8_t, N>& Rec) {
  // The zero pointer makes up the full N bytes, so the length written before it holds: for
  // ViewerSearchRec 524 bytes and 4 zeros give 528.
  S.Write(Rec.data(), N - kPointerSize);
  S.WriteNum<uint32_t>(0);
}
template <std::size_t N>
void ClearPointer(std::array<uint8_t, N>& Rec) {
  // Whatever the stream held in these four bytes must not be taken for an address of this run.
  std::memset(Rec.data() + N - kPointerSize, 0, kPointerSize);
}

template <std::size_t N>
void WriteSavedBlock(TStream& S, uint16_t Tag, const std::array<uint8_t, N>& Place) {
  S.WriteNum<uint16_t>(Tag);
  S.WriteNum<uint16_t>(static_cast<uint16_t>(N));
  S.Write(Place.data(), N);
}

// The temporary panel's two lists as block 666; a block whose length does
// not fit its 16-bit field is left out, so the stream never holds a wrong
// length.
void WriteTempDriveBlock(TStream& S) {
  if (!HasItems(TempDriveCompanion)) return;
  const int64_t start = S.GetPos();
  S.WriteNum<uint16_t>(kTempDriveTag);
  const int64_t lengthAt = S.GetPos();
  // The length is not known until both lists are written, so a zero holds its place and is
  // overwritten afterwards.
  S.WriteNum<uint16_t>(0);
  S.Put(TempDriveFiles);
  S.Put(TempDriveCompanion);
  const int64_t end = S.GetPos();
  if (S.Status != stOk) return;
  // The two bytes of the length field do not count: with lengthAt 100 and end 152, the lists take
  // 50 bytes.
  const int64_t length = end - lengthAt - 2;
  if (length > 0xFFFF) {
    // Going back to the start also removes the tag, so the end tag that Store writes next follows
    // the block before this one.
    S.Seek(start);
    S.Truncate();
    return;
  }
  S.Seek(lengthAt);
  S.WriteNum<uint16_t>(static_cast<uint16_t>(length));
  // Back behind the lists; otherwise the end tag would overwrite their first bytes.
  S.Seek(end);
}

static_assert(sizeof(TPoint) == 8);

struct TToolBlock {
  uint32_t Tag;
  std::span<uint8_t> Place;
};
// In the order they are written.
std::array<TToolBlock, 9> ToolBlocks() {
  // The spans point at the live globals, so one table serves both writing and reading. Loading
  // finds a block by its tag, so the order here, with 5 after 8, shapes only the written file.
  TToolStateBlocks& t = ToolState;
  return {{{1, t.CharTablePos},
           {2, t.Reserved2},
           {3, std::span<uint8_t>(reinterpret_cast<uint8_t*>(&CalendarPos), sizeof CalendarPos)},
           {4, t.CharTableSetting},
           {6, t.Reserved6},
           {7, t.Reserved7},
           {8, t.Reserved8},
           {5, t.CompletionSettings},
           {10, t.FindFileOptions}}};
}

}  // namespace

// ---------------------------------------------------------------- the saved-state view

TSavedStateView::TSavedStateView() : TView(TRect()) {
  State &= ~sfVisible;
  Options &= ~ofSelectable;
  EventMask = 0;
  SavedStateView = this;
}

TSavedStateView::TSavedStateView(LoadTag) : TView(kLoadTag) {}

void TSavedStateView::Done(bool Free) {
  // A newer view may have taken the pointer over already, and then it must stay.
  if (SavedStateView == this) SavedStateView = nullptr;
  TView::Done(Free);
}

void TSavedStateView::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum<uint16_t>(kViewerSearchTag);
  S.WriteNum<uint16_t>(static_cast<uint16_t>(ViewerSearchRec.size()));
  WriteWithPointer(S, ViewerSearchRec);
  // The call comes before EditorSearchRec is written, so that what the editor puts there still
  // reaches the stream. Load mirrors this: it calls the editor once the record is read and its
  // pointer cleared.
  ShellSeams.Editor.StoreSearchSettings();
  S.WriteNum<uint16_t>(kEditorSearchTag);
  S.WriteNum<uint16_t>(static_cast<uint16_t>(EditorSearchRec.size()));
  WriteWithPointer(S, EditorSearchRec);
  WriteSavedBlock(S, kViewerWindowSettingsTag, ViewerWindowSettings);
  WriteSavedBlock(S, kViewerWindowSettingTag, ViewerWindowSetting);
  WriteTempDriveBlock(S);
  S.WriteNum<uint16_t>(kEndTag);
}

void TSavedStateView::Load(TStream& S) {
  // The older instance is freed first because its Done sets SavedStateView to nil; the assignment
  // after it then holds.
  if (SavedStateView && SavedStateView != this) FreeObject(SavedStateView);
  SavedStateView = this;
  TView::Load(S);
  while (S.Status == stOk) {
    const auto tag = S.ReadNum<uint16_t>();
    if (S.Status != stOk || tag == kEndTag) break;
    const auto length = S.ReadNum<uint16_t>();
    switch (tag) {
      case kViewerWindowSettingsTag: ReadBlock(S, ViewerWindowSettings, length); break;
      case kViewerWindowSettingTag: ReadBlock(S, ViewerWindowSetting, length); break;
      case kViewerSearchTag:
        ReadBlock(S, ViewerSearchRec, length);
        ClearPointer(ViewerSearchRec);
        break;
      case kEditorSearchTag:
        ReadBlock(S, EditorSearchRec, length);
        ClearPointer(EditorSearchRec);
        ShellSeams.Editor.LoadSearchSettings();
        break;
      case kTempDriveTag: {
        const int64_t end = S.GetPos() + length;
        // The lists read themselves without ReadBlock, so the block's end is checked here first.
        if (end > S.GetSize()) {
          S.Error(stReadError, 0);
          break;
        }
        // Lists already in use are not replaced. The seek below then steps over the stored ones,
        // and also over bytes the lists did not use.
        if (!TempDriveCompanion) {
          TempDriveFiles = S.GetAs<TCollection>();
          TempDriveCompanion = S.GetAs<TCollection>();
        }
        if (S.Status == stOk && S.GetPos() != end) S.Seek(end);
        break;
      }
      // An empty place takes no bytes, so the whole block is skipped and the next tag is read from
      // the right position.
      default: ReadBlock(S, {}, length); break;
    }
  }
}

// ---------------------------------------------------------------- the tool-state blocks

void StoreToolState(TStream& S) {
  // No end tag is written. LoadToolState reads until the stream ends, so nothing may be stored
  // behind these blocks.
  for (const TToolBlock& b : ToolBlocks()) {
    S.WriteNum<uint32_t>(b.Tag);
    S.WriteNum<uint32_t>(static_cast<uint32_t>(b.Place.size()));
    S.Write(b.Place.data(), b.Place.size());
  }
}

void LoadToolState(TStream& S) {
  const std::array<TToolBlock, 9> blocks = ToolBlocks();
  while (S.Status == stOk && S.GetPos() < S.GetSize()) {
    const auto tag = S.ReadNum<uint32_t>();
    const auto length = S.ReadNum<uint32_t>();
    if (S.Status != stOk) break;
    const auto known = std::find_if(blocks.begin(), blocks.end(), [&](const TToolBlock& B) { return B.Tag == tag; });
    if (!ReadBlock(S, known != blocks.end() ? known->Place : std::span<uint8_t>(), length)) break;
  }
}

// ---------------------------------------------------------------- the archive-temp fields

bool AttachArcTempFile(TArcTempFields& F) {
  F.ArcFlags = 0;
  const bool attached = !PendingTempName.empty();
  F.TempName = PendingTempName;
  PendingTempName.clear();
  // Without archive information the temporary name is still taken over and the result is true, but
  // the file does not count as an archive copy and so is not erased when the view closes.
  if (attached && !PendingArcInfo.empty()) {
    F.ArcFlags |= kArcTempFile;
    const std::string_view info = PendingArcInfo.view();
    const std::size_t bar = info.find('|');
    // The first bar divides the names: "A.ZIP|DOC\B.TXT" gives A.ZIP and DOC\B.TXT. With no bar
    // the whole text is the archive name and the member name is empty.
    F.ArcName = info.substr(0, bar);
    F.MemberName = bar == std::string_view::npos ? std::string_view() : info.substr(bar + 1);
    PendingArcInfo.clear();
  }
  return attached;
}

void DetachArcTempFile(TArcTempFields& F, bool Keep) {
  if (!(F.ArcFlags & kArcTempFile)) return;
  // Once the flag is gone, ArcTempViewDone returns early, so the temporary file outlives this view
  // and the next one can take it over.
  F.ArcFlags &= ~kArcTempFile;
  if (Keep) return;
  PendingTempName = F.TempName;
  PendingArcInfo = F.ArcName;
  PendingArcInfo += '|';
  PendingArcInfo += F.MemberName;
}

bool IsArcTempFile(const TArcTempFields& F) { return (F.ArcFlags & kArcTempFile) != 0; }
bool ArcUpdatePending(const TArcTempFields& F) { return (F.ArcFlags & kArcUpdateDue) != 0; }
bool HasTempFileName(const TArcTempFields& F) { return !F.TempName.empty(); }

void EraseArcTempFile(TArcTempFields& F) {
  EraseFile(F.TempName);
  F.ArcFlags &= ~kArcTempFile;
}

bool UpdateArchiveFromTemp(bool Force, bool Closing, TArcTempFields& F) {
  if (!(F.ArcFlags & kArcTempFile) || !(ArchiveOptions & kArcUpdateMembers)) return false;
  const bool due = (Closing && (F.ArcFlags & kArcUpdateDue)) || Force;
  // A plain call only notes the change and returns false. Force or Closing clears the note before
  // the question is asked, so a "no" is not asked again.
  if (!Force && !Closing) F.ArcFlags |= kArcUpdateDue;
  else F.ArcFlags &= ~kArcUpdateDue;
  if (!due) return false;
  if ((MiscSetup.ConfirmOptions & kConfirmArcUpdate) &&
      ShowMessageBox(LangText(kUpdateArchiveText).view(), {}, kUpdateArchiveBox) != kCmOK)
    return false;
  const bool updated = ShellSeams.Archives.UpdateArchiveMember(F.ArcName, F.MemberName);
  // Sent whether or not the update succeeded, with the member as a path below the archive, such as
  // A.ZIP\B.TXT.
  ShellSeams.Editor.BroadcastFileChanged(F.ArcName.str() + "\\" + F.MemberName.str());
  return updated;
}

bool UpdateArchiveNow(TArcTempFields& F) { return UpdateArchiveFromTemp(true, false, F); }

void ArcTempViewDone(TArcTempFields& F, const std::function<void()>& BaseDone) {
  // BaseDone may free the view that holds F, so the work after it uses this copy.
  TArcTempFields fields = F;
  BaseDone();
  if (!(fields.ArcFlags & kArcTempFile)) return;
  // The update runs while the temporary file still exists. The file is erased even when the update
  // was declined or failed.
  UpdateArchiveFromTemp(false, true, fields);
  EraseArcTempFile(fields);
  if (Framework.Desktop) Message(Framework.Desktop, evCommand, cmRereadPanels, nullptr);
}

void ArcTempViewStore(const TArcTempFields& F, TStream& S) {
  if (!(F.ArcFlags & kArcTempFile)) return;
  S.Write(kTrailerSignature.data(), kTrailerSignature.size());
  S.WriteNum<uint8_t>(F.ArcFlags);
  S.WriteString(F.TempName);
  S.WriteString(F.ArcName);
  S.WriteString(F.MemberName);
}

void ArcTempViewLoad(TArcTempFields& F, TStream& S) {
  const int64_t at = S.GetPos();
  if (S.Status != stOk || S.GetSize() - at < static_cast<int64_t>(kTrailerSignature.size())) return;
  char signature[4] = {};
  S.Read(signature, sizeof signature);
  if (std::string_view(signature, sizeof signature) != kTrailerSignature) {
    // The four bytes belong to whatever is stored next, so they are given back.
    S.Seek(at);
    return;
  }
  F.ArcFlags = S.ReadNum<uint8_t>();
  F.TempName = S.ReadString();
  F.ArcName = S.ReadString();
  F.MemberName = S.ReadString();
  // The copy a former run left goes, but only from where the program keeps
  // its own files: the name comes from the desktop file.
  if (InPrivateSwapDir(F.TempName)) EraseFile(F.TempName);
  // The flag goes even when the file was left alone, so this view will neither update the archive
  // nor erase the file. An update-due bit read from the stream has no effect without it.
  F.ArcFlags &= ~kArcTempFile;
}

// ---------------------------------------------------------------- stored rectangles

void FitBoundsToDesktop(TRect& R, int32_t StoredWidth, int32_t StoredHeight) {
  const TView* desk = Framework.Desktop;
  if (!desk) return;
  const int32_t w = desk->Size.X, h = desk->Size.Y;
  const int64_t sw = StoredWidth > 0 ? StoredWidth : w, sh = StoredHeight > 0 ? StoredHeight : h;
  // On a desktop of the same size R is returned as it is, without the checks below.
  if (sw == w && sh == h) return;
  // Example: from 80x25 to 160x50, the rectangle (10,5)-(40,20) becomes (20,10)-(80,40). The
  // product is made in 64 bits and the result limited to 32.
  const auto scale = [](int32_t V, int64_t Now, int64_t Then) { return Saturate32(int64_t{V} * Now / Then); };
  TRect r(scale(R.A.X, w, sw), scale(R.A.Y, h, sh), scale(R.B.X, w, sw), scale(R.B.Y, h, sh));
  // B lies one past the last cell, so B.X equal to w still fits.
  const bool outside = r.Empty() || r.A.X >= w || r.A.Y >= h || r.B.X < 0 || r.B.Y < 0 || r.B.X > w || r.B.Y > h;
  const bool tooSmall = int64_t{r.B.X} - r.A.X < MinWinSize.X || int64_t{r.B.Y} - r.A.Y < MinWinSize.Y;
  R = outside || tooSmall ? desk->GetExtent() : r;
}

}  // namespace qor

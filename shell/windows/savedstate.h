// What the desktop file and the views that show files share:
// - the saved-state view, an invisible view that carries settings of other
//   tools through the desktop file as tagged blocks;
// - the archive-temp fields of every view that shows a file (the panels,
//   the viewers, the editor): a member extracted from an archive into a
//   temporary file is remembered, put back after a change, erased when the
//   view closes, and stored behind the "FpmT" trailer;
// - the tool-state blocks that end the desktop file;
// - FitBoundsToDesktop, a stored window rectangle fitted to the desktop of
//   today.
//
// The blocks belong to tools that may not exist yet; until their owners
// take them over they are kept here as bytes of their exact widths, so a
// desktop file keeps them. Stored lengths are outside input: a longer
// block fills its place and the rest is skipped, a shorter one fills what
// it holds, and a block that runs past the end of the stream ends the
// reading with a stream error.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TStream;

// ---- The places of the blocks (placeholders of their subsystems) ------------

// The text viewer's search settings and the editor's search and replace
// settings as they are stored: the record up to its last field, an object
// pointer, which is stored as four zero bytes and read as nil.
inline std::array<uint8_t, 528> ViewerSearchRec{};
inline std::array<uint8_t, 779> EditorSearchRec{};
// The viewer window's two settings.
inline std::array<uint8_t, 16> ViewerWindowSettings{};
inline std::array<uint8_t, 8> ViewerWindowSetting{};
// The temporary panel's list of files and its companion list; the panels
// own them once they exist.
inline TCollection* TempDriveFiles = nullptr;
inline TCollection* TempDriveCompanion = nullptr;

// The tool-state blocks: the character table's position (1) and setting
// (4), the completion dialog's settings (5), the find-file options (10),
// and reserved values (2, 6, 7, 8) kept as they were read. The calendar's
// position (3) is CalendarPos itself (shell/gadgets/calendar.h).
struct TToolStateBlocks {
  std::array<uint8_t, 8> CharTablePos{};
  std::array<uint8_t, 8> Reserved2{};
  std::array<uint8_t, 1> CharTableSetting{};
  std::array<uint8_t, 16> CompletionSettings{};
  std::array<uint8_t, 8> Reserved6{};
  std::array<uint8_t, 8> Reserved7{};
  std::array<uint8_t, 6> Reserved8{};
  std::array<uint8_t, 608> FindFileOptions{};
};
inline TToolStateBlocks ToolState;

// ---- The saved-state view ------------------------------------------------------

class TSavedStateView : public TView {
 public:
  static constexpr int32_t TypeNumber = 20300;

  // Empty, hidden, not selectable, no events; it becomes SavedStateView.
  TSavedStateView();
  explicit TSavedStateView(LoadTag);
  void Done(bool Free) override;
  // After the view's fields: the blocks 222, 333, 555 and 444, then 666
  // (the temporary panel's lists, when its companion list holds entries),
  // each a 16-bit tag and a 16-bit length; the tag 0 ends them.
  void Store(TStream& S) override;
  // The blocks back into their places until the tag 0; 666 only when the
  // temporary panel has no companion list yet; an unknown tag is skipped.
  void Load(TStream& S) override;
};
// The one instance, nil while there is none.
inline TSavedStateView* SavedStateView = nullptr;

// The tool-state blocks, each a 32-bit tag and a 32-bit length, to the
// end of the stream.
void StoreToolState(TStream& S);
void LoadToolState(TStream& S);

// ---- The archive-temp fields -----------------------------------------------------

enum : uint8_t {
  kArcTempFile = 0x02,     // the file shown is a temporary copy of an archive member
  kArcUpdateDue = 0x04,    // it changed: the archive still has to be updated
};

struct TArcTempFields {
  uint8_t ArcFlags = 0;
  String TempName;    // the temporary file's full name; empty: none
  String MemberName;  // the name inside the archive
  String ArcName;
};

// The extraction the archive code hands to the next view that is made: the
// temporary file's name, and the archive name, '|' and the member name.
inline String PendingTempName;
inline String PendingArcInfo;

// The pending extraction taken over (the viewers' and the editor's
// constructors): true when there was a temporary file.
bool AttachArcTempFile(TArcTempFields& F);
// Gives a temporary copy back to the pending extraction unless Keep.
void DetachArcTempFile(TArcTempFields& F, bool Keep);
bool IsArcTempFile(const TArcTempFields& F);
bool ArcUpdatePending(const TArcTempFields& F);
bool HasTempFileName(const TArcTempFields& F);
// The temporary file erased; the view no longer shows a temporary copy.
void EraseArcTempFile(TArcTempFields& F);
// Puts the temporary copy back into the archive when it is due (Force,
// or Closing after a change); neither flag notes a change. With Archives
// Options bit 0x1 only, with a question first when Miscellaneous
// ConfirmOptions has 0x800. True when the archive was updated.
bool UpdateArchiveFromTemp(bool Force, bool Closing, TArcTempFields& F);
bool UpdateArchiveNow(TArcTempFields& F);
// The end of such a view: BaseDone (its parent's Done), then, for a
// temporary copy, the update that is due, the file erased and the panels
// told (command 10004 to the desktop).
void ArcTempViewDone(TArcTempFields& F, const std::function<void()>& BaseDone);
// Behind the view's own fields, only for a temporary copy: "FpmT", the
// flags, the temporary name, the archive name, the member name.
void ArcTempViewStore(const TArcTempFields& F, TStream& S);
// Reads the trailer when one follows (else the stream stays where it
// was); the temporary file a former run left is erased when it lies in
// the private swap directory, and the view then shows no temporary copy.
// The names stay.
void ArcTempViewLoad(TArcTempFields& F, TStream& S);

// ---- Stored rectangles -------------------------------------------------------------

// R, stored on a desktop of StoredWidth x StoredHeight (0: today's), scaled
// to the desktop of today; the whole desktop when it would not fit or be
// smaller than the smallest window (MinWinSize).
void FitBoundsToDesktop(TRect& R, int32_t StoredWidth, int32_t StoredHeight);

}  // namespace qor

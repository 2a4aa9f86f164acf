// The file viewer: one file shown as text, as a character dump, as
// hexadecimal bytes or as x86 code, read through a buffer that slides over
// the file (docs/viewers.md).
//
// Positions and sizes of the file are 64-bit; offsets inside Buffer are
// 32-bit. The buffer holds the whole file when it fits the configured
// size, else a window of it (BufFilePos on).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/strtypes.h"
#include "ui/views/views.h"
#include "ui/windows/windows.h"

namespace qor {

class TBufFileStream;
struct TViewHistoryBlock;

// The viewer's commands and the modes.
enum : uint32_t {
  cmViewerWrap = 100,
  cmViewerLineUp = 12114,
  cmViewerLineDown = 12115,
  cmViewerPageUp = 12122,
  cmViewerPageDown = 12123,
  cmViewerNextMode = 10607,
  cmViewerPrevMode = 10614,
  cmViewerLineEnds = 12202,
  cmViewerSelectFile = 10102,  // broadcast: the window that shows the file at info comes forward
  cmViewerReleaseFile = 19026,
  cmViewerGoTo = 103,
  cmViewerFind = 10608,
  cmViewerFindAgain = 10609,
  cmViewerFindBack = 3552,  // broadcast: the viewer of the file at info lets go of it
};
enum : int32_t { vmText = 0, vmDump = 1, vmHex = 2, vmDisasm = 3 };
// Line ends: 0 none, 1 CR LF, 2 CR, 3 LF, 4 mixed.
enum : int32_t { vleNone = 0, vleCrLf = 1, vleCr = 2, vleLf = 3, vleMixed = 4 };

// The wrap mode most recently chosen in any viewer; new viewers start with it.
inline uint8_t LastWrapMode = 0;

class TFileViewer : public TView {
 public:
  static constexpr int32_t TypeNumber = 3370;
  // The help contexts of the window's viewer and of an embedded one.
  static constexpr uint16_t hcViewer = 11021, hcEmbeddedViewer = 11022;

  // One screen row: its first byte in Buffer (-1: no data), the bytes it
  // holds and its width in columns.
  struct TLine {
    int32_t Start = -1;
    int32_t Len = 0;
    int32_t Width = 0;
  };

  String FileName;
  TBufFileStream* Stream = nullptr;
  std::vector<uint8_t> Buffer;
  int64_t BufFilePos = 0;
  int64_t FileSize = 0;
  int32_t BufSize = 0;
  // The configured size (0: the whole file), then the effective one.
  int32_t BufSizeSetting = 65536;
  int32_t TopOffset = 0;
  int32_t Mode = vmText;
  int32_t BytesPerLine = 16;
  int32_t TabSize = 8;
  int32_t LineEndMode = vleMixed;
  int32_t LeftColumn = 0;
  int32_t CursorX = 0;
  int32_t CursorRow = 0;
  int32_t LineTableSize = 0;
  uint8_t WrapMode = 0;
  uint8_t CharFilter = 0;
  uint8_t HexSide = 1;
  uint8_t WholeFile = 0;
  uint8_t ForceReload = 0;
  uint8_t ShowLineEnds = 0;
  uint8_t Embedded = 0;
  uint8_t IsValid = 0;
  // Not stored: loading found no file to show (the loader drops the view).
  uint8_t LoadFailed = 0;
  // The rows of the screen and two more, however tall the view grows.
  std::vector<TLine> Lines;
  // Whole-file mode: the buffer offset of every line start.
  std::vector<int32_t> LineStarts;
  int32_t LineCount = 0;
  // Where the next search starts (-1: at the cursor).
  int64_t FoundPos = -1;
  TView* InfoLine = nullptr;  // the window's TViewerInfo; a peer, not owned

  TFileViewer(const TRect& Bounds, std::string_view AFileName, bool AEmbedded);
  explicit TFileViewer(LoadTag T) : TView(T) {}

  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  bool Valid(uint32_t Command) override;

  // Opens Name (an empty name closes the file and leaves the view empty);
  // false when it cannot be read.
  bool OpenFile(std::string_view Name);
  void SetMode(int32_t AMode);
  // Rebuilds Lines for the mode from TopOffset.
  void Relayout();
  // Puts the buffer so that file position Pos is the top.
  void LoadBufferAt(int64_t Pos);
  void MoveDown(int32_t N);
  void MoveUp(int32_t N);
  // Makes Pos visible with the cursor on it.
  void SetPosition(int64_t Pos);
  int64_t GetPosition() const;
  void GoToFileEnd();
  // The index of the first line start inside screen row Row (1 without
  // an index, LineCount + 1 when none starts there).
  int32_t LineNumberAt(int32_t Row) const;

  // The text row from buffer offset From: the bytes it shows (Len), its
  // columns and the offset where the next row starts (NextRow).
  void ScanTextRow(int32_t From, int32_t& Len, int32_t& Width, int32_t& NextRow) const;
  // The buffer offset of the start of the line before Offset (its row
  // start when wrapping); -1 when the buffer gives none.
  int32_t FindPrevLineStart(int32_t Offset) const;

  // Dialog 103 on the shared find settings, then the search.
  void FindDialog();
  // The next match from FoundPos (Reverse: in the other direction); the
  // view shows it, or text 118 says there is none.
  void FindAgain(bool Reverse);

  // Text mode: dialog 46, the line typed shown at the top.
  void GoToLine();

  // The state a viewer history entry keeps, and back.
  void FillHistory(TViewHistoryBlock& Data) const;
  void TakeHistory(const TViewHistoryBlock& Data);
  // The window's viewer recorded in the viewer history.
  void RecordHistory();

 private:
  void SizeBuffers();
  void SizeLines();
  void BuildLineIndex();
  void ComputeBytesPerLine();
  void KeepCursorOnFile();
  bool HandleKey(uint32_t Key);
  void DrawText(TDrawCell* Row, int32_t I, uint8_t Normal);
  void DrawBytes(TDrawCell* Row, int32_t I, uint8_t Normal, bool Hex);
};

// The info line on the window's bottom frame.
class TViewerInfo : public TView {
 public:
  static constexpr int32_t TypeNumber = 3570;
  TFileViewer* Viewer = nullptr;  // a peer, not owned

  TViewerInfo(const TRect& Bounds, TFileViewer* AViewer);
  explicit TViewerInfo(LoadTag T) : TView(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  // The line as drawn, F standing for the frame's line character.
  String Line(char F) const;
};

class TViewerWindow : public TWindow {
 public:
  static constexpr int32_t TypeNumber = 3371;
  TFileViewer* Viewer = nullptr;
  TViewerInfo* Info = nullptr;

  // The window on Name over the desktop; nil, after text 194, when the
  // file does not exist or is a directory.
  static TViewerWindow* New(std::string_view Name);
  explicit TViewerWindow(LoadTag T) : TWindow(T) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  TPalette GetPalette() override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  bool IsSpecial() override { return true; }

 private:
  TViewerWindow(const TRect& Bounds, std::string_view ATitle);
};

// How the viewer runs a dialog of the dialogs file on its record (the
// tests answer them); ExecResourceDialog.
uint32_t ViewerRunDialogDefault(int32_t Number, void* Record);
inline uint32_t (*ViewerRunDialog)(int32_t Number, void* Record) = ViewerRunDialogDefault;

// The shell's seams of the file viewer and its types (3370, 3371, 3570).
void InstallFileViewer();
void RegisterFileViewerTypes();

}  // namespace qor

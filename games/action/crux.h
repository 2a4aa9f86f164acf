// Crux: columns of three jewels fall into a well nine columns wide and
// nineteen rows deep; three or more equal jewels in a line (across, down or
// diagonal) vanish, the jewels above fall down and may form new lines. The
// speed rises with the score through ten levels. The best ten results, the
// start level and whether the next piece shows are kept in qor.crx. One
// Crux window exists at most.
#pragma once

#include <array>
#include <cstdint>

#include "core/strtypes.h"
#include "ui/dialogs/dialogs.h"
#include "ui/views/views.h"

namespace qor {

class TCruxBest;
class TCruxField;
class TCruxNext;
class TCruxStats;

using TCruxName = ShortStr<31>;

// A record of the hall of fame; a score of 0 marks an unused one.
#pragma pack(push, 1)
struct TCruxFame {
  TCruxName Name;
  int32_t StartLevel = 0;
  int32_t Level = 0;
  int32_t Score = 0;
};
// qor.crx, all of it.
struct TCruxFile {
  int32_t StartLevel = 5;
  uint8_t ShowNext = 1;
  TCruxFame Fame[10];
};
// The setup's record: the start level less 1, the "show next" box.
struct TCruxSetupRec {
  int32_t Level = 0;
  uint32_t Options = 0;
};
#pragma pack(pop)
static_assert(sizeof(TCruxFame) == 44);
static_assert(sizeof(TCruxFile) == 445);
static_assert(sizeof(TCruxSetupRec) == 8);

// The falling piece: its column, the row of its lowest jewel, its jewels
// and the next piece's (each lowest, middle, top).
class TCruxPiece : public TBaseObject {
 public:
  uint8_t Column = 5;
  uint8_t Row = 1;
  uint8_t Jewels[3] = {};
  uint8_t NextJewels[3] = {};
  TCruxField* Field = nullptr;
  bool GameOver = false;
  bool Paused = false;

  // Seeds the generator and draws the next jewels.
  explicit TCruxPiece(TCruxField* AField);
  // The next jewels drawn anew, each 1..6.
  void DrawNext();
  // Lowest := middle, middle := top, top := the old lowest.
  void Rotate();
  bool Playing() const { return !GameOver && !Paused; }
};

class TCruxField : public TView {
 public:
  static constexpr int32_t kColumns = 9;
  static constexpr int32_t kRows = 19;
  static constexpr int32_t kCellWidth = 3;
  static constexpr int32_t kFameRecords = 10;
  static constexpr uint8_t kMark = 0x80;  // marked for removal

  // [column 0..8][row 0..18]: the well's column 1..9 and row 1..19, row 1
  // at the top; the low seven bits the colour, bit 7 the mark.
  uint8_t Well[kColumns][kRows] = {};
  TCruxPiece* Piece = nullptr;  // owned
  TCruxStats* Stats = nullptr;
  TCruxNext* NextView = nullptr;
  TCruxBest* BestView = nullptr;
  std::array<TCruxFame, kFameRecords> Fame;
  // The score file could not be used: it is left as it is until a new
  // entry replaces it.
  bool FameDamaged = false;

  // Creates the piece and brings in the first one.
  explicit TCruxField(const TRect& Bounds);
  void Done(bool Free) override;
  void Draw() override;

  // The colour of the cell (column 1..9, row 1..19) without its mark; 0
  // outside the well.
  uint8_t Cell(int32_t Column, int32_t Row) const;
  // Writes a colour and keeps the mark; nothing outside the well.
  void SetCell(int32_t Column, int32_t Row, uint8_t Colour);

  void CruxSetLevel(int32_t N);
  void CruxAddScore(int32_t N);
  void CruxNewPiece();
  // The row above the column's topmost jewel: 19 when it is empty, 0 when
  // it is full.
  int32_t CruxFreeRow(int32_t Column) const;
  void CruxMove(int32_t NewRow, int32_t NewColumn);
  void CruxDrop();
  void CruxResolve();
  void CruxNewGame();
  void CruxGameOver();
  void CruxShowFame();
  void CruxSetup();

  // The score file read (the defaults without a usable one) and written.
  void LoadScoreFile();
  void SaveScoreFile();

  static TCruxFame DefaultFame();
};

class TCruxStats : public TView {
 public:
  int32_t Score = 0;
  int32_t CellCount = 0;
  int32_t Level = 5;
  int32_t StartLevel = 5;
  int32_t Interval = 6000;  // tenths of a millisecond per step

  explicit TCruxStats(const TRect& Bounds);
  void Draw() override;
};

class TCruxNext : public TView {
 public:
  TCruxField* Field = nullptr;
  bool ShowNext = true;

  explicit TCruxNext(const TRect& Bounds);
  void Draw() override;
};

class TCruxBest : public TView {
 public:
  TCruxField* Field = nullptr;

  explicit TCruxBest(const TRect& Bounds);
  void Draw() override;
};

class TCruxWindow : public TDialog {
 public:
  TCruxField* Field = nullptr;
  // The last step, in tenths of a millisecond of the step clock.
  int64_t LastStep = 0;

  TCruxWindow();
  // Clears the global pointer.
  void Done(bool Free) override;
  void HandleEvent(TEvent& E) override;
  // The step when its interval has passed.
  void Update() override;
  // The timer runs while the piece falls, due at the next step; a paused or
  // ended game has none.
  void Rearm();
};

// The open Crux window, nil when none is open.
extern TCruxWindow* CruxWindow;

// The executor's slot: a new Crux window, or nil after selecting the open
// one.
TView* OpenCrux();

}  // namespace qor

// The colour-cell game: a field of 20 columns by 15 rows of cells in three
// colours. The pointer lights the group of same-coloured cells connected to
// the cell under it; a click on a lit group of two or more removes it, the
// cells above fall, and empty columns close up from the right. Larger
// groups score more. The ten best scores are kept in qor.sgt. One window
// exists at most.
#pragma once

#include <array>
#include <cstdint>

#include "games/common/fame.h"
#include "ui/dialogs/dialogs.h"
#include "ui/views/views.h"

namespace qor {

class TCellStatus;

// A record of qor.sgt; below a score of 1 it shows empty.
#pragma pack(push, 1)
struct TCellFame {
  TFameName Name;
  int32_t Score = 0;
};
#pragma pack(pop)
static_assert(sizeof(TCellFame) == 35);

inline constexpr int32_t kCellFameDialog = 97;

class TCellField : public TView {
 public:
  static constexpr int32_t kColumns = 20;
  static constexpr int32_t kRows = 15;
  static constexpr int32_t kFameRecords = 10;
  // Cell values: the colours 0-2, an empty cell, a lit one (Shown only).
  enum : uint8_t { kEmpty = 3, kLit = 4 };
  static constexpr int32_t kClearedBonus = 1000;

  TCellStatus* StatusView = nullptr;
  int32_t Score = 0;
  int32_t GroupSize = 0;  // of the lit group
  // [column 0..19][row 0..14], row 0 at the top: what is drawn (the lit
  // group as 4) and the cells.
  uint8_t Shown[kColumns][kRows] = {};
  uint8_t Grid[kColumns][kRows] = {};
  std::array<TCellFame, kFameRecords> Fame;
  // The end of a game is being shown: the pointer's moves that reach the
  // field meanwhile (the dialogs' pending move) do not end it again.
  bool Ending = false;

  explicit TCellField(const TRect& Bounds);
  // Clears the global pointer.
  void Done(bool Free) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;

  void CellNewGame();
  // Lights the group of cell (Column, Row) in Shown, GroupSize its size.
  void CellSelect(int32_t Column, int32_t Row);
  // Removes the lit group when it has two cells or more.
  void CellRemove();
  void CellEndGame();
  void CellFameEntry();
  // The hall of fame, record Highlight (1-10, 0: none) marked.
  void CellShowFame(int32_t Highlight);
  // No cell is left.
  bool Cleared() const;
  // The points of a group: its size squared, divided by 4.
  static int32_t GroupPoints(int32_t Size) { return Size * Size / 4; }

  static TCellFame DefaultFame();
};

class TCellStatus : public TView {
 public:
  TCellField* Field = nullptr;

  explicit TCellStatus(const TRect& Bounds);
  void Draw() override;
};

// The field of the open window, nil when none is open.
extern TCellField* CellField;

// The executor's slot: a new window, or nil after selecting the open one.
TView* OpenSameGame();

}  // namespace qor

// The pairs game: forty face-down cards, twenty pairs of symbols, in four
// rows of ten; the player turns two at a time with the mouse, pairs stay
// open, and the game ends when every pair is found. The fastest games are
// kept in qor.meg. One Memory window exists at most.
#pragma once

#include <array>
#include <cstdint>

#include "games/common/fame.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TMemoryStatus;

// A record of qor.meg: a time in hundredths and the cards turned, both
// 2147483647 while unused.
#pragma pack(push, 1)
struct TMemoryFame {
  TFameName Name;
  int32_t Time = 0;
  int32_t Cards = 0;
};
#pragma pack(pop)
static_assert(sizeof(TMemoryFame) == 39);

class TMemoryBoard : public TView {
 public:
  static constexpr int32_t kRows = 4;
  static constexpr int32_t kColumns = 10;
  static constexpr int32_t kPairs = 20;
  static constexpr int32_t kFameRecords = 20;  // in the file
  static constexpr int32_t kFameShown = 10;    // of them in the hall of fame
  static constexpr int32_t kUnused = 2147483647;
  static constexpr int32_t kLookMs = 750;      // two different cards stay open

  TMemoryStatus* StatusView = nullptr;
  // The cards of the current try, 1-based; 0, 0: none.
  int32_t FirstRow = 0, FirstCol = 0, SecondRow = 0, SecondCol = 0;
  // [row 1..4][column 1..10].
  bool FaceUp[kRows + 1][kColumns + 1] = {};
  uint8_t Cards[kRows + 1][kColumns + 1] = {};
  std::array<TMemoryFame, kFameRecords> Fame;
  // Hundredths of the monotonic clock.
  int64_t StartTime = 0, PauseStart = 0;
  int32_t Moves = 0;
  bool Finished = false;
  uint8_t Pairs = 0;

  explicit TMemoryBoard(const TRect& Bounds);
  // Clears the global pointer.
  void Done(bool Free) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  // The clock shown runs.
  void Update() override;

  void NewGame();
  void Click(int32_t Row, int32_t Col);
  // The time of the game so far, or of the finished game.
  int64_t Elapsed() const;
  void FameEntry();
  // The hall of fame, record Highlight (1-10, 0: none) marked.
  void ShowFame(int32_t Highlight);

  static TMemoryFame DefaultFame();

 private:
  void EndTry();
};

class TMemoryStatus : public TView {
 public:
  TMemoryBoard* Board = nullptr;
  explicit TMemoryStatus(const TRect& Bounds);
  void Draw() override;
};

// The board of the open Memory window, nil when none is open.
extern TMemoryBoard* MemoryBoard;

class TMemoryWindow : public TDialog {
 public:
  TMemoryBoard* Board = nullptr;
  TMemoryWindow();
};

// The executor's slot: a new Memory window, or nil after selecting the
// open one.
TView* OpenMemory();

}  // namespace qor

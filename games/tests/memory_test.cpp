// The memory game opened through its executor row: the look at two
// different cards, an open card ending a try, the clock held while the
// hall of fame shows and over the turn of a month; and the hall of fame's
// file, qor.meg: damaged files left alone, an entry written whole, an
// equal time below, a failed write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "games/board/memory.h"
#include "games/common/fame.h"
#include "games/common/gamekit.h"
#include "games/tests/boardkit.h"
#include "platform/clock.h"
#include "platform/faults.h"
#include "platform/keycodes.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// Drives the memory board through the command that opens it, then checks its fields, the glyphs it
// draws and the bytes of qor.meg. The fixture keeps the open board in B, and tests overwrite cards
// and times so that no result hangs on the shuffle. Time comes from the console's virtual clock.
// Dialogs run inside the call that raises them, so the keys that answer them are queued first. A
// prepared qor.meg must be in place before Open, which loads it.
constexpr uint32_t cmMemory = 17116;
constexpr int32_t kUnused = TMemoryBoard::kUnused;

// The console's clock, with each wait written down before it passes.
class WatchedClock : public os::ClockSource {
 public:
  WatchedClock(os::VirtualClock& C, std::function<void(int64_t)> OnSleep) : C_(C), OnSleep_(std::move(OnSleep)) {}
  int64_t MonotonicMs() override { return C_.MonotonicMs(); }
  os::LocalDateTime Now() override { return C_.Now(); }
  // The hook runs before the clock advances, so it sees the board as it stands during the wait.
  void Sleep(int64_t Ms) override {
    OnSleep_(Ms);
    C_.Advance(Ms);
  }

 private:
  os::VirtualClock& C_;
  std::function<void(int64_t)> OnSleep_;
};

// A qor.meg of records (name, time, cards); the rest unused.
std::string FameFile(const std::vector<std::tuple<std::string, int32_t, int32_t>>& Records) {
  std::string bytes;
  for (int i = 0; i < 20; ++i) {
    TMemoryFame f;
    f.Time = f.Cards = kUnused;
    // Differs from the default "Anonymous", so a test can tell a loaded table from the defaults.
    f.Name = "nobody";
    if (i < static_cast<int>(Records.size())) {
      f.Name = std::get<0>(Records[i]);
      f.Time = std::get<1>(Records[i]);
      f.Cards = std::get<2>(Records[i]);
    }
    // The raw bytes of the record are the file format: 20 records of 39 bytes make 780.
    bytes.append(reinterpret_cast<const char*>(&f), sizeof f);
  }
  return bytes;
}

class Memory : public test::BoardTest {
 protected:
  void Open() {
    Exec(cmMemory);
    B = MemoryBoard;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(B, nullptr);
  }
  // The symbol shown on card (Row, Col), or "▒" while it lies face down.
  std::string Shown(int Row, int Col) const { return ViewGlyphs(B, 4 * (Col - 1) + 2, 5 * (Row - 1) + 2, 1); }
  // Every pair found but the two cards at A and B, which hold one symbol.
  void AllButOnePair(std::pair<int, int> A, std::pair<int, int> Bc) {
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 10; ++c) B->FaceUp[r][c] = true;
    // Read before the loop below changes any card.
    const uint8_t other = B->Cards[Bc.first][Bc.second];
    // A's old twin takes the other symbol, so the rest stay paired. With 3 at A and 7 at Bc, the
    // second 3 becomes a 7, and Bc then becomes the 3.
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 10; ++c)
        if (B->Cards[r][c] == B->Cards[A.first][A.second] && std::make_pair(r, c) != A) B->Cards[r][c] = other;
    B->Cards[Bc.first][Bc.second] = B->Cards[A.first][A.second];
    B->FaceUp[A.first][A.second] = B->FaceUp[Bc.first][Bc.second] = false;
    // The 4 by 10 cards make 20 pairs, so one more match ends the game.
    B->Pairs = 19;
  }
  void CloseWindow() {
    FreeObject(WindowOf(B));
    // The board goes with its window, so the pointer must not outlive it.
    B = nullptr;
  }
  TMemoryBoard* B = nullptr;
};

TEST_F(Memory, TwoDifferentCardsShowFor750MsAndTurnBack) {
  Open();
  // Two symbols set by hand, since the shuffle could deal a pair here.
  B->Cards[1][1] = 3;
  B->Cards[1][2] = 7;
  std::vector<std::string> seen;
  int64_t slept = 0;
  WatchedClock clock(Con.Clock(), [&](int64_t Ms) {
    // Only the first wait is recorded, while both cards are still face up.
    if (seen.empty()) seen = {Shown(1, 1), Shown(1, 2)};
    slept += Ms;
  });
  os::SetClock(&clock);
  const int64_t before = Con.Now();
  B->Click(1, 1);
  B->Click(1, 2);
  // The console's clock goes back before the local one leaves scope.
  os::SetClock(&Con.Clock());
  Run(20);
  EXPECT_EQ(seen, (std::vector<std::string>{"$", "D"}));
  EXPECT_GE(Con.Now() - before, 750);
  EXPECT_GE(slept, 750);
  EXPECT_LE(slept, 760);
  EXPECT_FALSE(B->FaceUp[1][1] || B->FaceUp[1][2]);
  EXPECT_EQ(Shown(1, 1), "▒");
  // Each card turned counts as a move, not each try.
  EXPECT_EQ(B->Moves, 2);
}

TEST_F(Memory, ClickingAnOpenCardHidesTheFirstAtOnce) {
  Open();
  TPoint p;
  // Cards are 4 columns wide and 5 rows high, so card (2, 3) starts at x 8, y 5; the point lies
  // one cell inside.
  B->MakeGlobal(TPoint{4 * 2 + 1, 5 + 1}, p);  // card (2, 3), by the mouse
  Con.Mouse(Con.Now() + 10, p.X, p.Y, os::kMouB1);
  Con.Mouse(Con.Now() + 20, p.X, p.Y, 0);
  Run(40);
  ASSERT_TRUE(B->FaceUp[2][3]);
  bool waited = false;
  WatchedClock clock(Con.Clock(), [&](int64_t) { waited = true; });
  os::SetClock(&clock);
  B->Click(2, 3);
  os::SetClock(&Con.Clock());
  EXPECT_FALSE(waited);
  EXPECT_FALSE(B->FaceUp[2][3]);
  EXPECT_EQ(B->Moves, 1);
  // Cards count from 1, so row 0 means that no first card is open.
  EXPECT_EQ(B->FirstRow, 0);
}

TEST_F(Memory, TheClockStandsWhileTheHallOfFameShows) {
  Open();
  Con.Clock().Advance(10000);
  Key(30000, os::PcKey::Esc);
  Message(B, evCommand, 19004, nullptr);
  EXPECT_GE(Con.Now(), 30000 + 10000);
  // Elapsed counts hundredths of a second: the 10 seconds played give 1000, and the 30 seconds
  // under the table are left out.
  EXPECT_NEAR(static_cast<double>(B->Elapsed()), 1000.0, 2.0);
  // A finished game's time is not touched.
  B->Finished = true;
  B->PauseStart = B->StartTime + 500;
  Key(30000, os::PcKey::Esc);
  Message(B, evCommand, 19004, nullptr);
  EXPECT_EQ(B->Elapsed(), 500);
}

TEST_F(Memory, AGameOverTheTurnOfAMonthRecordsTwoMinutes) {
  // Set before Open, so the game starts on 31 January and ends on 1 February at 00:01.
  Con.Clock().SetNow({2024, 1, 31, 3, 23, 59, 0, 0});
  Open();
  Con.Clock().Advance(120000);
  AllButOnePair({1, 1}, {4, 10});
  // The name is asked for, the table shown; both are confirmed.
  Press(os::PcKey::Enter);
  Press(os::PcKey::Enter);
  // The second click finishes the game and runs both dialogs before it returns, which is why the
  // Enters are queued above.
  B->Click(1, 1);
  B->Click(4, 10);
  EXPECT_TRUE(B->Finished);
  EXPECT_EQ(B->Elapsed(), 12000);
  ASSERT_FALSE(test::ShownBoxes().empty());
  // The literal is split because "A" is a hex digit and would be read as part of the \x03 escape.
  EXPECT_EQ(test::ShownBoxes()[0].Text, "\x03" "All pairs found! Time: 00:02:00.00");
  EXPECT_EQ(int32_t{B->Fame[0].Time}, 12000);
  EXPECT_EQ(int32_t{B->Fame[0].Cards}, 2);
  EXPECT_EQ(B->Fame[0].Name.view(), "Anonymous");
  // The whole file, all twenty records.
  const std::string file = test::ReadHostFile(HomeFile("qor.meg"));
  ASSERT_EQ(file.size(), 780u);
  int32_t time = 0;
  // A record is a length byte, 30 characters of name, then the time at offset 31 and the cards at
  // 35.
  std::memcpy(&time, file.data() + 31, 4);
  EXPECT_EQ(time, 12000);
  EXPECT_EQ(file.substr(39 * 19), std::string(reinterpret_cast<const char*>(&B->Fame[19]), 39));
}

TEST_F(Memory, AnEqualTimeGoesBelowAndTheLastRecordDropsOut) {
  std::vector<std::tuple<std::string, int32_t, int32_t>> records;
  // Times run from 6000 for r0 to 33000 for r9.
  for (int i = 0; i < 10; ++i) records.emplace_back("r" + std::to_string(i), 6000 + 3000 * i, 50);
  test::WriteHostFile(HomeFile("qor.meg"), FameFile(records));
  Open();
  B->StartTime = 0;
  // With StartTime 0, PauseStart is itself the time entered.
  B->PauseStart = 9000;  // as fast as r1
  B->Moves = 44;
  Press(os::PcKey::Enter);
  Press(os::PcKey::Enter);
  B->FameEntry();
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back(std::string(B->Fame[i].Name.view()));
  EXPECT_EQ(names, (std::vector<std::string>{"r0", "r1", "Anonymous", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}));
  EXPECT_EQ(int32_t{B->Fame[2].Cards}, 44);
  // Slower than all ten: no entry.
  B->PauseStart = 100000;
  B->FameEntry();
  EXPECT_EQ(B->Fame[9].Name.view(), "r8");
}

TEST_F(Memory, DamagedHallsOfFameLeaveTheDefaultsAndTheFileAsItIs) {
  const std::string good = FameFile({{"alice", 4500, 48}});
  std::string negative = good;
  const int32_t minus = -5;
  // Record 3 is an unused one, yet its bad time makes the whole file count as damaged.
  std::memcpy(negative.data() + 39 * 3 + 31, &minus, 4);
  std::string longName = good;
  // The first byte is the name's length; 200 exceeds the 30 characters there is room for, but is
  // cut rather than refused.
  longName[0] = static_cast<char>(200);
  struct Case {
    const char* What;
    bool Exists;
    std::string Bytes;
    bool Damaged;
  };
  const Case cases[] = {
      {"missing", false, "", false},
      {"empty", true, "", true},
      {"one byte short", true, good.substr(0, 779), true},
      {"one byte long", true, good + "x", true},
      {"a negative time", true, negative, true},
      {"a name of 200", true, longName, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string path = HomeFile("qor.meg");
    // The file of the case before would otherwise still be there.
    std::remove(path.c_str());
    if (c.Exists) test::WriteHostFile(path, c.Bytes);
    test::ShownBoxes().clear();
    Open();
    if (c.Damaged) {
      ASSERT_EQ(test::ShownBoxes().size(), 1u);
      EXPECT_NE(test::ShownBoxes()[0].Text.find("qor.meg"), std::string::npos) << test::ShownBoxes()[0].Text;
    } else {
      EXPECT_TRUE(test::ShownBoxes().empty());
    }
    if (c.Damaged || !c.Exists) {
      EXPECT_EQ(B->Fame[0].Name.view(), "Anonymous");
      EXPECT_EQ(int32_t{B->Fame[0].Time}, kUnused);
    } else {
      // The name is cut to the 30 characters of its record.
      EXPECT_EQ(B->Fame[0].Name.size(), 30u);
      EXPECT_EQ(B->Fame[0].Name.view().substr(0, 5), "alice");
      EXPECT_EQ(int32_t{B->Fame[0].Time}, 4500);
    }
    CloseWindow();
    // Neither opening nor closing the window rewrites the file, and a missing one is not created.
    if (c.Exists) EXPECT_EQ(test::ReadHostFile(path), c.Bytes);
    else EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
}

TEST_F(Memory, AFailedWriteSaysSoAndKeepsTheOldFile) {
  const std::string old = FameFile({{"alice", 4500, 48}});
  test::WriteHostFile(HomeFile("qor.meg"), old);
  Open();
  B->StartTime = 0;
  B->PauseStart = 3000;
  Press(os::PcKey::Enter);
  Press(os::PcKey::Enter);
  // Armed only now, so that the writes that set up the test go through.
  os::FailNextCalls(os::FaultCall::Write, 28 /* ENOSPC */);
  B->FameEntry();
  ASSERT_EQ(test::ShownBoxes().size(), 1u);
  EXPECT_NE(test::ShownBoxes()[0].Text.find("Cannot write the file"), std::string::npos) << test::ShownBoxes()[0].Text;
  EXPECT_NE(test::ShownBoxes()[0].Text.find("qor.meg"), std::string::npos);
  EXPECT_EQ(test::ReadHostFile(HomeFile("qor.meg")), old);
  // The entry stays in the table in memory although the file kept the old one.
  EXPECT_EQ(int32_t{B->Fame[0].Time}, 3000);
}

}  // namespace
}  // namespace qor

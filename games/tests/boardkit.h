// The fixture of the board games' tests: the application of the shell's
// tests (with its scripted modal runs) with the games' slots filled and the games bit set, a random
// source of the test's own, every message box written down and answered
// from a list (then with its default button), and the commands handed to
// the executor as the application hands them on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/progfiles.h"
#include "core/random.h"
#include "core/seams.h"
#include "games/board/boardgames.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "shell/tests/scriptkit.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor::test {

// Random bits from a generator seeded by the test; seeding the source
// (as the games do from the clock) changes nothing.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(uint32_t S = 1) : Gen_(S) {}
  void Reseed(uint32_t S) { Gen_.seed(S); }
  void Seed(uint32_t) override {}
  uint32_t Next() override { return static_cast<uint32_t>(Gen_()); }

 private:
  std::mt19937 Gen_;
};

struct ShownBox {
  std::string Text;
  uint32_t Options = 0;
};

inline std::vector<ShownBox>& ShownBoxes() {
  static std::vector<ShownBox> boxes;
  return boxes;
}
inline std::deque<int32_t>& BoxAnswers() {
  static std::deque<int32_t> answers;
  return answers;
}

class BoardTest : public ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    HostHome = MakeTempDir("home");
    std::string home;
    ASSERT_EQ(os::HostToProgramPath(HostHome, home), 0);
    HomeDir = home + "\\";
    ResetBoardGames();
    InstallBoardGames();
    SystemSetup.Advanced |= 0x10;
    SetRandomSource(&Rand);
    ShownBoxes().clear();
    BoxAnswers().clear();
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) -> int32_t {
      ShownBoxes().push_back({std::string(Text), Options});
      if (BoxAnswers().empty()) return DefaultBoxAnswer(Options);
      const int32_t a = BoxAnswers().front();
      BoxAnswers().pop_front();
      return a;
    };
  }
  void TearDown() override {
    AppTest::TearDown();
    SetRandomSource(nullptr);
  }

  // The command as the application hands it on to the executor.
  void Exec(uint32_t Command) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    App->ExecCommand(e);
  }
  // The windows on the desktop of type T.
  template <class T>
  static int CountWindows() {
    int n = 0;
    Framework.Desktop->ForEach([&](TView* V) { n += dynamic_cast<T*>(V) != nullptr; });
    return n;
  }
  // The texts of the boxes shown, in order.
  static std::vector<std::string> BoxTextsShown() {
    std::vector<std::string> t;
    for (const ShownBox& b : ShownBoxes()) t.push_back(b.Text);
    return t;
  }
  // N cells of V from its point (X, Y) as shown, as UTF-8.
  std::string ViewGlyphs(TView* V, int X, int Y, int N) const {
    TPoint p;
    V->MakeGlobal(TPoint{X, Y}, p);
    return Glyphs(p.X, p.Y, N);
  }
  uint8_t ViewAttr(TView* V, int X, int Y) const {
    TPoint p;
    V->MakeGlobal(TPoint{X, Y}, p);
    return Con.AttrAt(p.X, p.Y);
  }

  // A file of the home directory, where the halls of fame lie.
  std::string HomeFile(std::string_view Name) const { return HostHome + "/" + std::string(Name); }

  SeededRandom Rand;
  std::string HostHome;
};

}  // namespace qor::test

// The fixture of the arcade games' tests: the board games' fixture with the
// arcade games' slots filled too, their types registered (also for the
// application built again, which reads the desktop file) and Beast's
// players back at their start; the message boxes' parameters are written
// down as well, and the time-stamp counter runs with the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numfmt.h"
#include "games/arcade/arcadegames.h"
#include "games/common/gamekit.h"
#include "games/sysinfo/cpuprobe.h"
#include "games/tests/boardkit.h"
#include "games/tests/cpukit.h"
#include "shell/base/seams.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor::test {

inline std::vector<std::vector<std::string>>& BoxParams() {
  static std::vector<std::vector<std::string>> params;
  return params;
}

class ArcadeTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // Squares seeds from the time-stamp counter: here it runs with the
    // virtual clock.
    Tsc.TicksPerMs = 1000;
    SetCpuProbe(&Tsc);
    ResetArcadeGames();
    InstallArcadeGames();
    RegisterArcadeTypes();
    ShellSeams.Games.RegisterTypes = RegisterArcadeTypes;
    // Esc reaches the boards: the command line does not take it for the
    // user screen.
    UiSettings.InterfaceOptions &= ~0x04u;
    BoxParams().clear();
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) -> int32_t {
      ShownBoxes().push_back({std::string(Text), Options});
      std::vector<std::string> shown;
      for (const FmtArg& p : Params) {
        String s;
        FormatStr(s, "%d", std::span<const FmtArg>(&p, 1));
        shown.push_back(s.str());
      }
      BoxParams().push_back(shown);
      if (BoxAnswers().empty()) return DefaultBoxAnswer(Options);
      const int32_t a = BoxAnswers().front();
      BoxAnswers().pop_front();
      return a;
    };
  }
  void TearDown() override {
    BoardTest::TearDown();
    ResetArcadeGames();
    SetCpuProbe(nullptr);
  }

  // The application closed (writing the desktop file) and built again
  // (reading it).
  void Restart() {
    FreeObject(App);
    App = new TShellApp;
  }
  // The window that holds V, freed.
  static void CloseWindowHolding(TView* V) { FreeObject(WindowOf(V)); }
  // A press and release of the left button on the point (X, Y) of V.
  void ClickAt(TView* V, int X, int Y) {
    TPoint p;
    V->MakeGlobal(TPoint{X, Y}, p);
    Con.Mouse(Con.Now() + 5, p.X, p.Y, os::kMouB1);
    Con.Mouse(Con.Now() + 10, p.X, p.Y, 0);
    Run(30);
  }

  TableProbe Tsc;
};

}  // namespace qor::test

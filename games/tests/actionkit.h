// The fixture of the action games' tests: the board games' fixture with
// the action games' slots filled, their stream types registered (also
// through the shell's seam), and Esc left to the games (the command line does not
// take it for the user screen).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "games/action/actiongames.h"
#include "games/registry.h"
#include "games/tests/boardkit.h"
#include "shell/base/seams.h"
#include "ui/views/framework.h"

namespace qor::test {

class ActionTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    InstallActionGames();
    // The application of the fixture was built before: its types are
    // registered here, and by every application built later.
    ShellSeams.Games.RegisterTypes = RegisterGameTypes;
    RegisterGameTypes();
    UiSettings.InterfaceOptions &= ~0x04u;
  }

  bool HomeFileExists(std::string_view Name) const { return access(HomeFile(Name).c_str(), F_OK) == 0; }
  template <class T>
  static std::string Bytes(const T& Value) {
    return std::string(reinterpret_cast<const char*>(&Value), sizeof Value);
  }
};

}  // namespace qor::test

// The fixture of the command files' tests: the application on the
// headless console with the command files' seams, a temporary tree mapped
// as drive D: (the current directory D:\, the swap directory D:\swap\ with
// the temporary batch file z0.bat), the panels' reply block of the test's
// own, and the recording program (QOR_ARGREC), which writes its arguments
// to Dir + "/args".
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/progfiles.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "platform/osfile.h"
#include "shell/base/seams.h"
#include "shell/host/startstate.h"
#include "shell/running/cmdfiles.h"
#include "shell/running/cmdmacros.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"

namespace qor::test {

inline TPanelFiles& PanelReply() {
  static TPanelFiles files;
  return files;
}

class CmdFilesTest : public AppTest {
 protected:
  void SetUp() override {
    for (const char* name : kChanged) Saved_.push_back(os::Environment().Get(name));
    AppTest::SetUp();
    InstallCommandFiles();
    Dir = MakeTempDir("cmdfiles");
    mkdir((Dir + "/swap").c_str(), 0700);
    MapDrive('D', Dir);
    LfnChDir("D:\\");
    SwapDir = "D:\\swap\\";
    TempBatName = "D:\\swap\\z0.bat";
    TempMenuName = "D:\\swap\\z0.mnu";
    ASSERT_EQ(os::ResolveHostPath(HomeDirPath().view(), Home), 0);
    os::Environment().Unset("COMSPEC");
    os::Environment().Set("ARGREC_ARGS", Dir + "/args");
    PanelReply() = TPanelFiles{};
    ShellSeams.Panels.QueryCurrentFiles = [](TPanelFiles& F) {
      F = PanelReply();
      return true;
    };
  }
  void TearDown() override {
    SwapDir.clear();
    TempBatName.clear();
    TempMenuName.clear();
    AppTest::TearDown();
    for (std::size_t i = 0; i < Saved_.size(); ++i) {
      if (Saved_[i]) os::Environment().Set(kChanged[i], *Saved_[i]);
      else os::Environment().Unset(kChanged[i]);
    }
  }

  // A file of the tree (or any host path) with its mode.
  static void Put(const std::string& Path, std::string_view Text, mode_t Mode = 0644) {
    WriteHostFile(Path, Text);
    chmod(Path.c_str(), Mode);
  }
  // The arguments the recording program got; empty when it did not run.
  std::vector<std::string> Recorded() {
    const std::string path = Dir + "/args";
    std::vector<std::string> args;
    if (access(path.c_str(), F_OK) != 0) return args;
    const std::string s = ReadHostFile(path);
    std::remove(path.c_str());
    for (std::size_t from = 0, at; (at = s.find('\0', from)) != std::string::npos; from = at + 1)
      args.push_back(s.substr(from, at - from));
    return args;
  }
  // The lines of a script or menu file (program path), without the line
  // ends.
  static std::vector<std::string> Lines(std::string_view Name) {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadCommandFile(Name, false, lines)) << Name;
    return lines;
  }
  static bool Exists(const std::string& HostPath) { return access(HostPath.c_str(), F_OK) == 0; }
  // Text typed from At ms on, a key each ms.
  void Type(int64_t At, std::string_view Text) {
    for (char c : Text) {
      bool shifted = false;
      const os::PcKey k = os::KeyOfChar(static_cast<uint8_t>(c), shifted);
      Key(At++, k, shifted ? os::kModShift : 0);
    }
  }
  // Some row of the shown screen holds Text.
  bool Shows(std::string_view Text) const {
    for (int y = 0; y < Con.Rows(); ++y)
      if (Row(y).find(Text) != std::string::npos) return true;
    return false;
  }

  std::string Dir, Home;
  const std::string Rec = QOR_ARGREC;

 private:
  static constexpr const char* kChanged[] = {"COMSPEC", "ARGREC_ARGS"};
  std::vector<std::optional<std::string>> Saved_;
};

}  // namespace qor::test

// The fixture of the application's tests: the headless console with its
// virtual clock (Tuesday 5 March 2024, 12:34:56), the framework started as
// the program starts it, the program's own resource files, and the
// application built on an 80 x 25 screen (the terminal's pointer, so no
// cell changes under the mouse). Every setting is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/fileapi.h"
#include "platform/args.h"
#include "platform/console_headless.h"
#include "platform/cp866.h"
#include "platform/environ.h"
#include "shell/app/app.h"
#include "shell/base/seams.h"
#include "shell/desktopfile.h"
#include "shell/host/startstate.h"
#include "shell/startup.h"
#include "shell/tests/configkit.h"
#include "ui/tests/testapp.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"

namespace qor::test {

// Writes down the commands the executor is handed and does not carry out
// (ShellSeams.Tests.CommandLeft).
inline std::vector<uint32_t>& ExecutedCommands() {
  static std::vector<uint32_t> commands;
  return commands;
}
inline void RecordLeftCommands() {
  ExecutedCommands().clear();
  ShellSeams.Tests.CommandLeft = [](uint32_t C) { ExecutedCommands().push_back(C); };
}

class AppTest : public testing::Test {
 protected:
  explicit AppTest(int Cols = 80, int Rows = 25) : Con(Cols, Rows) {}

  void SetUp() override {
    Settings_ = SettingTexts();
    os::SetProgramArgs(std::vector<std::string>{"qor"});
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    os::Environment().Unset("QORLNG");
    os::Environment().Unset("QORIDLE");
    Con.Install();
    Con.Clock().SetNow({2024, 3, 5, 2, 12, 34, 56, 0});
    StartFramework();
    // What an earlier test of this process left is not read.
    for (const String& f : {DesktopFileName(), SwapDesktopFileName()}) EraseFile(f.view());
    DriverSettings.MouseOptions |= 0x02;
    RecordLeftCommands();
    App = new TShellApp;
  }
  void TearDown() override {
    // The desktop file is written as the application ends: a box about a
    // view of the test that cannot be stored is answered.
    AnswerBoxes(os::PcKey::Esc);
    FreeObject(App);
    StopFramework();
    SetSettingTexts(Settings_);
  }

  // The application's loop for ForMs of the virtual clock, until the loop
  // ends.
  void Run(int64_t ForMs) {
    const int64_t until = Con.Now() + ForMs;
    Con.Wake(until);
    App->EndState = 0;
    while (App->EndState == 0 && Con.Now() < until) {
      TEvent e;
      App->GetEvent(e);
      App->HandleEvent(e);
      if (e.What != evNothing) App->EventError(e);
    }
  }
  // F runs in every idle pass from now on.
  void Watch(std::function<void()> F) { App->Insert(new IdleWatch(std::move(F))); }
  // Input At ms from now.
  void Key(int64_t At, os::PcKey K, uint8_t Mods = 0) { Con.Key(Con.Now() + At, K, Mods); }
  void Press(int64_t At, int X, int Y, uint16_t Buttons = os::kMouB1) { Con.Mouse(Con.Now() + At, X, Y, Buttons); }

  // N cells of the shown screen from (X, Y) as UTF-8.
  std::string Glyphs(int X, int Y, int N) const {
    std::string s;
    for (int i = 0; i < N; ++i) os::AppendUtf8(s, os::Cp866Glyph(Con.CharAt(X + i, Y)));
    return s;
  }
  std::string Row(int Y) const { return Glyphs(0, Y, Con.Cols()); }

  // From now on every modal box that comes up is answered with Key; its
  // rows as shown (trimmed, joined by '|') go into BoxTexts.
  void AnswerBoxes(os::PcKey Key = os::PcKey::Enter) {
    BoxTexts.clear();
    Con.OnWait = [this, Key] {
      TView* box = Framework.TopView;
      if (!box || box == App || !Con.ScriptDone()) return;
      TPoint at;
      box->MakeGlobal(TPoint{0, 0}, at);
      std::string text;
      for (int y = at.Y; y < at.Y + box->Size.Y && y < Con.Rows(); ++y) {
        std::string row = Glyphs(std::max(at.X, 0), y, std::min(box->Size.X, Con.Cols() - std::max(at.X, 0)));
        while (!row.empty() && row.back() == ' ') row.pop_back();
        const std::size_t first = row.find_first_not_of(' ');
        if (first != std::string::npos) text += (text.empty() ? "" : "|") + row.substr(first);
      }
      BoxTexts.push_back(text);
      Con.Key(Con.Now() + 1, Key);
    };
  }
  std::vector<std::string> BoxTexts;

  os::HeadlessConsole Con;
  TShellApp* App = nullptr;

 private:
  std::vector<std::string> Settings_;
};

}  // namespace qor::test

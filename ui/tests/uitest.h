// The fixture of the framework's tests: a headless console with its
// virtual clock installed, the framework and the drivers fresh, the
// screen opened, the core's boxes the framework's, and the resource files
// those that `qorres --fixture` wrote into the build tree (texts "T<n>",
// hints "H<n>", dialog n a static text "D<n>").
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/registry.h"
#include "platform/args.h"
#include "platform/console_headless.h"
#include "platform/cp866.h"
#include "platform/environ.h"
#include "ui/boxes/install.h"
#include "ui/menus/popups.h"
#include "ui/registry.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/videomodes.h"
#include "ui/views/framework.h"

namespace qor::test {

struct TimedEvent {
  TEvent E;
  int64_t At;
};

class UiTest : public testing::Test {
 protected:
  explicit UiTest(int Cols = 80, int Rows = 25) : Con(Cols, Rows) {}

  void SetUp() override {
    os::SetProgramArgs(std::vector<std::string>{"qor"});
    os::Environment().Set("QORDLG", QOR_RES_FIXTURE);
    os::Environment().Unset("QORLNG");
    Con.Install();
    ResetFramework();
    RegisterCoreTypes();
    RegisterUiTypes();
    InstallResourceHooks();
    InstallMenuHooks();
    InstallBoxHooks();
    InitScreenUnit();
    InitVideo();
  }
  void TearDown() override {
    DoneResources();
    DoneVideo(true, false);
  }

  // Polls GetEvent until the virtual clock reaches UntilMs; the events
  // with the time they came.
  std::vector<TimedEvent> Run(int64_t UntilMs) {
    std::vector<TimedEvent> out;
    while (Con.Now() < UntilMs) {
      TEvent e;
      GetEvent(e);
      if (e.What != evNothing) out.push_back({e, Con.Now()});
    }
    return out;
  }
  std::vector<TimedEvent> Keys(int64_t UntilMs) {
    std::vector<TimedEvent> out;
    for (const TimedEvent& t : Run(UntilMs))
      if (t.E.What == evKeyDown) out.push_back(t);
    return out;
  }

  // N cells of the shown screen from column X of row Y as UTF-8, each byte
  // by the glyph code page 866 shows for it, so that a test reads as the
  // screen looks: "╔═[3]═ Title ═╗". GlyphColumn reads down column X.
  std::string Glyphs(int X, int Y, int N) const { return GlyphRun(X, Y, N, 1, 0); }
  std::string GlyphColumn(int X, int Y, int N) const { return GlyphRun(X, Y, N, 0, 1); }

  os::HeadlessConsole Con;

 private:
  std::string GlyphRun(int X, int Y, int N, int Dx, int Dy) const {
    std::string s;
    for (int i = 0; i < N; ++i) os::AppendUtf8(s, os::Cp866Glyph(Con.CharAt(X + i * Dx, Y + i * Dy)));
    return s;
  }
};

}  // namespace qor::test

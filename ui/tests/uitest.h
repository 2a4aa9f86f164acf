// The fixture of the framework's tests: a headless console with its
// virtual clock installed, the framework and the drivers fresh, the
// screen opened.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/args.h"
#include "platform/console_headless.h"
#include "ui/registry.h"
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
    Con.Install();
    ResetFramework();
    RegisterUiTypes();
    InitScreenUnit();
    InitVideo();
  }
  void TearDown() override { DoneVideo(true, false); }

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

  os::HeadlessConsole Con;
};

}  // namespace qor::test

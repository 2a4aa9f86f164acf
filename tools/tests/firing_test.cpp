// Events falling due on the application's desktop: one reminder box each
// with the completion beep, the text as it stands, delete, daily and
// weekly applied, the change broadcast; the box that closes by itself and
// never confirms another dialog; further events firing on top of an open
// box; command lines run, failing, and asked about while a dialog is open;
// the clock jumping forward and back; a long list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/timers.h"
#include "shell/app/app.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "tools/tests/schedkit.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/modaltexts.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {
namespace {

using test::AddEvents;
using test::EventTexts;
using test::NewEvent;

// Counts the scheduler's change broadcasts, unseen and never stored.
class ChangeWatch : public TView {
 public:
  ChangeWatch() : TView(TRect()) {
    State &= ~sfVisible;
    Options |= ofNotStored;
    EventMask |= evBroadcast;
  }
  void HandleEvent(TEvent& E) override {
    if (E.What == evBroadcast && E.Message.Command == cmSchedulerChanged) ++Count;
    TView::HandleEvent(E);
  }
  int Count = 0;
};

// The modal dialogs on the desktop.
int ModalDepth() {
  int n = 0;
  Framework.Desktop->ForEach([&](TView* V) { n += (V->State & sfModal) != 0; });
  return n;
}

bool BoxShows(const std::string& Box, std::string_view Text) { return Box.find(Text) != std::string::npos; }

class Firing : public test::SchedulerTest {
 protected:
  void SetUp() override {
    SchedulerTest::SetUp();
    Framework.Desktop->Insert(Changes = new ChangeWatch);
    Dir = qor::test::MakeTempDir("events");
  }
  TSchedulerEvent* Event(int32_t I) { return SchedulerEvents->Event(I); }
  std::string DateOf(int32_t I) { return std::to_string(Event(I)->Day) + "." + std::to_string(Event(I)->Month); }

  ChangeWatch* Changes = nullptr;
  std::string Dir;
};

TEST_F(Firing, EachDueEventShowsItsBoxOnceAndIsMovedOnAsItSays) {
  AddEvents({NewEvent(3, 5, 12, 0, 0, "lunch"), NewEvent(1, 1, 12, 34, 0, "stretch", efDaily),
             NewEvent(3, 5, 12, 30, 0, "report", efWeekly), NewEvent(3, 1, 8, 0, 0, "gone", efDelete),
             NewEvent(3, 6, 0, 0, 0, "tomorrow"), NewEvent(12, 1, 0, 0, 0, "later", efWeekly)});
  AnswerBoxes();
  Run(3000);
  // Each fires on top of the box before it, so the last one is answered
  // first.
  ASSERT_EQ(BoxTexts.size(), 4u);
  const char* shown[] = {"gone", "report", "stretch", "lunch"};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(BoxShows(BoxTexts[i], shown[i])) << BoxTexts[i];
  const std::pair<int, int> tone(int{MiscSetup.CopySndFreq}, int{MiscSetup.CopySndDel});  // packed fields, copied
  EXPECT_EQ(Con.Beeps, (std::vector<std::pair<int, int>>(4, tone)));
  EXPECT_EQ(Changes->Count, 4);
  EXPECT_EQ(EventTexts(), "lunch|stretch|report|tomorrow|later");
  EXPECT_EQ(DateOf(1), "5.3") << "daily: the day it fired";
  EXPECT_EQ(DateOf(2), "12.3") << "weekly: a week on";
  EXPECT_EQ(Event(0)->Fired + Event(1)->Fired + Event(2)->Fired, 3);
  EXPECT_EQ(Event(3)->Fired + Event(4)->Fired, 0);
  // Fired once in the run, whatever the repetition.
  Run(3000);
  EXPECT_EQ(BoxTexts.size(), 4u);
  Reload();
  EXPECT_EQ(EventTexts(), "lunch|stretch|report|tomorrow|later");
  EXPECT_EQ(DateOf(2), "12.3");
}

TEST_F(Firing, TheTextIsShownAsItStands) {
  AddEvents({NewEvent(3, 5, 12, 0, 0, "50% off %s %d"), NewEvent(3, 5, 12, 0, 1, "")});
  AnswerBoxes();
  Run(1000);
  ASSERT_EQ(BoxTexts.size(), 2u);
  EXPECT_TRUE(BoxShows(BoxTexts[1], "50% off %s %d")) << BoxTexts[1];
  EXPECT_TRUE(BoxShows(BoxTexts[0], "(no text)")) << BoxTexts[0];
}

TEST_F(Firing, AReminderClosesByItselfAndNeverConfirmsTheNextDialog) {
  AddEvents({NewEvent(3, 5, 12, 0, 0, "closes", efAutoClose)});
  const int64_t start = Con.Now();
  int64_t lastShown = -1;
  Con.OnWait = [&] {
    if (dynamic_cast<TDialog*>(Framework.TopView)) lastShown = Con.Now() - start;
  };
  Run(4000);
  EXPECT_GE(lastShown, 2400);
  EXPECT_LE(lastShown, 2600);
  EXPECT_EQ(dynamic_cast<TDialog*>(Framework.TopView), nullptr);

  // Closed by the user first: the delay goes with the box, so a dialog
  // opened afterwards ends only by its own key.
  Con.OnWait = nullptr;
  AddEvents({NewEvent(3, 5, 12, 0, 0, "closed early", efAutoClose)});
  uint32_t ended = 0;
  Press(os::PcKey::Enter);
  Then([&] { ended = ExecDialogWithData(new TDialog(TRect(0, 0, 30, 8), "probe"), nullptr); });
  Key(3500, os::PcKey::Esc);
  Run(4000);
  EXPECT_EQ(ended, cmCancel);
  EXPECT_EQ(ScheduledMessageDueMs(), -1);
}

// Both fire, the second on top of the first's box, and both go, whatever
// their order in the list.
TEST_F(Firing, EventsDueWhileABoxIsOpenFireOnTopOfIt) {
  AddEvents({NewEvent(3, 5, 9, 0, 0, "first", efDelete), NewEvent(6, 1, 0, 0, 0, "stays"),
             NewEvent(3, 4, 9, 0, 0, "second", efDelete)});
  std::set<TView*> seen;
  std::vector<std::pair<std::string, int>> boxes;
  Con.OnWait = [&] {
    TView* top = Framework.TopView;
    if (!dynamic_cast<TDialog*>(top) || !seen.insert(top).second) return;
    boxes.emplace_back(qor::test::ModalTexts(), ModalDepth());
    Con.Key(Con.Now() + 1, os::PcKey::Enter);
  };
  Run(2000);
  EXPECT_EQ(boxes, (std::vector<std::pair<std::string, int>>{{"second", 2}, {"first", 1}}));
  EXPECT_EQ(EventTexts(), "stays");
  EXPECT_EQ(SchedulerEvents->Count, 2);
  EXPECT_EQ(SchedulerEvents->At(1), nullptr);
  Reload();
  EXPECT_EQ(EventTexts(), "stays");
}

TEST_F(Firing, CommandLinesRunAsTypedAndAFailureIsShown) {
  // The last one falls due once the first box is answered: with a box
  // open it would ask first.
  AddEvents({NewEvent(3, 5, 9, 0, 0, "> \techo fired > '" + Dir + "/out'  \t"), NewEvent(3, 5, 9, 0, 1, ">exit 3"),
             NewEvent(3, 5, 12, 34, 58, ">")});
  AnswerBoxes();
  Run(3000);
  EXPECT_EQ(qor::test::ReadHostFile(Dir + "/out"), "fired\n");
  ASSERT_EQ(BoxTexts.size(), 2u);
  EXPECT_TRUE(BoxShows(BoxTexts[0], "Error executing:exit 3")) << BoxTexts[0];
  EXPECT_TRUE(BoxShows(BoxTexts[1], "Error executing:")) << BoxTexts[1];
  EXPECT_FALSE(BoxShows(BoxTexts[1], "exit")) << BoxTexts[1];
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Event(i)->Fired, 1) << i;
  EXPECT_TRUE(Con.Beeps.empty());
}

// With a dialog running, the beep calls the user and the question decides:
// No runs nothing; Yes cancels the dialog and runs the line.
TEST_F(Firing, ACommandAsksFirstWhileADialogRuns) {
  for (const auto key : {os::PcKey::Esc, os::PcKey::Enter}) {
    const bool yes = key == os::PcKey::Enter;
    SCOPED_TRACE(yes);
    std::remove((Dir + "/out").c_str());
    Con.Beeps.clear();
    AddEvents({NewEvent(3, 5, 9, 0, 0, ">echo ran > '" + Dir + "/out'")});
    std::string question;
    TView* probe = nullptr;
    Con.OnWait = [&] {
      TView* top = Framework.TopView;
      if (top == probe) {
        Con.Key(Con.Now() + 1, os::PcKey::Esc);
      } else if (question.empty()) {
        question = qor::test::ModalTexts();
        Con.Key(Con.Now() + 1, key);
      }
    };
    probe = new TDialog(TRect(0, 0, 30, 8), "probe");
    EXPECT_EQ(ExecDialogWithData(probe, nullptr), cmCancel);
    Con.OnWait = nullptr;
    EXPECT_TRUE(BoxShows(question, "A scheduled command is due.")) << question;
    EXPECT_EQ(Con.Beeps.size(), 1u);
    EXPECT_TRUE(test::EventFileExists());
    EXPECT_EQ(access((Dir + "/out").c_str(), F_OK) == 0, yes);
    EXPECT_EQ(Event(SchedulerEvents->EventCount() - 1)->Fired, 1);
  }
}

// A tick reads the wall clock: after a jump forward each passed event
// fires once; set back, none fires again.
TEST_F(Firing, TheClockJumpingFiresEachPassedEventOnce) {
  AddEvents({NewEvent(3, 6, 9, 0, 0, "wednesday"), NewEvent(3, 7, 9, 0, 0, "thursday"),
             NewEvent(3, 5, 12, 40, 0, "daily", efDaily), NewEvent(3, 20, 0, 0, 0, "later")});
  AnswerBoxes();
  Run(1000);
  EXPECT_TRUE(BoxTexts.empty());
  Con.Clock().SetNow({2024, 3, 8, 5, 13, 0, 0, 0});
  Run(3000);
  ASSERT_EQ(BoxTexts.size(), 3u);
  EXPECT_TRUE(BoxShows(BoxTexts[2], "wednesday"));
  EXPECT_TRUE(BoxShows(BoxTexts[1], "thursday"));
  EXPECT_TRUE(BoxShows(BoxTexts[0], "daily"));
  Con.Clock().SetNow({2024, 3, 8, 5, 12, 39, 58, 0});
  Run(5000);
  EXPECT_EQ(BoxTexts.size(), 3u);
}

TEST_F(Firing, OneDueEventAmongAHundredFiresInTheFirstIdleWait) {
  for (int i = 0; i < 99; ++i) AddEvents({NewEvent(12, 1 + i % 28, 0, 0, 0, "later")});
  AddEvents({NewEvent(3, 5, 12, 0, 0, "now")});
  AnswerBoxes();
  Run(1000);
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_TRUE(BoxShows(BoxTexts[0], "now"));
}

// An idle program wakes for the scheduler at the start of each second
// while an event waits to fire, and not at all once every event has fired.
TEST_F(Firing, TheSchedulerIsDueEverySecondWhileAnEventWaits) {
  EXPECT_EQ(ShellSeams.Tools.SchedulerDueMs(), -1);
  AddEvents({NewEvent(3, 5, 12, 35, 16, "soon")});  // 20 s from the start
  AnswerBoxes();
  Con.Clock().Advance(300);
  EXPECT_EQ(ShellSeams.Tools.SchedulerDueMs(), 700);
  Run(21000);
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_EQ(ShellSeams.Tools.SchedulerDueMs(), -1);
}

}  // namespace
}  // namespace qor::tools

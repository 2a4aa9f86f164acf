// The scheduler window on the application's desktop (today is Tuesday 5
// March 2024, 12:34:56): command 3557 and its windows, the lines, the
// event editor with its fields, flags and month grid, the reordering and
// the moving mode, deleting, editing an event the tick removes meanwhile,
// and the window's stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects.h"
#include "core/streams.h"
#include "platform/cp866.h"
#include "platform/keycodes.h"
#include "shell/executor.h"
#include "tools/scheduler/editor.h"
#include "tools/scheduler/window.h"
#include "tools/tests/schedkit.h"
#include "ui/controls/clusters.h"
#include "ui/tests/modaltexts.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {
namespace {

using os::PcKey;
using test::AddEvents;
using test::EventTexts;
using test::NewEvent;

// The helpers look the views up afresh on each call, because windows and the editor come and go
// while a test runs. Press and Then queue steps that Run plays, so whatever a step captures by
// reference has to live until Run is over; an empty Due afterwards shows that no step was left
// unplayed.
class SchedulerWindow : public test::SchedulerTest {
 protected:
  // Command 3557 as the application hands it to its executor.
  void Open() {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = 3557;
    App->ExecCommand(e);
  }
  // Null when the desktop's current view is not a scheduler window; List() dereferences the result
  // unchecked, so it needs such a window in front.
  static TSchedulerDialog* Window() { return dynamic_cast<TSchedulerDialog*>(Framework.Desktop->Current); }
  static TSchedulerList* List() { return Window()->List; }
  // The editor is modal and so is the top view while it is open; once it has closed there is
  // nothing here to cast.
  static TDialog* Editor() { return dynamic_cast<TDialog*>(Framework.TopView); }
  static TDatePicker* Picker() { return InModal<TDatePicker>(); }
  // The editor's input line Index (0 = the month), in the order of the
  // record.
  static std::string Field(int Index) {
    std::vector<std::string> texts;
    Editor()->ForEach([&](TView* V) {
      // Each input line found goes in front of those before it, which turns the order of the visit
      // round into the order of the record.
      if (auto* l = dynamic_cast<TInputLine*>(V)) texts.insert(texts.begin(), l->Data.str());
    });
    // An index past the last line gives "?", which no test expects, so a missing field fails
    // instead of reading beyond the vector.
    return Index < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(Index)] : "?";
  }
  // Program text as the screen shows it.
  static std::string Shown(std::string_view Text) {
    std::string s;
    // The lists hold CP866 bytes while the expected strings here are UTF-8, so each byte is
    // converted before a comparison, the column bar included.
    for (char c : Text) os::AppendUtf8(s, os::Cp866Glyph(static_cast<uint8_t>(c)));
    return s;
  }
  static std::string Line(int32_t I) { return Shown(List()->GetText(I, 255).view()); }
  static std::string Lines() {
    std::string s;
    // The list has one line more than there are events, the empty one for a new event, so the
    // joined text ends in a bare '|'.
    for (int32_t i = 0; i < List()->Range; ++i) s += (i ? "|" : "") + Line(i);
    return s;
  }
  // The day and month the picker selects.
  static std::string Picked() { return std::to_string(Picker()->SelectedDay()) + "." + std::to_string(Picker()->Month); }
  void Click(TView* V, int X, int Y, bool Double) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = mbLeftButton;
    e.Mouse.Double = Double ? 1 : 0;
    // X and Y count from the view's own corner, but a mouse event carries screen coordinates. The
    // event then goes straight to the view, past the script's queue.
    V->MakeGlobal(TPoint{X, Y}, e.Mouse.Where);
    V->HandleEvent(e);
  }
  // A missing file reads as "-", which keeps it apart from a file that exists but is empty.
  std::string FileBytes() { return test::EventFileExists() ? qor::test::ReadHostFile(test::EventFileHost()) : "-"; }
};

TEST_F(SchedulerWindow, TheCommandOpensOneMoreWindowEachTime) {
  EXPECT_TRUE(CommandEnabled(3557));
  AddEvents({NewEvent(3, 6, 9, 5, 0, "Dentist")});
  Open();
  TSchedulerDialog* first = Window();
  ASSERT_NE(first, nullptr);
  Open();
  ASSERT_NE(Window(), nullptr);
  // A second command must make a new window, not bring the first one forward.
  EXPECT_NE(Window(), first);
  EXPECT_EQ(Window()->GetTitle(255), "Scheduler");
  EXPECT_EQ(Window()->HelpCtx, 48086);
  EXPECT_EQ(Window()->Size, (TPoint{71, 17}));
  EXPECT_EQ(Window()->Origin, (TPoint{4, 2}));
  EXPECT_TRUE(List()->GetState(sfSelected));
  // One event and the empty last line.
  EXPECT_EQ(List()->Range, 2);
  EXPECT_EQ(List()->Focused, 0);
  TPoint at;
  List()->MakeGlobal(TPoint{0, 0}, at);
  // The line's own text starts with one blank and the list draws one more column before it, hence
  // two blanks and 31 glyphs in all.
  EXPECT_EQ(Glyphs(at.X, at.Y, 31), "  06-03-2024 │ 09:05:00 Dentist");
}

TEST_F(SchedulerWindow, EachLineShowsWhenAndWhat) {
  AddEvents({NewEvent(3, 6, 9, 5, 0, "Dentist"), NewEvent(1, 1, 17, 30, 0, "Wake up", efDaily),
             NewEvent(12, 24, 18, 0, 0, ">  make  release \t"), NewEvent(5, 1, 0, 0, 0, "")});
  Open();
  // A daily event shows no date. A text starting with '>' is shown as "Run: " with the blanks at
  // both its ends dropped and the inner double blank kept. The last '|' belongs to the empty line.
  EXPECT_EQ(Lines(),
            " 06-03-2024 │ 09:05:00 Dentist| Every day  │ 17:30:00 Wake up| 24-12-2024 │ 18:00:00 Run: make  release|"
            " 01-05-2024 │ 00:00:00 (no text)|");
  // The second argument limits the length: one blank, ten characters of date and one blank make
  // 12.
  EXPECT_EQ(List()->GetText(0, 12), " 06-03-2024 ");
}

// Ins on the first line: the fields typed, a flag checked, the date picked
// on the grid and handed to its fields with Enter.
TEST_F(SchedulerWindow, InsAddsAnEventThroughTheEditor) {
  AddEvents({NewEvent(6, 1, 8, 0, 0, "old")});
  Open();
  Press(PcKey::Insert);
  Then([&] {
    ASSERT_NE(Picker(), nullptr);
    EXPECT_EQ(Editor()->GetTitle(255), "New event");
    EXPECT_EQ(Editor()->HelpCtx, 48088);
    EXPECT_EQ(Editor()->Size, (TPoint{66, 17}));
    EXPECT_TRUE(dynamic_cast<TEventMonthLine*>(Editor()->Current));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Field(i), "") << i;
    EXPECT_EQ(Picked(), "5.3");
  });
  Press(PcKey::A, os::kModAlt);
  // From today, the 5th, two days right give the 7th and a week down gives the 14th.
  Press(PcKey::Right);
  Press(PcKey::Right);
  Press(PcKey::Down);
  Then([&] { EXPECT_EQ(Picked(), "14.3"); });
  Press(PcKey::Enter);
  Then([&] {
    // The grid fills the fields two characters wide, so March arrives as " 3".
    EXPECT_EQ(Field(0), " 3");
    EXPECT_EQ(Field(1), "14");
  });
  Press(PcKey::R, os::kModAlt);
  TypeText("9");
  Press(PcKey::I, os::kModAlt);
  TypeText("30");
  Press(PcKey::T, os::kModAlt);
  TypeText("Dentist");
  Press(PcKey::W, os::kModAlt);
  Press(PcKey::T, os::kModAlt);
  Press(PcKey::Enter);
  Run(1000);
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(EventTexts(), "Dentist|old");
  const TSchedulerEvent& e = *SchedulerEvents->Event(0);
  EXPECT_EQ(e.Flags, efWeekly);
  EXPECT_EQ(e.Fired, 0);
  EXPECT_EQ(Line(0), " 14-03-2024 │ 09:30:00 Dentist");
  EXPECT_EQ(List()->Range, 3);
  // Reading the file again proves that confirming the editor also wrote it; the list alone would
  // not show that.
  Reload();
  EXPECT_EQ(EventTexts(), "Dentist|old");
}

// Space on the empty last line makes a new event there; confirmed with
// every field empty it is today at 00:00:00, which has passed: it fires.
TEST_F(SchedulerWindow, AnEmptyNewEventIsTodayAtMidnightAndFiresAtOnce) {
  AddEvents({NewEvent(6, 1, 8, 0, 0, "a"), NewEvent(6, 2, 8, 0, 0, "b")});
  Open();
  // With two events the empty line has index 2, the same as the event count.
  List()->FocusItem(2);
  Press(PcKey::Space);
  Press(PcKey::Enter);
  // The firing puts up a box during Run, which has to be answered for the script to go on.
  AnswerBoxes();
  Run(1000);
  EXPECT_EQ(SchedulerEvents->EventCount(), 3);
  const TSchedulerEvent& e = *SchedulerEvents->Event(2);
  // Month and day in one number: 3 * 100 + 5 is 305, today.
  EXPECT_EQ(e.Month * 100 + e.Day, 305);
  EXPECT_EQ(e.Hour + e.Minute + e.Second, 0);
  EXPECT_EQ(e.Text, nullptr);
  EXPECT_EQ(e.Fired, 1);
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_NE(BoxTexts[0].find("(no text)"), std::string::npos);
}

TEST_F(SchedulerWindow, TheEditorHoldsWhatIsTypedWithinTheRanges) {
  // Values too high are held at the top of their range, so 13 becomes month 12 and 75 becomes
  // minute 59. A month or day that is empty, zero or no number falls back to today's; a time field
  // falls back to 0, as does "7 " with its trailing blank.
  const struct {
    const char* Fields[5];
    int Month, Day, Hour, Minute, Second;
  } cases[] = {
      {{"13", "45", "30", "75", "99"}, 12, 31, 23, 59, 59},
      {{"x", " 7", "7 ", "0", "-1"}, 3, 7, 0, 0, 0},
      {{"0", "", " 1", "1", "10"}, 3, 5, 1, 1, 10},
  };
  Open();
  for (const auto& c : cases) {
    Press(PcKey::Insert);
    for (const char* f : c.Fields) {
      TypeText(f);
      Press(PcKey::Tab);
    }
    Press(PcKey::Enter);
  }
  // The third case, today at 01:01:10, has already passed at 12:34:56 and fires during Run; the
  // other two still lie ahead.
  AnswerBoxes();
  Run(2000);
  ASSERT_EQ(SchedulerEvents->EventCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& c = cases[2 - i];  // each went in before the one typed earlier
    const TSchedulerEvent& e = *SchedulerEvents->Event(i);
    EXPECT_EQ((std::vector<int>{e.Month, e.Day, e.Hour, e.Minute, e.Second}),
              (std::vector<int>{c.Month, c.Day, c.Hour, c.Minute, c.Second}))
        << c.Fields[0];
  }
}

TEST_F(SchedulerWindow, ThePickerMovesTheDayWithinTheMonth) {
  Open();
  Press(PcKey::Insert);
  Press(PcKey::A, os::kModAlt);
  // Left and Right wrap round within the month (1 to 31 and back), while Up and Down stop at its
  // ends: 4 less a week is held at 1, 29 plus a week at 31. Changing the month selects its first
  // day, and Space returns to today. Left from 1 February reaches the 29th, as 2024 is a leap
  // year.
  const struct {
    PcKey Key;
    uint8_t Mods;
    const char* Picked;
  } steps[] = {
      {PcKey::Left, 0, "4.3"},        {PcKey::Up, 0, "1.3"},   {PcKey::Left, 0, "31.3"},
      {PcKey::Right, 0, "1.3"},       {PcKey::Down, 0, "8.3"}, {PcKey::Down, 0, "15.3"},
      {PcKey::Down, 0, "22.3"},       {PcKey::Down, 0, "29.3"}, {PcKey::Down, 0, "31.3"},
      {PcKey::Up, 0, "24.3"},         {PcKey::Left, os::kModShift, "23.3"},
      {PcKey::Minus, 0, "1.2"},       {PcKey::Left, 0, "29.2"}, {PcKey::End, 0, "1.12"},
      {PcKey::Home, 0, "1.1"},        {PcKey::Space, 0, "5.3"},
  };
  for (const auto& s : steps) {
    Press(s.Key, s.Mods);
    Then([&] { EXPECT_EQ(Picked(), s.Picked) << static_cast<int>(s.Key); });
  }
  Then([&] {
    // The wheel steps a week; a press picks the day under it (March 2024
    // begins on a Friday) and a double press hands it on; the weekday row
    // picks nothing.
    TEvent wheel;
    wheel.What = evMouseWheel;
    wheel.Mouse.Buttons = mbWheelBack;
    Picker()->MakeGlobal(TPoint{0, 3}, wheel.Mouse.Where);
    Picker()->HandleEvent(wheel);
    EXPECT_EQ(wheel.What, evNothing);
    // A week back from the 5th would leave the month, so it stops at the 1st.
    EXPECT_EQ(Picked(), "1.3");
    // Row 3 starts with Monday the 4th, so row 4 starts with the 11th and column 9 falls on
    // Wednesday the 13th.
    Click(Picker(), 9, 4, false);
    EXPECT_EQ(Picked(), "13.3");
    Click(Picker(), 9, 1, false);
    EXPECT_EQ(Picked(), "13.3");
    // This cell lies beyond the end of March, and the last day is picked instead.
    Click(Picker(), 26, 7, false);
    EXPECT_EQ(Picked(), "31.3");
    // Single presses only move the selection; the fields stay empty until the double press below.
    EXPECT_EQ(Field(1), "");
    Click(Picker(), 0, 3, true);
    EXPECT_EQ(Picked(), "4.3");
    EXPECT_EQ(Field(0), " 3");
    EXPECT_EQ(Field(1), " 4");
  });
  // A selected field keeps what is typed there.
  Press(PcKey::D, os::kModAlt);
  Then([&] {
    // SelectDay moves the grid without telling the editor, so the broadcast is sent by hand while
    // the day field has the focus. The field keeps " 4" although the grid stands on the 20th.
    Picker()->SelectDay(20);
    Message(Editor(), evBroadcast, cmDayChosen, Picker());
    EXPECT_EQ(Field(1), " 4");
  });
  // Tab leaves the grid.
  Press(PcKey::A, os::kModAlt);
  Press(PcKey::Tab);
  Then([&] { EXPECT_FALSE(Picker()->GetState(sfSelected)); });
  Press(PcKey::Esc);
  Run(3000);
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(SchedulerEvents->EventCount(), 0);
}

TEST_F(SchedulerWindow, CtrlUpAndCtrlDownReorderWithoutSaving) {
  AddEvents({NewEvent(6, 1, 8, 0, 0, "a"), NewEvent(6, 2, 8, 0, 0, "b"), NewEvent(6, 3, 8, 0, 0, "c")});
  SaveEvents();
  const std::string saved = FileBytes();
  Open();
  // Each row starts from the order the row before it left. The first event cannot go up, the last
  // one cannot pass the empty line, and the empty line itself does not move; in those cases the
  // focus stays as well.
  const struct {
    int From;
    bool Up;
    const char* Order;
    int Focused;
  } steps[] = {{2, true, "a|c|b", 1}, {1, true, "c|a|b", 0}, {0, true, "c|a|b", 0},
               {0, false, "a|c|b", 1}, {2, false, "a|c|b", 2}, {3, true, "a|c|b", 3}, {3, false, "a|c|b", 3}};
  for (const auto& s : steps) {
    // The step runs after the loop has ended; s refers to an element of the array, which is still
    // alive then.
    Then([&] { List()->FocusItem(s.From); });
    Press(s.Up ? PcKey::Up : PcKey::Down, os::kModCtrl);
    Then([&] {
      EXPECT_EQ(EventTexts(), s.Order) << s.From << s.Up;
      EXPECT_EQ(List()->Focused, s.Focused) << s.From << s.Up;
      // The placeholder is a null item and has to stay behind the three events whatever is moved.
      EXPECT_EQ(SchedulerEvents->At(3), nullptr);
    });
  }
  Run(1000);
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(FileBytes(), saved);
}

// The moving mode carries the event with the cursor: Esc puts it back
// where it was and saves nothing, Enter saves; the empty last line takes
// no event.
TEST_F(SchedulerWindow, TheMovingModeCarriesTheEventUntilEnterOrEsc) {
  AddEvents({NewEvent(6, 1, 8, 0, 0, "a"), NewEvent(6, 2, 8, 0, 0, "b"), NewEvent(6, 3, 8, 0, 0, "c")});
  SaveEvents();
  const std::string saved = FileBytes();
  Open();
  Press(PcKey::M, os::kModAlt);
  Press(PcKey::Down);
  Press(PcKey::Down);
  // The third Down has no event left to pass, so "a" stops at index 2, before the empty line.
  Press(PcKey::Down);
  Then([&] {
    EXPECT_EQ(EventTexts(), "b|c|a");
    EXPECT_EQ(Window()->HelpCtx, 48087);
  });
  Press(PcKey::Esc);
  Then([&] {
    EXPECT_EQ(EventTexts(), "a|b|c");
    EXPECT_EQ(List()->Focused, 0);
    EXPECT_EQ(Window()->HelpCtx, 48086);
    EXPECT_EQ(FileBytes(), saved);
  });
  Press(PcKey::M, os::kModAlt);
  Press(PcKey::Down);
  Press(PcKey::Enter);
  Run(1000);
  // No step may be left over, and Enter, unlike Esc above, must have changed the file.
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(EventTexts(), "b|a|c");
  EXPECT_NE(FileBytes(), saved);
  Reload();
  EXPECT_EQ(EventTexts(), "b|a|c");
}

TEST_F(SchedulerWindow, DeletingAsksAndTheLastEventTakesTheFileAlong) {
  AddEvents({NewEvent(3, 6, 9, 5, 0, "Dentist")});
  // The file has to exist beforehand, or its absence at the end would prove nothing.
  SaveEvents();
  Open();
  std::string question;
  Press(PcKey::Delete);
  Then([&] { question = Shown(qor::test::ModalTexts()); });
  Press(PcKey::Esc);
  Then([&] { EXPECT_EQ(EventTexts(), "Dentist"); });
  Then([&] { List()->FocusItem(1); });
  Press(PcKey::Delete);  // the empty line: no question
  Then([&] {
    // No top view means that no question is open.
    EXPECT_EQ(Framework.TopView, nullptr);
    List()->FocusItem(0);
  });
  Press(PcKey::Delete);
  Press(PcKey::Enter);
  Run(1000);
  EXPECT_TRUE(Due.empty());
  // The question quotes the whole line with its leading blank, hence the two blanks after
  // "delete".
  EXPECT_EQ(question, "Do you wish to delete  06-03-2024 │ 09:05:00 Dentist?");
  EXPECT_EQ(SchedulerEvents->EventCount(), 0);
  EXPECT_EQ(List()->Range, 1);
  EXPECT_FALSE(test::EventFileExists());
}

TEST_F(SchedulerWindow, EditingFillsTheEditorAndReplacesTheEvent) {
  AddEvents({NewEvent(3, 6, 9, 5, 0, "Dentist", efWeekly | efCatchUp)});
  // Marked as fired by hand, so that cancelling (the mark stays) can be told from confirming (it
  // is cleared).
  SchedulerEvents->Event(0)->Fired = 1;
  Open();
  Press(PcKey::Space);
  Then([&] {
    EXPECT_EQ(Editor()->GetTitle(255), "Edit event");
    // A second of 0 is shown as an empty field, and the other numbers are padded to two
    // characters.
    const char* fields[] = {" 3", " 6", " 9", " 5", "", "Dentist"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Field(i), fields[i]) << i;
    EXPECT_EQ(InModal<TCheckBoxes>()->Value, uint32_t{efWeekly | efCatchUp});
  });
  Press(PcKey::Esc);
  Then([&] { EXPECT_EQ(SchedulerEvents->Event(0)->Fired, 1) << "cancelled: unchanged"; });
  Press(PcKey::Space);
  Press(PcKey::T, os::kModAlt);
  TypeText("Doctor");
  Press(PcKey::Enter);
  Run(1000);
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(EventTexts(), "Doctor");
  EXPECT_EQ(SchedulerEvents->Event(0)->Fired, 0);
  EXPECT_EQ(SchedulerEvents->Event(0)->Flags, efWeekly | efCatchUp);
  Reload();
  EXPECT_EQ(EventTexts(), "Doctor");
}

// While the editor or the question is open the tick may remove events (as
// it does after a firing, with its broadcast): a new event still goes in
// within the list, an edited or deleted one that is gone takes nothing
// with it.
TEST_F(SchedulerWindow, EventsTheTickRemovesMeanwhileAreLeftAlone) {
  // Only the events go, from the front; the placeholder is not counted by EventCount and stays.
  // The broadcast then lets the open windows take up the shorter list.
  const auto removeAll = [] {
    while (SchedulerEvents->EventCount()) SchedulerEvents->AtFree(0);
    Message(Framework.Application, evBroadcast, cmSchedulerChanged, nullptr);
  };
  AddEvents({NewEvent(6, 1, 8, 0, 0, "a"), NewEvent(6, 2, 8, 0, 0, "b")});
  Open();
  List()->FocusItem(2);
  Press(PcKey::Insert);
  Then(removeAll);
  // June keeps the new event ahead of today, so it does not fire during the test. The line it was
  // meant for, index 2, no longer exists, and it lands at index 0.
  TypeText("6");
  Press(PcKey::T, os::kModAlt);
  TypeText("new");
  Press(PcKey::Enter);
  Then([&] {
    EXPECT_EQ(EventTexts(), "new");
    EXPECT_EQ(List()->Range, 2);
  });
  for (PcKey key : {PcKey::Space, PcKey::Delete}) {
    Then([&] { List()->FocusItem(0); });
    Press(key);
    Then(removeAll);
    Press(PcKey::Enter);
    Then([&] {
      EXPECT_EQ(SchedulerEvents->EventCount(), 0);
      // The placeholder alone is left. "again" is then put in to give the next round an event to
      // open, and after the last round it is the one remaining.
      EXPECT_EQ(SchedulerEvents->Count, 1);
      AddEvents({NewEvent(6, 3, 8, 0, 0, "again")});
      List()->Update();
    });
  }
  Run(2000);
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(EventTexts(), "again");
}

// Every open window shows what a firing changed.
TEST_F(SchedulerWindow, AFiringRefreshesEveryWindow) {
  AddEvents({NewEvent(6, 1, 8, 0, 0, "a")});
  Open();
  TSchedulerList* first = List();
  Open();
  // It was due at 12:00:00, before the current 12:34:56, so the tick fires it, and efDelete
  // removes it afterwards. Being put straight into the list it is announced to no window, which is
  // why both lists are updated by hand.
  AddEvents({NewEvent(3, 5, 12, 0, 0, "goes", efDelete)});
  first->Update();
  List()->Update();
  EXPECT_EQ(List()->Range, 3);
  AnswerBoxes();
  Run(1000);
  EXPECT_EQ(BoxTexts.size(), 1u);
  EXPECT_EQ(first->Range, 2);
  EXPECT_EQ(List()->Range, 2);
}

TEST_F(SchedulerWindow, TheWindowComesBackFromItsStoredForm) {
  AddEvents({NewEvent(6, 1, 8, 0, 0, "a"), NewEvent(6, 2, 8, 0, 0, "b")});
  Open();
  List()->FocusItem(1);
  Local<TMemoryStream> s;
  s.Put(Window());
  ASSERT_EQ(s.Status, stOk);
  Window()->Close();
  // Added after the window was stored, to tell a range taken from the live list (three events and
  // the empty line, 4) from one kept in the stream, which would be 3. The focused line does come
  // from the stream.
  AddEvents({NewEvent(6, 3, 8, 0, 0, "c")});
  s.Seek(0);
  auto* back = s.GetAs<TSchedulerDialog>();
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->List, nullptr);
  EXPECT_EQ(back->List->Owner, back);
  EXPECT_EQ(back->List->Range, 4);
  EXPECT_EQ(back->List->Focused, 1);
  // Lines() reads the desktop's current window, so the restored one has to be inserted first.
  InsertWindow(back);
  EXPECT_EQ(Lines(), " 01-06-2024 │ 08:00:00 a| 02-06-2024 │ 08:00:00 b| 03-06-2024 │ 08:00:00 c|");
}

}  // namespace
}  // namespace qor::tools

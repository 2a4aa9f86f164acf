// The window list on the application's desktop: what it lists and
// focuses, going to, closing, hiding and showing windows, and the window
// animation while it runs.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "core/objects.h"
#include "platform/keycodes.h"
#include "shell/gadgets/windowlist.h"
#include "shell/tests/scriptkit.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using os::PcKey;

// WindowList() returns only once its list closes, so the tests queue their key presses and checks
// in Due beforehand, and these run in that order while the list is open. An empty Due afterwards
// proves that the queued steps ran.
class WindowLists : public test::ScriptedAppTest {
 protected:
  TWindow* Open(std::string_view Title, int32_t Number = wnNoNumber) {
    auto* w = new TWindow(TRect(0, 0, 30, 8), Title, Number);
    Framework.Desktop->Insert(w);
    return w;
  }
  static TWindowListBox* Box() { return InModal<TWindowListBox>(); }
};

TEST_F(WindowLists, OneWindowIsListedAndFocusedNoneShowsNothing) {
  bool ran = false;
  Then([&] { ran = true; });
  WindowList();
  EXPECT_FALSE(ran);
  // The step was not taken because no list opened; left in Due it would come first in the next
  // call.
  Due.clear();

  Open("Alpha", 0);
  Then([&] {
    TWindowListBox* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Range, 1);
    EXPECT_EQ(box->Focused, 0);
    EXPECT_EQ(box->GetText(0, 255), "1 Alpha");
  });
  Press(PcKey::Esc);
  WindowList();
  EXPECT_TRUE(Due.empty());
}

TEST_F(WindowLists, TheFirstFocusFollowsTheKindOfTheCurrentWindow) {
  Open("Edit - b.txt");
  TWindow* other = Open("Other");
  Open("Edit - a.txt");
  // The list runs from the front window back: a.txt 0, Other 1, b.txt 2. With a.txt current, focus
  // passes over Other to the next "Edit" window. Once Other is in front the order is Other, a.txt,
  // b.txt, and with no second window of its kind focus falls on 1.
  Then([&] { EXPECT_EQ(Box()->Focused, 2); });
  Press(PcKey::Esc);
  WindowList();
  other->MakeFirst();
  Then([&] { EXPECT_EQ(Box()->Focused, 1); });
  Press(PcKey::Esc);
  WindowList();
  EXPECT_TRUE(Due.empty());
}

TEST_F(WindowLists, HidingShowingAndClosingKeepTheListOpenUntilTheLastWindowGoes) {
  TWindow* second = Open("Second");
  Open("First");
  // Nonzero values let the first check see them zeroed while the list is open, and the last lines
  // see 5 and 3 restored.
  UiSettings.WinExplodeDelay = 5;
  UiSettings.ExtExplodeValue = 3;
  Then([&] {
    EXPECT_EQ(UiSettings.WinExplodeDelay, 0);
    EXPECT_EQ(UiSettings.ExtExplodeValue, 0);
    EXPECT_EQ(Box()->Focused, 1);
  });
  Press(PcKey::H, os::kModAlt);
  Then([&] {
    ASSERT_NE(Box(), nullptr);
    EXPECT_FALSE(second->GetState(sfVisible));
    // The hidden mark takes the second column, which is blank for a visible window.
    EXPECT_EQ(Box()->GetText(1, 255), " \xB0Second");
    EXPECT_EQ(Box()->Focused, 1);
  });
  Press(PcKey::S, os::kModAlt);
  Then([&] {
    ASSERT_NE(Box(), nullptr);
    EXPECT_TRUE(second->GetState(sfVisible));
    EXPECT_EQ(Box()->GetText(1, 255), "  Second");
  });
  Press(PcKey::C, os::kModAlt);
  Then([&] {
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->Range, 1);
    EXPECT_EQ(Box()->Focused, 0);  // the index was past the end
  });
  // Closing the last window ends the list as well, so no Esc is queued.
  Press(PcKey::C, os::kModAlt);
  WindowList();
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(Framework.Desktop->FirstThat([](TView* V) { return dynamic_cast<TWindow*>(V) != nullptr; }), nullptr);
  EXPECT_EQ(UiSettings.WinExplodeDelay, 5);
  EXPECT_EQ(UiSettings.ExtExplodeValue, 3);
}

TEST_F(WindowLists, GoingToAWindowSelectsItAndMinimisingToggles) {
  TWindow* second = Open("Second");
  TWindow* first = Open("First");
  Press(PcKey::M, os::kModAlt);
  Then([&] { EXPECT_TRUE(second->Minimized()); });
  Press(PcKey::M, os::kModAlt);
  Then([&] { EXPECT_FALSE(second->Minimized()); });
  // Leaves Second minimised again, so Enter has to restore it as well as select it.
  Press(PcKey::M, os::kModAlt);
  Press(PcKey::Enter);
  WindowList();
  EXPECT_TRUE(Due.empty());
  EXPECT_FALSE(second->Minimized());
  EXPECT_TRUE(second->GetState(sfSelected));
  EXPECT_FALSE(first->GetState(sfSelected));
}

}  // namespace
}  // namespace qor

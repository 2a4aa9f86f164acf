// Status boxes on the desktop and the break checks between the steps of an
// operation.
#include "ui/boxes/statusbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/screen/screen.h"
#include "ui/tests/boxkit.h"
#include "ui/views/commands.h"

namespace qor {
namespace {

using os::PcKey;

bool OnDeskOf(TGroup* Desk, const TView* V) {
  return Desk->FirstThat([&](TView* P) { return P == V; }) != nullptr;
}

class StatusBoxes : public test::BoxTest {
 protected:
  // B on the desktop, centred, lines "L0" ... filled.
  template <class T>
  T* Shown(T* B) {
    Desk->Insert(B);
    for (int32_t i = 0; i < B->Lines->Count; ++i) B->SetLine(i, "L" + std::to_string(i));
    return B;
  }
  // Row Y of box B as the screen shows it.
  std::string BoxRow(const TView* B, int32_t Y) const {
    return Glyphs(B->Origin.X, Desk->Origin.Y + B->Origin.Y + Y, B->Size.X);
  }
  // A key event as the drivers give it.
  static TEvent KeyEvent(uint32_t Code) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    return e;
  }
};

TEST_F(StatusBoxes, TheLinesShownLeaveRoomForTheCancelButton) {
  auto* with = Shown(new TStatusBox(TRect(0, 0, 30, 6), true));
  EXPECT_EQ(with->Lines->Count, 5);
  EXPECT_EQ(with->GetBounds(), TRect(25, 8, 55, 14));  // centred on the desktop
  EXPECT_NE(BoxRow(with, 1).find("L0"), std::string::npos);
  EXPECT_NE(BoxRow(with, 2).find("L1"), std::string::npos);
  for (int y = 3; y < 6; ++y) EXPECT_EQ(BoxRow(with, y).find("L"), std::string::npos) << y;
  ASSERT_NE(with->CancelButton, nullptr);
  EXPECT_EQ(with->CancelButton->Origin.Y, 3);
  FreeObject(with);
  auto* without = Shown(new TStatusBox(TRect(0, 0, 30, 6), false));
  without->Title = "Copying";
  without->Footer = "2 of 7";
  without->DrawView();
  for (int y = 1; y <= 4; ++y) EXPECT_NE(BoxRow(without, y).find("L" + std::to_string(y - 1)), std::string::npos) << y;
  EXPECT_EQ(BoxRow(without, 0), "╔═════════ Copying ══════════╗");
  EXPECT_EQ(BoxRow(without, 5), "╚══════════ 2 of 7 ══════════╝");
  EXPECT_EQ(BoxRow(without, 1), "║             L0             ║");
}

// A text too long widens the box: by 11 the right edge moves 5 and the
// left 6, the next time the other way round; never beyond the desktop,
// where the text loses its middle instead. The Cancel button stays
// centred.
TEST_F(StatusBoxes, ALongTextWidensTheBoxAlternatelyAndWithinItsOwner) {
  auto* b = Shown(new TStatusBox(TRect(0, 0, 20, 7), true));
  EXPECT_EQ(b->GetBounds(), TRect(30, 8, 50, 15));
  b->SetLine(0, std::string(27, 'a'));
  EXPECT_EQ(b->GetBounds(), TRect(24, 8, 55, 15));
  b->SetLine(1, std::string(36, 'b'));
  EXPECT_EQ(b->GetBounds(), TRect(20, 8, 60, 15));
  EXPECT_EQ(b->CancelButton->Origin.X, (40 - b->CancelButton->Size.X) / 2);
  EXPECT_NE(BoxRow(b, 2).find(std::string(36, 'b')), std::string::npos);
  b->SetLine(2, std::string(100, 'c'));
  const std::string cut = CutMiddleAnsi(std::string(100, 'c'), 76);
  EXPECT_EQ(PStrView(static_cast<PString>(b->Lines->At(2))), cut);
  const TRect r = b->GetBounds();
  EXPECT_EQ(r.B.X - r.A.X, static_cast<int32_t>(cut.size()) + 4);
  EXPECT_GE(r.A.X, 0);
  EXPECT_LE(r.B.X, 80);
  // A line outside the box is ignored.
  b->SetLine(6, "x");
  b->SetLine(-1, "x");
  EXPECT_EQ(b->GetBounds(), r);
}

// The same text again draws nothing; another text draws its row only.
TEST_F(StatusBoxes, TheSameTextDoesNotRedraw) {
  auto* b = Shown(new TStatusBox(TRect(0, 0, 30, 6), false));
  b->SetLine(0, "abc");
  const int32_t y = Desk->Origin.Y + b->Origin.Y + 1, x = b->Origin.X + 2;
  TDrawCell& cell = ScreenBuffer[y * ScreenWidth + x];
  cell = static_cast<TDrawCell>((cell & 0xFF00) | 'Z');
  b->SetLine(0, "abc");
  EXPECT_EQ(cell & 0xFF, 'Z');
  b->SetLine(0, "abd");
  EXPECT_EQ(cell & 0xFF, ' ');
}

TEST_F(StatusBoxes, TheBoxMovesWithTheArrowsAndCannotBeClosed) {
  auto* b = Shown(new TStatusBox(TRect(0, 0, 30, 6), true));
  b->Title = "Search";
  const TPoint at = b->Origin;
  for (uint32_t k : {os::kbLeft, os::kbUp}) {
    TEvent e = KeyEvent(k);
    b->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
  }
  EXPECT_EQ(b->Origin, (TPoint{at.X - 1, at.Y - 1}));
  // Neither the close command nor the quit, and the program cannot quit.
  EXPECT_NE(Message(b, evCommand, cmClose, nullptr), nullptr);
  EXPECT_NE(Message(b, evCommand, cmQuit, nullptr), nullptr);
  EXPECT_TRUE(OnDeskOf(Desk, b));
  EXPECT_FALSE(App->Valid(cmQuit));
  EXPECT_TRUE(b->Valid(cmClose));
  String title;
  Message(b, evCommand, cmGetTitle, &title);
  EXPECT_EQ(title, "Search");
  // Brought to the front by its title; its title the program's while it is
  // selected, with the window commands.
  static std::vector<std::string> titles;
  titles.clear();
  UiSeams.Bridge.WindowTitle = [](std::string_view T) { titles.emplace_back(T); };
  auto* w = new TWindow(TRect(0, 0, 40, 10), "Other", wnNoNumber);
  Desk->Insert(w);
  w->Select();
  // A box that is to be selected is made selectable by its caller.
  b->Options |= ofSelectable;
  titles.clear();
  const String wanted("Search");
  EXPECT_NE(Message(Desk, evBroadcast, cmSelectStatusBox, const_cast<String*>(&wanted)), nullptr);
  EXPECT_EQ(Desk->First(), b);
  EXPECT_TRUE(b->State & sfActive);
  EXPECT_EQ(titles, std::vector<std::string>{"Search"});
  EXPECT_TRUE(CommandEnabled(cmNext));
  b->SetState(sfSelected, false);
  EXPECT_FALSE(CommandEnabled(cmNext));
  EXPECT_FALSE(b->State & sfActive);
  FreeObject(b);
  EXPECT_TRUE(App->Valid(cmQuit));
}

// What each check takes for a break; the rest goes to the view or, for the
// visible check, to the application.
TEST_F(StatusBoxes, EachCheckHasItsBreaks) {
  enum Check { kView, kVisible, kHidden };
  struct Case {
    const char* Name;
    Check Which;
    bool Cancel;  // the box has a Cancel button
    std::vector<test::BoxKey> Keys;
    bool Break;
  };
  using P = PcKey;
  const Case cases[] = {
      {"Esc, to the view's check", kView, false, {{P::Esc}}, true},
      {"Enter is no break there", kView, false, {{P::Enter}}, false},
      {"Enter to a box with Cancel: its Cancel", kView, true, {{P::Enter}}, true},
      {"Esc is none of the visible check", kVisible, false, {{P::Esc}}, false},
      {"the Cancel of the visible check", kVisible, true, {{P::Esc}}, true},
      {"Esc without Cancel, hidden", kHidden, false, {{P::Esc}}, true},
      {"Enter, hidden", kHidden, false, {{P::Enter}}, true},
      {"Space, hidden", kHidden, false, {{P::Space}}, true},
      {"Alt+S, hidden", kHidden, false, {{P::S, os::kModAlt}}, true},
      {"a letter is none", kHidden, false, {{P::X}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* b = new TStatusBox(TRect(0, 0, 30, 6), c.Cancel);
    // The visible check's box takes part in the application's events.
    if (c.Which == kVisible) b->Options |= ofSelectable;
    Shown(b);
    int64_t at = Con.Now();
    for (const test::BoxKey& k : c.Keys) Con.Key(at += 10, k.Key, k.Mods);
    uint8_t cancelled = 0;
    // Two checks: a key the box turns into its Cancel is taken by the next.
    for (int i = 0; i < 2 && !cancelled; ++i) {
      while (!Con.ScriptDone() || !App->QueueEmpty()) {
        const int64_t before = Con.Now();
        if (c.Which == kView) CheckBreakView(b, cancelled, nullptr);
        else if (c.Which == kVisible) CheckBreakVisible(b, cancelled, nullptr);
        else CheckBreakHidden(b, cancelled, nullptr);
        if (Con.Now() == before) Con.Clock().Advance(1);
        if (cancelled) break;
      }
    }
    EXPECT_EQ(cancelled != 0, c.Break);
    EXPECT_TRUE(OnDeskOf(Desk, b));
    FreeObject(b);
    App->ClearQueue();
  }
  // The break flag breaks at once; no view, no check; a break is never
  // taken back.
  UserAbort = true;
  auto* b = Shown(new TStatusBox(TRect(0, 0, 30, 6), false));
  for (auto* check : {&CheckBreakView, &CheckBreakVisible, &CheckBreakHidden}) {
    uint8_t cancelled = 0;
    Con.Key(Con.Now() + 1, PcKey::X);
    Con.Clock().Advance(2);
    check(b, cancelled, nullptr);
    EXPECT_EQ(cancelled, 1);
    check(nullptr, cancelled, nullptr);
    EXPECT_EQ(cancelled, 1);
  }
  UserAbort = false;
}

// The visible check lets the application work: another window closes, the
// quit command is dropped.
TEST_F(StatusBoxes, TheVisibleCheckHandsEventsToTheApplication) {
  auto* b = Shown(new TStatusBox(TRect(0, 0, 30, 6), true));
  auto* w = new TWindow(TRect(0, 0, 20, 8), "Other", wnNoNumber);
  Desk->Insert(w);
  w->Select();
  TEvent quit;
  quit.What = evCommand;
  quit.Message.Command = cmQuit;
  App->PutEvent(quit);
  TEvent close;
  close.What = evCommand;
  close.Message.Command = cmClose;
  App->PutEvent(close);
  uint8_t cancelled = 0;
  CheckBreakVisible(b, cancelled, nullptr);
  CheckBreakVisible(b, cancelled, nullptr);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(OnDeskOf(Desk, w));
  EXPECT_TRUE(OnDeskOf(Desk, b));
}

// A break with a prompt asks Yes or No (0xA03): Yes cancels, No goes on.
TEST_F(StatusBoxes, APromptAsksFirst) {
  const String prompt("Stop it?");
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    auto* b = Shown(new TStatusBox(TRect(0, 0, 30, 6), false));
    Con.Key(Con.Now() + 5, PcKey::Esc);
    const test::BoxShot& s = ShotOfNextRun(yes ? std::vector<test::BoxKey>{{PcKey::Enter}}
                                               : std::vector<test::BoxKey>{{PcKey::Tab}, {PcKey::Enter}});
    uint8_t cancelled = 0;
    while (!Con.ScriptDone()) CheckBreakHidden(b, cancelled, &prompt);
    EXPECT_EQ(cancelled != 0, yes);
    ASSERT_TRUE(s.Seen);
    EXPECT_EQ(s.Texts, std::vector<std::string>{"Stop it?"});
    EXPECT_EQ(s.HelpCtx, 48001);
    EXPECT_EQ(s.Buttons, (std::vector<std::pair<std::string, uint32_t>>{{"T76", cmYes}, {"T78", cmNo}}));
    FreeObject(b);
  }
}

// A timed box looks at events only when its interval has passed, however
// often it is asked; its lines lose leading control characters and are
// cut to the desktop less 8.
class CountingBox : public TTimedStatusBox {
 public:
  using TTimedStatusBox::TTimedStatusBox;
  void HandleEvent(TEvent& E) override {
    if (E.What == evKeyDown) Seen.push_back(os::Clock().MonotonicMs());
    TTimedStatusBox::HandleEvent(E);
  }
  std::vector<int64_t> Seen;
};

TEST_F(StatusBoxes, ATimedBoxLooksAtItsIntervals) {
  auto* b = Shown(new CountingBox(TRect(0, 0, 30, 6), false, 50));
  const int64_t start = Con.Now();
  for (int64_t t = start + 1; t < start + 300; t += 5) Con.Key(t, PcKey::X);
  std::vector<int64_t> asked;
  while (Con.Now() < start + 300) {
    asked.push_back(Con.Now());
    EXPECT_FALSE(b->CheckCancel(nullptr));
    Con.Clock().Advance(5);
  }
  EXPECT_GT(asked.size(), 50u);
  ASSERT_GE(b->Seen.size(), 4u);
  EXPECT_LE(b->Seen.size(), 6u);
  for (std::size_t i = 1; i < b->Seen.size(); ++i) EXPECT_GE(b->Seen[i] - b->Seen[i - 1], 50) << i;
  b->SetLine(0, "\x03\x01 text");
  EXPECT_EQ(PStrView(static_cast<PString>(b->Lines->At(0))), " text");
  b->SetLine(1, std::string(100, 'x'));
  EXPECT_EQ(PStrView(static_cast<PString>(b->Lines->At(1))), CutMiddleAnsi(std::string(100, 'x'), 72));
}

// The plain box shows its current line in colour 17, the others in 31.
TEST_F(StatusBoxes, ThePlainBoxHighlightsItsCurrentLine) {
  App->AppPalettes = false;  // the identity palette: the colours are the attributes
  auto* b = Shown(new TPlainStatusBox(TRect(0, 0, 30, 6), false));
  const int32_t x = b->Origin.X + 1, y = Desk->Origin.Y + b->Origin.Y;
  b->DrawView();
  EXPECT_EQ(Con.AttrAt(x, y + 1), 31 + 17);
  EXPECT_EQ(Con.AttrAt(x, y + 2), 31 + 17);
  b->SetCurrent(1);
  b->DrawView();
  EXPECT_EQ(Con.AttrAt(x, y + 1), 31 + 31);
  EXPECT_EQ(Con.AttrAt(x, y + 2), 31 + 17);
}

}  // namespace
}  // namespace qor

/*
 * Feeds scripted key packets, shift changes and mouse reports to the console and checks the events
 * the drivers make of them. A test first queues its input with times in milliseconds, then `Run`
 * or `Keys` polls up to a given time and returns the events, each with the time it came out.
 * Timing is part of what is checked, since double presses, held keys and auto-repeat depend on it.
 * The last test needs no console and covers the routines that fill draw buffers.
 */
#include "ui/screen/drivers.h"

#include <gtest/gtest.h>

#include "platform/keycodes.h"
#include "ui/tests/uitest.h"

namespace qor {
namespace {

using test::TimedEvent;
using test::UiTest;

// Builds a packet from raw values, for combinations whose exact character, scan code and shift
// bits matter. It is marked final, as a finished key press.
os::KeyPacket Packet(uint8_t Char, uint8_t Scan, uint16_t Shift) {
  os::KeyPacket k;
  k.Char = Char, k.Scan = Scan, k.Shift = Shift, k.Status = os::kKeyFinal;
  return k;
}

class Keyboard : public UiTest {};

// A key code holds the character in its low byte, the scan code in the next and the shift bits
// above them. 0x31E41 is shift bits 3, scan code 0x1E and 'A'. In 0x77300, Ctrl (4) joins both
// Shift bits (3), and the 0xE0 character has become zero.
TEST_F(Keyboard, PacketsBecomeKeyCodes) {
  struct Case {
    os::KeyPacket K;
    uint32_t Code;
  };
  const Case cases[] = {
      {Packet('A', 0x1E, os::kShRightShift), 0x31E41},  // either Shift sets both bits
      {Packet(0x01, 0x1E, os::kShCtrl), 0x41E01},        // Ctrl+A keeps its character
      {Packet('1', 0x02, os::kShCtrl), 0x40200},         // Ctrl+1 does not
      {Packet(0xE0, 0x48, 0), 0x4800},                   // grey Up: 0xE0 cleared
      {Packet(0xE0, 0x73, os::kShCtrl | os::kShLeftShift), 0x77300},
      {Packet(' ', 0x39, os::kShCtrl), 0x43900},
      {Packet(0, 0x1E, os::kShAlt | os::kShCapsLock), 0x81E00},  // lock bits stay out of the code
  };
  int64_t t = 0;
  // Presses lie a full second apart, so none can pair up with the one before it.
  for (const Case& c : cases) Con.Key(t += 1000, c.K);
  const auto keys = Keys(t + 1000);
  ASSERT_EQ(keys.size(), std::size(cases));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].E.Key.KeyCode, cases[i].Code) << i;
    // Unlike the code, `ShiftByte` keeps the low byte of the packet's shift state as it came: one
    // Shift stays one bit and the lock bits remain.
    EXPECT_EQ(keys[i].E.Key.ShiftByte, static_cast<uint8_t>(cases[i].K.Shift));
    EXPECT_EQ(keys[i].E.Source, 1);
  }
  EXPECT_EQ(keys.back().E.Key.ShiftByte & kbCapsState, kbCapsState);
}

// The second press comes 100 ms after the first and is marked double. The third is just as close
// to the second, but a finished pair does not carry on, so it counts as a first press.
TEST_F(Keyboard, DoubleFlagForTheSameKeyWithinTheTime) {
  Con.Key(0, os::PcKey::F3);
  Con.Key(100, os::PcKey::F3);
  Con.Key(200, os::PcKey::F3);  // a third starts again
  Con.Key(1000, os::PcKey::F3);
  Con.Key(1300, os::PcKey::F3);  // 300 ms later: no double
  const auto keys = Keys(2000);
  ASSERT_EQ(keys.size(), 5u);
  const uint8_t want[] = {0, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(keys[i].E.Key.KeyCode, os::KeyCodeOf(os::PcKey::F3));
    EXPECT_EQ(keys[i].E.Key.Double, want[i]) << i;
  }
}

// Under this setting a Tab is held back until it is clear what follows: a second Tab, another key,
// or nothing for the double-press time. Five presses therefore give four events.
TEST_F(Keyboard, TabHeldForCompletion) {
  DriverSettings.NameCompKWHotkeys = 6;
  Con.Key(0, os::PcKey::Tab);          // single: 273 ms late, no double
  Con.Key(1000, os::PcKey::Tab);       // two within the time: one, double
  Con.Key(1100, os::PcKey::Tab);
  Con.Key(2000, os::PcKey::Tab);       // held, then another key: the Tab first
  Con.Key(2100, os::PcKey::X);
  const auto keys = Keys(3000);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].E.Key.KeyCode, os::kbTab);
  EXPECT_EQ(keys[0].E.Key.Double, 0);
  // The Tab pressed at 0 comes out when the wait ends; the range leaves room for the polling step.
  EXPECT_GT(keys[0].At, 273);
  EXPECT_LT(keys[0].At, 300);
  EXPECT_EQ(keys[1].E.Key.KeyCode, os::kbTab);
  EXPECT_EQ(keys[1].E.Key.Double, 1);
  // The second press settles the matter, so the pair comes out at once, as one event.
  EXPECT_EQ(keys[1].At, 1100);
  EXPECT_EQ(keys[2].E.Key.KeyCode, os::kbTab);
  // The held Tab is released by the X at 2100 and has to come before it, or the order of typing
  // would be lost.
  EXPECT_EQ(keys[2].At, 2100);
  EXPECT_EQ(keys[3].E.Key.KeyCode, os::KeyCodeOf(os::PcKey::X));
  EXPECT_EQ(keys[3].E.Key.Double, 0);
}

// A modifier counts as pressed alone when it goes down and up with no other key or modifier in
// between. That is known at the release, so the Alt pressed at 0 is reported at 50.
TEST_F(Keyboard, LoneAltAndCtrl) {
  Con.Shift(0, kbAltShift);  // Alt alone: once
  Con.Shift(50, 0);
  Con.Shift(1000, kbAltShift);  // Alt with a letter: the letter only
  Con.Key(1020, Packet(0, 0x2D, os::kShAlt));
  Con.Shift(1050, 0);
  Con.Shift(2000, kbAltShift | kbLeftShift);  // Alt with Shift: nothing
  Con.Shift(2050, 0);
  Con.Shift(3000, kbCtrlShift);  // Ctrl alone
  Con.Shift(3050, 0);
  const auto keys = Keys(4000);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].E.Key.KeyCode, os::kbAltAlone);
  EXPECT_EQ(keys[0].At, 50);
  EXPECT_EQ(keys[1].E.Key.KeyCode, os::KeyCodeOf(os::PcKey::X, os::kModAlt));
  EXPECT_EQ(keys[2].E.Key.KeyCode, os::kbCtrlAlone);
  EXPECT_EQ(ShiftState, 0);
}

// The packet carries the Ctrl state without a character or scan code. The one at 600 follows
// Ctrl+A under the same hold and vanishes; the release at 700 gives no Ctrl-alone code either,
// since a key came in between. The one at 2000 comes out after 2000 + 273 ms.
TEST_F(Keyboard, QuickSearchKeyPacket) {
  DriverSettings.QuickSearch = 1;
  const os::KeyPacket ctrlPacket = Packet(0, 0, os::kShCtrl);
  // After a delivered key while Ctrl is still down: dropped.
  Con.Shift(0, kbCtrlShift);
  Con.Key(10, Packet(0x01, 0x1E, os::kShCtrl));
  Con.Key(600, ctrlPacket);
  Con.Shift(700, 0);
  // Otherwise held back the double-press time.
  Con.Key(2000, ctrlPacket);
  const auto keys = Keys(3000);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].E.Key.KeyCode, os::KeyCodeOf(os::PcKey::A, os::kModCtrl));
  EXPECT_EQ(keys[1].E.Key.KeyCode, os::ComposeKeyCode(0, 0, os::kShCtrl));
  EXPECT_GT(keys[1].At, 2273);
}

// A Backspace with no key after it for about 500 ms is followed by an extra pause code. The first
// press gets one; the second is cut short by the A 200 ms later, so three presses give four codes.
TEST_F(Keyboard, PauseAfterBackspace) {
  Con.Key(0, os::PcKey::Backspace);
  Con.Key(1000, os::PcKey::Backspace);
  Con.Key(1200, os::PcKey::A);  // another key within the pause: no pause code
  const auto keys = Keys(3000);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].E.Key.KeyCode, os::kbBack);
  EXPECT_EQ(keys[1].E.Key.KeyCode, os::kbBackspacePause);
  EXPECT_GT(keys[1].At, 500);
  EXPECT_LT(keys[1].At, 510);
  EXPECT_EQ(keys[2].E.Key.KeyCode, os::kbBack);
  EXPECT_EQ(keys[3].E.Key.KeyCode, os::KeyCodeOf(os::PcKey::A));
}

// The first call reports a tick, and the second finds none because the clock has not moved. 55 ms
// make one tick.
TEST_F(Keyboard, TickEvents) {
  TEvent e;
  GetTickEvent(e);
  EXPECT_EQ(e.What, evTick);
  GetTickEvent(e);
  EXPECT_EQ(e.What, evNothing);
  Con.Clock().Advance(55);
  GetTickEvent(e);
  EXPECT_EQ(e.What, evTick);
  EXPECT_EQ(e.Tick.Ticks, 1u);
}

// The script ends at 5 ms but the run asks for 1,000 seconds. After 100 idle polls the console
// throws, so a loop waiting for input that will not come ends instead of hanging.
TEST_F(Keyboard, PollingOnAfterTheScriptFailsTheTest) {
  Con.IdlePollLimit = 100;
  Con.Key(5, os::PcKey::A);
  EXPECT_THROW(Run(1'000'000), os::HeadlessScriptExhausted);
}

class Mouse : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ReinitMouse();
  }
  // One click is a press and its release 50 ms later at the same cell.
  void Click(int64_t At, int X, int Y, uint16_t State = os::kMouB1) {
    Con.Mouse(At, X, Y, State);
    Con.Mouse(At + 50, X, Y, 0);
  }
  std::vector<TimedEvent> Downs(int64_t UntilMs) {
    std::vector<TimedEvent> out;
    for (const TimedEvent& t : Run(UntilMs))
      if (t.E.What == evMouseDown) out.push_back(t);
    return out;
  }
};

// Eight ticks of 55 ms are 440 ms. The click at 400 is inside that time and the one at 3450, 450
// ms after its predecessor, is outside. The click at 800 is close enough to the one at 400, but
// that one already ended a pair.
TEST_F(Mouse, DoubleClicks) {
  Click(0, 10, 5);
  Click(400, 10, 5);  // same cell within 8 ticks: double
  Click(800, 10, 5);  // a third starts a new pair
  Click(3000, 10, 5);
  Click(3450, 10, 5);  // 8 ticks later: no double
  Click(6000, 10, 5);
  Click(6100, 11, 5);  // another cell: no double
  const auto downs = Downs(7000);
  ASSERT_EQ(downs.size(), 7u);
  const uint8_t want[] = {0, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(downs[i].E.Mouse.Double, want[i]) << i;
    EXPECT_EQ(downs[i].E.Mouse.Buttons, mbLeftButton);
  }
  EXPECT_EQ(downs[6].E.Mouse.Where, (TPoint{11, 5}));
}

TEST_F(Mouse, UpMoveAndAutoRepeat) {
  Con.Mouse(0, 3, 3, os::kMouB1);
  Con.Mouse(1000, 4, 3, os::kMouB1Move);
  Con.Mouse(1010, 4, 3, 0);
  std::vector<int64_t> autos;
  std::vector<uint32_t> classes;
  // Repeats fall between the other events in numbers that depend on the polling, so they are kept
  // apart and the order of the rest can be compared exactly.
  for (const TimedEvent& t : Run(1100)) {
    if (t.E.What == evMouseAuto) autos.push_back(t.At);
    else classes.push_back(t.E.What);
  }
  EXPECT_EQ(classes, (std::vector<uint32_t>{evMouseDown, evMouseMove, evMouseUp}));
  // The first after 8 ticks (440 ms), then one each tick.
  ASSERT_GE(autos.size(), 3u);
  EXPECT_EQ(autos[0], 440);
  EXPECT_EQ(autos[1], 495);
  EXPECT_EQ(autos[2], 550);
}

// The swap exchanges the two button bits, so pressing both gives the same value as without it.
TEST_F(Mouse, SwappedButtons) {
  MouseReverse = true;
  Click(0, 1, 1, os::kMouB1);
  Click(1000, 1, 1, os::kMouB2);
  Click(2000, 1, 1, os::kMouB1 | os::kMouB2);
  const auto downs = Downs(3000);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0].E.Mouse.Buttons, mbRightButton);
  EXPECT_EQ(downs[1].E.Mouse.Buttons, mbLeftButton);
  EXPECT_EQ(downs[2].E.Mouse.Buttons, mbLeftButton | mbRightButton);
}

TEST_F(Mouse, PositionsOutsideTheScreenAreClampedAndTheWheelIsAnEvent) {
  Con.Mouse(0, 200, -3, os::kMouB1);
  Con.Mouse(100, 5, 6, os::kMouWheelBack);
  Con.Mouse(200, 5, 6, os::kMouWheelFwd);
  const auto evs = Run(300);
  // The wheel reports no longer carry the left button, yet no release event appears among the
  // three.
  ASSERT_EQ(evs.size(), 3u);
  EXPECT_EQ(evs[0].E.Mouse.Where, (TPoint{79, 0}));
  EXPECT_EQ(evs[1].E.What, evMouseWheel);
  // Backward turns set a flag in `Buttons`; forward turns leave it zero, so the event class tells
  // them from a plain state.
  EXPECT_EQ(evs[1].E.Mouse.Buttons, mbWheelBack);
  EXPECT_EQ(evs[1].E.Mouse.Where, (TPoint{5, 6}));
  EXPECT_EQ(evs[2].E.What, evMouseWheel);
  EXPECT_EQ(evs[2].E.Mouse.Buttons, 0);
}

// The pointer inverts the attribute and drops its top bit: 0x17 becomes 0xE8 and then 0x68, and
// 0x07 becomes 0x78. The character stays. Moving or hiding the pointer puts the old attribute
// back.
TEST_F(Mouse, DrawnPointerInvertsTheCellUnderIt) {
  ScreenBuffer[5 * 80 + 5] = 0x1741;
  Con.Mouse(0, 5, 5, os::kMouMove);
  Con.Mouse(100, 6, 5, os::kMouMove);
  // Stops before the second move at 100, so the first position can be checked by itself.
  Run(50);
  EXPECT_EQ(Con.AttrAt(5, 5), static_cast<uint8_t>(~0x17 & 0x7F));
  EXPECT_EQ(Con.CharAt(5, 5), 'A');
  Run(150);
  EXPECT_EQ(Con.AttrAt(5, 5), 0x17);
  EXPECT_EQ(Con.AttrAt(6, 5), 0x78);
  HideMouse();
  EXPECT_EQ(Con.AttrAt(6, 5), 0x07);
}

// The arguments must be in place before `ReinitMouse`, which starts the mouse anew under them.
// With the switch there are no buttons, no events and no pointer on the clicked cell.
TEST_F(Mouse, NoMouseSwitch) {
  DoneMouse();
  ResetDrivers();
  os::SetProgramArgs(std::vector<std::string>{"qor", "/nomouse"});
  ReinitMouse();
  EXPECT_EQ(MouseButtonCount, 0);
  Click(0, 1, 1);
  EXPECT_TRUE(Run(200).empty());
  EXPECT_EQ(Con.CharAt(1, 1), ' ');
  EXPECT_EQ(Con.AttrAt(1, 1), 0x07);
}

// A cell is the attribute in the high byte and the character in the low one; `reset` sets all six
// to 'X' on 0x1F, so a part left alone is easy to see. A zero attribute given with a character
// keeps the old attribute, while a zero character writes the attribute alone, even when that is
// zero.
TEST(DrawBuffer, Routines) {
  TDrawCell b[6];
  auto reset = [&] { std::fill(std::begin(b), std::end(b), TDrawCell{0x1F58}); };  // 'X' on 0x1F
  reset();
  MoveChar(b, 'a', 0x20, 2);
  MoveChar(b + 2, 'b', 0, 1);    // characters only
  MoveChar(b + 3, 0, 0, 1);      // attributes only, also 0
  MoveChar(b + 4, 0, 0x30, 0);   // nothing
  EXPECT_EQ(b[0], 0x2061);
  EXPECT_EQ(b[1], 0x2061);
  EXPECT_EQ(b[2], 0x1F62);
  EXPECT_EQ(b[3], 0x0058);
  EXPECT_EQ(b[4], 0x1F58);
  reset();
  MoveStr(b, "ab", 0);
  MoveStr(b + 2, "c", 0x4E);
  EXPECT_EQ(b[0], 0x1F61);
  EXPECT_EQ(b[2], 0x4E63);
  reset();
  // The low byte, 0x70, is used first and each single "~" switches to the other byte. The doubled
  // "~" comes while 0x71 is in use and takes that attribute; the next one switches back for the
  // 'c'.
  MoveCStr(b, "a~b~~~c~", 0x7170);  // "~~" one tilde; a last "~" dropped
  const TDrawCell want[] = {0x7061, 0x7162, 0x717E, 0x7063, 0x1F58};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b[i], want[i]) << i;
  reset();
  MoveBuf(b, "xyz", 0, 2);
  MoveBuf(b + 2, "z", 0x05, 1);
  // Covers cells 3 and 4, so cell 5 must keep its old value.
  FillAttr(b + 3, 2, 0x66);
  EXPECT_EQ(b[0], 0x1F78);
  EXPECT_EQ(b[2], 0x057A);
  EXPECT_EQ(b[4], 0x6658);
  EXPECT_EQ(b[5], 0x1F58);
}

}  // namespace
}  // namespace qor

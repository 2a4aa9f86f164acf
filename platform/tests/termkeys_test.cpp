#include "platform/internal/termkeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/keycodes.h"

namespace qor::os {
namespace {

using namespace std::literals;

// The key codes a byte string decodes to (the driver's composition).
std::vector<uint32_t> Codes(TermDecoder& D, std::string_view Bytes) {
  std::vector<TermEvent> evs;
  D.Feed(Bytes, evs);
  std::vector<uint32_t> out;
  for (const TermEvent& e : evs)
    if (e.What == TermEvent::kKey) out.push_back(ComposeKeyCode(e.Key.Char, e.Key.Scan, static_cast<uint8_t>(e.Key.Shift)));
  return out;
}

std::vector<uint32_t> Codes(std::string_view Bytes) {
  TermDecoder d;
  return Codes(d, Bytes);
}

struct KeyCase {
  std::string_view Bytes;
  uint32_t Code;
};

void ExpectTable(const std::vector<KeyCase>& Cases) {
  for (const KeyCase& c : Cases) {
    const auto got = Codes(c.Bytes);
    if (got.size() != 1u) {
      ADD_FAILURE() << got.size() << " keys from bytes: " << testing::PrintToString(std::string(c.Bytes));
      continue;
    }
    EXPECT_EQ(got[0], c.Code) << std::hex << "bytes: " << testing::PrintToString(std::string(c.Bytes))
                              << " got 0x" << got[0] << " want 0x" << c.Code;
  }
}

TEST(KeyTable, ConstantsAreWhatTheDriverDelivers) {
  // The PC packets of the classic keyboard, composed by the driver rules.
  EXPECT_EQ(KeyCodeOf(PcKey::F1, kModShift), 0x35400u);
  EXPECT_EQ(KeyCodeOf(PcKey::F12, kModAlt), 0x88C00u);
  EXPECT_EQ(KeyCodeOf(PcKey::Up, kModAlt), 0x89800u);
  EXPECT_EQ(KeyCodeOf(PcKey::Home, kModShift), 0x34700u);  // grey key: 0xE0 cleared
  EXPECT_EQ(KeyCodeOf(PcKey::A, kModShift), 0x31E41u);
  EXPECT_EQ(KeyCodeOf(PcKey::A, kModAlt), 0x81E00u);
  EXPECT_EQ(KeyCodeOf(PcKey::Space, kModAlt), 0x83920u);
  EXPECT_EQ(KeyCodeOf(PcKey::Backspace, kModCtrl), 0x40E00u);
  EXPECT_EQ(KeyCodeOf(PcKey::KpMinus, kModShift), 0x34A2Du);
  EXPECT_EQ(KeyCodeOf(PcKey::Tab, kModCtrl), 0x49400u);
  // The codes the hot-key and editing routines compare with.
  EXPECT_EQ(KeyCodeOf(PcKey::Equals, kModAlt), 0x80D00u);
  EXPECT_EQ(KeyCodeOf(PcKey::Minus, kModAlt), 0x88200u);
  EXPECT_EQ(KeyCodeOf(PcKey::Equals, kModCtrl | kModAlt | kModShift), 0xF8300u);
  EXPECT_EQ(KeyCodeOf(PcKey::Kp5, kModCtrl), 0x44C00u);
  EXPECT_EQ(KeyCodeOf(PcKey::Kp5, kModCtrl | kModShift), 0x74C00u);
  EXPECT_EQ(KeyCodeOf(PcKey::Kp5, kModCtrl | kModAlt | kModShift), 0xF4C00u);
  EXPECT_EQ(KeyCodeOf(PcKey::KpMultiply, kModCtrl), 0x49600u);
  EXPECT_EQ(KeyCodeOf(PcKey::KpMultiply, kModCtrl | kModAlt), 0xC9600u);
  EXPECT_EQ(KeyCodeOf(PcKey::KpDivide, kModCtrl | kModAlt), 0xCA400u);
  // Right Shift alone gives the same code as left Shift.
  EXPECT_EQ(ComposeKeyCode('A', 0x1E, kShRightShift), 0x31E41u);
  bool shifted = false;
  EXPECT_EQ(KeyOfChar('?', shifted), PcKey::Slash);
  EXPECT_TRUE(shifted);
  EXPECT_EQ(KeyOfChar('/', shifted), PcKey::Slash);
  EXPECT_FALSE(shifted);
}

TEST(TermDecoder, PlainSequences) {
  ExpectTable({
      {"a", 0x1E61},           {"A", 0x31E41},         {"!", 0x30221},        {"\r", kbEnter},
      {"\t", kbTab},           {"\x7f", kbBack},       {"\x01", 0x41E01},     {"\x1a", 0x42C1A},
      {"\n", kbCtrlEnter},     {"\x08", 0x40E00},      {"\x00"sv, kbCtrlSpace}, {"\x1b[Z", kbShiftTab},
      {"\x1b[A", kbUp},        {"\x1bOB", kbDown},     {"\x1b[1;5C", 0x47400}, {"\x1b[1;2D", 0x34B00},
      {"\x1b[H", kbHome},      {"\x1b[4~", kbEnd},     {"\x1b[5;5~", 0x48400}, {"\x1b[3~", kbDel},
      {"\x1bOP", kbF1},        {"\x1b[1;2P", 0x35400}, {"\x1b[15~", 0x3F00},  {"\x1b[24;3~", 0x88C00},
      {"\x1b[[A", kbF1},       {"\x1b[[E", 0x3F00},    {"\x1b[2$", 0x35200},  {"\x1b[5^", 0x48400},
      {"\x1bx", 0x82D00},      {"\x1b\r", 0x81C00},    {"\x1bOM", 0xE00D},    {"\xd0\x96", 0x86},
      {"\x1b=", 0x80D00},      {"\x1b-", 0x88200},    {"\x1b[G", 0x4C35},   {"\x1b[1;5E", 0x44C00},
      // rxvt: Shift and Ctrl with the arrows, Shift+F3 to F10 (also the Linux console).
      {"\x1b[a", 0x34800},     {"\x1b[d", 0x34B00},   {"\x1bOa", 0x48D00},  {"\x1bOd", 0x47300},
      {"\x1b[25~", 0x35600},   {"\x1b[29~", 0x35900}, {"\x1b[34~", 0x35D00}, {"\x1b[25^", 0x76000},
      // xterm's keypad in application mode, with and without modifiers.
      {"\x1bOu", 0x4C35},      {"\x1bOE", 0x4C35},    {"\x1bO5u", 0x44C00}, {"\x1bO6u", 0x74C00},
      {"\x1bO5j", 0x49600},    {"\x1bO7j", 0xC9600},  {"\x1bO5M", 0x4E000},  {"\x1bO1;5j", 0x49600},
  });
}

TEST(TermDecoder, ModifyOtherKeysAndKittyProtocol) {
  ExpectTable({
      // modifyOtherKeys, both forms.
      {"\x1b[27;5;9~", 0x49400}, {"\x1b[27;5;97~", 0x41E01}, {"\x1b[27;3;13~", 0x81C00},
      {"\x1b[27;6;65~", 0x71E01}, {"\x1b[97;5u", 0x41E01},
      // kitty: keys with text, functional keys, keypad, national letters.
      {"\x1b[97u", 0x1E61}, {"\x1b[97:65;2u", 0x31E41}, {"\x1b[97;2;65u", 0x31E41},
      {"\x1b[13u", kbEnter}, {"\x1b[9;2u", kbShiftTab}, {"\x1b[27u", kbEsc}, {"\x1b[127;5u", 0x40E00},
      {"\x1b[57399;129u", 0x5230}, {"\x1b[57414u", 0xE00D}, {"\x1b[1;5:2C", 0x47400},
      {"\x1b[1092::97;;1092u", 0x1EE4}, {"\x1b[32;5u", kbCtrlSpace},
      // Alt+= and the keypad keys with Ctrl.
      {"\x1b[61;3u", 0x80D00}, {"\x1b[27;3;61~", 0x80D00}, {"\x1b[61;8u", 0xF8300},
      {"\x1b[57404;5u", 0x44C00}, {"\x1b[57404;6u", 0x74C00}, {"\x1b[57427;5u", 0x44C00},
      {"\x1b[57411;7u", 0xC9600}, {"\x1b[57410;7u", 0xCA400},
  });
}

TEST(TermDecoder, KittyModifierKeysGiveTheExactShiftState) {
  TermDecoder d;
  std::vector<TermEvent> evs;
  d.Feed("\x1b[57443u", evs);  // left Alt down
  EXPECT_EQ(d.ShiftState(), kShAlt | kShLeftAltDown);
  d.Feed("\x1b[57447;2u", evs);  // right Shift down
  EXPECT_EQ(d.ShiftState(), kShAlt | kShLeftAltDown | kShRightShift);
  d.Feed("\x1b[57443;3:3u", evs);  // Alt up
  EXPECT_EQ(d.ShiftState(), kShRightShift);
  d.Feed("\x1b[57447;2:3u", evs);
  EXPECT_EQ(d.ShiftState(), 0);
  for (const TermEvent& e : evs) EXPECT_EQ(e.What, TermEvent::kShift);
  // Releases of keys that type do nothing.
  EXPECT_TRUE(Codes(d, "\x1b[97;1:3u").empty());
  // Caps Lock in the modifiers is a lock bit.
  d.Feed("\x1b[97;65u", evs);
  EXPECT_EQ(d.ShiftState() & kShCapsLock, kShCapsLock);
}

TEST(TermDecoder, LinuxConsoleTellsShiftTabFromAltTabByTheShiftState) {
  // The console sends ESC TAB for both; the keys held when it came decide.
  struct HostCase {
    bool Known;
    uint16_t Held;
    uint32_t Code;
  };
  const HostCase cases[] = {
      {false, 0, 0x8A500},                       // no host state: as the bytes read, Alt+Tab
      {true, kShLeftShift, kbShiftTab},
      {true, kShRightShift, kbShiftTab},
      {true, kShAlt | kShLeftAltDown, 0x8A500},
      {true, 0, 0x8A500},                        // let go before the read: the bytes decide
  };
  for (const HostCase& c : cases) {
    TermDecoder d;
    if (c.Known) d.SetHostShift(c.Held);
    EXPECT_EQ(Codes(d, "\x1b\t"), std::vector<uint32_t>{c.Code}) << std::hex << c.Held;
  }
  // Without the host's state (over a remote line) TERM=linux names the
  // bytes: its terminfo's back-tab. Held keys that are read still decide.
  for (const HostCase& c : cases) {
    TermDecoder d;
    d.SetTerm("linux");
    if (c.Known) d.SetHostShift(c.Held);
    EXPECT_EQ(Codes(d, "\x1b\t"), std::vector<uint32_t>{c.Known ? c.Code : kbShiftTab}) << std::hex << c.Held;
  }
  TermDecoder xterm;
  xterm.SetTerm("xterm-256color");
  EXPECT_EQ(Codes(xterm, "\x1b\t"), std::vector<uint32_t>{0x8A500u});
}

TEST(TermDecoder, RxvtSendsAltWithACursorKeyAsEscBeforeItsSequence) {
  ExpectTable({
      {"\x1b\x1b[A", KeyCodeOf(PcKey::Up, kModAlt)},     {"\x1b\x1b[D", KeyCodeOf(PcKey::Left, kModAlt)},
      {"\x1b\x1bOB", KeyCodeOf(PcKey::Down, kModAlt)},   {"\x1b\x1b[5~", KeyCodeOf(PcKey::PgUp, kModAlt)},
      {"\x1b\x1b[11~", KeyCodeOf(PcKey::F1, kModAlt)},   {"\x1b\x1b[c", KeyCodeOf(PcKey::Right, kModAlt | kModShift)},
  });
  // Split between two reads, it waits for the rest; Esc twice stays Esc twice.
  TermDecoder d;
  EXPECT_TRUE(Codes(d, "\x1b\x1b").empty());
  EXPECT_EQ(Codes(d, "[A"), std::vector<uint32_t>{KeyCodeOf(PcKey::Up, kModAlt)});
  std::vector<TermEvent> evs;
  d.Feed("\x1b\x1b", evs);
  d.Timeout(evs);
  EXPECT_EQ(evs.size(), 2u);
  for (const TermEvent& e : evs) EXPECT_EQ(ComposeKeyCode(e.Key.Char, e.Key.Scan, static_cast<uint8_t>(e.Key.Shift)), kbEsc);
}

// What the input drivers see of Reads, polling as they do: a key when one
// is read, else the shift state ("S" and its low byte when it changed).
// After each read they poll until nothing is pending (a hundred polls at
// most), and once more.
std::vector<std::string> DriverPolls(const std::vector<std::string>& Reads) {
  TermDecoder d;
  TermInput in;
  std::vector<std::string> seen;
  uint8_t last = 0;
  char buf[16];
  auto poll = [&] {
    KeyPacket k;
    if (in.ReadKey(k)) {
      std::snprintf(buf, sizeof buf, "%05X", ComposeKeyCode(k.Char, k.Scan, static_cast<uint8_t>(k.Shift)));
      seen.emplace_back(buf);
      return;
    }
    const auto s = static_cast<uint8_t>(in.ShiftState(d.ShiftState()));
    if (s == last) return;
    last = s;
    std::snprintf(buf, sizeof buf, "S%02X", s);
    seen.emplace_back(buf);
  };
  for (const std::string& r : Reads) {
    std::vector<TermEvent> evs;
    d.Feed(r, evs);
    for (const TermEvent& e : evs) in.Add(e, 0);
    for (int i = 0; i < 100 && in.Pending(); ++i) poll();
    poll();
  }
  return seen;
}

TEST(TermInput, ModifierTapsAndKeysKeepTheirOrderWhateverTheReadSize) {
  struct OrderCase {
    std::string Bytes;
    std::vector<std::string> Seen;
  };
  const std::string altDown = "\x1b[57443u", altUp = "\x1b[57443;3:3u";
  const std::string ctrlDown = "\x1b[57442u", ctrlUp = "\x1b[57442;5:3u";
  const OrderCase cases[] = {
      {altDown + altUp, {"S08", "S00"}},                           // a lone Alt tap
      {ctrlDown + ctrlUp, {"S04", "S00"}},                         // a lone Ctrl tap
      {altDown + "\x1b[120;3u" + altUp, {"S08", "82D00", "S00"}},  // Alt+X
      {"a" + ctrlDown + ctrlUp, {"01E61", "S04", "S00"}},          // a key, then a Ctrl tap
      {altDown + altUp + "b", {"S08", "S00", "03062"}},            // an Alt tap, then a key
      {ctrlDown + altDown + altUp + ctrlUp, {"S04", "S0C", "S04", "S00"}},
  };
  for (const OrderCase& c : cases) {
    std::vector<std::string> bytes;
    for (char b : c.Bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(DriverPolls({c.Bytes}), c.Seen) << "one read: " << testing::PrintToString(c.Bytes);
    EXPECT_EQ(DriverPolls(bytes), c.Seen) << "byte by byte: " << testing::PrintToString(c.Bytes);
  }
  // Reads of one kind alone still get through: keys behind shift changes
  // arrive, and a wait for Ctrl's release ends while a key waits unread.
  TermDecoder d;
  TermInput in;
  std::vector<TermEvent> evs;
  d.Feed("a" + ctrlDown + ctrlUp + "b", evs);
  d.Feed(ctrlDown + "\x1b[99;5u" + ctrlUp, evs);
  for (const TermEvent& e : evs) in.Add(e, 0);
  std::string typed;
  KeyPacket k;
  for (int i = 0; i < 8 && typed.size() < 2; ++i)
    if (in.ReadKey(k)) typed += static_cast<char>(k.Char);
  EXPECT_EQ(typed, "ab");
  std::vector<uint16_t> held;
  for (int i = 0; i < 3; ++i) held.push_back(in.ShiftState(d.ShiftState()) & 0xFF);
  EXPECT_EQ(held, (std::vector<uint16_t>{0, kShCtrl, 0}));
  EXPECT_TRUE(in.ReadKey(k) || in.ReadKey(k));  // Ctrl+C is still there
  EXPECT_EQ(ComposeKeyCode(k.Char, k.Scan, static_cast<uint8_t>(k.Shift)), 0x42E03u);
}

TEST(TermDecoder, SequencesCutBetweenReads) {
  TermDecoder d;
  EXPECT_TRUE(Codes(d, "\x1b[1;").empty());
  EXPECT_TRUE(d.HasPartial());
  EXPECT_EQ(Codes(d, "5A"), std::vector<uint32_t>{0x48D00});
  EXPECT_TRUE(Codes(d, "\xd0").empty());  // half a UTF-8 letter
  EXPECT_EQ(Codes(d, "\x90"), std::vector<uint32_t>{0x80});
  // A lone ESC is the Esc key once the input pauses.
  EXPECT_TRUE(Codes(d, "\x1b").empty());
  std::vector<TermEvent> evs;
  d.Timeout(evs);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(ComposeKeyCode(evs[0].Key.Char, evs[0].Key.Scan, 0), kbEsc);
  // Garbage that never ends does not hold the input forever.
  EXPECT_EQ(Codes(d, "\x1b[" + std::string(200, '1') + "x").size(), 202u);
}

TEST(TermDecoder, BracketedPasteIsCharactersOnly) {
  TermDecoder d;
  const auto got = Codes(d, "\x1b[200~a\r\nb\tc\x1b[201~d");
  // No scan codes: a pasted line break or Tab is no Enter or Tab key; CR LF is one break.
  EXPECT_EQ(got, (std::vector<uint32_t>{0x61, 0x0D, 0x62, 0x09, 0x63, 0x2064}));
  // The end marker may be cut between reads, and an ESC inside stays a character.
  EXPECT_TRUE(Codes(d, "\x1b[200~x\x1b[20").size() == 1);
  EXPECT_EQ(Codes(d, "1~\r"), std::vector<uint32_t>{kbEnter});
  EXPECT_EQ(Codes(d, "\x1b[200~\x1b[Az\x1b[201~"), (std::vector<uint32_t>{0x1B, 0x5B, 0x41, 0x7A}));
}

TEST(TermDecoder, SgrMouseReports) {
  struct MouseCase {
    const char* Bytes;
    uint16_t State;
    int Col, Row;
  };
  TermDecoder d;
  const MouseCase cases[] = {
      {"\x1b[<0;10;5M", kMouB1, 9, 4},         // left press
      {"\x1b[<32;11;5M", kMouB1Move, 10, 4},   // drag
      {"\x1b[<2;11;5M", kMouB1 | kMouB2, 10, 4},  // right pressed as well
      {"\x1b[<0;11;5m", kMouB2, 10, 4},        // left released
      {"\x1b[<2;11;5m", 0, 10, 4},             // all up
      {"\x1b[<64;3;3M", kMouWheelBack, 2, 2},  // wheel up
      {"\x1b[<65;3;3M", kMouWheelFwd, 2, 2},
      {"\x1b[<35;1;1M", kMouMove, 0, 0},
  };
  for (const MouseCase& c : cases) {
    std::vector<TermEvent> evs;
    d.Feed(c.Bytes, evs);
    ASSERT_EQ(evs.size(), 1u) << c.Bytes + 1;
    EXPECT_EQ(evs[0].What, TermEvent::kMouse);
    EXPECT_EQ(evs[0].Mouse.State, c.State) << c.Bytes + 1;
    EXPECT_EQ(evs[0].Mouse.Col, c.Col);
    EXPECT_EQ(evs[0].Mouse.Row, c.Row);
  }
  // The modifiers of a mouse report are the shift state of a plain terminal.
  std::vector<TermEvent> evs;
  d.Feed("\x1b[<16;1;1M", evs);
  EXPECT_EQ(d.ShiftState() & kShCtrl, kShCtrl);
}

TEST(TermDecoder, TerminalAnswers) {
  TermDecoder d;
  std::vector<TermEvent> evs;
  d.Feed("\x1b[?31u\x1b[?62;22c", evs);
  ASSERT_EQ(evs.size(), 2u);
  EXPECT_EQ(evs[0].What, TermEvent::kKittyReply);
  EXPECT_EQ(evs[1].What, TermEvent::kDeviceReply);
  // Answers nobody asked for are swallowed whole: the key after each is
  // all that arrives, also when the answer is cut between reads.
  const std::vector<std::string_view> unasked = {
      "\x1b[24;80R", "\x1b[1;1R",            // cursor positions
      "\x1b[?2004;1$y", "\x1b[4;2$y",        // mode reports (not rxvt's shifted keys)
      "\x1b[>41;351;0c", "\x1b[8;24;80t",    // secondary attributes, window size
      "\x1b[I", "\x1b[0n",                   // focus, status
      "\x1b]11;rgb:0000/0000/0000\x07",      // OSC ended by BEL
      "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",    // OSC ended by ST
      "\x1bP>|XTerm(388)\x1b\\", "\x1bP1$r0m\x1b\\",  // DCS
      "\x1b_Gi=1;OK\x1b\\",                 // APC
      "\x1b[M !!", "\x1b[M#\xa0\xa0",         // X10 mouse reports
  };
  for (std::string_view u : unasked) {
    const std::string bytes = std::string(u) + "a";
    EXPECT_EQ(Codes(bytes), std::vector<uint32_t>{0x1E61}) << testing::PrintToString(bytes);
    TermDecoder cut;
    std::vector<uint32_t> got;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      for (uint32_t c : Codes(cut, bytes.substr(i, 1))) got.push_back(c);
    EXPECT_EQ(got, std::vector<uint32_t>{0x1E61}) << "byte by byte: " << testing::PrintToString(bytes);
  }
  // A string that never ends is keys after all once the input pauses:
  // ESC P is also Alt+Shift+P.
  TermDecoder d2;
  EXPECT_TRUE(Codes(d2, "\x1bPx").empty());
  evs.clear();
  d2.Timeout(evs);
  ASSERT_EQ(evs.size(), 2u);
  EXPECT_EQ(ComposeKeyCode(evs[0].Key.Char, evs[0].Key.Scan, static_cast<uint8_t>(evs[0].Key.Shift)), 0xB1900u);
  EXPECT_EQ(ComposeKeyCode(evs[1].Key.Char, evs[1].Key.Scan, static_cast<uint8_t>(evs[1].Key.Shift)), 0x2D78u);
}

// ---------------------------------------------------------------- encoder

struct Screen {
  int W, H;
  std::vector<uint8_t> Want, Shown;
  Screen(int AW, int AH) : W(AW), H(AH), Want(static_cast<std::size_t>(AW * AH * 2)), Shown(Want.size()) {
    for (std::size_t i = 0; i < Want.size(); i += 2) Want[i] = Shown[i] = ' ', Want[i + 1] = Shown[i + 1] = 0x07;
  }
  void Put(int X, int Y, uint8_t C, uint8_t A) {
    Want[static_cast<std::size_t>((Y * W + X) * 2)] = C;
    Want[static_cast<std::size_t>((Y * W + X) * 2 + 1)] = A;
  }
};

TEST(TermEncoder, WritesOnlyTheDifference) {
  Screen s(10, 3);
  TermScreenState st;
  std::string out;
  EncodeCells(s.Want.data(), s.Shown.data(), 10, 3, 10, 3, st, out);
  EXPECT_EQ(out, "");
  s.Put(2, 1, 'A', 0x1E);
  EncodeCells(s.Want.data(), s.Shown.data(), 10, 3, 10, 3, st, out);
  EXPECT_EQ(out, "\x1b[2;3H\x1b[0;93;44mA");
  EncodeCells(s.Want.data(), s.Shown.data(), 10, 3, 10, 3, st, out);
  EXPECT_EQ(out, "\x1b[2;3H\x1b[0;93;44mA");  // shown already: nothing more
  for (int x = 3; x < 6; ++x) s.Put(x, 1, 'A', 0x1E);
  out.clear();
  EncodeCells(s.Want.data(), s.Shown.data(), 10, 3, 10, 3, st, out);
  EXPECT_EQ(out, "AAA");  // next to it in the same colours: no move, no colour
  // A cell a little ahead: the unchanged cell between is rewritten, which
  // is shorter than a cursor move.
  s.Put(3, 1, 'B', 0x1E);
  s.Put(5, 1, 'C', 0x1E);
  out.clear();
  EncodeCells(s.Want.data(), s.Shown.data(), 10, 3, 10, 3, st, out);
  EXPECT_EQ(out, "\x1b[2;4HBAC");
}

TEST(TermEncoder, GlyphsForEveryByteAndTheBlinkSwitch) {
  Screen s(4, 1);
  s.Put(0, 0, 0x00, 0x07);  // blank
  s.Put(1, 0, 0x1B, 0x07);  // ESC: the left arrow glyph, never a control byte
  s.Put(2, 0, 0xC9, 0x07);  // double box corner
  s.Put(3, 0, 0x07, 0x07);  // BEL: the bullet
  s.Shown.assign(s.Shown.size(), 0);
  TermScreenState st;
  std::string out;
  EncodeCells(s.Want.data(), s.Shown.data(), 4, 1, 4, 1, st, out);
  EXPECT_EQ(out, "\x1b[1H\x1b[0;37;40m \xe2\x86\x90\xe2\x95\x94\xe2\x80\xa2");
  std::string attr;
  EncodeAttr(0xCF, false, attr);
  EXPECT_EQ(attr, "\x1b[0;97;101m");
  attr.clear();
  EncodeAttr(0xCF, true, attr);
  EXPECT_EQ(attr, "\x1b[0;97;41;5m");
}

TEST(TermEncoder, OnlyTheVisiblePartOfALargerBuffer) {
  Screen s(6, 3);
  s.Put(5, 0, 'X', 0x07);
  s.Put(0, 2, 'Y', 0x07);
  s.Put(1, 1, 'Z', 0x07);
  TermScreenState st;
  st.Attr = 0x07;
  std::string out;
  EncodeCells(s.Want.data(), s.Shown.data(), 6, 3, 4, 2, st, out);
  EXPECT_EQ(out, "\x1b[2;2HZ");
}

TEST(TermEncoder, CursorTitleAndPalette) {
  TermScreenState st;
  std::string out;
  EncodeCursor(4, 7, 1, st, out);
  EXPECT_EQ(out, "\x1b[5;8H\x1b[4 q\x1b[?25h");
  out.clear();
  EncodeCursor(4, 7, 1, st, out);
  EXPECT_EQ(out, "");
  EncodeCursor(4, 7, 2, st, out);
  EXPECT_EQ(out, "\x1b[2 q");
  out.clear();
  EncodeCursor(0, 0, 0, st, out);
  EXPECT_EQ(out, "\x1b[?25l");
  out.clear();
  EncodeTitle("a\x1b]0;x\x07\x9b" "b", out);
  EXPECT_EQ(out, "\x1b]2;a]0;x\xd0\xab" "b\x1b\\");
  out.clear();
  EncodePaletteEntry(PaletteKind::kXterm, 1, 0x3F, 0x00, 0x15, out);
  EXPECT_EQ(out, "\x1b]4;1;rgb:ff/00/55\x1b\\");
  out.clear();
  EncodePaletteEntry(PaletteKind::kLinux, 12, 0x3F, 0x00, 0x15, out);
  EXPECT_EQ(out, "\x1b]Pcff0055");
}

}  // namespace
}  // namespace qor::os

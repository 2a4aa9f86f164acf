#include "platform/internal/termkeys.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(got.size(), 1u) << "bytes: " << testing::PrintToString(std::string(c.Bytes));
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

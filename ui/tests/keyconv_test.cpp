// The key and hot-key conversions: one table per routine.
#include "ui/keys/keyconv.h"

#include <gtest/gtest.h>

#include <string>

#include "core/langtext.h"
#include "core/seams.h"
#include "platform/cp866.h"
#include "platform/keycodes.h"
#include "ui/screen/seams.h"
#include "ui/tests/uitest.h"
#include "ui/views/framework.h"
#include "ui/views/views.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::kModAlt;
using os::kModCtrl;
using os::kModShift;
using os::PcKey;

// The Russian keyboard's letters from scan code 0x10 on, as text 0 of the
// Russian language file holds them (no letter: character 0).
std::string RussianLetters() {
  // The index into this string plus 0x10 is the scan code, so the gaps must keep their width.
  // Twelve letters fill 0x10 to 0x1B, two zeros stand for 0x1C and 0x1D, and "Ф" at index 14 lands
  // on 0x1E, the A key. The next pair of zeros covers 0x2A and 0x2B, and "Ю" ends the table at
  // 0x34.
  std::string s = os::Utf8ToCp866("ЙЦУКЕНГШЩЗХЪ");
  s.append(2, '\0');
  s += os::Utf8ToCp866("ФЫВАПРОЛДЖЭЁ");
  s.append(2, '\0');
  s += os::Utf8ToCp866("ЯЧСМИТЬБЮ");
  return s;
}

// Kept at namespace scope because the LangText lambda in SetUp captures nothing and can only reach
// the text here.
std::string gText0;

// A key's plain scan code with Alt and without a character, as the digit
// row and bare letters are written in the tables.
uint32_t AltScanOf(PcKey K) { return os::kbAltBit | uint32_t{os::KeyDef(K).Scan} << 8; }
// For the A key, scan code 0x1E, this gives 0x1E00 with no modifier bit at all.
uint32_t BareScanOf(PcKey K) { return uint32_t{os::KeyDef(K).Scan} << 8; }

class KeyConversions : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The text outlives a single test, so it is emptied here to keep one test's letters out of the
    // next.
    gText0.clear();
    CoreSeams.Ui.LangText = [](int32_t N) { return N == 0 ? String(gText0) : String(); };
  }
  // The text has to be in place before the call, because LocaliseHotKeyLetters fetches it through
  // the LangText seam.
  static void Localise(const std::string& Text) {
    gText0 = Text;
    LocaliseHotKeyLetters();
  }
  // Takes one letter in UTF-8 and returns its single CP866 byte. A Cyrillic letter is two bytes in
  // UTF-8 and would not fit a char literal.
  static char C(const char* Utf8) { return os::Utf8ToCp866(Utf8)[0]; }
};

TEST_F(KeyConversions, AltCodesAndCharacters) {
  struct Case {
    uint32_t Code;
    char Ch;
  };
  const Case toChar[] = {
      {KeyCodeOf(PcKey::A, kModAlt), 'A'},
      {KeyCodeOf(PcKey::M, kModAlt), 'M'},
      {KeyCodeOf(PcKey::Space, kModAlt), '='},
      {KeyCodeOf(PcKey::Semicolon, kModAlt), ';'},
      {KeyCodeOf(PcKey::LBracket, kModAlt), '{'},
      {KeyCodeOf(PcKey::RBracket, kModAlt), ']'},
      {KeyCodeOf(PcKey::Backquote, kModAlt), '`'},
      {KeyCodeOf(PcKey::Minus, kModAlt), '-'},
      {KeyCodeOf(PcKey::Equals, kModAlt), '='},
      {BareScanOf(PcKey::A), 'A'},  // a bare scan code counts as Alt
      {AltScanOf(PcKey::D1), '1'},
      {AltScanOf(PcKey::Equals), '='},  // the digit row by scan code
      {KeyCodeOf(PcKey::D1, kModAlt), '1'},
      {KeyCodeOf(PcKey::D0, kModAlt), '0'},
      {KeyCodeOf(PcKey::A, kModCtrl | kModAlt), 0},
      {KeyCodeOf(PcKey::A), 0},
      {KeyCodeOf(PcKey::F1, kModAlt), 0},
  };
  for (const Case& c : toChar) EXPECT_EQ(AltCodeToChar(c.Code), c.Ch) << std::hex << c.Code;

  // Several characters share one key, so this direction is not a plain inverse of the table above:
  // '-' and '_' both give Alt+Minus, and 'a' and 'A' both give Alt+A. A character without a key
  // gives code 0.
  const Case toCode[] = {
      {KeyCodeOf(PcKey::A, kModAlt), 'a'},
      {KeyCodeOf(PcKey::A, kModAlt), 'A'},
      {KeyCodeOf(PcKey::Space, kModAlt), '='},  // the system-menu character wins over the digit row
      {KeyCodeOf(PcKey::D1, kModAlt), '1'},  // the code the keyboard gives for Alt+1
      {KeyCodeOf(PcKey::D0, kModAlt), '0'},
      {KeyCodeOf(PcKey::Minus, kModAlt), '-'},
      {KeyCodeOf(PcKey::Semicolon, kModAlt), ':'},
      {KeyCodeOf(PcKey::Period, kModAlt), '>'},
      {KeyCodeOf(PcKey::Quote, kModAlt), '"'},
      {KeyCodeOf(PcKey::Backquote, kModAlt), '~'},
      {KeyCodeOf(PcKey::Minus, kModAlt), '_'},
      {KeyCodeOf(PcKey::Equals, kModAlt), '+'},
      {0, '\0'},
      {0, '\x01'},
  };
  for (const Case& c : toCode) EXPECT_EQ(CharToAltCode(c.Ch), c.Code) << c.Ch;

  // Without a system-menu character Alt+Space stands for nothing, and '=' is no longer claimed by
  // it, so the search goes on to the Equals key of the digit row.
  UiSettings.SystemMenuChar.clear();
  EXPECT_EQ(AltCodeToChar(KeyCodeOf(PcKey::Space, kModAlt)), '\0');
  EXPECT_EQ(CharToAltCode('='), KeyCodeOf(PcKey::Equals, kModAlt));
}

TEST_F(KeyConversions, NationalLettersComeFromText0) {
  // An empty text replaces no entry, so scan code 0x1E still reads as the Latin letter.
  Localise("");
  EXPECT_EQ(NationalLetter(0x1E), 'A');
  Localise(RussianLetters());
  // The table holds capitals only, so finding the small letter shows that the lookup ignores case
  // for CP866 letters too.
  EXPECT_EQ(CharToAltCode(C("ф")), KeyCodeOf(PcKey::A, kModAlt));
  EXPECT_EQ(CharToAltCode(C("Ю")), KeyCodeOf(PcKey::Period, kModAlt));
  EXPECT_EQ(CharToAltCode(C("Ё")), KeyCodeOf(PcKey::Backquote, kModAlt));
  EXPECT_EQ(AltCodeToChar(KeyCodeOf(PcKey::A, kModAlt)), 'A');  // Alt codes keep the Latin letters
  EXPECT_EQ(CharToAltCode('A'), 0u);                            // the Latin letter is no hot key now
  // ScanCodeChar reads the national table, while AltCodeToChar two lines up does not; the same key
  // therefore gives "Ф" here and 'A' there.
  EXPECT_EQ(ScanCodeChar(KeyCodeOf(PcKey::A)), C("Ф"));
  EXPECT_EQ(ScanCodeChar(KeyCodeOf(PcKey::Enter)), '\0');  // no letter on that key
  EXPECT_EQ(LatinLetter(0x1E), 'A');

  // A shorter text replaces only its own entries.
  Framework.HotKeyLetters.clear();
  // Adding an empty string turns the char into a string of length one. It covers scan code 0x10
  // alone, so 0x11 keeps its Latin 'W'.
  Localise(C("Й") + std::string());
  EXPECT_EQ(NationalLetter(0x10), C("Й"));
  EXPECT_EQ(NationalLetter(0x11), 'W');
}

TEST_F(KeyConversions, ScanCodesAndDigitKeys) {
  struct Case {
    uint32_t Code;
    // The answers for "no match" differ: ScanCodeChar gives character 0, but the two digit
    // routines give the digit '0'. A caller of those cannot tell Alt+0 or Ctrl+0 from an unrelated
    // key.
    char Scan, Ctrl, Alt;
  };
  const Case cases[] = {
      {KeyCodeOf(PcKey::A), 'A', '0', '0'},
      {KeyCodeOf(PcKey::A, kModCtrl), 'A', '0', '0'},
      {KeyCodeOf(PcKey::A, kModAlt), 0, '0', '0'},
      {KeyCodeOf(PcKey::A, kModShift), 0, '0', '0'},
      {KeyCodeOf(PcKey::D1), '1', '0', '0'},
      {KeyCodeOf(PcKey::Equals), '=', '0', '0'},
      {KeyCodeOf(PcKey::D1, kModCtrl), '1', '1', '0'},
      {KeyCodeOf(PcKey::D9, kModCtrl), '9', '9', '0'},
      {KeyCodeOf(PcKey::D0, kModCtrl), '0', '0', '0'},  // Ctrl+0 like any unrelated code
      {KeyCodeOf(PcKey::D1, kModAlt), 0, '0', '1'},
      {KeyCodeOf(PcKey::D9, kModAlt), 0, '0', '9'},
      {KeyCodeOf(PcKey::D0, kModAlt), 0, '0', '0'},
      {KeyCodeOf(PcKey::F1), 0, '0', '0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanCodeChar(c.Code), c.Scan) << std::hex << c.Code;
    EXPECT_EQ(CtrlDigitChar(c.Code), c.Ctrl) << std::hex << c.Code;
    EXPECT_EQ(AltDigitChar(c.Code), c.Alt) << std::hex << c.Code;
  }
}

// Bit 0x04 is set in every row, so the rows differ in the two lower bits. Bit 0x01 makes
// Ctrl+letters cursor keys and holds back commands even for a letter with no cursor key: Ctrl+Z
// gives command 23 under 4 but stays a key under 5. Bit 0x02 exchanges Ctrl+Home with Ctrl+PgUp
// and Ctrl+PgDn with Ctrl+End, as options 6 and 7 show.
TEST_F(KeyConversions, CtrlLettersAsCursorKeysOrCommands) {
  const uint32_t ctrlS = KeyCodeOf(PcKey::S, kModCtrl);
  struct Case {
    uint16_t Options;
    bool Macro;
    uint32_t Key;
    // Checked apart from the event mapping, since the two can disagree: under options 6 this
    // routine leaves Ctrl+Home alone while the event becomes Ctrl+PgUp.
    uint32_t Cursor;   // MapCtrlCursorKey
    uint32_t Command;  // MapCtrlKeyEvent: 0 = stays this key
    uint32_t Key2;     // the key it stays
  };
  const Case cases[] = {
      {4, false, ctrlS, ctrlS, 28, 0},
      {5, false, ctrlS, os::kbLeft, 0, ctrlS},  // cursor keys: never command 28
      {4, true, ctrlS, os::kbLeft, 0, ctrlS},   // a playing macro counts as bit 0x01
      {5, false, KeyCodeOf(PcKey::A, kModCtrl), os::kbHome, 0, KeyCodeOf(PcKey::A, kModCtrl)},
      {4, false, KeyCodeOf(PcKey::H, kModCtrl), KeyCodeOf(PcKey::H, kModCtrl), 0,
       KeyCodeOf(PcKey::H, kModCtrl)},
      {5, false, KeyCodeOf(PcKey::H, kModCtrl), os::kbBack, 0, KeyCodeOf(PcKey::H, kModCtrl)},
      {5, false, KeyCodeOf(PcKey::Z, kModCtrl), KeyCodeOf(PcKey::Z, kModCtrl), 0,
       KeyCodeOf(PcKey::Z, kModCtrl)},
      {4, false, KeyCodeOf(PcKey::Z, kModCtrl), KeyCodeOf(PcKey::Z, kModCtrl), 23, 0},
      {4, false, KeyCodeOf(PcKey::X, kModCtrl), KeyCodeOf(PcKey::X, kModCtrl), 19024, 0},
      {4, false, KeyCodeOf(PcKey::S, kModCtrl | kModShift), KeyCodeOf(PcKey::S, kModCtrl | kModShift), 0,
       KeyCodeOf(PcKey::S, kModCtrl | kModShift)},
      {4, false, KeyCodeOf(PcKey::Home, kModCtrl), KeyCodeOf(PcKey::Home, kModCtrl), 0,
       KeyCodeOf(PcKey::Home, kModCtrl)},
      {6, false, KeyCodeOf(PcKey::Home, kModCtrl), KeyCodeOf(PcKey::Home, kModCtrl), 0,
       KeyCodeOf(PcKey::PgUp, kModCtrl)},
      {7, false, KeyCodeOf(PcKey::PgDn, kModCtrl), KeyCodeOf(PcKey::PgDn, kModCtrl), 0,
       KeyCodeOf(PcKey::End, kModCtrl)},
  };
  for (const Case& c : cases) {
    UiSettings.KeyboardOptions = c.Options;
    // The unary plus turns both lambdas into plain function pointers, which gives the two arms of
    // the conditional the same type.
    UiSeams.Editor.MacroRunning = c.Macro ? +[] { return true; } : +[] { return false; };
    EXPECT_EQ(MapCtrlCursorKey(c.Key), c.Cursor) << std::hex << c.Key;
    // Callers that go through the seam must get the same answer as a direct call.
    EXPECT_EQ(UiSeams.Keys.MapCtrlCursorKey(c.Key), c.Cursor) << std::hex << c.Key;
    // MapCtrlKeyEvent rewrites the event in place, so each row needs a fresh one.
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = c.Key;
    MapCtrlKeyEvent(e);
    if (c.Command) {
      EXPECT_EQ(e.What, evCommand) << std::hex << c.Key;
      EXPECT_EQ(e.Message.Command, c.Command);
      EXPECT_EQ(e.Message.InfoPtr, nullptr);
    } else {
      EXPECT_EQ(e.What, evKeyDown) << std::hex << c.Key;
      EXPECT_EQ(e.Key.KeyCode, c.Key2) << std::hex << c.Key;
    }
  }
  // The command number equals the key code of Ctrl+S on purpose: the routine has to go by the kind
  // of event, not by the number in it.
  TEvent broadcast;
  broadcast.What = evBroadcast;
  broadcast.Message.Command = ctrlS;
  MapCtrlKeyEvent(broadcast);
  EXPECT_EQ(broadcast.What, evBroadcast);
}

// Borrowed, not owned: the test's own view stays the owner, and the captureless CommandLine lambda
// reads the pointer from here.
TView* gCommandLine = nullptr;

// In the table mode 0 answers to Alt pressed alone, mode 1 to Ctrl alone, mode 2 to a letter under
// Caps Lock and mode 3 to a key of its own. Another modifier held at the same time refuses the
// key. A shifted letter counts in mode 0 as well, but not with Ctrl also down, and Shift+Enter
// does not count because it is no such character.
TEST_F(KeyConversions, QuickSearchKeysFollowTheSetting) {
  struct Case {
    uint16_t Mode;
    uint32_t Key;
    uint8_t Shift;
    bool Caps;
    bool Want;
  };
  const uint32_t a = KeyCodeOf(PcKey::A), shiftedA = KeyCodeOf(PcKey::A, kModShift);
  const Case cases[] = {
      {0, os::kbAltAlone, 0, false, true},
      {0, os::kbAltAlone, kbLeftShift, false, false},
      {0, os::kbAltAlone, kbCtrlShift, false, false},
      {1, os::kbAltAlone, 0, false, false},
      {1, os::kbCtrlAlone, 0, false, true},
      {1, os::kbCtrlAlone, kbAltShift, false, false},
      {0, os::kbCtrlAlone, 0, false, false},
      {3, os::kbQuickSearchKey, 0, false, true},
      {3, os::kbQuickSearchKey, kbRightShift, false, false},
      {2, a, 0, true, true},
      {2, KeyCodeOf(PcKey::Backslash), 0, true, false},
      {2, a, 0, false, false},
      {0, a, 0, true, false},
      {0, shiftedA, kbLeftShift, false, true},  // shifted characters: any mode
      {0, shiftedA, kbLeftShift | kbCtrlShift, false, false},
      {1, KeyCodeOf(PcKey::Enter, kModShift), kbLeftShift, false, false},
  };
  for (const Case& c : cases) {
    DriverSettings.QuickSearch = c.Mode;
    // Caps Lock is set in the console's shift state, in the high byte, and not in the event, whose
    // ShiftByte carries only the row's held modifiers.
    Con.Shift(Con.Now(), c.Caps ? os::kShCapsLock << 8 : 0);
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = c.Key;
    e.Key.ShiftByte = c.Shift;
    EXPECT_EQ(IsQuickSearchKey(e), c.Want) << c.Mode << " " << std::hex << c.Key;
  }

  // A shifted character goes to a visible command line instead.
  Owned<TView> line(new TView(TRect(0, 0, 10, 1)));
  gCommandLine = line.get();
  UiSeams.Shell.CommandLine = [] { return gCommandLine; };
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = shiftedA;
  e.Key.ShiftByte = kbLeftShift;
  EXPECT_FALSE(IsQuickSearchKey(e));
  // The command line still exists but is hidden, and that is enough for quick search to get the
  // character back.
  line->State &= ~sfVisible;
  EXPECT_TRUE(IsQuickSearchKey(e));
  // The seam answers null again before the view is destroyed at the end of the test.
  UiSeams.Shell.CommandLine = [] { return static_cast<TView*>(nullptr); };
}

// A doubled tilde stands for one literal tilde, and a single one only marks. In "~~~S~ave" the
// first pair is shown, giving "~Save" of length 5, yet the hot key is '~' because HotKeyChar takes
// what follows the first tilde. A lone tilde at the end marks nothing.
TEST_F(KeyConversions, HotKeyTexts) {
  struct Case {
    const char* Text;
    char Hot;
    int32_t Length;
    const char* Stripped;
    // Literal tildes are left out here although they are shown, so "a~~b" counts 2 against a
    // length of 3.
    int32_t NonTilde;
  };
  const Case cases[] = {
      {"E~x~it", 'X', 4, "Exit", 4}, {"a~~b", '~', 3, "a~b", 2}, {"~~~S~ave", '~', 5, "~Save", 4},
      {"plain", 0, 5, "plain", 5},   {"end~", 0, 3, "end", 3},   {"", 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HotKeyChar(c.Text), c.Hot) << c.Text;
    EXPECT_EQ(HotKeyTextLength(c.Text), c.Length) << c.Text;
    EXPECT_EQ(StripHotKeyMarks(c.Text), c.Stripped) << c.Text;
    EXPECT_EQ(CountNonTildeChars(c.Text), c.NonTilde) << c.Text;
  }
}

TEST_F(KeyConversions, HotKeyCharTranslatesByTheKeyboardTableOnACopy) {
  // A national letter stands for the Latin letter of its key.
  const std::string xlat = os::Utf8ToCp866("йqцwq1");
  UiSettings.KbdXLAT = xlat;
  // Translation is a single step: "й" becomes 'q' and is then upper-cased, and it does not go on
  // through the pair that turns 'q' into '1'.
  EXPECT_EQ(HotKeyChar(os::Utf8ToCp866("~й~тем")), 'Q');
  EXPECT_EQ(HotKeyChar("~W~rite"), 'W');  // "W" stands at an even place only
  // 'q' stands both as a result at place 2 and as a source at place 5; only the source place
  // counts, so it gives '1'.
  EXPECT_EQ(HotKeyChar("~q~uit"), '1');
  EXPECT_EQ(UiSettings.KbdXLAT, xlat);  // the setting stays as written
  UiSettings.KbdXLAT.clear();
  // With an empty table the letter stands for itself, upper-cased by CP866 rules.
  EXPECT_EQ(HotKeyChar(os::Utf8ToCp866("~й~")), C("Й"));
}

}  // namespace
}  // namespace qor

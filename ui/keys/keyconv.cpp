/*
 * Translates between key codes and characters with constant tables and scan-code arithmetic, so
 * that a pressed key can be matched with a marked hot key. CharToAltCode and HotKeyChar start from
 * the character or text, AltCodeToChar and ScanCodeChar from the key. National letters are looked
 * up in Framework.HotKeyLetters, with the Latin rows standing in for places past its end. Settings
 * are read at each call, so a change applies from the next key on.
 */
#include "ui/keys/keyconv.h"

#include "core/langtext.h"
#include "core/strings.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/framework.h"
#include "ui/views/views.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;

constexpr uint8_t kFirstLetterScan = 0x10;
constexpr uint8_t kNationalCount = 37;  // scan codes 0x10-0x34
constexpr std::string_view kDigitRow = "1234567890-=";
constexpr uint8_t kFirstDigitScan = 0x02;

// The character byte stays zero: scan code 0x1E gives kbAltBit | 0x1E00.
uint32_t AltScan(uint8_t Scan) { return os::kbAltBit | (static_cast<uint32_t>(Scan) << 8); }

// The Alt punctuation keys and the character each gives.
struct AltPunct {
  uint32_t Code;
  char Ch;
};
constexpr AltPunct kAltPunct[] = {
    {KeyCodeOf(PcKey::Semicolon, os::kModAlt), ';'},  {KeyCodeOf(PcKey::Comma, os::kModAlt), ','},
    {KeyCodeOf(PcKey::Equals, os::kModAlt), '='},     {KeyCodeOf(PcKey::Period, os::kModAlt), '.'},
    {KeyCodeOf(PcKey::LBracket, os::kModAlt), '{'},   {KeyCodeOf(PcKey::Minus, os::kModAlt), '-'},
    {KeyCodeOf(PcKey::Backslash, os::kModAlt), '\\'}, {KeyCodeOf(PcKey::Quote, os::kModAlt), '\''},
    {KeyCodeOf(PcKey::RBracket, os::kModAlt), ']'},   {KeyCodeOf(PcKey::Slash, os::kModAlt), '/'},
    {KeyCodeOf(PcKey::Backquote, os::kModAlt), '`'},
};

// The digit row's keys, 1 to 9 and 0.
constexpr PcKey kDigitKeys[] = {PcKey::D1, PcKey::D2, PcKey::D3, PcKey::D4, PcKey::D5,
                                PcKey::D6, PcKey::D7, PcKey::D8, PcKey::D9, PcKey::D0};

// The characters, both cases of a key, that the Alt punctuation keys stand for.
struct PunctPair {
  char A, B;
  PcKey Key;
};
constexpr PunctPair kPunctPairs[] = {
    {';', ':', PcKey::Semicolon},  {',', '<', PcKey::Comma},     {'=', '+', PcKey::Equals},
    {'>', '.', PcKey::Period},     {'{', '[', PcKey::LBracket},  {'-', '_', PcKey::Minus},
    {'\\', '|', PcKey::Backslash}, {'"', '\'', PcKey::Quote},    {'}', ']', PcKey::RBracket},
    {'?', '/', PcKey::Slash},      {'~', '`', PcKey::Backquote},
};

// The Ctrl letters: the cursor key each stands for and its command (0: none).
struct CtrlLetter {
  uint32_t Code;
  uint32_t Cursor;
  uint32_t Command;
};
// A zero in a column makes the function that reads it leave the key alone: Z has no cursor key,
// and D, G and H have no command.
constexpr CtrlLetter kCtrlLetters[] = {
    {KeyCodeOf(PcKey::A, os::kModCtrl), os::kbHome, 12132},
    {KeyCodeOf(PcKey::C, os::kModCtrl), os::kbPgDn, 19023},
    {KeyCodeOf(PcKey::D, os::kModCtrl), os::kbRight, 0},
    {KeyCodeOf(PcKey::E, os::kModCtrl), os::kbUp, 10609},
    {KeyCodeOf(PcKey::F, os::kModCtrl), os::kbEnd, 10608},
    {KeyCodeOf(PcKey::G, os::kModCtrl), os::kbDel, 0},
    {KeyCodeOf(PcKey::H, os::kModCtrl), os::kbBack, 0},
    {KeyCodeOf(PcKey::R, os::kModCtrl), os::kbPgUp, 12139},
    {KeyCodeOf(PcKey::S, os::kModCtrl), os::kbLeft, 28},
    {KeyCodeOf(PcKey::V, os::kModCtrl), os::kbIns, 19022},
    {KeyCodeOf(PcKey::X, os::kModCtrl), os::kbDown, 19024},
    {KeyCodeOf(PcKey::Z, os::kModCtrl), 0, 23},
};

constexpr uint32_t kAltSpace = KeyCodeOf(PcKey::Space, os::kModAlt);

const CtrlLetter* FindCtrlLetter(uint32_t KeyCode) {
  for (const CtrlLetter& c : kCtrlLetters) {
    if (c.Code == KeyCode) return &c;
  }
  return nullptr;
}

// MapCtrlCursorKey and MapCtrlKeyEvent both ask this, so at a given moment a listed letter acts as
// a cursor key or as a command, not both.
bool CtrlLettersAreCursorKeys() {
  return (UiSettings.KeyboardOptions & 0x01) || UiSeams.Editor.MacroRunning();
}

char SystemMenuChar() { return UiSettings.SystemMenuChar.empty() ? '\0' : UiSettings.SystemMenuChar[0]; }

uint32_t Modifiers(uint32_t KeyCode) { return KeyCode & os::kbModifierBits; }

bool IsShownChar(uint8_t C) { return C >= 0x20 && C <= 0xFE; }

// '1' ... '9' for the digit keys 1-9 with Mods, '0' for any other code.
char DigitKeyChar(uint32_t KeyCode, uint8_t Mods) {
  // The loop stops before the tenth key, so the 0 key and unrelated codes both give '0' and a
  // caller cannot tell them apart.
  for (int i = 0; i < 9; ++i) {
    if (KeyCode == KeyCodeOf(kDigitKeys[i], Mods)) return static_cast<char>('1' + i);
  }
  return '0';
}

}  // namespace

// ---------------------------------------------------------------- letter tables

char LatinLetter(uint8_t Scan) {
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr uint8_t kRowStart[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    // Scan code 0x20 lies in the second row at 0x20 - 0x1E = 2, which gives 'D'. Codes in the gaps
    // between rows match no row.
    if (Scan >= kRowStart[r] && Scan < kRowStart[r] + kRows[r].size()) return kRows[r][Scan - kRowStart[r]];
  }
  return '\0';
}

char NationalLetter(uint8_t Scan) {
  const String& local = Framework.HotKeyLetters;
  if (Scan < kFirstLetterScan || Scan >= kFirstLetterScan + kNationalCount) return '\0';
  const std::size_t i = Scan - kFirstLetterScan;
  // A stored '\0' counts as an entry and is returned as it is, meaning that the scan code has no
  // letter.
  return i < local.size() ? local[i] : LatinLetter(Scan);
}

char DigitRowChar(uint8_t Scan) {
  return Scan >= kFirstDigitScan && Scan < kFirstDigitScan + kDigitRow.size()
             ? kDigitRow[Scan - kFirstDigitScan]
             : '\0';
}

void LocaliseHotKeyLetters() {
  const String text = LangText(0);
  if (text.empty()) return;
  String& local = Framework.HotKeyLetters;
  // An empty list is seeded with all 37 places first, because the loop below overwrites by index.
  // A shorter language text then leaves the remaining Latin letters standing, and the gaps between
  // the rows hold '\0'.
  if (local.empty()) {
    for (uint8_t i = 0; i < kNationalCount; ++i)
      local.push_back(LatinLetter(static_cast<uint8_t>(kFirstLetterScan + i)));
  }
  for (std::size_t i = 0; i < text.size() && i < kNationalCount; ++i) local[i] = text[i];
}

// ---------------------------------------------------------------- Alt codes

char AltCodeToChar(uint32_t KeyCode) {
  if (KeyCode == kAltSpace) return SystemMenuChar();
  const auto scan = static_cast<uint8_t>(KeyCode >> 8);
  const uint32_t mods = Modifiers(KeyCode);
  // Only a code with a zero character byte, and with no modifier besides Alt, may be read by its
  // scan code; other codes must match a table entry exactly.
  if ((KeyCode & 0xFF) == 0 && (mods == 0 || mods == os::kbAltBit)) {
    if (char c = LatinLetter(scan)) return c;
    if (char c = DigitRowChar(scan)) return c;
  }
  for (const AltPunct& p : kAltPunct) {
    if (p.Code == KeyCode) return p.Ch;
  }
  for (int i = 0; i < 10; ++i) {
    // The keys run 1 to 9 and then 0: index 0 gives '1', and index 9 gives (9 + 1) % 10, hence
    // '0'.
    if (KeyCode == KeyCodeOf(kDigitKeys[i], os::kModAlt)) return static_cast<char>('0' + (i + 1) % 10);
  }
  return '\0';
}

uint32_t CharToAltCode(char Ch) {
  if (Ch == '\0') return 0;
  const char c = UpCaseChar(Ch);
  const char menu = SystemMenuChar();
  // Tested first, so the system-menu character wins over a letter or digit that is the same
  // character.
  if (menu != '\0' && c == UpCaseChar(menu)) return kAltSpace;
  for (uint8_t i = 0; i < kNationalCount; ++i) {
    const auto scan = static_cast<uint8_t>(kFirstLetterScan + i);
    const char letter = NationalLetter(scan);
    // The lowest scan code wins if two keys carry the same letter. With the Latin letters 'd' is
    // found at i = 16, scan code 0x20.
    if (letter != '\0' && UpCaseChar(letter) == c) return AltScan(scan);
  }
  // A digit is the key the keyboard delivers for Alt and that digit; "-"
  // and "=" are the Alt punctuation keys below.
  if (c >= '0' && c <= '9') return KeyCodeOf(kDigitKeys[(c - '0' + 9) % 10], os::kModAlt);
  for (const PunctPair& p : kPunctPairs) {
    // Either character of a key will do: '+' and '=' both lead to the Equals key with Alt.
    if (c == p.A || c == p.B) return KeyCodeOf(p.Key, os::kModAlt);
  }
  return 0;
}

char ScanCodeChar(uint32_t KeyCode) {
  const uint32_t mods = Modifiers(KeyCode);
  if (mods != 0 && mods != os::kbCtrlBit) return '\0';
  const auto scan = static_cast<uint8_t>(KeyCode >> 8);
  if (char c = DigitRowChar(scan)) return c;
  return NationalLetter(scan);
}

char CtrlDigitChar(uint32_t KeyCode) { return DigitKeyChar(KeyCode, os::kModCtrl); }
char AltDigitChar(uint32_t KeyCode) { return DigitKeyChar(KeyCode, os::kModAlt); }

// ---------------------------------------------------------------- Ctrl letters

uint32_t MapCtrlCursorKey(uint32_t KeyCode) {
  if (!CtrlLettersAreCursorKeys()) return KeyCode;
  const CtrlLetter* c = FindCtrlLetter(KeyCode);
  // An unlisted code and an entry without a cursor key, such as Ctrl+Z, both come back unchanged.
  return c && c->Cursor ? c->Cursor : KeyCode;
}

void MapCtrlKeyEvent(TEvent& Event) {
  if (Event.What != evKeyDown) return;
  uint32_t& code = Event.Key.KeyCode;
  // These four keys are finished here whether or not they are exchanged; code is a reference, so
  // assigning to it changes the event itself.
  if (code == os::kbCtrlHome || code == os::kbCtrlPgUp || code == os::kbCtrlEnd || code == os::kbCtrlPgDn) {
    if (UiSettings.KeyboardOptions & 0x02) {
      code = code == os::kbCtrlHome   ? os::kbCtrlPgUp
             : code == os::kbCtrlPgUp ? os::kbCtrlHome
             : code == os::kbCtrlEnd  ? os::kbCtrlPgDn
                                      : os::kbCtrlEnd;
    }
    return;
  }
  if (CtrlLettersAreCursorKeys()) return;
  const CtrlLetter* c = FindCtrlLetter(code);
  if (!c || !c->Command) return;
  const uint32_t command = c->Command;
  // Replaces the whole event, so no key data remains in it. Since code refers into Event, the
  // command has to be looked up before this.
  Event = TEvent();
  Event.What = evCommand;
  Event.Message.Command = command;
  Event.Message.InfoPtr = nullptr;
}

bool IsQuickSearchKey(const TEvent& Event) {
  if (Event.What != evKeyDown) return false;
  const uint32_t code = Event.Key.KeyCode;
  const uint8_t shift = Event.Key.ShiftByte;
  const bool shifted = shift & (kbLeftShift | kbRightShift);
  const bool ctrl = shift & kbCtrlShift;
  const bool alt = shift & kbAltShift;
  // Mode 0 selects Alt alone, 1 Ctrl alone, 2 a character other than a backslash while capsDown is
  // set, and 3 the quick-search key. The three special codes are decided at once and do not reach
  // the character tests.
  const uint16_t mode = DriverSettings.QuickSearch;
  if (code == os::kbAltAlone) return mode == 0 && !shifted && !ctrl;
  if (code == os::kbCtrlAlone) return mode == 1 && !shifted && !alt;
  if (code == os::kbQuickSearchKey) return mode == 3 && !shifted && !alt;
  const uint8_t ch = Event.Key.CharCode();
  if (!IsShownChar(ch)) return false;
  const bool capsDown = os::Console().ShiftState() & (os::kShCapsLock << 8);
  if (mode == 2 && ch != '\\' && capsDown) return true;
  // Reached in every mode: a shifted character without Ctrl starts a search if there is no command
  // line or it is hidden.
  if (shifted && !ctrl) {
    const TView* line = UiSeams.Shell.CommandLine();
    return !(line && (line->State & sfVisible));
  }
  return false;
}

// ---------------------------------------------------------------- hot-key texts

char HotKeyChar(std::string_view Text) {
  const std::size_t tilde = Text.find('~');
  if (tilde == std::string_view::npos || tilde + 1 >= Text.size()) return '\0';
  const char c = UpCaseChar(Text[tilde + 1]);
  // A copy: the setting itself stays as the user wrote it.
  String xlat = UiSettings.KbdXLAT;
  UpCaseStrVar(xlat);
  // The setting is read as pairs, from and to: with "ZY" the text "~Zoom" gives 'Y'. The first
  // matching pair wins, and an odd last character is ignored.
  for (std::size_t i = 0; i + 1 < xlat.size(); i += 2) {
    if (xlat[i] == c) return xlat[i + 1];
  }
  return c;
}

int32_t HotKeyTextLength(std::string_view Text) {
  // "A~~B~C" counts 4: A, the doubled mark as one, B and C; the single mark adds nothing.
  int32_t n = 0;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '~') {
      ++n;
    } else if (i + 1 < Text.size() && Text[i + 1] == '~') {
      ++n;
      ++i;
    }
  }
  return n;
}

// Walks the text by the same rules as HotKeyTextLength, so the result has exactly that length; the
// two must be changed together.
String StripHotKeyMarks(std::string_view Text) {
  String out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '~') {
      out.push_back(Text[i]);
    } else if (i + 1 < Text.size() && Text[i + 1] == '~') {
      out.push_back('~');
      ++i;
    }
  }
  return out;
}

// Unlike HotKeyTextLength, a doubled mark adds nothing here: "A~~B" gives 2, not 3.
int32_t CountNonTildeChars(std::string_view Text) {
  int32_t n = 0;
  for (char c : Text) n += c != '~';
  return n;
}

}  // namespace qor

// The PC keyboard as the program sees it: the keys, the key packet each
// gives with each modifier (character and scan code, as the OS/2 keyboard
// reports them), and the 32-bit key codes the rest of the program compares
// events with. The terminal decoder builds its packets from this one table,
// so a key constant below is exactly what the driver delivers for that key.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::os {

// The OS/2 keyboard shift-state word. The low byte is the shift byte of
// key events; the high byte tells which side is down.
enum : uint16_t {
  kShRightShift = 0x0001,
  kShLeftShift = 0x0002,
  kShCtrl = 0x0004,
  kShAlt = 0x0008,
  kShScrollLock = 0x0010,
  kShNumLock = 0x0020,
  kShCapsLock = 0x0040,
  kShInsert = 0x0080,
  kShLeftCtrlDown = 0x0100,
  kShLeftAltDown = 0x0200,
  kShRightCtrlDown = 0x0400,
  kShRightAltDown = 0x0800,
};

// Status byte of a key packet: the packet holds a final character.
inline constexpr uint8_t kKeyFinal = 0x40;

// Every key of the PC keyboard the program can receive.
enum class PcKey : uint8_t {
  None,
  Esc, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Backquote, D1, D2, D3, D4, D5, D6, D7, D8, D9, D0, Minus, Equals, Backspace,
  Tab, Q, W, E, R, T, Y, U, I, O, P, LBracket, RBracket, Backslash,
  A, S, D, F, G, H, J, K, L, Semicolon, Quote, Enter,
  Z, X, C, V, B, N, M, Comma, Period, Slash, Space,
  Insert, Delete, Home, End, PgUp, PgDn, Up, Down, Left, Right,
  KpDivide, KpMultiply, KpMinus, KpPlus, KpEnter, KpPeriod,
  Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
  PrintScreen,
  Count
};

// Modifiers of a key as a terminal reports them.
enum : uint8_t { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

struct KeyPacket {
  uint8_t Char = 0;
  uint8_t Scan = 0;
  uint8_t Status = 0;   // kKeyFinal for a complete key
  uint16_t Shift = 0;   // shift-state word at the key
  uint32_t Time = 0;    // millisecond counter when the key came
};

// What one key gives: the plain packet, the character with Shift and
// with Ctrl, and the scan codes with Shift, Ctrl and Alt (the character
// with Alt is AltChar). Ctrl and Alt together give AltScan, unless the
// key has a scan code of its own for them (CtrlAltScan, 0: none). Grey
// cursor keys carry the character 0xE0.
struct PcKeyDef {
  const char* Name;
  uint8_t Scan, Char, ShiftChar, CtrlChar;
  uint8_t ShiftScan, CtrlScan, AltScan, AltChar;
  uint8_t CtrlAltScan = 0;
};

namespace detail {
constexpr PcKeyDef Letter(const char* Name, uint8_t Scan, char Lower) {
  const auto c = static_cast<uint8_t>(Lower);
  return {Name, Scan, c, static_cast<uint8_t>(c - 0x20), static_cast<uint8_t>(c - 0x60), Scan, Scan, Scan, 0};
}
constexpr PcKeyDef Fn(const char* Name, uint8_t Scan, uint8_t ShiftScan, uint8_t CtrlScan, uint8_t AltScan) {
  return {Name, Scan, 0, 0, 0, ShiftScan, CtrlScan, AltScan, 0};
}
constexpr PcKeyDef Grey(const char* Name, uint8_t Scan, uint8_t CtrlScan, uint8_t AltScan) {
  return {Name, Scan, 0xE0, 0xE0, 0xE0, Scan, CtrlScan, AltScan, 0};
}
constexpr PcKeyDef Sym(const char* Name, uint8_t Scan, char Plain, char Shifted, uint8_t CtrlChar, uint8_t AltScan,
                       uint8_t CtrlAltScan = 0) {
  return {Name, Scan, static_cast<uint8_t>(Plain), static_cast<uint8_t>(Shifted), CtrlChar, Scan, Scan, AltScan, 0,
          CtrlAltScan};
}
constexpr PcKeyDef Pad(const char* Name, uint8_t Scan, char Ch, uint8_t CtrlScan, uint8_t CtrlAltScan = 0) {
  return {Name, Scan, static_cast<uint8_t>(Ch), static_cast<uint8_t>(Ch), 0, Scan, CtrlScan, Scan, 0, CtrlAltScan};
}
}  // namespace detail

// The table, in the order of PcKey.
inline constexpr PcKeyDef kPcKeys[] = {
    {"None", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Esc", 0x01, 0x1B, 0x1B, 0x1B, 0x01, 0x01, 0x01, 0},
    detail::Fn("F1", 0x3B, 0x54, 0x5E, 0x68), detail::Fn("F2", 0x3C, 0x55, 0x5F, 0x69),
    detail::Fn("F3", 0x3D, 0x56, 0x60, 0x6A), detail::Fn("F4", 0x3E, 0x57, 0x61, 0x6B),
    detail::Fn("F5", 0x3F, 0x58, 0x62, 0x6C), detail::Fn("F6", 0x40, 0x59, 0x63, 0x6D),
    detail::Fn("F7", 0x41, 0x5A, 0x64, 0x6E), detail::Fn("F8", 0x42, 0x5B, 0x65, 0x6F),
    detail::Fn("F9", 0x43, 0x5C, 0x66, 0x70), detail::Fn("F10", 0x44, 0x5D, 0x67, 0x71),
    detail::Fn("F11", 0x85, 0x87, 0x89, 0x8B), detail::Fn("F12", 0x86, 0x88, 0x8A, 0x8C),
    detail::Sym("Backquote", 0x29, '`', '~', 0, 0x29),
    detail::Sym("1", 0x02, '1', '!', 0, 0x78), detail::Sym("2", 0x03, '2', '@', 0, 0x79),
    detail::Sym("3", 0x04, '3', '#', 0, 0x7A), detail::Sym("4", 0x05, '4', '$', 0, 0x7B),
    detail::Sym("5", 0x06, '5', '%', 0, 0x7C), detail::Sym("6", 0x07, '6', '^', 0x1E, 0x7D),
    detail::Sym("7", 0x08, '7', '&', 0, 0x7E), detail::Sym("8", 0x09, '8', '*', 0, 0x7F),
    detail::Sym("9", 0x0A, '9', '(', 0, 0x80), detail::Sym("0", 0x0B, '0', ')', 0, 0x81),
    detail::Sym("Minus", 0x0C, '-', '_', 0x1F, 0x82), detail::Sym("Equals", 0x0D, '=', '+', 0, 0x0D, 0x83),
    {"Backspace", 0x0E, 0x08, 0x08, 0x7F, 0x0E, 0x0E, 0x0E, 0},
    {"Tab", 0x0F, 0x09, 0, 0, 0x0F, 0x94, 0xA5, 0},
    detail::Letter("Q", 0x10, 'q'), detail::Letter("W", 0x11, 'w'), detail::Letter("E", 0x12, 'e'),
    detail::Letter("R", 0x13, 'r'), detail::Letter("T", 0x14, 't'), detail::Letter("Y", 0x15, 'y'),
    detail::Letter("U", 0x16, 'u'), detail::Letter("I", 0x17, 'i'), detail::Letter("O", 0x18, 'o'),
    detail::Letter("P", 0x19, 'p'),
    detail::Sym("LBracket", 0x1A, '[', '{', 0x1B, 0x1A), detail::Sym("RBracket", 0x1B, ']', '}', 0x1D, 0x1B),
    detail::Sym("Backslash", 0x2B, '\\', '|', 0x1C, 0x2B),
    detail::Letter("A", 0x1E, 'a'), detail::Letter("S", 0x1F, 's'), detail::Letter("D", 0x20, 'd'),
    detail::Letter("F", 0x21, 'f'), detail::Letter("G", 0x22, 'g'), detail::Letter("H", 0x23, 'h'),
    detail::Letter("J", 0x24, 'j'), detail::Letter("K", 0x25, 'k'), detail::Letter("L", 0x26, 'l'),
    detail::Sym("Semicolon", 0x27, ';', ':', 0, 0x27), detail::Sym("Quote", 0x28, '\'', '"', 0, 0x28),
    {"Enter", 0x1C, 0x0D, 0x0D, 0x0A, 0x1C, 0x1C, 0x1C, 0},
    detail::Letter("Z", 0x2C, 'z'), detail::Letter("X", 0x2D, 'x'), detail::Letter("C", 0x2E, 'c'),
    detail::Letter("V", 0x2F, 'v'), detail::Letter("B", 0x30, 'b'), detail::Letter("N", 0x31, 'n'),
    detail::Letter("M", 0x32, 'm'),
    detail::Sym("Comma", 0x33, ',', '<', 0, 0x33), detail::Sym("Period", 0x34, '.', '>', 0, 0x34),
    detail::Sym("Slash", 0x35, '/', '?', 0, 0x35),
    {"Space", 0x39, 0x20, 0x20, 0x20, 0x39, 0x39, 0x39, 0x20},
    detail::Grey("Insert", 0x52, 0x92, 0xA2), detail::Grey("Delete", 0x53, 0x93, 0xA3),
    detail::Grey("Home", 0x47, 0x77, 0x97), detail::Grey("End", 0x4F, 0x75, 0x9F),
    detail::Grey("PgUp", 0x49, 0x84, 0x99), detail::Grey("PgDn", 0x51, 0x76, 0xA1),
    detail::Grey("Up", 0x48, 0x8D, 0x98), detail::Grey("Down", 0x50, 0x91, 0xA0),
    detail::Grey("Left", 0x4B, 0x73, 0x9B), detail::Grey("Right", 0x4D, 0x74, 0x9D),
    {"KpDivide", 0xE0, '/', '/', 0, 0xE0, 0x95, 0xA4, 0},
    detail::Pad("KpMultiply", 0x37, '*', 0x96, 0x96), detail::Pad("KpMinus", 0x4A, '-', 0x8E),
    detail::Pad("KpPlus", 0x4E, '+', 0x90),
    {"KpEnter", 0xE0, 0x0D, 0x0D, 0x0A, 0xE0, 0xE0, 0xA6, 0},
    detail::Pad("KpPeriod", 0x53, '.', 0x93),
    detail::Pad("Kp0", 0x52, '0', 0x92), detail::Pad("Kp1", 0x4F, '1', 0x75), detail::Pad("Kp2", 0x50, '2', 0x91),
    detail::Pad("Kp3", 0x51, '3', 0x76), detail::Pad("Kp4", 0x4B, '4', 0x73), detail::Pad("Kp5", 0x4C, '5', 0x4C),
    detail::Pad("Kp6", 0x4D, '6', 0x74), detail::Pad("Kp7", 0x47, '7', 0x77), detail::Pad("Kp8", 0x48, '8', 0x8D),
    detail::Pad("Kp9", 0x49, '9', 0x84),
    detail::Fn("PrintScreen", 0x2A, 0x2A, 0x2A, 0x2A),
};
static_assert(sizeof(kPcKeys) / sizeof(kPcKeys[0]) == static_cast<std::size_t>(PcKey::Count));

constexpr const PcKeyDef& KeyDef(PcKey Key) { return kPcKeys[static_cast<std::size_t>(Key)]; }

// The packet of Key with Mods (kMod* bits); its shift word holds the left
// Shift, Ctrl and Alt bits the modifiers stand for. Alt decides before
// Ctrl, Ctrl before Shift.
//
// Where the key routines and editing keys of the program name a code that
// differs from the PC keyboard's, the table gives theirs: Alt+= is 0x80D00
// (Ctrl+Alt+= keeps 0x83), Ctrl+keypad 5 is 0x44C00 and Ctrl+Alt+Gray* is
// 0xC9600.
constexpr KeyPacket MakeKeyPacket(PcKey Key, uint8_t Mods) {
  const PcKeyDef& d = KeyDef(Key);
  KeyPacket p;
  p.Status = kKeyFinal;
  if (Mods & kModAlt) {
    p.Char = d.AltChar, p.Scan = (Mods & kModCtrl) && d.CtrlAltScan ? d.CtrlAltScan : d.AltScan;
  } else if (Mods & kModCtrl) {
    p.Char = d.CtrlChar, p.Scan = d.CtrlScan;
  } else if (Mods & kModShift) {
    p.Char = d.ShiftChar, p.Scan = d.ShiftScan;
  } else {
    p.Char = d.Char, p.Scan = d.Scan;
  }
  if (Mods & kModShift) p.Shift |= kShLeftShift;
  if (Mods & kModCtrl) p.Shift |= kShCtrl | kShLeftCtrlDown;
  if (Mods & kModAlt) p.Shift |= kShAlt | kShLeftAltDown;
  return p;
}

// The key whose plain or shifted character is the ASCII character Ch
// (PcKey::None when no key of the US layout types it); Shifted tells which.
PcKey KeyOfChar(uint8_t Ch, bool& Shifted);

// The 32-bit key code of a packet: character in bits 0-7, scan code in
// bits 8-15, the four low shift bits above. An extended-block character
// 0xE0 is cleared; either Shift sets both Shift bits; with Ctrl held only
// the letter keys keep their character.
constexpr uint32_t ComposeKeyCode(uint8_t Char, uint8_t Scan, uint8_t ShiftByte) {
  uint32_t ch = Char;
  if (Scan != 0 && ch == 0xE0) ch = 0;
  uint32_t mods = ShiftByte & 0x0Fu;
  if (mods & 0x03u) mods |= 0x03u;
  if (mods & 0x04u) {
    const bool letter = (Scan >= 0x10 && Scan <= 0x19) || (Scan >= 0x1E && Scan <= 0x26) ||
                        (Scan >= 0x2C && Scan <= 0x32);
    if (!letter) ch = 0;
  }
  return ch | (static_cast<uint32_t>(Scan) << 8) | (mods << 16);
}

// The key code the driver delivers for Key with Mods.
constexpr uint32_t KeyCodeOf(PcKey Key, uint8_t Mods = 0) {
  const KeyPacket p = MakeKeyPacket(Key, Mods);
  return ComposeKeyCode(p.Char, p.Scan, static_cast<uint8_t>(p.Shift));
}

// The Ctrl and Alt bits of a key code, and all four modifier bits
// (kbShiftBits below).
inline constexpr uint32_t kbCtrlBit = 0x40000;
inline constexpr uint32_t kbAltBit = 0x80000;
inline constexpr uint32_t kbModifierBits = 0xF0000;

// Keys the driver makes itself.
inline constexpr uint32_t kbAltAlone = 0x40000;
inline constexpr uint32_t kbCtrlAlone = 0x20000;
inline constexpr uint32_t kbBackspacePause = 0xFD00;
// The code the third selectable quick-search key compares with.
inline constexpr uint32_t kbQuickSearchKey = 0x202100;

// Named keys the framework compares with; the rest is KeyCodeOf.
inline constexpr uint32_t kbEsc = KeyCodeOf(PcKey::Esc);
inline constexpr uint32_t kbBack = KeyCodeOf(PcKey::Backspace);
inline constexpr uint32_t kbTab = KeyCodeOf(PcKey::Tab);
inline constexpr uint32_t kbShiftTab = KeyCodeOf(PcKey::Tab, kModShift);
inline constexpr uint32_t kbEnter = KeyCodeOf(PcKey::Enter);
inline constexpr uint32_t kbCtrlEnter = KeyCodeOf(PcKey::Enter, kModCtrl);
inline constexpr uint32_t kbShiftEnter = KeyCodeOf(PcKey::Enter, kModShift);
inline constexpr uint32_t kbSpace = KeyCodeOf(PcKey::Space);
inline constexpr uint32_t kbF1 = KeyCodeOf(PcKey::F1);
inline constexpr uint32_t kbF2 = KeyCodeOf(PcKey::F2), kbF3 = KeyCodeOf(PcKey::F3), kbF4 = KeyCodeOf(PcKey::F4);
inline constexpr uint32_t kbF5 = KeyCodeOf(PcKey::F5), kbF6 = KeyCodeOf(PcKey::F6);
inline constexpr uint32_t kbF10 = KeyCodeOf(PcKey::F10);
inline constexpr uint32_t kbHome = KeyCodeOf(PcKey::Home), kbEnd = KeyCodeOf(PcKey::End);
inline constexpr uint32_t kbUp = KeyCodeOf(PcKey::Up), kbDown = KeyCodeOf(PcKey::Down);
inline constexpr uint32_t kbLeft = KeyCodeOf(PcKey::Left), kbRight = KeyCodeOf(PcKey::Right);
inline constexpr uint32_t kbPgUp = KeyCodeOf(PcKey::PgUp), kbPgDn = KeyCodeOf(PcKey::PgDn);
inline constexpr uint32_t kbIns = KeyCodeOf(PcKey::Insert), kbDel = KeyCodeOf(PcKey::Delete);
inline constexpr uint32_t kbPrintScreen = KeyCodeOf(PcKey::PrintScreen);
inline constexpr uint32_t kbShiftPrintScreen = KeyCodeOf(PcKey::PrintScreen, kModShift);
// Some texts write Ctrl+Space and Ctrl+Shift+Space with their blank and
// Ctrl+Shift+M without its character (the ...Written codes); the driver
// rules deliver the codes before them, so comparisons accept both.
inline constexpr uint32_t kbCtrlSpace = KeyCodeOf(PcKey::Space, kModCtrl);
inline constexpr uint32_t kbCtrlShiftSpace = KeyCodeOf(PcKey::Space, kModCtrl | kModShift);
inline constexpr uint32_t kbCtrlShiftM = KeyCodeOf(PcKey::M, kModCtrl | kModShift);
inline constexpr uint32_t kbCtrlSpaceWritten = kbCtrlSpace | ' ';
inline constexpr uint32_t kbCtrlShiftSpaceWritten = kbCtrlShiftSpace | ' ';
inline constexpr uint32_t kbCtrlShiftMWritten = kbCtrlShiftM & ~0xFFu;
inline constexpr uint32_t kbShiftSpace = KeyCodeOf(PcKey::Space, kModShift);
inline constexpr uint32_t kbKpEnter = KeyCodeOf(PcKey::KpEnter);
inline constexpr uint32_t kbCtrlLeft = KeyCodeOf(PcKey::Left, kModCtrl);
inline constexpr uint32_t kbCtrlRight = KeyCodeOf(PcKey::Right, kModCtrl);
inline constexpr uint32_t kbCtrlUp = KeyCodeOf(PcKey::Up, kModCtrl);
inline constexpr uint32_t kbCtrlDown = KeyCodeOf(PcKey::Down, kModCtrl);
inline constexpr uint32_t kbCtrlHome = KeyCodeOf(PcKey::Home, kModCtrl);
inline constexpr uint32_t kbCtrlEnd = KeyCodeOf(PcKey::End, kModCtrl);
inline constexpr uint32_t kbCtrlPgUp = KeyCodeOf(PcKey::PgUp, kModCtrl);
inline constexpr uint32_t kbCtrlPgDn = KeyCodeOf(PcKey::PgDn, kModCtrl);
inline constexpr uint32_t kbCtrlIns = KeyCodeOf(PcKey::Insert, kModCtrl);
inline constexpr uint32_t kbCtrlDel = KeyCodeOf(PcKey::Delete, kModCtrl);
inline constexpr uint32_t kbCtrl1 = KeyCodeOf(PcKey::D1, kModCtrl), kbCtrl2 = KeyCodeOf(PcKey::D2, kModCtrl);
inline constexpr uint32_t kbShiftLeft = KeyCodeOf(PcKey::Left, kModShift);
inline constexpr uint32_t kbShiftRight = KeyCodeOf(PcKey::Right, kModShift);
inline constexpr uint32_t kbShiftUp = KeyCodeOf(PcKey::Up, kModShift);
inline constexpr uint32_t kbShiftDown = KeyCodeOf(PcKey::Down, kModShift);
inline constexpr uint32_t kbCtrlShiftLeft = KeyCodeOf(PcKey::Left, kModCtrl | kModShift);
inline constexpr uint32_t kbCtrlShiftRight = KeyCodeOf(PcKey::Right, kModCtrl | kModShift);
inline constexpr uint32_t kbCtrlShiftUp = KeyCodeOf(PcKey::Up, kModCtrl | kModShift);
inline constexpr uint32_t kbCtrlShiftDown = KeyCodeOf(PcKey::Down, kModCtrl | kModShift);
inline constexpr uint32_t kbAltLeft = KeyCodeOf(PcKey::Left, kModAlt);
inline constexpr uint32_t kbAltRight = KeyCodeOf(PcKey::Right, kModAlt);
inline constexpr uint32_t kbAltUp = KeyCodeOf(PcKey::Up, kModAlt);
inline constexpr uint32_t kbAltDown = KeyCodeOf(PcKey::Down, kModAlt);
inline constexpr uint32_t kbAltMinus = KeyCodeOf(PcKey::Minus, kModAlt);
inline constexpr uint32_t kbAltZ = KeyCodeOf(PcKey::Z, kModAlt);
inline constexpr uint32_t kbShiftHome = KeyCodeOf(PcKey::Home, kModShift);
inline constexpr uint32_t kbShiftEnd = KeyCodeOf(PcKey::End, kModShift);
inline constexpr uint32_t kbShiftPgUp = KeyCodeOf(PcKey::PgUp, kModShift);
inline constexpr uint32_t kbShiftPgDn = KeyCodeOf(PcKey::PgDn, kModShift);
inline constexpr uint32_t kbCtrlShiftHome = KeyCodeOf(PcKey::Home, kModCtrl | kModShift);
inline constexpr uint32_t kbCtrlShiftEnd = KeyCodeOf(PcKey::End, kModCtrl | kModShift);
inline constexpr uint32_t kbCtrlAltLeft = KeyCodeOf(PcKey::Left, kModCtrl | kModAlt);
inline constexpr uint32_t kbCtrlAltRight = KeyCodeOf(PcKey::Right, kModCtrl | kModAlt);
inline constexpr uint32_t kbCtrlAltUp = KeyCodeOf(PcKey::Up, kModCtrl | kModAlt);
inline constexpr uint32_t kbCtrlAltDown = KeyCodeOf(PcKey::Down, kModCtrl | kModAlt);
inline constexpr uint32_t kbCtrlD = KeyCodeOf(PcKey::D, kModCtrl), kbCtrlE = KeyCodeOf(PcKey::E, kModCtrl);
inline constexpr uint32_t kbCtrlS = KeyCodeOf(PcKey::S, kModCtrl), kbCtrlX = KeyCodeOf(PcKey::X, kModCtrl);
inline constexpr uint32_t kbCtrlK = KeyCodeOf(PcKey::K, kModCtrl);
// Scan code 0x55 with Ctrl, which no key of the table gives: the panels
// take it as one of their unselect-all keys.
inline constexpr uint32_t kbCtrlScan55 = 0x45500;
// The Shift bits of a key code (either Shift sets both).
inline constexpr uint32_t kbShiftBits = 0x30000;

static_assert(kbEsc == 0x011B && kbTab == 0x0F09 && kbShiftTab == 0x30F00 && kbEnter == 0x1C0D);
static_assert(kbLeft == 0x4B00 && KeyCodeOf(PcKey::Left, kModCtrl) == 0x47300);
static_assert(KeyCodeOf(PcKey::A, kModCtrl) == 0x41E01 && KeyCodeOf(PcKey::D1, kModCtrl) == 0x40200);
static_assert(kbCtrlSpace == 0x43900 && kbCtrlShiftM == 0x7320D && kbPrintScreen == 0x2A00);
static_assert(kbCtrlSpaceWritten == 0x43920 && kbCtrlShiftSpaceWritten == 0x73920 && kbCtrlShiftMWritten == 0x73200);
static_assert(kbShiftSpace == 0x33920 && kbKpEnter == 0xE00D && kbAltZ == 0x82C00 && kbAltMinus == 0x88200);
static_assert(kbCtrlUp == 0x48D00 && kbCtrlPgUp == 0x48400 && kbCtrlPgDn == 0x47600 && kbCtrlIns == 0x49200);
static_assert(kbF4 == 0x3E00 && kbShiftEnter == 0x31C0D && kbCtrlDel == 0x49300 && kbCtrl2 == 0x40300);
static_assert(kbShiftRight == 0x34D00 && kbShiftUp == 0x34800 && kbCtrlShiftRight == 0x77400 &&
              kbCtrlShiftLeft == 0x77300);
static_assert(kbCtrlShiftUp == 0x78D00 && kbCtrlShiftDown == 0x79100 && kbAltLeft == 0x89B00 && kbAltDown == 0x8A000);
static_assert(kbShiftHome == 0x34700 && kbCtrlShiftHome == 0x77700 && kbCtrlShiftEnd == 0x77500 &&
              kbShiftPgDn == 0x35100);
static_assert(kbCtrlAltLeft == 0xC9B00 && kbCtrlAltRight == 0xC9D00 && kbCtrlAltUp == 0xC9800 &&
              kbCtrlAltDown == 0xCA000);
static_assert(kbCtrlD == 0x42004 && kbCtrlS == 0x41F13 && kbCtrlE == 0x41205 && kbCtrlX == 0x42D18);

}  // namespace qor::os

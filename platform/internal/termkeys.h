// The terminal's byte protocols as pure functions: the decoder turns what
// the terminal sends (kitty keyboard protocol, xterm modifyOtherKeys, plain
// xterm/rxvt/Linux-console sequences, bracketed paste, SGR mouse reports)
// into OS/2-style key packets and mouse events; the encoder turns cell
// changes, the cursor, colours and titles into escape output.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace qor::os {

struct TermEvent {
  enum Kind : uint8_t { kKey, kMouse, kShift, kKittyReply, kDeviceReply };
  Kind What = kKey;
  KeyPacket Key;          // kKey (Time left 0)
  MouseEventInfo Mouse;   // kMouse (Time left 0)
  uint16_t Shift = 0;     // the shift word after this event
};

class TermDecoder {
 public:
  // Decodes Bytes; a sequence cut off at the end waits for the next call.
  void Feed(std::string_view Bytes, std::vector<TermEvent>& Out);
  // The input paused with a sequence still open: a lone ESC is the Esc
  // key, the rest is decoded as typed.
  void Timeout(std::vector<TermEvent>& Out);
  bool HasPartial() const { return !Pending_.empty(); }

  // The shift word: with the kitty protocol the exact keys down, otherwise
  // the modifiers of the last key or mouse report; lock bits as last known.
  uint16_t ShiftState() const { return Shift_ | Locks_; }
  // Plain terminals: the modifiers of the last report are let go.
  void ReleaseModifiers() { Shift_ = 0; }
  // Lock and modifier state read from elsewhere (the Linux console).
  void SetLocks(uint16_t Locks) { Locks_ = Locks & (kShScrollLock | kShNumLock | kShCapsLock | kShInsert); }
  // The keys held, read from the host as the next bytes came (the Linux
  // console's kernel state): it tells Shift+Tab from Alt+Tab there.
  void SetHostShift(uint16_t Shift) {
    HostShift_ = Shift;
    HasHostShift_ = true;
  }
  // The terminal's name (TERM): the Linux console's back-tab is ESC TAB
  // (its terminfo's kcbt), which without the host's shift state is
  // Shift+Tab there and Alt+Tab elsewhere.
  void SetTerm(std::string_view Term) { LinuxBackTab_ = Term == "linux"; }
  bool InPaste() const { return Paste_; }

 private:
  std::size_t Step(std::string_view S, bool AtEnd, std::vector<TermEvent>& Out);
  std::size_t StepPaste(std::string_view S, bool AtEnd, std::vector<TermEvent>& Out);
  void Csi(std::string_view Params, char Final, char Prefix, std::vector<TermEvent>& Out);
  void Ss3(char Final, uint8_t Mods, std::vector<TermEvent>& Out);
  void KittyKey(std::string_view Params, std::vector<TermEvent>& Out);
  void Mouse(std::string_view Params, bool Release, std::vector<TermEvent>& Out);
  void Text(char32_t Ch, uint8_t Mods, std::vector<TermEvent>& Out);
  void Key(PcKey K, uint8_t Mods, std::vector<TermEvent>& Out);
  void Emit(const KeyPacket& P, std::vector<TermEvent>& Out);
  void SetReportedMods(uint8_t Mods);

  std::string Pending_;
  bool Paste_ = false;
  bool PasteCr_ = false;
  uint16_t Shift_ = 0;
  uint16_t Locks_ = 0;
  uint8_t Buttons_ = 0;  // mouse buttons down: 1 left, 2 right, 4 middle
  uint8_t ExtraMods_ = 0;  // Alt while decoding the key after a Meta ESC
  uint16_t HostShift_ = 0;
  bool HasHostShift_ = false;
  bool LinuxBackTab_ = false;
};

// The keys and shift changes the decoder gave, in the order they came.
// The keyboard and shift-state reads take the shift changes one at a
// time, each only after the state before it was read once, so a modifier
// pressed and let go within one read of the terminal is still seen down
// by one poll and up by the next, and keys keep their place among them.
class TermInput {
 public:
  // Keys (stamped with Time) and shift changes; other events are left out.
  void Add(const TermEvent& E, uint32_t Time);
  bool Pending() const { return !Items_.empty(); }
  bool ReadKey(KeyPacket& K);
  bool PeekKey(KeyPacket& K) const;
  // The shift word as far as the input has been read; Latest (the
  // decoder's present state) once nothing is pending.
  uint16_t ShiftState(uint16_t Latest);

 private:
  struct Item {
    bool IsKey = false;
    KeyPacket Key;
    uint16_t Shift = 0;  // the shift word after the item
  };
  bool TakeShiftChange(bool Due);

  std::deque<Item> Items_;
  uint16_t Shift_ = 0;
  bool Seen_ = true;     // the present Shift_ was read once
  bool Passed_ = false;  // a key read passed the next shift change by
};

// What the encoder knows of the terminal's state.
struct TermScreenState {
  int Row = -1;   // terminal cursor; -1 unknown
  int Col = -1;
  int Attr = -1;  // attribute of the current colours; -1 unknown
  bool Blink = false;
  int CursorShape = -1;  // applied: 0 hidden, 1 underline, 2 block; -1 unknown
};

// Appends what turns the terminal from Shown into Want (both Stride x Rows
// cells of character and attribute) over the visible Cols x VisRows, and
// updates Shown. Every character goes out as its code page 866 glyph.
void EncodeCells(const uint8_t* Want, uint8_t* Shown, int Stride, int Rows, int Cols, int VisRows,
                 TermScreenState& St, std::string& Out);
// Appends the move of the terminal cursor to (Row, Col) with Shape (0
// hidden, 1 underline, 2 block), sending only what changed.
void EncodeCursor(int Row, int Col, int Shape, TermScreenState& St, std::string& Out);
// The colour selection of an attribute byte.
void EncodeAttr(uint8_t Attr, bool Blink, std::string& Out);

enum class PaletteKind : uint8_t { kNone, kXterm, kLinux };
// Sets terminal colour Index (0-15, in ANSI order) to 6-bit R, G, B.
void EncodePaletteEntry(PaletteKind Kind, int Index, uint8_t R, uint8_t G, uint8_t B, std::string& Out);
void EncodePaletteReset(PaletteKind Kind, std::string& Out);
// The ANSI colour number of PC colour C (0-7).
int AnsiColor(int C);
// The window title with every control byte left out.
void EncodeTitle(std::string_view Title, std::string& Out);

}  // namespace qor::os

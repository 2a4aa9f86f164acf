// The keyboard-macro buffer: the keys of one recorded macro with the shift
// state at each key. The application's event fetch records into it and
// plays from it (shell/app/app.h: Alt+Shift+1-9 record, Ctrl+Alt+1-9 play).
//
// An entry: bits 0-15 the key code's character and scan code, bits 16-23
// the keyboard's shift byte, bits 24-31 the high byte of the console's
// shift word. Stream form: Limit (16-bit), Count (16-bit), then Count
// entries of 32 bits. A stored buffer whose Count exceeds its Limit, or
// whose Limit lies beyond kMaxMacroKeys, is refused with a stream error.
#pragma once

#include <cstdint>

#include "core/objects.h"

namespace qor {

class TStream;

inline constexpr uint16_t kMacroDelta = 10;
// A buffer holds at most this many keys.
inline constexpr uint16_t kMaxMacroKeys = 65530;

class TMacroBuffer : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 4091;
  uint16_t Limit = 0;
  uint16_t Count = 0;
  uint32_t* Keys = nullptr;  // Limit entries

  // Empty, room for kMacroDelta keys.
  TMacroBuffer();
  explicit TMacroBuffer(LoadTag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Appends KeyCode with its shift byte (the keyboard's at the key) and
  // the console's present high byte; a full block grows by kMacroDelta.
  // False (and nothing recorded) when no memory is left or kMaxMacroKeys
  // are recorded.
  bool Add(uint32_t KeyCode, uint8_t ShiftByte);
  // Entry Index's key code, its modifier bits made again from its shift
  // byte; the keyboard's shift byte (ShiftState) takes the entry's.
  uint32_t Get(int32_t Index);
};

// The registry's loader: nil after a stream error, so a damaged stored
// buffer makes none.
TBaseObject* LoadMacroBuffer(TStream& S);

}  // namespace qor

#include "platform/keycodes.h"

#include <array>

namespace qor::os {
namespace {

struct CharKey {
  PcKey Key = PcKey::None;
  bool Shifted = false;
};

// The typing keys of the US layout by the ASCII character they give; the
// keypad and the keys without a printable character are left out.
constexpr std::array<CharKey, 128> BuildCharKeys() {
  std::array<CharKey, 128> t{};
  for (std::size_t k = 1; k < static_cast<std::size_t>(PcKey::KpDivide); ++k) {
    const PcKeyDef& d = kPcKeys[k];
    if (d.ShiftChar >= 0x20 && d.ShiftChar < 0x7F && t[d.ShiftChar].Key == PcKey::None)
      t[d.ShiftChar] = {static_cast<PcKey>(k), d.ShiftChar != d.Char};
    if (d.Char >= 0x20 && d.Char < 0x7F) t[d.Char] = {static_cast<PcKey>(k), false};
  }
  return t;
}

constexpr std::array<CharKey, 128> kCharKeys = BuildCharKeys();

}  // namespace

PcKey KeyOfChar(uint8_t Ch, bool& Shifted) {
  Shifted = false;
  if (Ch >= 0x80) return PcKey::None;
  Shifted = kCharKeys[Ch].Shifted;
  return kCharKeys[Ch].Key;
}

}  // namespace qor::os

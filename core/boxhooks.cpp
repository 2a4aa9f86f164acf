#include "core/boxhooks.h"

namespace qor {

int32_t DefaultBoxAnswer(uint32_t Options) {
  // The buttons of bits 0x100 ... 0x20000, in bit order.
  static constexpr int32_t kCommands[] = {kCmYes, kCmYes, kCmOK, kCmNo,     kCmOK,
                                          kCmOK,  kCmYes, kCmOK, kCmCancel, kCmDefault};
  for (int b = 0; b < 10; ++b) {
    if (Options & (0x100u << b)) return kCommands[b];
  }
  return kCmCancel;
}

}  // namespace qor

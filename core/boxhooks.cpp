#include "core/boxhooks.h"

namespace qor {

namespace {

int32_t SilentMessageBox(std::string_view, std::span<const FmtArg>, uint32_t Options) {
  return DefaultBoxAnswer(Options);
}

int32_t SilentInputBox(std::string_view, std::string_view, String&, int32_t) { return kCmCancel; }

}  // namespace

int32_t DefaultBoxAnswer(uint32_t Options) {
  // The buttons of bits 0x100 ... 0x20000, in bit order.
  static constexpr int32_t kCommands[] = {kCmYes, kCmYes, kCmOK, kCmNo,     kCmOK,
                                          kCmOK,  kCmYes, kCmOK, kCmCancel, kCmDefault};
  for (int b = 0; b < 10; ++b) {
    if (Options & (0x100u << b)) return kCommands[b];
  }
  return kCmCancel;
}

int32_t (*MessageBoxHook)(std::string_view, std::span<const FmtArg>, uint32_t) = SilentMessageBox;
int32_t (*InputBoxHook)(std::string_view, std::string_view, String&, int32_t) = SilentInputBox;

}  // namespace qor

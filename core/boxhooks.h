// The message and input boxes as the core shows them. The boxes belong to
// the user-interface layer, which sets its seams CoreSeams.Ui.MessageBox and
// InputBox (core/seams.h) at start-up; until then a box shows nothing and
// answers its default button, and an input box answers Cancel, so nothing
// is changed without the user.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "core/numfmt.h"
#include "core/seams.h"
#include "core/strtypes.h"

namespace qor {

// The commands of the box buttons.
enum : int32_t { kCmOK = 10, kCmCancel = 11, kCmYes = 12, kCmNo = 13, kCmDefault = 14 };

// Option words: the kind in bits 0-2, one button per bit from 0x100 on.
enum : uint32_t {
  kBoxWarning = 0,
  kBoxError = 1,
  kBoxInformation = 2,
  kBoxConfirmation = 3,
  kBoxInApplication = 0x80,  // the box runs in the application, not on the desktop
  kBoxOKButton = 0x400,
  kErrorOK = kBoxError | kBoxOKButton,              // 0x401
  kInformationOK = kBoxInformation | kBoxOKButton,  // 0x402
};

// The command of the first button the option word names (Cancel when it
// names none): the default button of the box.
int32_t DefaultBoxAnswer(uint32_t Options);

// The message box of the seam with the parameters in a list.
inline int32_t ShowMessageBox(std::string_view Text, std::initializer_list<FmtArg> Params, uint32_t Options) {
  return CoreSeams.Ui.MessageBox(Text, std::span<const FmtArg>(Params.begin(), Params.size()), Options);
}

}  // namespace qor

// What the shell uses of subsystems that are not there yet, one struct per
// provider, each with defaults that stand for the subsystem's absence, and
// one reset. The provider sets its entries at start-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/strtypes.h"

namespace qor {

class TView;

// The file panels and drives.
struct TPanelServices {
  // V formatted for a column of Width characters by entry Entry of the
  // size-format table; default: the plain fitted size.
  String (*FormatSizeField)(int64_t V, int32_t Width, int32_t Entry) = [](int64_t V, int32_t Width, int32_t) {
    return FormatSizeFit(V, Width);
  };
  // Makes the File Size Format settings current; default: nothing.
  void (*ApplySizeFormat)() = [] {};
};
extern TPanelServices PanelServices;

// The encoders: their working copies of the UUE lines per part and line
// format, overwritten from the configuration; default: nothing.
struct TEncoderServices {
  void (*SetUUEncodeDefaults)(std::string_view Lines, uint16_t Format) = [](std::string_view, uint16_t) {};
};
extern TEncoderServices EncoderServices;

// The framework's resource dialogs, message windows and break flag, until
// they are built: no window, every dialog cancelled, no break.
struct TFrameworkCalls {
  TView* (*ShowMessageWindow)(std::string_view Text) = [](std::string_view) -> TView* { return nullptr; };
  int32_t (*ExecResourceDialog)(int32_t Index, void* Data) = [](int32_t, void*) -> int32_t {
    return kCmCancel;
  };
  bool (*UserAbort)() = [] { return false; };
};
extern TFrameworkCalls FrameworkCalls;

void ResetShellServices();

}  // namespace qor

/*
 * Holds the shell's service tables and puts them back to their headers' defaults.
 */
#include "shell/services.h"

namespace qor {

TPanelServices PanelServices;
TEncoderServices EncoderServices;
TFrameworkCalls FrameworkCalls;

void ResetShellServices() {
  PanelServices = TPanelServices();
  EncoderServices = TEncoderServices();
  FrameworkCalls = TFrameworkCalls();
}

}  // namespace qor

/*
 * Defines the scheduler's seam table and its default completion sound, configured values read when
 * it plays.
 */
#include "tools/scheduler/seams.h"

#include "platform/console.h"
#include "shell/config/config.h"

namespace qor::tools {

TSchedulerSeams SchedulerSeams;

void TSchedulerSeams::TFromFileOps::OneTone() { os::Console().Beep(MiscSetup.CopySndFreq, MiscSetup.CopySndDel); }

}  // namespace qor::tools

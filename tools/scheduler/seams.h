// The scheduler's calls into what is not built yet, each with a safe
// default. `SchedulerSeams = TSchedulerSeams()` puts them back (the tools'
// reset does it).
#pragma once

namespace qor::tools {

struct TSchedulerSeams {
  // What the copy and move engine gives the scheduler: the completion
  // sound. Default: one tone of the configured completion frequency and
  // length (Miscellaneous CopySndFreq, CopySndDel).
  struct TFromFileOps {
    static void OneTone();
    void (*CompletionBeep)() = OneTone;
  } FileOps;
};
extern TSchedulerSeams SchedulerSeams;

}  // namespace qor::tools

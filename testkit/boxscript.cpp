/*
 * Replaces the interactive boxes by two functions hooked into CoreSeams.Ui that share one
 * process-wide script. A call takes the front of its answer queue, or a default when that is
 * empty, and logs what it was asked.
 */
#include "testkit/boxscript.h"

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/seams.h"

namespace qor::test {
namespace {

BoxScript gScript;

int32_t ScriptedBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
  String s;
  FormatStr(s, Text, Params);
  int32_t answer = DefaultBoxAnswer(Options);
  if (!gScript.Answers.empty()) {
    answer = gScript.Answers.front();
    gScript.Answers.pop_front();
  }
  gScript.Seen.push_back({s.str(), Options, answer});
  return answer;
}

int32_t ScriptedHardError(int32_t Code, int32_t) {
  gScript.HardSeen.push_back(Code);
  int32_t answer = kSysErrAbort;
  if (!gScript.HardErrors.empty()) {
    answer = gScript.HardErrors.front();
    gScript.HardErrors.pop_front();
  }
  // An abort, scripted or by default, also sets the global flag, so callers that test UserAbort
  // see it too.
  if (answer == kSysErrAbort) UserAbort = true;
  return answer;
}

}  // namespace

int BoxScript::CountHolding(std::string_view Part) const {
  int n = 0;
  for (const BoxSeen& b : Seen) n += b.Text.find(Part) != std::string::npos;
  return n;
}

BoxScript& InstallBoxScript() {
  gScript = BoxScript();
  CoreSeams.Ui.MessageBox = ScriptedBox;
  CoreSeams.Ui.SysErrorBox = ScriptedHardError;
  return gScript;
}

}  // namespace qor::test

// What every test of the shell gets: the shell's seams put back first.
#include "shell/seams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] { ShellSeams = TShellSeams(); }), true);

}  // namespace
}  // namespace qor

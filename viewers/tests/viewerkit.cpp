// What every test of the viewers gets besides the shell's kit: the
// viewers' state put back first.
#include "testkit/testkit.h"
#include "viewers/install.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] { ResetViewerState(); }), true);

}  // namespace
}  // namespace qor

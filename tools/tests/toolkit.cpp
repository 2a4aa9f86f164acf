// What every test of the tools gets besides the shell's kit: the tools'
// state put back first.
#include "testkit/testkit.h"
#include "tools/install.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] { tools::ResetToolState(); }), true);

}  // namespace
}  // namespace qor

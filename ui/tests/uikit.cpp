// What every test of the framework gets: the framework's state, settings
// and seams put back first (ResetFramework), whether or not its fixture
// opens the screen.
#include "testkit/testkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest(ResetFramework), true);

}  // namespace
}  // namespace qor

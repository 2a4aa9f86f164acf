// The help system's program-wide state put back before every test of
// help_tests.
#include "help/format/helpfile.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] { BadHelpFile = false; }), true);

}  // namespace
}  // namespace qor

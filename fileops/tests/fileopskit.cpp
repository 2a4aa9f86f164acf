// What every test of the file operations gets: their seams put back first.
#include "fileops/seams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] { FileOpsSeams = TFileOpsSeams(); }), true);

}  // namespace
}  // namespace qor

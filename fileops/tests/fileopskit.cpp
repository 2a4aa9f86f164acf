// What every test of the file operations gets: their seams and the copy
// engine's program-wide state put back first.
#include "fileops/copyengine.h"
#include "fileops/seams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       FileOpsSeams = TFileOpsSeams();
                       CopyQuestions = TCopyQuestions();
                       CopyStatusBox = nullptr;
                       CopyTargetOverride.clear();
                       CopyNoDialog = false;
                       CopyBufferLimit = 0;
                       LastCopyMode = AskEach;
                       LastCopyOptions = 0x24;
                     }),
                     true);

}  // namespace
}  // namespace qor

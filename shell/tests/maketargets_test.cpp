// The Makefile's run target, on this build's qor: the build step itself is
// skipped (make -o build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testkit/testkit.h"

namespace qor {
namespace {

TEST(MakeRun, PassesArgumentsAsTypedAndQorsExitCodeIsNoFailure) {
  // Started from a directory where "?" would match a file name.
  const std::string dir = test::MakeTempDir("make-run");
  test::WriteHostFile(dir + "/a", "");
  // A make run from make test must not join the outer make's job server.
  for (const char* v : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"}) unsetenv(v);
  const struct {
    const char* Args;
    const char* Shows;
  } cases[] = {
      {"?", "Usage : QOR <switches>"},
      {"/QUIET ?", "Usage : QOR <switches>"},
      {"/QUIET", "qor ended with exit code 1"},
  };
  for (const auto& c : cases) {
    std::string out;
    const int rc = test::RunProgram({"make", "-s", "-f", QOR_SOURCE_DIR "/Makefile", "-o", "build", "run",
                                     "BUILD=" QOR_BUILD_DIR, std::string("ARGS=") + c.Args},
                                    dir, out);
    EXPECT_EQ(rc, 0) << c.Args << "\n" << out;
    EXPECT_NE(out.find(c.Shows), std::string::npos) << c.Args << "\n" << out;
  }
}

}  // namespace
}  // namespace qor

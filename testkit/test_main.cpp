// The main of every test program.
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/boxhooks.h"
#include "core/memory.h"
#include "core/runerror.h"
#include "core/seams.h"
#include "platform/environ.h"
#include "platform/faults.h"
#include "testkit/testkit.h"

namespace {

int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) {
  chmod(Path, 0700);
  // Handles files and empty directories alike; a nonzero result ends the walk.
  return remove(Path);
}

class EachTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    qor::SetRunErrorHandler(&qor::ThrowingRunErrorHandler);
    qor::SetMemoryBudget(-1);
    qor::CoreSeams = qor::TCoreSeams();
    qor::ResetSysErrorFlags();
    qor::os::ClearInjectedFaults();
    // A test's own environment is gone by now: the drives are read from
    // the process's.
    qor::os::SetEnvironment(nullptr);
    qor::test::detail::ResetDrives();
    // The hooks run last, so what they set up is not undone by the resets above.
    for (auto& f : qor::test::detail::EachTestHooks()) f();
  }
};

void MakeSandbox() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qor-test-XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl holds the real directory name from here on.
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  qor::test::detail::SetSandboxDir(tmpl);
  for (const char* sub : {"home", "tmp", "config", "qor"}) mkdir((tmpl + "/" + sub).c_str(), 0700);
  setenv("HOME", (tmpl + "/home").c_str(), 1);
  setenv("TMPDIR", (tmpl + "/tmp").c_str(), 1);
  setenv("TEMP", (tmpl + "/tmp").c_str(), 1);
  setenv("TMP", (tmpl + "/tmp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
  setenv("QOR", (tmpl + "/qor").c_str(), 1);
  // A drive mapping inherited from the calling shell would otherwise show in the tests.
  unsetenv("QORDRIVES");
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  MakeSandbox();
  qor::SetRunErrorHandler(&qor::ThrowingRunErrorHandler);
  // The listener list takes ownership of the object and deletes it.
  testing::UnitTest::GetInstance()->listeners().Append(new EachTest);
  const int rc = RUN_ALL_TESTS();
  const std::string dir = qor::test::SandboxDir();
  // FTW_DEPTH visits a directory after its contents, so it is empty when it is removed; FTW_PHYS
  // keeps the walk from following symbolic links out of the sandbox.
  if (!dir.empty()) nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  return rc;
}

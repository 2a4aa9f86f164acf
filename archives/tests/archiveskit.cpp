// What every test of the archives gets: the settings they read put back,
// the shell's seams and the cached INI file closed, archiver.ini gone.
#include "archives/tests/archiveskit.h"

#include "archives/archiver.h"
#include "core/fileapi.h"
#include "core/ini.h"
#include "core/progfiles.h"
#include "platform/osfile.h"
#include "shell/config/config.h"
#include "shell/base/seams.h"
#include "shell/host/startstate.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       IniClose();
                       ShellSeams = TShellSeams();
                       ArchiveSetup = TArchiveSetup();
                       ArchiveOptions = 1;
                       StartupDefaults = TStartupDefaults();
                       ConfigSets[0].Archives = "archiver.ini";
                       ConfigSets[1].Archives = "archiver.ini";
                       EraseFile(ArchiverIniName().view());
                     }),
                     true);

}  // namespace

namespace test {

std::string HostPathOf(std::string_view Name) {
  std::string host;
  os::ResolveHostPath(Name, host);
  return host;
}

}  // namespace test
}  // namespace qor

#include "shell/host/dirchoice.h"

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "platform/oserror.h"

namespace qor {
namespace {

// Every error forgotten, and the next hard error to fail without a box.
void StartQuietTry() {
  ClearIOErrors();
  UserAbort = false;
  SysErrQuietAbort = true;
}

bool TryFailed() { return UserAbort || IoError != 0; }

bool IsNetworkName(std::string_view Dir) { return Dir.size() >= 2 && Dir[0] == '\\' && Dir[1] == '\\'; }

// Enters the drive of Dir at its root, asking the system-error box about a
// drive that is not ready while Retry allows it.
bool EnterDriveRoot(const String& Dir, bool Retry) {
  const char drive =
      Dir.size() >= 2 && Dir[1] == ':' ? UpCaseChar(Dir[0]) : static_cast<char>('A' + CurrentDriveIndex());
  while (true) {
    StartQuietTry();
    LfnChDir(std::string{drive, ':', '\\'});
    if (!TryFailed()) return true;
    if (!Retry || SysErrorHook(os::ERROR_NOT_READY, drive - 'A') != kSysErrRetry) return false;
  }
}

// Enters Dir, or the nearest of its parents that can be entered, which Dir
// then becomes.
bool EnterNearest(String& Dir) {
  while (true) {
    StartQuietTry();
    LfnChDir(Dir);
    if (!TryFailed()) return true;
    String parent = GetPathDir(Dir);
    DelBackslash(parent);
    if (parent == Dir) return false;
    Dir = parent;
  }
}

bool ValidateDir(bool Retry, String& Dir) {
  StartQuietTry();
  if (Dir.empty()) LfnGetDir(0, Dir);
  else Dir = LfnFExpand(Dir);
  DelBackslash(Dir);
  bool ok = false;
  if (IsNetworkName(Dir)) ok = Dir.size() > 2 && EnterNearest(Dir);
  else ok = EnterDriveRoot(Dir, Retry) && EnterNearest(Dir);
  ClearIOErrors();
  UserAbort = false;
  SysErrQuietAbort = false;
  SysErrAnsweredOne = false;
  return ok;
}

}  // namespace

String GetValidDirectory(std::string_view Preferred, std::string_view Alternative) {
  const struct {
    std::string_view Dir;
    bool Retry;
  } candidates[] = {{Preferred, true}, {Alternative, false}, {"C:\\", false},
                    {"C:", false},     {"A:\\", false},      {"A:", false}};
  for (const auto& c : candidates) {
    String dir(c.Dir);
    if (ValidateDir(c.Retry, dir)) return dir;
  }
  SysErrQuietAbort = true;
  return {};
}

}  // namespace qor

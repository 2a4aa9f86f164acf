#include "testkit/testkit.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/fs.h"

namespace qor::test {
namespace {
std::string gSandbox;
std::atomic<int> gCounter{0};

const std::string& StartDir() {
  static const std::string dir = [] {
    char buf[4096];
    return std::string(getcwd(buf, sizeof buf) ? buf : "/");
  }();
  return dir;
}
}  // namespace

namespace detail {
std::vector<std::function<void()>>& EachTestHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

void SetSandboxDir(std::string Dir) {
  StartDir();
  gSandbox = std::move(Dir);
}

void ResetDrives() {
  unsetenv("QORDRIVES");
  if (chdir(StartDir().c_str()) != 0) throw std::runtime_error("cannot return to " + StartDir());
  os::ReloadDrives();
}
}  // namespace detail

void MapDrive(char Letter, const std::string& HostDir) {
  const char* old = std::getenv("QORDRIVES");
  std::string mapping = old ? old : "";
  if (!mapping.empty()) mapping += ';';
  mapping += Letter;
  mapping += '=';
  mapping += HostDir;
  setenv("QORDRIVES", mapping.c_str(), 1);
  os::ReloadDrives();
}

const std::string& SandboxDir() { return gSandbox; }

std::string MakeTempDir(std::string_view Hint) {
  std::string path = gSandbox + "/" + std::string(Hint) + "-" + std::to_string(++gCounter);
  if (mkdir(path.c_str(), 0700) != 0) throw std::runtime_error("cannot create " + path);
  return path;
}

void WriteHostFile(const std::string& Path, std::string_view Bytes) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + Path);
}

std::string ReadHostFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + Path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> HostDirNames(const std::string& Dir) {
  std::vector<std::string> out;
  DIR* d = opendir(Dir.c_str());
  while (const dirent* e = d ? readdir(d) : nullptr) {
    if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") out.emplace_back(e->d_name);
  }
  if (d) closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

void OnEachTest(std::function<void()> F) { detail::EachTestHooks().push_back(std::move(F)); }

int RunProgram(const std::vector<std::string>& Argv, const std::string& Dir, std::string& Output) {
  Output.clear();
  std::vector<char*> argv;
  for (const auto& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (Argv.empty() || pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    if (chdir(Dir.c_str()) == 0) execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) Output.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qor::test

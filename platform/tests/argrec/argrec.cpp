// Records how it was run, for the runner's tests: with ARGREC_ARGS set it
// writes its arguments there (each followed by a zero byte), with
// ARGREC_FDS its open descriptors (decimal, blank-separated), and exits
// with ARGREC_EXIT (0 without).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void WriteFile(const char* Path, const std::string& Bytes) {
  const int fd = open(Path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::exit(120);
  if (write(fd, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size())) std::exit(121);
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  // The descriptors first, before this program opens any of its own.
  std::vector<int> fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != dirfd(d)) fds.push_back(std::atoi(e->d_name));
    closedir(d);
  }
  std::sort(fds.begin(), fds.end());
  if (const char* path = std::getenv("ARGREC_FDS")) {
    std::string s;
    for (int fd : fds) s += (s.empty() ? "" : " ") + std::to_string(fd);
    WriteFile(path, s);
  }
  if (const char* path = std::getenv("ARGREC_ARGS")) {
    std::string s;
    for (int i = 1; i < argc; ++i) s.append(argv[i]).push_back('\0');
    WriteFile(path, s);
  }
  const char* code = std::getenv("ARGREC_EXIT");
  return code ? std::atoi(code) : 0;
}

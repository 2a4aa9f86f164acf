/*
 * Checks the entry offset computed for real ELF programs against the one worked out from readelf's
 * listing. The test gives the start of each file to DetectExeFormat and passes the resulting info,
 * with the same bytes, to ExeEntryOffset. The expected number comes from running readelf on the
 * same path and parsing its text, so readelf must be installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/objects.h"
#include "core/streams.h"
#include "testkit/testkit.h"
#include "viewers/exe/exeinfo.h"

namespace qor::viewers {
namespace {

// The entry offset that readelf implies: e_entry less p_vaddr plus
// p_offset of the first of the first 16 program headers that is readable
// and executable only.
int64_t ReadelfEntryOffset(const std::string& Path) {
  std::string out;
  EXPECT_EQ(qor::test::RunProgram({"readelf", "-W", "-h", "-l", Path}, "/", out), 0) << out;
  std::istringstream in(out);
  uint64_t entry = 0;
  int seen = 0;
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    // The file header is listed before the program headers, so the entry is known by the time a
    // segment line matches.
    if (std::regex_search(line, m, std::regex(R"(Entry point address:\s+0x([0-9a-f]+))")))
      entry = std::stoull(m[1], nullptr, 16);
    else if (std::regex_search(line, m,
                               std::regex(R"(^\s+[A-Z_]\S*\s+0x([0-9a-f]+) 0x([0-9a-f]+) 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ (.{3}) 0x)"))) {
      if (++seen > 16) break;
      // For example, entry 0x401040 in a segment at address 0x401000 and offset 0x1000 gives
      // 0x1040.
      if (m[3] == "R E") return static_cast<int64_t>(entry - std::stoull(m[2], nullptr, 16) + std::stoull(m[1], nullptr, 16));
    }
  }
  // Zero stands for no matching segment; the test rejects it as an expected value.
  return 0;
}

std::string OnPath(const std::string& Name) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(path, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + Name).c_str(), X_OK) == 0) return dir + "/" + Name;
  return "";
}

// The machine's own programs are ELF of class 2: the test program itself
// and a system program.
TEST(ElfEntry, TheMachinesOwnProgramsGiveReadelfsEntryOffset) {
  // The link is resolved here because in the readelf process /proc/self/exe would name readelf
  // itself.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string ls = OnPath("ls");
  ASSERT_FALSE(ls.empty());
  for (const std::string& path : {self, ls}) {
    SCOPED_TRACE(path);
    std::string bytes = qor::test::ReadHostFile(path);
    ASSERT_GT(bytes.size(), 64u);
    // At most the first 64 KB are handed over, so the full file size is passed to DetectExeFormat
    // separately.
    std::vector<uint8_t> buffer(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 65536)));
    Local<TMemoryStream> s;
    s.Write(buffer.data(), buffer.size());
    Owned<TExeInfo> info(DetectExeFormat(s, static_cast<int64_t>(bytes.size())));
    ASSERT_NE(info.get(), nullptr);
    EXPECT_EQ(info->Kind, ekElf);
    EXPECT_EQ(buffer[4], 2);
    const int64_t expected = ReadelfEntryOffset(path);
    EXPECT_NE(expected, 0);
    EXPECT_EQ(ExeEntryOffset(*info, buffer, hlOuter), expected);
  }
}

}  // namespace
}  // namespace qor::viewers

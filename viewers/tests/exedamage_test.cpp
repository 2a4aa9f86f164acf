#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/objects.h"
#include "core/streams.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/petables.h"
#include "viewers/tests/exebuilders.h"

namespace qor::viewers {
namespace {

using test::Bytes;

// The sanitizers' build checks every access and is many times slower: it
// sweeps a fixed share of the same cases.
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kShare = 2;
#else
constexpr std::size_t kShare = 1;
#endif

struct Lcg {
  uint64_t S;
  uint32_t Next() {
    S = S * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(S >> 33);
  }
};

std::vector<std::pair<std::string, Bytes>> Files() {
  const std::vector<test::ImportModule> imports = {{"USER32.dll", {uint16_t{3}, std::string("MessageBoxA")}},
                                                   {"KERNEL32.dll", {std::string("ExitProcess")}}};
  return {
      {"MZ", test::MakeMz()},
      {"NE", test::MakeNe()},
      {"LE", test::MakeLe()},
      {"LX", test::MakeLe("LX")},
      {"PE", test::MakePe({.ExtraSections = 2, .ExportFunctions = 4, .ExportNames = {"a", "b"}, .Imports = imports})},
      {"PE+", test::MakePe({.Plus = true, .ExportFunctions = 3, .ExportNames = {"x"}, .Imports = imports})},
      {"ELF", test::MakeElf32()},
      {"3P", test::Make3P()},
      {"Adam", test::MakeAdam()},
  };
}

// Everything the report does with a file, each buffer exactly as long as
// the bytes it holds.
void Exercise(const Bytes& File, Lcg& R) {
  const auto size = static_cast<int64_t>(File.size());
  Local<TMemoryStream> s;
  s.Write(File.data(), File.size());
  Owned<TExeInfo> info(DetectExeFormat(s, size));
  s.Reset();
  if (!info) return;
  for (const uint8_t level : {hlOuter, hlInner}) {
    const int64_t at = ExeHeaderOffset(*info, size, level);
    ASSERT_GE(at, 0);
    if (at > size) continue;
    const auto from = static_cast<std::size_t>(at);
    Bytes buffer(File.begin() + static_cast<std::ptrdiff_t>(from),
                 File.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(File.size(), from + 65536)));
    ExeLevelFits(*info, buffer, level);
    ExeEntryOffset(*info, buffer, level);
    ExeDosHeaderEnd(*info, level);
    ExeDosImageEnd(*info, level);
    ExeHeaderToDialog(*info, buffer, level);
    ExeApplyDialog(*info, level);
    ExeStoreHeader(*info, buffer, level);
    ExeRvaToFileOffset(*info, buffer, level, R.Next());
    ExeFileOffsetToAddress(*info, buffer, level, R.Next() % (size + 1));
    ExeImageBase(*info);
    ExeSectionRows();
    FreeObject(ReadExports(*info, s, level));
    FreeObject(ReadImports(*info, s, level));
    EXPECT_EQ(s.Status, 0);
  }
}

// Each file cut at every length up to 4 KB, and with 32-bit values of 0,
// FFFFFFFFh and near the file's end put at 200 places, runs through
// detection, loading, entries, conversions, the lists and storing.
TEST(ExeDamage, CutAndOverwrittenFilesStayInsideTheirBytes) {
  Lcg r{20240305};
  for (const auto& [name, file] : Files()) {
    SCOPED_TRACE(name);
    for (std::size_t n = 0; n <= std::min<std::size_t>(file.size(), 4096); n += kShare)
      Exercise(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)), r);
    const auto size = static_cast<uint32_t>(file.size());
    const uint32_t values[] = {0, 0xFFFFFFFFu, size, size - 1, size - 4, size - 0x80, 0x7FFFFFFFu, 0x80000000u};
    for (std::size_t k = 0; k < 200; k += kShare) {
      Bytes damaged = file;
      // A place in the headers most of the time, anywhere else sometimes.
      const uint32_t limit = r.Next() % 4 ? std::min<uint32_t>(size, 0x600) : size;
      const uint32_t place = (r.Next() % (limit - 3)) & ~1u;
      for (const uint32_t v : values) {
        test::Put32(damaged, place, v);
        Exercise(damaged, r);
      }
    }
  }
}

}  // namespace
}  // namespace qor::viewers

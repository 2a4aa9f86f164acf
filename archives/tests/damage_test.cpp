// Damaged archives: every fixture cut at every length, bytes changed at
// places a fixed seed picks, each length and offset field set to values
// at the edges, read through the detection and the read loop. No read
// outside the data, every loop ends, and nothing large is allocated (the
// sanitizers' allocation cap is set for this program).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "archives/tests/fixtures.h"

// Under the address sanitizer no single allocation of this program may
// pass 64 MB: a length a reader trusted would fail the test at once.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=64:allocator_may_return_null=0"; }

namespace qor {
namespace {

// A small fixed-seed generator (the test must not depend on a library's).
// The sanitizers' build is unoptimised and checks every access, some twenty
// times slower: it sweeps a fixed share of the same cases.
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kShare = 6;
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

void Read(const std::string& Data, const std::string& Name) {
  const test::TReadResult r = test::ReadArchive(Data, Name);
  EXPECT_LE(r.Entries.size(), Data.size() + 1);
}

std::vector<test::TFixture> AllFixtures() {
  std::vector<test::TFixture> v = test::HandMadeFixtures();
  for (test::TFixture& f : test::PackerFixtures()) v.push_back(std::move(f));
  return v;
}

TEST(DamagedArchives, EveryCutLengthEnds) {
  for (const test::TFixture& f : AllFixtures()) {
    SCOPED_TRACE(f.Label);
    for (std::size_t n = 0; n < f.Data.size(); n += n < 64 ? 1 : kShare) Read(f.Data.substr(0, n), f.FileName);
  }
}

TEST(DamagedArchives, ChangedBytesAndEdgeValuesEnd) {
  static constexpr uint32_t kEdges[] = {0, 1, 0x7F, 0x7FFF, 0x7FFFFFFF, 0xFF, 0xFFFF, 0xFFFFFFFF, 0x80000000};
  Lcg rnd{20240101};
  for (const test::TFixture& f : AllFixtures()) {
    SCOPED_TRACE(f.Label);
    if (f.Data.empty()) continue;
    for (std::size_t round = 0; round < 100 / kShare; ++round) {
      std::string d = f.Data;
      for (int k = 0, n = 1 + static_cast<int>(rnd.Next() % 3); k < n; ++k)
        d[rnd.Next() % d.size()] = static_cast<char>(rnd.Next());
      Read(d, f.FileName);
    }
    // Each place as a 16- and a 32-bit field of an edge value, and one past
    // the end.
    for (std::size_t at = 0; at + 2 <= f.Data.size(); at += kShare + f.Data.size() * kShare / 200) {
      for (uint32_t v : kEdges) {
        for (std::size_t width : {2u, 4u}) {
          if (at + width > f.Data.size()) continue;
          std::string d = f.Data;
          for (std::size_t i = 0; i < width; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
          Read(d, f.FileName);
        }
      }
      std::string d = f.Data;
      const uint32_t past = static_cast<uint32_t>(f.Data.size() + 1);
      for (std::size_t i = 0; i < 4 && at + i < d.size(); ++i) d[at + i] = static_cast<char>(past >> (8 * i));
      Read(d, f.FileName);
    }
  }
}

}  // namespace
}  // namespace qor

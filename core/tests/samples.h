// Generated sample data for the packing and checksum tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qor::test {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(std::size_t N, uint32_t Seed) {
  std::mt19937 rng(Seed);
  Bytes b(N);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Lines of words from a small vocabulary: text that packs well.
inline Bytes SampleText(std::size_t N, uint32_t Seed = 1) {
  static const char* const kWords[] = {"file", "panel", "copy", "move", "drive", "archive", "editor",
                                       "viewer", "the", "of", "and", "a", "directory", "selected",
                                       "configuration", "window", "menu", "dialog"};
  std::mt19937 rng(Seed);
  std::string s;
  while (s.size() < N) {
    s += kWords[rng() % std::size(kWords)];
    s += (rng() % 9 == 0) ? "\r\n" : " ";
  }
  s.resize(N);
  return Bytes(s.begin(), s.end());
}

// A random block of Period bytes repeated to N bytes.
inline Bytes Periodic(std::size_t N, std::size_t Period, uint32_t Seed) {
  const Bytes unit = RandomBytes(Period, Seed);
  Bytes b(N);
  for (std::size_t i = 0; i < N; ++i) b[i] = unit[i % Period];
  return b;
}

}  // namespace qor::test

// The editor benchmarks' text: about 100 MB of lines of ASCII words with
// a Windows-1251 line now and then, CR LF line ends, in the run's own
// directory (bench/reference.h); LastLine, when given, ends it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "bench/reference.h"

namespace qor::bench {

inline constexpr int64_t kTextFileSize = int64_t{100} << 20;

inline std::string MakeTextFile(const std::string& Name, const std::string& LastLine = {}) {
  const std::string path = RunDir() + "/" + Name;
  std::ofstream out(path, std::ios::binary);
  std::mt19937 random(105);
  static const char* const kWords[] = {"the", "editor", "reads", "lines", "of", "text", "with", "their", "ends",
                                       "and", "a", "code", "page", "file", "saved", "again", "fast"};
  std::string line;
  for (int64_t written = 0; written < kTextFileSize; written += static_cast<int64_t>(line.size())) {
    line.clear();
    if (random() % 50 == 0) {
      // Windows-1251 letters, mostly small ones.
      for (int i = 0, n = 5 + static_cast<int>(random() % 40); i < n; ++i)
        line += static_cast<char>(i % 7 == 0 ? ' ' : 0xE0 + random() % 32);
    } else {
      for (int i = 0, n = 2 + static_cast<int>(random() % 10); i < n; ++i)
        line += std::string(i ? " " : "") + kWords[random() % std::size(kWords)];
    }
    line += "\r\n";
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  if (!LastLine.empty()) out << LastLine << "\r\n";
  if (!out) std::abort();
  return path;
}

}  // namespace qor::bench

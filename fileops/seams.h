// The calls of the file operations into their neighbours (their seams),
// one struct per subsystem that provides them, each with a safe default.
// `FileOpsSeams = TFileOpsSeams()` puts all back (the test kit does it
// before every test).
#pragma once

#include <string_view>

namespace qor {

struct TFileOpsSeams {
  // What the file panels give the file operations.
  struct TFromPanels {
    static void Nothing(std::string_view) {}
    // A directory the operations made is added to the directory tree's
    // cache. Default: nothing (there is no cache yet).
    void (*UpdateTreeCache)(std::string_view Dir) = Nothing;
  } Panels;
};
extern TFileOpsSeams FileOpsSeams;

}  // namespace qor

// The calls of the file operations into their neighbours (their seams),
// one struct per subsystem that provides them, each with a safe default.
// `FileOpsSeams = TFileOpsSeams()` puts all back (the test kit does it
// before every test).
#pragma once

#include <string_view>

namespace qor {

class TFileCollection;

struct TFileOpsSeams {
  // What the file panels give the file operations.
  struct TFromPanels {
    static void Nothing(std::string_view) {}
    static void NoDescription(std::string_view, std::string_view, bool) {}
    static bool NotTaken(TFileCollection*, std::string_view, bool) { return false; }
    // A directory the operations made is added to the directory tree's
    // cache. Default: nothing (there is no cache yet).
    void (*UpdateTreeCache)(std::string_view Dir) = Nothing;
    // A directory moved away leaves the cache. Default: nothing.
    void (*RemoveFromTreeCache)(std::string_view Dir) = Nothing;
    // The description of the file Source follows it to Target (Move: it
    // leaves the source's description file). Default: there are none.
    void (*CopyDescription)(std::string_view Source, std::string_view Target, bool Move) = NoDescription;
    // "TEMP:" or a leading '*': the files join the temporary list.
    // Default: not taken (false), so nothing is copied.
    bool (*AddFilesToTemp)(TFileCollection* Files, std::string_view Target, bool Move) = NotTaken;
  } Panels;

  // What the archives give the file operations: a target that begins with
  // an archiver tag and its colon packs the files; one that names a tape
  // catalogue goes to the tape. Defaults: not taken (false).
  struct TFromArchives {
    static bool NotTaken(TFileCollection*, std::string_view, bool) { return false; }
    bool (*MakeArchive)(TFileCollection* Files, std::string_view Target, bool Move) = NotTaken;
    bool (*CopyToTapeCatalogue)(TFileCollection* Files, std::string_view Target, bool Move) = NotTaken;
  } Archives;
};
extern TFileOpsSeams FileOpsSeams;

}  // namespace qor

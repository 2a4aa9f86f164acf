// The layer rule, checked: every #include "folder/file.h" of the sources
// must be allowed by the layer table of docs/architecture.md. Run by the
// build and by the tests; prints one line per broken include (file, line,
// the rule) and fails when there is any.
//
//   qor_layercheck <repository root>
//
// It checks every .h and .cpp in the folders of the table.
//
// The table is the first Markdown table whose header starts with "folder"
// and "may include"; each row names a folder and the folders its files may
// include besides their own, in backticks ("-" for none). A row whose
// folder is followed by "(engine)" names an engine, and "the engines" in a
// row stands for every engine of the table. A file belongs to the longest
// folder of the table that holds it. A named folder allows its sub-folders
// too, except internal/ ones, which are private to their parent and must be
// named. A folder with sub-folders in the table does not extend to
// sub-folders that are missing from it (a new room needs its row), and a
// folder of the build (one with a CMakeLists.txt at the top of the tree)
// needs a row of its own.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTable = "docs/architecture.md";

struct Rules {
  std::map<std::string, std::vector<std::string>> MayInclude;  // folder -> allowed folders
  std::set<std::string> Tops;                                    // first components of the folders
};

std::string_view Trim(std::string_view S) {
  while (!S.empty() && (S.front() == ' ' || S.front() == '\t')) S.remove_prefix(1);
  while (!S.empty() && (S.back() == ' ' || S.back() == '\t' || S.back() == '\r')) S.remove_suffix(1);
  return S;
}

std::vector<std::string_view> Cells(std::string_view Line) {
  std::vector<std::string_view> out;
  Line = Trim(Line);
  if (Line.empty() || Line.front() != '|') return out;
  Line.remove_prefix(1);
  while (!Line.empty()) {
    const std::size_t bar = Line.find('|');
    out.push_back(Trim(Line.substr(0, bar)));
    if (bar == std::string_view::npos) break;
    Line.remove_prefix(bar + 1);
  }
  if (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The folders written in backticks in a cell, without a trailing '/'.
std::vector<std::string> Folders(std::string_view Cell) {
  std::vector<std::string> out;
  for (std::size_t a = Cell.find('`'); a != std::string_view::npos; a = Cell.find('`', a)) {
    const std::size_t b = Cell.find('`', a + 1);
    if (b == std::string_view::npos) break;
    std::string f(Cell.substr(a + 1, b - a - 1));
    while (!f.empty() && f.back() == '/') f.pop_back();
    if (!f.empty()) out.push_back(f);
    a = b + 1;
  }
  return out;
}

bool StartsWith(std::string_view S, std::string_view P) { return S.substr(0, P.size()) == P; }

std::optional<Rules> ReadRules(const fs::path& Root) {
  std::ifstream in(Root / kTable);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", kTable);
    return std::nullopt;
  }
  Rules r;
  std::vector<std::string> engines, withEngines;
  bool inTable = false;
  std::string line;
  while (std::getline(in, line)) {
    const auto cells = Cells(line);
    if (!inTable) {
      inTable = cells.size() >= 2 && StartsWith(cells[0], "folder") && StartsWith(cells[1], "may include");
      continue;
    }
    if (cells.size() < 2) {
      if (!r.MayInclude.empty()) break;  // the end of the table
      continue;
    }
    const auto folder = Folders(cells[0]);
    if (folder.size() != 1) continue;  // the separator row
    r.MayInclude[folder[0]] = Folders(cells[1]);
    r.Tops.insert(folder[0].substr(0, folder[0].find('/')));
    if (cells[0].find("(engine)") != std::string_view::npos) engines.push_back(folder[0]);
    if (cells[1].find("the engines") != std::string_view::npos) withEngines.push_back(folder[0]);
  }
  if (r.MayInclude.empty()) {
    std::fprintf(stderr, "%s: no layer table (a table headed \"folder | may include\")\n", kTable);
    return std::nullopt;
  }
  for (const std::string& f : withEngines) {
    auto& allowed = r.MayInclude[f];
    allowed.insert(allowed.end(), engines.begin(), engines.end());
  }
  // The folders of the build belong to the program whether or not the
  // table has them yet.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Root, ec))
    if (e.is_directory() && fs::exists(e.path() / "CMakeLists.txt")) r.Tops.insert(e.path().filename().string());
  return r;
}

// The folder of the table that Dir belongs to; empty with Missing set to the
// folder that has no row, or empty alone when Dir lies outside the table.
std::string OwnerOf(const Rules& R, const std::string& Dir, std::string& Missing) {
  Missing.clear();
  std::string best;
  for (const auto& [f, _] : R.MayInclude)
    if ((Dir == f || StartsWith(Dir, f + "/")) && f.size() > best.size()) best = f;
  if (best.empty()) {
    if (R.Tops.count(Dir.substr(0, Dir.find('/')))) Missing = Dir;
    return best;
  }
  if (Dir != best) {
    const bool hasRooms = std::any_of(R.MayInclude.begin(), R.MayInclude.end(),
                                      [&](const auto& e) { return StartsWith(e.first, best + "/"); });
    if (hasRooms) {
      const std::string rest = Dir.substr(best.size() + 1);
      Missing = best + "/" + rest.substr(0, rest.find('/'));
      return {};
    }
  }
  return best;
}

bool HasInternal(std::string_view Path) {
  return Path == "internal" || StartsWith(Path, "internal/") || Path.find("/internal/") != std::string_view::npos ||
         (Path.size() >= 9 && Path.substr(Path.size() - 9) == "/internal");
}

bool Allowed(const Rules& R, const std::string& From, const std::string& To) {
  if (From == To) return true;
  for (const std::string& e : R.MayInclude.at(From)) {
    if (To == e) return true;
    if (StartsWith(To, e + "/") && !HasInternal(To.substr(e.size() + 1))) return true;
  }
  return false;
}

std::string Listed(const Rules& R, const std::string& Folder) {
  std::string s;
  for (const std::string& e : R.MayInclude.at(Folder)) s += (s.empty() ? "" : ", ") + e + "/";
  return s.empty() ? "nothing else" : s;
}

// The parent of the internal/ folder in Folder ("platform" for
// "platform/internal"), or empty.
std::string InternalParent(const std::string& Folder) {
  const std::size_t at = Folder.rfind("/internal");
  if (at == std::string::npos || at + 9 != Folder.size()) return {};
  return Folder.substr(0, at);
}

int CheckFile(const Rules& R, const fs::path& Root, const std::string& Rel) {
  const std::string dir = fs::path(Rel).parent_path().generic_string();
  std::string missing;
  const std::string owner = OwnerOf(R, dir, missing);
  if (owner.empty()) {
    if (missing.empty()) return 0;  // not a folder of the program
    std::printf("%s:1: %s/ has no row in the layer table of %s: add the folder and what it may include\n",
                Rel.c_str(), missing.c_str(), kTable);
    return 1;
  }
  std::ifstream in(Root / Rel);
  std::string line;
  int errors = 0;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string_view l = Trim(line);
    if (!StartsWith(l, "#")) continue;
    l.remove_prefix(1);
    l = Trim(l);
    if (!StartsWith(l, "include")) continue;
    l.remove_prefix(7);
    l = Trim(l);
    if (l.size() < 2 || l.front() != '"') continue;
    const std::size_t end = l.find('"', 1);
    if (end == std::string_view::npos) continue;
    const std::string target(l.substr(1, end - 1));
    const std::string tdir = fs::path(target).parent_path().generic_string();
    const std::string top = target.substr(0, target.find('/'));
    if (tdir.empty() || !R.Tops.count(top)) continue;  // not a header of the program
    std::string tmissing;
    const std::string towner = OwnerOf(R, tdir, tmissing);
    if (towner.empty()) {
      std::printf("%s:%d: #include \"%s\": %s/ has no row in the layer table of %s\n", Rel.c_str(), n,
                  target.c_str(), (tmissing.empty() ? tdir : tmissing).c_str(), kTable);
      ++errors;
      continue;
    }
    if (Allowed(R, owner, towner)) continue;
    const std::string parent = InternalParent(towner);
    if (!parent.empty())
      std::printf("%s:%d: #include \"%s\": %s/ is private to %s/ (layer rule, %s)\n", Rel.c_str(), n,
                  target.c_str(), towner.c_str(), parent.c_str(), kTable);
    else
      std::printf("%s:%d: #include \"%s\": %s/ may not include %s/ (layer rule, %s: %s/ may include %s)\n",
                  Rel.c_str(), n, target.c_str(), owner.c_str(), towner.c_str(), kTable, owner.c_str(),
                  Listed(R, owner).c_str());
    ++errors;
  }
  return errors;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qor_layercheck <repository root>\n");
    return 2;
  }
  const fs::path root = argv[1];
  const auto rules = ReadRules(root);
  if (!rules) return 2;
  std::vector<std::string> files;
  for (const std::string& top : rules->Tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const auto ext = e.path().extension();
      if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
        files.push_back(fs::relative(e.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  int errors = 0;
  for (const std::string& f : files) errors += CheckFile(*rules, root, f);
  if (errors) std::printf("%d include(s) against the layer rule\n", errors);
  return errors ? 1 : 0;
}

// Opening the file named at the cursor (editor/openat.h). The name cut
// from the text is only ever opened in an editor, never run or put into
// a command line.
#include "editor/openat.h"

#include <algorithm>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/objects.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "editor/editor.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "shell/running/cmdfiles.h"
#include "shell/windows/openfile.h"
#include "ui/boxes/statusbox.h"
#include "ui/views/framework.h"
#include "ui/views/operations.h"

namespace qor {
namespace {

// Cuts a file name out of the cursor line, makes candidate names of it and looks for them in the
// directories that the search-path file lists; a hit is opened in an editor. Control runs from
// OpenFileAtCursor through NameAtCursor and CandidateNames to FindFileBySearchPath, which reads
// the sections and leaves directory trees to Walk. TSearchDirs is shared by these last two: the
// directories to try, and the identities that stop a second walk. After a cancel in the status
// box, the directories gathered so far are still tried.
enum : int32_t {
  kTxtStopSearch = 455,
  kTxtScanning = 538,
  kTxtNotFound = 872,
  kTxtTemplateWritten = 907,
};
constexpr int32_t kMaxDirDepth = 32;
constexpr int32_t kBoxInterval = 50;
// Backslash and dot are absent so that a path stays whole. The blank is tested apart because it
// may stand inside quotes, and the colon of a drive letter gets its own handling in NameAtCursor.
constexpr std::string_view kDelimiters = "\"()*+,:;<=>?[]^{|}";

bool IsDelimiter(char C) { return kDelimiters.find(C) != std::string_view::npos; }
bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

// The extension of a file name's last part, without the dot ("" for none).
std::string_view ExtensionOf(std::string_view Name) {
  const std::size_t slash = Name.find_last_of("\\/:");
  const std::string_view last = slash == std::string_view::npos ? Name : Name.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : last.substr(dot + 1);
}
bool HasExtension(std::string_view Name) {
  const std::size_t slash = Name.find_last_of("\\/:");
  const std::string_view last = slash == std::string_view::npos ? Name : Name.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}
std::string WithoutExtension(std::string_view Name) {
  if (!HasExtension(Name)) return std::string(Name);
  // The last dot of the whole name is the right one only because HasExtension found a dot in the
  // last part; "..\src\foo" has already returned uncut.
  return std::string(Name.substr(0, Name.rfind('.')));
}

// Doubled backslashes collapsed until none is left.
std::string CollapseBackslashes(std::string S) {
  for (std::size_t p; (p = S.find("\\\\")) != std::string::npos;) S.erase(p, 1);
  return S;
}

// The items of a list separated by "," or ";", each trimmed.
std::vector<std::string> ListItems(std::string_view S) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // The bound includes S.size(), so "a;" gives "a" and an empty item, and an empty list gives one
  // empty item. Callers have to skip these.
  while (at <= S.size()) {
    const std::size_t end = std::min(S.find_first_of(",;", at), S.size());
    out.push_back(TrimAnsi(S.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

// The search-path file as it is written when it is missing.
std::string SearchPathTemplate() {
  const char* const lines[] = {
      "; Qorvanellis's Dos Tessaroth: open file at cursor PATH configuration \xB3",
      nullptr,
      ";",
      "; Format: extension list in [] brackets, then paths for search.",
      "; \"*\" at first position: search recursively in all subdirectories",
      "; \"+\" at first position: search in all subdirectories but only one level down",
      ";",
      "; Example:",
      ";",
      "; [pas,inc]",
      "; *c:\\bp\\inc\\;c:\\my\\src",
      "; i:\\bp\\inc\\",
  };
  std::string out;
  // The null entry becomes the ruler line. Each line starts with ";", so the reader in
  // FindFileBySearchPath passes over the template until the user adds sections.
  for (const char* l : lines) {
    out += l ? std::string(l) : "; " + std::string(69, '\xC4') + "\xD9";
    out += "\r\n";
  }
  return out;
}

void WriteTemplate(std::string_view Name) {
  bool ok = false;
  {
    Local<TFileStream> f(Name, stCreate);
    if (f.Status != stOk) return;
    const std::string text = SearchPathTemplate();
    f.Write(text.data(), text.size());
    ok = f.Status == stOk;
  }
  if (ok) ShowMessageBox(LangText(kTxtTemplateWritten).view(), {}, 0x400);
}

struct TSearchBox {
  Owned<TTimedStatusBox> Box;
  String Prompt = LangText(kTxtStopSearch);
  TSearchBox() : Box(new TTimedStatusBox(TRect(1, 1, 50, 12), true, kBoxInterval)) {
    Box->Title = "Find File (SPF)";
    if (Framework.Desktop) Framework.Desktop->Insert(Box.get());
  }
  ~TSearchBox() {
    // The box leaves its owner before Owned frees it, or the desktop would keep a pointer to a
    // dead view.
    if (Box->Owner) Box->Owner->Delete(Box.get());
  }
  TSearchBox(const TSearchBox&) = delete;
  TSearchBox& operator=(const TSearchBox&) = delete;
};

bool CheckCancel(TTimedStatusBox* Box) {
  if (!Box) return false;
  if (!Box->Owner) return Box->Cancelled;
  const String prompt = LangText(kTxtStopSearch);
  return Box->CheckCancel(&prompt);
}

void Walk(std::string Path, bool Deep, TTimedStatusBox* Box, TSearchDirs& Dirs, int32_t Depth) {
  Path = CollapseBackslashes(Path + "\\");
  if (Box) Box->SetLine(4, Path);
  Dirs.Dirs.insert(Path);
  os::FileId id;
  // The path is listed before this check, so a directory met under a second name is still searched
  // there; only its walk is left out. When the identity cannot be read the walk goes on, bounded
  // by the depth limit.
  if (os::QueryFileId(Path, id) == 0 && !Dirs.Walked.insert({id.Dev, id.Ino}).second) return;
  os::SearchHandle h = os::kNoSearch;
  os::FindEntry entry;
  std::vector<os::FindEntry> subdirs;
  if (os::FindFirst(Path + "*.*", 0x37, h, entry) != 0) return;
  do {
    if ((entry.Attr & os::FILE_DIRECTORY) && entry.Name != "." && entry.Name != "..") subdirs.push_back(entry);
  } while (os::FindNext(h, entry) == 0);
  os::FindClose(h);
  // The subdirectories were collected first so that the search handle is closed before the
  // descent, whatever the depth of the tree.
  for (const os::FindEntry& d : subdirs) {
    if (Box && Box->Cancelled) return;
    const std::string sub = Path + d.Name;
    if (Deep && !d.SymLink && Depth < kMaxDirDepth)
      Walk(sub, Deep, Box, Dirs, Depth + 1);
    else
      Dirs.Dirs.insert(CollapseBackslashes(sub + "\\"));
    if (CheckCancel(Box)) return;
  }
}

}  // namespace

std::string NameAtCursor(std::string_view L, int32_t X) {
  const int32_t n = static_cast<int32_t>(std::min<std::size_t>(L.size(), INT32_MAX));
  if (n == 0) return {};
  // Positions from 1, as the text is read.
  auto at = [&](int32_t i) { return i >= 1 && i <= n ? L[static_cast<std::size_t>(i - 1)] : '\0'; };
  // X counts from 0, positions from 1, and a cursor past the end is taken to the last character.
  // The loop after this moves right over delimiters and blanks to the next name.
  int32_t i = std::clamp(X + 1, 1, n);
  while (i < n && (IsDelimiter(at(i)) || at(i) == ' ')) ++i;
  int32_t start = 1;
  bool quoted = false, drive = false;
  if (at(i + 1) == ':') {
    start = i;
    drive = true;
    quoted = at(i - 1) == '"';
  } else {
    // Goes back from the cursor to whatever bounds the name. The first pass lets blanks through to
    // find an opening quote: in see "my file.txt" now with X = 8 it sets start to 6, and the end
    // search stops at the quote in position 17.
    auto scan = [&](bool Blanks) {
      for (int32_t j = i; j >= 1; --j) {
        const char c = at(j);
        if (!IsDelimiter(c) && !(Blanks && c == ' ')) continue;
        if (c == '"' && !Blanks) {
          quoted = true;
          start = j + 1;
        } else if (c == ':' && IsLetter(at(j - 1))) {
          start = j - 1;
          drive = true;
        } else {
          start = j + 1;
        }
        return;
      }
      start = 1;
    };
    scan(false);
    if (!quoted) {
      // A drive seen beyond a blank must be forgotten: in c:\a b.txt with the cursor on b the
      // second pass starts the name at b, and a stale drive would make the end search skip two
      // characters.
      drive = false;
      scan(true);
    }
  }
  // The drive's colon is itself a delimiter, so the search for the end begins behind it.
  int32_t end = drive ? start + 2 : start;
  while (end <= n && !IsDelimiter(at(end)) && (quoted || at(end) != ' ')) ++end;
  if (end <= start) return {};
  return std::string(L.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start)));
}

std::string CandidateNames(std::string_view Name, std::string_view EditedFile) {
  const std::string_view ext = ExtensionOf(EditedFile);
  std::string out(Name);
  // In main.pas, foo.inc gives foo.inc;foo.pas, while foo gives foo;foo.pas;foo.pas, where the
  // repeat costs only another look.
  if (!HasExtension(Name)) out += ";" + std::string(Name) + (ext.empty() ? "" : "." + std::string(ext));
  out += ";" + WithoutExtension(Name) + "." + std::string(ext);
  return out;
}

void CollectSearchDirs(std::string_view Path, bool Deep, TTimedStatusBox* Box, TSearchDirs& Dirs) {
  Walk(std::string(Path), Deep, Box, Dirs, 0);
}

std::string FindFileBySearchPath(std::string_view Candidates) {
  if (FileExists(Candidates)) return std::string(Candidates);
  const String spf = HomeDataFile(&TConfigSet::SearchPath);
  Owned<TBufferedFileReader> reader(NewBufferedFileReader(spf.view()));
  if (!reader) {
    WriteTemplate(spf.view());
    return {};
  }
  TSearchDirs dirs;
  const std::vector<std::string> candidates = ListItems(Candidates);
  std::vector<std::string> exts;
  for (const std::string& c : candidates) exts.emplace_back(ExtensionOf(c));
  {
    TSearchBox box;
    box.Box->SetLine(0, Candidates);
    bool applies = false;
    std::string raw;
    while (!reader->Eof() && !box.Box->Cancelled) {
      reader->ReadLnAnsi(raw);
      const std::string line = TrimAnsi(raw);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        const std::size_t close = line.find(']');
        applies = false;
        // One matching candidate is enough: foo.inc;foo.pas makes both [inc] and [pas] sections
        // apply. Without a "]" the rest of the line is the list. Empty items are ruled out because
        // a candidate without an extension has put an empty string into exts.
        for (const std::string& item : ListItems(std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1)))
          if (item == "*" || (!item.empty() && std::find(exts.begin(), exts.end(), item) != exts.end())) applies = true;
        continue;
      }
      if (!applies) continue;
      for (std::string entry : ListItems(line)) {
        if (entry.empty()) continue;
        if (entry[0] == '*' || entry[0] == '+') {
          const bool deep = entry[0] == '*';
          entry = TrimAnsi(std::string_view(entry).substr(1));
          box.Box->SetLine(2, LangText(kTxtScanning).view());
          box.Box->SetLine(3, entry);
          if (CheckCancel(box.Box.get())) break;
          CollectSearchDirs(entry, deep, box.Box.get(), dirs);
        } else {
          dirs.Dirs.insert(entry);
        }
      }
    }
  }
  reader.reset();
  // Candidates are the outer loop, so the name as written wins in any directory over the one with
  // the edited file's extension. Directories are tried in sorted order, not in the order of the
  // search-path file.
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    if (FileExists(c)) return c;
    for (const std::string& d : dirs.Dirs) {
      const std::string name = CollapseBackslashes(d + "\\" + c);
      if (FileExists(name)) return name;
    }
  }
  return {};
}

void OpenFileAtCursor(TEditor& E) {
  E.SetCurrentLine(E.CurPos.Y);
  std::string name = NameAtCursor(E.EditLine, E.CurPos.X);
  // A host path stands for its program path; otherwise "/" is "\".
  std::string program;
  if (!name.empty() && name[0] == '/' && os::HostToProgramPath(os::Cp866ToUtf8(name), program) == 0)
    name = program;
  else
    std::replace(name.begin(), name.end(), '/', '\\');
  const std::string candidates = CandidateNames(name, E.FileName.view());
  std::string found;
  {
    TOperationGuard guard({E.Owner ? static_cast<TView*>(E.Owner) : &E});
    // With no name the candidates would still hold the edited file's extension, as in ;.pas;.pas,
    // and could match a file called .pas.
    if (!name.empty()) found = FindFileBySearchPath(candidates);
  }
  if (found.empty()) {
    const std::string text = "\x03\"%s\"" + LangText(kTxtNotFound).str();
    const std::string cut = CutMiddleAnsi(candidates, 70);
    ShowMessageBox(text, {std::string_view(cut)}, 0x400);
    return;
  }
  EditFile(false, found, 0);
}

void RunOpenAtCursor(TEditor& E, uint32_t, TEvent&) { OpenFileAtCursor(E); }

}  // namespace qor

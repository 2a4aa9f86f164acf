/*
 * Works on paths purely as text and keeps no state between calls. Routines that may lengthen a
 * path build it in a std::string and pass it through FitPath once at the end, so an overlong
 * result is marked and not silently cut. The routines differ in which of '\', '/' and '|' they
 * accept as separators, so one cannot simply stand in for another. LfnFSplitEx does its own scan
 * from the right end and does not use the smaller helpers for name and extension.
 */
#include "core/pathnames.h"

#include "core/strings.h"

namespace qor {

namespace {

bool IsSplitSep(char C) { return C == '\\' || C == '/' || C == '|'; }

// The start of the name part: after the last '\' or '/'.
std::size_t NameStart(std::string_view Path) {
  const std::size_t p = Path.find_last_of("\\/");
  // A drive prefix without a separator stays in the name: "C:a.txt" starts at 0.
  return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace

String FitPath(std::string_view Path) {
  if (Path.size() <= String::kMax) return String(Path);
  String r(Path.substr(0, String::kMax - 1));
  r.push_back('\0');
  return r;
}

std::string LongMakePath(std::string_view Dir, std::string_view Name) {
  Dir = TrimRightView(Dir);
  Name = TrimRightView(Name);
  std::string r(Dir);
  if (!Dir.empty() && !IsPathSep(Dir.back())) r += '\\';
  r += Name;
  return r;
}

String MakePath(std::string_view Dir, std::string_view Name) { return FitPath(LongMakePath(Dir, Name)); }

void AddBackslash(std::string& S) {
  if (!S.empty() && !IsPathSep(S.back())) S += '\\';
}

String JoinPath(std::string_view Dir, std::string_view Name) {
  std::string r(Dir);
  AddBackslash(r);
  r += Name;
  return FitPath(r);
}

// Unlike DelBackslash this does not spare a drive root: "C:\" becomes "C:", because only the first
// character is protected.
String StripTrailingSeparators(bool SlashOnly, std::string_view S) {
  std::size_t n = S.size();
  while (n > 1 && (SlashOnly ? S[n - 1] == '/' : IsPathSep(S[n - 1]))) --n;
  return FitPath(S.substr(0, n));
}

String GetFileNameOnly(std::string_view Path) {
  const std::size_t p = Path.rfind('\\');
  return String(p == std::string_view::npos ? Path : Path.substr(p + 1));
}

String GetNameNoExt(bool AddDot, std::string_view Path) {
  std::string_view name = Path.substr(NameStart(Path));
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  String r(name);
  if (AddDot && (r.empty() || r.back() != '.')) r.push_back('.');
  return r;
}

String GetExtWithDot(std::string_view Path) {
  const std::size_t start = NameStart(Path);
  const std::size_t dot = Path.rfind('.');
  // One test covers a dot in a directory ("a.b\c") and a dot that opens the name (".profile"). For
  // the latter GetNameNoExt gives an empty name, so name and extension together do not restore the
  // path.
  if (dot == std::string_view::npos || dot <= start) return String(".");
  return String(Path.substr(dot));
}

void GetExtNoDot(std::string_view Path, String& Ext) { Ext = GetExtWithDot(Path).substr(1); }

String GetPathDir(std::string_view Path) {
  for (std::size_t i = Path.size(); i > 0; --i) {
    const char c = Path[i - 1];
    if (c != '\\' && c != '|') continue;
    // Only the two leading backslashes are left to split at, so "\\server" comes back whole.
    if (i <= 2 && Path.substr(0, 2) == "\\\\") break;
    return String(Path.substr(0, i));
  }
  return String(Path);
}

int32_t GetRootPrefix(std::string_view Path, String* Root) {
  const int wanted = Path.substr(0, 2) == "\\\\" ? 4 : 1;
  int seen = 0;
  for (std::size_t i = 0; i < Path.size(); ++i) {
    if (IsPathSep(Path[i]) && ++seen == wanted) {
      if (Root) *Root = Path.substr(0, i + 1);
      return static_cast<int32_t>(i + 1);
    }
  }
  if (Root) Root->clear();
  return 0;
}

// Unlike GetRootPrefix, the separator that ends the root is left out: "\\srv\share\dir" gives
// "\\srv\share" here and "\\srv\share\" there. A path such as "\dir\sub" never reaches a fourth
// backslash and is returned whole.
void RootOfPath(std::string_view Path, String& Root) {
  if (!Path.empty() && Path[0] == '\\') {
    std::size_t end = Path.size();
    int seen = 0;
    for (std::size_t i = 0; i < Path.size(); ++i) {
      if (Path[i] == '\\' && ++seen == 4) {
        end = i;
        break;
      }
    }
    Root = Path.substr(0, end);
    return;
  }
  Root = UpStr(Path.substr(0, 2));
}

bool IsQuoted(std::string_view S) { return S.size() >= 2 && S.front() == '"' && S.back() == '"'; }

String QuoteFileName(std::string_view S) {
  if (S.find(' ') == std::string_view::npos) return String(S);
  // The quotes count towards the limit: 254 characters with a blank among them make 256 and come
  // back marked.
  return FitPath("\"" + std::string(S) + "\"");
}

std::string UnquoteAnsi(std::string_view S) {
  if (!S.empty() && S.front() == '"') S.remove_prefix(1);
  if (!S.empty() && S.back() == '"') S.remove_suffix(1);
  return std::string(S);
}

bool IsValidFileName(std::string_view S) {
  return S.find_first_of("\"*+,;<=>?[]|") == std::string_view::npos;
}

String Fcb83ToName(std::string_view S11) {
  const auto part = [&](std::size_t From, std::size_t Len) {
    std::string r;
    for (char c : S11.substr(std::min(From, S11.size()), Len)) {
      if (c != ' ' && c != '\0') r += c;
    }
    return r;
  };
  const std::string name = part(0, 8), ext = part(8, 3);
  return String(ext.empty() ? name : name + "." + ext);
}

String NameToFcb83(std::string_view Name) {
  String r(12, ' ');
  if (Name == "." || Name == "..") {
    for (std::size_t i = 0; i < Name.size(); ++i) r[i] = Name[i];
    return r;
  }
  r[8] = '.';
  const std::size_t dot = Name.find('.');
  const auto fill = [&](std::string_view Part, std::size_t At, std::size_t Len) {
    for (std::size_t i = 0; i < Len && i < Part.size(); ++i) {
      if (Part[i] == '*') {
        for (std::size_t k = i; k < Len; ++k) r[At + k] = '?';
        return;
      }
      r[At + i] = Part[i];
    }
  };
  fill(Name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(Name.substr(dot + 1), 9, 3);
  return r;
}

bool IsFtpPath(std::string_view S) { return UpStr(S.substr(0, 6)) == "FTP:\\\\"; }

bool HasDriveRoot(std::string_view S) { return !IsFtpPath(S) && S.find(":\\") != std::string_view::npos; }

// The search starts at index 3 to pass over the path's own drive: "C:\A.TXT" fails,
// "zip:C:\A.ZIP|x" matches at index 5.
bool IsArchivePath(std::string_view S) { return !IsFtpPath(S) && S.size() > 3 && S.find(":\\", 3) != std::string_view::npos; }

void TrimPathSlashes(String& S, bool OnlySlash) {
  while (S.size() > 1 && (S[S.size() - 1] == '/' || (!OnlySlash && S[S.size() - 1] == '\\'))) S.resize(S.size() - 1);
}

String ShortenPath(int32_t Width, std::string_view Path) {
  if (Width < 0) Width = 0;
  if (static_cast<int32_t>(Path.size()) <= Width) return String(Path);
  const std::size_t sep = Path.find_first_of("\\/");
  const std::string_view root = sep == std::string_view::npos ? std::string_view() : Path.substr(0, sep + 1);
  const int32_t room = Width - static_cast<int32_t>(root.size()) - 3;
  if (room <= 0) return String(Path.substr(Path.size() - static_cast<std::size_t>(Width)));
  std::string_view rest = Path.substr(root.size());
  // Path is longer than Width, so rest is longer than room and the subtraction cannot wrap. With
  // Width 20, "C:\docs\letters\2020\may.txt" leaves room for 14 characters, "s\2020\may.txt";
  // cutting at the separator gives "C:\...\2020\may.txt", 19 characters.
  std::string_view tail = rest.substr(rest.size() - static_cast<std::size_t>(room));
  // From the first separator inside the part that fits: whole components.
  if (const std::size_t cut = tail.find_first_of("\\/"); cut != std::string_view::npos && cut + 1 < tail.size())
    tail = tail.substr(cut);
  String out(root);
  out += "...";
  out += tail;
  return out;
}

void LfnFSplitEx(std::string_view Path, String& Dir, String& Name, String& Ext, TNamePosInfo* Info) {
  // The copy holds at most 255 characters, and it is taken before the outputs are cleared, so Path
  // may be a view of one of them.
  const String path = FitPath(Path);
  const std::string_view p = path;
  Dir.clear();
  Name.clear();
  Ext.clear();
  if (Info) *Info = TNamePosInfo{};
  const std::size_t n = p.size();
  const bool network = p.substr(0, 2) == "\\\\";
  const bool driveLike = n >= 2 && (p[1] == ':' || IsSplitSep(p[1]));

  // From the end: the rightmost dot and the rightmost separator (a '\'
  // further left taking the place of a '/'); 1-based, 0 = none.
  std::size_t dot = 0, sep = 0;
  int backslashes = 0;
  for (std::size_t i = n; i > 0; --i) {
    const char c = p[i - 1];
    if (c == '\\') ++backslashes;
    if (c == '.' && !dot) {
      dot = i;
    } else if (IsSplitSep(c) && (!sep || (c == '\\' && p[sep - 1] == '/'))) {
      sep = i;
    }
    // Once a dot and a separator are known the scan ends, so "a\b/c.txt" splits after the '/',
    // while "a\b/c" has no dot, scans on and splits after the '\'. A network path is scanned to
    // its start because its backslashes are counted.
    if (!network && dot && sep) break;
  }

  // Nothing to split: "README" goes to Name, while "C:" and a bare "\\srv\share" go to Dir. Info
  // describes the whole text in either case.
  if ((!dot && !sep) || (network && backslashes <= 3)) {
    (driveLike || network ? Dir : Name) = p;
    if (Info) {
      Info->NameStart = 1;
      Info->NameLen = static_cast<uint8_t>(n);
    }
    return;
  }
  const bool hasExt = dot > sep;
  // Of three separators in a row at the split, the third goes to the name: "C:\\\x.txt" gives
  // "C:\\" and "\x".
  if (const std::size_t pair = p.find("\\\\"); pair != std::string_view::npos && sep == pair + 3)
    sep = pair + 2;
  // For "C:\A\B.TXT" sep is 5, dot is 7 and nameEnd is 6: Dir "C:\A\", Name "B", Ext ".TXT", and
  // Info holds 6, 1, 8, 3.
  const std::size_t nameEnd = hasExt ? dot - 1 : n;  // 1-based last character of the name
  Dir = p.substr(0, sep);
  Name = p.substr(sep, nameEnd - sep);
  if (hasExt) Ext = p.substr(dot - 1);
  if (Info) {
    Info->NameStart = static_cast<uint8_t>(sep + 1);
    Info->NameLen = static_cast<uint8_t>(nameEnd - sep);
    if (hasExt) {
      Info->ExtStart = static_cast<uint8_t>(dot + 1);
      Info->ExtLen = static_cast<uint8_t>(n - dot);
    }
  }
}

}  // namespace qor

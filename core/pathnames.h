// Path and file-name text: joining and splitting paths, extensions, roots,
// quoting, 8.3 name fields. Nothing here touches the disk.
//
// Separators are '\' and '/' (and '|' where a routine says so). Results
// are Short strings unless the name says otherwise.
//
// A path that a routine here would have to cut at 255 characters comes back
// marked instead (FitPath): the file routines refuse it with 206, so a cut
// path never reaches a file other than the one that was meant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// Path itself when it fits in 255 characters; otherwise its first 254
// characters and a NUL, the mark of a cut path.
String FitPath(std::string_view Path);
// The name holds the mark of a cut path (a NUL).
inline bool IsCutPath(std::string_view Name) { return Name.find('\0') != std::string_view::npos; }

inline bool IsPathSep(char C) { return C == '\\' || C == '/'; }

// Trailing blanks of both cut; Name alone when Dir is empty; Dir + Name
// when Dir ends with '\' or '/'; else Dir + '\' + Name.
String MakePath(std::string_view Dir, std::string_view Name);
std::string LongMakePath(std::string_view Dir, std::string_view Name);
// AddBackslash(Dir) + Name; Name alone when Dir is empty. Nothing trimmed.
String JoinPath(std::string_view Dir, std::string_view Name);

// Appends '\' unless S is empty or ends with '\' or '/'.
void AddBackslash(std::string& S);
template <std::size_t N>
void AddBackslash(ShortStr<N>& S) {
  if (S.empty() || IsPathSep(S.back())) return;
  if (S.size() < N) {
    S.push_back('\\');
  } else {
    S.back() = '\0';  // it would not fit: marked as cut
  }
}

// SlashOnly: trailing '/' removed while S is longer than 1. Otherwise
// trailing '/' and '\' removed while S is longer than 3 (so "C:\" stays).
template <class S_>
void StripTrailingSlashes(bool SlashOnly, S_& S) {
  if (SlashOnly) {
    while (S.size() > 1 && S.back() == '/') S.pop_back();
  } else {
    while (S.size() > 3 && IsPathSep(S.back())) S.pop_back();
  }
}
template <class S_>
void DelBackslash(S_& S) {
  StripTrailingSlashes(false, S);
}
// The same on a copy, keeping at least one character in both forms.
String StripTrailingSeparators(bool SlashOnly, std::string_view S);

// The text after the last '\'.
String GetFileNameOnly(std::string_view Path);
// The name between the last '\' or '/' and the last '.' after it; with
// AddDot a '.' is appended unless it ends with one.
String GetNameNoExt(bool AddDot, std::string_view Path);
// From the last '.' after the last separator to the end; "." when there is
// none or the dot is the name's first character.
String GetExtWithDot(std::string_view Path);
// The extension without its dot; empty when there is none.
void GetExtNoDot(std::string_view Path, String& Ext);
// Up to and including the last '\' or '|'; a leading "\\" is never a
// split point; Path itself when there is no separator.
String GetPathDir(std::string_view Path);
// The 1-based position where the path's root ends: its first '\' or '/',
// or the fourth one of a path beginning "\\" (server and share); 0 when
// there is none. Root (when given) receives that prefix.
int32_t GetRootPrefix(std::string_view Path, String* Root = nullptr);
// For a path beginning '\': the part before its fourth '\' (server and
// share; all of it when it has fewer); otherwise the first two characters
// upper-cased ("C:").
void RootOfPath(std::string_view Path, String& Root);

// S begins and ends with a double quote.
bool IsQuoted(std::string_view S);
// S in double quotes when it holds a blank.
String QuoteFileName(std::string_view S);
// A leading and a trailing double quote removed.
std::string UnquoteAnsi(std::string_view S);
// False when S holds a double quote or one of * + , ; < = > ? [ ] |.
bool IsValidFileName(std::string_view S);

// An 11-character blank-padded 8+3 field as a name: blanks and NULs
// dropped, a dot before the extension, no trailing dot.
String Fcb83ToName(std::string_view S11);
// A name as a 12-character field: the name in 1-8, '.' at 9, the
// extension in 10-12, blanks elsewhere; "." and ".." only padded; a '*'
// fills the rest of its part with '?'.
String NameToFcb83(std::string_view Name);

// The first six characters, upper-cased, are "FTP:\\".
bool IsFtpPath(std::string_view S);
// Not an FTP path, and S holds ":\".
bool HasDriveRoot(std::string_view S);
// An archive member's path (tag ":" archive "|" inner path): not an FTP
// path, and ":\" stands after the third character.
bool IsArchivePath(std::string_view S);
// S without its trailing "/" and "\" ("/" only, with OnlySlash) while it
// is longer than one character.
void TrimPathSlashes(String& S, bool OnlySlash);
// Path in at most Width characters: its drive prefix, "..." and the
// trailing components that fit (the end of the last one when none does).
String ShortenPath(int32_t Width, std::string_view Path);

// Where LfnFSplitEx found the name and the extension (1-based starts; the
// extension without its dot; 0 when absent).
#pragma pack(push, 1)
struct TNamePosInfo {
  uint8_t NameStart = 0;
  uint8_t NameLen = 0;
  uint8_t ExtStart = 0;
  uint8_t ExtLen = 0;
};
#pragma pack(pop)
static_assert(sizeof(TNamePosInfo) == 4);

// Splits Path into directory (with its trailing separator), name and
// extension (with its dot), as the file layer does; Info, when given,
// receives the positions.
void LfnFSplitEx(std::string_view Path, String& Dir, String& Name, String& Ext, TNamePosInfo* Info);
inline void LfnFSplit(std::string_view Path, String& Dir, String& Name, String& Ext) {
  LfnFSplitEx(Path, Dir, Name, Ext, nullptr);
}

}  // namespace qor

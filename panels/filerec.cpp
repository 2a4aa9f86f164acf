/*
 * Creates, copies, orders, stores and frees the records behind a file panel. NewFileRec does the
 * costly work once: it splits the name, formats the text for the column width and computes the
 * path checksum, so that TFileCollection::Compare can sort on ready fields. A record owns its
 * name, shown text and extra bytes, while its directory and description belong to it only if its
 * flags say so; SortName is just a second pointer to the name. The remaining services pick
 * subsets, compare file contents and hold one shared block with the panels' current files.
 */
#include "panels/filerec.h"

#include <algorithm>
#include <cstring>

#include "core/crc32c.h"
#include "core/eas.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/streams.h"
#include "core/strings.h"
#include "panels/seams.h"
#include "panels/tags.h"
#include "panels/sizefmt.h"
#include "ui/views/framework.h"
#include "ui/views/views.h"

namespace qor {

namespace {

constexpr uint32_t kCmQueryCurrentFiles = 11039;

// The case modes of a view mode's Flags1 fields.
char CaseOf(const String& S) {
  // Only characters whose upper and lower forms differ count as letters. A text without letters,
  // such as "123", ends up as 'l'.
  bool upper = false, lower = false;
  for (char c : S) {
    if (UpCaseChar(c) != LoCaseChar(c)) {
      if (c == UpCaseChar(c)) upper = true;
      else lower = true;
    }
  }
  return upper && lower ? 'm' : upper ? 'u' : 'l';
}

void ApplyCaseMode(String& S, int32_t Mode) {
  switch (Mode) {
    case 1:
      UpCaseStrVar(S);
      break;
    case 2:
      LoCaseStrVar(S);
      break;
    case 3:
      LoCaseStrVar(S);
      if (!S.empty()) S[0] = UpCaseChar(S[0]);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      // A mixed name is taken as deliberate and stays: "ReadMe" is kept, while "readme" becomes
      // "README".
      if (CaseOf(S) != 'm') UpCaseStrVar(S);
      break;
    default:
      break;
  }
}

// Only ever lengthens: a text wider than Width comes back whole, and padding stops at 255
// characters.
String Padded(std::string_view S, int32_t Width) {
  String out(S);
  while (static_cast<int32_t>(out.size()) < Width && out.size() < 255) AddChar(out, ' ');
  return out;
}

// Character Pos (1-based) of S becomes C when S has it.
void PutAt(String& S, int32_t Pos, char C) {
  if (Pos >= 1 && Pos <= static_cast<int32_t>(S.size())) S[static_cast<std::size_t>(Pos - 1)] = C;
}

char CutMark() {
  const auto& t = LongFileNames.TwoColChar;
  return t.empty() ? '\x10' : t[0];
}

}  // namespace

void DisposeDescItem(TDescItem* D) {
  if (!D) return;
  DisposeStr(D->Name);
  DisposeStr(D->Text);
  delete D;
}

// One string shared by all records without a directory. It must never be disposed of, so such
// records do not carry kFrOwnsDir.
PString NoPathText() {
  static PString text = NewStr("<No_Path>");
  return text;
}

// Trailing separators are dropped and one is put back, so "C:\" and "C:" give the same checksum
// for a name. Letter case is not folded: the same path in another case gives a different text to
// sum.
uint32_t FilePathCrc(std::string_view Dir, std::string_view Name) {
  while (Dir.size() > 1 && (Dir.back() == '\\' || Dir.back() == '/')) Dir.remove_suffix(1);
  std::string path;
  path.reserve(Dir.size() + Name.size() + 1);
  path.append(Dir).append(1, '\\').append(Name);
  return ChecksumOf(0, path.data(), path.size());
}

// Dir is kept as a pointer and not copied, so the caller must keep it alive as long as the record.
// ListedName decides whether this is the ".." entry and how the case modes apply, while Name is
// what the record stores and is looked up by.
TFileRec* NewFileRec(std::string_view ListedName, uint32_t ClusterSize, int64_t Size, uint32_t WriteTime,
                     uint32_t AccessTime, uint32_t CreationTime, uint16_t Attr, PString Dir, std::string_view Name,
                     const TPanelViewMode& Mode, bool UseLongName) {
  auto* r = new TFileRec;
  r->Name = NewStr(Name);
  const int32_t W = std::max<int32_t>(NameColumnWidth, 1);
  const char CUT = CutMark();
  const uint32_t options = FileManagerSetup.Options;
  // With option 0x4000 the text may use the last column of the W; otherwise that column stays free
  // and a cut mark moves one place to the left.
  const int32_t R = (options & 0x4000) ? 0 : 1;
  const uint32_t flags = Mode.Value;
  uint8_t caseModes = Mode.Flags1;

  // The text to format: the name, or the long name the file carries.
  String text(Name);
  if (UseLongName && Dir && Name != "..") {
    String value;
    if (ReadEAString(true, value, ".LONGNAME", MakePath(PStrView(Dir), Name)) == 0 && !value.empty()) {
      // The stored long name is shown behind a one-character mark, and clearing the case modes
      // leaves its own spelling alone.
      text = "\xDD";
      text += value;
      caseModes = 0;
    }
  }

  if (ListedName == "..") Attr |= kFaUpDir;
  else Attr &= static_cast<uint16_t>(~kFaUpDir);
  // A directory's size is not known from its listing, so the flag is left out for it.
  if (!(Attr & kFaDirectory)) r->Flags = kFrSizeKnown;

  String N, E;
  if (ListedName == "..") {
    r->IsUpDir = 1;
    r->IsDir = 1;
    r->NameStart = 1;
    r->NameLen = 2;
    N = "..";
  } else {
    r->IsDir = (Attr & kFaDirectory) ? 1 : 0;
    String d;
    TNamePosInfo info;
    LfnFSplitEx(text, d, N, E, &info);
    r->NameStart = info.NameStart;
    r->NameLen = info.NameLen;
    r->ExtStart = info.ExtStart;
    r->ExtLen = info.ExtLen;
    // A text that splits into no name part counts as all name and no extension, so the name column
    // and the name order have something to work with.
    if (N.empty()) {
      N = text;
      E.clear();
      r->NameStart = 1;
      r->NameLen = static_cast<uint8_t>(N.size());
      r->ExtStart = 0;
      r->ExtLen = 0;
    }
    if (!E.empty() && E[0] == '.') E = String(std::string_view(E).substr(1));
  }

  if (r->IsDir && !r->IsUpDir && (flags & kVmBracketDirs)) {
    // The closing bracket goes behind the extension when there is one. The lengths n and e are
    // taken after this and include the brackets.
    N = String("[") + N;
    if (!E.empty()) E += "]";
    else N += "]";
  }

  char Sep = ' ';
  if (options & 0x8000) {
    static constexpr uint16_t kBits[6] = {1, 2, 4, 8, 0x10, 0x20};
    const auto& tags = FileManagerSetup.AttrTags;
    // A later bit overwrites an earlier one, so with several matching attributes the highest bit
    // supplies the tag. The tag takes the separator's place between name and extension.
    for (int i = 0; i < 6; ++i)
      if ((Attr & kBits[i]) && (FileManagerSetup.AttrOptions & kBits[i]) && static_cast<std::size_t>(i) < tags.size())
        Sep = tags[static_cast<std::size_t>(i)];
  }

  const bool split = (r->IsDir ? (flags & kVmSplitDirs) : (flags & kVmSplitNames)) != 0;
  const bool align = (flags & kVmAlignExt) != 0;
  const bool markName = (flags & kVmMarkCutName) != 0;
  const bool markExt = (flags & kVmMarkCutExt) != 0;
  const int32_t n = static_cast<int32_t>(N.size());
  const int32_t e = static_cast<int32_t>(E.size());
  String S;
  // Puts the extension flush right, ending in column W - 1. With W = 13 and a three-letter
  // extension the name is padded to 8, the separator is column 9 and the extension fills 10 to 12.
  // A name without extension is padded to W - 5, so its separator stands in that same column.
  const auto build = [&] {
    if (e == 0) S = Padded(N, W - 5) + String(std::string_view(&Sep, 1));
    else if (W - e - 2 > 0) S = Padded(N, W - e - 2) + String(std::string_view(&Sep, 1)) + E;
    else S = N + String(std::string_view(&Sep, 1)) + E;
  };
  if (split && align) {
    if (n + e + 1 > W - 1 && e > 0 && n < W - e - R && Sep == ' ') Sep = '.';
    // The name gives way so that the extension stays whole: with W = 13 and e = 3 it is cut to 8.
    // The cut mark replaces a blank or dot separator; an attribute tag is kept, and the name's
    // last character is given up instead.
    if (e > 0 && n > W - e - 2) {
      N.resize(static_cast<std::size_t>(std::max(W - e - 2, 0)));
      if (markName) {
        if (Sep == ' ' || Sep == '.') Sep = CUT;
        else if (!N.empty()) N[N.size() - 1] = CUT;
      }
    }
    build();
    if (e == 0 && static_cast<int32_t>(S.size()) > W && markName) PutAt(S, W - R, CUT);
  } else if (split) {
    if (n + e + 1 >= W && e > 0 && Sep == ' ') Sep = '.';
    build();
    if (static_cast<int32_t>(S.size()) >= W && (markName || markExt)) PutAt(S, W - R, CUT);
  } else {
    if (Sep == ' ' && e > 0 && N != "..") Sep = '.';
    S = N;
    if (Sep != ' ') {
      AddChar(S, Sep);
      S += E;
    }
    if (static_cast<int32_t>(S.size()) >= W) {
      if (align) {
        // Cuts out of the middle to save the extension. For "documentation.txt" and W = 13, from
        // is 9 and remove is 5, which leaves "document.txt"; the mark then lands on position 9, in
        // place of the dot.
        const int32_t from = W - e - (Sep != ' ' ? 1 : 0);
        const int32_t remove = static_cast<int32_t>(S.size()) - (W - 1);
        if (from >= 1 && remove > 0) {
          std::string t(S);
          t.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(remove));
          S = t;
        }
        if (markName || markExt) PutAt(S, W - e - 1, CUT);
      } else if (markName) {
        // When the name itself fits and only the extension is cut, the mark takes the separator's
        // place: n = 8 and W = 13 put it at 9. Longer names get it at the right edge.
        if (W > n + 2) PutAt(S, n + 1, CUT);
        else if (n < W) PutAt(S, W - 1, CUT);
        else PutAt(S, W - R, CUT);
      } else if (markExt) {
        PutAt(S, W - R, CUT);
      }
    }
  }

  if (r->IsDir && !split) {
    const std::size_t dot = std::string_view(N).find('.');
    r->ExtColumn = static_cast<uint8_t>(dot == std::string_view::npos ? N.size() + 1 : dot + 1);
  } else {
    // Taken before the final cut of S, so it is the length of the formatted text without its
    // extension.
    r->ExtColumn = static_cast<uint8_t>(std::max<int32_t>(static_cast<int32_t>(S.size()) - e, 0));
  }

  // The case modes are packed bit fields: bits 0 to 2 for directories shown as listed, bits 6 and
  // 7 for other directories, bits 3 to 5 for files. A file is changed only if its text equals the
  // upper-case form of the listed name, so names with small letters keep their spelling.
  if (r->IsDir) {
    ApplyCaseMode(S, ListedName == text ? (caseModes & 7) : ((caseModes >> 6) & 3));
  } else if (UpStr(ListedName) == text) {
    const int32_t field = (caseModes >> 3) & 7;
    if (field == 0 && text.size() <= 13 && (flags & kVmLowerShortNames)) LoCaseStrVar(S);
    ApplyCaseMode(S, field);
  }

  int32_t keep = W - 1;
  // An unsplit, unaligned name may use column W only for the cut mark, not for a further letter of
  // the name.
  if (options & 0x4000) {
    if (!split && !align) {
      if (static_cast<int32_t>(S.size()) >= W && S[static_cast<std::size_t>(W - 1)] == CUT) keep = W;
    } else {
      keep = W;
    }
  }
  if (static_cast<int32_t>(S.size()) > keep) S.resize(static_cast<std::size_t>(keep));
  r->Shown = NewStr(S);

  // Plain directories keep the sizes the record was constructed with; files and ".." take the
  // given one. The allocated size is rounded up to whole clusters: 5000 bytes at 4096 give 8192. A
  // cluster size of 0 would divide by zero, so it yields 0.
  if (!r->IsDir || r->IsUpDir) {
    r->Size = r->PackedSize = Size;
    r->AllocSize = ClusterSize ? (Size + ClusterSize - 1) / ClusterSize * ClusterSize : 0;
  }
  r->WriteTime = WriteTime ? WriteTime : kZeroFileTime;
  r->AccessTime = AccessTime ? AccessTime : kZeroFileTime;
  r->CreationTime = CreationTime ? CreationTime : kZeroFileTime;
  r->Attr = Attr;

  const auto hl = PanelsSeams.Later.GetHighlightGroup(Name, Attr);
  r->Color = hl.Color;
  r->Group = hl.Group ? hl.Group : PanelsSeams.Later.DefaultGroup();
  if (hl.DefaultBackground) r->Flags |= kFrDefaultBackground;

  // The directory has to be set before the checksum and the tag lookup below, as both build on it.
  r->Dir = Dir ? Dir : NoPathText();
  r->PathCrc = FilePathCrc(r->DirText(), Name);
  r->SortName = r->Name;
  if ((FileManagerSetup.Options2 & 0x20) && TagList && !TagList->Empty())
    r->Selected = TagList->Holds(r->PathCrc, FileRecPath(r).view()) ? 1 : 0;
  return r;
}

String FileRecPath(const TFileRec* Rec) { return MakePath(Rec->DirText(), Rec->NameText()); }

TFileRec* CopyFileRec(const TFileRec* Src) {
  auto* r = new TFileRec(*Src);
  r->Name = NewStr(Src->NameText());
  r->Shown = NewStr(PStrView(Src->Shown));
  if (Src->Flags & kFrOwnsDir) r->Dir = NewStr(Src->DirText());
  // The block copy left Extra pointing at the source's buffer, and SetFileRecExtra frees what it
  // finds there. Without this reset, copying would destroy the source's data.
  r->Extra = nullptr;
  r->ExtraLen = 0;
  if (Src->Extra && Src->ExtraLen > 0) SetFileRecExtra(r, Src->Extra, Src->ExtraLen);
  // The description is shared and stays with its present owner, so the copy may use it only as
  // long as that owner lives.
  if (r->Desc) r->Flags &= static_cast<uint8_t>(~kFrOwnsDesc);
  r->SortName = r->Name;
  return r;
}

void DisposeFileRec(TFileRec* Rec) {
  // SortName is not freed, because it is the same string as Name.
  if (!Rec) return;
  if (Rec->Flags & kFrOwnsDesc) DisposeDescItem(Rec->Desc);
  if (Rec->Flags & kFrOwnsDir) DisposeStr(Rec->Dir);
  DisposeStr(Rec->Name);
  DisposeStr(Rec->Shown);
  delete[] Rec->Extra;
  delete Rec;
}

void SetFileRecExtra(TFileRec* Rec, const void* Data, int32_t Len) {
  // The old buffer is freed before the copy, so Data must not point into Rec->Extra. A length of 0
  // or less just clears it.
  delete[] Rec->Extra;
  Rec->Extra = nullptr;
  Rec->ExtraLen = 0;
  if (Len <= 0) return;
  Rec->Extra = new uint8_t[static_cast<std::size_t>(Len)];
  std::memcpy(Rec->Extra, Data, static_cast<std::size_t>(Len));
  Rec->ExtraLen = Len;
}

// ---------------------------------------------------------------- TFileCollection

TFileCollection* TFileCollection::InitCopy(TFileCollection* Src) {
  if (!HasItems(Src)) return nullptr;
  auto* c = new TFileCollection(Src->Limit, Src->Delta);
  c->SortMode = Src->SortMode;
  c->Current = Src->Current;
  c->Panel = Src->Panel;
  c->Duplicates = Src->Duplicates;
  // Appended in the source's order without calling Compare. The copies own their names and extra
  // data, but the panel pointer is shared.
  for (int32_t i = 0; i < Src->Count; ++i)
    if (Src->Items[i]) c->AtInsert(c->Count, Src->CopyItem(Src->Items[i]));
  return c;
}

void TFileCollection::FreeItem(void* Item) { DisposeFileRec(static_cast<TFileRec*>(Item)); }

void* TFileCollection::CopyItem(void* Item) { return CopyFileRec(static_cast<TFileRec*>(Item)); }

namespace {

struct TSortView {
  uint32_t Flags = 0;
  uint16_t Options = 0;
  bool HasPanel = false;
};

std::string_view Slice(const TFileRec* R, uint8_t Start, uint8_t Len) {
  // Start counts from 1 and 0 means the part is absent. An end past the name is clipped by substr.
  const std::string_view s = PStrView(R->SortName);
  if (Start == 0 || Start > s.size()) return {};
  return s.substr(Start - 1u, Len);
}

// Only the sign of the result has a meaning, since byte differences and length differences are
// returned as they are.
int32_t CompareText(std::string_view A, std::string_view B, uint32_t Flags) {
  if (Flags & kVmNaturalOrder) {
    const bool up = (Flags & kVmUpperCompare) != 0;
    if (up) return CompareNaturalStr(UpStr(A), UpStr(B));
    return CompareNaturalStr(A, B);
  }
  if (A.empty()) return -static_cast<int32_t>(B.size());
  if (B.empty()) return static_cast<int32_t>(A.size());
  // The table also decides where characters between the two alphabets fall: '_' (95) sorts after
  // 'A' (65) when folded up, but before 'a' (97) when folded down.
  const TCaseTable& t = (Flags & kVmUpperCompare) ? UpCaseTable : LoCaseTable;
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t d = t[static_cast<uint8_t>(A[i])] - t[static_cast<uint8_t>(B[i])];
    if (d != 0) return d;
  }
  return static_cast<int32_t>(A.size()) - static_cast<int32_t>(B.size());
}

int32_t ByNamePart(const TFileRec* A, const TFileRec* B, uint32_t F) {
  return CompareText(Slice(A, A->NameStart, A->NameLen), Slice(B, B->NameStart, B->NameLen), F);
}
int32_t ByExt(const TFileRec* A, const TFileRec* B, uint32_t F) {
  return CompareText(Slice(A, A->ExtStart, A->ExtLen), Slice(B, B->ExtStart, B->ExtLen), F);
}
// The last keys of every name order: the directory, then the exact bytes
// of the names, so that names that differ only in case keep apart.
int32_t ByDirAndBytes(const TFileRec* A, const TFileRec* B, uint32_t F) {
  if (const int32_t d = CompareText(A->DirText(), B->DirText(), F)) return d;
  const int32_t c = A->NameText().compare(B->NameText());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
int32_t ByName(const TFileRec* A, const TFileRec* B, uint32_t F) {
  if (const int32_t d = ByNamePart(A, B, F)) return d;
  if (const int32_t d = ByExt(A, B, F)) return d;
  return ByDirAndBytes(A, B, F);
}
template <class T>
int32_t LargerFirst(T A, T B) {
  // Compares instead of subtracting, because a difference of 64-bit sizes would not fit the 32-bit
  // result.
  return A < B ? 1 : A > B ? -1 : 0;
}

// The number the digits of the name part and the extension make; names
// without digits come last.
double NameNumber(const TFileRec* R) {
  // The digits of both parts run together: "img12.b3" gives 123. A double takes long runs of
  // digits without overflow, though beyond 2^53 neighbouring numbers may become equal.
  double v = 0;
  bool any = false;
  for (const std::string_view part : {Slice(R, R->NameStart, R->NameLen), Slice(R, R->ExtStart, R->ExtLen)})
    for (char c : part)
      if (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        any = true;
      }
  return any ? v : 1e256;
}

// Answers only 0 for a match and 1 for a difference, so it serves searching, not sorting. The mode
// bits add tests: 0x91 asks for equal sizes and equal contents. The contents come last because
// they mean reading both files.
int32_t CompareContents(const TFileRec* A, const TFileRec* B, uint8_t Mode) {
  if (A->IsUpDir || A->IsDir != B->IsDir || (Mode & 0x20) || A->NameText() != B->NameText()) return 1;
  if (A->IsDir) return 0;
  if ((Mode & 1) && A->Size != B->Size) return 1;
  if ((Mode & 2) && A->WriteTime != B->WriteTime) return 1;
  if ((Mode & 4) && A->WriteTime > B->WriteTime) return 1;
  if ((Mode & 8) && A->Attr != B->Attr) return 1;
  if ((Mode & 0x10) && !CompareFileContents(FileRecPath(A), FileRecPath(B))) return 1;
  return 0;
}

}  // namespace

int32_t TFileCollection::Compare(void* Key1, void* Key2) {
  const auto* A = static_cast<const TFileRec*>(Key1);
  const auto* B = static_cast<const TFileRec*>(Key2);
  if (SortMode >= 128) return CompareContents(A, B, SortMode);
  // Returned before the reversal at the end, so ".." stays on top in both directions.
  if (const int32_t up = B->IsUpDir - A->IsUpDir) return up;

  TSortView v;
  if (Panel && PanelSortContext) {
    const TSortContext ctx = PanelSortContext(Panel);
    v.Options = ctx.Options;
    if (ctx.Mode) v.Flags = ctx.Mode->Value;
    v.HasPanel = true;
  } else {
    // Without a panel the first layout supplies the flags, and the options stay 0: no reversal and
    // no grouping.
    v.Flags = PanelSettings.Layouts[0][0].Value;
  }
  const uint32_t F = v.Flags;
  const bool reverse = (v.Options & kPoReverse) != 0;
  const bool dirsFirstReversed = (v.Options & kPoDirsFirstReversed) != 0;
  int32_t dirKey = B->IsDir - A->IsDir;
  // Negated here and once more at the end, which keeps directories ahead of files while the rest
  // of the order is reversed.
  if (dirKey && reverse && dirsFirstReversed) dirKey = -dirKey;

  int32_t r = 0;
  if ((v.Options & kPoDirsByName) && A->IsDir && B->IsDir) {
    r = ByNamePart(A, B, F);
    // Two directories with equal name parts never compare as equal here. The sign is chosen so
    // that the result is -1 after the reversal too.
    if (r == 0) r = reverse ? 1 : -1;
  } else {
    const uint8_t m = SortMode;
    // Modes 9, 10 and 11 mix directories with files at first; mode 11 takes the directory key only
    // between equally selected records.
    if (m != 9 && m != 10 && m != 11) r = dirKey;
    if (r == 0) switch (m) {
        case 0:
          r = ByName(A, B, F);
          break;
        case 1:
          r = ByExt(A, B, F);
          if (!r) r = ByNamePart(A, B, F);
          if (!r) r = ByDirAndBytes(A, B, F);
          break;
        case 2:
          r = LargerFirst(A->Size, B->Size);
          break;
        case 3:
          r = LargerFirst(A->WriteTime, B->WriteTime);
          break;
        case 4:
          r = LargerFirst(A->AccessTime, B->AccessTime);
          break;
        case 5:
          r = LargerFirst(A->CreationTime, B->CreationTime);
          break;
        case 6: {
          // Records with a description text come before those without, and two texts are compared
          // in upper case.
          const bool da = A->Desc && A->Desc->Text, db = B->Desc && B->Desc->Text;
          if (da != db) r = da ? -1 : 1;
          else if (da) {
            const int32_t c = std::string_view(UpStr(PStrView(A->Desc->Text))).compare(UpStr(PStrView(B->Desc->Text)));
            r = c < 0 ? -1 : c > 0 ? 1 : 0;
          }
          break;
        }
        case 7:
          r = LargerFirst(A->PackedSize, B->PackedSize);
          break;
        case 8:
          r = LargerFirst(Percent(A->Size, A->PackedSize), Percent(B->Size, B->PackedSize));
          break;
        case 9:
          r = LargerFirst(A->Group, B->Group);
          if (!r) r = ByExt(A, B, F);
          if (!r) r = ByNamePart(A, B, F);
          if (!r) r = ByDirAndBytes(A, B, F);
          break;
        case 10:
          // The same answer for any pair, so this mode ranks no record by its contents.
          r = -1;
          break;
        case 11:
          r = (B->Selected != 0) - (A->Selected != 0);
          if (!r) r = dirKey;
          if (!r) r = ByName(A, B, F);
          break;
        case 12:
          r = LargerFirst(A->AllocSize, B->AllocSize);
          if (!r) r = LargerFirst(A->Size, B->Size);
          break;
        case 13: {
          const double a = NameNumber(A), b = NameNumber(B);
          r = a < b ? -1 : a > b ? 1 : 0;
          break;
        }
        case 64: {
          r = CompareText(A->NameText(), B->NameText(), F);
          if (!r) r = A->NameText().compare(B->NameText()) < 0 ? -1 : A->NameText() == B->NameText() ? 0 : 1;
          break;
        }
        default:
          // Equal checksums give 0 with no further key, since the tie-break below leaves this mode
          // out.
          r = LargerFirst(A->PathCrc, B->PathCrc);
          break;
      }
    // Size, time and similar keys often tie; the name then gives such records a fixed order.
    if (r == 0 && ((m >= 2 && m <= 8) || m == 12 || m == 13)) r = ByName(A, B, F);
  }

  const uint8_t m = SortMode;
  // The highlight group overrides the key found above, lower groups first. With directories held
  // first under reversal, a directory and a file are not regrouped. The reversal below applies to
  // this result as well.
  if ((v.Options & kPoGroupByHighlight) && v.HasPanel && (m <= 1 || m == 9 || m == 10 || m == 11) &&
      A->Group != B->Group && !(dirsFirstReversed && dirKey != 0))
    r = A->Group < B->Group ? -1 : 1;
  if (r != 0 && reverse) r = -r;
  return r;
}

// Records are stored field by field: only the selected ones and the
// current one, for restoring a panel's selection and cursor.
void TFileCollection::Store(TStream& S) {
  // Counts first, because the number precedes the records. The cursor is renumbered among the
  // stored ones: with 2 and 5 selected and the cursor on 7, three are stored and currentAt is 2.
  int32_t stored = 0, currentAt = -1;
  for (int32_t i = 0; i < Count; ++i) {
    const TFileRec* r = Rec(i);
    if (r && (r->Selected || i == Current)) {
      if (i == Current) currentAt = stored;
      ++stored;
    }
  }
  S.WriteNum<int32_t>(stored);
  S.WriteNum<int32_t>(Limit);
  S.WriteNum<int32_t>(Delta);
  for (int32_t i = 0; i < Count; ++i) {
    const TFileRec* r = Rec(i);
    // Must be the same test as in the counting pass, or the count written would not match the
    // records.
    if (!r || !(r->Selected || i == Current)) continue;
    S.WriteNum<int64_t>(r->Size);
    S.WriteNum<int64_t>(r->PackedSize);
    S.WriteNum<int64_t>(r->AllocSize);
    S.WriteStr(r->Name);
    S.WriteNum<uint8_t>(r->Color);
    S.WriteNum<uint16_t>(r->Attr);
    S.WriteNum<uint8_t>(r->Flags);
    S.WriteNum<uint8_t>(r->Selected);
    S.WriteNum<uint32_t>(r->WriteTime);
    S.WriteNum<uint32_t>(r->AccessTime);
    S.WriteNum<uint32_t>(r->CreationTime);
    const int32_t extra = r->Extra && r->ExtraLen > 0 ? r->ExtraLen : 0;
    S.WriteNum<int32_t>(extra);
    if (extra) S.Write(r->Extra, static_cast<std::size_t>(extra));
    // A block of fixed layout: Load skips the first four bytes and reads the other seven by
    // position, so both sides must change together.
    const uint8_t tail[11] = {0, 0, 0, 0, r->IsUpDir, r->IsDir, r->ExtColumn,
                              r->NameStart, r->NameLen, r->ExtStart, r->ExtLen};
    S.Write(tail, sizeof tail);
    S.WriteNum<uint32_t>(r->PathCrc);
  }
  S.WriteNum<int32_t>(currentAt);
}

void TFileCollection::Load(TStream& S) {
  const int32_t count = S.ReadNum<int32_t>();
  const int32_t limit = S.ReadNum<int32_t>();
  Delta = S.ReadNum<int32_t>();
  // Every stored record takes at least 61 bytes (one with an empty name).
  if (S.Status != stOk || count < 0 || count > MaxCollectionSize || count > (S.GetSize() - S.GetPos()) / 61) {
    // A bad count is refused before anything is allocated for it; an error the stream already has
    // is left as it is.
    if (S.Status == stOk) S.Error(stReadError, 0);
    return;
  }
  SetLimit(std::max(limit, count));
  for (int32_t i = 0; i < count; ++i) {
    auto* r = new TFileRec;
    r->Size = S.ReadNum<int64_t>();
    r->PackedSize = S.ReadNum<int64_t>();
    r->AllocSize = S.ReadNum<int64_t>();
    r->Name = S.ReadStr();
    r->Color = S.ReadNum<uint8_t>();
    r->Attr = S.ReadNum<uint16_t>();
    // The ownership bits describe pointers of the session that stored them. Here Dir becomes the
    // shared text, and freeing it with the record would break the others.
    r->Flags = S.ReadNum<uint8_t>() & static_cast<uint8_t>(~(kFrOwnsDir | kFrOwnsDesc));
    r->Selected = S.ReadNum<uint8_t>();
    r->WriteTime = S.ReadNum<uint32_t>();
    r->AccessTime = S.ReadNum<uint32_t>();
    r->CreationTime = S.ReadNum<uint32_t>();
    const int32_t extra = S.ReadNum<int32_t>();
    // The length is checked against the bytes left in the stream before it is used to allocate.
    if (S.Status == stOk && (extra < 0 || extra > S.GetSize() - S.GetPos())) S.Error(stReadError, 0);
    if (S.Status == stOk && extra > 0) {
      r->Extra = new uint8_t[static_cast<std::size_t>(extra)];
      r->ExtraLen = extra;
      S.Read(r->Extra, static_cast<std::size_t>(extra));
    }
    uint8_t tail[11] = {};
    S.Read(tail, sizeof tail);
    r->IsUpDir = tail[4] ? 1 : 0;
    r->IsDir = tail[5] ? 1 : 0;
    r->ExtColumn = tail[6];
    // The name's slices stay inside the name.
    const auto len = static_cast<uint8_t>(r->NameText().size());
    // Keeps each slice inside the name: for a name of 8 characters, start 6 and length 9 become
    // length 3. A start past the end turns the part into an absent one.
    const auto clamp = [len](uint8_t& Start, uint8_t& Len) {
      if (Start > len) Start = 0;
      if (Start == 0) Len = 0;
      else Len = static_cast<uint8_t>(std::min<int32_t>(Len, len - Start + 1));
    };
    r->NameStart = tail[7];
    r->NameLen = tail[8];
    r->ExtStart = tail[9];
    r->ExtLen = tail[10];
    clamp(r->NameStart, r->NameLen);
    clamp(r->ExtStart, r->ExtLen);
    // Read back and not computed, because the directory is not stored and the checksum is what
    // still identifies the path.
    r->PathCrc = S.ReadNum<uint32_t>();
    r->SortName = r->Name;
    r->Dir = NoPathText();
    // One test covers the reads above. The unfinished record is freed, those already inserted
    // stay, and Current is not read.
    if (S.Status != stOk) {
      DisposeFileRec(r);
      return;
    }
    AtInsert(Count, r);
  }
  Current = S.ReadNum<int32_t>();
  if (Current < -1 || Current >= Count) Current = -1;
}

// ---------------------------------------------------------------- services

TFileCollection* SelectedSubset(TFileCollection* C, uint8_t Value, bool Shared) {
  auto* s = new TFileCollection(C->Limit, C->Delta);
  s->SortMode = C->SortMode;
  s->Panel = C->Panel;
  s->Duplicates = C->Duplicates;
  // A shared subset points at the records of C and must not free them, so C has to outlive it.
  // Otherwise each entry is a copy of its own.
  s->KeepItems = Shared ? 1 : 0;
  for (int32_t i = 0; i < C->Count; ++i) {
    TFileRec* r = C->Rec(i);
    // Selected is compared with the exact value, so 0 collects the unselected records.
    if (!r || r->IsUpDir || r->Selected != Value) continue;
    s->AtInsert(s->Count, Shared ? r : CopyFileRec(r));
  }
  return s;
}

TUnsortedStringCollection* FileNameList(TFileCollection* C, bool FullPaths) {
  auto* list = new TUnsortedStringCollection(5, 10);
  // Keeps the order of the collection. NewStr copies the text, which the temporary full path
  // needs, as it is gone after the statement.
  for (int32_t i = 0; i < C->Count; ++i)
    if (const TFileRec* r = C->Rec(i)) list->AtInsert(list->Count, NewStr(FullPaths ? std::string_view(FileRecPath(r)) : r->NameText()));
  return list;
}

// False means different or unreadable: a failed open, read or allocation counts as a difference.
// Two empty files are equal without any read.
bool CompareFileContents(std::string_view Path1, std::string_view Path2) {
  Local<TBufFileStream> a(Path1, stOpenReadShared, 4096);
  Local<TBufFileStream> b(Path2, stOpenReadShared, 4096);
  if (a.Status != stOk || b.Status != stOk) return false;
  const int64_t size = a.GetSize();
  if (size != b.GetSize()) return false;
  auto* bufA = static_cast<char*>(SafeGetMem(4096));
  auto* bufB = static_cast<char*>(SafeGetMem(4096));
  bool same = bufA && bufB;
  for (int64_t left = size; same && left > 0;) {
    // The last block may be short: 10000 bytes are read as 4096, 4096 and 1808.
    const auto n = static_cast<std::size_t>(std::min<int64_t>(left, 4096));
    a.Read(bufA, n);
    b.Read(bufB, n);
    same = a.Status == stOk && b.Status == stOk && std::memcmp(bufA, bufB, n) == 0;
    left -= static_cast<int64_t>(n);
  }
  FreeMem(bufA);
  FreeMem(bufB);
  return same;
}

namespace {
// One block for all callers, valid until FreePanelsCurrentFiles. The functions below hand out this
// pointer, so callers must not delete it.
TCurrentFilesReply* CurrentFiles = nullptr;
}

TCurrentFilesReply* QueryCurrentFilesBlock() {
  if (!CurrentFiles) {
    // Stored before the broadcast, so a receiver that asks again gets this same block and does not
    // start a second broadcast. Later calls reuse the answer.
    CurrentFiles = new TCurrentFilesReply;
    if (Framework.Desktop) Message(Framework.Desktop, evBroadcast, kCmQueryCurrentFiles, CurrentFiles);
  }
  return CurrentFiles;
}

void SetPanelsCurrentFiles(TFileRec* First, TFileRec* Second) {
  // An existing block wins, so this call has an effect only before the first query or after a
  // release.
  if (CurrentFiles) return;
  CurrentFiles = new TCurrentFilesReply;
  CurrentFiles->Active = First;
  CurrentFiles->Passive = Second;
}

void FreePanelsCurrentFiles() {
  delete CurrentFiles;
  // Back to null, so that the next query asks the views again.
  CurrentFiles = nullptr;
}

// Looks without asking: null as long as no block has been made.
TCurrentFilesReply* PanelsCurrentFiles() { return CurrentFiles; }

}  // namespace qor

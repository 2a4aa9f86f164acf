/*
 * Translates text byte by byte through 256-entry tables between code page 866 and Windows-1251 or
 * KOI8-R, and guesses a text's code page from its byte counts. The fixed tables are made from the
 * 866 side and then inverted; InitXlatTables combines them with UpCaseTable into the search
 * tables. TXlatTable holds one selectable table: the dialog, the menu and NextFile all go through
 * LoadFile, which falls back to UseBuiltin when no file can be used. TCodePageStats adds up counts
 * in Scan, and Guess judges what has been scanned so far.
 */
#include "core/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/cp866.h"

namespace qor {
namespace {

constexpr TXlatBytes Identity() {
  TXlatBytes t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  return t;
}

// Exact only for a one-to-one T. If two bytes shared a target, the higher one would win, and a
// code that T never gives would stay 0.
constexpr TXlatBytes Inverse(const TXlatBytes& T) {
  TXlatBytes inv{};
  for (int i = 0; i < 256; ++i) inv[T[i]] = static_cast<uint8_t>(i);
  return inv;
}

// First A, then B.
constexpr TXlatBytes Compose(const TXlatBytes& A, const TXlatBytes& B) {
  TXlatBytes t{};
  for (int i = 0; i < 256; ++i) t[i] = B[A[i]];
  return t;
}

// The 66 letters go to the same letters of Windows-1251; the other 62
// codes from 128 up, in ascending order, fill the codes no letter uses.
constexpr TXlatBytes MakeDosToWin() {
  TXlatBytes t = Identity();
  bool letter[256] = {};
  bool taken[256] = {};
  // Marks both ends of a letter pair, so that the filling loop below neither moves the letter
  // again nor gives its target away.
  auto set = [&](int From, int To) {
    t[From] = static_cast<uint8_t>(To);
    letter[From] = taken[To] = true;
  };
  for (int i = 0; i < 32; ++i) set(0x80 + i, 0xC0 + i);  // А..Я
  for (int i = 0; i < 16; ++i) set(0xA0 + i, 0xE0 + i);  // а..п
  for (int i = 0; i < 16; ++i) set(0xE0 + i, 0xF0 + i);  // р..я
  set(0xF0, 0xA8);                                       // Ё
  set(0xF1, 0xB8);                                       // ё
  // 0xB0 is the first code that is no letter and gets 0x80. The run reaches 0xD7 -> 0xA7, then
  // skips 0xA8, which Ё has taken, so 0xD8 gets 0xA9. The 62 remaining sources meet 62 free
  // targets, ending at 0xFF -> 0xBF, which keeps the table one-to-one and its inverse exact.
  int free = 0x80;
  for (int b = 0x80; b < 256; ++b) {
    if (letter[b]) continue;
    while (taken[free]) ++free;
    t[b] = static_cast<uint8_t>(free++);
  }
  return t;
}

// Every character of code page 866 from 128 up at its KOI8-R code; the
// eight that KOI8-R lacks (Є є Ї ї Ў ў № ¤) take eight KOI8-R codes that
// no character of code page 866 uses.
constexpr uint8_t kDosToKoiHigh[128] = {
    0xE1, 0xE2, 0xF7, 0xE7, 0xE4, 0xE5, 0xF6, 0xFA, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
    0xF2, 0xF3, 0xF4, 0xF5, 0xE6, 0xE8, 0xE3, 0xFE, 0xFB, 0xFD, 0xFF, 0xF9, 0xF8, 0xFC, 0xE0, 0xF1,
    0xC1, 0xC2, 0xD7, 0xC7, 0xC4, 0xC5, 0xD6, 0xDA, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
    0x90, 0x91, 0x92, 0x81, 0x87, 0xB2, 0xB4, 0xA7, 0xA6, 0xB5, 0xA1, 0xA8, 0xAE, 0xAD, 0xAC, 0x83,
    0x84, 0x89, 0x88, 0x86, 0x80, 0x8A, 0xAF, 0xB0, 0xAB, 0xA5, 0xBB, 0xB8, 0xB1, 0xA0, 0xBE, 0xB9,
    0xBA, 0xB6, 0xB7, 0xAA, 0xA9, 0xA2, 0xA4, 0xBD, 0xBC, 0x85, 0x82, 0x8D, 0x8C, 0x8E, 0x8F, 0x8B,
    0xD2, 0xD3, 0xD4, 0xD5, 0xC6, 0xC8, 0xC3, 0xDE, 0xDB, 0xDD, 0xDF, 0xD9, 0xD8, 0xDC, 0xC0, 0xD1,
    0xB3, 0xA3, 0x99, 0x98, 0x93, 0x9B, 0x9F, 0x97, 0x9C, 0x95, 0x9E, 0x96, 0xBF, 0x9D, 0x94, 0x9A,
};

constexpr TXlatBytes MakeDosToKoi() {
  TXlatBytes t = Identity();
  for (int i = 0; i < 128; ++i) t[0x80 + i] = kDosToKoiHigh[i];
  return t;
}

// The keys of the US layout and, position by position, the letters of the
// Russian layout on them (code page 866):
// йцукенгшщзхъ фывапролджэ ячсмитьбю ё, then the capitals.
constexpr char kUsKeys[] = "qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
constexpr char kRuKeys[] =
    "\xA9\xE6\xE3\xAA\xA5\xAD\xA3\xE8\xE9\xA7\xE5\xEA\xE4\xEB\xA2\xA0\xAF\xE0\xAE\xAB\xA4\xA6\xED"
    "\xEF\xE7\xE1\xAC\xA8\xE2\xEC\xA1\xEE\xF1"
    "\x89\x96\x93\x8A\x85\x8D\x83\x98\x99\x87\x95\x9A\x94\x9B\x82\x80\x8F\x90\x8E\x8B\x84\x86\x9D"
    "\x9F\x97\x91\x8C\x88\x92\x9C\x81\x9E\xF0";
// The strings are paired by position, so a key added to one needs its partner at the same place in
// the other.
static_assert(sizeof kUsKeys == sizeof kRuKeys);

constexpr TXlatBytes MakeKeyLayoutSwap() {
  TXlatBytes t = Identity();
  // The bound leaves out the terminating zero. Writing each pair in both directions makes the
  // table its own inverse, which holds only while no character occurs twice in the strings.
  for (std::size_t i = 0; i + 1 < sizeof kUsKeys; ++i) {
    const auto us = static_cast<uint8_t>(kUsKeys[i]);
    const auto ru = static_cast<uint8_t>(kRuKeys[i]);
    t[us] = ru;
    t[ru] = us;
  }
  return t;
}

constexpr TXlatBytes kIdentity = Identity();

// The small vowels counted here lie in 192..223 in KOI8-R, while their Windows-1251 codes below
// lie in 224..255; Scan relies on this when it tests each range for one set only.
bool IsVowelKoi(uint8_t B) { return B == 193 || B == 197 || B == 201 || B == 207 || B == 213; }
bool IsVowelWin(uint8_t B) { return B == 224 || B == 229 || B == 232 || B == 238 || B == 243; }

uint16_t UsedCodePages(bool ForEditor) { return ForEditor ? EditorUsedCodePages : ViewerUsedCodePages; }

// The length of the UTF-8 sequence at P (at least 4 bytes readable), 0
// when it is none.
int Utf8SequenceAt(const uint8_t* P) {
  // True when the N bytes after the lead byte all have the form 10xxxxxx. For 0xD0 0x9F the lead
  // matches 110xxxxx and cont(1) holds, so the length is 2.
  auto cont = [&](int N) {
    for (int i = 1; i <= N; ++i)
      if ((P[i] & 0xC0) != 0x80) return false;
    return true;
  };
  if (P[0] < 0x80) return 1;
  if ((P[0] & 0xE0) == 0xC0) return cont(1) ? 2 : 0;
  if ((P[0] & 0xF0) == 0xE0) return cont(2) ? 3 : 0;
  if ((P[0] & 0xF8) == 0xF0) return cont(3) ? 4 : 0;
  return 0;
}

// The position of the first byte from I on that is not ASCII (N when
// none), eight bytes at a time where it can.
std::size_t SkipAscii(const uint8_t* D, std::size_t I, std::size_t N) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (uint64_t w = 0; I + 8 <= N; I += 8) {
    std::memcpy(&w, D + I, 8);
    if (w & kHighBits) break;
  }
  while (I < N && D[I] < 0x80) ++I;
  return I;
}

// No .xlt file: the message of language text 866.
void NoXltFiles() { ShowMessageBox(LangText(866), {}, kErrorOK); }

// Calls Visit for each .xlt file with attributes within Attr, in directory
// order, until it answers false; false when there is none at all.
template <class F>
bool ForEachXltFile(uint32_t Attr, F&& Visit) {
  LfnSearchRec sr;
  LfnSearchFirst(std::string(XltDir().view()) + "*.xlt", Attr, sr);
  // Taken before the loop, because the later searches change SearchError and the loop may end with
  // it set even though files were found.
  const bool any = SearchError == 0;
  while (SearchError == 0 && Visit(sr)) LfnSearchNext(sr);
  LfnSearchClose(sr);
  return any;
}

}  // namespace

String& XltDir() {
  // Worked out on the first call only. The function returns a reference to this string, so a
  // directory assigned by a caller stays in force for later calls.
  static String dir = [] {
    const String exe = ExecutableDir();
    return exe.empty() ? String("xlt\\") : FitPath(exe.str() + "xlt\\");
  }();
  return dir;
}

// The initialisers of these five tables are constant expressions, so the tables are filled before
// any dynamic initialiser runs.
const TXlatBytes DosToWinTable = MakeDosToWin();
const TXlatBytes DosToKoiTable = MakeDosToKoi();
const TXlatBytes WinToDosTable = Inverse(MakeDosToWin());
const TXlatBytes KoiToDosTable = Inverse(MakeDosToKoi());
const TXlatBytes KeyLayoutSwapTable = MakeKeyLayoutSwap();

std::array<TXlatBytes, kSearchCaseTables> SearchCaseTables{};

// K must be 0..6. The tables are copied into the array on the first call.
const TXlatBytes& SearchConversion(int K) {
  static const std::array<TXlatBytes, kSearchCaseTables> conversions = {
      kIdentity,
      DosToWinTable,
      DosToKoiTable,
      WinToDosTable,
      Compose(DosToKoiTable, WinToDosTable),
      KoiToDosTable,
      Compose(DosToWinTable, KoiToDosTable),
  };
  return conversions[static_cast<std::size_t>(K)];
}

void InitXlatTables() {
  // Table 0 has to be complete first, since the loop reads it through this reference for each
  // other table.
  TXlatBytes& upper = SearchCaseTables[0];
  upper = UpCaseTable;
  upper[0] = 0;
  for (int k = 1; k < kSearchCaseTables; ++k) {
    const TXlatBytes& x = SearchConversion(k);
    // Carries the pair "i goes to upper[i]" into the target encoding by converting both sides. For
    // k = 1, if UpCaseTable takes 0xA0 to 0x80, entry 0xE0 becomes 0xC0. The conversions are
    // one-to-one, so x[i] reaches all 256 entries.
    for (int i = 0; i < 256; ++i) SearchCaseTables[k][x[i]] = x[upper[i]];
  }
}

// The inverse is built in a separate array before it is assigned, so Inv and Tbl may be the same
// table.
void InvertXlatTable(TXlatBytes& Inv, const TXlatBytes& Tbl) { Inv = Inverse(Tbl); }

void FillIdentityXlat(TXlatBytes& Table) { Table = kIdentity; }

void ApplyXlatPairs(TXlatBytes& Table, std::size_t Len, const void* Pairs) {
  const auto* p = static_cast<const uint8_t*>(Pairs);
  // An odd last byte is ignored: Len 5 gives two pairs. A later pair for the same byte replaces an
  // earlier one, and bytes without a pair keep what Table held before.
  for (std::size_t k = 0; k + 1 < Len; k += 2) Table[p[k]] = p[k + 1];
}

void XlatBuffer(const TXlatBytes& Table, std::size_t Len, void* Buf) {
  auto* p = static_cast<uint8_t*>(Buf);
  for (std::size_t i = 0; i < Len; ++i) p[i] = Table[p[i]];
}

std::string XlatLongStr(const TXlatBytes& Table, std::string_view S) {
  std::string r(S);
  XlatBuffer(Table, r.size(), r.data());
  return r;
}

std::string XlatDosToWin(std::string_view S) { return XlatLongStr(DosToWinTable, S); }
std::string XlatWinToDos(std::string_view S) { return XlatLongStr(WinToDosTable, S); }
std::string XlatDosToKoi(std::string_view S) { return XlatLongStr(DosToKoiTable, S); }
std::string XlatKoiToDos(std::string_view S) { return XlatLongStr(KoiToDosTable, S); }

const std::array<char16_t, 128> Cp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::string Cp437ToUtf8(std::string_view S) {
  std::string out;
  out.reserve(S.size());
  for (char c : S) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      // Byte 0x80 takes entry 0, U+00C7. Such characters need two or three bytes in UTF-8, so the
      // result can outgrow the reserved size.
      os::AppendUtf8(out, Cp437High[b - 0x80]);
    }
  }
  return out;
}
// The table swaps both ways, so Latin keys in S turn into Russian letters as well.
std::string XlatRusToLatKeys(std::string_view S) { return XlatLongStr(KeyLayoutSwapTable, S); }

const TXlatBytes* GetBuiltinXlat(int32_t CodePage) {
  if (CodePage == kCpWin) return &WinToDosTable;
  if (CodePage == kCpKoi) return &KoiToDosTable;
  return nullptr;
}

// ---- TXlatTable ----------------------------------------------------------

TXlatTable::TXlatTable() { FillIdentityXlat(Table); }

// The fields must be read in the order and sizes Store writes: the code page, a 9-byte name, the
// loaded flag and the 256 table bytes.
void TXlatTable::Load(TStream& S) {
  TBaseObject::Load(S);
  CodePage = S.ReadNum<int32_t>();
  uint8_t name[9];
  S.Read(name, sizeof name);
  // The first byte is the length. Limiting it to 8 keeps the view inside the name buffer whatever
  // the stream holds.
  Name.assign(std::string_view(reinterpret_cast<const char*>(name + 1), std::min<uint8_t>(name[0], 8)));
  Loaded = S.ReadNum<uint8_t>() != 0;
  S.Read(Table.data(), Table.size());
}

void TXlatTable::Store(TStream& S) {
  TBaseObject::Store(S);
  S.WriteNum<int32_t>(CodePage);
  // The length goes first and the other eight bytes start as zeros, so the unused tail of a short
  // name is written as zeros.
  uint8_t name[9] = {Name.Len};
  std::memcpy(name + 1, Name.data(), Name.size());
  S.Write(name, sizeof name);
  S.WriteNum<uint8_t>(Loaded ? 1 : 0);
  S.Write(Table.data(), Table.size());
}

std::string TXlatTable::XlatStr(std::string_view S, bool ToDos) const {
  // The pairs of a file may send two bytes to the same one, so there need not be an inverse to use
  // in the other direction.
  if (Loaded) return ToDos ? XlatLongStr(Table, S) : std::string(S);
  switch (CodePage) {
    case kCpWin:
      return ToDos ? XlatWinToDos(S) : XlatDosToWin(S);
    case kCpKoi:
      return ToDos ? XlatKoiToDos(S) : XlatDosToKoi(S);
    default:
      return std::string(S);
  }
}

// Has to follow the cases of XlatStr. It goes by the kind of translation and not by the table's
// contents, so a loaded table counts as changing bytes towards the program's code page even if it
// is the identity.
bool TXlatTable::KeepsBytes(bool ToDos) const {
  if (Loaded) return !ToDos;
  return CodePage != kCpWin && CodePage != kCpKoi;
}

// With Mask 3 the steps are 1, 2, 3, 1; with Mask 2 they are 1, 3, 1.
void TXlatTable::NextCodePage(uint32_t Mask) {
  const bool win = Mask & 0x01;
  const bool koi = Mask & 0x02;
  if (Mask == 0) {
    CodePage = kCpDos;
  } else if (CodePage == kCpDos) {
    CodePage = win ? kCpWin : koi ? kCpKoi : kCpDos;
  } else if (CodePage == kCpWin) {
    CodePage = koi ? kCpKoi : kCpDos;
  } else {
    CodePage = kCpDos;
  }
  // While Loaded is set, XlatStr ignores CodePage, so the new choice would have no effect.
  Loaded = false;
  UseBuiltin();
}

void TXlatTable::LoadFile(std::string_view FileName) {
  Loaded = false;
  if (!FileName.empty()) {
    String dir, name, ext;
    LfnFSplit(FileName, dir, name, ext);
    if (dir.empty()) {
      // A bare name always gets the .xlt extension here; a name with a directory keeps its own.
      dir = XltDir();
      ext = ".xlt";
    }
    Local<TFileStream> s(std::string(dir.view()) + name.str() + ext.str(), stOpenReadShared);
    // A stream that did not open counts as size 0 and so takes the same way out as a file too
    // short for one pair.
    const int64_t size = s.Status == stOk ? s.GetSize() : 0;
    if (size >= 2) {
      uint8_t pairs[256];
      // At most 128 pairs are used: a file of 300 bytes gives n = 256, one of 10 bytes gives five
      // pairs.
      const auto n = static_cast<std::size_t>(std::min<int64_t>(size, sizeof pairs));
      s.Read(pairs, n);
      FillIdentityXlat(Table);
      ApplyXlatPairs(Table, n, pairs);
      // Status is tested again after the read. If it failed, the table just filled is overwritten
      // by UseBuiltin below, and Name keeps its earlier value.
      Loaded = s.Status == stOk;
      if (Loaded) Name = name;
    }
  }
  if (!Loaded) UseBuiltin();
}

void TXlatTable::ChooseFile() {
  // LoadFile sets Name only on success, so it is cleared first; an empty answer from the dialog
  // then leaves the built-in translation with no file name.
  Name.clear();
  LoadFile(CoreSeams.Ui.ExecFileDialog(std::string(XltDir().view()) + "*.xlt", LangText(819), LangText(39), 0x11, 145));
}

void TXlatTable::Menu() {
  // The current file is dropped before the menu opens, so the built-in translation stays in place
  // when there are no files or none is chosen.
  Name.clear();
  LoadFile("");
  Local<TNoCaseStringCollection> files(16, 16);
  ForEachXltFile(0x27, [&](const LfnSearchRec& Sr) {
    PString p = NewStr(Sr.Name);
    // A string the collection refuses does not belong to it and has to be released here.
    if (!files.Insert(p)) DisposeStr(p);
    return true;
  });
  if (files.Count == 0) return NoXltFiles();
  std::vector<String> items;
  for (int32_t k = 0; k < files.Count; ++k) {
    std::string_view file = PStrView(static_cast<PString>(files.At(k)));
    std::string title(file.substr(0, file.find('.')));
    // The item text sets its letter between '~' marks, so a '~' from the file name is replaced to
    // keep it from acting as one.
    std::replace(title.begin(), title.end(), '~', '`');
    String item = " ~";
    // Item k stands for files.At(k); k = 2 gives " ~C : ~" and the title.
    item += static_cast<char>(65 + k);
    item += " : ~";
    item += CutMiddleAnsi(title, 50);
    items.push_back(item);
  }
  const int32_t k = CoreSeams.Ui.XltMenu(items) - 1000;
  // The menu numbers its items from 1000, so an answer of 1002 loads file 2. An answer outside the
  // list loads nothing.
  if (k >= 0 && k < files.Count)
    LoadFile(std::string(XltDir().view()) + PStrValue(static_cast<PString>(files.At(k))).str());
}

void TXlatTable::NextFile() {
  // take means that the current file has been passed and the next usable one is to be loaded; with
  // no current name it holds from the start.
  bool take = Name.empty(), loaded = false;
  const bool any = ForEachXltFile(0x21, [&](const LfnSearchRec& Sr) {
    // Tested before the name comparison below, so the current file is not loaded again: with files
    // A, B, C and Name "B", B sets take and C is loaded. Files of 0 or 1 bytes are passed over, as
    // LoadFile needs a whole pair.
    if (take && Sr.Size64 > 1) {
      LoadFile(UpStr(Sr.Name));
      loaded = true;
      return false;
    }
    // As LoadFile keeps it: the name part cut to 8 characters.
    String dir, name, ext;
    LfnFSplit(Sr.Name, dir, name, ext);
    if (CompareStrAnsi(ShortStr<8>(name).view(), Name.view(), true) == 0) take = true;
    return true;
  });
  if (!any) return NoXltFiles();
  // The current file was the last one. Clearing Name, which LoadFile("") leaves alone, lets the
  // next call begin with the first file again. If the current file was not found in the directory,
  // take is still false and nothing changes.
  if (!loaded && take && Loaded) {
    LoadFile("");
    Name.clear();
  }
}

void TXlatTable::UseBuiltin() {
  const TXlatBytes* t = GetBuiltinXlat(CodePage);
  Table = t ? *t : kIdentity;
}

// ---- TCodePageStats ------------------------------------------------------

void TCodePageStats::Scan(std::string_view Data, bool ForEditor) {
  const uint16_t w = UsedCodePages(ForEditor);
  const auto* d = reinterpret_cast<const uint8_t*>(Data.data());
  const std::size_t n = Data.size();
  // Byte-order marks are looked for only in the first block, so the blocks must come in text order
  // from the start.
  const bool first = BlockCount == 0;
  if ((w & 0x04) && n >= 3) {
    if (first && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) Utf8Bom = true;
    if (!ValidUtf8 && !Utf8Bom) {
      int sequences = 0;
      // Utf8SequenceAt may read four bytes, so the last three positions of a block are not tested.
      // The count starts anew with each block: three sequences must be found within a single one,
      // and ASCII between them does not matter.
      for (std::size_t i = 0; i + 4 <= n && sequences < 3;) {
        if (d[i] < 0x80) {
          i = SkipAscii(d, i, n);
          continue;
        }
        const int len = Utf8SequenceAt(d + i);
        if (len == 0) break;
        if (len > 1) ++sequences;
        i += static_cast<std::size_t>(len);
      }
      ValidUtf8 = sequences == 3;
    }
  }
  if (first && n >= 3) {
    if ((w & 0x20) && d[0] == 0xFF && d[1] == 0xFE) Utf16LeBom = true;
    if ((w & 0x10) && d[0] == 0xFE && d[1] == 0xFF) Utf16BeBom = true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (d[i] < 0x80) {
      // SkipAscii returns at least i + 1 here; the 1 taken off is put back by the loop's ++i,
      // which then lands on the next non-ASCII byte.
      i = SkipAscii(d, i, n) - 1;
      continue;
    }
    const uint8_t b = d[i];
    // Bytes 128..191 are not counted. A byte from 240 up counts in both TopCount and TopmostCount.
    if (b >= 224) {
      ++TopCount;
      if (IsVowelWin(b)) ++TopVowels;
      if (b >= 240) ++TopmostCount;
    } else if (b >= 192) {
      ++HighCount;
      if (IsVowelKoi(b)) ++HighVowels;
    }
  }
  ++BlockCount;
}

int32_t TCodePageStats::Guess(bool ForEditor) const {
  const uint16_t w = UsedCodePages(ForEditor);
  // Signs of Unicode come before the letter statistics, and UTF-8 before the UTF-16 marks.
  if (Utf8Bom || ValidUtf8) return kCpUtf8;
  if (Utf16LeBom) return kCpUtf16Le;
  if (Utf16BeBom) return kCpUtf16Be;
  // Kept as doubles so that the limits are not rounded down: with HighCount 9, a fifth is 1.8 and
  // two vowels are needed, where whole-number division would accept one.
  const double high = HighCount, top = TopCount;
  // KOI8-R has its small letters in 192..223 and its capitals in 224..255, so ordinary text has
  // many of the first and few of the second. With HighCount 1000, TopCount must be 2..200 and
  // HighVowels at least 200.
  if ((w & 0x02) && HighCount && HighVowels && TopCount && high / 500 <= top && top <= high / 5 &&
      HighVowels >= high / 5)
    return kCpKoi;
  // In Windows-1251 the ranges are the other way round. With TopCount 1000, HighCount must be
  // 2..200, and TopVowels and TopmostCount at least 200 each.
  if ((w & 0x01) && TopCount && TopVowels && HighCount && top / 500 <= high && high <= top / 5 &&
      TopVowels >= top / 5 && TopmostCount >= top / 5)
    return kCpWin;
  // Reached when neither test decides, for the viewer as well as the editor. The setting has its
  // own numbering: 1 gives kCpWin, whose value is 2.
  switch (EditorCPOptions) {
    case 1: return kCpWin;
    case 2: return kCpKoi;
    case 3: return kCpEditor;
    case 4: return kCpUtf8;
    case 5: return kCpUtf16Be;
    case 6: return kCpUtf16Le;
    default: return kCpDos;
  }
}

}  // namespace qor

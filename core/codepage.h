// Code-page translation: the built-in tables between code page 866,
// Windows-1251 and KOI8-R, the keyboard-layout swap, the case tables of
// the any-code-page search, the user-selectable translation table with
// its .xlt files, and the guess of a text's code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {

// Code page numbers.
enum : int32_t {
  kCpDos = 1,       // code page 866, the program's own
  kCpWin = 2,       // Windows-1251
  kCpKoi = 3,       // KOI8-R
  kCpUtf8 = 4,
  kCpEditor = 5,    // the further form the editor handles
  kCpUtf16Le = 6,
  kCpUtf16Be = 7,
};

// Entry i is the translation of byte i.
using TXlatBytes = std::array<uint8_t, 256>;

// 866 to 1251 and 866 to KOI8-R; both one-to-one, so the inverses are
// exact. Bytes below 128 stay themselves.
extern const TXlatBytes DosToWinTable;
extern const TXlatBytes DosToKoiTable;
extern const TXlatBytes WinToDosTable;
extern const TXlatBytes KoiToDosTable;
// Each character to the one on the same key of the other layout (US and
// Russian); its own inverse.
extern const TXlatBytes KeyLayoutSwapTable;

// The case tables of the case-insensitive search: 0 is UpCaseTable with
// 0 kept 0; k = 1..6 is table 0 carried over into the encoding of
// conversion k (866->1251, 866->KOI8-R, 1251->866, 866->KOI8-R->866 read
// as 1251, KOI8-R->866, 866->1251->866 read as KOI8-R). A pattern
// converted by conversion k is searched with table k.
inline constexpr int kSearchCaseTables = 7;
extern std::array<TXlatBytes, kSearchCaseTables> SearchCaseTables;
// The conversion k of the table above (0: the identity).
const TXlatBytes& SearchConversion(int K);

// Builds SearchCaseTables from the current UpCaseTable. The main program
// calls it once at start, before the configuration is read.
void InitXlatTables();

// Inv[Tbl[i]] := i.
void InvertXlatTable(TXlatBytes& Inv, const TXlatBytes& Tbl);
void FillIdentityXlat(TXlatBytes& Table);
// Pair k of the Len div 2 pairs sets Table[Pairs[2k]] := Pairs[2k+1].
void ApplyXlatPairs(TXlatBytes& Table, std::size_t Len, const void* Pairs);
// Each of the Len bytes of Buf replaced in place.
void XlatBuffer(const TXlatBytes& Table, std::size_t Len, void* Buf);
std::string XlatLongStr(const TXlatBytes& Table, std::string_view S);

std::string XlatDosToWin(std::string_view S);
std::string XlatWinToDos(std::string_view S);
std::string XlatDosToKoi(std::string_view S);
std::string XlatKoiToDos(std::string_view S);
std::string XlatRusToLatKeys(std::string_view S);

// Code page 437 (the names of most ZIP archives) to UTF-8: the Unicode
// character of each byte above 127 (Cp437High), the rest as they are.
extern const std::array<char16_t, 128> Cp437High;
std::string Cp437ToUtf8(std::string_view S);

// WinToDosTable for 2, KoiToDosTable for 3, nullptr otherwise.
const TXlatBytes* GetBuiltinXlat(int32_t CodePage);

// The directory of the .xlt files (ending with '\'): the start-up
// directory's "xlt\". It starts as the executable's directory's; the shell
// sets it at start-up.
String& XltDir();

// A user-selectable translation of text to and from the program's code
// page: a built-in one by CodePage, or a table from an .xlt file.
class TXlatTable : public TBaseObject {
 public:
  static constexpr int32_t TypeNumber = 17572;

  TXlatBytes Table{};
  bool Loaded = false;
  ShortStr<8> Name;
  int32_t CodePage = kCpDos;

  // The identity, no file, code page 1.
  TXlatTable();
  explicit TXlatTable(LoadTag T) : TBaseObject(T) {}

  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Loads an .xlt file: pairs of bytes (From, To) over the identity, from
  // the first 256 bytes. A name without a directory is looked up as
  // XltDir() + name + ".xlt", whatever its extension. A missing, unreadable
  // or too short file, and an empty name, put the built-in translation of
  // CodePage in place.
  void LoadFile(std::string_view FileName);
  // Towards the program's code page (ToDos) or from it. A loaded file
  // translates only towards it.
  std::string XlatStr(std::string_view S, bool ToDos) const;
  // Whether XlatStr in that direction gives the bytes back unchanged.
  bool KeepsBytes(bool ToDos) const;
  // Steps through 1, 2, 3 (2 only with Mask bit 0x01, 3 only with 0x02;
  // Mask 0 always gives 1) and puts that built-in translation in place.
  void NextCodePage(uint32_t Mask);
  // The file dialog over the .xlt files; loads the chosen one.
  void ChooseFile();
  // The menu of the .xlt files; loads the chosen one.
  void Menu();
  // Loads the .xlt file after the current one in directory order; after
  // the last one, the built-in translation again.
  void NextFile();

 private:
  // Table := the built-in translation of CodePage (the identity for 1).
  void UseBuiltin();
};

// Placeholders of the editor's and the viewer's settings, here until those
// subsystems exist (the code-page guess below reads them; the configuration
// binds them). The code-page detection masks of the editor and the viewer
// (configuration UsedCodePages): 0x01 Windows-1251, 0x02 KOI8-R, 0x04
// UTF-8, 0x10 the UTF-16 big-endian mark, 0x20 the little-endian mark.
inline uint16_t EditorUsedCodePages = 3;
inline uint16_t ViewerUsedCodePages = 3;
// The editor's default code-page choice (configuration CPOptions).
inline uint16_t EditorCPOptions = 0;

// Guesses the code page of a text from byte statistics and byte-order
// marks, fed block by block from the start of the text.
class TCodePageStats {
 public:
  uint32_t HighCount = 0;     // bytes 192..223
  uint32_t HighVowels = 0;    // of those, the KOI8-R small vowels
  uint32_t TopCount = 0;      // bytes 224..255
  uint32_t TopVowels = 0;     // of those, the Windows-1251 small vowels
  uint32_t TopmostCount = 0;  // bytes 240..255
  bool Utf8Bom = false;
  bool Utf16LeBom = false;
  bool Utf16BeBom = false;
  bool ValidUtf8 = false;  // three valid multi-byte sequences before an invalid one
  uint32_t BlockCount = 0;

  virtual ~TCodePageStats() = default;

  // ForEditor chooses EditorUsedCodePages, else ViewerUsedCodePages.
  void Scan(std::string_view Data, bool ForEditor);
  int32_t Guess(bool ForEditor) const;
};

}  // namespace qor

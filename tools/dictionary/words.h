// The word dictionary's data: the four language alphabets and the
// collation they define, the sorted word collection and the dictionary
// file ("*.DIC") with its prefix-compressed entries.
//
// The file, all integers little-endian: "SLO" and the language letter,
// then the sorted collection as it stores itself (Count, Limit, Delta, the
// entries, the duplicates flag). An entry is the number of leading
// characters the word shares with the word before it in the file, the
// number of characters that follow, and those characters as their
// collation codes.
//
// The Polish and German letters that code page 866 does not hold stay in
// the alphabets as the bytes of their own code pages (852 and 437), so
// every other character keeps the code that existing files give it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"

namespace qor {
class TStream;
}

namespace qor::tools {

// The languages, numbered as the language dialog lists them.
enum class TDictLanguage : uint8_t { English = 0, Polish = 1, Russian = 2, German = 3 };

// 'E', 'P', 'R', 'G'.
char LanguageLetter(TDictLanguage Language);
// False for any other letter.
bool LanguageOfLetter(char Letter, TDictLanguage& Language);
// The language's letters in their order, then the common tail (the digits,
// '_', '-', the blank and the other ASCII signs).
std::string Alphabet(TDictLanguage Language);

// The collation of the open dictionary's language: character to code and
// code to character.
inline uint8_t CollationOrder[256] = {};
inline uint8_t CollationInverse[256] = {};

// The alphabet's characters get the codes 0, 1, ... in their order (one
// listed twice keeps its later code); every other character from 0 to 254
// the codes from length + 1 on, in ascending order; 255 keeps 255 unless
// listed. So 254 and 255 share code 255, which decodes to 255.
void SetAlphabet(std::string_view Alphabet);
void EncodeWord(String& S);
void DecodeWord(String& S);
int32_t CommonPrefixLen(std::string_view A, std::string_view B);
// A word the file can give back: 1 to 255 characters, none of them
// character 254 (which would come back as 255).
bool StorableWord(std::string_view Word);

// The words carried from one entry to the next while a collection is read
// or written.
struct TWordBuffers {
  String LastRead;
  String LastWritten;
};
inline TWordBuffers WordBuffers;
void ResetWordBuffers();

// Sorted heap strings without repeats, compared by their collation codes
// (a word before every longer word it begins); read and written as the
// file's entries.
class TWordCollection : public TStringCollection {
 public:
  using TStringCollection::TStringCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  // An entry whose prefix is longer than the word before it, or whose word
  // would be longer than 255 characters, is a read error.
  void* GetItem(TStream& S) override;
  void PutItem(TStream& S, void* Item) override;

  PString WordAt(int32_t Index) { return static_cast<PString>(At(Index)); }
  // The index of Word, -1 when the collection does not hold it.
  int32_t Find(std::string_view Word);
};

// The four bytes that begin a dictionary file.
using TDictHeader = ShortStr<4>;
// "SLO" and the language's letter.
TDictHeader DictHeader(TDictLanguage Language);
bool HasSignature(const TDictHeader& Header);

// Why a dictionary file gives no words.
enum class TDictReadResult : uint8_t {
  Ok,
  CannotOpen,
  NotDictionary,  // no "SLO" signature, or no language letter
  Damaged,        // entries the file cannot hold or that make no words
};

// The header at the start of S; false when the file is shorter.
bool ReadDictHeader(TStream& S, TDictHeader& Header);
// The collection after the header, with the collation that is set: nil
// when the entries are damaged (a count the rest cannot hold, a bad entry,
// the file ending early). Nothing is allocated for the stored Limit; words
// out of order or repeated (a foreign or damaged file) are put in order
// and the repeats dropped.
TWordCollection* ReadWords(TStream& S);
// Opens the file Name (read shared through a 4096-byte buffer): checks the
// header, sets the collation of its language, reads the words. Words is
// nil unless the result is Ok.
TDictReadResult ReadDictionaryFile(std::string_view Name, TDictHeader& Header, TWordCollection*& Words);
// An empty dictionary of Language (its collation set), its header in
// Header.
TWordCollection* NewDictionary(TDictLanguage Language, TDictHeader& Header);
// The file's bytes for Header and Words.
std::string DictionaryBytes(const TDictHeader& Header, TWordCollection& Words);
// Writes Words as the file Name: into memory first, then through a new file
// beside it with the old file's permission bits (a read-only file becomes
// writable), synced and renamed over it. False, with IoError set and the
// old file as it was, when a step fails.
bool WriteDictionaryFile(std::string_view Name, const TDictHeader& Header, TWordCollection& Words);

}  // namespace qor::tools

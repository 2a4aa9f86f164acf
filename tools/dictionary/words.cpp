#include "tools/dictionary/words.h"

#include <algorithm>
#include <vector>

#include "core/fileapi.h"
#include "core/streams.h"
#include "platform/oserror.h"

namespace qor::tools {

namespace {

// The letters of each language, lower case then upper case (Russian: then
// the Latin ones).
constexpr std::string_view kEnglishLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// a ą b c ć d e ę f g h i j k l ł m n ń o ó p q r s ś t u v w x y z ź ż, then
// upper case; the national letters in code page 852.
constexpr std::string_view kPolishLetters =
    "a\xA5" "bc\x86" "de\xA9" "fghijkl\x88" "mn\xE4" "o\xA2" "pqrs\x98" "tuvwxyz\xAB\xBE"
    "A\xA4" "BC\x8F" "DE\xA8" "FGHIJKL\x9D" "MN\xE3" "O\xE0" "PQRS\x97" "TUVWXYZ\x8D\xBD";
// а .. я with ё after е, then А .. Я with Ё, then the Latin letters.
constexpr std::string_view kRussianLetters =
    "\xA0\xA1\xA2\xA3\xA4\xA5\xF1\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\x80\x81\x82\x83\x84\x85\xF0\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// a ä b c d e è f ... o ö p q r s ß t u ü v ... z, then A Ä B C D E É F ...
// O Ö ... U Ü ... Z; the national letters in code page 437.
constexpr std::string_view kGermanLetters =
    "a\x84" "bcde\x8A" "fghijklmno\x94" "pqrs\xE1" "tu\x81" "vwxyz"
    "A\x8E" "BCDE\x90" "FGHIJKLMNO\x99" "PQRSTU\x9A" "VWXYZ";

// The characters after every alphabet's letters.
std::string CommonTail() {
  std::string t = "0123456789_- ";
  for (int c = 0x21; c <= 0x2C; ++c) t += static_cast<char>(c);
  t += "./";
  for (int c = 0x3A; c <= 0x40; ++c) t += static_cast<char>(c);
  for (int c = 0x5B; c <= 0x5E; ++c) t += static_cast<char>(c);
  t += '`';
  for (int c = 0x7B; c <= 0x7F; ++c) t += static_cast<char>(c);
  return t;
}

constexpr uint8_t kUnstorable = 254;  // decodes as 255
constexpr uint32_t kReadBuffer = 4096;
constexpr int32_t kNewLimit = 96, kNewDelta = 64;
// Count, Limit and Delta, and the duplicates flag at the end.
constexpr int64_t kCollectionFrame = 13;
// The least an entry takes: its two lengths.
constexpr int64_t kLeastEntry = 2;

uint8_t Code(char C) { return CollationOrder[static_cast<uint8_t>(C)]; }

int32_t CompareWords(std::string_view A, std::string_view B) {
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t d = int32_t{Code(A[i])} - int32_t{Code(B[i])};
    if (d) return d;
  }
  return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

}  // namespace

char LanguageLetter(TDictLanguage Language) {
  switch (Language) {
    case TDictLanguage::Polish:
      return 'P';
    case TDictLanguage::Russian:
      return 'R';
    case TDictLanguage::German:
      return 'G';
    case TDictLanguage::English:
      break;
  }
  return 'E';
}

bool LanguageOfLetter(char Letter, TDictLanguage& Language) {
  for (TDictLanguage l : {TDictLanguage::English, TDictLanguage::Polish, TDictLanguage::Russian, TDictLanguage::German})
    if (LanguageLetter(l) == Letter) {
      Language = l;
      return true;
    }
  return false;
}

std::string Alphabet(TDictLanguage Language) {
  std::string_view letters = kEnglishLetters;
  if (Language == TDictLanguage::Polish) letters = kPolishLetters;
  else if (Language == TDictLanguage::Russian) letters = kRussianLetters;
  else if (Language == TDictLanguage::German) letters = kGermanLetters;
  return std::string(letters) + CommonTail();
}

void SetAlphabet(std::string_view Alphabet) {
  std::fill(std::begin(CollationOrder), std::end(CollationOrder), 255);
  std::fill(std::begin(CollationInverse), std::end(CollationInverse), 0);
  std::vector<bool> listed(256, false);
  for (std::size_t i = 0; i < Alphabet.size() && i < 255; ++i) {
    const auto c = static_cast<uint8_t>(Alphabet[i]);
    CollationOrder[c] = static_cast<uint8_t>(i);
    listed[c] = true;
  }
  int32_t counter = static_cast<int32_t>(Alphabet.size()) + 1;
  for (int32_t c = 0; c <= 254; ++c)
    if (!listed[static_cast<std::size_t>(c)] && CollationOrder[c] == 255)
      CollationOrder[c] = static_cast<uint8_t>(std::min(counter++, 255));
  for (int32_t c = 0; c <= 255; ++c) CollationInverse[CollationOrder[c]] = static_cast<uint8_t>(c);
}

void EncodeWord(String& S) {
  for (char& c : S) c = static_cast<char>(CollationOrder[static_cast<uint8_t>(c)]);
}

void DecodeWord(String& S) {
  for (char& c : S) c = static_cast<char>(CollationInverse[static_cast<uint8_t>(c)]);
}

int32_t CommonPrefixLen(std::string_view A, std::string_view B) {
  const std::size_t n = std::min(A.size(), B.size());
  std::size_t i = 0;
  while (i < n && A[i] == B[i]) ++i;
  return static_cast<int32_t>(i);
}

bool StorableWord(std::string_view Word) {
  return !Word.empty() && Word.size() <= 255 && Word.find(static_cast<char>(kUnstorable)) == std::string_view::npos;
}

void ResetWordBuffers() { WordBuffers = TWordBuffers(); }

// ---------------------------------------------------------------- the collection

int32_t TWordCollection::Compare(void* Key1, void* Key2) {
  return CompareWords(PStrView(static_cast<PString>(Key1)), PStrView(static_cast<PString>(Key2)));
}

void* TWordCollection::GetItem(TStream& S) {
  const uint8_t prefix = S.ReadNum<uint8_t>();
  const uint8_t suffixLen = S.ReadNum<uint8_t>();
  String& last = WordBuffers.LastRead;
  if (S.Status != stOk) return nullptr;
  if (prefix > last.size() || prefix + suffixLen > 255) {
    S.Error(stReadError, 0);
    return nullptr;
  }
  String suffix;
  suffix.resize(suffixLen);
  S.Read(suffix.data(), suffixLen);
  if (S.Status != stOk) return nullptr;
  DecodeWord(suffix);
  last.resize(prefix);
  last += suffix.view();
  return NewStr(last.view());
}

void TWordCollection::PutItem(TStream& S, void* Item) {
  const std::string_view word = PStrView(static_cast<PString>(Item));
  String& last = WordBuffers.LastWritten;
  const int32_t prefix = CommonPrefixLen(last.view(), word);
  String suffix(word.substr(static_cast<std::size_t>(prefix)));
  last = word;
  S.WriteNum(static_cast<uint8_t>(prefix));
  S.WriteNum(static_cast<uint8_t>(suffix.size()));
  EncodeWord(suffix);
  S.Write(suffix.data(), suffix.size());
}

int32_t TWordCollection::Find(std::string_view Word) {
  HeapStr* key = NewStr(Word);
  int32_t index = 0;
  const bool found = key && Search(key, index);
  DisposeStr(key);
  return found ? index : -1;
}

// ---------------------------------------------------------------- the file

TDictHeader DictHeader(TDictLanguage Language) { return TDictHeader(std::string("SLO") + LanguageLetter(Language)); }

bool HasSignature(const TDictHeader& Header) { return Header.view().substr(0, 3) == "SLO"; }

bool ReadDictHeader(TStream& S, TDictHeader& Header) {
  char bytes[4] = {};
  S.Read(bytes, sizeof bytes);
  Header = std::string_view(bytes, sizeof bytes);
  return S.Status == stOk;
}

TWordCollection* ReadWords(TStream& S) {
  // The count is checked against what the rest of the file can hold
  // before anything is read for it.
  const int64_t rest = S.GetSize() - S.GetPos();
  int32_t count = 0;
  S.Peek(&count, sizeof count);
  if (S.Status != stOk || count < 0 || int64_t{count} * kLeastEntry > rest - kCollectionFrame) return nullptr;
  auto* words = new TWordCollection(0, kNewDelta);
  ResetWordBuffers();
  words->Load(S);
  ResetWordBuffers();
  if (S.Status != stOk) {
    FreeObject(words);
    return nullptr;
  }
  words->Pack();
  words->Duplicates = 0;
  if (words->Delta < 1) words->Delta = kNewDelta;
  // A foreign or damaged file may hold its words out of order or twice.
  void** items = words->Items;
  bool ordered = true;
  for (int32_t i = 1; i < words->Count && ordered; ++i) ordered = words->Compare(items[i - 1], items[i]) < 0;
  if (!ordered) {
    std::sort(items, items + words->Count, [words](void* A, void* B) { return words->Compare(A, B) < 0; });
    int32_t kept = 0;
    for (int32_t i = 0; i < words->Count; ++i) {
      if (kept > 0 && words->Compare(items[kept - 1], items[i]) == 0) words->FreeItem(items[i]);
      else items[kept++] = items[i];
    }
    for (int32_t i = kept; i < words->Count; ++i) items[i] = nullptr;
    words->Pack();
  }
  return words;
}

TDictReadResult ReadDictionaryFile(std::string_view Name, TDictHeader& Header, TWordCollection*& Words) {
  Words = nullptr;
  Local<TBufFileStream> s(Name, stOpenReadShared, kReadBuffer);
  if (s.Status != stOk) return TDictReadResult::CannotOpen;
  TDictLanguage language{};
  if (!ReadDictHeader(s, Header) || !HasSignature(Header) || !LanguageOfLetter(Header[3], language))
    return TDictReadResult::NotDictionary;
  SetAlphabet(Alphabet(language));
  Words = ReadWords(s);
  return Words ? TDictReadResult::Ok : TDictReadResult::Damaged;
}

TWordCollection* NewDictionary(TDictLanguage Language, TDictHeader& Header) {
  Header = DictHeader(Language);
  SetAlphabet(Alphabet(Language));
  return new TWordCollection(kNewLimit, kNewDelta);
}

std::string DictionaryBytes(const TDictHeader& Header, TWordCollection& Words) {
  Local<TMemoryStream> s;
  s.Write(Header.data(), Header.size());
  ResetWordBuffers();
  Words.Store(s);
  ResetWordBuffers();
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  return s.Status == stOk ? bytes : std::string();
}

bool WriteDictionaryFile(std::string_view Name, const TDictHeader& Header, TWordCollection& Words) {
  const std::string bytes = DictionaryBytes(Header, Words);
  if (bytes.empty()) {
    IoError = os::ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  return ReplaceFileContents(Name, bytes, true);
}

}  // namespace qor::tools

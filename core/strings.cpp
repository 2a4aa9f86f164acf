#include "core/strings.h"

#include <algorithm>
#include <cstring>

namespace qor {
namespace {

struct CaseTables {
  TCaseTable Up;
  TCaseTable Lo;
};

constexpr CaseTables BuiltInCaseTables() {
  CaseTables t{};
  for (int c = 0; c < 256; ++c) t.Up[c] = t.Lo[c] = static_cast<uint8_t>(c);
  auto pair = [&t](int Lower, int Upper) {
    t.Up[Lower] = static_cast<uint8_t>(Upper);
    t.Lo[Upper] = static_cast<uint8_t>(Lower);
  };
  for (int i = 0; i < 26; ++i) pair('a' + i, 'A' + i);
  for (int i = 0; i < 16; ++i) pair(0xA0 + i, 0x80 + i);
  for (int i = 0; i < 16; ++i) pair(0xE0 + i, 0x90 + i);
  pair(0xF1, 0xF0);
  return t;
}

constexpr CaseTables kBuiltIn = BuiltInCaseTables();

constexpr TNationalCaseTable DefaultUpCaseTbl() {
  TNationalCaseTable t{};
  for (int i = 0; i < 128; ++i) t[i] = static_cast<uint8_t>(0x80 + i);
  for (int i = 0; i < 16; ++i) {
    t[0xA0 - 0x80 + i] = static_cast<uint8_t>(0x80 + i);
    t[0xE0 - 0x80 + i] = static_cast<uint8_t>(0x90 + i);
  }
  return t;
}

}  // namespace

constinit TCharSet WordDelimiters = DefaultWordDelimiters();

// Constant-initialised, so the tables are right before any other
// initialisation of the program runs.
constinit TCaseTable UpCaseTable = kBuiltIn.Up;
constinit TCaseTable LoCaseTable = kBuiltIn.Lo;
constinit TNationalCaseTable UpCaseTbl = DefaultUpCaseTbl();

void ResetCaseTables() {
  UpCaseTable = kBuiltIn.Up;
  LoCaseTable = kBuiltIn.Lo;
  UpCaseTbl = DefaultUpCaseTbl();
}

// A character whose upper case is an ASCII letter (code page 437's
// accented small letters) is its own lower case.
void BuildCaseTables() {
  for (int c = 0x80; c < 256; ++c) {
    UpCaseTable[c] = UpCaseTbl[c - 0x80];
    LoCaseTable[c] = static_cast<uint8_t>(c);
  }
  for (int c = 0x80; c < 256; ++c) {
    const uint8_t u = UpCaseTbl[c - 0x80];
    if (u != c && u >= 0x80) {
      LoCaseTable[u] = static_cast<uint8_t>(c);
      LoCaseTable[c] = static_cast<uint8_t>(c);
    }
  }
}

char ToggleCaseChar(char C) { return LoCaseChar(C) == C ? UpCaseChar(C) : LoCaseChar(C); }

void UpCaseBuf(void* Buf, std::size_t Len) {
  auto* p = static_cast<uint8_t*>(Buf);
  for (std::size_t i = 0; i < Len; ++i) p[i] = UpCaseTable[p[i]];
}

void LoCaseBuf(void* Buf, std::size_t Len) {
  auto* p = static_cast<uint8_t*>(Buf);
  for (std::size_t i = 0; i < Len; ++i) p[i] = LoCaseTable[p[i]];
}

void UpCaseAnsiVar(std::string& S) { UpCaseBuf(S.data(), S.size()); }
void LoCaseAnsiVar(std::string& S) { LoCaseBuf(S.data(), S.size()); }

String UpStr(std::string_view S) {
  String r(S);
  UpCaseStrVar(r);
  return r;
}

String LoStr(std::string_view S) {
  String r(S);
  LoCaseStrVar(r);
  return r;
}

std::string UpStrAnsi(std::string_view S) {
  std::string r(S);
  UpCaseAnsiVar(r);
  return r;
}

std::string LoStrAnsi(std::string_view S) {
  std::string r(S);
  LoCaseAnsiVar(r);
  return r;
}

String UpCaseLatin(std::string_view S) {
  String r(S);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return r;
}

std::string UpCaseCyrAnsi(std::string_view S) {
  std::string r(S);
  for (char& ch : r) {
    const auto c = static_cast<uint8_t>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xA0 && c <= 0xAF))
      ch = static_cast<char>(c - 0x20);
    else if (c >= 0xE0 && c <= 0xEF)
      ch = static_cast<char>(c - 0x50);
  }
  return r;
}

std::string ToggleCaseAnsi(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = ToggleCaseChar(c);
  return r;
}

std::string CapitalizeWordsAnsi(std::string_view S) {
  std::string r = LoStrAnsi(S);
  auto isLetter = [](char ch) {
    const auto c = static_cast<uint8_t>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
  };
  for (std::size_t i = 0; i < r.size(); ++i)
    if (i == 0 || (isLetter(r[i]) && !isLetter(r[i - 1]))) r[i] = UpCaseChar(r[i]);
  return r;
}

bool IsMixedCase(std::string_view S) {
  bool notUpper = false, notLower = false;
  for (char c : S) {
    notUpper |= UpCaseChar(c) != c;
    notLower |= LoCaseChar(c) != c;
  }
  return notUpper && notLower;
}

int32_t CompareStrAnsi(std::string_view S1, std::string_view S2, bool IgnoreCase) {
  const std::size_t n = std::min(S1.size(), S2.size());
  for (std::size_t i = 0; i < n; ++i) {
    int a = static_cast<uint8_t>(S1[i]), b = static_cast<uint8_t>(S2[i]);
    if (IgnoreCase) {
      a = UpCaseTable[a];
      b = UpCaseTable[b];
    }
    if (a != b) return a - b;
  }
  return static_cast<int32_t>(S1.size()) - static_cast<int32_t>(S2.size());
}

bool CompareMem(const void* A, const void* B, std::size_t Len) { return Len == 0 || std::memcmp(A, B, Len) == 0; }

}  // namespace qor

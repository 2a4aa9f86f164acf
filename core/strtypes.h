// The three string kinds of the program.
//
// - ShortStr<N>: a length byte and up to N characters, stored in place
//   (N = 255 for String). Operations that would exceed N characters cut the
//   result, as the program expects. Trivially copyable, so it can sit in
//   packed records and dialog data records byte for byte.
// - PString: a heap string, a pointer to a length byte and exactly that
//   many characters; nullptr is the empty string (NewStr, DisposeStr,
//   PStrValue).
// - Long strings are std::string.
//
// Every string holds code page 866 bytes. C++ indexing is 0-based; routines
// that answer a position keep the program's 1-based numbering (0 = none).
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qor {

template <std::size_t N>
struct ShortStr {
  static_assert(N >= 1 && N <= 255, "a short string holds at most 255 characters");
  static constexpr std::size_t kMax = N;

  uint8_t Len = 0;
  char Ch[N] = {};

  constexpr ShortStr() = default;
  constexpr ShortStr(std::string_view S) { assign(S); }  // NOLINT: implicit on purpose
  constexpr ShortStr(const char* S) { assign(std::string_view(S)); }  // NOLINT
  ShortStr(const std::string& S) { assign(std::string_view(S)); }  // NOLINT
  template <std::size_t M>
  constexpr ShortStr(const ShortStr<M>& S) { assign(S.view()); }  // NOLINT
  ShortStr(std::size_t Count, char C) { assign(Count, C); }

  constexpr std::size_t size() const { return Len; }
  constexpr std::size_t length() const { return Len; }
  constexpr bool empty() const { return Len == 0; }
  static constexpr std::size_t capacity() { return N; }
  constexpr char* data() { return Ch; }
  constexpr const char* data() const { return Ch; }
  constexpr char* begin() { return Ch; }
  constexpr char* end() { return Ch + Len; }
  constexpr const char* begin() const { return Ch; }
  constexpr const char* end() const { return Ch + Len; }
  constexpr char& operator[](std::size_t I) { return Ch[I]; }
  constexpr const char& operator[](std::size_t I) const { return Ch[I]; }
  char& back() { return Ch[Len - 1]; }
  char back() const { return Ch[Len - 1]; }

  constexpr std::string_view view() const { return std::string_view(Ch, Len); }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(Ch, Len); }

  constexpr ShortStr& assign(std::string_view S) {
    const std::size_t n = std::min(S.size(), N);
    for (std::size_t i = 0; i < n; ++i) Ch[i] = S[i];
    Len = static_cast<uint8_t>(n);
    return *this;
  }
  ShortStr& assign(std::size_t Count, char C) {
    const std::size_t n = std::min(Count, N);
    std::memset(Ch, static_cast<unsigned char>(C), n);
    Len = static_cast<uint8_t>(n);
    return *this;
  }
  void clear() { Len = 0; }
  // Sets the length; new characters are C. Cut at N.
  void resize(std::size_t Count, char C = ' ') {
    const std::size_t n = std::min(Count, N);
    if (n > Len) std::memset(Ch + Len, static_cast<unsigned char>(C), n - Len);
    Len = static_cast<uint8_t>(n);
  }
  // Appends what fits.
  ShortStr& append(std::string_view S) {
    const std::size_t n = std::min(S.size(), N - Len);
    std::memcpy(Ch + Len, S.data(), n);
    Len = static_cast<uint8_t>(Len + n);
    return *this;
  }
  ShortStr& append(std::size_t Count, char C) {
    const std::size_t n = std::min(Count, N - Len);
    std::memset(Ch + Len, static_cast<unsigned char>(C), n);
    Len = static_cast<uint8_t>(Len + n);
    return *this;
  }
  void push_back(char C) {
    if (Len < N) Ch[Len++] = C;
  }
  void pop_back() {
    if (Len > 0) --Len;
  }
  ShortStr& operator+=(std::string_view S) { return append(S); }
  ShortStr& operator+=(char C) {
    push_back(C);
    return *this;
  }
  // The part from Pos (0-based) of at most Count characters.
  ShortStr substr(std::size_t Pos, std::size_t Count = N) const {
    if (Pos >= Len) return ShortStr();
    return ShortStr(view().substr(Pos, Count));
  }
  // Removes Count characters from Pos (0-based).
  ShortStr& erase(std::size_t Pos, std::size_t Count = N) {
    if (Pos >= Len) return *this;
    const std::size_t n = std::min<std::size_t>(Count, Len - Pos);
    std::memmove(Ch + Pos, Ch + Pos + n, Len - Pos - n);
    Len = static_cast<uint8_t>(Len - n);
    return *this;
  }
  // Inserts S before Pos (0-based; past the end appends); the tail is cut at N.
  ShortStr& insert(std::size_t Pos, std::string_view S) {
    if (Pos > Len) Pos = Len;
    std::string t(view().substr(0, Pos));
    t.append(S);
    t.append(view().substr(Pos));
    return assign(t);
  }

  template <std::size_t M>
  friend constexpr bool operator==(const ShortStr& A, const ShortStr<M>& B) {
    return A.view() == B.view();
  }
  friend constexpr bool operator==(const ShortStr& A, std::string_view B) { return A.view() == B; }
  friend constexpr bool operator==(const ShortStr& A, const char* B) { return A.view() == std::string_view(B); }
  friend constexpr auto operator<=>(const ShortStr& A, const ShortStr& B) {
    return std::lexicographical_compare_three_way(
        A.begin(), A.end(), B.begin(), B.end(),
        [](char X, char Y) { return static_cast<uint8_t>(X) <=> static_cast<uint8_t>(Y); });
  }
  // Concatenation, cut at N.
  template <std::size_t M>
  friend ShortStr operator+(const ShortStr& A, const ShortStr<M>& B) {
    return A + B.view();
  }
  friend ShortStr operator+(const ShortStr& A, std::string_view B) {
    ShortStr r(A);
    r.append(B);
    return r;
  }
  friend ShortStr operator+(const ShortStr& A, const char* B) { return A + std::string_view(B); }
  friend ShortStr operator+(const ShortStr& A, char B) {
    ShortStr r(A);
    r.push_back(B);
    return r;
  }
  friend ShortStr operator+(std::string_view A, const ShortStr& B) {
    ShortStr r(A);
    r.append(B.view());
    return r;
  }
  friend ShortStr operator+(const char* A, const ShortStr& B) { return std::string_view(A) + B; }
  friend ShortStr operator+(char A, const ShortStr& B) {
    ShortStr r(std::string_view(&A, 1));
    r.append(B.view());
    return r;
  }
};

using String = ShortStr<255>;
static_assert(sizeof(String) == 256);
static_assert(alignof(String) == 1);

// A heap string: the length byte followed by exactly that many characters.
// Never constructed directly; NewStr allocates it, DisposeStr frees it.
struct HeapStr {
  uint8_t Len;
  HeapStr() = delete;
  const char* data() const { return reinterpret_cast<const char*>(this) + 1; }
  char* data() { return reinterpret_cast<char*>(this) + 1; }
  std::size_t size() const { return Len; }
  std::string_view view() const { return std::string_view(data(), Len); }
};
using PString = HeapStr*;

// A new heap string holding S (cut at 255); nullptr when S is empty.
PString NewStr(std::string_view S);
// The same, but an empty S also gets a block of its own (never nullptr).
PString NewStrKeepEmpty(std::string_view S);
// Frees P (nullptr is fine).
void DisposeStr(PString P);
// The text of P; "" for nullptr.
String PStrValue(const HeapStr* P);
// The text of P as a view; "" for nullptr. Valid while P lives.
inline std::string_view PStrView(const HeapStr* P) { return P ? P->view() : std::string_view(); }
// P := S without its trailing blanks: a new string when P is nullptr,
// overwritten in place when the length is the same, otherwise replaced;
// an empty text leaves P nullptr.
void SetPStr(std::string_view S, PString& P);

// A heap long string: a cell holding one long string. Every empty one is
// the one shared empty cell, which is never freed.
using PAnsiStr = std::string*;
PAnsiStr NewAnsiStr(std::string_view S);
// Frees P unless it is nullptr or the shared empty cell.
void DisposeAnsiStr(PAnsiStr P);
// The text of P; "" for nullptr.
inline std::string PAnsiStrValue(const std::string* P) { return P ? *P : std::string(); }

}  // namespace qor

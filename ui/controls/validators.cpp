/*
 * Tests the text an input line holds and converts it to and from a record field. Valid asks the
 * virtual IsValid and calls Error only on a refusal; the filter class answers by set membership,
 * and the range class adds a numeric test through StrToInt32. Each Load and Store calls its base
 * class first, so the options come before the 32 bytes of the character set and those before the
 * two bounds, and both directions must keep that order.
 */
#include "ui/controls/validators.h"

#include <cstring>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/runerror.h"
#include "core/streams.h"

namespace qor {

namespace {

constexpr std::string_view kInvalidCharacter = "Invalid character in input";
constexpr std::string_view kNotInRange = "Value not in the range %d to %d";

}  // namespace

bool StrToInt32(std::string_view S, int32_t& Value) {
  std::size_t i = 0;
  while (i < S.size() && IsBlank(S[i])) ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  // Blanks alone or a sign alone end here; trailing blanks fail in the digit loop.
  if (i == S.size()) return false;
  int64_t v = 0;
  for (; i < S.size(); ++i) {
    if (S[i] < '0' || S[i] > '9') return false;
    v = v * 10 + (S[i] - '0');
    // Tested after each digit, so v cannot overflow its 64 bits. The one extra value lets
    // "-2147483648" through; without the minus, 2147483648 fails at the test after the loop.
    if (v > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

// ---------------------------------------------------------------- TValidator

void TValidator::Load(TStream& S) {
  TBaseObject::Load(S);
  Options = S.ReadNum<uint32_t>();
  Status = 0;
}

void TValidator::Store(TStream& S) {
  TBaseObject::Store(S);
  S.WriteNum(Options);
}

void TValidator::Error() { Abstract(); }
bool TValidator::IsValidInput(String&, bool) { Abstract(); }
bool TValidator::IsValid(std::string_view) { Abstract(); }
uint32_t TValidator::Transfer(String&, void*, TTransfer) { return 0; }

bool TValidator::Valid(std::string_view S) {
  if (IsValid(S)) return true;
  Error();
  return false;
}

// ---------------------------------------------------------------- TFilterValidator

TFilterValidator::TFilterValidator(const TCharSet& AValidChars) : ValidChars(AValidChars) {}

void TFilterValidator::Load(TStream& S) {
  TValidator::Load(S);
  // Bit n of byte n div 8 is character n.
  uint8_t bytes[32];
  S.Read(bytes, sizeof bytes);
  // Add only puts characters in, so the set must start empty.
  ValidChars = TCharSet();
  for (unsigned c = 0; c < 256; ++c)
    if (bytes[c / 8] & (1u << (c % 8))) ValidChars.Add(static_cast<uint8_t>(c));
}

void TFilterValidator::Store(TStream& S) {
  TValidator::Store(S);
  uint8_t bytes[32] = {};
  // The minus sign is 45, which makes it bit 5 of byte 5.
  for (unsigned c = 0; c < 256; ++c)
    if (ValidChars.Has(static_cast<uint8_t>(c))) bytes[c / 8] = static_cast<uint8_t>(bytes[c / 8] | (1u << (c % 8)));
  S.Write(bytes, sizeof bytes);
}

// An empty text passes, so a filter accepts it; a range refuses it because StrToInt32 finds no
// digit.
bool TFilterValidator::AllValid(std::string_view S) const {
  for (char c : S)
    if (!ValidChars.Has(c)) return false;
  return true;
}

void TFilterValidator::Error() { ShowMessageBox(kInvalidCharacter, {}, kErrorOK); }
bool TFilterValidator::IsValidInput(String& S, bool) { return AllValid(S); }
bool TFilterValidator::IsValid(std::string_view S) { return AllValid(S); }

// ---------------------------------------------------------------- TRangeValidator

namespace {
TCharSet RangeChars(int32_t Min) {
  TCharSet s{'+', '-'};
  s.AddRange('0', '9');
  // With Min 0 a minus cannot even be typed; a plus still can.
  if (Min >= 0) s.Remove('-');
  return s;
}
}  // namespace

TRangeValidator::TRangeValidator(int32_t AMin, int32_t AMax)
    : TFilterValidator(RangeChars(AMin)), Min(AMin), Max(AMax) {}

void TRangeValidator::Load(TStream& S) {
  TFilterValidator::Load(S);
  Min = S.ReadNum<int32_t>();
  Max = S.ReadNum<int32_t>();
}

void TRangeValidator::Store(TStream& S) {
  TFilterValidator::Store(S);
  S.WriteNum(Min);
  S.WriteNum(Max);
}

void TRangeValidator::Error() { ShowMessageBox(kNotInRange, {Min, Max}, kErrorOK); }

bool TRangeValidator::IsValid(std::string_view S) {
  int32_t v = 0;
  // AllValid comes first and RangeChars holds no blank, so "  5" is refused although StrToInt32
  // would skip the blanks.
  return AllValid(S) && StrToInt32(S, v) && Min <= v && v <= Max;
}

uint32_t TRangeValidator::Transfer(String& S, void* Buffer, TTransfer Flag) {
  if (!(Options & voTransfer)) return 0;
  if (Flag == TTransfer::GetData) {
    int32_t v = 0;
    // Text that does not convert, such as an empty line, goes into the record as 0.
    if (!StrToInt32(S, v)) v = 0;
    // Copied by bytes because a field inside a record need not be aligned for an integer.
    std::memcpy(Buffer, &v, sizeof v);
  } else if (Flag == TTransfer::SetData) {
    int32_t v = 0;
    std::memcpy(&v, Buffer, sizeof v);
    S = IntToStr(v);
  }
  // A Size request matches neither branch, touches no buffer and just learns the 4 bytes.
  return sizeof(int32_t);
}

}  // namespace qor

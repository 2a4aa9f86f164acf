// Validators: small stream objects an input line owns and asks while the
// user types (is the text still acceptable?), when its dialog ends with a
// command other than cancel (is the whole text acceptable? if not, say
// why), and when the dialog's record is filled or read (a validator may
// convert between the text and a binary field of the record). The filter
// validator allows a set of characters; the range validator a signed
// 32-bit integer between two bounds, exchanged as a 4-byte field.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/objects.h"
#include "core/strings.h"
#include "core/strtypes.h"

namespace qor {

// Option bits of validators.
enum : uint32_t {
  voTransfer = 0x02,  // the validator converts the record's field itself
  voOnAppend = 0x04,  // the final test of an unfinished line asks IsValidInput
};

// What Transfer is asked to do.
enum class TTransfer : uint8_t { Size = 0, SetData = 1, GetData = 2 };

class TValidator : public TBaseObject {
 public:
  int32_t Status = 0;  // not stored
  uint32_t Options = voTransfer;

  TValidator() = default;
  explicit TValidator(LoadTag) : TBaseObject(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Tells the user why the text is refused (a message box).
  virtual void Error();
  // The text so far may still become a valid one; S may be completed.
  virtual bool IsValidInput(String& S, bool NoAutoFill);
  // The whole text is acceptable.
  virtual bool IsValid(std::string_view S);
  // The number of bytes of the record field the validator handles (0: the
  // line copies its text); SetData writes the field at Buffer into S,
  // GetData converts S into it.
  virtual uint32_t Transfer(String& S, void* Buffer, TTransfer Flag);

  // IsValid, with Error shown when it fails.
  bool Valid(std::string_view S);
};

class TFilterValidator : public TValidator {
 public:
  static constexpr int32_t TypeNumber = 81;
  TCharSet ValidChars;

  explicit TFilterValidator(const TCharSet& AValidChars);
  explicit TFilterValidator(LoadTag) : TValidator(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Error() override;
  bool IsValidInput(String& S, bool NoAutoFill) override;
  bool IsValid(std::string_view S) override;

 protected:
  bool AllValid(std::string_view S) const;
};

class TRangeValidator : public TFilterValidator {
 public:
  static constexpr int32_t TypeNumber = 82;
  int32_t Min = 0;
  int32_t Max = 0;

  // The signs and digits; without the minus when AMin is not negative.
  TRangeValidator(int32_t AMin, int32_t AMax);
  explicit TRangeValidator(LoadTag) : TFilterValidator(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Error() override;
  bool IsValid(std::string_view S) override;
  // With voTransfer the field is a 4-byte integer: 4.
  uint32_t Transfer(String& S, void* Buffer, TTransfer Flag) override;
};

// S as a whole as a signed 32-bit integer: leading blanks, one sign and
// decimal digits; false for anything else (an empty text too) and for a
// value beyond 32 bits.
bool StrToInt32(std::string_view S, int32_t& Value);

}  // namespace qor

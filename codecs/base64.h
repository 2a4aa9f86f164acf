// Base64 strings (RFC 4648 alphabet, "=" padding, no line breaks), the
// stored form of password-encrypted lines.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// ((n + 2) div 3) x 4 characters; the missing bytes of a final partial
// group count as zero.
std::string Base64EncodeStr(std::string_view S);
// A length that is not a multiple of 4 gives "" (so does ""). Every
// character outside the alphabet counts as 63; the last group gives 1 byte
// when its third character is "=", 2 when its fourth is, else 3.
std::string Base64DecodeStr(std::string_view S);

}  // namespace qor

// The writer of the three resource file forms, shared by the resource
// compiler and the tests: a dialogs file from stream objects, a language
// or hint file from numbered texts. Files are written unpacked.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "core/strtypes.h"

namespace qor {

class TBaseObject;
class TStream;

// The signature, the count (the number of objects given), the offsets and
// each object through TStream::Put (nil as the number 0). False when the
// stream failed, e.g. on an unregistered type.
bool WriteDialogsFile(TStream& S, std::span<TBaseObject* const> Dialogs);

// A numbered text of a string list.
using TNumberedText = std::pair<uint16_t, String>;

// The signature and one string list (stream type 52) of Texts, sorted by
// number without repeats; the count written is Texts.size(). Blocks hold
// at most kTextsPerBlock consecutive numbers; a new block starts only
// while its 16-bit offset still fits, after that the last block runs on to
// the end, empty texts filling the numbers between. False when the
// stream failed.
inline constexpr int32_t kTextsPerBlock = 16;
bool WriteStringFile(TStream& S, bool IsHint, std::span<const TNumberedText> Texts);

}  // namespace qor

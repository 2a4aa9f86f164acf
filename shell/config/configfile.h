// The configuration file qor.ini: the key table that visits every setting
// with its section, key, type and variable in one fixed order, the reader
// and writer that walk it, and the save with its message window.
//
// Both ReadConfig and WriteConfig leave the INI engine's cache open; the
// caller saves it with IniFlush (SaveConfiguration does).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"

namespace qor {

// How a key's value is kept in the file and in its variable.
enum class TKeyType : uint8_t {
  Flag = 0,      // "1"/"0"; TRUE, YES, FALSE, NO read too
  Text = 1,      // a short text, cut to its capacity
  HeapText = 2,  // a heap string
  Int32 = 3,     // signed decimal
  Int16 = 4,     // the low 16 bits of the variable, unsigned decimal
  Int8 = 5,      // the low 8 bits
  Char = 6,      // one character; empty leaves it
  None = 7,      // converts nothing
};

// A variable the table binds: an integer or byte flag of 1, 2 or 4 bytes,
// a bool, a short text of some capacity, or a heap text. The key's type
// decides how many of an integer's low bytes the file keeps.
class TConfigVar {
 public:
  enum class Kind : uint8_t { Integer, Bool, ShortText, HeapText };

  TConfigVar(uint8_t& V) : Kind_(Kind::Integer), Ptr_(&V), Size_(1) {}     // NOLINT: implicit on purpose
  TConfigVar(uint16_t& V) : Kind_(Kind::Integer), Ptr_(&V), Size_(2) {}    // NOLINT
  TConfigVar(uint32_t& V) : Kind_(Kind::Integer), Ptr_(&V), Size_(4) {}    // NOLINT
  TConfigVar(int32_t& V) : Kind_(Kind::Integer), Ptr_(&V), Size_(4) {}     // NOLINT
  TConfigVar(bool& V) : Kind_(Kind::Bool), Ptr_(&V), Size_(1) {}           // NOLINT
  TConfigVar(PString& V) : Kind_(Kind::HeapText), Ptr_(&V), Size_(255) {}  // NOLINT
  template <std::size_t N>
  TConfigVar(ShortStr<N>& V)  // NOLINT
      : Kind_(Kind::ShortText),
        Ptr_(&V),
        Size_(N),
        GetText_([](const void* P) { return static_cast<const ShortStr<N>*>(P)->view(); }),
        SetText_([](void* P, std::string_view T) { static_cast<ShortStr<N>*>(P)->assign(T); }) {}

  // An integer field of a packed record, reached through its bytes (it
  // may be unaligned): Size is 1, 2 or 4.
  static TConfigVar Packed(void* Field, std::size_t Size) { return TConfigVar(Field, Size); }

  Kind kind() const { return Kind_; }
  // Bytes of an integer, capacity of a text.
  std::size_t size() const { return Size_; }

  // The variable as an unsigned number (integers, flags) and back; Bytes
  // low bytes are written, the rest of a wider variable stays.
  uint32_t Number() const;
  void SetNumber(uint32_t V, std::size_t Bytes) const;
  std::string_view Text() const;
  void SetText(std::string_view T) const;

 private:
  TConfigVar(void* Field, std::size_t Size) : Kind_(Kind::Integer), Ptr_(Field), Size_(Size) {}

  Kind Kind_;
  void* Ptr_;
  std::size_t Size_;
  std::string_view (*GetText_)(const void*) = nullptr;
  void (*SetText_)(void*, std::string_view) = nullptr;
};

// The text form of a variable (the reader's default, the writer's value).
String ConfigValueText(TKeyType Type, const TConfigVar& Var);
// Converts Text back by the type; what does not convert leaves the
// variable as it was.
void SetConfigValue(TKeyType Type, const TConfigVar& Var, std::string_view Text);

using TConfigVisit =
    std::function<void(std::string_view Section, std::string_view Key, TKeyType Type, const TConfigVar& Var)>;

// Calls Visit once per setting, in the file's fixed order; after the UUE
// keys it hands their values to the encoders, at its end it makes the
// size format current.
void IniKeyTable(const TConfigVisit& Visit);

struct TConfigKey {
  std::string Section, Key;
  TKeyType Type;
  friend bool operator==(const TConfigKey&, const TConfigKey&) = default;
};
// Every key of the table, in its order.
std::vector<TConfigKey> ConfigKeyList();

// The home directory + "qor.ini".
String ConfigFileName();
// It is found and is not a directory.
bool ConfigFileExists();

// The reader's and the writer's visit: a missing key clears AllKeysFound.
void ReadConfigKey(std::string_view Section, std::string_view Key, TKeyType Type, const TConfigVar& Var);
void WriteConfigKey(std::string_view Section, std::string_view Key, TKeyType Type, const TConfigVar& Var);

// Reads every setting (a missing key keeps its value), then applies them;
// an old version or a missing key sets ConfigChanged.
void ReadConfig();
// Puts every setting into the cached file at the current version.
void WriteConfig();
// Writes the settings to the file under a message window. A failed save is
// reported (language text 14) and logged, and ConfigChanged stays set, so
// the settings are offered again; answers whether the file was saved.
bool SaveConfiguration();

}  // namespace qor

// File times, extended attributes and volume information.
//
// An extended attribute's value is handled as the raw bytes the file
// system keeps; an ASCII value is the type word 0xFFFD, a 16-bit length and
// the characters. Every routine answers 0 or an OS/2 error number and
// leaves the file as it was when it fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"

namespace qor {

enum : int32_t {
  kEaEmpty = 48,          // the attribute is empty or absent
  kEaNoEnum = 124,        // the file system cannot list attributes
  kEaNotSupported = 282,  // the target keeps no attributes
  kEaNeedEA = 283,        // a must-have attribute was met
};

// The type word of an ASCII attribute value.
inline constexpr uint16_t kEaAscii = 0xFFFD;
inline constexpr char kLongNameEA[] = ".LONGNAME";

// Packed date-times of Name; all three 0 when the query fails.
int32_t GetFileTimes(std::string_view Name, uint32_t& Creation, uint32_t& LastAccess, uint32_t& LastWrite);
// Sets the three stamps, attributes and sizes unchanged; a stamp of 0 is
// left as it is.
int32_t SetFileTimes(std::string_view Name, uint32_t Creation, uint32_t LastAccess, uint32_t LastWrite);

// The file system of Letter's drive ("ext4", "FAT32", ...); empty on failure.
String FsName(char Letter);
// Serial 0 and an empty label on failure.
void GetVolumeInfo(char Letter, uint32_t& Serial, String& Label, String& FsName);

// Appends the names of Path's attributes (heap strings), in the order of
// the file system. Answers the error of the size query.
int32_t EnumEAs(TCollection& List, std::string_view Path);
// The value of attribute EAName of Path. 48 when the file has no
// attributes or this one is empty or absent. Unless Quiet, a failed query
// is reported in an error box.
int32_t ReadEA(bool Quiet, std::string& Data, std::string_view EAName, std::string_view Path);
// Writes the attribute (an empty value removes it), leaving the file's
// read-only attribute and its times as they were.
int32_t WriteEA(std::string_view Data, std::string_view EAName, std::string_view Path);
// The characters of an ASCII value (empty when there is none).
int32_t ReadEAString(bool Quiet, String& Value, std::string_view EAName, std::string_view Path);
int32_t WriteEAString(std::string_view Value, std::string_view EAName, std::string_view Path);

// Copies every attribute of Src to Dst (the copy and move engine); what
// fails is reported in boxes, a target without attributes silently.
void CopyExtAttributes(std::string_view Src, std::string_view Dst);
// Lets the user edit the ".LONGNAME" attribute of Path.
void EditLongName(std::string_view Path);

}  // namespace qor

// Host file names and the program's names for them.
//
// Host names are bytes, normally UTF-8; the program's names are code page
// 866. A host name whose characters all exist in code page 866 and are
// allowed in a name appears as itself. Everything else is written with the
// escape character '¤' (code page 866 byte 0xFD):
//
//   ¤XX         the byte XX (two upper-case hex digits): a byte that is not
//               UTF-8, a character the program does not allow in names
//               (control characters, " * / : < > ? \ |), and a final blank
//               or dot (which the program would drop)
//   ¤{XXXX}     the Unicode character U+XXXX (4 to 6 hex digits) that code
//               page 866 does not have, and '¤' itself (¤{00A4})
//   ¤~XXXXXXXXXXXXXXXX
//               an alias: a name whose escaped form would be longer than
//               100 characters, or any name longer than a path below a
//               drive root can hold (252), keeps its first characters,
//               then ¤~ and a 64-bit hash of the host name, then its
//               extension
//
// Converting a host name and back gives the same bytes, so a name read from
// a listing leads back to exactly that file. A name the program makes up
// itself that is not such a form (say, one with a literal '¤', lower-case
// hex digits, or escapes that would give a '/', a zero byte or a whole "."
// or "..", which no host name holds) is taken character by character.
#pragma once

#include <string>
#include <string_view>

namespace qor::os {

constexpr char kNameEscape = '\xFD';

// One host name component -> the program's name for it.
std::string HostNameToProgram(std::string_view Host);

// One program name component -> host bytes. True when Program is exactly
// what HostNameToProgram gives for Host (a name read from a listing);
// otherwise Host is Program taken character by character.
bool ProgramNameToHost(std::string_view Program, std::string& Host);

// The same for the names of extended attributes: escapes only, no rule for
// a final blank or dot, no aliases; an escape never gives a zero byte.
std::string HostEaNameToProgram(std::string_view Host);
bool ProgramEaNameToHost(std::string_view Program, std::string& Host);

// Name upper-cased by the file system's case rule (Cp866UpCase), its
// escapes left exactly as they are spelt; two names are the same name when
// their folded forms are equal.
std::string FoldName(std::string_view Name);

}  // namespace qor::os

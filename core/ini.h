// INI files, read and written in place.
//
// One file at a time is kept in memory as its list of lines and edited
// there, so comments, keys the program does not know and the order of the
// sections survive a save. Two engines with the same rules and separate
// caches: the short one, whose values are Short strings (the configuration
// and archiver files), and the long one (the highlight groups). Both keep
// every line whole, so a save never shortens a line.
//
// The file format: on loading TABs become blanks and empty lines are
// dropped. A line beginning with '[' is a section header, its name
// compared without regard to case up to its first ']' (a header without
// one never matches). A line beginning with ';' is a comment. Any other
// line is a key line: the key before the first '=', the value after it,
// neither trimmed; keys compare without regard to case. On saving, an
// empty line goes before every header except the file's first line; the
// line end is the one the file had (CR LF when most of its lines ended so,
// else LF, the host's, also for a new file).
//
// The file named in a call replaces its extension by ".ini". A different
// file (by full path) than the cached one closes the cache without saving.
// A file that does not exist counts as empty and a save creates it, unless
// a backup (".$b$") or temporary file (".$t$") of an earlier save is there:
// the file is then taken back from the backup, else from the temporary
// file. A file that exists but could not be read completely, and a
// read-only file, are never replaced (the save fails). A save replaces the
// file in one step, so a save killed part-way leaves the old or the new
// file (docs/files.md).
//
// The word "NILL" as value deletes: Key and Value "NILL" the whole
// section, Value "NILL" the key; Section, Key and Value "NILL" (in any
// case) save the file instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// Value := Default, then the stored value when there is one. Answers the
// value's length when found, -1 when the section exists but not the key,
// -2 when the section (or the file) does not.
int32_t IniGetValue(std::string_view File, std::string_view Section, std::string_view Key, String& Value,
                    std::string_view Default);
// The value as a decimal number, N := Default when it is missing or no
// number; answers N.
int32_t IniGetInt(std::string_view File, std::string_view Section, std::string_view Key, int32_t& N,
                  int32_t Default);
// Sets, inserts or ("NILL") deletes in memory; nothing reaches the disk
// until a save. Answers 0 for a save that succeeded, -1 otherwise.
int32_t IniSetValue(std::string_view File, std::string_view Section, std::string_view Key, std::string_view Value);
void IniSetInt(std::string_view File, std::string_view Section, std::string_view Key, int32_t N);
// Saves a loaded file (a file named without a directory goes to the home
// directory), then closes the cache. False when the save failed.
bool IniFlush();
// Forgets the cached file; unsaved changes are lost.
void IniClose();

// The long engine.
int32_t IniGetValueAnsi(std::string_view File, std::string_view Section, std::string_view Key,
                        std::string& Value, std::string_view Default);
int32_t IniSetValueAnsi(std::string_view File, std::string_view Section, std::string_view Key,
                        std::string_view Value);
bool IniFlushAnsi();

}  // namespace qor

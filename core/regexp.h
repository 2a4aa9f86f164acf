// The regular-expression layer on the 8-bit PCRE2 library: TRegExp owns
// one compiled pattern and the offsets of its last match, and builds
// results from a match with a replacement-template language.
//
// Option words are the program's own (the values below, stored in the
// configuration as RegExInternal and passed by callers); one table
// translates them into PCRE2's. PCRE2 allocates through the program's
// heap; when memory runs out inside it, run-time error 203 is raised after
// the library has returned. Every match runs under match, depth and heap
// limits, so a pattern that would backtrack without end answers "no match"
// in bounded time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/collect.h"
#include "core/objects.h"
#include "core/strtypes.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace qor {

// The program's regular-expression options. Compile options are those of
// kReCompileMask, match options those of kReExecMask.
enum : uint32_t {
  kReCaseless = 0x00000001,
  kReMultiline = 0x00000002,
  kReDotAll = 0x00000004,
  kReExtended = 0x00000008,
  kReAnchored = 0x00000010,
  kReDollarEndOnly = 0x00000020,
  kReExtra = 0x00000040,
  kReNotBol = 0x00000080,
  kReNotEol = 0x00000100,
  kReUngreedy = 0x00000200,
  kReNotEmpty = 0x00000400,
  kReUtf8 = 0x00000800,
  kReNoAutoCapture = 0x00001000,
  kReNoUtf8Check = 0x00002000,
  kReAutoCallout = 0x00004000,
  kRePartial = 0x00008000,
  kReFirstLine = 0x00040000,
  kReDupNames = 0x00080000,
  kReNewlineCr = 0x00100000,
  kReNewlineLf = 0x00200000,
  kReNewlineCrLf = 0x00300000,
  kReNewlineAny = 0x00400000,
  kReNewlineAnyCrLf = 0x00500000,
  kReBsrAnyCrLf = 0x00800000,
  kReBsrUnicode = 0x01000000,
  kReJavaScriptCompat = 0x02000000,
};
inline constexpr uint32_t kReCompileMask = 0x03FC7A7F;
inline constexpr uint32_t kReExecMask = 0x01F0A590;
inline constexpr uint32_t kReNewlineMask = 0x00700000;

// The program-wide options (configuration RegExInternal): they enter every
// compile of NewRegExp and every match. Multi-line, not empty, no UTF-8
// check by default.
inline uint32_t RegExpOptions = kReMultiline | kReNotEmpty | kReNoUtf8Check;

class TRegExp : public TBaseObject {
 public:
  // The groups a match reports, the whole match included.
  static constexpr int32_t kMaxPairs = 30;

  // Pairs captured by the last match (the whole match included), 0, or a
  // negative PCRE2 error code.
  int32_t Count = 0;
  pcre2_real_code_8* Code = nullptr;  // nullptr when compiling failed
  pcre2_real_match_data_8* MatchData = nullptr;
  String Pattern;
  int32_t SubjectLen = 0;
  bool Partial = false;  // the last match ended partial
  bool Failed = true;    // until compiling succeeded
  String ErrorText;
  int32_t ErrorOffset = 0;
  // Match options of this object only (kReNotBol, kReNotEol, ...).
  uint32_t ExecOptions = 0;

  // Compiles Pattern with the compile options among Options.
  TRegExp(std::string_view APattern, uint32_t Options);
  void Done(bool Free) override;

  // Count := 0, then Exec.
  virtual bool Match(std::string_view Subject);
  // One match from the end of the previous one (from 0 when there was
  // none), so repeated calls walk through the subject; after an empty
  // match the next one must not be empty at the same place.
  virtual bool Exec(std::string_view Subject);
  // Count := 0 and one match from Start.
  virtual bool ExecAt(std::string_view Subject, int32_t Start);
  // Group Index of the last match (negative: counted from the last group
  // that took part). Start is -1 for a group that did not take part.
  virtual bool GetGroup(int32_t Index, int32_t& Start, int32_t& Len);
  virtual bool GetMatch(int32_t& Start, int32_t& Len);
  // The text of the group; empty when it has none.
  virtual String GroupText(std::string_view Subject, int32_t Index);
  virtual String MatchText(std::string_view Subject);
  // The template filled from the last match. '$' or '\' followed by &
  // (the match), + (the last group), _ (the subject), a digit (that
  // group), ` (the text before the match), ' (after it), <name> or {name}
  // (a named or numbered group); \k and \g with <name>, {name} or 'name'
  // (\g also with a bare number); (?P=name); \U \L \I \T \F change the
  // case of the reference after them; $? and any (? are dropped; $$ and
  // \\ are one character; anything else is text. The result is cut at 255.
  virtual String Replace(std::string_view Subject, std::string_view Template);
  // The same, whole, however long it grows.
  std::string ReplaceLong(std::string_view Subject, std::string_view Template);
  // The text before and after the whole match.
  virtual String PreMatch(std::string_view Subject);
  virtual String PostMatch(std::string_view Subject);
  virtual String ErrorMessage();

 private:
  bool Run(std::string_view Subject, std::size_t Start, uint32_t ExtraOptions);
  // The group of a name in a template: a named group, else a whole
  // number (negative: counted from the last group).
  std::optional<int32_t> GroupOfName(std::string_view Name);
  // The text of the group, whole.
  std::string GroupLong(std::string_view Subject, int32_t Index);
};

// A new expression with RegExpOptions, caseless unless CaseSensitive.
TRegExp* NewRegExp(std::string_view Pattern, bool CaseSensitive);

// True when RE is nullptr or did not compile. A failed expression is
// reported first in a message box (language texts 1052 and 1053 around
// the library's error text in double quotes, the error offset as the
// parameter), then destroyed, and RE := nullptr.
bool RegExpFailed(TRegExp*& RE);

// Compiled patterns kept for RegExpReplace, sorted by pattern text,
// bounded to MaxCount entries. Patterns that failed to compile are kept
// too; they never match.
class TRegExpCache : public TSortedCollection {
 public:
  int32_t MaxCount = 0;

  explicit TRegExpCache(int32_t AMaxCount);
  // Keys are the patterns (String*), compared byte by byte.
  int32_t Compare(void* Key1, void* Key2) override;
  void* KeyOf(void* Item) override;

  // RE := the entry of Pattern, or nullptr.
  bool Find(std::string_view Pattern, TRegExp*& RE);
  // The entry of Pattern; a new one is compiled caseless (and the
  // alphabetically first entry freed when the cache is full).
  TRegExp* Get(std::string_view Pattern);
};

// The one cache (64 patterns), destroyed at program exit.
TRegExpCache& RegExpCache();

// Template filled from the match of the cached Pattern over the whole of
// Subject; empty when it does not match.
String RegExpReplace(std::string_view Pattern, std::string_view Subject, std::string_view Template);

// The library's version text, e.g. "10.42 2022-12-11".
String PcreVersionStr();

}  // namespace qor

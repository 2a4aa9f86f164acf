// Putting host paths into lines for the host shell (/bin/sh): each value
// is quoted for the place in the line where it lands, so that exactly its
// bytes arrive as one word (or as part of the word the user wrote), and
// nothing in a file name can end a word, start a command or expand.
// Text of the user's own (a template, a typed command) passes as it is;
// only the values are quoted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Where a value lands in shell text.
enum class ShellQuoting : uint8_t {
  kBare,    // outside quotes
  kDouble,  // inside "..."
  kSingle,  // inside '...'
};

// The one quoting routine. Bare, a value stays as it is only when it
// holds nothing but A-Za-z0-9 _ @ % + = : , . / - and, beginning a word,
// is not of the form NAME=... (which the shell takes for an assignment);
// otherwise it is put in single quotes, each ' written '\''. Inside "..." a backslash goes
// before $, `, " and \; inside '...' each ' becomes '\''. A value that
// begins a shell word (WordStart) with '-' gets "./" in front, so that no
// file name becomes an option. An empty value gives nothing.
std::string QuoteForShell(std::string_view HostValue, ShellQuoting Where = ShellQuoting::kBare, bool WordStart = true);

// A line for the shell built from a template's own text and the values
// put into it. The quoting at each value comes from scanning the text
// before it, as the shell reads it: single and double quotes and
// backslash escapes (what $(...) or `...` hold is not followed).
class ShellLine {
 public:
  // Text of the user's own, as the shell is to read it (typed text in
  // UTF-8: os::Cp866ToUtf8).
  void AddText(std::string_view Text);
  // A value (a host path: its real bytes), quoted for where it lands.
  void AddValue(std::string_view HostValue);

  const std::string& Text() const { return Text_; }
  ShellQuoting Quoting() const;

 private:
  enum class St : uint8_t { kBare, kBareEscape, kDouble, kDoubleEscape, kSingle };
  std::string Text_;
  St State_ = St::kBare;
  bool WordStart_ = true;  // nothing of the current word yet but quotes
  bool EscapeBeganWord_ = false;  // the pending backslash begins a word
};

}  // namespace qor

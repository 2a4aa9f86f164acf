#include "core/shellquote.h"

namespace qor {
namespace {

bool IsAlnum(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9'); }

bool StaysBare(unsigned char C) {
  switch (C) {
    case '_': case '@': case '%': case '+': case '=': case ':': case ',': case '.': case '/': case '-':
      return true;
    default:
      return IsAlnum(C);
  }
}

// A word "NAME=..." that begins a command assigns instead of running.
bool IsAssignment(std::string_view V) {
  const auto eq = V.find('=');
  if (eq == std::string_view::npos || eq == 0 || (V[0] >= '0' && V[0] <= '9')) return false;
  for (std::size_t i = 0; i < eq; ++i)
    if (V[i] != '_' && !IsAlnum(static_cast<unsigned char>(V[i]))) return false;
  return true;
}

// The bytes that end a word outside quotes.
bool EndsWord(char C) {
  switch (C) {
    case ' ': case '\t': case '\n': case ';': case '&': case '|': case '(': case ')': case '<': case '>':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string QuoteForShell(std::string_view HostValue, ShellQuoting Where, bool WordStart) {
  if (HostValue.empty()) return {};
  std::string v = WordStart && HostValue.front() == '-' ? "./" : "";
  v.append(HostValue);
  std::string out;
  switch (Where) {
    case ShellQuoting::kBare: {
      bool bare = !(WordStart && IsAssignment(v));
      for (std::size_t i = 0; i < v.size() && bare; ++i) bare = StaysBare(static_cast<unsigned char>(v[i]));
      if (bare) return v;
      out = "'";
      for (char c : v) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      out += '\'';
      return out;
    }
    case ShellQuoting::kDouble:
      for (char c : v) {
        if (c == '$' || c == '`' || c == '"' || c == '\\') out += '\\';
        out += c;
      }
      return out;
    case ShellQuoting::kSingle:
      for (char c : v) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return out;
  }
  return out;
}

void ShellLine::AddText(std::string_view Text) {
  Text_.append(Text);
  for (char c : Text) {
    switch (State_) {
      case St::kBare:
        if (c == '\\') EscapeBeganWord_ = WordStart_, State_ = St::kBareEscape, WordStart_ = false;
        else if (c == '\'') State_ = St::kSingle;
        else if (c == '"') State_ = St::kDouble;
        else WordStart_ = EndsWord(c);
        break;
      case St::kBareEscape:
        State_ = St::kBare;
        break;
      case St::kDouble:
        if (c == '\\') State_ = St::kDoubleEscape, WordStart_ = false;
        else if (c == '"') State_ = St::kBare;
        else WordStart_ = false;
        break;
      case St::kDoubleEscape:
        State_ = St::kDouble;
        break;
      case St::kSingle:
        if (c == '\'') State_ = St::kBare;
        else WordStart_ = false;
        break;
    }
  }
}

void ShellLine::AddValue(std::string_view HostValue) {
  if (HostValue.empty()) return;
  if (State_ == St::kBareEscape || State_ == St::kDoubleEscape) {
    // The text's backslash escapes the value's first byte, which so goes
    // as it is (a newline there is a line continuation and drops out).
    std::string v = State_ == St::kBareEscape && EscapeBeganWord_ && HostValue.front() == '-' ? "./" : "";
    v.append(HostValue);
    Text_ += v.front();
    State_ = State_ == St::kBareEscape ? St::kBare : St::kDouble;
    Text_ += QuoteForShell(std::string_view(v).substr(1), Quoting(), false);
  } else {
    Text_ += QuoteForShell(HostValue, Quoting(), WordStart_);
  }
  WordStart_ = false;
}

ShellQuoting ShellLine::Quoting() const {
  switch (State_) {
    case St::kDouble:
    case St::kDoubleEscape:
      return ShellQuoting::kDouble;
    case St::kSingle:
      return ShellQuoting::kSingle;
    default:
      return ShellQuoting::kBare;
  }
}

}  // namespace qor

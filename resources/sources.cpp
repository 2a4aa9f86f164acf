// Reading the sources: texts, hints, dialog strings and layouts.
#include <cctype>
#include <charconv>
#include <functional>
#include <string>

#include "core/streams.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "resources/compiler.h"

namespace qor::res {

// Turns the source files into decoded texts and layout trees. Each file is read whole and cut into
// lines, and the line views point into that buffer, so it must outlive them. Text files pass
// through ReadTabLines, which decodes each text to code page 866 and hands it to a callback that
// checks the number or key and stores the text. Layouts are split into words and attached to the
// dialog or to the latest control. Faults are collected in TDiagnostics with file and line, and
// reading mostly goes on after one, so a single run can report many.
std::vector<std::string_view> SplitLines(std::string_view Data) {
  // A UTF-8 byte order mark would otherwise become part of the first number, key or word.
  if (Data.starts_with("\xEF\xBB\xBF")) Data.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!Data.empty()) {
    const std::size_t end = Data.find('\n');
    std::string_view line = Data.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // The last line may lack its newline. With one, Data is empty after the step below and no
    // extra empty line is added.
    if (end == std::string_view::npos) break;
    Data.remove_prefix(end + 1);
  }
  return lines;
}

namespace {

// A # starts a comment here in the first column alone; one further along belongs to the key or the
// text.
bool Ignored(std::string_view Line) { return Line.empty() || Line[0] == '#'; }

// The -1 for any other character lets DecodeText chain its two digit checks.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Fills from the right, padding with zeros: 0x4E2D with 4 digits gives "4E2D". Digits that do not
// fit are dropped at the left.
std::string Hex(uint32_t V, int Digits) {
  std::string s(static_cast<std::size_t>(Digits), '0');
  for (int i = Digits - 1; i >= 0; --i, V >>= 4) s[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[V & 15];
  return s;
}

// Splits a line at its first TAB.
bool SplitAtTab(std::string_view Line, std::string_view& Head, std::string_view& Text) {
  const std::size_t tab = Line.find('\t');
  if (tab == std::string_view::npos) return false;
  Head = Line.substr(0, tab);
  Text = Line.substr(tab + 1);
  return true;
}

// Blank and comment lines give an empty list. A # ends the line only where a word would begin, so
// "a#b" stays one word.
std::vector<std::string> Words(std::string_view Line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t')) ++i;
    if (i >= Line.size() || Line[i] == '#') break;
    const std::size_t start = i;
    while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t') ++i;
    words.emplace_back(Line.substr(start, i - start));
  }
  return words;
}

}  // namespace

void TDiagnostics::Error(std::string_view File, int Line, std::string_view Message) {
  Errors.push_back(std::string(File) + ":" + std::to_string(Line) + ": " + std::string(Message));
}

// An empty result means the host path could not be converted.
std::string ProgramPathOf(std::string_view Host) {
  std::string program;
  return os::HostToProgramPath(Host, program) == 0 ? program : std::string();
}

bool ReadWholeFile(std::string_view Host, std::string& Data) {
  const std::string name = ProgramPathOf(Host);
  if (name.empty()) return false;
  Local<TBufFileStream> f(name, stOpenRead, 4096);
  if (f.Status != stOk) return false;
  Data.assign(static_cast<std::size_t>(f.GetSize()), '\0');
  f.Read(Data.data(), Data.size());
  // The status is checked again after the read, since Data already has its full size and would
  // hold zeros where the read failed.
  return f.Status == stOk;
}

// Text is set on success alone; on failure Message says why. The loop has no step of its own: each
// escape moves i, and DecodeUtf8 moves it past a plain character.
bool DecodeText(std::string_view Utf8, String& Text, std::string& Message) {
  std::string out;
  for (std::size_t i = 0; i < Utf8.size();) {
    if (Utf8[i] == '\\') {
      const char e = i + 1 < Utf8.size() ? Utf8[i + 1] : '\0';
      if (e == 'r' || e == 'c' || e == '\\') {
        out += e == 'r' ? '\r' : e == 'c' ? '\x03' : '\\';
        i += 2;
        continue;
      }
      // A lo of -1 covers every bad case at once: a letter other than x, a missing digit, a wrong
      // digit or a backslash at the very end. For \x07, hi is 0 and lo is 7, giving byte 7.
      const int hi = e == 'x' && i + 2 < Utf8.size() ? HexDigit(Utf8[i + 2]) : -1;
      const int lo = hi >= 0 && i + 3 < Utf8.size() ? HexDigit(Utf8[i + 3]) : -1;
      if (lo < 0) {
        Message = "unknown escape \"" + std::string(Utf8.substr(i, 2)) + "\" (\\r, \\c, \\xHH and \\\\ are known)";
        return false;
      }
      // The byte goes in as written, without the code page conversion that plain characters get.
      out += static_cast<char>(hi * 16 + lo);
      i += 4;
      continue;
    }
    const int32_t c = os::DecodeUtf8(Utf8, i);
    if (c < 0) {
      Message = "the text is not UTF-8";
      return false;
    }
    const int b = os::UnicodeToCp866(static_cast<char32_t>(c));
    if (b < 0) {
      Message = "character U+" + Hex(static_cast<uint32_t>(c), c > 0xFFFF ? 6 : 4) + " has no code page 866 byte";
      return false;
    }
    out += static_cast<char>(b);
  }
  // The limit counts converted bytes, not UTF-8 ones: "Привет" takes 12 bytes in the source but 6
  // here.
  if (out.size() > 255) {
    Message = "a text of " + std::to_string(out.size()) + " bytes, at most 255";
    return false;
  }
  Text = out;
  return true;
}

namespace {

// The lines "head TAB text" of File: Add gets the head and the decoded
// text and answers "" or what is wrong with them. Form names the line's
// form for a line without a TAB.
void ReadTabLines(const std::string& File, std::string_view Form, TDiagnostics& Diag,
                  const std::function<std::string(std::string_view Head, const TSourceText& Text)>& Add) {
  std::string data;
  if (!ReadWholeFile(File, data)) {
    Diag.Error(File, 0, "cannot be read");
    return;
  }
  const std::vector<std::string_view> lines = SplitLines(data);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Counts from 1 and includes ignored lines, so it matches what an editor shows.
    const int line = static_cast<int>(k + 1);
    if (Ignored(lines[k])) continue;
    std::string_view head, text;
    TSourceText t{String(), File, line};
    std::string message;
    if (!SplitAtTab(lines[k], head, text)) message = "expected " + std::string(Form);
    else if (DecodeText(text, t.Text, message)) message = Add(head, t);
    if (!message.empty()) Diag.Error(File, line, message);
  }
}

std::string Twice(std::string_view What, const TSourceText& First) {
  return std::string(What) + " given twice (first on line " + std::to_string(First.Line) + ")";
}

}  // namespace

void ReadNumberedTexts(const std::string& File, int32_t MaxNumber, std::string_view What, TNumberedTexts& Out,
                       TDiagnostics& Diag) {
  constexpr std::string_view form = "a number, a TAB and the text";
  ReadTabLines(File, form, Diag, [&](std::string_view Head, const TSourceText& Text) -> std::string {
    int64_t n = -1;
    // Ten digits at most keep the value within int64_t, so the conversion below cannot overflow.
    if (Head.empty() || Head.size() > 10 || Head.find_first_not_of("0123456789") != std::string_view::npos)
      return "expected " + std::string(form);
    std::from_chars(Head.data(), Head.data() + Head.size(), n);
    const std::string name = std::string(What) + " " + std::to_string(n);
    // Checked before the cast to int32_t, which could otherwise wrap a large number into the valid
    // range.
    if (n > MaxNumber) return name + " outside 0-" + std::to_string(MaxNumber);
    // For a duplicate, emplace keeps the first text, and its line goes into the message.
    const auto [it, fresh] = Out.emplace(static_cast<int32_t>(n), Text);
    return fresh ? std::string() : Twice(name, it->second);
  });
}

void ReadKeyedTexts(const std::string& File, TKeyedTexts& Out, TDiagnostics& Diag) {
  constexpr std::string_view form = "a key, a TAB and the text";
  ReadTabLines(File, form, Diag, [&](std::string_view Head, const TSourceText& Text) -> std::string {
    if (Head.empty() || Head.find(' ') != std::string_view::npos) return "expected " + std::string(form);
    const auto [it, fresh] = Out.emplace(std::string(Head), Text);
    return fresh ? std::string() : Twice("key " + std::string(Head), it->second);
  });
}

// Answers whether this call added errors; those already in Diag do not count. After a false result
// Out may be partly filled.
bool ReadLayout(const std::string& File, TLayout& Out, TDiagnostics& Diag) {
  const std::size_t before = Diag.Errors.size();
  std::string data;
  if (!ReadWholeFile(File, data)) {
    Diag.Error(File, 0, "cannot be read");
    return false;
  }
  Out = TLayout();
  Out.File = File;
  TLayoutNode* node = nullptr;
  int32_t page = 0;
  bool pageOpen = false;  // a page line, and no control after it yet
  const std::vector<std::string_view> lines = SplitLines(data);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int line = static_cast<int>(k + 1);
    std::vector<std::string> w = Words(lines[k]);
    if (w.empty()) continue;
    if (w[0] == "dialog") {
      int64_t n = -1;
      // The digit check also refuses "-5" and "12x", which from_chars alone would accept in whole
      // or in part.
      const bool ok = w.size() == 3 && std::from_chars(w[1].data(), w[1].data() + w[1].size(), n).ec == std::errc() &&
                      w[1].find_first_not_of("0123456789") == std::string::npos;
      if (node || !ok) {
        Diag.Error(File, line, node ? "one dialog per layout" : "expected: dialog <number> <type>");
        return false;
      }
      // Clamped rather than cast, so a huge number stays huge for a later range check instead of
      // wrapping to a valid one.
      Out.Number = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
      Out.Dialog = TLayoutNode{w[2], line, {}, {}, 0};
      node = &Out.Dialog;
    } else if (!node) {
      Diag.Error(File, line, "the layout begins with: dialog <number> <type>");
      return false;
    } else if (w[0] == "control") {
      if (w.size() != 2) {
        Diag.Error(File, line, "expected: control <type>");
        continue;
      }
      Out.Controls.push_back(TLayoutNode{w[1], line, {}, {}, page});
      // Adding a control may move the vector's elements, so node has to be taken anew after each
      // push_back.
      node = &Out.Controls.back();
      pageOpen = false;
    } else if (w[0] == "page") {
      if (w.size() != 1) Diag.Error(File, line, "expected: page");
      // Counted even when the line has extra words, so the controls after it still get the right
      // page.
      ++page;
      pageOpen = true;
    } else if (w[0] == "record") {
      if (w.size() != 2 || !Out.Record.empty()) {
        Diag.Error(File, line, Out.Record.empty() ? "expected: record <name>" : "one record per dialog");
        continue;
      }
      Out.Record = w[1];
      Out.RecordLine = line;
    } else if (pageOpen) {
      // Without this check the field would silently go to the last control of the page before.
      Diag.Error(File, line, "a field after page belongs to no control");
    } else if (w[0] == "item" || w[0] == "line" || w[0] == "submenu" || w[0] == "end") {
      // Menu lines are kept in source order in a list of their own; whether submenu and end pair
      // up is not checked here.
      node->Menu.push_back(TField{w[0], std::vector<std::string>(w.begin() + 1, w.end()), line, false});
    } else {
      node->Fields.push_back(TField{w[0], std::vector<std::string>(w.begin() + 1, w.end()), line, false});
    }
  }
  if (!node) Diag.Error(File, 1, "no dialog in the layout");
  return Diag.Errors.size() == before;
}

}  // namespace qor::res

// The help sources: help/<lang>.txt read into topics, checked against each
// other, against the help contexts the layouts and the code set
// (help/contexts.txt) and against their own links, and written into
// <lang>.hlp through the help file's writer.
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string>

#include "core/fileapi.h"
#include "core/streams.h"
#include "help/format/helpfile.h"
#include "platform/fs.h"
#include "resources/compiler.h"
#include "testkit/lzmapack.h"

namespace qor::res {

namespace {

// Contexts and colour marks share one number space: a target up to this value is a topic, and one
// from kHelpColourMark up is a colour. AddMark tells links from colours by that border alone.
constexpr int32_t kMaxContext = kHelpColourMark - 1;
constexpr std::size_t kMaxParagraph = 0xFFFF;
// Paragraphs of this many bytes and more are stored packed.
constexpr uint16_t kPackFrom = 256;

// Value is set only on success. The range starts at 1 because a target of 0 means plain text in
// TPiece.
bool Context(std::string_view Word, int32_t& Value) {
  int64_t v = 0;
  if (!ParseNumber(Word, v) || v < 1 || v > kMaxContext) return false;
  Value = static_cast<int32_t>(v);
  return true;
}

// One piece of a source line: text as written, and for a mark its target
// (0 for plain text).
struct TPiece {
  std::string Raw;
  int32_t Target = 0;
};

// Splits a line at its marks: "{text|N}" a link to topic N, "{text|#K}"
// colour mark K (0-15), "{text}" the marked-text colour; "\{", "\}" and
// "\|" are those characters. Answers "" or what is wrong.
std::string SplitMarks(std::string_view Line, std::vector<TPiece>& Pieces) {
  // The last piece is the one being filled, so there must be one from the start. Each mark then
  // adds a piece for itself and a plain one after it: "a{b|5}c" gives "a" with target 0, "b" with
  // 5 and "c" with 0. Plain pieces may stay empty.
  Pieces.assign(1, TPiece{});
  bool inMark = false, inTarget = false;
  std::string target;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    // Both backslashes are taken at once, so that the second cannot escape what follows: in "\\{"
    // the brace still opens a mark.
    if (c == '\\' && i + 1 < Line.size() && Line[i + 1] == '\\') {
      // An escaped backslash stays for the texts' escapes.
      (inTarget ? target : Pieces.back().Raw) += "\\\\";
      ++i;
      continue;
    }
    // Here the backslash is dropped, since DecodeText does not know these three escapes. Any other
    // escape, such as \r or \xHH, passes through the last branch with its backslash and is decoded
    // later.
    if (c == '\\' && i + 1 < Line.size() && std::string_view("{}|").find(Line[i + 1]) != std::string_view::npos) {
      (inTarget ? target : Pieces.back().Raw) += Line[++i];
      continue;
    }
    if (c == '{') {
      if (inMark) return "a mark inside a mark";
      inMark = true;
      Pieces.push_back(TPiece{});
    } else if (c == '|' && inMark && !inTarget) {
      inTarget = true;
    } else if (c == '}' && inMark) {
      int64_t n = kHelpMarkedText;
      if (inTarget) {
        const bool colour = target.starts_with('#');
        // The "#" is cut off before the number is parsed, and each kind has its own range: "#3"
        // passes as colour 3 and becomes kHelpColourMark + 3, while "0" fails as a topic number.
        const bool ok = ParseNumber(std::string_view(target).substr(colour ? 1 : 0), n) &&
                        (colour ? n >= 0 && n <= 15 : n >= 1 && n <= kMaxContext);
        if (!ok) return "a mark's target is a topic number (1-" + std::to_string(kMaxContext) + ") or #0-#15, not \"" +
                        target + "\"";
        if (colour) n += kHelpColourMark;
      }
      if (Pieces.back().Raw.empty()) return "an empty mark";
      Pieces.back().Target = static_cast<int32_t>(n);
      Pieces.push_back(TPiece{});
      inMark = inTarget = false;
      target.clear();
    } else if (c == '}' || c == '|') {
      return std::string("a \"") + c + "\" outside a mark (written \\" + c + ")";
    } else {
      (inTarget ? target : Pieces.back().Raw) += c;
    }
  }
  // Lines are split one at a time, so a mark has to close on the source line it opens on, even
  // within a wrapped paragraph.
  if (inMark) return "a mark without its \"}\"";
  return {};
}

// DecodeText for a text of any length: its characters and escapes in
// pieces of at most 200 bytes.
bool DecodeLong(std::string_view Raw, std::string& Out, std::string& Message) {
  Out.clear();
  std::size_t i = 0;
  // DecodeText takes no text of more than 255 bytes, so the source is cut into pieces, and only
  // between whole characters or escapes. A unit that starts at byte 199 is still taken whole,
  // which lets a piece reach 203 bytes. Code page 866 has one byte per character, so the decoded
  // piece is never longer than its source.
  while (i < Raw.size()) {
    std::size_t end = i;
    while (end < Raw.size() && end - i < 200) {
      const auto c = static_cast<uint8_t>(Raw[end]);
      std::size_t unit = 1;
      if (c == '\\') unit = end + 1 < Raw.size() && Raw[end + 1] == 'x' ? 4 : 2;
      else if ((c & 0xE0) == 0xC0) unit = 2;
      else if ((c & 0xF0) == 0xE0) unit = 3;
      else if ((c & 0xF8) == 0xF0) unit = 4;
      // A unit cut short by the end of the text must not carry the end past it; DecodeText then
      // judges the incomplete rest.
      end = std::min(end + unit, Raw.size());
    }
    String piece;
    if (!DecodeText(Raw.substr(i, end - i), piece, Message)) return false;
    Out += piece.view();
    i = end;
  }
  return true;
}

// A topic as it is gathered. TextSize counts the bytes already in Body and is the base for the
// offsets of the next paragraph's marks. HasTitle also gates the text: no line is accepted until
// the title stands. Links holds topic targets only, for the check in CompileHelp.
struct TSourceTopic {
  std::vector<int32_t> Contexts;
  int Line = 0;
  Owned<THelpTopic> Body;
  // The links, each with the line it stands on.
  std::vector<std::pair<int32_t, int>> Links;
  bool HasTitle = false;
  int64_t TextSize = 0;
};

// Reads one language file line by line. Line sends directives to Topic and Title and gathers text
// lines in Paragraph_; Flush turns those into one paragraph of the last topic. Errors are reported
// and reading goes on, so one run shows many of them; the caller has to ask Diag whether the
// topics are usable.
class THelpReader {
 public:
  THelpReader(std::string File, TDiagnostics& Diag) : File_(std::move(File)), Diag_(Diag) {}

  void Read(std::vector<TSourceTopic>& Topics) {
    std::string data;
    if (!ReadWholeFile(File_, data)) {
      Diag_.Error(File_, 0, "cannot be read");
      return;
    }
    Topics_ = &Topics;
    const std::vector<std::string_view> lines = SplitLines(data);
    for (std::size_t k = 0; k < lines.size(); ++k) Line(static_cast<int>(k + 1), lines[k]);
    // The last paragraph need not have an empty line after it. It must also be flushed here
    // because Paragraph_ holds views into data, which ends with this method.
    Flush();
    for (const TSourceTopic& t : Topics)
      if (!t.HasTitle) Diag_.Error(File_, t.Line, "a topic without its .title");
  }

 private:
  void Error(int Line, std::string_view Message) { Diag_.Error(File_, Line, Message); }

  void Line(int N, std::string_view L) {
    // A comment line does not end a paragraph: the text lines before and after it are still
    // joined.
    if (L.starts_with('#')) return;
    if (L.starts_with('.')) {
      const std::string_view word = L.substr(0, L.find(' '));
      const std::string_view rest = L.substr(word.size());
      if (word == ".topic") return Topic(N, rest);
      if (word == ".title") return Title(N, rest);
      return Error(N, "a directive that is neither .topic nor .title");
    }
    // A line of blanks alone ends the paragraph too, and several in a row do no more than one,
    // since Flush ignores an empty Paragraph_.
    if (L.find_first_not_of(' ') == std::string_view::npos) return Flush();
    if (Topics_->empty()) return Error(N, "text before the first .topic");
    if (!Topics_->back().HasTitle) return Error(N, "text before the topic's .title");
    Paragraph_.emplace_back(L, N);
  }

  void Topic(int N, std::string_view Rest) {
    // The gathered lines belong to the topic before this one, and Flush adds to the last topic, so
    // this has to come before the push below.
    Flush();
    TSourceTopic t;
    t.Line = N;
    t.Body.reset(new THelpTopic);
    std::size_t i = 0;
    while (i < Rest.size()) {
      while (i < Rest.size() && Rest[i] == ' ') ++i;
      const std::size_t start = i;
      while (i < Rest.size() && Rest[i] != ' ') ++i;
      if (start == i) break;
      const std::string_view word = Rest.substr(start, i - start);
      int32_t c = 0;
      if (!Context(word, c)) {
        Error(N, "\"" + std::string(word) + "\" is no help context (1-" + std::to_string(kMaxContext) + ")");
      } else if (const auto [it, fresh] = Seen_.emplace(c, N); !fresh) {
        Error(N, "help context " + std::to_string(c) + " given twice (first on line " + std::to_string(it->second) +
                     ")");
      } else {
        t.Contexts.push_back(c);
      }
    }
    if (Rest.find_first_not_of(' ') == std::string_view::npos) Error(N, "expected: .topic <context> ...");
    // The topic is added even when its contexts were wrong, so that the title and text after it
    // are read as usual and do not cause errors of their own.
    Topics_->push_back(std::move(t));
  }

  void Title(int N, std::string_view Rest) {
    if (Topics_->empty()) return Error(N, ".title before the first .topic");
    TSourceTopic& t = Topics_->back();
    if (t.HasTitle) return Error(N, "a second .title");
    while (Rest.starts_with(' ')) Rest.remove_prefix(1);
    if (Rest.empty()) return Error(N, "an empty .title");
    // Line 2 of every topic: the title between two blanks on either side,
    // all of it marked.
    std::string text;
    std::vector<TMark> marks;
    // After a failure HasTitle stays false, so the text lines that follow are reported as well.
    // The length limit also lets the title's size fit the one byte of its cross reference below.
    if (!Decode(N, Rest, text, marks) || !FitsALine(N, text)) return;
    if (!marks.empty()) return Error(N, "a mark in a title (the title is marked as a whole)");
    t.HasTitle = true;
    Add(t, "\r  " + text + "  \r", false, {}, N);
    // Offsets count from 1: the CR is character 1, the two blanks are 2 and 3, and the title
    // starts at 4. A title of "Keys" is thus marked from 4 to 7.
    t.Body->AddCrossRef(kHelpMarkedText, 4, static_cast<uint8_t>(text.size()));
  }

  struct TMark {
    int32_t Start;  // 0-based in the line's text
    int32_t Length;
    int32_t Target;
  };

  // A source line decoded to code page 866 with its marks; false after an
  // error.
  bool Decode(int N, std::string_view L, std::string& Text, std::vector<TMark>& Marks) {
    std::vector<TPiece> pieces;
    if (const std::string e = SplitMarks(L, pieces); !e.empty()) {
      Error(N, e);
      return false;
    }
    for (const TPiece& p : pieces) {
      std::string decoded, message;
      if (!DecodeLong(p.Raw, decoded, message)) {
        Error(N, message);
        return false;
      }
      // AddMark stores the length in one byte, so a longer mark would lose its upper bits.
      if (p.Target && decoded.size() > 255) {
        Error(N, "a mark of " + std::to_string(decoded.size()) + " bytes, at most 255");
        return false;
      }
      // Start is the size of the decoded text before this piece, not a place in the source: in
      // "\x41{b|5}" the mark starts at 1, as the four bytes of the escape become one.
      if (p.Target) Marks.push_back({static_cast<int32_t>(Text.size()), static_cast<int32_t>(decoded.size()), p.Target});
      Text += decoded;
    }
    return true;
  }

  // A line that stands as it is shows 255 characters at most.
  bool FitsALine(int N, const std::string& Text) {
    if (Text.size() <= 255) return true;
    Error(N, "a line of " + std::to_string(Text.size()) + " bytes, at most 255");
    return false;
  }

  // The paragraph's text goes into the topic after the topic's text so far.
  void Add(TSourceTopic& T, const std::string& Text, bool Wrap, const std::vector<std::pair<TMark, int>>& Marks,
           int N) {
    if (Text.size() > kMaxParagraph) return Error(N, "a paragraph of more than 65535 bytes");
    // The limit also keeps every offset within the int32_t that AddMark takes.
    if (T.TextSize + static_cast<int64_t>(Text.size()) > kMaxTopicText) return Error(N, "a topic of more than 16 MiB");
    const int64_t base = T.TextSize;
    T.Body->AddParagraph(THelpParagraph::New(Text, Wrap));
    T.TextSize += static_cast<int64_t>(Text.size());
    // Start counts from 0 within the paragraph and the reference from 1 within the topic: with 12
    // bytes already in the topic, a mark at Start 1 gets offset 14.
    for (const auto& [m, line] : Marks) AddMark(T, static_cast<int32_t>(base) + m.Start + 1, m, line);
  }

  void AddMark(TSourceTopic& T, int32_t Offset, const TMark& M, int N) {
    T.Body->AddCrossRef(M.Target, Offset, static_cast<uint8_t>(M.Length));
    if (M.Target < kHelpColourMark) T.Links.emplace_back(M.Target, N);
  }

  // The lines gathered so far as one paragraph: lines that begin with a
  // blank stand as they are, each ending at a CR; others are joined with
  // blanks and wrapped at the view's width. A CR before it leaves an empty
  // line between paragraphs.
  void Flush() {
    if (Paragraph_.empty()) return;
    // The first line alone decides for the whole paragraph. The lines "ab" and "cd" become CR "ab
    // cd" CR, while " ab" and " cd" become CR " ab" CR " cd" CR.
    const bool fixed = Paragraph_.front().first.starts_with(' ');
    std::string text = "\r";
    std::vector<std::pair<TMark, int>> marks;
    bool ok = true;
    for (std::size_t k = 0; k < Paragraph_.size() && ok; ++k) {
      auto [line, n] = Paragraph_[k];
      if (!fixed) {
        while (line.starts_with(' ')) line.remove_prefix(1);
        while (line.ends_with(' ')) line.remove_suffix(1);
        if (k > 0) text += ' ';
      }
      std::string decoded;
      std::vector<TMark> lineMarks;
      ok = Decode(n, line, decoded, lineMarks) && (!fixed || FitsALine(n, decoded));
      // The marks are moved before the line is appended, while the size of text is still the place
      // where the line begins. After CR "ab" and the joining blank, a mark at 0 of the second line
      // moves to 4.
      for (TMark& m : lineMarks) {
        m.Start += static_cast<int32_t>(text.size());
        marks.emplace_back(m, n);
      }
      text += decoded;
      if (fixed) text += '\r';
    }
    if (!fixed) text += '\r';
    const int first = Paragraph_.front().second;
    // Cleared after a failure too, or the bad lines would be taken into the next paragraph. The
    // line number has to be read before this.
    Paragraph_.clear();
    if (ok) Add(Topics_->back(), text, !fixed, marks, first);
  }

  std::string File_;
  TDiagnostics& Diag_;
  std::vector<TSourceTopic>* Topics_ = nullptr;
  // Views into the file's data, which lives only as long as Read runs, each with its line number.
  std::vector<std::pair<std::string_view, int>> Paragraph_;
  std::map<int32_t, int> Seen_;
};

// The topics by context: the first topic of each.
std::map<int32_t, const TSourceTopic*> ByContext(const std::vector<TSourceTopic>& Topics) {
  // The pointers lead into Topics, so the vector must not grow or move while the map is in use.
  std::map<int32_t, const TSourceTopic*> out;
  for (const TSourceTopic& t : Topics)
    for (int32_t c : t.Contexts) out.emplace(c, &t);
  return out;
}

bool WriteHelpFile(const std::string& HostName, std::vector<TSourceTopic>& Topics, TDiagnostics& Diag) {
  const std::string name = ProgramPathOf(HostName);
  // Everything is written and checked under this name first; the old file stays untouched until
  // the new one has been read back.
  const std::string temp = name + ".tmp";
  {
    auto* file = new TNativeHelpFile(new TBufFileStream(temp, stCreate, 8192), temp, 0, true);
    for (TSourceTopic& t : Topics) {
      // Both are set before AddTopic, which is handed the topic to write.
      t.Body->Packer = PackLzmaBody;
      t.Body->PackFrom = kPackFrom;
      file->AddTopic(*t.Body, t.Contexts);
    }
    // The stream's status has to be read before the file object is freed.
    const bool written = file->Stream->Status == stOk;
    FreeObject(file);
    if (!written) {
      Diag.Error(HostName, 0, "cannot be written");
      EraseFile(temp);
      return false;
    }
  }
  // Read back: every context gives its topic's lines and references.
  bool same = true;
  {
    Local<TNativeHelpFile> back(nullptr, temp, 0);
    same = back.Stream->Status == stOk && !BadHelpFile;
    for (TSourceTopic& t : Topics)
      for (int32_t c : t.Contexts) {
        if (!same) break;
        Owned<THelpTopic> read(back.GetTopic(c));
        // Line breaks depend on the width, so both sides get the same one before their lines are
        // counted and compared.
        read->SetWidth(255);
        t.Body->SetWidth(255);
        const int32_t lines = t.Body->NumLines();
        // CurrentTopic is compared as well, so that a different topic given for the context does
        // not pass. Of the references only the number is compared, not their targets.
        same = back.CurrentTopic == c && read->NumLines() == lines &&
               read->NumCrossRefs() == t.Body->NumCrossRefs();
        for (int32_t l = 1; l <= lines && same; ++l) same = read->GetLine(l) == t.Body->GetLine(l);
      }
  }
  if (!same) {
    Diag.Error(HostName, 0, "does not read back as it was written");
  } else if (RenameReplace(temp, name) != 0) {
    Diag.Error(HostName, 0, "cannot take the place of the old file");
    same = false;
  }
  // Reached after a failed comparison and after a failed rename alike, so neither leaves the
  // temporary file behind.
  if (!same) EraseFile(temp);
  return same;
}

}  // namespace

bool HasHelpSources(const std::string& SourceDir) {
  // ProgramPathOf answers "" when no drive holds the path; that counts as having no help.
  const std::string dir = ProgramPathOf(SourceDir + "/help");
  return !dir.empty() && DirectoryExists(dir);
}

bool CompileHelp(const TCompileSetup& Setup, const std::vector<TUsedContext>& Used, TDiagnostics& Diag,
                 std::vector<std::string>& Notes) {
  RegisterHelpTypes();
  const std::string dir = Setup.SourceDir + "/help";
  TNumberedTexts listed;
  ReadNumberedTexts(dir + "/contexts.txt", kMaxContext, "help context", listed, Diag);
  std::vector<TUsedContext> wanted = Used;
  for (const auto& [n, t] : listed) wanted.push_back({n, t.File, t.Line});
  std::vector<TSourceTopic> topics[2];
  for (std::size_t i = 0; i < 2; ++i) THelpReader(dir + "/" + std::string(kLanguages[i]) + ".txt", Diag).Read(topics[i]);
  // Both languages are read before this stop, so the errors of both show in one run. Diag is the
  // caller's, so errors reported there earlier stop the help too.
  if (Diag.Failed()) return false;
  std::map<int32_t, const TSourceTopic*> by[2] = {ByContext(topics[0]), ByContext(topics[1])};
  const std::string files[2] = {dir + "/" + std::string(kLanguages[0]) + ".txt",
                                dir + "/" + std::string(kLanguages[1]) + ".txt"};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string lang(kLanguages[i]);
    // With i and 1 - i each language is checked against the other, so a context missing on either
    // side is found and reported at the topic that has it.
    for (const auto& [c, t] : by[i])
      if (!by[1 - i].contains(c))
        Diag.Error(files[i], t->Line,
                   "help context " + std::to_string(c) + " is in " + lang + " only, not in " + std::string(kLanguages[1 - i]));
    for (const TSourceTopic& t : topics[i])
      for (const auto& [target, line] : t.Links)
        if (!by[i].contains(target)) Diag.Error(files[i], line, "a link to topic " + std::to_string(target) + ", which " + lang + " lacks");
    // Reported where the context is set, not in the help file; one that neither language has gives
    // two errors.
    for (const TUsedContext& u : wanted)
      if (!by[i].contains(u.Context))
        Diag.Error(u.File, u.Line, "help context " + std::to_string(u.Context) + " has no topic in " + lang + ".txt");
  }
  if (Diag.Failed()) return false;
  // Nothing is written until both languages have passed every check. The files are then replaced
  // one after the other, so a failure in the second leaves the first already new.
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string name(kLanguages[i]);
    if (!WriteHelpFile(Setup.OutDir + "/" + name + ".hlp", topics[i], Diag)) return false;
    Notes.push_back(name + ".hlp: " + std::to_string(topics[i].size()) + " topics, " +
                    std::to_string(by[i].size()) + " help contexts");
  }
  return true;
}

}  // namespace qor::res

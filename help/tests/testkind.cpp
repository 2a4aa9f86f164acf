/*
 * Writes and reads the small text files that stand in for installed help files in the tests.
 * TestHelpBytes puts out the signature and a line for each keyword and topic, with separators
 * inside fields escaped. Open accepts a file by its signature, LoadKeywords then reads it whole
 * and notes where each topic's line starts, and LoadTopicText goes back to that place and parses
 * the line again. The stream therefore has to stay open, and the file unchanged, for as long as
 * topics are rendered.
 */
#include "help/tests/testkind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

#include "core/streams.h"
#include "help/tests/helpkit.h"
#include "testkit/testkit.h"

namespace qor::test {

namespace {

constexpr std::string_view kSignature = "QOR TEST HELP\n";
constexpr int64_t kMaxLine = 1 << 20;

// Escaping the newline keeps a record on one line. The byte is made unsigned first, since a
// negative char would pass as below 0x20 and give a bad index: "|" becomes \x7C.
std::string Escaped(std::string_view S) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : S) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || c == '|' || c == '\\' || c == ',') {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescaped(std::string_view S) {
  std::string out;
  for (std::size_t i = 0; i < S.size(); ++i) {
    int v = 0;
    // An escape needs four characters. The index moves on by 3 and the loop adds the fourth; a
    // backslash that starts no escape is kept as it is.
    if (S[i] == '\\' && i + 3 < S.size() && S[i + 1] == 'x' &&
        std::from_chars(S.data() + i + 2, S.data() + i + 4, v, 16).ec == std::errc()) {
      out += static_cast<char>(v);
      i += 3;
    } else {
      out += S[i];
    }
  }
  return out;
}

// One more field than separators comes back, so "5|a|" gives "5", "a" and an empty one. The fields
// are views into Line, which must outlive them.
std::vector<std::string_view> Fields(std::string_view Line, char Separator) {
  std::vector<std::string_view> f;
  for (;;) {
    const std::size_t p = Line.find(Separator);
    f.push_back(Line.substr(0, p));
    if (p == std::string_view::npos) return f;
    Line.remove_prefix(p + 1);
  }
}

int32_t Number(std::string_view S) {
  int32_t v = 0;
  std::from_chars(S.data(), S.data() + S.size(), v);
  return v;
}

}  // namespace

THelpFile* TTestHelpFile::Open(std::string_view FileName, std::string_view, uint16_t FileNo) {
  auto* f = new TTestHelpFile(FileNo);
  std::string head(kSignature.size(), '\0');
  if (f->OpenStream(FileName)) f->Stream->Read(head.data(), head.size());
  if (f->StreamOk() && head == kSignature) return f;
  FreeObject(f);
  return nullptr;
}

bool TTestHelpFile::LoadKeywords() {
  if (Loaded) return true;
  // Positions must count from the start of the file, because at becomes the topic's locator.
  Stream->Seek(0);
  const int64_t size = Stream->GetSize();
  std::string all(static_cast<std::size_t>(std::max<int64_t>(size, 0)), '\0');
  Stream->Read(all.data(), all.size());
  if (!StreamOk()) return false;
  std::size_t at = kSignature.size();
  while (at < all.size()) {
    // A last line without a newline ends at the end of the text.
    const std::size_t end = std::min(all.find('\n', at), all.size());
    const std::string_view line = std::string_view(all).substr(at, end - at);
    // A line "!" stands for a part of the file that cannot be read.
    if (line == "!") {
      Stream->Error(stReadError, 0);
      return false;
    }
    if (line.size() > 2) {
      const std::vector<std::string_view> f = Fields(line.substr(2), '|');
      if (line[0] == 'k' && f.size() >= 2) AddKeyword(Unescaped(f[1]), Number(f[0]));
      if (line[0] == 't' && f.size() >= 2) AddTopic(Number(f[0]), static_cast<int32_t>(at), Unescaped(f[1]));
    }
    at = end + 1;
  }
  // Set after a full pass, so a failed load is tried again and a finished one is not repeated.
  Loaded = true;
  return true;
}

bool TTestHelpFile::LoadTopicText(TTopicEntry& Entry) {
  Stream->Seek(Entry.Locator);
  std::string line;
  for (char c = 0; line.size() < kMaxLine;) {
    Stream->Read(&c, 1);
    if (!StreamOk() || c == '\n') break;
    line += c;
  }
  // A topic's line needs its newline: running into the end of the file puts the stream in error
  // and fails the topic.
  if (!StreamOk() || line.size() < 2 || line[0] != 't') return false;
  const std::vector<std::string_view> f = Fields(std::string_view(line).substr(2), '|');
  if (f.size() < 4 || Number(f[0]) != Entry.TopicId) return false;
  ++Renders;
  const std::string markup = Unescaped(f[2]);
  const std::string_view chunks[] = {markup};
  SetTopicText(Entry, chunks);
  // Fields would return one empty field for an empty text, and that would add a link to topic 0.
  if (!f[3].empty())
    for (std::string_view l : Fields(f[3], ',')) {
      const std::size_t colon = l.find(':');
      AddTopicLink(Entry, static_cast<uint16_t>(Number(l.substr(0, colon))), Number(l.substr(colon + 1)));
    }
  return true;
}

std::string TestHelpBytes(const std::vector<TestTopic>& Topics, const std::vector<TestKeyword>& Keywords,
                          bool Damaged) {
  std::string s(kSignature);
  for (const TestKeyword& k : Keywords) s += "k " + std::to_string(k.Topic) + "|" + Escaped(k.Name) + "\n";
  if (Damaged) s += "!\n";
  for (const TestTopic& t : Topics) {
    // The last "|" is written even without links, as LoadTopicText asks for four fields: "t
    // 2|title 2|text 2|".
    s += "t " + std::to_string(t.Id) + "|" + Escaped(t.Title) + "|" + Escaped(t.Markup) + "|";
    for (std::size_t i = 0; i < t.Links.size(); ++i)
      s += (i ? "," : "") + std::to_string(t.Links[i].FileNo) + ":" + std::to_string(t.Links[i].TopicId);
    s += "\n";
  }
  return s;
}

std::string WriteTestHelp(const std::vector<TestTopic>& Topics, const std::vector<TestKeyword>& Keywords,
                          const std::string& Name) {
  const std::string host = MakeTempDir("kind") + "/" + Name;
  WriteHostFile(host, TestHelpBytes(Topics, Keywords));
  return ProgramPath(host);
}

}  // namespace qor::test

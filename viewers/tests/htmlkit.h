// What the HTML viewer's tests share: pages written into the sandbox and
// laid out by the parser, as text lines and attribute lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/codepage.h"
#include "core/objects.h"
#include "platform/fs.h"
#include "testkit/testkit.h"
#include "viewers/html/htmlparser.h"

namespace qor::test {

// A host file in a new sandbox directory; answers its program path.
inline std::string HtmlFixture(std::string_view Html, std::string_view Name = "page.html",
                               std::string Dir = std::string()) {
  if (Dir.empty()) Dir = MakeTempDir("html");
  const std::string host = Dir + "/" + std::string(Name);
  WriteHostFile(host, Html);
  std::string program;
  os::HostToProgramPath(host, program);
  return program;
}

struct THtmlLayout {
  std::vector<std::string> Text;   // the characters of each display line
  std::vector<std::string> Attrs;  // one hexadecimal digit per character: 7, 9, F
  std::vector<THtmlLink> Links;    // copies; the strings stay with the parser
  std::vector<std::string> LinkTargets;
  std::vector<THtmlAnchor> Anchors;
  std::vector<std::string> AnchorNames;
  std::string Title;
  int32_t Calls = 0;
};

// The page laid out as the page view loads it; at most MaxCalls lines are
// asked for, so a parser that would not end fails instead of hanging.
inline THtmlLayout LayOut(std::string_view Html, int32_t Width = 77, bool Tables = true,
                          int32_t MaxCalls = 200000) {
  THtmlLayout out;
  const std::string name = HtmlFixture(Html);
  Local<TXlatTable> xlat;
  Owned<THtmlParser> p(new THtmlParser(&xlat, Tables, static_cast<uint8_t>(Width)));
  if (!p->Open(name)) return out;
  do {
    const String line = p->HtmlParse();
    if (++out.Calls > MaxCalls) break;
    if (!p->LineProduced) continue;
    std::string text, attrs;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
      text.push_back(line[i]);
      attrs.push_back("0123456789ABCDEF"[static_cast<uint8_t>(line[i + 1]) & 15]);
    }
    out.Text.push_back(text);
    out.Attrs.push_back(attrs);
  } while (p->InputStatus() == 0);
  for (int32_t i = 0; i < p->Links->Count; ++i) {
    const THtmlLink* l = p->Links->LinkAt(i);
    out.Links.push_back(*l);
    std::string t(PStrView(l->FileText));
    if (l->AnchorText) t += "#" + std::string(PStrView(l->AnchorText));
    out.LinkTargets.push_back(t);
  }
  for (int32_t i = 0; i < p->Anchors->Count; ++i) {
    out.Anchors.push_back(*p->Anchors->AnchorAt(i));
    out.AnchorNames.push_back(std::string(PStrView(p->Anchors->AnchorAt(i)->Name)));
  }
  out.Title = p->Title.str();
  return out;
}

}  // namespace qor::test

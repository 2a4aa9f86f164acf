// What the help tests share: help files made by the writer from a short
// description of their topics, read back from their bytes, and the
// program-wide state of the help system put back before every test
// (helpkit.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/streams.h"
#include "help/format/helpfile.h"
#include "platform/fs.h"
#include "testkit/testkit.h"

namespace qor::test {

struct HelpPara {
  std::string Text;
  bool Wrap = false;
};
struct HelpTopicSpec {
  std::vector<int32_t> Contexts;
  std::vector<HelpPara> Paragraphs;
  std::vector<THelpCrossRef> Refs;
};

// The program's path of a host file.
inline std::string ProgramPath(const std::string& Host) {
  std::string program;
  EXPECT_EQ(os::HostToProgramPath(Host, program), 0) << Host;
  return program;
}

inline THelpTopic* MakeTopic(const HelpTopicSpec& T) {
  auto* topic = new THelpTopic;
  for (const HelpPara& p : T.Paragraphs) topic->AddParagraph(THelpParagraph::New(p.Text, p.Wrap));
  for (const THelpCrossRef& r : T.Refs) topic->AddCrossRef(r.Target, r.Offset, r.Length);
  return topic;
}

// The bytes of a help file of Topics, each stored in the order given;
// with a Packer the paragraphs of PackFrom bytes and more are packed.
inline std::string HelpFileBytes(const std::vector<HelpTopicSpec>& Topics, THelpPacker Packer = nullptr,
                                 uint16_t PackFrom = 0) {
  const std::string host = MakeTempDir("hlp") + "/written.hlp";
  const std::string name = ProgramPath(host);
  auto* file = new TNativeHelpFile(new TBufFileStream(name, stCreate, 4096), name, 0, true);
  for (const HelpTopicSpec& t : Topics) {
    Owned<THelpTopic> topic(MakeTopic(t));
    topic->Packer = Packer;
    topic->PackFrom = PackFrom;
    file->AddTopic(*topic, t.Contexts);
  }
  FreeObject(file);
  return ReadHostFile(host);
}

inline TMemoryStream* StreamOf(std::string_view Bytes) {
  auto* m = new TMemoryStream();
  m->Write(Bytes.data(), Bytes.size());
  m->Seek(0);
  return m;
}

// A reader of the help file Bytes, named Name.
inline Owned<TNativeHelpFile> OpenHelpBytes(std::string_view Bytes, std::string_view Name = "test.hlp",
                                            int32_t Config = 0) {
  return Owned<TNativeHelpFile>(new TNativeHelpFile(StreamOf(Bytes), Name, Config));
}

// Every line of Topic at its width.
inline std::vector<std::string> TopicLines(THelpTopic& Topic) {
  std::vector<std::string> lines;
  const int32_t n = Topic.NumLines();
  for (int32_t l = 1; l <= n; ++l) lines.push_back(Topic.GetLine(l).str());
  return lines;
}

}  // namespace qor::test

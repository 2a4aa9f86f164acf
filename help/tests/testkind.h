// A kind of installed help file for the tests, read as the real kinds are:
// a text file whose first line is "QOR TEST HELP", then one line per
// keyword or topic:
//   k <topic>|<name>
//   t <topic>|<title>|<markup>|<file>:<topic>,...   (the links)
// A line "!" is a read error of the keywords. Bytes below 0x20, "|", "\"
// and "," in a field are written \xHH. The
// topic's locator is its line's position, so a topic is read again from
// the file whenever it is rendered; a line that no longer holds the topic
// fails it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "help/kinds/kinds.h"
#include "help/kinds/topics.h"

namespace qor::test {

struct TestTopic {
  int32_t Id = 0;
  std::string Title;
  std::string Markup;
  std::vector<TTopicLink> Links;
};
struct TestKeyword {
  int32_t Topic = 0;
  std::string Name;
};

class TTestHelpFile : public THelpFile {
 public:
  bool Loaded = false;
  // How many topics were rendered, by every test file.
  static inline int32_t Renders = 0;

  static THelpFile* Open(std::string_view FileName, std::string_view Text, uint16_t FileNo);
  bool LoadKeywords() override;
  bool LoadTopicText(TTopicEntry& Entry) override;

 private:
  explicit TTestHelpFile(uint16_t AFileNo) : THelpFile(AFileNo) {}
};

// The bytes of a test help file; Damaged puts the line "!" after the
// keywords.
std::string TestHelpBytes(const std::vector<TestTopic>& Topics, const std::vector<TestKeyword>& Keywords,
                          bool Damaged = false);
// Written into a new directory of the sandbox: the program path.
std::string WriteTestHelp(const std::vector<TestTopic>& Topics, const std::vector<TestKeyword>& Keywords,
                          const std::string& Name = "test.tst");

}  // namespace qor::test

// File names put into shell lines, through the real /bin/sh: a recording
// program receives exactly the name, wherever the line's own quoting puts
// it, and nothing in a name runs.
#include "core/shellquote.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/environ.h"
#include "platform/runner.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using namespace std::literals;

// The arguments the recording program got from Line, run in Dir.
std::vector<std::string> ArgsOf(const std::string& Line, const std::string& Dir) {
  const std::string record = Dir + "/.args";
  os::MapEnvironment env({{"ARGREC_ARGS", record}});
  os::SetEnvironment(&env);
  os::RunOptions o;
  o.Dir = Dir;
  o.Cols = 80, o.Rows = 25;
  const os::RunResult r = os::RunOnConsole({"/bin/sh", "-c", Line}, o);
  os::SetEnvironment(nullptr);
  EXPECT_TRUE(r.Ok()) << Line;
  std::vector<std::string> args;
  std::string all = test::ReadHostFile(record);
  for (std::size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
    args.push_back(all.substr(at, end - at));
  return args;
}

TEST(ShellQuoting, EveryNameArrivesExactlyWhereverTheTemplatePutsIt) {
  const std::string dir = test::MakeTempDir("quoting");
  const std::vector<std::string> names = {
      "a b", "a;touch pwned", "$(touch pwned)", "`touch pwned`", "it's", "say \"hi\"", "two\nlines", "-rf",
      "\xe4\xb8\xad\xe6\x96\x87",  // outside code page 866
      "\xff\xfe.bin",              // not UTF-8
      "PATH=.", "~root", "*", "x\\y", "a&&b|c>d<e",
  };
  // Templates as text before and after the name, and what arrives.
  struct Template {
    const char* Before;
    const char* After;
    std::string (*Arrives)(const std::string& Name);
  } templates[] = {
      {"", "", [](const std::string& N) { return N[0] == '-' ? "./" + N : N; }},
      {"\"", "\"", [](const std::string& N) { return N[0] == '-' ? "./" + N : N; }},
      {"'", "'", [](const std::string& N) { return N[0] == '-' ? "./" + N : N; }},
      {"pre\"", "\"post", [](const std::string& N) { return "pre" + N + "post"; }},
      {"--name=", "", [](const std::string& N) { return "--name=" + N; }},
      {"\"it\\\"s ", "\"", [](const std::string& N) { return "it\"s " + N; }},
      {"'a'\"b\"", "'c'", [](const std::string& N) { return "ab" + N + "c"; }},
      {"a\\ ", "", [](const std::string& N) { return "a " + N; }},
      {"\\", "", [](const std::string& N) { return N[0] == '-' ? "./" + N : N; }},
  };
  for (const Template& t : templates) {
    for (const std::string& name : names) {
      ShellLine line;
      line.AddText(QOR_ARGREC " ");
      line.AddText(t.Before);
      line.AddValue(name);
      line.AddText(t.After);
      EXPECT_EQ(ArgsOf(line.Text(), dir), std::vector<std::string>{t.Arrives(name)}) << line.Text();
    }
  }
  EXPECT_EQ(test::HostDirNames(dir), std::vector<std::string>{".args"}) << "a name ran a command";
}

TEST(ShellQuoting, AnEmptyValueInsertsNothing) {
  const std::string dir = test::MakeTempDir("empty");
  for (const char* quote : {"", "\"", "'"}) {
    ShellLine line;
    line.AddText(QOR_ARGREC " x");
    line.AddText(quote);
    line.AddValue("");
    line.AddText(quote);
    EXPECT_EQ(line.Text(), QOR_ARGREC " x"s + quote + quote);
    EXPECT_EQ(ArgsOf(line.Text(), dir), std::vector<std::string>{"x"});
  }
  EXPECT_EQ(QuoteForShell(""), "");
}

TEST(ShellQuoting, ANameThatBeginsACommandRunsIt) {
  // "A=1" bare there would only assign a variable.
  const std::string dir = test::MakeTempDir("command");
  test::WriteHostFile(dir + "/A=1", "#!/bin/sh\n: > ran\n");
  ASSERT_EQ(chmod((dir + "/A=1").c_str(), 0755), 0);
  os::MapEnvironment env({{"PATH", dir}});
  os::SetEnvironment(&env);
  ShellLine line;
  line.AddValue("A=1");
  os::RunOptions o;
  o.Dir = dir;
  EXPECT_TRUE(os::RunOnConsole({"/bin/sh", "-c", line.Text()}, o).Ok()) << line.Text();
  os::SetEnvironment(nullptr);
  EXPECT_EQ(test::HostDirNames(dir), (std::vector<std::string>{"A=1", "ran"}));
}

TEST(ShellQuoting, PlainPathsStayReadable) {
  EXPECT_EQ(QuoteForShell("/home/me/src/main.cpp"), "/home/me/src/main.cpp");
  EXPECT_EQ(QuoteForShell("/opt/a=b,c@d%e+f:g"), "/opt/a=b,c@d%e+f:g");
  EXPECT_EQ(QuoteForShell("it's", ShellQuoting::kBare), "'it'\\''s'");
  EXPECT_EQ(QuoteForShell("-x", ShellQuoting::kBare, false), "-x");
}

}  // namespace
}  // namespace qor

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

// Line run by /bin/sh in Dir, with the recording program's arguments
// going to Dir/.args; true when it succeeded.
bool RunIn(const std::string& Line, const std::string& Dir) {
  os::MapEnvironment env({{"ARGREC_ARGS", Dir + "/.args"}});
  os::SetEnvironment(&env);
  os::RunOptions o;
  o.Dir = Dir;
  o.Cols = 80, o.Rows = 25;
  const os::RunResult r = os::RunOnConsole({"/bin/sh", "-c", Line}, o);
  os::SetEnvironment(nullptr);
  return r.Ok();
}

std::vector<std::string> RecordedArgs(const std::string& Dir) {
  std::vector<std::string> args;
  std::string all = test::ReadHostFile(Dir + "/.args");
  for (std::size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
    args.push_back(all.substr(at, end - at));
  return args;
}

// The arguments the recording program got from Line, run in Dir.
std::vector<std::string> ArgsOf(const std::string& Line, const std::string& Dir) {
  EXPECT_TRUE(RunIn(Line, Dir)) << Line;
  return RecordedArgs(Dir);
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

// The hostile names, and the places of a script a template can put them:
// each line runs through the real /bin/sh in a directory of its own; what
// arrives (the recorder's arguments, or the file "out" a line writes) is
// exactly the name's bytes, and nothing else appears. Where no form can
// carry a name the value is refused and nothing is written.
struct THostileName {
  const char* Label;
  std::string Bytes;
};
const THostileName kHostile[] = {
    {"semicolon", "a;touch pwned"},
    {"ampersand", "a&touch pwned&"},
    {"pipe", "a|touch pwned"},
    {"redirection", "a>pwned"},
    {"substitution", "$(touch pwned).txt"},
    {"backquotes", "`touch pwned`.txt"},
    {"quote", "it's"},
    {"double quote", "say \"hi\""},
    {"backslash", "back\\slash\\"},
    {"newline", "two\nlines"},
    {"newline and quote", "x\n'; touch pwned; '"},
    {"star", "*"},
    {"dash", "-rf"},
    {"delimiter", "EOF"},
    {"delimiter line", "x\nEOF\ntouch pwned"},
    {"tab", "\tEOF"},
    {"brace", "a}b"},
    {"parameter", "${HOME}$HOME"},
    {"outside code page 866", "\xe4\xb8\xad \xff.txt"},
};

bool HasNewline(const std::string& N) { return N.find('\n') != std::string::npos; }
std::string Dashed(const std::string& N) { return N[0] == '-' ? "./" + N : N; }

// A place: the line's text with the name where "\x01" stands.
struct TPlace {
  const char* Label;
  const char* Line;
  // What arrives: the recorder's one argument, or with ToFile the file
  // "out"; Refused tells the names no form can carry there.
  std::string (*Arrives)(const std::string& N);
  bool (*Refused)(const std::string& N);
  bool ToFile = false;
};

std::string Same(const std::string& N) { return N; }
bool Never(const std::string&) { return false; }
bool Always(const std::string&) { return true; }

#define ARGREC QOR_ARGREC " "
#define V "\x01"
const TPlace kPlaces[] = {
    {"a word", ARGREC V, Dashed, Never},
    {"'...'", ARGREC "'" V "'", Dashed, Never},
    {"\"...\"", ARGREC "\"" V "\"", Dashed, Never},
    {"inside a word", ARGREC "pre\"" V "\"'post'", [](const std::string& N) { return "pre" + N + "post"; }, Never},
    {"after a $", ARGREC "$" V, [](const std::string& N) { return "$" + N; }, Never},
    {"after a $ in \"...\"", ARGREC "\"$" V "\"", [](const std::string& N) { return "$" + N; }, Never},
    {"$(...)", ARGREC "\"$(printf %s " V ")\"", Dashed, Never},
    {"\"...\" in $(...)", ARGREC "\"$(printf %s \"" V "\")\"", Dashed, Never},
    {"$(...) in $(...)", ARGREC "\"$(printf %s \"$(printf %s " V ")\")\"", Dashed, Never},
    {"`...`", "x=`printf %s " V "`; " ARGREC "\"$x\"", Dashed, Never},
    {"`...` in \"...\"", ARGREC "\"`printf %s \"" V "\"`\"", Dashed, Never},
    {"`...` in `...`", "x=`printf %s \"\\`printf %s " V "\\`\"`; " ARGREC "\"$x\"", Dashed, Never},
    {"$((...))", ARGREC "$((" V "))", Same, Always},
    {"${x-...}", ARGREC "${unset-" V "}", Same, Never},
    {"${x-...} in \"...\"", ARGREC "\"${unset-" V "}\"", Same,
     [](const std::string& N) { return N.find('\'') != std::string::npos; }},
    {"${x#...}", "x=" V "END; " ARGREC "\"${x#" V "}\"", [](const std::string&) { return std::string("END"); }, Never},
    {"${x%...}", "x=START" V "; " ARGREC "${x%" V "}", [](const std::string&) { return std::string("START"); },
     Never},
    {"a comment", ": # " V "\n" ARGREC "done", [](const std::string&) { return std::string("done"); }, HasNewline},
    {"a here-document", "cat >out <<EOF\n" V "\nEOF\n", [](const std::string& N) { return N + "\n"; }, Never, true},
    {"inside its line", "cat >out <<EOF\nname: " V " end\nEOF\n",
     [](const std::string& N) { return "name: " + N + " end\n"; }, Never, true},
    {"a <<- here-document", "cat >out <<-EOF\n\t" V "\n\tEOF\n", [](const std::string& N) { return N + "\n"; }, Never,
     true},
    {"a quoted here-document", "cat >out <<'EOF'\n" V "\nEOF\n", [](const std::string& N) { return N + "\n"; },
     [](const std::string& N) { return HasNewline(N) || N == "EOF"; }, true},
    {"a quoted <<- here-document", "cat >out <<-\"EOF\"\n\t" V "\n\tEOF\n",
     [](const std::string& N) { return N + "\n"; },
     [](const std::string& N) { return HasNewline(N) || N[0] == '\t' || N == "EOF"; }, true},
};
#undef V
#undef ARGREC

TEST(ShellQuoting, HostileNamesInEveryPlaceOfAScriptArriveExactlyOrAreRefused) {
  for (const TPlace& place : kPlaces) {
    for (const THostileName& name : kHostile) {
      ShellLine line;
      bool added = true;
      const std::string_view tmpl = place.Line;
      for (std::size_t from = 0;;) {
        const std::size_t at = tmpl.find('\x01', from);
        line.AddText(tmpl.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        added = line.AddValue(name.Bytes) && added;
        from = at + 1;
      }
      const std::string what = std::string(place.Label) + " / " + name.Label + ": " + line.Text();
      if (place.Refused(name.Bytes)) {
        EXPECT_TRUE(!added || line.Refused()) << what;
        continue;
      }
      ASSERT_TRUE(added && !line.Refused()) << what;
      const std::string dir = test::MakeTempDir("place");
      EXPECT_TRUE(RunIn(line.Text(), dir)) << what;
      if (place.ToFile) EXPECT_EQ(test::ReadHostFile(dir + "/out"), place.Arrives(name.Bytes)) << what;
      else EXPECT_EQ(RecordedArgs(dir), std::vector<std::string>{place.Arrives(name.Bytes)}) << what;
      EXPECT_EQ(test::HostDirNames(dir), std::vector<std::string>{place.ToFile ? "out" : ".args"})
          << "a name ran a command: " << what;
    }
  }
}

TEST(ShellQuoting, AScriptIsReadWholeAcrossItsLines) {
  // The body of a here-document begins after the command's line, and a
  // second document follows the first; after them the script is a script
  // again.
  const std::string dir = test::MakeTempDir("whole");
  ShellLine line;
  line.AddText("cat >out <<A; cat >>out <<'B'\n");
  ASSERT_TRUE(line.AddValue("$(touch pwned)"));
  line.AddText("\nA\n");
  ASSERT_TRUE(line.AddValue("`touch pwned`"));
  line.AddText("\nB\n" QOR_ARGREC " ");
  ASSERT_TRUE(line.AddValue(" ';touch pwned"));
  EXPECT_EQ(ArgsOf(line.Text(), dir), std::vector<std::string>{" ';touch pwned"}) << line.Text();
  EXPECT_EQ(test::ReadHostFile(dir + "/out"), "$(touch pwned)\n`touch pwned`\n");
  EXPECT_EQ(test::HostDirNames(dir), (std::vector<std::string>{".args", "out"}));
}

TEST(ShellQuoting, PlacesItCannotBeSureOfRefuseEveryValueAfterThem) {
  // The parenthesis of a case pattern inside $(...), <<<, a delimiter
  // line inside a body's substitution, $'...' with escapes: shells read
  // them apart, so nothing further is put in.
  for (const char* text : {"x=$(case a in a) ", "cat <<<", "echo $'a\\'b' ", "cat <<E\n$(echo\nE\n)"}) {
    ShellLine line;
    line.AddText(text);
    EXPECT_FALSE(line.AddValue("name")) << text;
    EXPECT_TRUE(line.Refused()) << text;
  }
  // Nor does a value become a here-document's delimiter.
  ShellLine line;
  line.AddText("cat <<");
  EXPECT_FALSE(line.AddValue("EOF"));
  // A refused value writes nothing.
  ShellLine comment;
  comment.AddText("# ");
  EXPECT_FALSE(comment.AddValue("a\nrm -rf x"));
  EXPECT_EQ(comment.Text(), "# ");
}

TEST(ShellQuoting, ALineAValueEndsADocumentWithRefusesTheScript) {
  // "E" of the text and "OF" of a value make the delimiter line.
  ShellLine line;
  line.AddText("cat <<'EOF'\nE");
  ASSERT_TRUE(line.AddValue("OF"));
  EXPECT_TRUE(line.Refused());
  line.AddText("\ntouch pwned\nEOF\n");
  EXPECT_TRUE(line.Refused());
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

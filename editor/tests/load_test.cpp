// Reading text files: the edge cases in both read modes, the line-end and
// code-page guesses, both position searches against offsets counted by
// hand, the files that are refused, the stops (Esc, the tick budget, a
// failing read, no memory), and the editor's loader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/twofish.h"
#include "core/arrays.h"
#include "core/memory.h"
#include "editor/tests/filekit.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/faults.h"
#include "platform/keycodes.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

constexpr uint32_t kLineModeBit = 1u << 12;     // OptionsE
constexpr uint32_t kEndsWhileReading = 1u << 13;  // OptionsE

enum class Mode { Block, Line };
const Mode kModes[] = {Mode::Block, Mode::Line};
const char* ModeName(Mode M) { return M == Mode::Block ? "block" : "line"; }

// A clock that moves on by Step with every look at it.
class SteppingClock : public os::ClockSource {
 public:
  explicit SteppingClock(int64_t AStep) : Step(AStep) {}
  int64_t MonotonicMs() override { return Ms += Step; }
  os::LocalDateTime Now() override { return {}; }
  void Sleep(int64_t) override {}
  int64_t Step = 0, Ms = 0;
};

class TextLoading : public test::EditorFiles {
 protected:
  void SetUp() override {
    EditorFiles::SetUp();
    EditorDefaults.NewLine = 0;
  }
  void TearDown() override { os::SetClock(nullptr); }

  static void Use(Mode M) {
    if (M == Mode::Line)
      EditorDefaults.OptionsE |= kLineModeBit;
    else
      EditorDefaults.OptionsE &= ~kLineModeBit;
  }
  // The lines of T:\F read with LineEnd and the tab width, in mode M.
  V Read(Mode M, std::string_view Bytes, int32_t LineEnd = 0, uint8_t Tabs = 0, TLoadTextParams* Out = nullptr) {
    Use(M);
    Put("f", Bytes);
    Owned<TStreamList> lines(new TStreamList);
    TLoadTextParams p;
    p.Lines = lines.get();
    p.FileName = "T:\\F";
    p.CodePage = kCpDos;
    p.LineEnd = LineEnd;
    p.ExpandTabs = Tabs ? 1 : 0;
    p.TabSize = Tabs;
    LoadTextFile(p, true, false);
    if (Out) *Out = p;
    V out;
    for (int32_t i = 0; i < lines->Count; ++i) out.push_back(lines->GetStr(i));
    return out;
  }
  // The answer of a probe for Position in mode M.
  int64_t Probe(Mode M, int64_t Position, int32_t LineEnd = 1) {
    Use(M);
    TLoadTextParams p;
    p.FileName = "T:\\F";
    p.CodePage = kCpDos;
    p.LineEnd = LineEnd;
    p.Position = Position;
    LoadTextFile(p, true, false);
    EXPECT_EQ(p.Loaded, 1);
    return p.Position;
  }
};

TEST_F(TextLoading, EdgeCasesInBothModes) {
  const std::string longLine(100000, 'x');
  const struct {
    std::string Bytes;
    int32_t LineEnd;
    uint8_t Tabs;
    V Lines;
  } kCases[] = {
      {"", 1, 0, {""}},
      {"a\r\nb\r\n", 1, 0, {"a", "b", ""}},
      {"no line end", 1, 0, {"no line end"}},
      // A CR LF file read as CR: the LFs begin the lines; what follows the
      // last CR is a line of its own, so nothing is lost.
      {"a\r\nb\r\n", 2, 0, {"a", "\nb", "\n"}},
      {"a\rb\nc\r\n", 3, 0, {"a\rb", "c\r", ""}},
      {"a\rb\r\nc\n", 1, 0, {"a\rb", "c\n"}},
      {"ab\tc", 1, 8, {"ab      c"}},
      {"\tx\t", 1, 4, {"    x   "}},
      {longLine + "\r\n" + longLine, 1, 0, {longLine, longLine}},
      {std::string("a\0b\x1A\r\n", 6), 1, 0, {std::string("a\0b\x1A", 4), ""}},
  };
  for (Mode m : kModes)
    for (const auto& c : kCases) {
      TLoadTextParams p;
      EXPECT_EQ(Read(m, c.Bytes, c.LineEnd, c.Tabs, &p), c.Lines) << ModeName(m) << " " << c.Bytes.substr(0, 20);
      EXPECT_EQ(p.Loaded, 1);
    }
}

TEST_F(TextLoading, MixedModeEndsLinesByMode) {
  // Block mode: LF, CR LF and a CR that ends the file; line mode: a lone
  // CR too.
  EXPECT_EQ(Read(Mode::Block, "a\rb\nc\r\nd\r", 4), (V{"a\rb", "c", "d", ""}));
  EXPECT_EQ(Read(Mode::Line, "a\rb\nc\r\nd\r", 4), (V{"a", "b", "c", "d", ""}));
}

TEST_F(TextLoading, LineEndFoundFromTheText) {
  const struct {
    std::string Bytes;
    int32_t Block, Line, LineWhileReading;
  } kCases[] = {
      {"a\nb\n", 3, 3, 3},
      {"a\rb\rc\n", 2, 2, 4},
      {"a\r\nb\nc\r\n", 1, 1, 4},
      {"a\r\nb\rc\n", 1, 1, 4},  // all counts equal: the NewLine default (CR LF)
      {"no end", 1, 1, 4},
  };
  for (const auto& c : kCases) {
    TLoadTextParams p;
    Read(Mode::Block, c.Bytes, 0, 0, &p);
    EXPECT_EQ(p.LineEnd, c.Block) << c.Bytes;
    Read(Mode::Line, c.Bytes, 0, 0, &p);
    EXPECT_EQ(p.LineEnd, c.Line) << c.Bytes;
    EditorDefaults.OptionsE |= kEndsWhileReading;
    Read(Mode::Line, c.Bytes, 0, 0, &p);
    EditorDefaults.OptionsE &= ~kEndsWhileReading;
    EXPECT_EQ(p.LineEnd, c.LineWhileReading) << c.Bytes;
  }
  EditorDefaults.NewLine = 2;
  TLoadTextParams p;
  Read(Mode::Block, "no end", 0, 0, &p);
  EXPECT_EQ(p.LineEnd, 3);
}

TEST_F(TextLoading, PositionSearchesAgainstCountedOffsets) {
  // o n e \r \n t w o \r \n \r \n f o u r
  // 0 1 2 3  4  5 6 7 8  9  10 11 12
  Put("f", "one\r\ntwo\r\n\r\nfour");
  const struct {
    Mode M;
    int64_t Ask, Answer;
  } kCases[] = {
      // Block mode: the byte that ends line N; the line whose end lies at
      // or after offset N.
      {Mode::Block, -1, 4}, {Mode::Block, -2, 9}, {Mode::Block, -3, 11}, {Mode::Block, -4, -1},
      {Mode::Block, 3, 1},  {Mode::Block, 5, 2},  {Mode::Block, 10, 3},  {Mode::Block, 12, -1},
      // Line mode: where line N starts; the first line that starts at or
      // after offset N.
      {Mode::Line, -1, 0},  {Mode::Line, -2, 5},  {Mode::Line, -3, 10},  {Mode::Line, -4, 12},
      {Mode::Line, -5, -1}, {Mode::Line, 1, 2},   {Mode::Line, 6, 3},    {Mode::Line, 11, 4},
      {Mode::Line, 13, -1},
  };
  for (const auto& c : kCases) EXPECT_EQ(Probe(c.M, c.Ask), c.Answer) << ModeName(c.M) << " " << c.Ask;
  // With a line store the whole file is read all the same.
  TLoadTextParams p;
  Use(Mode::Block);
  Owned<TStreamList> lines(new TStreamList);
  p.Lines = lines.get();
  p.FileName = "T:\\F";
  p.CodePage = kCpDos;
  p.LineEnd = 1;
  p.Position = -2;
  LoadTextFile(p, true, false);
  EXPECT_EQ(p.Position, 9);
  EXPECT_EQ(lines->Count, 4);
}

TEST_F(TextLoading, LineToFileOffset) {
  Put("f", "one\ntwo\n");
  EditorDefaults.OptionsE |= kLineModeBit;
  EXPECT_EQ(LineToFileOffset("T:\\F", 2, 8, 3), 4);
  EXPECT_EQ(LineToFileOffset("T:\\F", 9, 8, 3), -1) << "a file shorter than the line has no offset for it";
  EXPECT_EQ(LineToFileOffset("T:\\NONE", 1, 8, 3), -1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TextLoading, CodePageGuesses) {
  EditorUsedCodePages = 0x37;
  const std::string russian = os::Utf8ToCp866(
      "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация южных губерний "
      "даст мощный толчок подъёму сельского хозяйства.\r\n");
  std::string dos, win, koi;
  for (int i = 0; i < 20; ++i) {
    dos += russian;
    win += XlatDosToWin(russian);
    koi += XlatDosToKoi(russian);
  }
  std::string utf8 = os::Cp866ToUtf8(dos);
  const struct {
    std::string Bytes;
    int32_t CodePage;
  } kCases[] = {
      {dos, kCpDos},
      {win, kCpWin},
      {koi, kCpKoi},
      {utf8, kCpUtf8},
      {"\xEF\xBB\xBF" "plain", kCpUtf8},
      {std::string("\xFF\xFE" "a\0b\0\r\0\n\0", 10), kCpUtf16Le},
      {std::string("\xFE\xFF" "\0a\0b\0\r\0\n", 10), kCpUtf16Be},
  };
  for (Mode m : kModes)
    for (const auto& c : kCases) {
      Use(m);
      Put("f", c.Bytes);
      TLoadTextParams p;
      Owned<TStreamList> lines(new TStreamList);
      p.Lines = lines.get();
      p.FileName = "T:\\F";
      LoadTextFile(p, true, false);
      EXPECT_EQ(p.CodePage, c.CodePage) << ModeName(m) << " " << c.CodePage;
    }
  // Without statistics the CPOptions setting decides.
  EditorDefaults.Options &= ~(1u << 21);
  Put("f", win);
  static constexpr int32_t kWant[] = {1, 2, 3, 4, 5, 7, 6};
  for (uint16_t option : {0, 1, 2, 3, 4, 5, 6, 9}) {
    EditorCPOptions = option;
    TLoadTextParams p;
    p.FileName = "T:\\F";
    LoadTextFile(p, true, false);
    EXPECT_EQ(p.CodePage, option < 7 ? kWant[option] : 1) << option;
  }
  EditorCPOptions = 0;
}

TEST_F(TextLoading, MissingUnreadableAndOtherFiles) {
  const std::string fifo = Host("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Host("sub").c_str(), 0700), 0);
  EditorCPOptions = 2;
  for (Mode m : kModes) {
    Use(m);
    const struct {
      std::string Name;
      uint8_t Loaded;
      V Lines;
      std::size_t Boxes;
    } kCases[] = {
        {"T:\\NONE.TXT", 1, {""}, 0},  // a new file
        {"T:\\NODIR\\NONE.TXT", 1, {""}, 0},
        {"T:\\PIPE", 0, {}, 1},  // neither blocks nor counts as a text
        {"T:\\SUB", 0, {}, 1},
        {" ", 0, {""}, 0},
    };
    for (const auto& c : kCases) {
      Boxes().clear();
      Owned<TStreamList> lines(new TStreamList);
      TLoadTextParams p;
      p.Lines = lines.get();
      p.FileName = c.Name;
      LoadTextFile(p, true, false);
      EXPECT_EQ(p.Loaded, c.Loaded) << c.Name;
      V got;
      for (int32_t i = 0; i < lines->Count; ++i) got.push_back(lines->GetStr(i));
      EXPECT_EQ(got, c.Lines) << c.Name;
      ASSERT_EQ(Boxes().size(), c.Boxes) << c.Name;
      if (c.Boxes) {
        EXPECT_EQ(BoxTexts()[0], "T194%s|" + c.Name);
        EXPECT_EQ(Boxes()[0].Options, kErrorOK);
      }
      EXPECT_EQ(p.CodePage, kCpKoi) << c.Name;
    }
  }
  EditorCPOptions = 0;
}

TEST_F(TextLoading, StopsLeaveTheFileUnloaded) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "x\n";
  Put("many", many);
  Put("big", std::string(200000, 'y'));
  const auto load = [](std::string_view Name) {
    Owned<TStreamList> lines(new TStreamList);
    TLoadTextParams p;
    p.Lines = lines.get();
    p.FileName = Name;
    p.CodePage = kCpDos;
    LoadTextFile(p, true, false);
    return p.Loaded;
  };
  // The tick budget (10 ticks for a small file) used up: line mode looks
  // at its clock every 256 lines.
  SteppingClock clock(300);
  os::SetClock(&clock);
  Use(Mode::Line);
  EXPECT_EQ(load("T:\\MANY"), 0);
  // Esc at a tick; block mode looks at the clock after every chunk.
  CoreSeams.Ui.AppIdleEventKey = [] { return uint32_t{os::kbEsc}; };
  clock.Step = 100;
  EXPECT_EQ(load("T:\\MANY"), 0);
  Use(Mode::Block);
  EXPECT_EQ(load("T:\\BIG"), 0);
  CoreSeams.Ui.AppIdleEventKey = nullptr;
  EXPECT_EQ(load("T:\\BIG"), 1) << "ticks alone do not stop a read within its budget";
  os::SetClock(nullptr);
  EXPECT_TRUE(Boxes().empty()) << "a stop the user asked for is not reported";
  // A read that fails, and too little memory for the file.
  for (Mode m : kModes) {
    Use(m);
    os::FailNextCalls(os::FaultCall::Read, EIO, 100);
    EXPECT_EQ(load("T:\\BIG"), 0) << ModeName(m);
    os::ClearInjectedFaults();
  }
  Boxes().clear();
  SetMemoryBudget(100000);
  for (Mode m : kModes) {
    Use(m);
    EXPECT_EQ(load("T:\\BIG"), 0) << ModeName(m);
  }
  SetMemoryBudget(-1);
  EXPECT_EQ(BoxTexts(), (V{"T15", "T15"}));
}

TEST_F(TextLoading, EncryptedLinesAndWhatIsNoCipherText) {
  TextPassword = "pass";
  const std::string a = Base64EncodeStr(TwofishEncryptStr("pass", "first line"));
  const std::string b = Base64EncodeStr(TwofishEncryptStr("pass", ""));
  for (Mode m : kModes) {
    Use(m);
    Put("f", a + "\r\n" + b + "\r\n" + a);
    Owned<TStreamList> lines(new TStreamList);
    TLoadTextParams p;
    p.Lines = lines.get();
    p.FileName = "T:\\F";
    p.CodePage = kCpDos;
    LoadTextFile(p, true, true);
    ASSERT_EQ(p.Loaded, 1);
    ASSERT_EQ(lines->Count, 3);
    EXPECT_EQ(lines->GetStr(0), "first line");
    EXPECT_EQ(lines->GetStr(1), "");
    EXPECT_EQ(lines->GetStr(2), "first line");
    // A line that is no Base64 fails the whole read.
    Put("f", a + "\r\nnot base64\r\n");
    Boxes().clear();
    Owned<TStreamList> none(new TStreamList);
    p.Lines = none.get();
    LoadTextFile(p, true, true);
    EXPECT_EQ(p.Loaded, 0);
    EXPECT_EQ(BoxTexts(), (V{"T194%s|T:\\F"}));
  }
}

TEST_F(TextLoading, TheEditorsLoader) {
  Put("f", "one\ntwo");
  Owned<TEditor> e(Open("f", 0, 0));
  EXPECT_EQ(e->FileLoaded, 1);
  EXPECT_EQ(test::LinesOf(*e), (V{"one", "two"}));
  EXPECT_EQ(e->LineEnd, 3);
  EXPECT_EQ(e->Converter->CodePage, kCpDos);
  EXPECT_EQ(e->Encrypted, 0);
  // A file that is not there gives no lines and the CPOptions code page;
  // an option without a code page of its own gives "not known".
  EditorCPOptions = 9;
  Owned<TEditor> none(test::NewEditor({}, "T:\\NONE"));
  String name = none->FileName;
  none->Converter->CodePage = 2;
  EXPECT_EQ(ReadFileIntoEditor(*none, false, name), nullptr);
  EXPECT_EQ(none->FileLoaded, 0);
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(none->Converter->CodePage, 0);
  EditorCPOptions = 0;
  // A read with the password leaves the view its own copy of it.
  TextPassword = "secret";
  Put("g", Base64EncodeStr(TwofishEncryptStr("secret", "hidden")));
  Owned<TEditor> g(Open("g", kCpDos, 1, true));
  EXPECT_EQ(test::LinesOf(*g), (V{"hidden"}));
  EXPECT_EQ(g->Encrypted, 1);
  EXPECT_EQ(g->Password, "secret");
  EXPECT_EQ(SecretViewsShown, 1);
  g.reset();
  EXPECT_EQ(SecretViewsShown, 0);
}

TEST_F(TextLoading, DefaultLineEndByNewLine) {
  const int32_t kWant[] = {1, 2, 3, 1};
  for (uint16_t n = 0; n < 4; ++n) {
    EditorDefaults.NewLine = n;
    EXPECT_EQ(DefaultLineEnd(), kWant[n]) << n;
  }
}

}  // namespace
}  // namespace qor

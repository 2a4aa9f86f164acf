// The clipboard exchange, on a stand-in desktop clipboard in the bridge's
// entry table and a clipboard file in a directory of each test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/memory.h"
#include "core/progfiles.h"
#include "panels/clipboard.h"
#include "platform/console.h"
#include "platform/console_headless.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "shell/host/bridge.h"
#include "shell/host/clipfile.h"
#include "testkit/testkit.h"
#include "ui/tests/testapp.h"
#include "ui/tests/uitest.h"

namespace qor {
namespace {

// The stand-in desktop clipboard: what it was given, what it holds.
struct Desktop {
  std::vector<std::string> Copies;
  bool Takes = true;    // a copy succeeds
  bool HasText = false;
  std::string Text;     // pasted with a zero byte behind it
};
Desktop* gDesktop = nullptr;

// The stand-in in the bridge's entry table, and a clipboard file in a
// directory of the test's own.
class ClipboardKit {
 protected:
  void Install() {
    gDesktop = &Desk;
    ResetBridge();
    Bridge.XClipCopy = [](const char* Data, int32_t Len) -> QgBool {
      gDesktop->Copies.emplace_back(Data, static_cast<std::size_t>(Len));
      return gDesktop->Takes;
    };
    Bridge.XClipCanPaste = []() -> QgBool { return gDesktop->HasText; };
    Bridge.XClipPaste = [](int32_t* Len) -> char* {
      *Len = static_cast<int32_t>(gDesktop->Text.size() + 1);
      char* p = static_cast<char*>(std::malloc(gDesktop->Text.size() + 1));
      std::memcpy(p, gDesktop->Text.c_str(), gDesktop->Text.size() + 1);
      return p;
    };
    SystemSetup = TSystemSetup();
    HostClipDir = test::MakeTempDir("clip");
    std::string dir;
    ASSERT_EQ(os::HostToProgramPath(HostClipDir, dir), 0);
    ClipDir = dir + "\\";
  }
  void Remove() {
    DoneClipboard();
    ClipDir.clear();
    SystemSetup = TSystemSetup();
    ResetBridge();
  }

  // The switches: the desktop's clipboard, the file.
  void Use(bool Sys, bool File) {
    SystemSetup.Options = static_cast<uint16_t>(Sys ? SystemSetup.Options | 0x4 : SystemSetup.Options & ~0x4);
    SystemSetup.Advanced = static_cast<uint16_t>(File ? SystemSetup.Advanced | 0x2 : SystemSetup.Advanced & ~0x2);
  }
  std::string FilePath() const { return HostClipDir + "/qor.clp"; }
  std::string FileText() const {
    return access(FilePath().c_str(), F_OK) == 0 ? test::ReadHostFile(FilePath()) : "(none)";
  }

  Desktop Desk;
  std::string HostClipDir;
};

class Clipboard : public testing::Test, protected ClipboardKit {
 protected:
  void SetUp() override { Install(); }
  void TearDown() override { Remove(); }
};

TStreamList* ListOf(const std::vector<std::string>& Lines) {
  TStreamList* l = NewStreamList();
  for (const auto& s : Lines) l->InsertStr(s, -1);
  return l;
}

std::vector<std::string> LinesOf(TStreamList* L) {
  std::vector<std::string> out;
  for (int32_t i = 0; L && i < L->Count; ++i) out.push_back(L->GetStr(i));
  return out;
}

TEST_F(Clipboard, ExportsWholeLinesWithLineEndsBetween) {
  struct Case {
    std::vector<std::string> Lines;
    bool SingleLine;
    const char* Given;  // nullptr: nothing reached the desktop
  } cases[] = {
      {{"a", "b"}, false, "a\r\nb"},
      {{"a", "b"}, true, "ab"},
      {{"one"}, false, "one"},
      {{"a", ""}, false, "a\r\n"},
      {{"", ""}, true, nullptr},
      {{""}, false, nullptr},
      {{}, false, nullptr},
  };
  Use(false, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Lines) + (c.SingleLine ? " single" : ""));
    Desk.Copies.clear();
    Owned<TStreamList> lines(ListOf(c.Lines));
    EXPECT_EQ(CopyToClipboard(true, c.SingleLine, lines.get()), c.Given != nullptr);
    EXPECT_EQ(Desk.Copies, c.Given ? std::vector<std::string>{c.Given} : std::vector<std::string>{});
  }
  Use(true, false);
  EXPECT_FALSE(CopyToClipboard(false, false, nullptr));
  EXPECT_TRUE(Desk.Copies.empty());
}

TEST_F(Clipboard, LittleMemoryShortensTheTextToWholeLines) {
  const std::string a(3000, 'a'), b(3000, 'b');
  Owned<TStreamList> lines(ListOf({a, b, b, b}));
  // Room for the first line and its line end, not for the second.
  SetMemoryBudget(MemoryInUse() + 4080 + 3100);
  EXPECT_TRUE(CopyToClipboard(true, false, lines.get()));
  SetMemoryBudget(-1);
  ASSERT_EQ(Desk.Copies.size(), 1u);
  EXPECT_TRUE(Desk.Copies[0] == a + "\r\n") << Desk.Copies[0].size();
}

TEST_F(Clipboard, ImportsLinesAtEachLineFeed) {
  struct Case {
    std::string Text;
    bool SingleLine;
    std::vector<std::string> Lines;
  } cases[] = {
      {"a\r\nb\n", false, {"a", "b", ""}},
      {"a\nb", false, {"a", "b"}},
      {"\n", false, {"", ""}},
      {"\r\r\r", false, {}},
      {"", false, {}},
      {"a\r\nb\n", true, {"a\r\nb\n"}},
      {"", true, {}},
  };
  Desk.HasText = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Text) + (c.SingleLine ? " single" : ""));
    Desk.Text = c.Text;
    TStreamList* lines = ListOf({"old"});
    EXPECT_EQ(PasteFromClipboard(true, c.SingleLine, lines), !c.Lines.empty());
    EXPECT_EQ(LinesOf(lines), c.Lines);
    FreeObject(lines);
  }
}

TEST_F(Clipboard, TheFileServesWhereTheDesktopDoesNot) {
  struct Case {
    bool Sys, File, Force, Takes;
    bool Done;
    size_t Copies;
    const char* Written;  // what the clipboard file holds after the export
  } cases[] = {
      {true, true, false, true, true, 1, "(none)"},
      {true, true, false, false, true, 1, "a\r\nb\r\n"},
      {false, true, false, true, true, 0, "a\r\nb\r\n"},
      {false, false, true, true, true, 1, "(none)"},
      {false, false, false, true, false, 0, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Sys << c.File << c.Force << c.Takes);
    std::remove(FilePath().c_str());
    Use(c.Sys, c.File);
    Desk.Copies.clear();
    Desk.Takes = c.Takes;
    Owned<TStreamList> lines(ListOf({"a", "b"}));
    EXPECT_EQ(CopyToClipboard(c.Force, false, lines.get()), c.Done);
    EXPECT_EQ(Desk.Copies.size(), c.Copies);
    EXPECT_EQ(FileText(), c.Written);
  }

  // Pasting: the desktop while it holds text, else the file.
  test::WriteHostFile(FilePath(), "from\r\nthe file\r\n");
  Desk.Text = "desk";
  struct Paste {
    bool Sys, File, Force, HasText;
    bool Done;
    std::vector<std::string> Lines;
    bool CanPaste;
  } pastes[] = {
      {true, true, false, true, true, {"desk"}, true},
      {true, true, false, false, true, {"from", "the file"}, false},
      {false, true, true, true, true, {"desk"}, true},
      {false, true, false, true, true, {"from", "the file"}, true},
      {false, false, false, true, false, {"old"}, false},
  };
  for (const Paste& p : pastes) {
    SCOPED_TRACE(testing::Message() << p.Sys << p.File << p.Force << p.HasText);
    Use(p.Sys, p.File);
    Desk.HasText = p.HasText;
    TStreamList* lines = ListOf({"old"});
    EXPECT_EQ(PasteFromClipboard(p.Force, false, lines), p.Done);
    EXPECT_EQ(LinesOf(lines), p.Lines);
    FreeObject(lines);
    EXPECT_EQ(ClipboardCanPaste(), p.CanPaste);
  }
}

// Without the bridge library the copy also goes to the terminal's
// clipboard, and the file still carries it; with the library the library
// answers for the terminal itself.
TEST_F(Clipboard, WithoutTheLibraryTheTerminalsClipboardGetsTheCopyToo) {
  os::HeadlessConsole con;
  con.Install();
  Use(true, true);
  Owned<TStreamList> lines(ListOf({"a", "\xA0\xE1"}));
  Desk.Takes = false;
  EXPECT_TRUE(CopyToClipboard(false, false, lines.get()));
  EXPECT_EQ(Desk.Copies.size(), 1u);
  EXPECT_TRUE(con.TerminalClipboard.empty());
  ResetBridge();
  std::remove(FilePath().c_str());
  EXPECT_TRUE(CopyToClipboard(false, false, lines.get()));
  EXPECT_EQ(con.TerminalClipboard, std::vector<std::string>{"a\r\n\xA0\xE1"});
  EXPECT_EQ(FileText(), "a\r\n\xA0\xE1\r\n");
  // The desktop's clipboard switched off: nothing for the terminal.
  Use(false, true);
  EXPECT_TRUE(CopyToClipboard(false, false, lines.get()));
  EXPECT_EQ(con.TerminalClipboard.size(), 1u);
}

// The escape the terminal gets: UTF-8 with LF line ends, base64-encoded.
TEST(TerminalClipboard, TheEscapeCarriesTheTextAsUtf8InBase64) {
  EXPECT_EQ(os::ClipboardEscape(os::ToDesktopText("a\r\n\xA0")), "\x1b]52;c;YQrQsA==\x1b\\");
  EXPECT_EQ(os::ClipboardEscape("abc"), "\x1b]52;c;YWJj\x1b\\");
  EXPECT_EQ(os::ClipboardEscape(""), "\x1b]52;c;\x1b\\");
}

TEST_F(Clipboard, TheFileKeepsLinesAsTheyAre) {
  Owned<TStreamList> none(ListOf({}));
  EXPECT_TRUE(SaveClipboardFile(none.get()));
  EXPECT_EQ(test::ReadHostFile(FilePath()), "");
  TStreamList* lines = ListOf({"old"});
  EXPECT_TRUE(LoadClipboardFile(lines));
  EXPECT_EQ(LinesOf(lines), std::vector<std::string>{});

  Owned<TStreamList> some(ListOf({"first", "", " \xA0 "}));
  EXPECT_TRUE(SaveClipboardFile(some.get()));
  EXPECT_EQ(test::ReadHostFile(FilePath()), "first\r\n\r\n \xA0 \r\n");
  EXPECT_TRUE(LoadClipboardFile(lines));
  EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{"first", "", " \xA0 "}));

  // A missing file changes nothing.
  std::remove(FilePath().c_str());
  EXPECT_FALSE(ClipboardFileExists());
  EXPECT_FALSE(LoadClipboardFile(lines));
  EXPECT_EQ(LinesOf(lines).size(), 3u);
  FreeObject(lines);

  // The active set's file when it exists, else the other's.
  const auto saved = ConfigSets[0].Clipboard;
  ConfigSets[0].Clipboard = "first.clp";
  Language = 0;
  EXPECT_EQ(ClipboardFileName(), ClipDir.str() + "qor.clp");
  test::WriteHostFile(HostClipDir + "/first.clp", "");
  EXPECT_EQ(ClipboardFileName(), ClipDir.str() + "first.clp");
  ConfigSets[0].Clipboard = saved;
  Language = 1;
}

class ClipboardApp : public test::UiTest, protected ClipboardKit {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Install();
  }
  void TearDown() override {
    Remove();
    UiTest::TearDown();
  }
};

TEST_F(ClipboardApp, TheApplicationsCommandsReachTheDesktop) {
  Local<test::TestApp> app;
  InstallClipboardSeams();
  String text = "short text";
  Message(&app, evCommand, cmClipboardPut, &text);
  std::string longer(300, 'L');
  Message(&app, evCommand, cmClipboardPutLong, &longer);
  EXPECT_EQ(Desk.Copies, (std::vector<std::string>{"short text", longer}));

  // Pasting takes the desktop's first line, or keeps what the program
  // holds when neither the desktop nor the file has any.
  Desk.HasText = true;
  Desk.Text = "first\r\nsecond";
  String got;
  Message(&app, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, "first");
  Desk.HasText = false;
  SystemSetup.Advanced &= static_cast<uint16_t>(~0x2);
  Message(&app, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, "first");
  DoneClipboard();
  Message(&app, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, "");
}

}  // namespace
}  // namespace qor

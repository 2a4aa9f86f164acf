// The binding of the desktop bridge: the substitutes, the stand-in
// libraries loaded into this process, and the real library in child
// processes whose environment decides its session (qor_gatecheck), with
// recording stand-ins of the clipboard programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/boxhooks.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "platform/fs.h"
#include "platform/module.h"
#include "shell/host/bridge.h"
#include "testkit/testkit.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"

namespace qor {
namespace {

std::string ProgramPath(const std::string& Host) {
  std::string p;
  EXPECT_EQ(os::HostToProgramPath(Host, p), 0) << Host;
  return p;
}

std::string Gate(const char* Name) { return std::string(QOR_TEST_GATES) + "/libtestgate_" + Name + ".so"; }

// What a stand-in library was called with.
std::string GateLog(const std::string& Host) {
  os::ModuleHandle m = nullptr;
  void* log = nullptr;
  if (os::LoadModule(ProgramPath(Host), m) != 0 || os::QueryProcAddr(m, "TestGateLog", log) != 0) return "?";
  return reinterpret_cast<const char* (*)()>(log)();
}

// LoadBridgeFrom with its console lines.
std::string Bind(const std::string& Host) {
  testing::internal::CaptureStdout();
  LoadBridgeFrom(ProgramPath(Host));
  return testing::internal::GetCapturedStdout();
}

TEST(Bridge, SubstitutesAnswerWithoutTheLibrary) {
  std::vector<std::string> boxes;
  CoreSeams.Ui.LangText = [](int32_t N) { return String("T" + std::to_string(N) + " "); };
  static std::vector<std::string>* seen;
  seen = &boxes;
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) -> int32_t {
    seen->push_back(std::string(Text) + " " + std::to_string(Options));
    return kCmOK;
  };
  int32_t len = 5;
  EXPECT_EQ(Bridge.XClipPaste(&len), nullptr);
  EXPECT_EQ(len, 0);
  EXPECT_FALSE(Bridge.XClipCanPaste());
  EXPECT_FALSE(Bridge.XClipCopy("a", 1));
  EXPECT_FALSE(Bridge.IsBGWindow());
  EXPECT_EQ(Bridge.WinSwitchToProgramSh(42), 1);
  EXPECT_EQ(Bridge.WinQueryObjectSh("<WP_DESKTOP>"), 0);
  uint8_t title[256] = {3, 'o', 'l', 'd'};
  EXPECT_EQ(Bridge.WinQueryTaskTitleSh(1, title), 0);
  EXPECT_EQ(Bridge.WinSetTitleAndIconSh("QOR", "x.ico"), 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(Bridge.WinOpenObjectSh(1, 0, 1));
  EXPECT_EQ(Bridge.WinCreateObjectSh("WPProgram", "t", "", "<WP_DESKTOP>"), 0);
  const std::string box = "T1228 libqorgate.so 1025";
  EXPECT_EQ(boxes, (std::vector<std::string>{box, box}));
}

TEST(Bridge, BindsWhatTheLibraryOffers) {
  const std::string absent = test::MakeTempDir("gate") + "/libqorgate.so";
  struct Case {
    std::string Library;
    std::string Console;  // the line, with the library's name at "@"
    bool Windowed;
    bool Clipboard;       // the paste entry is the library's
    bool CopyAndTitle;    // so are the copy and title entries
  };
  const Case cases[] = {
      {absent, "Cannot load module @", false, false, false},
      {Gate("nocheck"), "Cannot load module @", false, false, false},
      {Gate("nodesktop"), "Cannot find Presentation Manager", false, false, false},
      {Gate("window"), "", true, false, true},
      {Gate("terminal"), "", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Library);
    ResetBridge();
    std::string line = c.Console;
    if (const std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, ProgramPath(c.Library));
    EXPECT_EQ(Bind(c.Library), line.empty() ? "" : line + "\n");
    EXPECT_EQ(WindowedSession, c.Windowed);
    int32_t len = 0;
    char* text = Bridge.XClipPaste(&len);
    EXPECT_EQ(text != nullptr, c.Clipboard);
    if (text) {
      EXPECT_EQ(std::string(text, static_cast<std::size_t>(len)), std::string("pasted\r\ntext", 13));
    }
    std::free(text);
    EXPECT_EQ(Bridge.XClipCanPaste() != 0, c.Clipboard);
    EXPECT_EQ(Bridge.XClipCopy("x", 1) != 0, c.CopyAndTitle);
    EXPECT_EQ(Bridge.IsBGWindow() != 0, c.Clipboard);
    EXPECT_EQ(Bridge.WinSwitchToProgramSh(41), c.Clipboard ? 42 : 1);
    EXPECT_EQ(BridgeIconPath.empty(), !c.CopyAndTitle);
  }
  // The one library with the title-and-icon entry was given "QOR" and the
  // icon in the start-up directory; the other's substitute was called.
  const String icon = MakePath(StartDirPath(), "qoros2pm.ico");
  EXPECT_NE(GateLog(Gate("terminal")).find("WinSetTitleAndIconSh QOR " + icon.str() + "\n"), std::string::npos);
  EXPECT_EQ(GateLog(Gate("window")).find("WinSetTitleAndIconSh"), std::string::npos);
}

TEST(Bridge, BindsOncePerProcessAndTheTitleOnlyWhenItChanges) {
  EXPECT_EQ(Bind(Gate("window")), "");
  // A second pass of the main body binds nothing.
  EXPECT_EQ(Bind(Gate("terminal")), "");
  testing::internal::CaptureStdout();
  LoadBridge(true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(WindowedSession);
  EXPECT_EQ(Bridge.XClipPaste(nullptr), nullptr);

  const std::string before = GateLog(Gate("window"));
  SetWindowTitle("Editor");
  SetWindowTitle("Editor");
  InstallBridgeSeams();
  UiSeams.Bridge.WindowTitle("Editor");
  UiSeams.Bridge.WindowTitle("Viewer");
  EXPECT_EQ(GateLog(Gate("window")).substr(before.size()), "XSetTitle QOR: Editor\nXSetTitle QOR: Viewer\n");
  EXPECT_FALSE(UiSeams.Bridge.IsBGWindow());

  // The framework's reset forgets the session kind; the seams bring it back.
  WindowedSession = false;
  InstallBridgeSeams();
  EXPECT_TRUE(WindowedSession);
  // Without binding, the substitutes.
  LoadBridge(false);
  EXPECT_FALSE(Bridge.XClipCopy("x", 1));
}

TEST(Bridge, RefusesALibraryOthersMayWrite) {
  const std::string dir = test::MakeTempDir("gate");
  const std::string lib = dir + "/libqorgate.so";
  test::WriteHostFile(lib, test::ReadHostFile(Gate("terminal")));
  for (mode_t mode : {0775, 0757}) {
    SCOPED_TRACE(mode);
    ResetBridge();
    ASSERT_EQ(chmod(lib.c_str(), mode), 0);
    EXPECT_EQ(Bind(lib), "Cannot load module " + ProgramPath(lib) + "\n");
    EXPECT_FALSE(Bridge.XClipCanPaste());
  }
  ResetBridge();
  ASSERT_EQ(chmod(lib.c_str(), 0755), 0);
  EXPECT_EQ(Bind(lib), "");
  EXPECT_TRUE(Bridge.XClipCanPaste());
}

// ------------------------------------------------------- the real library

std::string Hex(std::string_view Bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : Bytes) {
    out += kDigits[static_cast<uint8_t>(c) >> 4];
    out += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return out;
}

// A directory of stand-ins of the clipboard programs; each writes down
// its arguments and its input under Record.
struct StandIns {
  std::string Dir = test::MakeTempDir("standins");
  std::string Record = test::MakeTempDir("record");

  void Add(const std::string& Name, const std::string& Body, const std::string& In = "") {
    const std::string path = (In.empty() ? Dir : In) + "/" + Name;
    test::WriteHostFile(path, "#!/bin/sh\necho \"$@\" >> '" + Record + "/" + Name + ".args'\n" + Body + "\n");
    chmod(path.c_str(), 0755);
  }
  // The recording copy program, and the paste program answering Text.
  void AddCopy(const std::string& Name, const std::string& In = "") {
    Add(Name, "/bin/cat > '" + Record + "/" + Name + ".in'", In);
  }
  void AddPaste(const std::string& Name, const std::string& Types, const std::string& Text) {
    Add(Name, "for a in \"$@\"; do\n"
              "  if [ \"$a\" = --list-types ] || [ \"$a\" = TARGETS ]; then printf '" + Types + "'; exit 0; fi\n"
              "done\n"
              "printf '" + Text + "'");
  }
  std::string Read(const std::string& File) const {
    struct stat st {};
    return stat((Record + "/" + File).c_str(), &st) == 0 ? test::ReadHostFile(Record + "/" + File) : "(none)";
  }
};

// qor_gatecheck on the real library: Env beside the sandbox's own, no
// display unless Env sets one, detached from any terminal.
std::string GateCheck(const std::vector<std::string>& Env, const std::vector<std::string>& Steps,
                      const std::string& Dir = test::SandboxDir()) {
  std::vector<std::string> env = test::CurrentEnvironment({"PATH", "DISPLAY", "WAYLAND_DISPLAY"});
  env.insert(env.end(), Env.begin(), Env.end());
  std::vector<std::string> argv = {QOR_GATECHECK, QORGATE_LIBRARY};
  argv.insert(argv.end(), Steps.begin(), Steps.end());
  std::string out;
  const int rc = test::RunDetached(argv, Dir, env, out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

TEST(RealBridge, TakesTheClipboardThroughTheDesktopsPrograms) {
  StandIns s;
  s.AddCopy("wl-copy");
  s.AddPaste("wl-paste", "image/png\\ntext/plain;charset=utf-8\\n", "a\\n\\320\\261\\342\\202\\254\\n");
  s.AddCopy("xclip");
  // On Wayland: UTF-8 with LF out, code page 866 with CR LF in, what code
  // page 866 lacks as '?', the length counting the zero byte.
  const std::string out = GateCheck({"PATH=/nonexistent:" + s.Dir, "WAYLAND_DISPLAY=wayland-test"},
                                    {"windowed", "canpaste", "copy", Hex("a\r\n\xA1\r\nz"), "paste"});
  EXPECT_EQ(out, "windowed 1\ncanpaste 1\ncopy 1\npaste 8 " + Hex(std::string("a\r\n\xA1?\r\n", 7)) + "00\n");
  EXPECT_EQ(s.Read("wl-copy.in"), "a\n\xD0\xB1\nz");
  EXPECT_EQ(s.Read("wl-copy.args"), "\n");
  EXPECT_EQ(s.Read("wl-paste.args"), "--list-types\n--no-newline --type text\n");
  EXPECT_EQ(s.Read("xclip.args"), "(none)");

  // With only an X display the X programs serve.
  EXPECT_EQ(GateCheck({"PATH=" + s.Dir, "DISPLAY=:77"}, {"copy", Hex("x")}), "copy 1\n");
  EXPECT_EQ(s.Read("xclip.args"), "-selection clipboard -in\n");
  EXPECT_EQ(s.Read("xclip.in"), "x");
}

TEST(RealBridge, RunsNoProgramOutsidePathsAbsoluteEntriesAndStopsOneThatHangs) {
  StandIns s;
  const std::string cwd = test::MakeTempDir("cwd");
  s.AddCopy("wl-copy", cwd);
  s.AddCopy("xclip", cwd);
  EXPECT_EQ(GateCheck({"PATH=.::" + s.Dir, "WAYLAND_DISPLAY=w", "DISPLAY=:1"}, {"copy", Hex("x"), "canpaste"}, cwd),
            "copy 0\ncanpaste 0\n");
  EXPECT_EQ(s.Read("wl-copy.args"), "(none)");
  EXPECT_EQ(s.Read("xclip.args"), "(none)");

  // A program that never ends is killed with what it started.
  s.Add("wl-copy", "/bin/sleep 600 &\necho $! > '" + s.Record + "/child'\nwait");
  EXPECT_EQ(GateCheck({"PATH=" + s.Dir, "WAYLAND_DISPLAY=w"}, {"copy", Hex("x")}), "copy 0\n");
  const pid_t child = std::atoi(s.Read("child").c_str());
  ASSERT_GT(child, 0);
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = kill(child, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

TEST(RealBridge, OnATerminalWithoutDisplayCopiesAndTitlesByEscapes) {
  const std::string empty = test::MakeTempDir("nothing");
  std::vector<std::string> env = test::CurrentEnvironment({"PATH", "DISPLAY", "WAYLAND_DISPLAY"});
  env.push_back("PATH=" + empty);
  const std::string sixty = "\x87\xA0\xA3\xAE\xAB\xAE\xA2\xAE\xAA" + std::string(50, 't') + "E";
  test::PtyProgram p;
  ASSERT_TRUE(p.Start({QOR_GATECHECK, QORGATE_LIBRARY, "windowed", "copy", Hex("a\r\n\xA1"), "title", Hex(sixty),
                       "title", Hex(sixty + "F"), "title", Hex("a\x07" "b\x1b"), "title", ""},
                      env, test::SandboxDir()));
  EXPECT_EQ(p.Wait(), 0) << p.Output();
  const std::string& out = p.Output();
  EXPECT_NE(out.find("windowed 0"), std::string::npos) << out;
  EXPECT_NE(out.find("copy 0"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b]52;c;YQrQsQ==\x1b\\"), std::string::npos) << out;
  // Sixty characters whole, the sixty-first cut, control characters left
  // out, and an empty title clears it.
  const std::string shown = "\x1b]2;\xD0\x97\xD0\xB0\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xBA" +
                            std::string(50, 't') + "E\x1b\\";
  const std::size_t first = out.find(shown);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(shown, first + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("EF"), std::string::npos);
  EXPECT_NE(out.find("\x1b]2;ab\x1b\\"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b]2;\x1b\\"), std::string::npos) << out;
  // The terminal's own title is kept on its title stack meanwhile.
  EXPECT_EQ(out.find("\x1b[22;0t"), out.find("\x1b]2;") - 7);
  EXPECT_EQ(out.rfind("\x1b[22;0t"), out.find("\x1b[22;0t"));
  EXPECT_NE(out.find("\x1b[23;0t", out.rfind("\x1b]2;")), std::string::npos) << out;
}

}  // namespace
}  // namespace qor

// The desktop file: what a closed and rebuilt application gets back, the
// header's refusals, damaged and truncated files, the pending action, the
// owner check, the swap file, and writes that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/progfiles.h"
#include "core/random.h"
#include "highlight/definitions.h"
#include "platform/faults.h"
#include "platform/osfile.h"
#include "shell/app/app.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/macros.h"
#include "shell/config/config.h"
#include "shell/desktopfile.h"
#include "shell/gadgets/clock.h"
#include "shell/gadgets/trashcan.h"
#include "shell/host/startstate.h"
#include "shell/tests/appkit.h"
#include "shell/windows/openfile.h"
#include "shell/windows/savedstate.h"
#include "testkit/testkit.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

// Takes command 150 from the desktop (as a panel takes a directory to
// show), and writes down the short string its info names.
class OpenProbe : public TView {
 public:
  OpenProbe() : TView(TRect()) { Options |= ofPostProcess; }
  void HandleEvent(TEvent& E) override {
    if (E.What != evCommand || E.Message.Command != 150) return;
    Taken.push_back(E.Message.InfoPtr ? static_cast<const String*>(E.Message.InfoPtr)->str() : "");
    ClearEvent(E);
  }
  std::vector<std::string> Taken;
};

class DesktopTest : public test::AppTest {
 protected:
  void SetUp() override {
    HomeHost = test::MakeTempDir("home");
    test::MapDrive('H', HomeHost);
    SavedHome_ = HomeDir;
    HomeDir = "H:\\";
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    HomeDir = SavedHome_;
  }

  // The application closed (writing the desktop file) and built again
  // (reading it).
  void Restart() {
    FreeObject(App);
    App = new TShellApp;
  }
  std::string DeskHost() const { return HomeHost + "/qor.dsk"; }
  static std::string SwapHost() {
    std::string host;
    EXPECT_EQ(os::ResolveHostPath(SwapDesktopFileName().view(), host), 0);
    return host;
  }
  // The windows of the desktop front to back: title, bounds, hidden.
  static std::vector<std::string> Windows() {
    std::vector<std::string> out;
    Framework.Desktop->ForEach([&](TView* V) {
      if (!IsExactly<TWindow>(V)) return;
      auto* w = static_cast<TWindow*>(V);
      const TRect r = w->GetBounds();
      out.push_back(PStrValue(w->Title).str() + " " + std::to_string(r.A.X) + "," + std::to_string(r.A.Y) + "," +
                    std::to_string(r.B.X) + "," + std::to_string(r.B.Y) + ((w->State & sfVisible) ? "" : " hidden"));
    });
    return out;
  }
  static TWindow* AddWindow(const char* Title, TRect R) {
    auto* w = new TWindow(R, Title, wnNoNumber);
    Framework.Desktop->Insert(w);
    return w;
  }
  static void CloseWindows() {
    std::vector<TView*> windows;
    Framework.Desktop->ForEach([&](TView* V) {
      if (IsExactly<TWindow>(V)) windows.push_back(V);
    });
    for (TView* v : windows) FreeObject(v);
  }
  // The bytes WriteDesktop gives for the desktop as it is.
  std::string Written() {
    SaveDesktopNow();
    return test::ReadHostFile(DeskHost());
  }
  bool Queued(uint32_t Command) const {
    for (int32_t i = 0; i < AppState.QueueCount; ++i)
      if (AppState.Queue[i].What == evCommand && AppState.Queue[i].Message.Command == Command) return true;
    return false;
  }

  std::string HomeHost;

 private:
  String SavedHome_;
};

TEST_F(DesktopTest, AClosedApplicationComesBackWithItsWindowsAndValues) {
  AddWindow("First", TRect(2, 1, 40, 12));
  AddWindow("Second", TRect(10, 5, 60, 20))->Hide();
  AppState.MacroSlots = new TCollection(10, 10);
  for (int i = 0; i < 9; ++i) AppState.MacroSlots->Insert(nullptr);
  auto* macro = new TMacroBuffer;
  macro->Add(0x1E61, 0);
  macro->Add(0x3062, 2);
  AppState.MacroSlots->AtPut(2, macro);
  TrashCan->Show();
  TRect trash(60, 15, 65, 18);
  TrashCan->Locate(trash);
  TRect moved(0, 0, 10, 1);
  App->Clock->Locate(moved);
  EditorRect = TRect(1, 2, 30, 20);
  HighlightSwitch = 0x5A;
  HelpBookmarks[5] = 7;
  FindFileSearchRec[1] = 'X';
  SelectMaskRec[0] = 2;
  CommandLineSetup.Options |= 0x08;
  CmdLineText = "make all";
  Restart();
  EXPECT_EQ(Windows(), (std::vector<std::string>{"Second 10,5,60,20 hidden", "First 2,1,40,12"}));
  ASSERT_TRUE(AppState.MacroSlots);
  ASSERT_EQ(AppState.MacroSlots->Count, 9);
  auto* back = static_cast<TMacroBuffer*>(AppState.MacroSlots->At(2));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Count, 2);
  EXPECT_EQ(AppState.MacroSlots->At(0), nullptr);
  ASSERT_TRUE(TrashCan);
  EXPECT_TRUE(TrashCan->State & sfVisible);
  EXPECT_EQ(TrashCan->GetBounds(), trash);
  EXPECT_EQ(App->Clock->GetBounds().B.X, 80) << "the clock is at its own place again";
  EXPECT_EQ(EditorRect, TRect(1, 2, 30, 20));
  EXPECT_EQ(HighlightSwitch, 0x5A);
  EXPECT_EQ(HelpBookmarks[5], 7);
  EXPECT_EQ(FindFileSearchRec[1], 'X');
  EXPECT_EQ(SelectMaskRec[0], 2);
  EXPECT_EQ(CmdLineText, "make all");
  EXPECT_TRUE(Framework.Desktop && static_cast<TDesktop*>(Framework.Desktop)->Background);
  struct stat st {};
  ASSERT_EQ(stat(DeskHost().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A hidden trash can comes back at its default place.
  TrashCan->Hide();
  Restart();
  EXPECT_FALSE(TrashCan->State & sfVisible);
  EXPECT_EQ(TrashCan->GetBounds(), TrashCanBounds(Framework.Desktop->GetExtent()));
}

// Each refusal shows its text and queues 3006; nothing is read.
TEST_F(DesktopTest, TheHeaderRefusesShortForeignAndOtherFiles) {
  AddWindow("Kept", TRect(2, 1, 40, 12));
  const std::string good = Written();
  auto patched = [&](std::size_t At, std::string_view Bytes) {
    std::string b = good;
    b.replace(At, Bytes.size(), Bytes);
    return b;
  };
  const std::size_t version = kDesktopSignature.size() + 1;
  const std::size_t format = version + kDesktopVersion.size();
  const struct {
    std::string Bytes;
    const char* Text;
  } cases[] = {
      {good.substr(0, 47), "Cannot read the desktop file."},
      {patched(0, "q"), "written by another version"},
      {patched(46, "\x18"), "written by another version"},
      {patched(version + 12, "25"), "written by another version"},
      {patched(format, std::string("\xF9\x1A\x32\x01", 4)), "written by another version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    test::WriteHostFile(DeskHost(), c.Bytes);
    CloseWindows();
    AnswerBoxes();
    AppState.QueueCount = 0;
    ReadDesktop();
    ASSERT_EQ(BoxTexts.size(), 1u);
    EXPECT_NE(BoxTexts[0].find(c.Text), std::string::npos) << BoxTexts[0];
    EXPECT_TRUE(Queued(3006));
    EXPECT_TRUE(Windows().empty());
  }
  test::WriteHostFile(DeskHost(), good);
  AnswerBoxes();
  ReadDesktop();
  EXPECT_TRUE(BoxTexts.empty());
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(DesktopTest, AFileOfAnotherUserOrThatOthersMayWriteIsNotRead) {
  AddWindow("Theirs", TRect(2, 1, 40, 12));
  const std::string good = Written();
  for (const bool otherOwner : {true, false}) {
    SCOPED_TRACE(otherOwner ? "another owner" : "group may write");
    test::WriteHostFile(DeskHost(), good);
    if (otherOwner) {
      if (geteuid() != 0) GTEST_SKIP() << "giving a file away takes the super-user";
      ASSERT_EQ(chown(DeskHost().c_str(), 65534, 65534), 0);
    } else {
      ASSERT_EQ(chmod(DeskHost().c_str(), 0620), 0);
    }
    CloseWindows();
    AnswerBoxes();
    ReadDesktop();
    ASSERT_EQ(BoxTexts.size(), 1u);
    EXPECT_NE(BoxTexts[0].find("Cannot read the desktop file."), std::string::npos);
    EXPECT_TRUE(Windows().empty());
    unlink(DeskHost().c_str());
  }
}

// Cut at every length and damaged at fixed-seed places, the file loads
// what it can: never a crash or a hang, the windows before a cut kept.
TEST_F(DesktopTest, ADamagedFileLoadsWhatComesBeforeTheDamage) {
  AddWindow("One", TRect(2, 1, 40, 12));
  const std::string single = Written();
  // Two behind One, in front of the background.
  auto* desk = static_cast<TDesktop*>(Framework.Desktop);
  desk->InsertBefore(new TWindow(TRect(10, 5, 60, 20), "Two", wnNoNumber), desk->Background);
  const std::string full = Written();
  // Window Two starts where the files first differ; what follows it (the
  // background, the list's 0 and the fields after it) is the same in both.
  std::size_t two = 0;
  while (two < single.size() && single[two] == full[two]) ++two;
  const std::size_t tail = single.size() - two;
  const std::size_t listEnd = full.size() - tail;
  ASSERT_LT(two, listEnd);
  AnswerBoxes(os::PcKey::Esc);
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    test::WriteHostFile(DeskHost(), full.substr(0, cut));
    CloseWindows();
    ReadDesktop();
    const std::size_t expected = (cut >= two) + (cut >= listEnd);
    ASSERT_EQ(Windows().size(), expected);
    ASSERT_TRUE(desk->Background) << "a desktop always has its background";
  }
  LinearRandom random;
  random.Seed(21);
  for (int i = 0; i < 600; ++i) {
    std::string bytes = full;
    for (int n = 1 + static_cast<int>(random.Next() % 3); n > 0; --n)
      bytes[random.Next() % bytes.size()] = static_cast<char>(random.Next() >> 24);
    test::WriteHostFile(DeskHost(), bytes);
    CloseWindows();
    ReadDesktop();
    EXPECT_LE(Windows().size(), 2u);
    Framework.Desktop->ForEach([](TView* V) { EXPECT_NE(dynamic_cast<TView*>(V), nullptr); });
  }
}

TEST_F(DesktopTest, AStoredObjectThatIsNoViewOrDoesNotLoadIsADamagedFileNotAStop) {
  // A string list (52) in the window list, whole or as its type alone, and
  // as the macro slots: what came before it stays, the box tells, and the
  // next start works the same.
  AddWindow("One", TRect(2, 1, 40, 12));
  const std::string full = Written();
  const std::string tail = [&] {
    CloseWindows();
    return Written();
  }();
  // The files differ from where window One was stored on.
  std::size_t one = 0;
  while (one < tail.size() && tail[one] == full[one]) ++one;
  const std::string list = std::string("\x34\0\0\0", 4);
  const std::string header = list + std::string("\xE4\x04\0\0\x10\0\0\0", 8);
  AnswerBoxes(os::PcKey::Enter);
  for (const std::string& bad : {full.substr(0, one) + list, full.substr(0, one) + header + full.substr(one)}) {
    for (int start = 0; start < 2; ++start) {
      test::WriteHostFile(DeskHost(), bad);
      CloseWindows();
      ReadDesktop();
      EXPECT_EQ(Windows().size(), 0u);
      ASSERT_EQ(BoxTexts.size(), 1u);
      EXPECT_NE(BoxTexts[0].find("Error reading the desktop file."), std::string::npos);
      BoxTexts.clear();
    }
  }
}

TEST_F(DesktopTest, AFileCutShortIsToldOnceTheDesktopShowsAgain) {
  // Stored on a smaller screen, the desktop is hidden while the windows
  // load: the box comes when it shows again, for a cut anywhere before the
  // tools' blocks (which end where the file ends).
  AddWindow("One", TRect(2, 1, 40, 12));
  AddWindow("Two", TRect(5, 3, 50, 15));
  const std::string full = Written();
  Local<TMemoryStream> tools;
  StoreToolState(tools);
  Con.Resize(100, 30);
  Run(20);
  StartupDefaults.Load &= ~0x02u;
  AnswerBoxes(os::PcKey::Enter);
  std::size_t told = 0;
  for (std::size_t cut = kMinDesktopSize; cut < full.size() - static_cast<std::size_t>(tools.GetSize()); cut += 7) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    test::WriteHostFile(DeskHost(), full.substr(0, cut));
    CloseWindows();
    BoxTexts.clear();
    ReadDesktop();
    ASSERT_EQ(BoxTexts.size(), 1u);
    ASSERT_NE(BoxTexts[0].find("desktop file"), std::string::npos) << BoxTexts[0];
    ++told;
    EXPECT_EQ(Framework.Desktop->Size, (TPoint{100, 27}));
  }
  EXPECT_GT(told, 100u);
  test::WriteHostFile(DeskHost(), full);
  BoxTexts.clear();
  ReadDesktop();
  EXPECT_TRUE(BoxTexts.empty());
}

// Field 5: "+" and a directory queue command 150 with the directory and
// keep the start command from being queued.
TEST_F(DesktopTest, APendingActionQueuesItsCommandInsteadOfTheStartCommand) {
  std::string bytes = Written();
  const std::size_t field5 = kDesktopSignature.size() + 1 + kDesktopVersion.size() + 4 + 1;
  ASSERT_EQ(bytes[field5], '\0');
  const std::string action = "+H:\\SUBDIR";
  bytes.replace(field5, 1, static_cast<char>(action.size()) + action);
  RunAfterStart = true;
  FreeObject(App);
  test::WriteHostFile(DeskHost(), bytes);
  App = new TShellApp;
  auto* probe = new OpenProbe;
  Framework.Desktop->Insert(probe);
  EXPECT_FALSE(RunAfterStart);
  EXPECT_FALSE(Queued(3026));
  Run(20);
  EXPECT_EQ(probe->Taken, std::vector<std::string>{"H:\\SUBDIR"});
  EXPECT_EQ(PendingActionCommand('*'), 10501u);
  EXPECT_EQ(PendingActionCommand('}'), 151u);
  EXPECT_EQ(PendingActionCommand('a'), 0u);
}

// Written on 80 x 25, read on 80 x 50: with Startup Defaults Load bit 0x02
// the screen goes back to the stored mode; without it the windows follow
// their grow modes to the larger desktop.
TEST_F(DesktopTest, ALargerScreenTakesTheStoredModeOrScalesTheWindows) {
  for (const bool storedMode : {true, false}) {
    SCOPED_TRACE(storedMode ? "stored mode" : "scaled");
    CloseWindows();
    Con.Resize(80, 25);
    Run(20);
    AddWindow("Half", TRect(0, 0, 40, 11));
    const std::string bytes = Written();
    Con.Resize(80, 50);
    Run(20);
    ASSERT_EQ(App->Size.Y, 50);
    StartupDefaults.Load = storedMode ? (StartupDefaults.Load | 0x02) : (StartupDefaults.Load & ~0x02u);
    test::WriteHostFile(DeskHost(), bytes);
    CloseWindows();
    ReadDesktop();
    Run(20);
    if (storedMode) {
      EXPECT_EQ(App->Size, (TPoint{80, 25}));
      EXPECT_EQ(Windows(), std::vector<std::string>{"Half 0,0,40,11"});
    } else {
      EXPECT_EQ(App->Size, (TPoint{80, 50}));
      EXPECT_EQ(Windows(), std::vector<std::string>{"Half 0,0,40,24"});  // 11 of 22 rows, of 47
    }
  }
}

// A plain name in field 5 is a temporary file a former run left: erased
// when it lies in the program's private swap directory, kept elsewhere.
TEST_F(DesktopTest, APlainPendingNameIsErasedOnlyInThePrivateSwapDirectory) {
  const std::string good = Written();
  const std::size_t field5 = kDesktopSignature.size() + 1 + kDesktopVersion.size() + 4 + 1;
  std::string swapHost;
  ASSERT_EQ(os::ResolveHostPath(SwapDirPath().view(), swapHost), 0);
  test::WriteHostFile(swapHost + "/left.tmp", "x");
  test::WriteHostFile(HomeHost + "/mine.txt", "x");
  AnswerBoxes();
  for (const std::string& name : {" " + SwapDirPath().str() + "left.tmp ", std::string("H:\\mine.txt")}) {
    std::string bytes = good;
    bytes.replace(field5, 1, static_cast<char>(name.size()) + name);
    test::WriteHostFile(DeskHost(), bytes);
    ReadDesktop();
  }
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts[0];
  struct stat st {};
  EXPECT_NE(stat((swapHost + "/left.tmp").c_str(), &st), 0) << "erased";
  EXPECT_EQ(test::ReadHostFile(HomeHost + "/mine.txt"), "x");
}

TEST_F(DesktopTest, WithoutUnloadBit2OnlyTheSwapFileIsWritten) {
  const std::string old = Written();
  AddWindow("Swapped", TRect(2, 1, 40, 12));
  StartupDefaults.UnLoad &= ~0x02u;
  StartupPass = false;  // the next pass of the process, which keeps today's swap file
  Restart();
  EXPECT_EQ(test::ReadHostFile(DeskHost()), old);
  EXPECT_EQ(Windows().size(), 1u) << "the swap file is read first";
  struct stat st {};
  ASSERT_EQ(stat(SwapHost().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DesktopTest, AFailedWriteLeavesTheOldFileAsItWas) {
  const std::string old = Written();
  AddWindow("Lost", TRect(2, 1, 40, 12));
  const struct {
    os::FaultCall Call;
    const char* Text;
  } cases[] = {
      {os::FaultCall::Write, "Cannot write the file"},
      {os::FaultCall::Flush, "Cannot write the file"},
      {os::FaultCall::Replace, "Cannot rename the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    AnswerBoxes();
    os::FailNextCalls(c.Call, EIO);
    SaveDesktopNow();
    EXPECT_EQ(test::ReadHostFile(DeskHost()), old);
    EXPECT_EQ(test::HostDirNames(HomeHost), std::vector<std::string>{"qor.dsk"});
    ASSERT_EQ(BoxTexts.size(), 1u);
    EXPECT_NE(BoxTexts[0].find(c.Text), std::string::npos) << BoxTexts[0];
  }
}

}  // namespace
}  // namespace qor

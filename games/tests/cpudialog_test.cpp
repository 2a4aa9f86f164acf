// The CPU information dialog on the application's desktop: command 3039,
// what it shows, the heading over the list, the moves between register
// groups, the box of CPUID levels with and without the lift of the leaf
// cap, the refusal without CPUID, and the saved report: into a new file,
// over an existing one, onto a link and with a failing write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "games/sysinfo/cpudialog.h"
#include "games/sysinfo/cpuinfo.h"
#include "games/sysinfo/cpuprobe.h"
#include "games/tests/cpukit.h"
#include "platform/faults.h"
#include "platform/keycodes.h"
#include "shell/base/services.h"
#include "shell/tests/scriptkit.h"
#include "testkit/testkit.h"
#include "ui/controls/buttons.h"
#include "ui/controls/statictext.h"
#include "ui/tests/modaltexts.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using os::PcKey;

constexpr uint32_t cmDirChangedOut = 3038;  // the directory-changed notification as windows get it

// The i7-8700K without its time-stamp counter, so that opening does not
// sleep: the script's steps keep their times.
test::CpuLeaves QuietCoffeeLake() {
  test::CpuLeaves l = test::CoffeeLake();
  // Bit 4 of leaf 1's EDX is the time-stamp counter; clearing it turns 0xBFEBFBFF into the
  // 0xBFEBFBEF that the heading test expects, and the summary then keeps 0 MHz.
  l[{1, 0}].Edx &= ~0x10u;
  return l;
}

// A processor whose basic leaves are capped at 2 while bit 22 of register
// 0x1A0 is set, as the firmware of some boards leaves it.
class CappedProbe : public test::TableProbe {
 public:
  using TableProbe::TableProbe;
  os::CpuidResult Cpuid(uint32_t Leaf, uint32_t Sub) override {
    // The register is looked up anew at each call, so once the lift has cleared bit 22 the very
    // next query sees the full leaves.
    const bool capped = Msrs[0x1A0] & (1u << 22);
    if (capped && Leaf > 2 && Leaf < 0x80000000u) return {};
    os::CpuidResult r = TableProbe::Cpuid(Leaf, Sub);
    if (capped && Leaf == 0) r.Eax = 2;
    return r;
  }
};

// A window that counts the directory-changed notifications.
class DirWatch : public TWindow {
 public:
  DirWatch() : TWindow(TRect(0, 0, 10, 4), "watch", wnNoNumber) {}
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand && E.Message.Command == cmDirChangedOut) ++Count;
    TWindow::HandleEvent(E);
  }
  int Count = 0;
};

// The tests queue their script first, with Then for checks and Press for keys, and open the dialog
// last: it runs modally, works through the queue and returns when closed. An empty Due afterwards
// shows that no queued check was left out.
class CpuDialog : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ShellServices.Games.CpuInfoDialog = CpuInfoDialog;
    // The probe is installed by address, so a test may still change Probe.Leaves or its other
    // fields after SetUp without installing it again.
    Probe.Leaves = QuietCoffeeLake();
    SetCpuProbe(&Probe);
    ScriptedAppTest::SetUp();
    Dir = test::MakeTempDir("report");
    test::MapDrive('R', Dir);
  }

  // Command 3039 as the application hands it to its executor.
  void Open() {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = 3039;
    App->ExecCommand(e);
  }
  // Null whenever another view is on top, so a non-null result also tells that a box or file
  // dialog over the CPU dialog has closed.
  static TCpuInfoDialog* Dialog() { return dynamic_cast<TCpuInfoDialog*>(Framework.TopView); }
  // The number of the running box's buttons.
  static int BoxButtons() {
    int n = 0;
    if (auto* box = dynamic_cast<TGroup*>(Framework.TopView))
      box->ForEach([&](TView* V) { n += dynamic_cast<TButton*>(V) != nullptr; });
    return n;
  }
  // The heading as the screen shows it.
  std::string HeadingShown() const {
    // Reading the cells rather than GetText checks what is drawn: the tildes that mark the
    // highlighted brackets in the text do not reach the screen.
    TCpuGroupHeading* h = Dialog()->List->Heading;
    TPoint at;
    h->MakeGlobal(TPoint{0, 0}, at);
    return Glyphs(at.X, at.Y, h->Size.X);
  }
  std::string Screen() const {
    std::string s;
    for (int y = 0; y < Con.Rows(); ++y) s += Row(y) + "\n";
    return s;
  }
  // The report as the file dialog names it.
  void SaveAs(std::string_view Name) {
    Press(PcKey::R, os::kModAlt);
    TypeText(Name);
    Press(PcKey::Enter);
  }
  std::string File(const std::string& Name) const { return test::ReadHostFile(Dir + "/" + Name); }

  test::TableProbe Probe;
  std::string Dir;
};

TEST_F(CpuDialog, TheCommandOpensTheDialogOnTheFirstGroup) {
  EXPECT_TRUE(CommandEnabled(3039));
  Then([&] {
    TCpuInfoDialog* d = Dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetTitle(255), "CPU Information");
    EXPECT_EQ(d->HelpCtx, 16590);
    EXPECT_EQ(d->Size, (TPoint{72, 22}));
    ASSERT_NE(d->List, nullptr);
    EXPECT_TRUE(d->List->GetState(sfSelected));
    // 18 groups of 33 lines, a header and 32 bits each: 18 * 33 = 594.
    EXPECT_EQ(d->List->Range, 594);
    EXPECT_EQ(d->List->Focused, 0);
    EXPECT_EQ(d->Summary->GetText(), CpuSummaryText());
    const std::string screen = Screen();
    EXPECT_NE(screen.find("CPU : GenuineIntel 0 MHz"), std::string::npos) << screen;
    EXPECT_NE(screen.find("CPU Info : Family: 6 Model: 158 Stepping: 10"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz"), std::string::npos) << screen;
    EXPECT_NE(screen.find("L1 data cache: 32 KiB"), std::string::npos) << screen;
    EXPECT_NE(screen.find("L3 unified cache: 12288 KiB"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Bit  0: Onboard x87 FPU"), std::string::npos) << screen;
    // Any line of a group shows its header centred over the list.
    d->List->FocusItem(5);
    TCpuGroupHeading* h = d->List->Heading;
    EXPECT_EQ(h->GetText(), "~[~CPUID.00000001h.EDX = 0xBFEBFBEF~]~");
    EXPECT_EQ(HeadingShown(), "[CPUID.00000001h.EDX = 0xBFEBFBEF]");
    EXPECT_EQ(h->Origin.X, (72 - 34) / 2);
    d->List->FocusItem(4 * 33 + 20);
    EXPECT_EQ(HeadingShown(), "[CPUID.00000007h.EBX,(ECX=00000000h) = 0x029C67AF]");
    EXPECT_EQ(h->Size.X, 50);
    EXPECT_EQ(h->Origin.X, 11);
  });
  Press(PcKey::Esc);
  Open();
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(CpuDialog, TheGroupButtonsMoveToTheNeighboursAndWrap) {
  struct Step {
    int From;
    bool Next;
    int To;
  };
  const Step steps[] = {{561, true, 0}, {0, false, 561}, {40, true, 66}, {66, false, 33}, {593, false, 528}};
  for (const Step& s : steps) {
    Then([&] { Dialog()->List->FocusItem(s.From); });
    Press(s.Next ? PcKey::S : PcKey::P, os::kModAlt);
    Then([&] {
      SCOPED_TRACE(s.From);
      TCpuFeatureList* list = Dialog()->List;
      EXPECT_EQ(list->Focused, s.To);
      EXPECT_TRUE(list->GetState(sfSelected));
      EXPECT_EQ(list->Heading->GetText(),
                "~[~" + std::string(PStrView(static_cast<PString>(list->List->At(s.To)))) + "~]~");
    });
  }
  Press(PcKey::Esc);
  Open();
  EXPECT_TRUE(Due.empty());
}

TEST_F(CpuDialog, TheLevelsBoxShowsTheLevelsAndOnlyOk) {
  Probe.Leaves[{0x8FFFFFFFu, 0}] = {test::WordOf("IT'S", 0), test::WordOf(" HAM", 0), test::WordOf("MER ", 0),
                                    test::WordOf("TIME", 0)};
  Press(PcKey::D, os::kModAlt);
  Then([&] {
    EXPECT_EQ(test::ModalTexts(),
              "\x03Maximal supported CPUID level is 0x16.\r\x03Maximal CPUID extended level is 0x80000008.\r"
              "\x03Mystery level returns string \"IT'S HAMMER TIME\".");
    // This processor already reports its full maximum, and the box has OK alone; the next test
    // gets a second button from a capped processor at privilege level 0.
    EXPECT_EQ(BoxButtons(), 1);
  });
  Press(PcKey::Enter);
  Then([&] { EXPECT_NE(Dialog(), nullptr); });
  Press(PcKey::Esc);
  Open();
  EXPECT_TRUE(Due.empty());
}

TEST_F(CpuDialog, WithFullPrivilegeTheCapIsLiftedAndEverythingReadAgain) {
  CappedProbe capped(QuietCoffeeLake());
  capped.Privilege = 0;
  // 0xC00089 has bit 22 set, so the cap is on; the lift clears this bit alone, which gives
  // 0x800089 below.
  capped.Msrs[0x1A0] = 0x0000000000C00089ull;
  capped.MsrWritable = true;
  SetCpuProbe(&capped);
  Then([&] {
    // The list keeps its full length under the cap: leaf 7 lies above the maximum of 2, so its
    // word shows as zero instead of its group dropping out.
    EXPECT_EQ(Dialog()->List->List->Count, 594);
    EXPECT_EQ(std::string(PStrView(static_cast<PString>(Dialog()->List->List->At(4 * 33)))),
              "CPUID.00000007h.EBX,(ECX=00000000h) = 0x00000000");
  });
  Press(PcKey::D, os::kModAlt);
  Then([&] {
    EXPECT_NE(test::ModalTexts().find("level is 0x2."), std::string::npos) << test::ModalTexts();
    EXPECT_EQ(BoxButtons(), 2);
  });
  Press(PcKey::U, os::kModAlt);
  Then([&] {
    EXPECT_NE(test::ModalTexts().find("level is 0x16."), std::string::npos) << test::ModalTexts();
    EXPECT_EQ(BoxButtons(), 1);
  });
  Press(PcKey::Enter);
  Then([&] {
    TCpuInfoDialog* d = Dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(capped.Msrs[0x1A0], 0x0000000000800089ull);
    EXPECT_EQ(MaxBasicLeaf, 0x16u);
    // The cache sizes come from leaf 4, hidden under the cap, so 12288 can only appear once they
    // have been read again.
    EXPECT_EQ(d->Caches2->GetText(), CacheText(true));
    EXPECT_NE(d->Caches2->GetText().view().find("12288"), std::string_view::npos);
    EXPECT_EQ(std::string(PStrView(static_cast<PString>(d->List->List->At(4 * 33)))),
              "CPUID.00000007h.EBX,(ECX=00000000h) = 0x029C67AF");
  });
  Press(PcKey::Esc);
  Open();
  EXPECT_TRUE(Due.empty());
}

TEST_F(CpuDialog, WithoutCpuidOrASignatureOnlyTheErrorBoxComes) {
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    Probe.Present = present;
    // Leaf 0 alone, with a maximum of 0: in the second round CPUID is present but leaf 1 gives no
    // signature, and the same box comes.
    Probe.Leaves = {{{0, 0}, test::VendorLeaf(0, "GenuineIntel")}};
    AnswerBoxes(PcKey::Enter);
    CpuInfoDialog();
    ASSERT_EQ(BoxTexts.size(), 1u);
    EXPECT_NE(BoxTexts[0].find("This processor does not support the CPUID instruction."), std::string::npos)
        << BoxTexts[0];
  }
}

TEST_F(CpuDialog, TheClockIsMeasuredEachTimeTheDialogOpens) {
  Probe.Leaves = test::CoffeeLake();
  // MHz is ticks per millisecond over 1000: 3,700,000 gives 3700 and 2,000,000 gives 2000, so the
  // second opening has to measure afresh.
  for (uint64_t ticks : {3'700'000ull, 2'000'000ull}) {
    Probe.TicksPerMs = ticks;
    Press(PcKey::Esc);
    CpuInfoDialog();
    EXPECT_EQ(CpuMhz, static_cast<int32_t>(ticks / 1000));
  }
  // Without the counter the last value stays.
  Probe.Leaves = QuietCoffeeLake();
  // A measurement would now give 1000; the 2000 that stays shows none was made.
  Probe.TicksPerMs = 1'000'000;
  Press(PcKey::Esc);
  CpuInfoDialog();
  EXPECT_EQ(CpuMhz, 2000);
  EXPECT_NE(CpuSummaryText().view().find("GenuineIntel 2000 MHz"), std::string_view::npos);
}

// ---- The report -----------------------------------------------------------

std::vector<std::string> CrLfLines(const std::string& S, bool& OnlyCrLf) {
  // Cuts S at each CR LF; a final CR LF adds no empty line. OnlyCrLf turns false for a last line
  // without one and for a stray CR or LF: "a\r\nb\n" gives "a" and "b\n" and false. Empty input
  // gives no lines and true.
  std::vector<std::string> lines;
  OnlyCrLf = true;
  std::size_t at = 0;
  while (at < S.size()) {
    const std::size_t end = S.find("\r\n", at);
    if (end == std::string::npos) {
      OnlyCrLf = false;
      lines.push_back(S.substr(at));
      break;
    }
    lines.push_back(S.substr(at, end - at));
    at = end + 2;
  }
  for (const std::string& l : lines)
    if (l.find_first_of("\r\n") != std::string::npos) OnlyCrLf = false;
  return lines;
}

TEST_F(CpuDialog, TheReportHoldsTheDialogsTextsLineByLine) {
  // The brand of an i7-920, with runs of blanks that the report makes one.
  test::AddBrand(Probe.Leaves, "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz");
  auto* watch = new DirWatch;
  Framework.Desktop->Insert(watch);
  Then([&] {
    EXPECT_NE(Dialog()->Summary->GetText().view().find("i7 CPU         920  @"), std::string_view::npos);
  });
  SaveAs("R:\\cpu.txt");
  Then([&] { EXPECT_NE(Dialog(), nullptr); });
  Press(PcKey::Esc);
  CpuInfoDialog();
  EXPECT_TRUE(Due.empty());
  EXPECT_EQ(watch->Count, 1);

  bool onlyCrLf = false;
  const std::vector<std::string> lines = CrLfLines(File("cpu.txt"), onlyCrLf);
  EXPECT_TRUE(onlyCrLf);
  ASSERT_EQ(lines.size(), 606u);
  String date;
  FormatDateStr(5, 3, 2024, date);
  const std::string header = "CPU report, created by Qorvanellis's Dos Tessaroth, " + date.str() + ", 12:34:";
  // The comparison stops before the seconds, which depend on how long the script has run.
  EXPECT_EQ(lines[0].substr(0, header.size()), header);
  const std::vector<std::string> head(lines.begin() + 1, lines.begin() + 12);
  // Leading blanks go altogether, inner runs shrink to one, and the blanks that fill up the brand
  // leave a single one at the end of its line.
  EXPECT_EQ(head, (std::vector<std::string>{"", "CPU : GenuineIntel 0 MHz", "CPU Info : Family: 6 Model: 158 Stepping: 10",
                                            "Intel(R) Core(TM) i7 CPU 920 @ 2.67GHz ", "", "L1 code cache: 32 KiB",
                                            "L1 data cache: 32 KiB", "", "L2 unified cache: 256 KiB",
                                            "L3 unified cache: 12288 KiB", ""}));
  EXPECT_EQ(lines[12], "CPUID.00000001h.EDX = 0xBFEBFBEF");
  EXPECT_EQ(lines[605].substr(0, 8), "Bit 31: ");
  struct stat st{};
  ASSERT_EQ(stat((Dir + "/cpu.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CpuDialog, AnExistingFileIsReplacedOnlyAfterYes) {
  struct Case {
    const char* What;
    PcKey Answer;  // to the question; Esc in the file dialog for none
    bool Asked, Replaced;
  };
  // Yes and no are given as Alt+Y and Alt+N, cancel as a bare Esc; in the last case the file
  // dialog itself is left and the question does not come up.
  const Case cases[] = {{"yes", PcKey::Y, true, true},
                        {"no", PcKey::N, true, false},
                        {"cancel", PcKey::Esc, true, false},
                        {"no name", PcKey::Esc, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Written anew in each round, so that the report saved by the first case does not stand in for
    // the old file in the next.
    test::WriteHostFile(Dir + "/old.txt", "the old report");
    if (c.Asked) {
      SaveAs("R:\\old.txt");
      Then([&] { EXPECT_NE(test::ModalTexts().find("exists already. Overwrite it?"), std::string::npos) << test::ModalTexts(); });
      Press(c.Answer, c.Answer == PcKey::Esc ? 0 : os::kModAlt);
    } else {
      Press(PcKey::R, os::kModAlt);
      Press(PcKey::Esc);
    }
    Then([&] { EXPECT_NE(Dialog(), nullptr); });
    Press(PcKey::Esc);
    CpuInfoDialog();
    EXPECT_TRUE(Due.empty());
    const std::string now = File("old.txt");
    EXPECT_EQ(now.rfind("CPU report, created by ", 0) == 0, c.Replaced) << now.substr(0, 40);
    EXPECT_EQ(now == "the old report", !c.Replaced);
    // The old name is the only one in the directory, so no helper file of the save is left behind,
    // whatever the answer.
    EXPECT_EQ(test::HostDirNames(Dir), std::vector<std::string>{"old.txt"});
  }
}

TEST_F(CpuDialog, ALinkOfTheNameIsReplacedAndItsTargetKept) {
  const std::string elsewhere = test::MakeTempDir("target");
  test::WriteHostFile(elsewhere + "/target.txt", "not to be written");
  ASSERT_EQ(symlink((elsewhere + "/target.txt").c_str(), (Dir + "/link.txt").c_str()), 0);
  SaveAs("R:\\link.txt");
  Press(PcKey::Y, os::kModAlt);
  Press(PcKey::Esc);
  CpuInfoDialog();
  struct stat st{};
  // lstat looks at the name itself; stat would follow a link and find a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat((Dir + "/link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(File("link.txt").rfind("CPU report, created by ", 0), 0u);
  EXPECT_EQ(test::ReadHostFile(elsewhere + "/target.txt"), "not to be written");
}

TEST_F(CpuDialog, AFailingWriteIsReportedAndLeavesTheOldFile) {
  test::WriteHostFile(Dir + "/full.txt", "the old report");
  auto* watch = new DirWatch;
  Framework.Desktop->Insert(watch);
  SaveAs("R:\\full.txt");
  Press(PcKey::Y, os::kModAlt);
  Then([&] { EXPECT_NE(test::ModalTexts().find("Cannot write the file R:\\full.txt."), std::string::npos) << test::ModalTexts(); });
  Press(PcKey::Enter);
  Then([&] { EXPECT_NE(Dialog(), nullptr); });
  Press(PcKey::Esc);
  // Armed after the old file has been written and right before the dialog runs, so that the
  // failure meets the report's writes and not the preparation.
  os::FailNextCalls(os::FaultCall::Write, ENOSPC);
  CpuInfoDialog();
  EXPECT_TRUE(Due.empty());
  // A failed save keeps the old content, leaves no partial file beside it and sends no
  // notification, since the directory did not change.
  EXPECT_EQ(File("full.txt"), "the old report");
  EXPECT_EQ(test::HostDirNames(Dir), std::vector<std::string>{"full.txt"});
  EXPECT_EQ(watch->Count, 0);
}

}  // namespace
}  // namespace qor

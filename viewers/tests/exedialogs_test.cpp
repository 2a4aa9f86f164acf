/*
 * Drives the executable header report and its table dialogs with scripted answers and key presses,
 * and checks what they send back. RecordingHost plays the viewer: RunExeReport takes header bytes
 * and dialog answers from it, and it logs moves, changed bytes and the remembered level. The table
 * tests run on the application's desktop, where RvaCatcher has the focus and collects addresses.
 * Both kinds share the global ExeRecords, so each fixture resets it before a test. Answers and
 * keys are queued before the call that uses them, because that call returns only when its dialogs
 * are done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/objects.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "shell/tests/scriptkit.h"
#include "ui/controls/buttons.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/scrolldialogs.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"
#include "viewers/exe/exereport.h"
#include "viewers/exe/petables.h"
#include "viewers/tests/exebuilders.h"

namespace qor::viewers {
namespace {

using test::Bytes;
using os::PcKey;

// The focused window: it writes down the addresses the tables send.
class RvaCatcher : public TWindow {
 public:
  RvaCatcher() : TWindow(TRect(0, 0, 20, 5), "catcher", 0) {}
  void HandleEvent(TEvent& E) override {
    // Clearing the event marks the command as handled, and the early return keeps it from the base
    // window.
    if (E.What == evCommand && E.Message.Command == cmGoToRva) {
      Rvas.push_back(static_cast<uint32_t>(E.Message.InfoInt));
      ClearEvent(E);
      return;
    }
    TWindow::HandleEvent(E);
  }
  std::vector<uint32_t> Rvas;
};

// A viewer of its own: the whole file is its buffer; moves, edits and the
// levels are written down.
class RecordingHost : public TExeReportHost {
 public:
  explicit RecordingHost(Bytes B) : File(std::move(B)) {
    // B has been moved from by now, so the stream is filled from File. Writing leaves the position
    // at the end, hence the seek.
    S.Write(File.data(), File.size());
    S.Seek(0);
  }
  int64_t FileSize() override { return static_cast<int64_t>(File.size()); }
  // The span points into File itself, so edits made through it show up there. Offset must not
  // exceed the file's size, or the subtraction wraps; at exactly the size the span is empty.
  std::span<uint8_t> HeaderBytes(int64_t Offset) override {
    const auto at = static_cast<std::size_t>(Offset);
    return {File.data() + at, std::min<std::size_t>(File.size() - at, 65536)};
  }
  TStream& FileStream() override { return S; }
  void MoveTo(int64_t Offset) override { Moves.push_back(Offset); }
  void ReturnToStart() override { ++Returns; }
  void HeaderEdited(const std::vector<TExeByteChange>& C) override { Changes = C; }
  uint8_t StartLevel() override { return Start; }
  void RememberLevel(uint8_t L) override { Remembered = L; }
  // Plays one scripted answer per dialog. With none left it returns 11, which closes the report,
  // so a loop that comes round too often ends and shows as an extra entry in Dialogs. Edit runs
  // before the answer is returned, so the fields it sets are in place when the report acts on the
  // command.
  uint32_t RunDialog(int32_t Number, void* Record) override {
    Dialogs.push_back(Number);
    if (Answers.empty()) return 11;
    const uint32_t a = Answers.front();
    Answers.erase(Answers.begin());
    if (Edit) Edit(Number, Record);
    return a;
  }

  Bytes File;
  Local<TMemoryStream> S;
  std::vector<uint32_t> Answers;
  std::function<void(int32_t, void*)> Edit;
  std::vector<int32_t> Dialogs;
  std::vector<int64_t> Moves;
  std::vector<TExeByteChange> Changes;
  int Returns = 0;
  uint8_t Start = hlOuter, Remembered = 0xFF;
};

Owned<TExeInfo> Detect(RecordingHost& H) {
  Owned<TExeInfo> info(DetectExeFormat(H.S, H.FileSize()));
  H.S.Reset();
  return info;
}

class ExeReportLoop : public testing::Test {
 protected:
  // ExeRecords outlives a single test; without the reset, values from one header could carry over
  // into the next test.
  void SetUp() override { ResetExeRecords(); }
};

TEST_F(ExeReportLoop, MovesLevelsAndWritingBack) {
  struct Case {
    std::string Name;
    Bytes File;
    uint8_t Start;
    std::vector<uint32_t> Answers;
    std::vector<int32_t> Dialogs;
    std::vector<int64_t> Moves;
    int Returns;
    uint8_t Level;
  };
  Bytes pe = test::MakePe();
  // A move ends the report without ReturnToStart, while 10 and 11 close it through one such call.
  // The MZ entry is 4 x 16 + 10h x 16 + 20h = 160h, the PE entry 200h + 10h = 210h. With CS FFFFh
  // the entry is 40h + FFFF0h + 20h = 100050h, past the file, so nothing moves and the dialog runs
  // again. A file without an inner header stays at dialog 115 and is remembered as outer, even
  // when started at the inner level.
  const std::vector<Case> cases = {
      {"entry of the MZ header", pe, hlOuter, {cmExeGoEntry}, {115}, {0x160}, 0, hlOuter},
      {"entry of the PE header", pe, hlInner, {cmExeGoEntry}, {116}, {0x210}, 0, hlInner},
      {"to the inner header", pe, hlOuter, {cmExeGoInner}, {115}, {0x80}, 0, hlOuter},
      {"level switch and back", pe, hlOuter, {cmExeSwitchLevel, cmExeSwitchLevel, 10}, {115, 116, 115}, {}, 1, hlOuter},
      {"level switch of a plain DOS file", test::MakeMz(), hlInner, {cmExeSwitchLevel, 11}, {115, 115}, {}, 1, hlOuter},
      // The DOS header ends at 40h, the image at 90h; a header of FFFFh
      // paragraphs ends past the file, and the dialog comes again.
      {"header end", pe, hlOuter, {cmExeGoHeaderEnd}, {115}, {0x40}, 0, hlOuter},
      {"image end", pe, hlOuter, {cmExeGoImageEnd}, {115}, {0x90}, 0, hlOuter},
      {"header end past the file", test::MakeMz({.HeaderParas = 0xFFFF}), hlOuter, {cmExeGoHeaderEnd, 11}, {115, 115}, {}, 1,
       hlOuter},
      {"entry past the file", test::MakeMz({.Cs = 0xFFFF}), hlOuter, {cmExeGoEntry, 10}, {115, 115}, {}, 1, hlOuter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingHost h(c.File);
    Owned<TExeInfo> info = Detect(h);
    h.Start = c.Start;
    h.Answers = c.Answers;
    RunExeReport(*info, h);
    EXPECT_EQ(h.Dialogs, c.Dialogs);
    EXPECT_EQ(h.Moves, c.Moves);
    EXPECT_EQ(h.Returns, c.Returns);
    EXPECT_EQ(h.Remembered, c.Level);
    EXPECT_TRUE(h.Changes.empty());
    EXPECT_FALSE(ExeRecords.ReportOpen);
  }
}

// Apply hands back only the bytes that changed, at their file offsets.
TEST_F(ExeReportLoop, ApplyHandsBackTheChangedBytesOnly) {
  RecordingHost h(test::MakePe());
  Owned<TExeInfo> info = Detect(h);
  h.Start = hlInner;
  h.Answers = {cmExeApply};
  // Field 3 is the section count, the word at 80h + 6 = 86h. Going from 0003h to 0002h alters the
  // low byte alone, so there is one change and the equal byte at 87h is left out.
  h.Edit = [&](int32_t, void*) { SetExeDialogField(*info, hlInner, 3, "0002"); };
  RunExeReport(*info, h);
  ASSERT_EQ(h.Changes.size(), 1u);
  EXPECT_EQ(h.Changes[0].Offset, 0x86);
  EXPECT_EQ(h.Changes[0].Old, 3);
  EXPECT_EQ(h.Changes[0].New, 2);
  EXPECT_EQ(h.File[0x86], 2);
  // Unchanged, nothing goes back.
  h.Answers = {cmExeApply};
  h.Edit = nullptr;
  // The host replaces Changes only when HeaderEdited is called, so the first run's entry has to go
  // before the check below can mean anything.
  h.Changes.clear();
  RunExeReport(*info, h);
  EXPECT_TRUE(h.Changes.empty());
}

// A second report while one runs is refused.
TEST_F(ExeReportLoop, OneReportAtATime) {
  RecordingHost h(test::MakeMz());
  Owned<TExeInfo> info = Detect(h);
  // 99 differs from the 0 of a refusal, so the last check also proves that the nested call took
  // place.
  uint32_t inner = 99;
  h.Answers = {10};
  h.Edit = [&](int32_t, void*) {
    RecordingHost second(test::MakeMz());
    second.Answers = {10};
    inner = RunExeReport(*info, second);
    EXPECT_TRUE(second.Dialogs.empty());
  };
  EXPECT_EQ(RunExeReport(*info, h), 10u);
  EXPECT_EQ(inner, 0u);
}

// The tables' dialogs on the application's desktop.
class ExeTableDialogs : public qor::test::ScriptedAppTest {
 protected:
  void SetUp() override {
    ScriptedAppTest::SetUp();
    ResetExeRecords();
    // The desktop owns the window once it is inserted, so Catcher is only a borrowed pointer.
    Catcher = new RvaCatcher;
    Framework.Desktop->Insert(Catcher);
    Catcher->Select();
  }
  // The inner header of File loaded as the report loads it.
  void Load(const Bytes& B) {
    // File comes first because the first call of Host() builds the host from it. An existing host
    // is kept, so a test that loads a second file must reset Host_ beforehand.
    File = B;
    Info.reset(DetectExeFormat(Host().S, static_cast<int64_t>(B.size())));
    Host().S.Reset();
    ExeHeaderToDialog(*Info, Inner(), hlInner);
  }
  // The built PE file has its inner header at 80h. The span looks into this fixture's File, not
  // into the host's copy, so a table written back is seen here.
  std::span<uint8_t> Inner() { return {File.data() + 0x80, File.size() - 0x80}; }
  RecordingHost& Host() {
    if (!Host_) Host_ = std::make_unique<RecordingHost>(File);
    return *Host_;
  }
  Bytes File;
  Owned<TExeInfo> Info;
  RvaCatcher* Catcher = nullptr;
  std::unique_ptr<RecordingHost> Host_;
};

TEST_F(ExeTableDialogs, TheSectionsTableIsSixRowsTallerUpTo22) {
  for (const int extra : {0, 17}) {
    Host_.reset();
    Load(test::MakePe({.ExtraSections = extra}));
    int rows = 0;
    // Queued now and run once the dialog is up. A failed assertion leaves only the lambda; rows
    // then stays 0 and the check after the call fails too.
    Then([&] {
      auto* d = dynamic_cast<TScrollDialog*>(Framework.TopView);
      ASSERT_NE(d, nullptr);
      rows = d->Size.Y;
      // The built file has three sections before the extra ones: 3 + 0 + 6 = 9 rows fit as they
      // are, while 3 + 17 + 6 = 26 are shown in a dialog of 22.
      EXPECT_EQ(d->VirtualHeight, 3 + extra + 6);
      EXPECT_EQ(d->HelpCtx, kSectionsHelpContext);
    });
    Press(PcKey::Esc);
    EXPECT_FALSE(ExeSectionsDialog(*Info, true, hlInner));
    EXPECT_EQ(rows, extra ? 22 : 9);
  }
}

// The RVA button sends the address of the row that holds the cursor; OK
// writes the edited table to its place in the buffer.
TEST_F(ExeTableDialogs, SectionsRvaButtonAndWriteBack) {
  Load(test::MakePe());
  // A row has six fields, so one Tab reaches column 2 of row 1 and seven reach column 2 of row 2,
  // whose section starts at 2000h.
  Press(PcKey::Tab);
  Press(PcKey::Tab);
  Press(PcKey::Tab);
  Press(PcKey::Tab);
  Press(PcKey::Tab);
  Press(PcKey::Tab);
  Press(PcKey::Tab);  // row 2, column 2
  Press(PcKey::G, os::kModAlt);
  EXPECT_FALSE(ExeSectionsDialog(*Info, true, hlInner));
  EXPECT_EQ(Catcher->Rvas, (std::vector<uint32_t>{0x2000}));

  const Bytes before = File;
  Press(PcKey::Tab);  // the first row's virtual size
  TypeText("1234");
  Press(PcKey::O, os::kModAlt);
  EXPECT_TRUE(ExeSectionsDialog(*Info, true, hlInner));
  // 248 is the 4-byte signature, the 20-byte file header and the 224-byte optional header. The
  // virtual size follows the 8 bytes of the section's name.
  const std::size_t table = 0x80 + 248;
  EXPECT_EQ(test::Get32(File, table + 8), 0x1234u);
  // 1234h fills only the two low bytes. With these put back, the whole file must equal the earlier
  // copy, which shows that OK changed nothing else.
  File[table + 8] = before[table + 8];
  File[table + 9] = before[table + 9];
  EXPECT_EQ(File, before);
}

TEST_F(ExeTableDialogs, DirectoryButtonsSendTheirAddress) {
  Load(test::MakePe({.Imports = {{"K.dll", {std::string("f")}}}}));
  std::string first, last;
  Then([&] {
    auto* d = dynamic_cast<TScrollDialog*>(Framework.TopView);
    ASSERT_NE(d, nullptr);
    std::vector<std::string> titles;
    d->ScrollGroup->ForEach([&](TView* V) {
      if (auto* b = dynamic_cast<TDirectoryButton*>(V)) titles.emplace_back(PStrView(b->Title));
    });
    ASSERT_EQ(titles.size(), 16u);
    // The hot keys ~A~ to ~P~ lead the titles, so sorting gives the directories' order whatever
    // order the group visits its views in.
    std::sort(titles.begin(), titles.end());
    first = titles.front();
    last = titles.back();
  });
  Press(PcKey::B, os::kModAlt);
  ExeDirectoriesDialog(*Info, hlInner);
  EXPECT_EQ(Catcher->Rvas, (std::vector<uint32_t>{test::kImportRva}));
  // Sixteen characters cover the hot key and the padded name and leave out the numbers behind
  // them.
  EXPECT_EQ(first.substr(0, 16), "~A~ Export      ");
  EXPECT_EQ(last, "~P~ (reserved)   00000000 00000000");
}

TEST_F(ExeTableDialogs, ExportListSendsTheChosenAddress) {
  // The base has its top bit set; widened as a signed value, the line would begin with FFFFFFFF.
  // The list shows base plus RVA, 80000000h + 1040h, while the catcher gets the bare 1040h.
  Load(test::MakePe({.ImageBase = 0x80000000, .ExportFunctions = 5, .ExportNames = {"Zeta", "alpha"}}));
  std::string line;
  Then([&] {
    auto* box = InModal<TExportListBox>();
    ASSERT_NE(box, nullptr);
    // Items count from 0, so this is the second line, the one the Down key reaches next.
    line = box->GetText(1, 255).str();
  });
  Press(PcKey::Down);
  Press(PcKey::Enter);
  ExeExportsDialog(*Info, Host().S, hlInner);
  EXPECT_EQ(line, "0000000080001040 alpha");
  EXPECT_EQ(Catcher->Rvas, (std::vector<uint32_t>{0x1040}));
}

}  // namespace
}  // namespace qor::viewers

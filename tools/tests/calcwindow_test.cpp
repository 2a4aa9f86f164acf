// The calculator on the application's desktop: commands 3022 and 17100,
// the rows recalculated while typing, the evaluate command with the
// result continued or replaced, failures, the clipboard, closing, and the
// dialog coming back from its stored form.
#include <gtest/gtest.h>

#include <string>

#include "calc/notation.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "shell/tests/scriptkit.h"
#include "tools/calculator/calcwindow.h"
#include "tools/install.h"
#include "ui/controls/clusters.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {
namespace {

using os::PcKey;

// Filled by the PutClipboardText seam that SetUp installs, and emptied there, so a copy made by
// one test cannot satisfy the next.
std::string Clipboard;

class Calculator : public qor::test::ScriptedAppTest {
 protected:
  void SetUp() override {
    InstallToolSeams();
    qor::test::ScriptedAppTest::SetUp();
    Clipboard.clear();
    // Set after the base SetUp, so it replaces whatever clipboard seam that call may have left.
    UiSeams.Panels.PutClipboardText = [](std::string_view Text) { Clipboard = std::string(Text); };
  }
  // Goes straight to the application without the script, so a test can look at the dialog on the
  // very next line.
  void Command(uint32_t C) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = C;
    App->ExecCommand(e);
  }
  // Looked up afresh on each call, since tests close and reload the dialog; null when none is open
  // or its first link is of another type.
  static TCalcInputLine* Line() {
    return CalculatorDialog() ? dynamic_cast<TCalcInputLine*>(CalculatorDialog()->Links[0]) : nullptr;
  }
  static TCalculator* Result() {
    return CalculatorDialog() ? static_cast<TCalculator*>(CalculatorDialog()->FirstThat(
                                    [](TView* V) { return dynamic_cast<TCalculator*>(V) != nullptr; }))
                              : nullptr;
  }
  // Row R of the result view as the screen shows it, blanks cut.
  std::string ResultRow(int R) {
    TPoint at;
    Result()->MakeGlobal(TPoint{0, R}, at);
    std::string s = Glyphs(at.X, at.Y, Result()->Size.X);
    // A row of blanks only gives npos and becomes ""; otherwise the count is last - first + 1, so
    // "  10 " (first 2, last 3) gives the two characters "10".
    const std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
  }
  void Go() { Run(1000); }
  // The dialog's second cluster, the conversion option.
  static TCluster* Conversion() {
    TCluster* found = nullptr;
    CalculatorDialog()->ForEach([&](TView* V) {
      // Keeps the first cluster that ForEach visits; later ones do not replace it.
      if (auto* c = dynamic_cast<TCluster*>(V)) found = found ? found : c;
    });
    return found;
  }
};

TEST_F(Calculator, RecalculatesAsTheUserTypesAndEvaluates) {
  EXPECT_TRUE(CommandEnabled(3022));
  EXPECT_TRUE(CommandEnabled(17100));
  Command(3022);
  ASSERT_NE(Line(), nullptr);
  EXPECT_EQ(Line()->Mode, 0);
  EXPECT_EQ(CalculatorDialog()->GetTitle(255), "Calculator");
  // An empty line shows 0.
  EXPECT_EQ(ResultRow(0), "0");
  TypeText("2+3");
  Then([&] {
    // One value in eight notations, top to bottom: row 2 is binary (101 = 4 + 1), row 5 a time of
    // five seconds, row 6 Roman.
    const char* rows[] = {"5", "5", "101", "5", "5.000000000000000E+0000", "0:00:05", "V", "5[7]"};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(ResultRow(r), rows[r]) << r;
  });
  Press(PcKey::Enter);
  Then([&] {
    EXPECT_EQ(Line()->Data.view(), "5");
    EXPECT_TRUE(CalcJustProduced());
    // The selection 0 to 1 spans the whole one-character result, yet the "*2" typed next continues
    // it instead of replacing it.
    EXPECT_EQ(Line()->SelStart, 0);
    EXPECT_EQ(Line()->SelEnd, 1);
  });
  TypeText("*2");
  Then([&] {
    EXPECT_EQ(Line()->Data.view(), "5*2");
    EXPECT_EQ(ResultRow(0), "10");
  });
  Press(PcKey::Enter);
  TypeText("7");
  Then([&] {
    // Had the digit continued the result 10, the line would read "107".
    EXPECT_EQ(Line()->Data.view(), "7");
    EXPECT_EQ(ResultRow(6), "VII");
  });
  Go();
  // A step still in Due would mean its checks never ran, and the test could pass without them.
  EXPECT_TRUE(Due.empty());
}

TEST_F(Calculator, TheSelectedFormatMarksTheResult) {
  Command(3022);
  ASSERT_NE(Line(), nullptr);
  TCalculatorRec rec;
  // Read first, so that SetData hands back unchanged the fields this test does not set.
  CalculatorDialog()->GetData(&rec);
  rec.Expression = "255";
  rec.Format = kDisplayHex;
  CalculatorDialog()->SetData(&rec);
  Message(CalculatorDialog(), evBroadcast, cmCalcEvaluate, nullptr);
  // 255 = 15 * 16 + 15, hence FF; the line takes the result in the selected notation, not in
  // decimal.
  EXPECT_EQ(Line()->Data.view(), "$FF");
  // The marked value to the clipboard.
  Message(CalculatorDialog(), evBroadcast, cmCalcCopyResult, nullptr);
  EXPECT_EQ(Clipboard, "$FF");
  rec.Expression = "5";
  rec.Format = kDisplayRoman;
  CalculatorDialog()->SetData(&rec);
  Message(CalculatorDialog(), evBroadcast, cmCalcEvaluate, nullptr);
  EXPECT_EQ(Line()->Data.view(), "V[R]");
}

TEST_F(Calculator, AFailureShowsItsMessageCentred) {
  Command(3022);
  TypeText("1/0");
  Then([&] {
    EXPECT_EQ(ResultRow(2), "Division by zero");
    TPoint at;
    Result()->MakeGlobal(TPoint{0, 2}, at);
    const std::string row = Glyphs(at.X, at.Y, Result()->Size.X);
    // The message has 16 characters, so in a view 40 wide it would start at column 12; an odd
    // remainder is rounded down.
    EXPECT_EQ(row.find('D'), static_cast<std::size_t>((Result()->Size.X - 16) / 2));
    for (int r : {0, 1, 3, 7}) EXPECT_EQ(ResultRow(r), "") << r;
  });
  Go();
  EXPECT_TRUE(Due.empty());
  // Esc closes it (handed to the dialog: on the desktop the command line
  // takes Esc first); the next command opens the RPN one.
  Message(CalculatorDialog(), evKeyDown, os::kbEsc, nullptr);
  Go();
  EXPECT_EQ(CalculatorDialog(), nullptr);
  EXPECT_FALSE(CalcWindowState.Open);
  Command(17100);
  {
    ASSERT_NE(Line(), nullptr);
    EXPECT_EQ(Line()->Mode, 1);
    EXPECT_EQ(CalculatorDialog()->GetTitle(255).view().substr(0, 4), "RPN ");
    // While a calculator is open, either command keeps that same dialog, and 3022 does not turn
    // the RPN mode back to 0.
    TDialog* first = CalculatorDialog();
    Command(17100);
    Command(3022);
    EXPECT_EQ(CalculatorDialog(), first);
    EXPECT_EQ(Line()->Mode, 1);
  }
  TypeText("-2 ^ 2");
  Then([&] { EXPECT_EQ(ResultRow(2), "x <= 0"); });
  Go();
  EXPECT_TRUE(Due.empty());
}

TEST_F(Calculator, TheConversionOptionReachesTheRpnEngine) {
  Command(17100);
  TypeText("2.7 AND 7");
  Then([&] {
    EXPECT_EQ(ResultRow(0), "3");  // rounding, the option's first item
    TCalculatorRec rec;
    CalculatorDialog()->GetData(&rec);
    // With item 0, 2.7 becomes 3 and 3 AND 7 = 3; with item 1 it becomes 2, and 2 AND 7 = 2.
    rec.Conversion = 1;
    CalculatorDialog()->SetData(&rec);
    // Names the cluster as the source of the change, because SetData stands in for the user's
    // click here.
    Message(CalculatorDialog(), evBroadcast, cmClusterChanged, Conversion());
    EXPECT_EQ(ResultRow(0), "2");
  });
  Go();
  EXPECT_TRUE(Due.empty());
}

TEST_F(Calculator, ComesBackFromItsStoredForm) {
  Command(3022);
  TCalculatorRec rec;
  CalculatorDialog()->GetData(&rec);
  rec.Expression = "6*7";
  rec.Base = "16";
  CalculatorDialog()->SetData(&rec);
  TDialog* d = CalculatorDialog();
  Owned<TMemoryStream> s(new TMemoryStream);
  s->Put(d);
  ASSERT_EQ(s->Status, stOk);
  // The stream already holds the dialog, so d is not used after this; the custom base outlives it
  // in CalcWindowState.
  d->Close();
  ASSERT_EQ(CalculatorDialog(), nullptr);
  EXPECT_EQ(CalcWindowState.CustomBase.view(), "16");
  // Back to the start, since Put left the position behind the stored dialog.
  s->Seek(0);
  auto* loaded = dynamic_cast<TDialog*>(s->Get());
  ASSERT_NE(loaded, nullptr);
  Framework.Desktop->Insert(loaded);
  loaded->Awaken();
  EXPECT_EQ(CalculatorDialog(), loaded);
  ASSERT_NE(Line(), nullptr);
  EXPECT_EQ(ResultRow(0), "42");
  // 42 = 2 * 16 + 10, so this row shows that the base 16 came back along with the expression.
  EXPECT_EQ(ResultRow(7), "$2A");
  Command(3022);
  EXPECT_EQ(CalculatorDialog(), loaded);
}

}  // namespace
}  // namespace qor::tools

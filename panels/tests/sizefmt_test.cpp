// Size fields in every style, the natural order of names and the File Size
// Format dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/numfmt.h"
#include "core/objects.h"
#include "panels/install.h"
#include "panels/sizefmt.h"
#include "platform/environ.h"
#include "shell/base/services.h"
#include "shell/config/config.h"
#include "shell/handled.h"
#include "ui/controls/statictext.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/testapp.h"
#include "ui/tests/uitest.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

// With a null format FormatSizeField takes the settings in use. As each test starts them, every
// entry gives what FormatSizeFit gives, for zero, a negative value and one too long for nine
// columns alike.
TEST(SizeField, DefaultsUseTheFittingStyle) {
  for (int64_t v : {int64_t{0}, int64_t{999}, int64_t{123456789}, int64_t{987654321012}, int64_t{-5}})
    for (int32_t entry : {kSizePanel, kSizeHeader, kSizeOperation})
      EXPECT_EQ(std::string_view(FormatSizeField(v, 9, nullptr, entry)), std::string_view(FormatSizeFit(v, 9)));
}

// Each row sets a mode and its digits on the file lines' entry. Modes 0 and 6 choose the unit by
// the value: 1,023 stays in bytes and 1,024 becomes 1.0 KB. The others shown keep one unit however
// large the number grows, as in 2,048.0T. Digits count only behind a scaled unit, so mode 1 prints
// 1,048,576 without decimals although three are asked for.
TEST(SizeField, ModesUnitsAndCuts) {
  struct Case {
    int32_t Kind, Digits;
    int64_t Value;
    int32_t Width;
    const char* Text;
  } cases[] = {
      {7, 1, 1234567, 9, "1,234,..."},  // 1,234,567 B cut to Width - 3 and "..."
      {7, 1, 1234567, 30, "1,234,567 B"},
      {6, 1, 1023, 20, "1,023 B"},
      {6, 1, 1024, 20, "1.0 KB"},
      {6, 1, 1099511627776, 20, "1.0 TB"},
      {6, 2, 1335875825, 20, "1.24 GB"},
      {0, 1, 1536, 20, "1.5K"},
      {0, 0, 1023, 20, "1,023"},
      {1, 3, 1048576, 20, "1,048,576"},
      {3, 3, 1572864, 20, "1.500M"},
      {5, 1, 1099511627776 * 2048, 20, "2,048.0T"},
      {11, 0, 1099511627776 * 3, 20, "3 TB"},
  };
  for (const Case& c : cases) {
    TSizeFormat t;
    t.Panel.Kind = c.Kind;
    t.Panel.Digits = c.Digits;
    // FormatSizeUnit takes no record and yet follows the names applied last, so they are shared
    // state and have to be applied again for each record.
    ApplyUnitNames(t);
    EXPECT_EQ(std::string_view(FormatSizeField(c.Value, c.Width, &t, kSizePanel)), c.Text)
        << "kind " << c.Kind << " value " << c.Value;
  }
}

// The first argument of FormatSizeUnit is the number of decimals, the second the mode. Mode 7 puts
// a blank before the unit name, mode 3 sets its letter right behind the number.
TEST(SizeField, UnitNamesAndSeparators) {
  TSizeFormat t;
  t.Byte = "";
  t.Kilo = " \t";
  ApplyUnitNames(t);
  EXPECT_EQ(std::string_view(FormatSizeUnit(0, 7, 12)), "12");    // no unit, no blank
  EXPECT_EQ(std::string_view(FormatSizeUnit(1, 8, 2048)), "2.0 ");  // a blank alone
  CountrySetup.DecSep = ",";
  ThousandSep = ".";
  // Blanks around a name are dropped and a single one is put before it, giving "1.234.567 b".
  t.Byte = "  b  ";
  ApplyUnitNames(t);
  EXPECT_EQ(std::string_view(FormatSizeUnit(0, 7, 1234567)), "1.234.567 b");
  // 1,572,864,000 bytes are exactly 1,500 times 1,048,576, so both separators show in one result.
  EXPECT_EQ(std::string_view(FormatSizeUnit(2, 3, 1572864 * 1000)), "1.500,00M");
}

// The configuration keeps the digits of the file lines under
// "Header.Size" and those of the info lines under "Panel.Size".
TEST(SizeField, ConfigurationKeysCrossTheDigits) {
  // The kinds go straight across, PanelKind to Panel and HeaderKind to Header; only the digits
  // change places.
  FileSizeFormat.PanelKind = 2;
  FileSizeFormat.HeaderKind = 3;
  FileSizeFormat.HeaderSize = 0;
  FileSizeFormat.PanelSize = 3;
  FileSizeFormat.Kilo = "KiB";
  ApplySizeFormat();
  EXPECT_EQ(+SizeFormat.Panel.Digits, 0);
  EXPECT_EQ(+SizeFormat.Header.Digits, 3);
  // 1,536 bytes are 1.5 K, and with no decimals this rounds up to 2K.
  EXPECT_EQ(std::string_view(FormatSizeField(1536, 20, nullptr, kSizePanel)), "2K");
  EXPECT_EQ(std::string_view(FormatSizeField(1572864, 20, nullptr, kSizeHeader)), "1.500M");
  SizeFormat.Operation.Kind = 8;
  ApplyUnitNames(SizeFormat);
  EXPECT_EQ(std::string_view(FormatSizeField(1024, 20, nullptr, kSizeOperation)), "1.0 KiB");
  // Storing crosses the digits again, so a load followed by a store leaves both keys as they were,
  // while the kind of the operation lines is carried over as well.
  StoreSizeFormat();
  EXPECT_EQ(+FileSizeFormat.HeaderSize, 0);
  EXPECT_EQ(+FileSizeFormat.PanelSize, 3);
  EXPECT_EQ(+FileSizeFormat.OperationKind, 8);
}

// Only the sign of a comparison counts, so it is reduced to -1, 0 or 1 for the table.
int Sign(int32_t V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

// A run of digits compares as a number: a2 comes before a10, and leading zeros do not count.
// Digits behind a point compare as a fraction, so p1.5 comes after p1.10 and equals p1.50. Letters
// compare with their case, which puts B1 before a1.
TEST(NaturalOrder, Table) {
  struct Case {
    const char *A, *B;
    int Sign;
  } cases[] = {
      {"a2", "a10", -1},   {"a010", "a10", 0},  {"p1.5", "p1.10", 1}, {"p1.5", "p1.50", 0},
      {"x", "x1", -1},     {"B1", "a1", -1},    {"file9", "file10", -1}, {"v1,25", "v1.3", -1},
      {"p1.05", "p1.5", -1}, {"", "", 0},       {"1a", "01b", -1},    {"p1.500", "p1.5001", -1},
      {"n0", "n", 1},      {"a99b", "a100a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNatural(c.A, c.B)), c.Sign) << c.A << " / " << c.B;
    // Swapping the operands must turn the sign round, or a sort built on this order could not be
    // relied on.
    EXPECT_EQ(Sign(CompareNatural(c.B, c.A)), -c.Sign) << c.B << " / " << c.A;
  }
  EXPECT_EQ(Sign(CompareNaturalStr(CaseFoldCopy(true, 2, "b1"), CaseFoldCopy(true, 2, "A1"))), 1);
}

}  // namespace
}  // namespace qor

// ------------------------------------------------------------ the dialog

namespace qor {
namespace {

class SizeFormatDialog : public test::UiTest {
 protected:
  // The resource path is set before any test opens the dialog.
  void SetUp() override {
    UiTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
  }

  // Runs the setup; at its first idle pass the previews are read, Keys
  // typed, at the next the previews read again and End sent.
  std::vector<std::string> Run(std::vector<uint32_t> Keys, uint32_t End) {
    Local<test::TestApp> app;
    std::vector<std::string> seen;
    int step = 0;
    auto* watch = new test::IdleWatch([&] {
      auto* d = dynamic_cast<TDialog*>(Framework.TopView);
      // The dialog runs inside SizeFormatSetup, so it can be reached only from the idle calls.
      // Passes without a dialog on top are not counted, and after two counted ones nothing more is
      // sent.
      if (!d || step > 1) return;
      int previews = 0;
      // The counter moves only for exact static texts, so the first three of them from the back
      // are taken as previews.
      for (TView* v : BackToFront(*d))
        if (IsExactly<TStaticText>(v) && previews++ < 3)
          seen.push_back(std::string(PStrView(static_cast<TStaticText*>(v)->Text)));
      TEvent e;
      // The keys are queued and the pass ends, so the dialog can work through them before the next
      // idle pass reads the previews again.
      if (step++ == 0) {
        for (uint32_t k : Keys) {
          e.What = evKeyDown;
          e.Key.KeyCode = k;
          d->PutEvent(e);
        }
      } else {
        e.What = evCommand;
        e.Message.Command = End;
        d->PutEvent(e);
      }
    });
    app.Insert(watch);
    SizeFormatSetup();
    // The watch refers to locals of this function and must leave the application before they go.
    app.Delete(watch);
    FreeObject(watch);
    return seen;
  }
};

TEST_F(SizeFormatDialog, PreviewFollowsWhatIsTypedAndOkKeepsIt) {
  ConfigChanged = 0;
  const std::string fit = std::string(FormatSizeFit(1335875825, 18));
  // The file lines' mode: "12" becomes "7".
  const auto seen = Run({os::kbEnd, os::kbBack, os::kbBack, '7'}, 10);
  // Three previews from before the typing, then three after it; only the file lines' preview has
  // changed.
  EXPECT_EQ(seen, (std::vector<std::string>{fit, fit, fit, "1,335,875,825 B", fit, fit}));
  EXPECT_EQ(+SizeFormat.Panel.Kind, 7);
  EXPECT_EQ(+FileSizeFormat.PanelKind, 7);
  EXPECT_EQ(ConfigChanged, 1);
}

TEST_F(SizeFormatDialog, CancelPutsTheSettingsBack) {
  const auto seen = Run({os::kbEnd, os::kbBack, os::kbBack, '8'}, 11);
  ASSERT_EQ(seen.size(), 6u);
  // 1,335,875,825 / 1,024 is 1,304,566.235, shown with one decimal.
  EXPECT_EQ(seen[3], "1,304,566.2 KB");
  EXPECT_EQ(+SizeFormat.Panel.Kind, 12);
  EXPECT_EQ(std::string_view(FormatSizeUnit(0, 7, 5)), "5 B");  // the unit names of the record in use
}

TEST(SizeFormatService, TheCommandIsEnabledOnceThePanelsAreThere) {
  EXPECT_FALSE(CommandHandled(62007));
  InstallPanels();
  EXPECT_TRUE(CommandHandled(62007));
  // The services are global, so they are emptied again for whatever runs next.
  ShellServices = TShellServices();
}

}  // namespace
}  // namespace qor

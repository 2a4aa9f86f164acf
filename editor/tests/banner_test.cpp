// Banner text: the half-block rows of a bitmap font (the built-in one
// through the seam, font files plain, packed and short), the art font, and
// the two dialogs in the application, cancelled and with the browse button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/seams.h"
#include "editor/banner.h"
#include "editor/install.h"
#include "editor/seams.h"
#include "editor/tests/editorkit.h"
#include "platform/keycodes.h"
#include "shell/tests/appkit.h"
#include "testkit/lzmapack.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

// A font of Height rows whose glyph rows of 'A' are 0xF0 over 0xCC and of
// 'B' 0x0F over 0x33; every other glyph is empty.
std::string TestFont(int Height) {
  std::string f(static_cast<std::size_t>(Height) * 256, '\0');
  for (int r = 0; r + 1 < Height; r += 2) {
    f[static_cast<std::size_t>('A' * Height + r)] = '\xF0';
    f[static_cast<std::size_t>('A' * Height + r + 1)] = '\xCC';
    f[static_cast<std::size_t>('B' * Height + r)] = '\x0F';
    f[static_cast<std::size_t>('B' * Height + r + 1)] = '\x33';
  }
  return f;
}
const std::string kABRow = "\xDB\xDB\xDF\xDF\xDC\xDC    \xDC\xDC\xDF\xDF\xDB\xDB";

class Banner : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    InstallEditorFileLayer();
    Dir = test::MakeTempDir("banner");
    BannerSettings = TBannerSettings();
    E = test::NewEditor({"x"});
  }
  void TearDown() override {
    FreeObject(E);
    EditorSeams = TEditorSeams();
    BannerSettings = TBannerSettings();
    AppTest::TearDown();
  }
  // The pixel banner with the dialog accepted (Enter) or cancelled.
  void Pixel(os::PcKey Answer = os::PcKey::Enter) {
    Key(10, Answer);
    InsertPixelBanner(*E);
  }
  V Text() {
    E->SetCurrentLine(-1);
    return test::LinesOf(*E);
  }

  std::string Dir;
  TEditor* E = nullptr;
};

TEST_F(Banner, BuiltinFontThroughTheSeam) {
  BannerSettings.BannerText = "AB";
  // Without the built-in font nothing is inserted.
  Pixel();
  EXPECT_EQ(Text(), V{"x"});
  EditorSeams.CopyBuiltinFont = [](uint8_t, uint8_t* Dest) {
    const std::string f = TestFont(16);
    std::copy(f.begin(), f.end(), Dest);
  };
  Pixel();
  V rows(8, kABRow);
  rows.back() += "x";
  EXPECT_EQ(Text(), rows);
  EXPECT_TRUE(E->BlockVisible && E->IsBlockMarked());
  // Cancelled: nothing more.
  Pixel(os::PcKey::Esc);
  EXPECT_EQ(Text(), rows);
}

TEST_F(Banner, FontFiles) {
  struct Case {
    int32_t Setting;
    std::string Bytes;
    std::size_t Rows;  // 0: nothing inserted
  };
  const std::string packed14 = [] {
    const std::vector<uint8_t> c = QpckContainer(TestFont(14));
    return std::string(c.begin(), c.end());
  }();
  const Case cases[] = {
      {1, TestFont(14), 7},
      {0, TestFont(8), 4},
      {1, packed14, 7},
      {2, TestFont(16).substr(0, 4095), 0},
      {1, packed14.substr(0, packed14.size() / 2), 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    FreeObject(E);
    E = test::NewEditor({""});
    const std::string host = Dir + "/font" + std::to_string(++n);
    test::WriteHostFile(host, c.Bytes);
    std::string program;
    ASSERT_EQ(os::HostToProgramPath(host, program), 0);
    BannerSettings.BannerText = "AB";
    BannerSettings.BannerFont = program;
    BannerSettings.BannerHeight = c.Setting;
    Pixel();
    const V text = Text();
    if (c.Rows == 0) {
      EXPECT_EQ(text, V{""}) << n;
    } else {
      ASSERT_EQ(text.size(), c.Rows) << n;
      EXPECT_EQ(text[0], kABRow) << n;
    }
  }
}

TEST_F(Banner, BrowseKeepsTheText) {
  static std::string asked;
  CoreSeams.Ui.ExecFileDialog = [](std::string_view Mask, std::string_view Title, std::string_view Label,
                                   uint32_t Options, uint8_t History) {
    asked = std::string(Mask) + "|" + std::string(Title) + "|" + std::string(Label) + "|" + std::to_string(Options) +
            "|" + std::to_string(History);
    return String("C:\\FONTS\\X.FNT");
  };
  Key(10, os::PcKey::T);
  Key(20, os::PcKey::B, os::kModAlt);
  Key(30, os::PcKey::Enter);
  InsertPixelBanner(*E);
  EXPECT_EQ(asked.substr(0, 4), "*.*|");
  EXPECT_EQ(asked.substr(asked.size() - 7), "|17|188");
  EXPECT_EQ(BannerSettings.BannerText.view(), "t");
  EXPECT_EQ(BannerSettings.BannerFont.view(), "C:\\FONTS\\X.FNT");
}

TEST_F(Banner, ArtFont) {
  // H and L as they are drawn, the blank 8 wide.
  auto glyph = [](uint8_t C) {
    const std::array<std::string_view, 8> g = ArtGlyph(C);
    return V(g.begin(), g.end());
  };
  EXPECT_EQ(glyph('H'),
            (V{"db   db", "88   88", "88ooo88", "88~~~88", "88   88", "YP   YP", "       ", "       "}));
  EXPECT_EQ(glyph('L'),
            (V{"db     ", "88     ", "88     ", "88     ", "88booo.", "Y88888P", "       ", "       "}));
  EXPECT_EQ(ArtGlyph(' ')[0], "        ");
  // Lower case is upper case; a TAB and bytes outside 32..126 are blanks.
  auto rows = [](std::string_view T) {
    Owned<TStreamList> l(ArtBannerLines(T));
    V out;
    for (int32_t i = 0; i < l->Count; ++i) out.push_back(l->GetStr(i));
    return out;
  };
  EXPECT_EQ(rows("hello"), rows("HELLO"));
  EXPECT_EQ(rows("a\tb"), rows("A B"));
  EXPECT_EQ(rows("\x80"), rows(" "));
  EXPECT_EQ(rows("HL")[4], "88   88 88booo. ");
  EXPECT_EQ(rows("{}").size(), 8u);

  // Through dialog 173; cancelled, nothing.
  Key(10, os::PcKey::Esc);
  InsertArtBanner(*E);
  EXPECT_EQ(Text(), V{"x"});
  Key(10, os::PcKey::H);
  Key(20, os::PcKey::Enter);
  InsertArtBanner(*E);
  const V text = Text();
  ASSERT_EQ(text.size(), 8u);
  EXPECT_EQ(text[2], "88ooo88");
  EXPECT_EQ(text[7], "        x");
}

}  // namespace
}  // namespace qor

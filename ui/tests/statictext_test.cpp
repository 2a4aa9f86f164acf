// Static text: word wrapping, centred lines, raw bytes, a new text and the
// stream form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "ui/controls/statictext.h"
#include "ui/tests/viewkit.h"

namespace qor {
namespace {

using test::ViewTest;

// Each test puts a view on the test console and compares the cells it drew with the expected text.
// Rows cuts the view's own rectangle out of the screen, taking Origin as screen coordinates and
// one char per column.
class StaticText : public ViewTest {
 protected:
  // The view's rows as the screen shows them.
  std::vector<std::string> Rows(const TStaticText* T) {
    std::vector<std::string> rows;
    for (int y = 0; y < T->Size.Y; ++y)
      rows.push_back(Con.RowText(T->Origin.Y + y).substr(static_cast<std::size_t>(T->Origin.X),
                                                         static_cast<std::size_t>(T->Size.X)));
    return rows;
  }
};

TEST_F(StaticText, WrapsWordsAndCentresMarkedLines) {
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Rows;
  };
  // The \x03 literals stand apart because a hex escape would swallow the a, b or c that follows as
  // further digits.
  const Case cases[] = {
      {"a centred line, then a plain one", "\x03" "abc\rdef", {"   abc    ", "def       ", "          "}},
      {"centring lasts over a wrap", "\x03" "centre me wraps", {"centre me ", "  wraps   ", "          "}},
      {"a word longer than the row", "abcdefghijklmno", {"abcdefghij", "klmno     ", "          "}},
      {"CR LF ends a line once", "ab\r\ncd\r\rx", {"ab        ", "cd        ", "          "}},
      {"blanks at a break vanish", "one two   three", {"one two   ", "three     ", "          "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Ten columns by three rows, so each case lists three strings of ten. Centring "abc" leaves 7
    // blanks: 3 before, 4 after.
    auto* t = Put(new TStaticText(TRect(2, 3, 12, 6), c.Text));
    EXPECT_EQ(Rows(t), c.Rows);
    EXPECT_EQ(Con.AttrAt(2, 3), 6);  // the text's colour: application entry 6
    FreeObject(t);
  }
}

TEST_F(StaticText, RawBytesShowWithoutBreakingLines) {
  // The length 7 is explicit, as a plain C string would end at the first NUL.
  auto* t = Put(new TStaticText(TRect(0, 0, 10, 2), std::string("\x03" "a\0b\0\0c", 7)));
  t->RawMode = 1;
  // Put has already drawn the text in the normal mode, so the new mode needs another draw.
  t->DrawView();
  // Character 3 shows as itself, a single NUL as CR, a pair as one NUL.
  const uint8_t shown[] = {0x03, 'a', 0x0D, 'b', 0x00, 'c', ' '};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(Con.CharAt(x, 0), shown[x]) << x;
  // A blank second row proves that the CR shown for a NUL starts no new line.
  EXPECT_EQ(Con.RowText(1).substr(0, 10), std::string(10, ' '));
}

TEST_F(StaticText, AnEmptyNewTextKeepsTheOldOne) {
  auto* t = Put(new TStaticText(TRect(0, 0, 10, 1), "old"));
  // No DrawView follows: SetText itself must bring the screen up to date.
  t->SetText("");
  EXPECT_EQ(Con.RowText(0).substr(0, 4), "old ");
  t->SetText("new text");
  EXPECT_EQ(Con.RowText(0).substr(0, 9), "new text ");
  EXPECT_EQ(t->GetText(), "new text");

  Local<TMemoryStream> m;
  m.Put(t);
  // Reading starts at the stream's current position, which Put left behind the object.
  m.Seek(0);
  Owned<TBaseObject> back(m.Get());
  auto* loaded = dynamic_cast<TStaticText*>(back.get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(PStrValue(loaded->Text), "new text");
  EXPECT_EQ(loaded->Size.X, 10);
}

}  // namespace
}  // namespace qor

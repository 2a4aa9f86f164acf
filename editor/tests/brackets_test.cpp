// The partner of a bracket or of a keyword of the pair list, in both
// directions, within the drawing's line limit and without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/brackets.h"
#include "editor/commands.h"
#include "editor/tests/editorkit.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

struct TFound {
  bool Found;
  TPoint At;
  int32_t Length;
};

TFound Match(const V& Text, TPoint Cursor, std::string_view Pairs = {}, int32_t MaxLines = 0) {
  Owned<TEditor> e(test::NewEditor(Text));
  e->Highlight.BracketPairs = std::string(Pairs);
  e->CurPos = Cursor;
  TPoint p = Cursor;
  int32_t len = -1;
  const bool found = FindMatchingBracket(*e, p, &len, MaxLines);
  return {found, p, len};
}

TEST(EditorBrackets, Brackets) {
  const struct {
    V Text;
    TPoint Cursor, Want;
  } cases[] = {
      {{"((a)b)"}, {0, 0}, {5, 0}},
      {{"((a)b)"}, {1, 0}, {3, 0}},
      {{"((a)b)"}, {5, 0}, {0, 0}},
      // Quotes do not hide a bracket.
      {{"f(\"(\")", ")"}, {1, 0}, {0, 1}},
      {{"x [", "  a", "] y"}, {2, 0}, {0, 2}},
      {{"{ <", "> }"}, {2, 1}, {0, 0}},
  };
  for (const auto& c : cases) {
    const TFound f = Match(c.Text, c.Cursor);
    EXPECT_TRUE(f.Found) << c.Text[0];
    EXPECT_EQ(f.At, c.Want) << c.Text[0];
    EXPECT_EQ(f.Length, 1);
  }
  const TFound none = Match({"(a"}, {0, 0});
  EXPECT_FALSE(none.Found);
  EXPECT_EQ(none.At, (TPoint{0, 0}));
  EXPECT_EQ(none.Length, 0);
}

TEST(EditorBrackets, TheDrawingsLimitAndTheCommand) {
  V text(30, "");
  text[0] = "(";
  text[25] = ")";
  EXPECT_FALSE(Match(text, {0, 0}, {}, 20).Found);
  EXPECT_TRUE(Match(text, {0, 0}, {}, 0).Found);
  Owned<TEditor> e(test::NewEditor(text));
  EditorHooks.BracketCommand = RunBracketCommand;
  TEvent ev;
  ev.What = evCommand;
  ev.Message.Command = 12177;
  HandleEditorEvent(*e, ev);
  EXPECT_EQ(e->CurPos, (TPoint{0, 25}));
}

TEST(EditorBrackets, WordPairs) {
  const V text = {"Begin", "  begin x;", "  END;", "end. other"};
  const struct {
    TPoint Cursor;
    std::string_view Pairs;
    bool Found;
    TPoint Want;
    int32_t Length;
  } cases[] = {
      {{2, 0}, "BEGIN END", true, {0, 3}, 3},
      {{1, 3}, "BEGIN END", true, {0, 0}, 5},
      {{3, 1}, "BEGIN END", true, {2, 2}, 3},
      // Alternatives of one item, and a second pair.
      {{0, 0}, "IF FI BEGIN;START END;STOP", true, {0, 3}, 3},
      // A word in no item, a blank, and the last item of an odd list.
      {{6, 3}, "BEGIN END", false, {6, 3}, 0},
      {{4, 3}, "BEGIN END", false, {4, 3}, 0},
      {{0, 0}, "X Y BEGIN", false, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    const TFound f = Match(text, c.Cursor, c.Pairs);
    EXPECT_EQ(f.Found, c.Found) << c.Cursor.X << "," << c.Cursor.Y << " " << c.Pairs;
    EXPECT_EQ(f.At, c.Want) << c.Cursor.X << "," << c.Cursor.Y << " " << c.Pairs;
    EXPECT_EQ(f.Length, c.Length) << c.Cursor.X << "," << c.Cursor.Y;
  }
}

}  // namespace
}  // namespace qor

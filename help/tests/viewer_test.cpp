// The help viewer in its window on the headless desktop, over a test help
// file: the history, links, the link search, the cursor keys, the block
// and its copy, resizing, the catalogue rebuilt under it, drawing, the
// mouse and the context menu.
#include "help/viewer/helpviewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arrays.h"
#include "help/kinds/catalog.h"
#include "help/tests/testkind.h"
#include "help/viewer/viewerwindow.h"
#include "panels/clipboard.h"
#include "platform/environ.h"
#include "ui/resources/resources.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;
using test::TestKeyword;
using test::TestTopic;

// Topic 100's lines, and where its three links are.
constexpr const char* kWordsLine = " words: alpha, beta(gamma) delta";

std::string LongParagraph() {
  std::string s;
  for (int i = 0; i < 60; ++i) s += "word" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ";
  return s + "end.";
}

class HelpViewerTest : public test::DialogTest {
 protected:
  void SetUp() override {
    using namespace std::string_literals;
    DialogTest::SetUp();
    RegisterHelpKind(&test::TTestHelpFile::Open);
    std::vector<TestTopic> topics;
    // Pages 1-40: "Page n" and a link to the next.
    for (int32_t n = 1; n <= 40; ++n)
      topics.push_back({n, "Page " + std::to_string(n), "Page " + std::to_string(n) + " \x02next\x02", {{1, n + 1}}});
    topics.push_back({100, "Words",
                      std::string(kWordsLine + 1) + "\0\x02one\x02\0text \x02two\x02\0\x02three\x02\0"s,
                      {{1, 1}, {1, 2}, {1, 3}}});
    topics.push_back({200, "Long", LongParagraph() + std::string(1, '\0'), {}});
    topics.push_back({300, "Colours", "plain \x05high\x05 \x02lnk\x02\0"s, {{1, 1}}});
    const std::vector<TestKeyword> keywords = {
        {1, "preview"}, {2, "print"}, {3, "Printer setup"}, {4, "alpha"}, {100, "beta"}};
    HelpFileList = new TAppendStringCollection(10, 10);
    HelpFileList->Insert(NewStr(test::WriteTestHelp(topics, keywords)));
    BuildHelpCatalog();
    EnsureHelpViewer();
    Window = HelpViewerWindow;
    ASSERT_TRUE(Window);
    Window->Show();
    Window->MakeFirst();
    V = Window->Viewer;
  }
  void TearDown() override {
    DoneClipboard();
    DialogTest::TearDown();
  }
  int32_t TopicShown() const { return V->Page && V->Page->Entry ? V->Page->Entry->TopicId : -1; }
  TPoint Cursor() const { return V->PageCursor; }
  // The index link whose text is Text.
  int32_t IndexLink(std::string_view Text) const {
    for (const auto& [t, i] : V->LinkTexts)
      if (t == Text) return i;
    return -1;
  }

  THelpViewerWindow* Window = nullptr;
  THelpViewer* V = nullptr;
};

TEST_F(HelpViewerTest, TheHistoryKeepsTheThirtyPagesLeftLast) {
  V->Back();
  EXPECT_EQ(TopicShown(), -1);
  V->ShowTopic(1, 1);
  EXPECT_EQ(V->HistoryCount, 0);
  for (int32_t n = 1; n <= 31; ++n) {
    ASSERT_EQ(TopicShown(), n);
    V->SetCursor(9 + n % 2, 0);
    ASSERT_EQ(V->SelectedLink, 0);
    V->FollowLink(V->SelectedLink);
  }
  EXPECT_EQ(TopicShown(), 32);
  EXPECT_EQ(V->HistoryCount, 30);
  for (int32_t n = 31; n >= 2; --n) {
    V->Back();
    ASSERT_EQ(TopicShown(), n);
    EXPECT_EQ(Cursor(), (TPoint{9 + n % 2, 0}));
    EXPECT_EQ(V->SelectedLink, 0);
  }
  V->Back();
  EXPECT_EQ(TopicShown(), 2);
  EXPECT_EQ(V->HistoryCount, 0);
  // A topic no file holds empties the view and records nothing.
  V->ShowTopic(1, 999);
  EXPECT_EQ(V->Page, nullptr);
  EXPECT_EQ(V->LineCount(), 0);
  V->ShowTopic(1, 5);
  EXPECT_EQ(V->HistoryCount, 0);
}

TEST_F(HelpViewerTest, TabAndShiftTabWrapAndLeaveTheBlock) {
  V->ShowTopic(1, 100);
  ASSERT_EQ(V->GetLine(0), kWordsLine);
  V->SetBlock({1, 0}, {6, 0});
  std::vector<TPoint> at;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Key(V, os::kbTab));
    at.push_back(Cursor());
  }
  EXPECT_EQ(at, (std::vector<TPoint>{{1, 1}, {6, 2}, {1, 3}, {1, 1}}));
  EXPECT_EQ(V->SelectedLink, 0);
  ASSERT_TRUE(Key(V, os::kbShiftTab));
  EXPECT_EQ(V->SelectedLink, 2);
  EXPECT_EQ(Cursor(), (TPoint{1, 3}));
  EXPECT_EQ(V->BlockStart, (TPoint{1, 0}));
  EXPECT_EQ(V->BlockEnd, (TPoint{6, 0}));
  // Without a selected link: the first that starts after the cursor.
  V->SetCursor(0, 2);
  EXPECT_EQ(V->SelectedLink, -1);
  Key(V, os::kbTab);
  EXPECT_EQ(Cursor(), (TPoint{6, 2}));
  // Enter follows the selected link.
  ASSERT_TRUE(Key(V, os::kbEnter));
  EXPECT_EQ(TopicShown(), 2);
  EXPECT_EQ(V->HistoryCount, 1);
}

TEST_F(HelpViewerTest, TypedLettersFindALinkOfTheIndex) {
  V->ShowIndex();
  const int32_t preview = IndexLink("preview"), print = IndexLink("print");
  ASSERT_GE(preview, 0);
  ASSERT_GE(print, 0);
  const TPoint p = V->GetLinkRect(preview).first, q = V->GetLinkRect(print).first;
  Type(V, "p");
  EXPECT_EQ(V->SearchText, "p");
  Type(V, "R");
  EXPECT_EQ(V->SearchText, "pr");
  EXPECT_EQ(Cursor(), (TPoint{p.X + 2, p.Y}));
  EXPECT_EQ(V->SelectedLink, preview);
  Type(V, "i");
  EXPECT_EQ(V->SearchText, "pri");
  EXPECT_EQ(Cursor(), (TPoint{q.X + 3, q.Y}));
  // A letter that leads to no link changes nothing.
  Type(V, "z");
  EXPECT_EQ(V->SearchText, "pri");
  EXPECT_EQ(Cursor(), (TPoint{q.X + 3, q.Y}));
  ASSERT_TRUE(Key(V, os::kbBack));
  EXPECT_EQ(V->SearchText, "pr");
  EXPECT_EQ(Cursor(), (TPoint{p.X + 2, p.Y}));
  // Typed letters never touch the block.
  EXPECT_EQ(V->BlockStart, V->BlockEnd);
  // A cursor key ends the search; inside a link the cursor goes to its
  // start.
  ASSERT_TRUE(Key(V, os::kbRight));
  EXPECT_EQ(V->SearchText, "");
  EXPECT_EQ(Cursor(), p);
  // A keyword given to the index finds its entry the same way.
  V->IncrementalSearch("printer");
  EXPECT_EQ(V->SearchText, "Printer");
  EXPECT_EQ(V->SelectedLink, IndexLink("Printer setup"));
}

TEST_F(HelpViewerTest, TheCursorKeysMoveAsTheirTableSays) {
  constexpr uint32_t kbShiftEnd = KeyCodeOf(PcKey::End, os::kModShift);
  const struct {
    const char* Name;
    uint32_t Key;
    TPoint From, To;
  } cases[] = {
      {"Left at column 0", os::kbLeft, {0, 0}, {0, 0}},
      {"Left", os::kbLeft, {5, 0}, {4, 0}},
      {"Right at column 255", os::kbRight, {255, 0}, {255, 0}},
      {"Right", os::kbRight, {3, 0}, {4, 0}},
      {"Ctrl+Right over a word and its separators", os::kbCtrlRight, {1, 0}, {8, 0}},
      {"Ctrl+Right from the last word: behind the line", os::kbCtrlRight, {27, 0}, {32, 0}},
      {"Ctrl+Right on the last character: the next line's word", os::kbCtrlRight, {31, 0}, {1, 1}},
      {"Ctrl+Right at the end: column 0 of the last line", os::kbCtrlRight, {6, 3}, {0, 3}},
      {"Ctrl+Left over separators to the word's start", os::kbCtrlLeft, {15, 0}, {8, 0}},
      {"Ctrl+Left to the first word", os::kbCtrlLeft, {8, 0}, {1, 0}},
      {"Ctrl+Left on the first line without a word", os::kbCtrlLeft, {1, 0}, {0, 0}},
      {"Ctrl+Left without a word: the previous line's end", os::kbCtrlLeft, {1, 1}, {32, 0}},
      {"Ctrl+Left beyond the end counts from the end", os::kbCtrlLeft, {50, 1}, {1, 1}},
      {"Home", os::kbHome, {5, 0}, {0, 0}},
      {"End", os::kbEnd, {0, 2}, {9, 2}},
      {"Up on the first line", os::kbUp, {3, 0}, {3, 0}},
      {"Down", os::kbDown, {3, 0}, {3, 1}},
      {"Down on the last line", os::kbDown, {3, 3}, {3, 3}},
      {"PgDn stops on the last line", os::kbPgDn, {2, 0}, {2, 3}},
      {"PgUp stops on the first", os::kbPgUp, {2, 3}, {2, 0}},
      {"Ctrl+PgUp", os::kbCtrlPgUp, {7, 2}, {0, 0}},
      {"Ctrl+PgDn: behind the last line's text", os::kbCtrlPgDn, {0, 0}, {6, 3}},
      {"Ctrl+Home: the top row", os::kbCtrlHome, {4, 2}, {4, 0}},
      {"Ctrl+End: the bottom row, within the text", os::kbCtrlEnd, {4, 0}, {4, 3}},
      {"Shift+End moves too", kbShiftEnd, {1, 1}, {4, 1}},
  };
  V->ShowTopic(1, 100);
  for (const auto& c : cases) {
    V->SetCursor(c.From.X, c.From.Y);
    V->SetBlock({}, {});
    ASSERT_TRUE(Key(V, c.Key)) << c.Name;
    EXPECT_EQ(Cursor(), c.To) << c.Name;
  }
  // Shift extended the block from where the cursor stood.
  EXPECT_EQ(V->BlockStart, (TPoint{1, 1}));
  EXPECT_EQ(V->BlockEnd, (TPoint{4, 1}));
  Key(V, os::kbShiftLeft);
  EXPECT_EQ(V->BlockEnd, (TPoint{3, 1}));
  Key(V, KeyCodeOf(PcKey::Home, os::kModShift));
  EXPECT_EQ(V->BlockStart, (TPoint{0, 1}));
  EXPECT_EQ(V->BlockEnd, (TPoint{1, 1}));
  // The cursor stays within 256 columns and the page's lines.
  V->SetCursor(400, 9);
  EXPECT_EQ(Cursor(), (TPoint{256, 3}));
  V->SetCursor(-4, -1);
  EXPECT_EQ(Cursor(), (TPoint{0, 0}));
}

TEST_F(HelpViewerTest, ALinkThatSpansLinesHoldsTheCursorBetweenItsEnds) {
  V->ShowTopic(1, 100);
  V->Page->Links[0].Start = {5, 0};
  V->Page->Links[0].End = {2, 2};
  const struct {
    TPoint At;
    int32_t Link;
  } cases[] = {{{4, 0}, -1}, {{5, 0}, 0}, {{30, 0}, 0}, {{0, 1}, 0}, {{2, 2}, 0}, {{3, 2}, -1}, {{1, 3}, 2}};
  for (const auto& c : cases) {
    V->SetCursor(c.At.X, c.At.Y);
    EXPECT_EQ(V->SelectedLink, c.Link) << c.At.X << "," << c.At.Y;
  }
}

TEST_F(HelpViewerTest, CopyTakesTheBlockAndAnEmptyBlockLeavesTheClipboard) {
  V->ShowTopic(1, 100);
  InternalClipboard = NewStreamList();
  InternalClipboard->InsertStr("kept", -1);
  TStreamList* before = InternalClipboard;
  ASSERT_TRUE(Command(V, cmHelpViewerCopy));
  EXPECT_EQ(InternalClipboard, before);
  EXPECT_EQ(InternalClipboard->GetStr(0), "kept");
  auto clipboard = [] {
    std::vector<std::string> lines;
    for (int32_t i = 0; InternalClipboard && i < InternalClipboard->Count; ++i)
      lines.push_back(InternalClipboard->GetStr(i));
    return lines;
  };
  V->SetBlock({3, 0}, {8, 0});
  ASSERT_TRUE(Command(V, cmHelpViewerCopyToSystem));
  EXPECT_EQ(clipboard(), (std::vector<std::string>{"rds: "}));
  V->SetBlock({7, 0}, {3, 2});
  Command(V, cmHelpViewerCopy);
  EXPECT_EQ(clipboard(), (std::vector<std::string>{" alpha, beta(gamma) delta", " one", " te"}));
  // Shift with the cursor keys marks; Ctrl+Ins copies.
  V->SetCursor(1, 1);
  V->SetBlock(Cursor(), Cursor());
  Key(V, KeyCodeOf(PcKey::End, os::kModShift));
  ASSERT_TRUE(Key(V, os::kbCtrlIns));
  EXPECT_EQ(clipboard(), (std::vector<std::string>{"one"}));
}

TEST_F(HelpViewerTest, ResizingKeepsTheCursorOnItsTextAndTheIndexAsItIs) {
  V->ShowTopic(1, 200);
  // The cursor on the first letter of word37, wherever it shows.
  auto find = [&](std::string_view W) {
    for (int32_t l = 0; l < V->LineCount(); ++l)
      if (const std::size_t c = V->GetLine(l).find(W); c != std::string::npos) return TPoint{static_cast<int32_t>(c), l};
    return TPoint{-1, -1};
  };
  TPoint at = find("word37");
  V->SetCursor(at.X + 2, at.Y);
  for (const int32_t width : {30, 62, 41, 50}) {
    TRect r = Window->GetBounds();
    r.B.X = r.A.X + width;
    Window->Locate(r);
    ASSERT_EQ(V->Size.X, width - 2);
    at = find("word37");
    EXPECT_EQ(Cursor(), (TPoint{at.X + 2, at.Y})) << width;
    EXPECT_GE(Cursor().Y, V->Delta.Y) << width;
    EXPECT_LT(Cursor().Y, V->Delta.Y + V->Size.Y) << width;
  }
  // The index keeps the width it was laid out for.
  V->ShowIndex();
  const int32_t laidOut = V->Page->Width;
  const std::vector<std::string> lines = V->Page->Lines;
  TRect r = Window->GetBounds();
  r.B.X -= 10;
  Window->Locate(r);
  EXPECT_EQ(V->Page->Width, laidOut);
  EXPECT_EQ(V->Page->Lines, lines);
}

TEST_F(HelpViewerTest, ARebuiltCatalogueDropsTheIndex) {
  V->ShowIndex();
  ASSERT_TRUE(V->IndexPage);
  V->FollowLink(IndexLink("alpha"));
  ASSERT_EQ(TopicShown(), 4);
  Message(App, evBroadcast, cmHelpCatalogRebuilt, nullptr);
  EXPECT_EQ(V->IndexEntry, nullptr);
  EXPECT_EQ(V->IndexPage, nullptr);
  EXPECT_EQ(TopicShown(), 4);
  // Back to the index record: an empty view; the index command builds a
  // new one.
  V->Back();
  EXPECT_EQ(V->Page, nullptr);
  V->ShowIndex();
  ASSERT_TRUE(V->IndexPage);
  EXPECT_EQ(V->Page, V->IndexPage);
  // While the index is shown the view becomes empty.
  Message(App, evBroadcast, cmHelpCatalogRebuilt, nullptr);
  EXPECT_EQ(V->Page, nullptr);
  EXPECT_TRUE(V->LinkTexts.empty());
}

TEST_F(HelpViewerTest, ItDrawsTheTextLinksSpansAndTheBlock) {
  V->ShowTopic(1, 300);
  ASSERT_EQ(V->GetLine(0), " plain high lnk");
  V->SetBlock({2, 0}, {4, 0});
  V->SetCursor(12, 0);
  V->DrawView();
  TPoint o;
  V->MakeGlobal(TPoint{0, 0}, o);
  const auto text = static_cast<uint8_t>(V->GetColor(1)), selected = static_cast<uint8_t>(V->GetColor(3));
  const auto block = static_cast<uint8_t>(V->GetColor(4) ^ 0x40);
  auto attr = [&](int32_t Col) { return Con.AttrAt(o.X + Col, o.Y); };
  EXPECT_EQ(Glyphs(o.X, o.Y, 15), " plain high lnk");
  EXPECT_EQ(attr(0), text);
  EXPECT_EQ(attr(2), (text & 0x0F) | (block & 0xF0));
  EXPECT_EQ(attr(4), text);
  EXPECT_EQ(attr(7), (text & 0xF0) | 0x01);
  EXPECT_EQ(attr(12), selected);
  // The other link colour once the cursor leaves it; the hardware cursor
  // follows the text cursor.
  V->SetCursor(3, 0);
  V->DrawView();
  EXPECT_EQ(attr(12), static_cast<uint8_t>(V->GetColor(2)));
  EXPECT_EQ(V->TView::Cursor, (TPoint{3, 0}));
  EXPECT_TRUE(V->State & sfCursorVis);
}

TEST_F(HelpViewerTest, TheMouseMarksAndFollowsLinks) {
  V->ShowTopic(1, 100);
  TPoint o;
  V->MakeGlobal(TPoint{0, 0}, o);
  Click(100, o.X + 4, o.Y + 2);
  RunApp();
  EXPECT_EQ(Cursor(), (TPoint{4, 2}));
  EXPECT_EQ(V->BlockStart, V->BlockEnd);
  Con.Mouse(300, o.X + 3, o.Y, os::kMouB1);
  Con.Mouse(320, o.X + 2, o.Y + 1, os::kMouB1Move);
  Con.Mouse(340, o.X + 2, o.Y + 1, 0);
  RunApp();
  EXPECT_EQ(V->BlockStart, (TPoint{3, 0}));
  EXPECT_EQ(V->BlockEnd, (TPoint{2, 1}));
  EXPECT_EQ(Cursor(), (TPoint{2, 1}));
  // A double click on a link follows it.
  Click(1000, o.X + 7, o.Y + 2);
  Click(1100, o.X + 7, o.Y + 2);
  RunApp();
  EXPECT_EQ(TopicShown(), 2);
}

TEST_F(HelpViewerTest, TheContextMenuRemembersItsLastChoice) {
  // The real dialogs file holds the menu.
  os::Environment().Set("QORDLG", QOR_BUILD_DIR "/bin");
  DoneResources();
  V->ShowTopic(1, 100);
  V->SetBlock({1, 1}, {4, 1});
  // Down, Enter: Copy, which goes to the application and so to the viewer.
  Script({{PcKey::Down}, {PcKey::Enter}});
  V->ContextMenu({1, 1});
  EXPECT_EQ(V->LastMenuCommand, cmHelpViewerCopy);
  ASSERT_TRUE(InternalClipboard);
  EXPECT_EQ(InternalClipboard->GetStr(0), "one");
  // Next time Copy is the default item: Up from it is Back.
  V->FollowLink(0);
  ASSERT_EQ(TopicShown(), 1);
  Script({{PcKey::Up}, {PcKey::Enter}});
  V->ContextMenu({1, 1});
  EXPECT_EQ(V->LastMenuCommand, cmHelpViewerBack);
  EXPECT_EQ(TopicShown(), 100);
  // Esc chooses nothing and sends nothing.
  Script({{PcKey::Esc}});
  V->ContextMenu({1, 1});
  EXPECT_EQ(TopicShown(), 100);
}

}  // namespace
}  // namespace qor

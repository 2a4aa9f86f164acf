// The topic view in its help window on the headless desktop, over two
// small help files of the two configurations: its keys, links, quick
// search, history, bookmarks, search, copy and resizing.
#include "help/topicview.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/progfiles.h"
#include "help/helpwindow.h"
#include "help/tests/helpkit.h"
#include "panels/clipboard.h"
#include "platform/environ.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "ui/tests/dialogkit.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;
using test::HelpFileBytes;
using test::HelpPara;
using test::HelpTopicSpec;

// The key and search tests count columns in this line from 1: "beta" starts at 7, "gamma" at 13,
// "epsilon" at 26, and the end lies at 33.
constexpr const char* kWords = "alpha beta, gamma(delta) epsilon";

// Topic 30: 60 lines "line N", line 5 the words above, line 40 the needle.
HelpTopicSpec LongTopic() {
  std::string text;
  for (int i = 1; i <= 60; ++i)
    text += (i == 5 ? std::string(kWords) : i == 40 ? std::string("here is the needle") : "line " + std::to_string(i)) +
            "\r";
  return {{30}, {{text, false}}, {}};
}

// The contents: two links and a mark between them, a link that begins with
// separators.
HelpTopicSpec Contents(std::string_view Name) {
  const std::string line1 = "\r  " + std::string(Name) + "  \r";
  const std::string line2 = "  Topic ten  marked  Topic twenty  -Sample-\r";
  // Reference offsets count from 1 through the text of both paragraphs. For "English" the first is
  // 13 bytes long, so "Topic ten", found at 2, gets 13 + 2 + 1 = 16.
  const auto at = [&](std::string_view Word) { return static_cast<int32_t>(line1.size() + line2.find(Word) + 1); };
  return {{2, 5},
          {{line1, false}, {line2, false}},
          {{10, at("Topic ten"), 9}, {kHelpMarkedText, at("marked"), 6}, {20, at("Topic twenty"), 12},
           {30, at("-Sample-"), 8}}};
}

// Contexts 2 and 5 share one topic, as do 10 and 11, for the keys that step from topic to topic.
// The one wrapped paragraph serves the resizing test, and topic 20 has colour marks but no link.
std::vector<HelpTopicSpec> Topics(std::string_view Lang) {
  const std::string ten = std::string(Lang) + " ten: a wrapped paragraph of several words that the view wraps at its "
                                              "width, so that resizing the window moves its lines about.";
  return {Contents(Lang),
          {{3}, {{"the index\r", false}}, {}},
          {{10, 11}, {{ten, true}}, {}},
          {{20}, {{"only marks here\r", false}}, {{0xFFF0, 1, 4}, {0xFFFF, 6, 5}}},
          LongTopic()};
}

// Each test gets a directory with the help, dialogue and text files of both configurations, so a
// view can change to the other one while it is open.
class HelpViewTest : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    RegisterHelpTypes();
    Dir = test::MakeTempDir("help");
    for (const char* f : {"english.dlg", "english.lng", "english.hnt", "russian.dlg", "russian.lng", "russian.hnt"})
      test::WriteHostFile(Dir + "/" + f, test::ReadHostFile(std::string(QOR_RES_FIXTURE) + "/" + f));
    test::WriteHostFile(Dir + "/english.hlp", HelpFileBytes(Topics("English")));
    test::WriteHostFile(Dir + "/russian.hlp", HelpFileBytes(Topics("Russian")));
    os::Environment().Set("QORDLG", Dir);
    // Matches the English file, which Open gives configuration 1; the Russian one is configuration
    // 0.
    Language = 1;
  }
  void TearDown() override {
    // What a copy test left in the clipboard is given up before the base fixture takes down its
    // own state.
    DoneClipboard();
    DialogTest::TearDown();
  }

  // The help window on the English file at Context, on the desktop.
  THelpTopicView* Open(int32_t Context) {
    // Window is kept so that a test can free it and open another. The view returned belongs to the
    // window, so the pointer is dead once the window is freed.
    Window = new THelpWindow(new TNativeHelpFile(nullptr, test::ProgramPath(Dir + "/english.hlp"), 1), Context);
    Desk->Insert(Window);
    return Window->TopicView;
  }
  // The column comes first, and both numbers count from 1.
  static void At(THelpTopicView* V, int32_t Col, int32_t Line) { V->PlaceCursor(Col, Line); }
  static std::string LineText(THelpTopicView* V, int32_t L) { return V->Topic->GetLine(L).str(); }

  std::string Dir;
  THelpWindow* Window = nullptr;
};

TEST_F(HelpViewTest, TheKeysMoveTheCursorScrollAndSwitchTopics) {
  constexpr uint32_t kAlt3 = KeyCodeOf(PcKey::D3, os::kModAlt), kCtrl3 = KeyCodeOf(PcKey::D3, os::kModCtrl);
  struct Case {
    const char* Name;
    int32_t Topic, Col, Line;
    uint32_t Key;
    int32_t WantContext, WantCol, WantLine, WantDeltaY;
  } cases[] = {
      {"Down", 30, 1, 1, os::kbDown, 30, 1, 2, 0},
      {"Down on the bottom row scrolls a line", 30, 1, 19, os::kbDown, 30, 1, 20, 1},
      {"Down stops on the line below the last", 30, 1, 61, os::kbDown, 30, 1, 61, 42},
      {"Up on the first line", 30, 4, 1, os::kbUp, 30, 4, 1, 0},
      {"Right scrolls at the right edge", 30, 70, 1, os::kbRight, 30, 71, 1, 0},
      {"Right stops at column 255", 30, 255, 1, os::kbRight, 30, 255, 1, 0},
      {"Left on column 1", 30, 1, 3, os::kbLeft, 30, 1, 3, 0},
      {"PgDn a page less a line", 30, 1, 1, os::kbPgDn, 30, 1, 19, 18},
      {"PgDn at the end goes below the last line", 30, 3, 50, os::kbPgDn, 30, 1, 61, 42},
      {"PgUp at the top to the first line", 30, 2, 5, os::kbPgUp, 30, 2, 1, 0},
      {"Ctrl+PgDn", 30, 3, 3, os::kbCtrlPgDn, 30, 1, 61, 42},
      {"Ctrl+PgUp", 30, 3, 50, os::kbCtrlPgUp, 30, 1, 1, 0},
      {"Home", 30, 9, 5, os::kbHome, 30, 1, 5, 0},
      {"End: behind the last non-blank", 30, 1, 5, os::kbEnd, 30, 33, 5, 0},
      {"Ctrl+Home: the top row", 30, 2, 9, os::kbCtrlHome, 30, 2, 1, 0},
      {"Ctrl+End: the bottom row", 30, 2, 3, os::kbCtrlEnd, 30, 2, 19, 0},
      {"Ctrl+Right over a word and its blank", 30, 1, 5, os::kbCtrlRight, 30, 7, 5, 0},
      {"Ctrl+Right over a word, a comma and a blank", 30, 7, 5, os::kbCtrlRight, 30, 13, 5, 0},
      {"Ctrl+Shift+Right: separators first, then the word", 30, 1, 5, os::kbCtrlShiftRight, 30, 6, 5, 0},
      {"Ctrl+Right at the end: the next line", 30, 33, 5, os::kbCtrlRight, 30, 1, 6, 0},
      {"Ctrl+Left to the word's start", 30, 13, 5, os::kbCtrlLeft, 30, 7, 5, 0},
      {"Ctrl+Left beyond the end: from the end", 30, 50, 5, os::kbCtrlLeft, 30, 26, 5, 0},
      {"Ctrl+Left on column 1: the previous line's end", 30, 1, 6, os::kbCtrlLeft, 30, 33, 5, 0},
      {"Ctrl+Down skips the key of the same topic", 10, 1, 1, os::kbCtrlDown, 20, 1, 1, 0},
      {"Ctrl+Up", 10, 1, 1, os::kbCtrlUp, 5, 1, 1, 0},
      {"Ctrl+Down on the last topic", 30, 1, 2, os::kbCtrlDown, 30, 1, 2, 0},
      {"Tab to the first link", 2, 1, 1, os::kbTab, 2, 3, 3, 0},
      {"Shift+Tab to the last link", 2, 1, 1, os::kbShiftTab, 2, 36, 3, 0},
      {"Enter on a link follows it", 2, 5, 3, os::kbEnter, 10, 1, 1, 0},
      {"Enter off a link", 2, 1, 1, os::kbEnter, 2, 1, 1, 0},
      {"Alt+3 sets a bookmark, Ctrl+3 comes back", 30, 4, 44, kAlt3, 30, 4, 44, 25},
  };
  for (const Case& c : cases) {
    // The program's state is put back once for each test, not for each case, so bookmarks are
    // cleared here; the new window brings a fresh cursor, history and selection.
    HelpBookmarks = {};
    THelpTopicView* v = Open(c.Topic);
    At(v, c.Col, c.Line);
    v->DrawView();
    // A key that can move nothing, such as Up on the first line, must still be taken and not
    // passed on.
    ASSERT_TRUE(Key(v, c.Key)) << c.Name;
    EXPECT_EQ(v->CurrentContext, c.WantContext) << c.Name;
    EXPECT_EQ(v->CursorColumn(), c.WantCol) << c.Name;
    EXPECT_EQ(v->CursorLine(), c.WantLine) << c.Name;
    EXPECT_EQ(v->Delta.Y, c.WantDeltaY) << c.Name;
    // The bookmark must bring back both line and column, so the cursor is first sent away to the
    // top of the topic.
    if (c.Key == kAlt3) {
      EXPECT_TRUE(HelpBookmarkSet(GetHelpBookmark(3)));
      At(v, 1, 1);
      ASSERT_TRUE(Key(v, os::kbCtrlHome));
      Key(v, kCtrl3);
      EXPECT_EQ(v->CursorLine(), 44);
      EXPECT_EQ(v->CursorColumn(), 4);
    }
    // The next case opens its own window; without this the desktop would collect one for each
    // case.
    FreeObject(Window);
  }
}

TEST_F(HelpViewTest, TheTogglesSelectAllAndEscape) {
  THelpTopicView* v = Open(30);
  ASSERT_TRUE(Key(v, os::kbIns));
  EXPECT_TRUE(HelpViewState.BlockCursor);
  EXPECT_TRUE(v->State & sfCursorIns);
  ASSERT_TRUE(Key(v, os::kbF4));
  EXPECT_TRUE(HelpViewState.ColumnSelection);
  ASSERT_TRUE(Key(v, KeyCodeOf(PcKey::A, os::kModCtrl)));
  EXPECT_TRUE(v->Selected);
  // Select all reaches the empty line below the sixtieth.
  EXPECT_EQ(v->SelEndLine, 61);
  EXPECT_TRUE(CommandEnabled(cmHelpCopy));
  // Shift with the cursor keys selects from where the cursor was.
  At(v, 3, 2);
  Key(v, os::kbShiftDown);
  Key(v, os::kbShiftRight);
  EXPECT_EQ(v->SelStartLine, 2);
  EXPECT_EQ(v->SelStartCol, 3);
  EXPECT_EQ(v->SelEndLine, 3);
  EXPECT_EQ(v->SelEndCol, 4);
  Key(v, os::kbRight);
  // A cursor key without Shift moves on and leaves the selection standing.
  EXPECT_TRUE(v->Selected);
  // Esc closes the window.
  ASSERT_TRUE(Key(v, os::kbEsc));
  // The application has to run once more before the window is looked for on the desktop.
  RunApp();
  EXPECT_FALSE(OnDesk(Window));
}

TEST_F(HelpViewTest, TabSkipsMarksAndWrapsAfterTheLastLink) {
  THelpTopicView* v = Open(2);
  std::vector<int32_t> targets;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Key(v, os::kbTab));
    v->DrawView();
    // SelectedLink counts from 1, hence the 1 taken off for the index. The view is drawn before
    // the read so that it stands for the cursor's new place.
    targets.push_back(v->Links[static_cast<std::size_t>(v->SelectedLink - 1)].Target);
  }
  // The mark between the first two links is passed over, and the fourth Tab comes round to the
  // first link.
  EXPECT_EQ(targets, (std::vector<int32_t>{10, 20, 30, 10}));
  // A topic of colour marks only leaves Tab to the window.
  ASSERT_TRUE(v->SwitchTopic(20));
  // The key must come back as not handled, so that the window can still use it, and the cursor
  // must not move.
  EXPECT_FALSE(Key(v, os::kbTab));
  EXPECT_EQ(v->CursorLine(), 1);
  // A colour mark is no link to follow.
  EXPECT_FALSE(v->SwitchTopic(0xFFF0));
  EXPECT_EQ(v->CurrentContext, 20);
}

TEST_F(HelpViewTest, QuickSearchFindsLinksByTheirFirstLetters) {
  THelpTopicView* v = Open(2);
  v->DrawView();
  ASSERT_TRUE(Key(v, 't'));
  // The typed text is kept in upper case, which is how "t" and "T" find the same links.
  EXPECT_EQ(v->QuickSearch, "T");
  EXPECT_EQ(v->CursorColumn(), 4);  // behind the "T" of "Topic ten"
  // "Topic t" fits both links and stays on the first; the "w" fits "Topic twenty" alone and moves
  // the search there.
  for (char c : std::string("opic tw")) ASSERT_TRUE(Key(v, static_cast<uint8_t>(c))) << c;
  v->DrawView();
  EXPECT_EQ(v->Links[static_cast<std::size_t>(v->SelectedLink - 1)].Target, 20);
  // A letter that no link continues with is left alone.
  EXPECT_FALSE(Key(v, 'q'));
  // A refused letter must not be added to the text, or no later letter could match.
  EXPECT_EQ(v->QuickSearch, "TOPIC TW");
  // After separators: "-Sample-".
  Key(v, os::kbHome);
  // Moving the cursor with a key ends the search, so the next letter starts a new one.
  EXPECT_EQ(v->QuickSearch, "");
  v->DrawView();
  ASSERT_TRUE(Key(v, 's'));
  // The hyphen before "Sample" is passed over when the first letter is compared.
  EXPECT_EQ(v->Links[static_cast<std::size_t>(v->SelectedLink - 1)].Target, 30);
  // Backspace takes the letter back; the empty text steps the cursor left.
  const int32_t col = v->CursorColumn();
  ASSERT_TRUE(Key(v, os::kbBack));
  EXPECT_EQ(v->QuickSearch, "");
  EXPECT_EQ(v->CursorColumn(), col - 1);
  // Ctrl+L goes on to the next link that fits.
  v->DrawView();
  // Back to the top first, so that "t" finds "Topic ten" again and Ctrl+L has a second link to go
  // on to.
  Key(v, os::kbCtrlPgUp);
  ASSERT_TRUE(Key(v, 't'));
  v->DrawView();
  ASSERT_TRUE(Key(v, KeyCodeOf(PcKey::L, os::kModCtrl), 0));
  v->DrawView();
  EXPECT_EQ(v->Links[static_cast<std::size_t>(v->SelectedLink - 1)].Target, 20);
}

TEST_F(HelpViewTest, TheHistoryKeeps199PositionsAndGoesBack) {
  THelpTopicView* v = Open(30);
  THelpPosition p;
  v->SavePosition(p);
  for (int32_t i = 1; i <= 200; ++i) {
    // The contexts need not exist in the file, since pushing a position just records it.
    p.Context = i;
    v->PushHistory(p);
  }
  // HistoryCount is one more than the positions stored: a new view starts at 1. The 200th push
  // drops the oldest, so contexts 2 to 200 fill places 0 to 198.
  EXPECT_EQ(v->HistoryCount, 200);
  EXPECT_EQ(int32_t{v->History[0].Context}, 2);
  EXPECT_EQ(int32_t{v->History[198].Context}, 200);

  FreeObject(Window);
  v = Open(30);
  At(v, 4, 40);
  ASSERT_TRUE(Key(v, os::kbCtrlPgUp));
  // SwitchTopic by itself records nothing; the count of 2 further down comes from following the
  // link alone.
  v->SwitchTopic(2);
  // Following a link records the place; back returns to it.
  v->DrawView();
  ASSERT_TRUE(Key(v, os::kbTab));
  v->DrawView();
  ASSERT_TRUE(Key(v, os::kbEnter));
  EXPECT_EQ(v->CurrentContext, 10);
  EXPECT_EQ(v->HistoryCount, 2);
  ASSERT_TRUE(Key(v, KeyCodeOf(PcKey::F1, os::kModAlt)));
  EXPECT_EQ(v->CurrentContext, 2);
  EXPECT_EQ(v->CursorLine(), 3);
  EXPECT_EQ(v->HistoryCount, 1);
  // With nothing left, back does nothing.
  ASSERT_TRUE(Key(v, os::kbBack));
  EXPECT_EQ(v->CurrentContext, 2);
  EXPECT_EQ(v->HistoryCount, 1);
  // Contents and index by command.
  EXPECT_TRUE(Command(v, cmHelpTopics));
  EXPECT_EQ(v->CurrentContext, 3);
  EXPECT_TRUE(Command(v, cmCancel));
  EXPECT_EQ(v->CurrentContext, 2);
  // Both commands record the place they leave, taking the count from 1 to 3. Here cmCancel goes to
  // the contents as a new step and does not step back.
  EXPECT_EQ(v->HistoryCount, 3);
}

TEST_F(HelpViewTest, ABookmarkOfTheOtherConfigurationReopensItsFile) {
  THelpBookmark b;
  b.Set = 1;
  b.Position.Config = 0;
  // This position is complete, and each bad record below spoils one field of it: the
  // configuration, the flag or the context.
  b.Position.Context = 10;
  PutHelpBookmark(7, b);
  // Records the desktop file may bring that count as not set.
  THelpBookmark bad = b;
  bad.Position.Config = 5;
  PutHelpBookmark(1, bad);
  bad = b;
  bad.Set = 2;
  PutHelpBookmark(2, bad);
  bad = b;
  bad.Position.Context = 0xFFF0;
  PutHelpBookmark(4, bad);
  THelpTopicView* v = Open(30);
  v->Indicator->DrawView();
  TPoint where;
  Window->MakeGlobal(Window->TopicView->Indicator->Origin, where);
  // The border comes first, then "<", then one place for each digit from 0, so digit d stands at
  // column 2 + d. Digits 1, 2 and 4 show as dashes because their records do not count.
  EXPECT_EQ(Glyphs(where.X, where.Y, 13), "═<-------7-->");
  for (int32_t d : {1, 2, 4}) {
    // A bookmark that does not count must leave the view on its topic.
    Key(v, KeyCodeOf(static_cast<PcKey>(static_cast<int>(PcKey::D1) + d - 1), os::kModCtrl));
    EXPECT_EQ(v->CurrentContext, 30) << d;
  }
  ASSERT_TRUE(Key(v, KeyCodeOf(PcKey::D7, os::kModCtrl)));
  EXPECT_EQ(v->CurrentContext, 10);
  // The view has exchanged its file, so a pointer to the earlier HelpFile must not be kept across
  // such a jump.
  EXPECT_EQ(v->HelpFile->ConfigNumber, 0);
  EXPECT_TRUE(v->HelpFile->Name().ends_with("russian.hlp"));
  EXPECT_TRUE(LineText(v, 1).starts_with("Russian ten"));
  // The other configuration's file, keeping the topic.
  EXPECT_TRUE(Command(v, cmHelpOtherConfig));
  EXPECT_EQ(v->HelpFile->ConfigNumber, 1);
  EXPECT_EQ(v->CurrentContext, 10);
  EXPECT_TRUE(LineText(v, 1).starts_with("English ten"));
}

TEST_F(HelpViewTest, SearchGoesToAnotherTopicOrSaysWhatWentWrong) {
  THelpTopicView* v = Open(10);
  // Without kHelpCaseSensitive the capitals match. "here is the " is 12 characters, so the word
  // starts at column 13.
  v->Search(0, "NEEDLE");
  EXPECT_EQ(v->CurrentContext, 30);
  EXPECT_EQ(v->CursorLine(), 40);
  EXPECT_EQ(v->CursorColumn(), 13);
  // The jump to another topic adds one position to the starting count of 1, so the user can go
  // back to where the search began.
  EXPECT_EQ(v->HistoryCount, 2);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(v->Selected);
  // From the cursor: the next occurrence, none after it.
  v->Search(kHelpFromCursor, "needle");
  // The occurrence under the cursor does not count again, so a search repeated from the cursor
  // moves on or reports that nothing was found.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"T118|1153"});
  // Whole words and the shown topic only.
  Boxes().clear();
  v->SwitchTopic(30);
  // "lin" is found just inside "line", so whole words turn it down; "Line" then fails on its
  // capital and adds the second box.
  v->Search(kHelpWholeWords | kHelpThisTopic, "lin");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"T118|1153"});
  v->Search(kHelpCaseSensitive | kHelpThisTopic, "Line");
  EXPECT_EQ(Boxes().size(), 2u);
  v->Search(kHelpRegExp | kHelpThisTopic, "gam+a\\(");
  EXPECT_EQ(v->CursorLine(), 5);
  EXPECT_EQ(v->CursorColumn(), 13);

  // A topic that cannot be read ends the search with text 1159.
  FreeObject(Window);
  v = Open(2);
  // Points topic 20 at a place in the file where no topic starts. The search meets it before topic
  // 30, which holds the word.
  v->HelpFile->Index->Positions[static_cast<std::size_t>(v->HelpFile->Index->Search(20))] = 7;
  Boxes().clear();
  v->Search(0, "needle");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"T1159%s.|0|1153"});
  EXPECT_EQ(v->CurrentContext, 2);
  // The error must be cleared from the stream, or the topics that are sound could not be read
  // after it.
  EXPECT_EQ(v->HelpFile->Stream->Status, stOk);
}

TEST_F(HelpViewTest, ResizingKeepsTheCursorOnItsCharacter) {
  THelpTopicView* v = Open(10);
  // The test follows one word by its offset in the paragraph, which stays the same while its line
  // and column change with the width.
  const std::size_t at = std::string_view(v->Topic->Paragraphs->View()).find("resizing");
  ASSERT_NE(at, std::string::npos);
  THelpParagraph* p = v->Topic->Paragraphs;
  int32_t line = 0, col = 0;
  v->Topic->TextPosToLine(p, static_cast<int32_t>(at), line, col);
  // TextPosToLine counts lines and columns from 0, the cursor from 1.
  At(v, col + 1, line + 1);
  // The sizes go down and up in turn without a reset, so an error of one step would carry into the
  // next. The last, 24, is the least width the window allows.
  for (int32_t width : {40, 27, 60, 24}) {
    TRect r = Window->GetBounds();
    r.B.X = r.A.X + width;
    Window->Locate(r);
    ASSERT_EQ(v->Size.X, width - 4);
    THelpParagraph* q = nullptr;
    int32_t offset = 0;
    // The cursor's place is turned back into a text offset by the layout of the new width, so it
    // is compared with the text and not with a fixed column.
    v->Topic->LineToTextPos(v->CursorLine(), v->CursorColumn(), q, offset);
    EXPECT_EQ(offset, static_cast<int32_t>(at)) << width;
    EXPECT_EQ(LineText(v, v->CursorLine()).substr(static_cast<std::size_t>(v->CursorColumn() - 1), 8), "resizing")
        << width;
  }
  // The window keeps at least 24 x 6.
  TPoint min, max;
  Window->SizeLimits(min, max);
  EXPECT_EQ(min, (TPoint{24, 6}));
}

TEST_F(HelpViewTest, CopyTakesTheSelectedColumnsOrTheCursorLine) {
  THelpTopicView* v = Open(30);
  ASSERT_TRUE(Key(v, os::kbF4));
  At(v, 3, 2);
  for (uint32_t k : {os::kbShiftDown, os::kbShiftDown, os::kbShiftRight, os::kbShiftRight, os::kbShiftRight})
    Key(v, k);
  ASSERT_TRUE(Key(v, os::kbCtrlIns));
  ASSERT_NE(InternalClipboard, nullptr);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < InternalClipboard->Count; ++i) lines.push_back(InternalClipboard->GetStr(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"ne ", "ne ", "ne "}));
  // Without a selection: the cursor line, its blanks at the end removed.
  v->ClearSelection();
  At(v, 9, 5);
  ASSERT_TRUE(Command(v, cmHelpCopyToSystem));
  // The new copy replaces the three lines of the one before.
  ASSERT_EQ(InternalClipboard->Count, 1);
  EXPECT_EQ(InternalClipboard->GetStr(0), kWords);
}

TEST_F(HelpViewTest, TheMouseMovesTheCursorSelectsAndFollowsLinks) {
  THelpTopicView* v = Open(30);
  TPoint o;
  v->MakeGlobal(TPoint{0, 0}, o);
  // A press puts the cursor there; a drag selects.
  Click(100, o.X + 4, o.Y + 2);
  RunApp();
  EXPECT_EQ(v->CursorColumn(), 5);
  EXPECT_EQ(v->CursorLine(), 3);
  EXPECT_FALSE(v->Selected);
  Con.Mouse(300, o.X + 1, o.Y + 1, os::kMouB1);
  Con.Mouse(320, o.X + 6, o.Y + 3, os::kMouB1Move);
  Con.Mouse(340, o.X + 6, o.Y + 3, 0);
  RunApp();
  EXPECT_TRUE(v->Selected);
  EXPECT_EQ(v->SelStartLine, 2);
  EXPECT_EQ(v->SelStartCol, 2);
  EXPECT_EQ(v->SelEndLine, 4);
  EXPECT_EQ(v->SelEndCol, 7);
  // The wheel scrolls as the cursor keys do.
  for (int i = 0; i < 20; ++i) Con.Mouse(500 + 10 * i, o.X + 2, o.Y + 2, os::kMouWheelFwd);
  RunApp();
  EXPECT_EQ(v->CursorLine(), 24);
  EXPECT_GT(v->Delta.Y, 0);
  // A double click on a link follows it; a right double click comes back.
  v->SwitchTopic(2);
  v->DrawView();
  Click(1000, o.X + 4, o.Y + 2);
  Click(1100, o.X + 4, o.Y + 2);
  RunApp();
  EXPECT_EQ(v->CurrentContext, 10);
  Click(1500, o.X + 4, o.Y + 2, os::kMouB2);
  Click(1600, o.X + 4, o.Y + 2, os::kMouB2);
  RunApp();
  EXPECT_EQ(v->CurrentContext, 2);
  // The indicator: the right button sets bookmark 4, the left goes to it.
  TPoint i;
  // Digit d of the indicator stands at column 2 + d, so column 6 is bookmark 4.
  v->Indicator->MakeGlobal(TPoint{6, 0}, i);
  Click(2000, i.X, i.Y, os::kMouB2);
  RunApp();
  EXPECT_TRUE(HelpBookmarkSet(GetHelpBookmark(4)));
  EXPECT_EQ(int32_t{GetHelpBookmark(4).Position.Context}, 2);
  // Leaves the marked topic first, so that the left click has somewhere to return from.
  v->SwitchTopic(30);
  Click(2500, i.X, i.Y);
  RunApp();
  EXPECT_EQ(v->CurrentContext, 2);
}

TEST_F(HelpViewTest, TheWindowTitleAndTheHelpRequestWhileItIsOpen) {
  THelpTopicView* v = Open(10);
  EXPECT_TRUE(AppState.HelpHoldsCommandLine);
  const String title = Window->GetTitle(200);
  EXPECT_TRUE(title.view().starts_with("T706 | ")) << title.view();
  EXPECT_TRUE(title.view().ends_with("english.hlp 10 (3/6)")) << title.view();
  // The title query adds the topic's title, which a topic of one line
  // has not.
  v->SwitchTopic(3);
  String asked;
  EXPECT_NE(Message(Window, evCommand, cmGetTitle, &asked), nullptr);
  EXPECT_EQ(asked, "T706");
  v->SwitchTopic(2);
  Message(Window, evCommand, cmGetTitle, &asked);
  // Topic 2 begins with an empty line, so the title comes from its second line, with the blanks
  // around it removed.
  EXPECT_EQ(asked, "T706 - English");
  // A second help request selects the open window, unless Interface Setup
  // asks for a new window each time (its default).
  Desk->Insert(new TWindow(TRect(0, 0, 20, 5), "other", wnNoNumber));
  EXPECT_NE(Desk->Current, Window);
  // A null result means that no window took the request, so the caller goes on to open a new one.
  EXPECT_EQ(Message(Desk, evBroadcast, cmHelp, nullptr), nullptr);
  EXPECT_NE(Desk->Current, Window);
  // Clearing this bit turns off the new window for each request. The change needs no undoing here,
  // as InterfaceSetup is put back before the next test.
  InterfaceSetup.Options &= ~0x2000000u;
  EXPECT_NE(Message(Desk, evBroadcast, cmHelp, nullptr), nullptr);
  EXPECT_EQ(Desk->Current, Window);
  FreeObject(Window);
  // The flag set by opening the window must go with it, or the command line would stay held after
  // the help is closed.
  EXPECT_FALSE(AppState.HelpHoldsCommandLine);
}

}  // namespace
}  // namespace qor

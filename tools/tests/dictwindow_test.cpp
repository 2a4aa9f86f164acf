// The word dictionary window on the application's desktop: a new
// dictionary and its language, the searches over a small dictionary, words
// added and deleted, dictionaries merged, word lists imported, the break
// of a long search, the clipboard and the pattern, and closing a modified
// dictionary, also when its save fails.
#include "tools/dictionary/dictwindow.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/objects.h"
#include "core/strings.h"
#include "platform/faults.h"
#include "platform/keycodes.h"
#include "shell/executor.h"
#include "shell/tests/scriptkit.h"
#include "testkit/testkit.h"
#include "tools/dictionary/search.h"
#include "tools/install.h"
#include "ui/controls/inputline.h"
#include "ui/controls/listbox.h"
#include "ui/controls/statictext.h"
#include "ui/menus/menuboxes.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {
namespace {

using os::PcKey;

// The words stand in the order the English dictionary keeps, since the merge test compares this
// list with the dictionary word for word. A capital sorts behind the small letters, so "Tea" comes
// last and not beside "tan". Keep that order when adding a word.
const std::vector<std::string> kSmall = {"a",   "act", "bob", "cart", "cat", "cut",
                                         "level", "noon", "sat", "tan", "Tea"};

// Most dialogs here run inside the method that opens them, so a test queues its keys first and
// calls the method afterwards. Message boxes are answered by AnswerBoxes, and their texts gather
// in BoxTexts.
class WordDict : public test::ScriptedAppTest {
 protected:
  void SetUp() override {
    InstallToolSeams();
    Dir = test::MakeTempDir("dicts");
    test::MapDrive('D', Dir);
    ScriptedAppTest::SetUp();
    AnswerBoxes();
    // Command 17006 opens the window, which is then reached through ExecutorState. A failed ASSERT
    // in SetUp keeps the test body from running, so the tests may use W without checking it.
    ASSERT_TRUE(Exec(17006));
    W = static_cast<TWordDictWindow*>(ExecutorState.WordDictWindow);
    ASSERT_NE(W, nullptr);
  }
  static bool Exec(uint32_t Command) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    return ExecuteAppCommand(e);
  }
  // A dictionary file of Language holding List.
  static void WriteDict(const std::string& Name, TDictLanguage Language, const std::vector<std::string>& List) {
    TDictHeader h;
    // Making the collection also sets the collation of Language for the whole program. A test that
    // writes a file of another language while a dictionary is open must load the open one again
    // before it relies on the word order.
    Owned<TWordCollection> c(NewDictionary(Language, h));
    for (const std::string& w : List) c->Insert(NewStr(w));
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails later at its own checks.
    ASSERT_TRUE(WriteDictionaryFile(Name, h, *c));
  }
  // The name typed into the file dialog that Call opens.
  void ThroughFileDialog(const std::string& Name, const std::function<void()>& Call) {
    // The keys must be queued before Call, because Call does not return until the dialog has
    // ended.
    TypeText(Name);
    Press(PcKey::Enter);
    Call();
  }
  // The file is written anew at each call, so a test can call this twice and start again from the
  // eleven words.
  void OpenSmall() {
    WriteDict("D:\\small.dic", TDictLanguage::English, kSmall);
    ThroughFileDialog("D:\\small.dic", [this] { W->LoadWordDictionary(); });
    ASSERT_NE(W->Dictionary, nullptr);
  }
  void SetPattern(std::string_view P) {
    // SetData is given the address of a String object, hence the named local instead of the view
    // itself.
    const String s(P);
    W->PatternLine->SetData(&s);
  }
  // Copies the found words in list order, so comparing the result checks the order as well as the
  // words.
  std::vector<std::string> Found() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < W->Found()->Count; ++i) out.emplace_back(PStrView(W->Found()->WordAt(i)));
    return out;
  }
  std::vector<std::string> DictWords() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < W->Dictionary->Count; ++i) out.emplace_back(PStrView(W->Dictionary->WordAt(i)));
    return out;
  }
  std::string Count() const { return std::string(PStrView(W->CountLine->Text)); }
  std::string LastBox() const { return BoxTexts.empty() ? "" : BoxTexts.back(); }

  std::string Dir;
  // Not owned, and not reset when the window closes. After a close, look at
  // ExecutorState.WordDictWindow and leave W alone.
  TWordDictWindow* W = nullptr;
};

TEST_F(WordDict, TheWindowFillsTheDesktopsWidthAndIsOpenedOnce) {
  EXPECT_EQ(W->Size, (TPoint{80, 21}));
  EXPECT_NE(W->MenuLine, nullptr) << "dialog 159 of the dialogs file";
  EXPECT_TRUE(W->PatternLine->GetState(sfFocused));
  // These commands need a dictionary, and none is open yet.
  for (uint32_t c : {17002u, 17003u, 17004u, 17005u, 17007u, 17008u, 17009u, 17010u})
    EXPECT_FALSE(CommandEnabled(c)) << c;
  EXPECT_TRUE(W->Options & ofNotStored);
  // A change of bounds keeps the height the desktop gives, the list seven
  // rows less.
  W->ChangeBounds(TRect(0, 1, 80, 12));
  // The bounds asked for are 11 rows high, from 1 to 12, yet the window stays at 21 and its list
  // at 14.
  EXPECT_EQ(W->Size, (TPoint{80, 21}));
  EXPECT_EQ(W->FoundList->Size.Y, 21 - 7);
  // Another window takes the selection first, so the second 17006 has to bring the old window
  // forward; the same pointer afterwards shows that no second one was made.
  auto* other = new TWindow(TRect(0, 0, 20, 5), "Other", wnNoNumber);
  Framework.Desktop->Insert(other);
  other->Select();
  ASSERT_TRUE(Exec(17006));
  EXPECT_EQ(ExecutorState.WordDictWindow, W);
  EXPECT_TRUE(W->GetState(sfSelected));
  // The character buttons type into the pattern: a wildcard, a Polish
  // letter (its code page 852 byte).
  Message(W, evCommand, 17014, nullptr);
  Message(W, evCommand, 17026, nullptr);
  Message(W, evCommand, 17012, nullptr);
  // The three commands append in the order sent. The asterisk also ends the hex escape; a hex
  // digit in its place would be read as part of it.
  EXPECT_EQ(W->PatternLine->Data, "?\xA5*");
  // Live results: the menu line's check mark follows.
  Message(W, evCommand, cmDictLiveResults, nullptr);
  W->DrawView();
  EXPECT_TRUE(W->MenuLine->IsChecked(cmDictLiveResults));
  Message(W, evCommand, cmDictLiveResults, nullptr);
  W->DrawView();
  EXPECT_FALSE(W->MenuLine->IsChecked(cmDictLiveResults));
  // Esc closes it; nothing was open, nothing is asked.
  TEvent esc;
  esc.What = evKeyDown;
  esc.Key.KeyCode = os::kbEsc;
  W->HandleEvent(esc);
  Run(100);
  EXPECT_EQ(ExecutorState.WordDictWindow, nullptr);
  EXPECT_TRUE(BoxTexts.empty());
}

TEST_F(WordDict, ANewDictionaryAsksItsLanguageAndIsSavedWhenClosed) {
  TypeText("D:\\new.dic");
  Press(PcKey::Enter);
  // The file does not exist, so a choice of language follows the file dialog. Two steps down and
  // Enter take the language whose header is "SLOR".
  Press(PcKey::Down);
  Press(PcKey::Down);
  Press(PcKey::Enter);
  W->LoadWordDictionary();
  ASSERT_NE(W->Dictionary, nullptr);
  EXPECT_EQ(W->Header, "SLOR");
  EXPECT_EQ(UpStr(PStrView(W->Title)), "NEW.DIC");
  EXPECT_TRUE(CommandEnabled(cmDictSearch));
  // The line shows found words, a slash and all words, set to the right in 22 characters: 16
  // blanks, "0/0" and three blanks. With eleven words the text is one longer and the blanks before
  // it are 15. A modified dictionary has "~*~" in place of the last three blanks, so the width
  // stays.
  EXPECT_EQ(Count(), std::string(16, ' ') + "0/0   ");
  TypeText("moskva");
  Press(PcKey::Enter);
  W->AddWordDialog();
  EXPECT_EQ(W->Modified, 1);
  EXPECT_EQ(Count(), std::string(16, ' ') + "0/1~*~");
  // Closing asks; Yes (the first button) saves.
  BoxTexts.clear();
  Message(W, evCommand, cmClose, nullptr);
  ASSERT_FALSE(BoxTexts.empty());
  EXPECT_NE(BoxTexts[0].find("The dictionary has changed. Save it?"), std::string::npos) << BoxTexts[0];
  EXPECT_EQ(ExecutorState.WordDictWindow, nullptr);
  TDictHeader h;
  TWordCollection* back = nullptr;
  // The file is read from the disk again, independent of the closed window. The collection handed
  // back in back belongs to the test, which frees it at the end.
  ASSERT_EQ(ReadDictionaryFile("D:\\new.dic", h, back), TDictReadResult::Ok);
  EXPECT_EQ(h, "SLOR");
  ASSERT_EQ(back->Count, 1);
  EXPECT_EQ(PStrView(back->WordAt(0)), "moskva");
  FreeObject(back);
}

TEST_F(WordDict, TheSearchesFindTheirWords) {
  OpenSmall();
  EXPECT_EQ(Count(), std::string(15, ' ') + "0/11   ");
  enum Kind { kWords, kAnagrams, kPalindromes, kRegExp };
  struct Case {
    Kind How;
    const char* Pattern;
    std::vector<std::string> Found;
    const char* Box;
  };
  // Case is ignored by the word search: "C**" finds "cart", and "t*" finds "Tea". The anagram
  // search heeds it: "ta?" means t, a and one more letter in any order, which gives "sat" but not
  // "Tea". There "t*" finds the words with a small t anywhere. A palindrome must also fit the
  // pattern, so "?o?" takes "bob" and leaves "noon", which has four letters. A regular expression
  // has to match the whole word: "ca" finds nothing, "ca.*" finds two.
  const Case cases[] = {
      {kWords, "c?t", {"cat", "cut"}, "Words found: 2"},
      {kWords, "cat", {"cat"}, "Words found: 1"},
      {kWords, "dog", {}, "Nothing found."},
      {kWords, "C**", {"cart", "cat", "cut"}, "Words found: 3"},
      {kWords, "t*", {"tan", "Tea"}, "Words found: 2"},
      {kAnagrams, "tac", {"act", "cat"}, "Anagrams found: 2"},
      {kAnagrams, "ta?", {"act", "cat", "sat", "tan"}, "Anagrams found: 4"},
      {kAnagrams, "t*", {"act", "cart", "cat", "cut", "sat", "tan"}, "Anagrams found: 6"},
      {kAnagrams, "xyz", {}, "No anagrams found."},
      {kPalindromes, "*", {"a", "bob", "level", "noon"}, "Words found: 4"},
      {kPalindromes, "?o?", {"bob"}, "Words found: 1"},
      {kRegExp, "c.t", {"cat", "cut"}, "Words found: 2"},
      {kRegExp, "ca", {}, "Nothing found."},
      {kRegExp, "ca.*", {"cart", "cat"}, "Words found: 2"},
  };
  for (const Case& c : cases) {
    SetPattern(c.Pattern);
    switch (c.How) {
      case kWords:
        W->SearchWords();
        break;
      case kAnagrams:
        W->SearchSpecial(true);
        break;
      case kPalindromes:
        W->SearchSpecial(false);
        break;
      case kRegExp:
        W->SearchRegExp();
        break;
    }
    EXPECT_EQ(Found(), c.Found) << c.Pattern;
    EXPECT_NE(LastBox().find(c.Box), std::string::npos) << c.Pattern << ": " << LastBox();
    // Since each search empties the line, every case has to set its pattern again.
    EXPECT_TRUE(W->PatternLine->Data.empty()) << "the pattern line is emptied";
    EXPECT_EQ(W->FoundList->Range, static_cast<int32_t>(c.Found.size()));
  }
  // The 2 comes from the last case of the table, "ca.*", and so do the two words expected below. A
  // case added at the end changes both.
  EXPECT_EQ(Count(), std::string(15, ' ') + "2/11   ");
  // An expression that does not compile is reported; the list stays.
  BoxTexts.clear();
  SetPattern("c(");
  W->SearchRegExp();
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_NE(BoxTexts[0].find("Error in the regular expression"), std::string::npos) << BoxTexts[0];
  EXPECT_EQ(Found(), (std::vector<std::string>{"cart", "cat"}));
  // An empty pattern does nothing.
  BoxTexts.clear();
  SetPattern("");
  W->SearchWords();
  EXPECT_TRUE(BoxTexts.empty());
}

TEST_F(WordDict, WordsAreAddedOnceAndDeletedAlsoFromTheFoundList) {
  OpenSmall();
  TypeText("cat");
  Press(PcKey::Enter);
  W->AddWordDialog();
  EXPECT_NE(LastBox().find("The word is in the dictionary already."), std::string::npos) << LastBox();
  // A word refused as a duplicate must not mark the dictionary as modified, or closing would ask
  // about a change that never happened.
  EXPECT_EQ(W->Modified, 0);
  TypeText("dog");
  Press(PcKey::Enter);
  W->AddWordDialog();
  EXPECT_EQ(W->Modified, 1);
  // Find gives the index of the word, and a negative number when it is absent.
  EXPECT_GE(W->Dictionary->Find("dog"), 0);
  // The search puts "cat" and "cut" into the found list before the deletion, so deleting "cat" has
  // to shorten both the dictionary and that list, whose range drops from 2 to 1.
  SetPattern("c?t");
  W->SearchWords();
  TypeText("cat");
  Press(PcKey::Enter);
  W->DeleteWordDialog();
  EXPECT_EQ(Found(), std::vector<std::string>{"cut"});
  EXPECT_EQ(W->FoundList->Range, 1);
  EXPECT_LT(W->Dictionary->Find("cat"), 0);
  TypeText("cat");
  Press(PcKey::Enter);
  W->DeleteWordDialog();
  EXPECT_NE(LastBox().find("The word is not in the dictionary."), std::string::npos) << LastBox();
  // Cancel adds nothing.
  TypeText("emu");
  Press(PcKey::Esc);
  W->AddWordDialog();
  EXPECT_LT(W->Dictionary->Find("emu"), 0);
}

TEST_F(WordDict, AnotherLanguageIsNotMergedTheSameIsInOnePass) {
  OpenSmall();
  WriteDict("D:\\german.dic", TDictLanguage::German, {"cat", "zug"});
  // Two of the four words, "cat" and "Tea", are in the small dictionary already, so the merge
  // reports two added.
  WriteDict("D:\\more.dic", TDictLanguage::English, {"cat", "zebra", "ant", "Tea"});
  test::WriteHostFile(Dir + "/junk.dic", "not a dictionary");
  // Writing the others set their collations; the open one's is back with
  // its file.
  ThroughFileDialog("D:\\small.dic", [this] { W->LoadWordDictionary(); });
  ThroughFileDialog("D:\\german.dic", [this] { W->MergeDictionary(); });
  EXPECT_NE(LastBox().find("The dictionary is of another language."), std::string::npos) << LastBox();
  EXPECT_EQ(DictWords(), kSmall);
  ThroughFileDialog("D:\\junk.dic", [this] { W->MergeDictionary(); });
  EXPECT_NE(LastBox().find("Invalid file format"), std::string::npos) << LastBox();
  EXPECT_EQ(W->Modified, 0);
  ThroughFileDialog("D:\\more.dic", [this] { W->MergeDictionary(); });
  EXPECT_NE(LastBox().find("Words added: 2"), std::string::npos) << LastBox();
  EXPECT_EQ(W->Modified, 1);
  // The new words go to their sorted places: "ant" after "act", and "zebra" before "Tea" because
  // of the capital.
  EXPECT_EQ(DictWords(), (std::vector<std::string>{"a", "act", "ant", "bob", "cart", "cat", "cut", "level", "noon",
                                                   "sat", "tan", "zebra", "Tea"}));
}

TEST_F(WordDict, WordListsOfEveryLineEndImportTheSameWords) {
  // The same three words with each kind of line end. Every list has an empty line, which must not
  // become a word, and the second has no line end after its last word. "bee" is in the dictionary
  // beforehand, so each import adds two.
  const std::string lists[] = {"ant\r\n\r\nbee\r\ncat\r\n", "ant\n\nbee\ncat", "ant\r\rbee\rcat\r"};
  for (std::size_t i = 0; i < std::size(lists); ++i) {
    test::WriteHostFile(Dir + "/list" + std::to_string(i) + ".txt", lists[i]);
    WriteDict("D:\\d" + std::to_string(i) + ".dic", TDictLanguage::English, {"bee"});
    ThroughFileDialog("D:\\d" + std::to_string(i) + ".dic", [this] { W->LoadWordDictionary(); });
    ThroughFileDialog("D:\\list" + std::to_string(i) + ".txt", [this] { W->ImportWordList(); });
    EXPECT_NE(LastBox().find("Words added: 2"), std::string::npos) << i << ": " << LastBox();
    EXPECT_EQ(DictWords(), (std::vector<std::string>{"ant", "bee", "cat"})) << i;
    EXPECT_EQ(W->Modified, 1);
    // Cleared so that the next round loads over an unmodified dictionary, and so that the check
    // after the loop shows the last import left the flag alone.
    W->Modified = 0;
  }
  // A list that names nothing new adds nothing and says nothing.
  BoxTexts.clear();
  // The dictionary of the last round is still open and holds all three words of this list.
  ThroughFileDialog("D:\\list0.txt", [this] { W->ImportWordList(); });
  EXPECT_TRUE(BoxTexts.empty());
  EXPECT_EQ(W->Modified, 0);
  ThroughFileDialog("D:\\missing.txt", [this] { W->ImportWordList(); });
  EXPECT_TRUE(BoxTexts.empty());
}

TEST_F(WordDict, EscStopsALongSearch) {
  std::vector<std::string> many;
  // Counting from 100000 gives every word the same length, so the order of the numbers is also the
  // sorted order.
  for (int i = 0; i < 50000; ++i) many.push_back("w" + std::to_string(100000 + i));
  WriteDict("D:\\many.dic", TDictLanguage::English, many);
  ThroughFileDialog("D:\\many.dic", [this] { W->LoadWordDictionary(); });
  ASSERT_EQ(W->Dictionary->Count, 50000);
  BoxTexts.clear();
  SetPattern("w*");
  // Esc waits in the queue before the search begins, so the search meets it at its first look at
  // the keyboard.
  Press(PcKey::Esc);
  W->SearchWords();
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_NE(BoxTexts[0].find("Stopped by the user."), std::string::npos) << BoxTexts[0];
  EXPECT_GT(W->Found()->Count, 0);
  EXPECT_LT(W->Found()->Count, 50000);
  // The search looks for the break after blocks of 1024 words. Every word matches "w*", so the
  // number found is the number searched, a multiple of 1024. A search run to its end would fail
  // here too: 50000 is 48 blocks and 848 words.
  EXPECT_EQ(W->Found()->Count % 1024, 0);
}

TEST_F(WordDict, FoundWordsGoToTheClipboardAndThePattern) {
  OpenSmall();
  SetPattern("c?t");
  W->SearchWords();
  W->FoundList->FocusItem(1);
  UiSeams.Panels.KeptLines.clear();
  Message(W, evCommand, cmDictCopyWord, nullptr);
  EXPECT_EQ(UiSeams.Panels.KeptLines, std::vector<std::string>{"cut"});
  EXPECT_EQ(W->FocusedWord, "cut");
  // Copying alone leaves the pattern line as it was; only the command below fills it.
  EXPECT_TRUE(W->PatternLine->Data.empty());
  W->FoundList->FocusItem(0);
  // The list is selected first, so that the last check proves the command moved the selection to
  // the pattern line.
  W->FoundList->Select();
  Message(W, evCommand, cmDictWordToPattern, nullptr);
  // The kept lines were not cleared in between: the new word has replaced "cut", not joined it.
  EXPECT_EQ(UiSeams.Panels.KeptLines, std::vector<std::string>{"cat"});
  EXPECT_EQ(W->PatternLine->Data, "cat");
  EXPECT_TRUE(W->PatternLine->GetState(sfSelected));
}

TEST_F(WordDict, AFailedSaveKeepsTheWindowTheDictionaryAndTheOldFile) {
  OpenSmall();
  const std::string old = test::ReadHostFile(Dir + "/small.dic");
  TypeText("dog");
  Press(PcKey::Enter);
  W->AddWordDialog();
  BoxTexts.clear();
  os::FailNextCalls(os::FaultCall::Write, ENOSPC);
  // Valid asks whether to save, gets Yes, and the write fails. That makes two boxes, the question
  // and the error, and the false result refuses the close.
  EXPECT_FALSE(W->Valid(cmClose));
  ASSERT_EQ(BoxTexts.size(), 2u);
  EXPECT_NE(UpStr(BoxTexts[1]).view().find("CANNOT WRITE THE FILE D:\\SMALL.DIC"), std::string::npos) << BoxTexts[1];
  EXPECT_EQ(ExecutorState.WordDictWindow, W);
  EXPECT_EQ(W->Modified, 1);
  EXPECT_GE(W->Dictionary->Find("dog"), 0);
  EXPECT_EQ(test::ReadHostFile(Dir + "/small.dic"), old);
  // No: the words go, nothing is written.
  BoxTexts.clear();
  // From here boxes are answered with N instead of the first button, so the same question now
  // discards the added word.
  AnswerBoxes(PcKey::N);
  Message(W, evCommand, cmClose, nullptr);
  EXPECT_EQ(ExecutorState.WordDictWindow, nullptr);
  EXPECT_EQ(test::ReadHostFile(Dir + "/small.dic"), old);
}

TEST_F(WordDict, ARefusedFileLeavesNoDictionary) {
  OpenSmall();
  test::WriteHostFile(Dir + "/bad.dic", "SLOQ....");
  ThroughFileDialog("D:\\bad.dic", [this] { W->LoadWordDictionary(); });
  EXPECT_NE(LastBox().find("Invalid file format"), std::string::npos) << LastBox();
  // The refused file does not bring the earlier dictionary back: the window is left without
  // dictionary, file name or title, and its commands are disabled.
  EXPECT_EQ(W->Dictionary, nullptr);
  EXPECT_TRUE(W->FileName.empty());
  EXPECT_EQ(PStrView(W->Title), "");
  EXPECT_FALSE(CommandEnabled(cmDictSearch));
  // A cancelled file dialog keeps an open dictionary and its commands.
  OpenSmall();
  // Esc ends the file dialog before a name is chosen, so the load stops before it touches the open
  // dictionary.
  Press(PcKey::Esc);
  W->LoadWordDictionary();
  EXPECT_NE(W->Dictionary, nullptr);
  EXPECT_TRUE(CommandEnabled(cmDictSearch));
}

}  // namespace
}  // namespace qor::tools

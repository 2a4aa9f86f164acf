// The word dictionary window: one dictionary file open at a time, searched
// by a wildcard or mask pattern, by exact lookup, for anagrams of a set of
// letters, for palindromes or by a regular expression; single words added
// and deleted, another dictionary of the language merged, plain word lists
// imported. Found words go to the clipboard or become the pattern. The
// window is single (the executor keeps it, ExecutorState.WordDictWindow)
// and is not kept in the desktop file.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/strtypes.h"
#include "tools/dictionary/words.h"
#include "ui/dialogs/dialogs.h"

namespace qor {
class TCheckMenuBar;
class TInputLine;
class TListBox;
class TStaticText;
}  // namespace qor

namespace qor::tools {

// The window's commands.
enum : uint32_t {
  cmDictOpen = 27,
  cmDictCopyWord = 21,
  cmDictWordToPattern = 22,
  cmDictAddWord = 17002,
  cmDictDeleteWord = 17003,
  cmDictMerge = 17004,
  cmDictImport = 17005,
  cmDictSearch = 17007,
  cmDictAnagrams = 17008,
  cmDictRegExp = 17009,
  cmDictPalindromes = 17010,
  cmDictFirstChar = 17011,  // 17011-17043: one character into the pattern
  cmDictLastChar = 17043,
  cmDictStop = 17044,  // stops a search, a merge or an import
  cmDictLiveResults = 17058,
  cmDictAppMenu = 19011,
};

class TWordDictWindow : public TDialog {
 public:
  TCheckMenuBar* MenuLine = nullptr;  // nil when the dialogs file has none
  TInputLine* PatternLine = nullptr;
  TListBox* FoundList = nullptr;      // its list shares the dictionary's words
  TStaticText* CountLine = nullptr;
  TWordCollection* Dictionary = nullptr;  // nil while none is open
  uint8_t LiveResults = 0;  // found words are shown as a search finds them
  uint8_t Modified = 0;
  TDictHeader Header;
  String FocusedWord;  // the word last copied from the list
  String FileName;

  // 80 columns, the desktop's height within 22-35 less one, centred, its
  // commands that need a dictionary disabled.
  TWordDictWindow();
  // The dictionary freed unsaved; the executor's pointer forgotten.
  void Done(bool Free) override;
  // The height follows the desktop's, the list seven rows less.
  void ChangeBounds(const TRect& Bounds) override;
  // The group, the live-results mark of the menu line, the count line.
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  // Closing and quitting ask first about a modified dictionary; false when
  // that was cancelled or the save failed.
  bool Valid(uint32_t Command) override;

  // The count of words found and of the dictionary's words, a star while
  // it is modified.
  void UpdateCountLine();
  // Command 27: the file dialog; a name that does not exist makes a new
  // dictionary of the language asked for.
  void LoadWordDictionary();
  // False after a failed write (reported, the file as it was).
  bool SaveDictionary();
  // Asked: Yes saves and frees, No frees, Cancel keeps. Without Ask freed
  // unsaved. True when the dictionary stays (cancelled, or the save
  // failed).
  bool CloseDictionary(bool Ask);
  void SearchWords();
  void SearchSpecial(bool Anagram);
  void SearchRegExp();
  void AddWordDialog();
  void DeleteWordDialog();
  void MergeDictionary();
  void ImportWordList();
  // The focused found word to the clipboard; with ToPattern also into the
  // pattern line.
  void CopyFocusedWord(bool ToPattern);

  // The found words (the list box's collection).
  TWordCollection* Found();

 private:
  void EnableDictCommands(bool Enable);
  void EmptyFound();
  void FreeDictionary();
  // The pattern, recorded in the history; false when empty.
  bool TakePattern(String& Pattern);
  // One search over the dictionary with its progress window, break check
  // and report; with Only of 0 or more no walk, the word at Only is found
  // (-1: none is).
  void RunSearch(const std::function<bool(std::string_view)>& Match, bool EveryWord, bool Anagram,
                 int32_t Only = kWalk);
  static constexpr int32_t kWalk = -2;
  // The texts 1187 and 1172 of a merge or import and their break check.
  bool BreakRequested();
  void InsertCharButtons(int32_t Height);
};

// The window, not yet inserted (ShellServices.Tools.NewWordDictWindow).
TView* OpenWordDictionary();
// The language of a new dictionary; false unless OK.
bool LanguageDialog(TDictLanguage& Language);

}  // namespace qor::tools

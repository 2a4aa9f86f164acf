/*
 * Runs the window of a word dictionary: it opens or starts a dictionary file, searches it by
 * pattern, and adds, deletes, merges and imports words. Commands arrive in HandleEvent, which
 * hands each to its method; the searches take the pattern line, and RunSearch gathers the matches
 * for FoundList. The found collection shares its strings with Dictionary, which owns them, so it
 * has to let go of them before they are freed. Modified marks unsaved words and makes closing,
 * quitting or opening another dictionary ask first; CloseDictionary returns true when that step
 * must not go on.
 */
#include "tools/dictionary/dictwindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/history.h"
#include "core/masks.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/regexp.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "platform/keycodes.h"
#include "shell/executor.h"
#include "tools/dictionary/search.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/sitems.h"
#include "ui/files/filedialog.h"
#include "ui/keys/keyconv.h"
#include "ui/lists/scrollbars.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {

namespace {

enum : int32_t {
  kBadFileText = 7,
  kCannotWriteText = 14,
  kFileTitleText = 39,
  kOKText = 77,
  kCancelText = 83,
  kPatternText = 1164,
  kWordsText = 1165,
  kSearchText = 1166,
  kAnagramsText = 1167,
  kRegExpText = 1168,
  kLoadingText = 1169,
  kDictFileText = 1170,
  kSaveQuestionText = 1171,
  kStoppedText = 1172,
  kNothingFoundText = 1173,
  kNoAnagramsText = 1174,
  kSearchingText = 1175,
  kFoundText = 1176,
  kAnagramsFoundText = 1177,
  kAddTitleText = 1178,
  kDeleteTitleText = 1179,
  kAddLabelText = 1180,
  kDeleteLabelText = 1181,
  kWordThereText = 1182,
  kWordMissingText = 1183,
  kMergeFileText = 1184,
  kImportFileText = 1185,
  kOtherLanguageText = 1186,
  kAddedText = 1187,
  kImportingText = 1188,
  kLanguageTitleText = 1189,
  kLanguageLabelText = 1190,
  kFirstLanguageText = 1191,  // 1191-1194: English, Polish, Russian, German
};

enum : uint8_t { kPatternHistory = 185, kFileHistory = 186, kWordHistory = 187 };
constexpr uint16_t hcWordDictionary = 11027, hcDictLanguage = 11028;
constexpr int32_t kMenuLineObject = 159;
constexpr int32_t kPatternLimit = 50;
constexpr int32_t kCountWidth = 22;
// Both the dictionary searches and the merge look for a break when their word count reaches a
// multiple of this.
constexpr int32_t kBreakStep = 1024;
constexpr int32_t kFoundLimit = 512;
constexpr uint32_t kFileDialogOptions = fdOpenButton | fdHelpButton;
// The question before a modified dictionary goes: Yes, No and Cancel.
constexpr uint32_t kSaveQuestionOptions = kBoxWarning | 0x200 | 0x800 | 0x10000;

// The commands that need an open dictionary.
constexpr uint16_t kDictCommands[] = {cmDictSearch, cmDictAnagrams, cmDictRegExp, cmDictDeleteWord, cmDictAddWord,
                                      cmDictMerge,  cmDictImport,   cmDictPalindromes, kCmdListEnd};

// The window's palette, mapped into the application's.
constexpr char kPalette[] =
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"
    "\xB2\xB3\xE8\xE9\xEA\xEC\xEB"
    "\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD"
    "\x0D\x0E\x0F\x10\x11\x12"
    "\x40\x41\x42\x43\x44\x45";
// GetPalette passes the length 62 explicitly, so an entry added or lost in the string has to fail
// here instead of shifting the colours. The 1 is the string's closing zero.
static_assert(sizeof kPalette - 1 == 62);

// The wildcard buttons and their commands, in their order.
constexpr char kWildcards[] = "?*.\\+:$|^{}[]()";
constexpr uint16_t kWildcardCommands[] = {17014, 17012, 17023, 17011, 17013, 17021, 17022, 17024,
                                          17025, 17015, 17016, 17017, 17018, 17019, 17020};
// The Polish letters (code page 852), commands 17026-17043.
constexpr char kPolishButtons[] = "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD";
constexpr uint32_t kFirstLetterCommand = 17026;

// The character a button command puts into the pattern; 0 for none.
char CharOfCommand(uint32_t Command) {
  // The two wildcard tables are paired by index, so an insertion in one needs the same place in
  // the other: command 17023 stands third and gives the third character, the dot. The letters need
  // no table, since their commands run on from kFirstLetterCommand in the order of kPolishButtons.
  for (std::size_t i = 0; i < std::size(kWildcardCommands); ++i)
    if (kWildcardCommands[i] == Command) return kWildcards[i];
  if (Command >= kFirstLetterCommand && Command < kFirstLetterCommand + sizeof kPolishButtons - 1)
    return kPolishButtons[Command - kFirstLetterCommand];
  return 0;
}

// The desktop's height within 22-35, less one.
int32_t WindowHeight() {
  const int32_t desk = Framework.Desktop ? Framework.Desktop->Size.Y : 25;
  return std::clamp(desk, 22, 35) - 1;
}

// The count line: a text whose "~" marks show the highlighted part, and
// nothing else of a label.
class TCountLine : public TLabel {
 public:
  explicit TCountLine(const TRect& Bounds) : TLabel(Bounds, std::string(kCountWidth, ' '), nullptr) {}
  // Passes over TLabel's own handler, because the "~*~" that UpdateCountLine writes for a modified
  // dictionary would otherwise count as a hot key.
  void HandleEvent(TEvent& E) override { TStaticText::HandleEvent(E); }
};

// The dialog of one word (add and delete).
String AskWord(int32_t Title, int32_t Label, int32_t LabelEnd) {
  auto* d = new TDialog(TRect(0, 0, 52, 10), GetString(Title).view());
  d->Options |= ofCentered;
  auto* line = new TInputLine(TRect(3, 3, 47, 4), 255);
  d->Insert(line);
  d->Insert(new THistoryButton(TRect(47, 3, 50, 4), line, kWordHistory));
  d->Insert(new TLabel(TRect(2, 2, LabelEnd, 3), GetString(Label).view(), line));
  d->Insert(new TButton(TRect(15, 6, 25, 8), GetString(kOKText).view(), cmOK, bfDefault));
  d->Insert(new TButton(TRect(27, 6, 37, 8), GetString(kCancelText).view(), cmCancel, 0));
  d->SelectNext(false);
  String word;
  if (ExecDialogWithData(d, &word) != cmOK) return String();
  return word;
}

// A file of Mask chosen with the label text Label; empty when cancelled.
String ChooseFile(std::string_view Mask, int32_t Label) {
  // The title is a frame's: its hot-key marks do not show.
  return ExecFileDialog(Mask, StripHotKeyMarks(GetString(kFileTitleText).view()).view(), GetString(Label).view(),
                        kFileDialogOptions, kFileHistory);
}

// Total comes before Part: with "Import ", 2000 and 500 the text is "Import 25%".
String PercentText(std::string_view Before, int64_t Total, int64_t Part) {
  return String(Before) + IntToStr(static_cast<int32_t>(Percent(Total, Part))) + "%";
}

}  // namespace

// ---------------------------------------------------------------- the window

TWordDictWindow::TWordDictWindow() : TDialog(TRect(0, 0, 80, WindowHeight()), "") {
  // No dictionary is open yet, so the commands that need one are off until LoadWordDictionary
  // succeeds.
  EnableDictCommands(false);
  const int32_t h = Size.Y;
  Options |= ofCentered | ofNotStored;
  HelpCtx = hcWordDictionary;
  if (TBaseObject* menu = LoadResourceObject(kMenuLineObject)) {
    // The resource may turn out to be another kind of object. It is then freed here, as no view
    // has taken it over, and the window works without a menu line; the other methods test MenuLine
    // before using it.
    MenuLine = dynamic_cast<TCheckMenuBar*>(menu);
    if (MenuLine) {
      MenuLine->SetBounds(TRect(1, 1, Size.X - 1, 2));
      Insert(MenuLine);
    } else {
      FreeObject(menu);
    }
  }
  PatternLine = new TInputLine(TRect(3, 3, 49, 4), kPatternLimit);
  Insert(PatternLine);
  Insert(new THistoryButton(TRect(49, 3, 52, 4), PatternLine, kPatternHistory));
  const String pattern = GetString(kPatternText);
  Insert(new TLabel(TRect(2, 2, 2 + HotKeyTextLength(pattern.view()) + 1, 3), pattern.view(), PatternLine));
  auto* bar = new TScrollBar(TRect(48, 6, 49, h - 1));
  Insert(bar);
  FoundList = new TListBox(TRect(3, 6, 48, h - 1), 1, bar);
  Insert(FoundList);
  auto* found = new TWordCollection(kFoundLimit, kFoundLimit);
  // The collection holds pointers to words that belong to Dictionary. KeepItems marks them as not
  // its own, and the code empties it with DeleteAll and AtDelete, which drop entries without
  // freeing the strings.
  found->KeepItems = 1;
  FoundList->NewList(found);
  Insert(new TLabel(TRect(2, 5, 12, 6), GetString(kWordsText).view(), FoundList));
  CountLine = new TCountLine(TRect(28, 5, 50, 6));
  Insert(CountLine);
  Insert(new TButton(TRect(52, 3, 76, 5), GetString(kSearchText).view(), cmDictSearch, bfDefault));
  Insert(new TButton(TRect(52, 5, 76, 7), GetString(kAnagramsText).view(), cmDictAnagrams, 0));
  Insert(new TButton(TRect(52, 7, 76, 9), GetString(kRegExpText).view(), cmDictRegExp, 0));
  InsertCharButtons(h);
  PatternLine->Select();
}

// Height decides between two layouts. The wide buttons need 11 rows of three for the 33
// characters, and fit only at 34, the most WindowHeight gives, reached with a desktop of 35 rows
// or more. Any lower window gets narrower buttons, five wildcards and six letters to a row.
void TWordDictWindow::InsertCharButtons(int32_t Height) {
  const auto button = [this](char C, uint32_t Command, int32_t X, int32_t Y, int32_t W) {
    Insert(new TButton(TRect(X, Y, X + W, Y + 2), std::string(1, C), Command, 0));
  };
  const int32_t wildcards = static_cast<int32_t>(std::size(kWildcardCommands));
  const int32_t letters = static_cast<int32_t>(sizeof kPolishButtons - 1);
  if (Height == 34) {
    // Both sets in rows of three.
    for (int32_t i = 0; i < wildcards + letters; ++i) {
      const bool wild = i < wildcards;
      button(wild ? kWildcards[i] : kPolishButtons[i - wildcards],
             wild ? kWildcardCommands[i] : kFirstLetterCommand + static_cast<uint32_t>(i - wildcards),
             50 + 9 * (i % 3), 9 + 2 * (i / 3), 9);
    }
    return;
  }
  for (int32_t i = 0; i < wildcards; ++i) button(kWildcards[i], kWildcardCommands[i], 50 + 6 * (i % 5), 9 + 2 * (i / 5), 5);
  // Rounds the wildcard rows up: 15 buttons make (15 + 4) / 5 = 3 rows, so the letters start at 9
  // + 6 = 15. Their three rows end at 21, which is the smallest height WindowHeight returns, so
  // another row would not fit there.
  const int32_t top = 9 + 2 * ((wildcards + 4) / 5);
  for (int32_t i = 0; i < letters; ++i)
    button(kPolishButtons[i], kFirstLetterCommand + static_cast<uint32_t>(i), 49 + 5 * (i % 6), top + 2 * (i / 6), 5);
}

// The order matters: the found list lets go of the shared words before Dictionary frees them, and
// the child pointers are cleared before TDialog::Done takes the views down, so that Found, Draw
// and ChangeBounds see null and leave the children alone.
void TWordDictWindow::Done(bool Free) {
  if (ExecutorState.WordDictWindow == this) ExecutorState.WordDictWindow = nullptr;
  if (FoundList && Found()) Found()->DeleteAll();
  FreeAndClear(Dictionary);
  MenuLine = nullptr, PatternLine = nullptr, FoundList = nullptr, CountLine = nullptr;
  TDialog::Done(Free);
}

void TWordDictWindow::ChangeBounds(const TRect& Bounds) {
  TRect r = Bounds;
  // The height asked for is overridden, so the window keeps following the desktop whatever the
  // caller passes. On a desktop of fewer than 21 rows the given bounds stand.
  if (Framework.Desktop && Framework.Desktop->Size.Y >= 21) r.B.Y = r.A.Y + WindowHeight();
  TDialog::ChangeBounds(r);
  if (!FoundList) return;
  // The coordinates repeat those of the constructor and have to change together with them. Only
  // the lower edge follows the window's height.
  FoundList->ChangeBounds(TRect(3, 6, 48, Size.Y - 1));
  if (FoundList->VScrollBar) FoundList->VScrollBar->ChangeBounds(TRect(48, 6, 49, Size.Y - 1));
}

void TWordDictWindow::Draw() {
  TDialog::Draw();
  if (MenuLine) {
    if (LiveResults) MenuLine->CheckItem(cmDictLiveResults);
    else MenuLine->UncheckItem(cmDictLiveResults);
  }
  UpdateCountLine();
}

TPalette TWordDictWindow::GetPalette() { return TPalette(std::string_view(kPalette, 62)); }

TWordCollection* TWordDictWindow::Found() {
  // The cast relies on the constructor, which gives the list a TWordCollection; a list of another
  // type must not be put into FoundList.
  return FoundList ? static_cast<TWordCollection*>(FoundList->List) : nullptr;
}

void TWordDictWindow::UpdateCountLine() {
  TWordCollection* found = Found();
  if (!found || !Dictionary || !CountLine) return;
  // With 3 words found among 1200 and unsaved changes the text is "3/1200~*~". Both endings are
  // three characters long, so the padding is the same with and without the mark.
  const String text = IntToStr(found->Count) + "/" + IntToStr(Dictionary->Count) + (Modified ? "~*~" : "   ");
  CountLine->SetText(PadLeft(text.view(), kCountWidth).view());
  if (found->Count < 2) FoundList->DrawView();
}

void TWordDictWindow::EnableDictCommands(bool Enable) {
  const bool changed = Enable ? CmdSetIncludeList(Framework.CommandSet, kDictCommands)
                              : CmdSetExcludeList(Framework.CommandSet, kDictCommands);
  if (changed) Framework.CommandSetChanged = true;
}

void TWordDictWindow::EmptyFound() {
  if (TWordCollection* found = Found()) {
    found->DeleteAll();
    // The range has to follow the emptied collection at once, or the list would still draw and
    // focus rows that have no word behind them.
    FoundList->SetRange(0);
    FoundList->DrawView();
  }
}

void TWordDictWindow::FreeDictionary() {
  // Comes first because the found entries point into the dictionary that the next line frees.
  EmptyFound();
  FreeAndClear(Dictionary);
  EnableDictCommands(false);
}

// ---------------------------------------------------------------- files

void TWordDictWindow::LoadWordDictionary() {
  // Unsaved words are settled before anything else is touched. A true result means that the user
  // cancelled or the save failed, and the open dictionary stays as it is, found words included.
  if (Dictionary && Modified && CloseDictionary(true)) return;
  EmptyFound();
  EnableDictCommands(false);
  // A dictionary that stays open keeps its commands.
  const auto keep = [this] { EnableDictCommands(Dictionary != nullptr); };
  const String name = ChooseFile("*.DIC", kDictFileText);
  if (name.empty()) return keep();
  TDictHeader header;
  TWordCollection* words = nullptr;
  // A name that does not exist starts a new dictionary in a language the user picks. It begins
  // unmodified, so closing it before a word is added asks nothing and writes no file.
  if (!FileExists(name.view())) {
    TDictLanguage language{};
    if (!LanguageDialog(language)) return keep();
    words = NewDictionary(language, header);
  } else {
    TMessageWindow* w = ShowMessageWindow(GetString(kLoadingText).view());
    const TDictReadResult r = ReadDictionaryFile(name.view(), header, words);
    FreeObject(w);
    if (r != TDictReadResult::Ok) {
      // The collation may be the refused file's now: no dictionary stays.
      ErrorBoxLng(kBadFileText);
      FreeDictionary();
      Modified = 0;
      FileName.clear();
      SetTitle("");
      return;
    }
  }
  // The old dictionary is freed only now, when its successor is complete, so that cancelling the
  // file or language dialog leaves an unmodified one open. FreeDictionary also turns the commands
  // off, which is why they are enabled after it.
  FreeDictionary();
  Dictionary = words;
  Header = header;
  Modified = 0;
  EnableDictCommands(true);
  FileName = name;
  SetTitle(GetFileNameOnly(name.view()).view());
  UpdateCountLine();
}

// Having no dictionary counts as success, since nothing can be lost. Modified is left alone; the
// caller clears it once the dictionary is gone.
bool TWordDictWindow::SaveDictionary() {
  if (!Dictionary) return true;
  if (WriteDictionaryFile(FileName.view(), Header, *Dictionary)) return true;
  MessageBoxLng(kCannotWriteText, {FmtArg(FileName.view())}, kErrorOK);
  return false;
}

// Returns true when the dictionary stays open and the caller must stop: after Cancel, after any
// answer other than Yes or No, and after Yes when the file could not be written. False means that
// it has been freed. With Ask false it goes without a question, unsaved words included.
bool TWordDictWindow::CloseDictionary(bool Ask) {
  if (Ask) {
    const uint32_t answer = MessageBoxLng(kSaveQuestionText, {}, kSaveQuestionOptions);
    if (answer == kCmYes) {
      if (!SaveDictionary()) return true;
    } else if (answer != kCmNo) {
      return true;
    }
  }
  FreeDictionary();
  Modified = 0;
  return false;
}

// ---------------------------------------------------------------- searches

bool TWordDictWindow::TakePattern(String& Pattern) {
  Pattern = PatternLine ? PatternLine->Data : String();
  if (Pattern.empty() || !Dictionary) return false;
  AddHistoryLine(Pattern.view(), kPatternHistory);
  return true;
}

bool TWordDictWindow::BreakRequested() {
  TEvent e;
  // Takes one event, from the shell's queue if it has one, else from GetEvent. An event that is
  // not Enter, Esc or cmDictStop is dropped, so keys typed during a long run do not reach the
  // window afterwards.
  if (!UiSeams.Shell.TakeQueuedEvent(e)) GetEvent(e);
  const bool stop = (e.What == evKeyDown && (e.Key.KeyCode == os::kbEnter || e.Key.KeyCode == os::kbEsc)) ||
                    (e.What == evCommand && e.Message.Command == cmDictStop);
  if (stop) MessageBoxLng(kStoppedText, {}, kInformationOK);
  return stop;
}

// Only selects the way of searching. kWalk tests the dictionary's words with Match; any other
// value is a result of Find, where an index shows that word and a negative number shows nothing.
// kWalk therefore has to differ from what Find returns for a missing word, or an exact search
// would start a walk with an empty Match.
void TWordDictWindow::RunSearch(const std::function<bool(std::string_view)>& Match, bool EveryWord, bool Anagram,
                                int32_t Only) {
  EmptyFound();
  TWordCollection& found = *Found();
  TMessageWindow* progress = ShowMessageWindow(GetString(kSearchingText).view());
  const int32_t total = Dictionary->Count;
  bool done = true;
  if (Only != kWalk) {
    if (Only >= 0) found.Insert(Dictionary->WordAt(Only));
  } else {
    const auto shown = [&] {
      // The list shows each word as soon as it is found.
      if (!LiveResults) return;
      FoundList->SetRange(found.Count);
      FoundList->FocusItem(found.Count - 1);
    };
    done = ScanWords(*Dictionary, found, Match, shown, EveryWord ? 1 : kBreakStep, [&](int32_t Examined) {
      if (progress) {
        progress->SetTitle(PercentText("", total, Examined).view());
        progress->SetInfo(IntToStr(found.Count).view());
      }
      // Returning false ends the walk. With EveryWord the progress is refreshed at each word, yet
      // the test on kBreakStep still limits the look for a break to words 1024, 2048 and so on,
      // since that look consumes an event.
      return Examined % kBreakStep != 0 || !BreakRequested();
    });
  }
  // A walk with live results has already set the range and keeps the focus on the last word found.
  // Otherwise the list learns of its new contents here, and starts at the top.
  if (!LiveResults || Only != kWalk) {
    FoundList->SetRange(found.Count);
    FoundList->FocusItem(0);
    FoundList->DrawView();
  }
  FreeObject(progress);
  UpdateCountLine();
  const String empty;
  PatternLine->SetData(&empty);
  // BreakRequested has already told the user that the search stopped, so no count follows. The
  // words found up to then stay in the list.
  if (!done) return;
  if (found.Count > 0)
    MessageBoxLng(Anagram ? kAnagramsFoundText : kFoundText, {FmtArg(found.Count)}, kInformationOK);
  else
    MessageBoxLng(Anagram ? kNoAnagramsText : kNothingFoundText, {}, kInformationOK);
}

void TWordDictWindow::SearchWords() {
  String pattern;
  if (!TakePattern(pattern)) return;
  pattern = SingleStars(pattern.view());
  switch (PatternKindOf(pattern.view())) {
    case TPatternKind::Wild:
      RunSearch([&](std::string_view W) { return MatchWild(pattern.view(), W); }, false, false);
      break;
    case TPatternKind::Exact:
      // A pattern without wildcards needs no walk: Find gives the index or a negative number, and
      // Match stays empty because RunSearch does not call it.
      RunSearch({}, false, false, Dictionary->Find(pattern.view()));
      break;
    case TPatternKind::Mask: {
      const TNameMask mask(pattern.view());
      RunSearch([&](std::string_view W) { return mask.Fits(W); }, false, false);
      break;
    }
  }
}

void TWordDictWindow::SearchSpecial(bool Anagram) {
  String pattern;
  if (!TakePattern(pattern)) return;
  pattern = SingleStars(pattern.view());
  if (Anagram) {
    RunSearch([&](std::string_view W) { return MatchAnagram(pattern.view(), W); }, false, true);
    return;
  }
  const TNameMask mask(pattern.view());
  // The word must read the same both ways and fit the mask as well: with "k*", "kayak" is found
  // and "kettle" is not. A pattern is needed here too, as TakePattern refuses an empty one.
  RunSearch([&](std::string_view W) { return IsPalindrome(W) && mask.Fits(W); }, false, false);
}

void TWordDictWindow::SearchRegExp() {
  String pattern;
  if (!TakePattern(pattern)) return;
  TRegExp* re = NewRegExp(pattern.view(), true);
  if (RegExpFailed(re)) return;
  Owned<TRegExp> owned(re);
  RunSearch(
      [&](std::string_view W) {
        int32_t start = 0, len = 0;
        // The match has to cover the whole word. The expression "a+" first matches "banana" at
        // position 1, so that word is left out, while "aaa" matches from 0 with length 3 and is
        // taken.
        return re->Match(W) && re->GetMatch(start, len) && start == 0 && len == static_cast<int32_t>(W.size());
      },
      true, false);
}

// ---------------------------------------------------------------- editing

void TWordDictWindow::AddWordDialog() {
  if (!Dictionary) return;
  const String word = AskWord(kAddTitleText, kAddLabelText, 20);
  if (word.empty()) return;
  if (Dictionary->Find(word.view()) >= 0) {
    MessageBoxLng(kWordThereText, {}, kInformationOK);
    return;
  }
  // A word with character 254 would come back changed from the file.
  if (!StorableWord(word.view())) return;
  // The dictionary receives a string of its own, made by NewStr, because word ends with this
  // method and the collection later frees its items.
  Dictionary->Insert(NewStr(word.view()));
  Modified = 1;
  UpdateCountLine();
}

void TWordDictWindow::DeleteWordDialog() {
  if (!Dictionary) return;
  const String word = AskWord(kDeleteTitleText, kDeleteLabelText, 22);
  if (word.empty()) return;
  const int32_t at = Dictionary->Find(word.view());
  if (at < 0) {
    MessageBoxLng(kWordMissingText, {}, kInformationOK);
    return;
  }
  PString w = Dictionary->WordAt(at);
  TWordCollection& found = *Found();
  // The found list holds the same pointer as the dictionary, so its entry is removed, without
  // freeing, before AtFree releases the string. In the other order the list would be left pointing
  // at freed memory.
  const int32_t shown = found.IndexOf(w);
  if (shown >= 0) {
    found.AtDelete(shown);
    FoundList->SetRange(found.Count);
    FoundList->DrawView();
  }
  Dictionary->AtFree(at);
  Modified = 1;
  UpdateCountLine();
}

void TWordDictWindow::MergeDictionary() {
  if (!Dictionary) return;
  const String name = ChooseFile("*.DIC", kMergeFileText);
  if (name.empty() || !FileExists(name.view())) return;
  Local<TBufFileStream> s(name.view(), stOpenReadShared, 4096);
  TDictHeader header;
  TDictLanguage language{};
  if (s.Status != stOk || !ReadDictHeader(s, header) || !HasSignature(header)) {
    ErrorBoxLng(kBadFileText);
    return;
  }
  // The headers must agree in full. The test stands before ReadWords, so a dictionary of another
  // language is refused without its words being read.
  if (!(header == Header)) {
    MessageBoxLng(kOtherLanguageText, {}, kInformationOK);
    return;
  }
  if (!LanguageOfLetter(header[3], language)) {
    ErrorBoxLng(kBadFileText);
    return;
  }
  TMessageWindow* progress = ShowMessageWindow(GetString(kImportingText).view());
  TWordCollection* other = ReadWords(s);
  if (!other) {
    FreeObject(progress);
    ErrorBoxLng(kBadFileText);
    return;
  }
  // The words up to a break join the dictionary in one pass; those it
  // holds are freed there.
  std::vector<PString> fresh;
  for (int32_t i = 0; i < other->Count; ++i) {
    fresh.push_back(other->WordAt(i));
    // Ownership moves to fresh, and the emptied slot keeps FreeObject(other) from freeing the word
    // a second time. After a break, the words not yet moved are still in other and go with it.
    other->AtPut(i, nullptr);
    if ((i + 1) % kBreakStep == 0) {
      if (progress) progress->SetTitle(PercentText("Import ", other->Count, i + 1).view());
      if (BreakRequested()) break;
    }
  }
  FreeObject(other);
  const int32_t added = MergeNewWords(*Dictionary, fresh);
  FreeObject(progress);
  if (added > 0) {
    MessageBoxLng(kAddedText, {FmtArg(added)}, kInformationOK);
    Modified = 1;
  }
  DrawView();
}

void TWordDictWindow::ImportWordList() {
  if (!Dictionary) return;
  const String name = ChooseFile("*.TXT", kImportFileText);
  if (name.empty() || !FileExists(name.view())) return;
  Owned<TBufferedFileReader> reader(NewBufferedFileReader(name.view()));
  if (!reader) return;
  TMessageWindow* progress = ShowMessageWindow(GetString(kImportingText).view());
  const int64_t size = reader->FileSize;
  const int32_t added = ImportWords(*reader, *Dictionary, [&](int64_t Pos) {
    // The added 1 keeps the total above zero for an empty file.
    if (progress) progress->SetTitle(PercentText("Import ", size + 1, Pos).view());
    return !BreakRequested();
  });
  FreeObject(progress);
  if (added > 0) {
    MessageBoxLng(kAddedText, {FmtArg(added)}, kInformationOK);
    Modified = 1;
  }
  DrawView();
}

void TWordDictWindow::CopyFocusedWord(bool ToPattern) {
  TWordCollection* found = Found();
  const int32_t at = FoundList ? FoundList->Focused : -1;
  // Without a focused word the text becomes empty; it is still sent to the clipboard, but the
  // pattern line is then left as it was. FocusedWord is a member because its address goes out with
  // the message, and a local would end with this call.
  FocusedWord = found && at >= 0 && at < found->Count ? PStrView(found->WordAt(at)) : std::string_view();
  if (Framework.Application) Message(Framework.Application, evCommand, cmClipboardPut, &FocusedWord);
  if (!ToPattern || FocusedWord.empty() || !PatternLine) return;
  PatternLine->SetData(&FocusedWord);
  PatternLine->Select();
}

// ---------------------------------------------------------------- events

void TWordDictWindow::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown && E.Key.KeyCode == os::kbEsc) {
    ClearEvent(E);
    // Esc becomes a cmClose in the event queue and so takes the same path as any other close,
    // including the question about unsaved words. The null InfoPtr addresses no particular window,
    // which the test for cmClose below accepts as its own.
    TEvent close;
    close.What = evCommand;
    close.Message.Command = cmClose;
    close.Message.InfoPtr = nullptr;
    PutEvent(close);
    return;
  }
  if (E.What == evCommand) {
    const uint32_t c = E.Message.Command;
    const bool ours = c == cmQuit || (c == cmClose && (!E.Message.InfoPtr || E.Message.InfoPtr == this));
    if (ours && Modified) {
      // Clearing the event when the user cancels or the save fails stops the close or quit here.
      // Otherwise Modified is now 0, the command falls through to TDialog, and Valid does not ask
      // a second time.
      if (CloseDictionary(true)) {
        ClearEvent(E);
        return;
      }
    }
    bool handled = true;
    switch (c) {
      case cmDictOpen:
        LoadWordDictionary();
        break;
      case cmDictSearch:
        SearchWords();
        break;
      case cmDictAnagrams:
        SearchSpecial(true);
        break;
      case cmDictPalindromes:
        SearchSpecial(false);
        break;
      case cmDictRegExp:
        SearchRegExp();
        break;
      case cmDictAddWord:
        AddWordDialog();
        break;
      case cmDictDeleteWord:
        DeleteWordDialog();
        break;
      case cmDictMerge:
        MergeDictionary();
        break;
      case cmDictImport:
        ImportWordList();
        break;
      case cmDictLiveResults:
        LiveResults = LiveResults ? 0 : 1;
        // The redraw is what moves the check mark in the menu line, since Draw sets it from
        // LiveResults.
        DrawView();
        break;
      case cmDictCopyWord:
      case cmDictWordToPattern:
        CopyFocusedWord(c == cmDictWordToPattern);
        break;
      case cmDictAppMenu:
        if (Framework.MenuBar) Message(Framework.MenuBar, evCommand, cmMenu, nullptr);
        break;
      default:
        if (const char ch = CharOfCommand(c); ch && PatternLine) {
          PatternLine->Select();
          TEvent key;
          key.What = evKeyDown;
          // The button's character is fed to the pattern line as if typed, so it lands at the
          // cursor under the line's own rules. The cast keeps letters above 127 from turning into
          // negative key codes where char is signed.
          key.Key.KeyCode = static_cast<uint8_t>(ch);
          PatternLine->HandleEvent(key);
        } else {
          handled = false;
        }
        break;
    }
    if (handled) {
      ClearEvent(E);
      return;
    }
  }
  TDialog::HandleEvent(E);
}

bool TWordDictWindow::Valid(uint32_t Command) {
  // Covers a close or quit that asks Valid without having passed through HandleEvent. Once the
  // question is answered with Yes or No, Modified is 0 and later calls go straight to TDialog.
  if ((Command == cmClose || Command == cmQuit) && Modified && CloseDictionary(true)) return false;
  return TDialog::Valid(Command);
}

// ---------------------------------------------------------------- the rest

TView* OpenWordDictionary() { return new TWordDictWindow; }

bool LanguageDialog(TDictLanguage& Language) {
  auto* d = new TDialog(TRect(0, 0, 38, 11), GetString(kLanguageTitleText).view());
  d->Options |= ofCentered;
  d->HelpCtx = hcDictLanguage;
  TSItem* items = nullptr;
  // NewSItem puts an item in front of the list it is given, so counting down from 3 leaves the
  // first language on top.
  for (int32_t i = 3; i >= 0; --i) items = NewSItem(GetString(kFirstLanguageText + i).view(), items);
  auto* choice = new TRadioButtons(TRect(3, 3, 35, 7), items);
  d->Insert(choice);
  d->Insert(new TLabel(TRect(2, 2, 35, 3), GetString(kLanguageLabelText).view(), choice));
  d->Insert(new TButton(TRect(7, 8, 17, 10), GetString(kOKText).view(), cmOK, bfDefault));
  d->Insert(new TButton(TRect(20, 8, 30, 10), GetString(kCancelText).view(), cmCancel, 0));
  d->SelectNext(false);
  uint32_t value = 0;
  if (ExecDialogWithData(d, &value) != cmOK) return false;
  // The button's position is used directly as the enum value, so the texts from kFirstLanguageText
  // on must stand in the order of TDictLanguage. On Cancel the caller's Language is not touched.
  Language = static_cast<TDictLanguage>(std::min<uint32_t>(value, 3));
  return true;
}

}  // namespace qor::tools

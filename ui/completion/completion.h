// Name completion on a hot key. In the input lines and the command line
// the completion key completes the file name under the cursor from the
// directory it names, or, for a bare name, from the current directory and
// the directories of Miscellaneous NameCompPaths; in the editor a second
// key completes the word under the cursor from a sorted word list. When
// several candidates remain a small list pops up, which closes by itself
// after NameCompTime idle seconds.
//
// Upper case serves only to compare: the directories and names that come
// back are spelt as the listing or the user spells them, so that they name
// the same files on a file system that tells case apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

// The host path of a program path; "" when it has none. A directory's
// "\" stays a "/".
std::string HostPathOf(std::string_view Path);

class TCollection;
class TListBox;
struct TEvent;

// Miscellaneous NameCompOptions.
enum : uint16_t {
  kCompListNames = 0x01,  // several file names: the list opens
  kCompListWords = 0x02,  // several words: the list opens
  kCompNoBackslash = 0x04,  // a completed directory gets no "\"
};

// The hot-key settings (NameCompNPHotkeys, NameCompKWHotkeys): 0 none, 1
// Alt alone, 2 Ctrl alone, 3 Alt alone twice, 4 Ctrl alone twice, 5
// Ctrl+Space (with Ctrl in the event's shift byte), 6 Tab twice.
bool CompletionHotKey(uint16_t Setting, const TEvent& Event);
// The keys of the file names and of the words; true also makes the list's
// dialog, once.
bool IsNameCompletionKey(const TEvent& Event);
bool IsWordCompletionKey(const TEvent& Event);

// The list's dialog: one for the whole run, made on first use; its place
// and size are remembered from one showing to the next.
class TCompletionDialog : public TDialog {
 public:
  TListBox* List = nullptr;  // while it shows
  int32_t Result = -1;       // the index chosen, -1 for none

  TCompletionDialog();
  // Runs until an entry is chosen (Enter, keypad Enter, Space, Tab,
  // Shift+Tab, a double click), another key closes it, or NameCompTime
  // seconds pass without an event; answers 11, the choice in Result.
  uint32_t Execute() override;
  void HandleEvent(TEvent& E) override;
};

// The dialog, nil until a completion key made it.
TCompletionDialog* CompletionDialog();

// Names (heap strings; the list takes them over and frees them) shown in
// the dialog on the desktop; the choice in the dialog's Result. -1 without
// a desktop.
int32_t ShowCompletionList(TCollection* Names);

// Where a completed name goes: a line of the program (a program path,
// QuoteFileName around a name with a blank) or the command line, whose
// text the host shell reads: the host path, quoted for its place in the
// line (QuoteForCommandLine); a name inside an open quote is completed
// there and the quote stays open, a word with quotes of its own is read
// without them and quoted anew.
enum class TCompletionForm : uint8_t { kProgramLine, kShellLine };

// S with the file name at the cursor completed. WordPos enters as the
// cursor's position (1-based, the character under it) and leaves as the
// first position of the name replaced; CursorPos leaves as the position
// behind what was put in (behind the closing quote of a quoted name). The
// two may be one variable (the cursor then comes out). A result beyond 255
// characters leaves S and both positions as they were.
String CompleteFileName(std::string_view S, int32_t& WordPos, int32_t& CursorPos,
                        TCompletionForm Form = TCompletionForm::kProgramLine);
// The completion of Prefix from the entries of Dir, or, with Dir empty,
// from the prompt's directory and (for a non-empty Prefix) the
// NameCompPaths directories: the directory and the common part of the
// candidates' names, or the candidate chosen from the list; "" when there
// is none.
String CollectCompletion(std::string_view Dir, std::string_view Prefix);
// The NameCompPaths directories as program paths: an item %NAME% is that
// variable's host list, split at ":", each item through the drive map
// (items outside every drive are left out).
std::vector<String> CompletionPaths();

// S with the word at WordPos completed from Words (sorted heap strings).
// WordPos leaves as the word's first position, CursorPos behind the text
// put in; without Words only the word's bounds: WordPos its start,
// CursorPos its length. CaseMode (a ChangeTextCase mode, 0 none) applies
// to the word put in; Overwrite writes it over the text after the word's
// start.
std::string CompleteWord(std::string_view S, int32_t& WordPos, int32_t& CursorPos, TCollection* Words,
                         int32_t CaseMode, bool Overwrite);
// The entry of Words that Prefix begins (case ignored), the one chosen
// from the list, or the common beginning of several; "" when none does.
std::string CompleteFromList(TCollection* Words, std::string_view Prefix);

// The dialog freed and the remembered bounds put back (the framework's
// reset).
void ResetCompletion();
// The input lines' and the command line's hooks (UiSeams.Completion) set
// to these.
void InstallCompletionSeams();

}  // namespace qor

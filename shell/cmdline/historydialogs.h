// The history dialogs: the command history, the directory history and the
// editor's, viewer's and hex viewer's file histories shown as lists. The
// user picks an entry to run, open or enter, locks entries against
// removal (Space), moves them (Shift+Up, Shift+Down), edits and deletes
// them, and finds one by typing into the search line. All five share one
// builder and one list box.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/controls/listbox.h"

namespace qor {

class TCollection;
class TDialog;
class TInputLine;

// The dialogs of the dialogs file.
enum : int32_t {
  kCmdHistoryDialog = 22,
  kDirHistoryDialog = 106,
  kEditHistoryDialog = 107,
  kViewHistoryDialog = 108,
  kHexViewHistoryDialog = 109,
};

// Histories Options: the dates, the search line, typed characters go to
// the search line.
enum : uint16_t { kHistoryDates = 0x1, kHistorySearch = 0x2, kHistoryTypeToSearch = 0x4 };

class THistoryListBox : public TListBox {
 public:
  TInputLine* SearchLine = nullptr;  // the dialog's, or nil
  uint8_t ItemsAreRecords = 0;       // the file histories: records whose first field is the name
  uint8_t IsCmdHistory = 0;
  uint8_t ShowDates = 0;  // the file histories
  uint8_t NoDate = 0;     // the text is fetched without the date

  using TListBox::TListBox;
  // The list is the history's: it is not freed.
  void Done(bool Free) override;
  void HandleEvent(TEvent& E) override;
  // The entry with its mark; with ShowDates and Histories Options 0x1 its
  // date in front.
  String GetText(int32_t Item, int32_t MaxLen) override;
  // A locked entry shows as selected.
  bool IsSelected(int32_t Item) override;
  // Locks or unlocks it.
  void SelectItem(int32_t Item) override;
  // The command's first character; the first character of a path's last
  // name (or, when that is a blank, the first after the mark).
  char GetFirstLetter(int32_t Item) override;

  // The entry's name with its mark.
  PString EntryName(int32_t Item);
  // The focused entry deleted: a locked one only beeps; with
  // Miscellaneous ConfirmOptions 0x2000 language text 1160 asks first.
  void DeleteFocused();
  // The first entry whose path's last name begins with Text (case
  // ignored) focused.
  void FindPrefix(std::string_view Text);

 private:
  void SetEntryName(int32_t Item, std::string_view Name);
  void Edit();
  void MoveFocused(bool Up);
  void FocusLocked(bool Forward);
  // The key goes to the search line, at its end.
  void ToSearchLine(TEvent& E);
};

// Dialog DialogId with the history list of List in it, its width that of
// the desktop less (80 less its own); with Histories Options 0x2 the
// search line below the list. The file histories' dialogs (107-109) list
// records, with their dates. nil when the dialogs file has none.
TDialog* MakeHistoryDialog(TCollection* List, int32_t DialogId, THistoryListBox*& Box);
// False, after language text 1086, when List is nil or empty.
bool CheckHistoryNotEmpty(TCollection* List);

// The command history (command 3041 of the command line): the entry goes
// into the command line and runs, or with the dialog's command 12 is only
// put in.
void CmdHistoryDialog();
// The directory history: Dir comes in as the active panel's directory and
// goes out as the entry chosen (true); with 12 the entry goes into the
// command line.
bool DirHistoryDialog(String& Dir);
// The file histories: the entry opens in the editor, by its extension or
// in the hex viewer; 13 shows it in the panel (command 10106), 12 puts it
// into the command line.
void EditHistoryDialog();
void ViewHistoryDialog();
void HexViewHistoryDialog();

}  // namespace qor

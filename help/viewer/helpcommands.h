// The help commands of the application's executor (11421-11425): the table
// of contents of the installed help files, their index, help on the word
// at the cursor, the previous help topic, and the dialog that edits the
// list of installed help files.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/controls/listbox.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

// The texts of the install dialog and of the table of contents.
enum : int32_t {
  kInstallAddText = 376,
  kInstallDeleteText = 316,
  kInstallOKText = 77,
  kInstallCancelText = 83,
  kInstallTitleText = 1142,      // "Install Help Files"
  kInstallFileTitleText = 1143,  // "Install a help file"
  kInstallFileLabelText = 1144,  // "~H~elp file name"
  kInstallListLabelText = 1145,  // "~H~elp files"
};
// The keyword a help file's table of contents has, as the files carry it.
inline constexpr std::string_view kTableOfContentsKeyword = "Table of contents";
// The file dialog's mask and history.
inline constexpr std::string_view kHelpFileMask = "*.tph;*.ng;*.hlp";
inline constexpr uint8_t kHelpFileHistory = 183;

// An entry "file|text" shows as "text - file", any other as it is.
class TInstallHelpListBox : public TListBox {
 public:
  using TListBox::TListBox;
  String GetText(int32_t Item, int32_t MaxLen) override;
};

// The list of installed help files edited in a copy, which OK (command 10)
// makes the list; Ins adds a file picked in the file dialog, Del takes
// the focused one out. Three quarters of the screen's width, its height
// less 10 rows, never smaller than its views need.
class TInstallHelpDialog : public TDialog {
 public:
  TInstallHelpListBox* ListBox = nullptr;
  // The copy of the list (the list box owns it).
  TCollection* WorkingCopy = nullptr;

  TInstallHelpDialog();
  void Done(bool Free) override;
  void HandleEvent(TEvent& E) override;
};

// What the executor's commands 11421-11425 do.
void HelpCommand(uint32_t Command);

}  // namespace qor

// The environment variables dialog: the program's environment, which every
// program it starts inherits, as a list of names; the focused name's value
// is edited in the line beside the list, and buttons add, rename and
// delete variables. OK writes back what the user changed: added, renamed
// and changed variables, the cleared ones removed. Names keep their case
// (a Linux name in lower case is another variable), and a variable the
// user did not touch keeps its value as the host holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"

namespace qor {

class TCollection;
class TDialog;

// Dialog 89 of the dialogs file and its record: the value line's text and
// the length its parameter text shows (the dialog's link 1).
inline constexpr int32_t kEnvironmentDialog = 89;
#pragma pack(push, 1)
struct TEnvDialogRec {
  TLongStrSlot Value;
  ParamSlot Length;
};
#pragma pack(pop)
static_assert(sizeof(TEnvDialogRec) == 16);

// The dialog's commands (besides its buttons' broadcasts 10, 12, 13).
enum : uint32_t { cmEnvAdd = 11205, cmEnvRename = 11206, cmEnvDelete = 11207 };

class TEnvItem : public TBaseObject {
 public:
  PString Name = nullptr;  // without blanks, in its own case
  std::string Value;
  // Where it came from: the variable as the environment listed it (its
  // name as the host has it), and whether the user renamed it since.
  bool Listed = false;
  bool Renamed = false;
  std::string ListedName, ListedValue;

  // From NAME=VALUE: the name ends at the first "=" from the second
  // character on; without one the whole text is the name.
  explicit TEnvItem(std::string_view NameValue);
  void Done(bool Free) override;
  void SetName(std::string_view S);
};

class TEnvListBox : public TListBox {
 public:
  TExtInputLine* ValueLine = nullptr;  // the dialog's value line
  int32_t LastFocused = -1;            // the item whose value the line shows
  // The variables deleted from the list, by their listed names.
  std::vector<std::string> Deleted;

  using TListBox::TListBox;
  String GetText(int32_t Item, int32_t MaxLen) override;
  // The item left takes the line's text (when it changed), the line shows
  // the focused item's value.
  void FocusItem(int32_t Item) override;
  void HandleEvent(TEvent& E) override;

  TEnvItem* Item(int32_t Index);
  // The length of the line's text to the dialog's link 1.
  void ReportLength();
  // The line's text into the item it shows.
  void TakeValue();

 private:
  void Add();
  void Rename();
  void Delete();
};

// Dialog 89 with the list of Items (TEnvItem) in it; nil when the dialogs
// file has none.
TDialog* MakeEnvDialog(TCollection* Items, TEnvListBox*& Box);
// The environment's variables as items.
TCollection* EnvironmentItems();
// What the user changed in Items (and the deleted names) into the
// environment.
void WriteEnvironment(TCollection* Items, const std::vector<std::string>& Deleted);
// The whole dialog on the desktop (command 16806).
void EditEnvironment();

}  // namespace qor

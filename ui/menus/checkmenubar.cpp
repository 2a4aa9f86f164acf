/*
 * Keeps check marks in a menu bar by overwriting the first character of item names. A command in
 * the check range flips its item's mark, then goes on to TMenuBar uncleared.
 */
#include "ui/menus/menuboxes.h"
#include "ui/views/framework.h"

namespace qor {

// Searches depth first, entering named items with command 0 as submenus. Disabled items are passed
// over, so their marks stay as they are.
TMenuItem* TCheckMenuBar::FindItem(TMenu* AMenu, uint32_t Command) {
  for (TMenuItem* p = AMenu ? AMenu->Items : nullptr; p; p = p->Next) {
    if (p->Command == 0 && p->Name) {
      if (TMenuItem* found = FindItem(p->SubMenu, Command)) return found;
    } else if (p->Command == Command && !(p->Flags & mfDisabled)) {
      return p;
    }
  }
  return nullptr;
}

bool TCheckMenuBar::IsChecked(uint32_t Command) {
  const TMenuItem* p = FindItem(Menu, Command);
  const char mark = Framework.CheckMenuMark.empty() ? '\0' : Framework.CheckMenuMark[0];
  return p && p->Name && p->Name->size() > 0 && mark && p->Name->data()[0] == mark;
}

// The old first character is lost, so checkable names need a spare leading column.
void TCheckMenuBar::SetMark(uint32_t Command, char Mark) {
  TMenuItem* p = FindItem(Menu, Command);
  if (p && p->Name && p->Name->size() > 0) p->Name->data()[0] = Mark;
}

void TCheckMenuBar::CheckItem(uint32_t Command) {
  if (!Framework.CheckMenuMark.empty()) SetMark(Command, Framework.CheckMenuMark[0]);
}

void TCheckMenuBar::UncheckItem(uint32_t Command) { SetMark(Command, ' '); }

void TCheckMenuBar::HandleEvent(TEvent& Event) {
  if (Event.What == evCommand && Event.Message.Command >= kFirstCheckCommand &&
      Event.Message.Command <= kLastCheckCommand) {
    if (IsChecked(Event.Message.Command)) UncheckItem(Event.Message.Command);
    else CheckItem(Event.Message.Command);
  }
  TMenuBar::HandleEvent(Event);
}

}  // namespace qor

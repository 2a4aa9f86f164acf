// The window list: a modal dialog that lists the desktop's windows by
// number and title and lets the user go to one, close it, hide it, show it
// again, or minimise and restore it; all but going to one keep the list
// open. Window animation does not run while it is open.
#pragma once

#include <cstdint>

#include "ui/controls/listbox.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TCollection;

// Dialog 87 of the dialogs file, and the commands its buttons end it with.
inline constexpr int32_t kWindowListDialog = 87;
enum : uint32_t {
  cmWindowGoTo = 10,
  cmWindowClose = 13,
  cmWindowShow = 14,
  cmWindowHide = 15,
  cmWindowMinimize = 16,
};

// Dialog 87 as it runs (WindowList turns window animation off for the
// whole time it is open).
class TWindowListDialog : public TDialog {
 public:
  using TDialog::TDialog;
  // Command 16 ends the run too.
  void HandleEvent(TEvent& E) override;
};

// The list over the windows (not owned by its collection).
class TWindowListBox : public TListBox {
 public:
  using TListBox::TListBox;
  // Two columns and the window's title (language text 423 when it gives
  // none): its number 1-9 in the first, 0xB0 in the second when hidden.
  String GetText(int32_t Item, int32_t MaxLen) override;
  // A double click goes to the window (command 10).
  void HandleEvent(TEvent& E) override;
};

// Every view of the desktop but Skip, in the desktop's order, that fills
// a title (command 3028) goes into List.
void CollectWindows(TCollection* List, TView* Skip);
// The whole window list; nothing without windows.
void WindowList();

}  // namespace qor

// The menus that lower rooms and the core open through their seams: the
// frame menu of a document window (UiSeams.Menus.ExecMenuBox), the window
// and icon-line menus of the dialogs file (UiSeams.Resources.LoadMenuBox)
// and the translation-table menu of the code pages (CoreSeams.Ui.XltMenu).
// ResetFramework sets the framework's seams; InstallMenuHooks the core's.
#pragma once

#include <cstdint>
#include <span>

#include "core/strtypes.h"
#include "ui/screen/seams.h"

namespace qor {

// A menu box of Items in Bounds, without a parent, run modally on the
// desktop; the command chosen, 0 without a desktop.
uint32_t ExecFrameMenuBox(const TRect& Bounds, const TFrameMenu& Items);

// Menu object Index of the dialogs file (147, 148) as a box that frees its
// menu with itself; nil when the object there is no menu box.
TView* LoadMenuBox(int32_t Index);

// The "XLT Menu": a scrolling box over the desktop from (10, 5), help
// context 50031, item k with command 1000 + k; the command it ended with,
// cmCancel without a desktop.
inline constexpr uint16_t hcXltMenu = 50031;
int32_t ExecXltMenu(std::span<const String> ItemTexts);

// Where the framework starts: the core's translation-table menu comes
// through ExecXltMenu.
void InstallMenuHooks();

}  // namespace qor

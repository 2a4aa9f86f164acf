// The menus that lower rooms and the core open through their seams: the
// frame menu of a document window (UiSeams.Menus.ExecMenuBox) and the
// translation-table menu of the code pages (CoreSeams.Ui.XltMenu).
// ResetFramework sets the framework's seam; InstallMenuHooks the core's.
#pragma once

#include <cstdint>
#include <span>

#include "core/strtypes.h"
#include "ui/screen/seams.h"

namespace qor {

// A menu box of Items in Bounds, without a parent, run modally on the
// desktop; the command chosen, 0 without a desktop.
uint32_t ExecFrameMenuBox(const TRect& Bounds, const TFrameMenu& Items);

// The "XLT Menu": a scrolling box over the desktop from (10, 5), help
// context 50031, item k with command 1000 + k; the command it ended with,
// cmCancel without a desktop.
inline constexpr uint16_t hcXltMenu = 50031;
int32_t ExecXltMenu(std::span<const String> ItemTexts);

// Where the framework starts: the core's translation-table menu comes
// through ExecXltMenu.
void InstallMenuHooks();

}  // namespace qor

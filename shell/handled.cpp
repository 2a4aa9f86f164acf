#include "shell/handled.h"

#include <algorithm>
#include <iterator>

#include "shell/base/commands.h"
#include "shell/executor.h"
#include "ui/menus/menus.h"
#include "ui/status/statusline.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// The puzzle window's commands, which its status-line keys send while it
// has the focus.
enum : uint16_t { kPuzzleNew = 11602, kPuzzleReplay = 11603, kPuzzlePause = 11604, kPuzzleSetup = 11605 };

// Sorted. The application's own commands, then those of the framework's
// views: the menu bar (3), the windows and the desktop (4-8, 46, 47, 55,
// the window menu, the window switch), and the puzzle window's. The
// executor's are its table's (shell/executor.h).
constexpr uint16_t kHandledCommands[] = {
    cmMenu,           cmClose,         cmZoom,          cmResize,       cmNext,          cmPrev,
    cmTile,           cmCascade,       cmMinimize,      cmCompanion,    cmSelectWindowNum, cmApplySystemSetup,
    cmMenuBarOpened,  cmMenuBarClosed, cmUnload,        cmWindowMenu,   kPuzzleNew,      kPuzzleReplay,
    kPuzzlePause,     kPuzzleSetup,    cmSwitchWindow,  cmSwitchWindow2, cmEnvironment,
};

constexpr uint16_t kAtOnce[] = {cmQuit, cmHelp, 3222, 3223, 3227, 10009, 12183, 12184, 17118, 62007};

// The commands of the dialogs' buttons: a menu item that shares one
// (Restart is 10, as OK is) must not turn every such button off.
bool IsButtonCommand(uint32_t Command) { return Command >= cmOK && Command <= cmDefault; }

void Disable(uint32_t Command, TCommandBits& Low) {
  if (Command == 0 || Command > 0xFFFF || CommandHandled(Command) || IsButtonCommand(Command)) return;
  if (Command < 256) Low.Add(static_cast<uint8_t>(Command));
  else if (CmdSetExclude(Framework.CommandSet, static_cast<uint16_t>(Command))) Framework.CommandSetChanged = true;
}

void DisableMenu(const TMenu* Menu, TCommandBits& Low, int Depth) {
  if (!Menu || Depth > 64) return;
  for (const TMenuItem* p = Menu->Items; p; p = p->Next) {
    if (p->SubMenu && (p->Flags & mfSubMenu)) DisableMenu(p->SubMenu, Low, Depth + 1);
    else if (p->Name) Disable(p->Command, Low);
  }
}

}  // namespace

bool CommandHandled(uint32_t Command) {
  static_assert(std::is_sorted(std::begin(kHandledCommands), std::end(kHandledCommands)));
  return Command <= 0xFFFF &&
         (std::binary_search(std::begin(kHandledCommands), std::end(kHandledCommands), static_cast<uint16_t>(Command)) ||
          ExecutorCarriesOut(Command));
}

bool RunsAtOnce(uint32_t Command) { return std::find(std::begin(kAtOnce), std::end(kAtOnce), Command) != std::end(kAtOnce); }

void DisableUnhandledCommands(TView* MenuBar, TView* StatusLine) {
  TCommandBits low;
  if (auto* bar = dynamic_cast<TMenuView*>(MenuBar)) DisableMenu(bar->Menu, low, 0);
  if (auto* status = dynamic_cast<TStatusLine*>(StatusLine))
    for (const TStatusDef* d = status->Defs; d; d = d->Next)
      for (const TStatusItem* i = d->Items; i; i = i->Next)
        if (i->Command != kStatusKeyItem) Disable(i->Command, low);
  DisableCommands(low);
  Framework.CommandSetChanged = true;
}

}  // namespace qor

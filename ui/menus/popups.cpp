#include "ui/menus/popups.h"

#include "core/seams.h"
#include "ui/menus/menuboxes.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/framemenu.h"

namespace qor {

namespace {

// The items in their order, each with its command and help context and
// neither a key nor a key text.
TMenu* MenuOf(std::span<const TFrameMenuItem> Items) {
  TMenuItem* list = nullptr;
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) list = NewItem(it->Name, {}, 0, it->Command, it->HelpCtx, list);
  return NewMenu(list);
}

// Runs Box modally on Host and frees it with Menu.
uint32_t RunBox(TGroup* Host, TMenuBox* Box, TMenu* Menu) {
  const uint32_t result = Host->ExecView(Box);
  FreeObject(Box);
  DisposeMenu(Menu);
  return result;
}

}  // namespace

uint32_t ExecFrameMenuBox(const TRect& Bounds, const TFrameMenu& Items) {
  TGroup* desk = Framework.Desktop;
  if (!desk) return 0;
  TMenu* menu = MenuOf(Items);
  return RunBox(desk, new TMenuBox(Bounds, menu, nullptr), menu);
}

TView* LoadMenuBox(int32_t Index) {
  auto* box = LoadResourceObjectOf<TMenuBox>(Index);
  if (box) box->OwnsMenu = true;
  return box;
}

int32_t ExecXltMenu(std::span<const String> ItemTexts) {
  TGroup* desk = Framework.Desktop;
  if (!desk) return cmCancel;
  TMenuItem* list = nullptr;
  for (auto k = static_cast<uint32_t>(ItemTexts.size()); k-- > 0;)
    list = NewItem(ItemTexts[k].view(), {}, 0, 1000 + k, 0, list);
  TMenu* menu = NewMenu(list);
  TRect r = desk->GetExtent();
  r.A = {10, 5};
  auto* box = new TScrollMenuBox(r, menu, nullptr, "XLT Menu");
  box->HelpCtx = hcXltMenu;
  return static_cast<int32_t>(RunBox(desk, box, menu));
}

void InstallMenuHooks() { CoreSeams.Ui.XltMenu = ExecXltMenu; }

}  // namespace qor

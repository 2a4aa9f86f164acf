// Tab views for the tests. The type is made by its stream loader only, so
// a test assembles one as the loader would leave it: the pages made by
// hand, the first one shown.
#pragma once

#include <string>
#include <vector>

#include "ui/dialogs/tabview.h"

namespace qor::test {

struct TabPageSpec {
  std::string Name;
  char HotKey;
  std::vector<TView*> Views;  // nil stands for an empty item
  int Focus = -1;             // the item selected when the page shows
};

inline TTabView* AssembleTabView(const TRect& R, const std::vector<TabPageSpec>& Pages) {
  auto* t = new TTabView(kLoadTag);
  t->SetBounds(R);
  t->Clip = t->GetExtent();
  t->State = sfVisible;
  t->Options = ofSelectable | ofBuffered;
  t->EventMask = 0xFFFFFFFF;
  TTabPage** tail = &t->Pages;
  for (const TabPageSpec& s : Pages) {
    auto* p = new TTabPage;
    p->Name = NewStr(s.Name);
    p->HotKey = static_cast<uint8_t>(s.HotKey);
    TTabItem** items = &p->Items;
    for (TView* v : s.Views) {
      auto* i = new TTabItem;
      i->View = v;
      *items = i;
      items = &i->Next;
    }
    if (s.Focus >= 0) p->FocusView = s.Views[static_cast<std::size_t>(s.Focus)];
    *tail = p;
    tail = &p->Next;
  }
  if (t->Pages) t->SelectPage(0);
  return t;
}

}  // namespace qor::test

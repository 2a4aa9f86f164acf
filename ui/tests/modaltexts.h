// What the modal view that runs now says: the texts of its static texts,
// in their order (a message box's text, a dialog's labels). Tests read it
// while a box runs.
#pragma once

#include <string>

#include "ui/controls/statictext.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor::test {

inline std::string ModalTexts() {
  std::string text;
  if (auto* modal = dynamic_cast<TGroup*>(Framework.TopView))
    modal->ForEach([&](TView* V) {
      if (auto* t = dynamic_cast<TStaticText*>(V)) text += t->GetText().str();
    });
  return text;
}

}  // namespace qor::test

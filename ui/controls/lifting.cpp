/*
 * Moves a list and its optional bar forward and back by their remembered predecessors; Note must
 * come before Raise, and Restore forgets them.
 */
#include "ui/controls/lifting.h"

#include "ui/views/views.h"

namespace qor {

void TLiftedPair::Note(TView* List, TView* Bar) {
  ListPrev = List->Prev();
  BarPrev = Bar ? Bar->Prev() : nullptr;
}

void TLiftedPair::Raise(TView* List, TView* Bar) {
  List->MakeFirst();
  if (Bar) Bar->MakeFirst();
}

void TLiftedPair::Restore(TView* List, TView* Bar) {
  auto list = [&] {
    if (ListPrev) List->PutInFrontOf(ListPrev->Next);
  };
  auto bar = [&] {
    if (Bar && BarPrev) Bar->PutInFrontOf(BarPrev->Next);
  };
  // Here the bar's place is defined by the list, so the list must return first.
  if (BarPrev == List) {
    list();
    bar();
  } else {
    bar();
    list();
  }
  ListPrev = BarPrev = nullptr;
}

}  // namespace qor

// A drop-down list and its scroll bar come to the front of their owner
// while the list is open and go back to where they stood when it closes,
// so that the tab order is the same afterwards.
#pragma once

namespace qor {

class TView;

struct TLiftedPair {
  TView* ListPrev = nullptr;  // the views before them when they came forward
  TView* BarPrev = nullptr;

  // Notes where both stand (before anything moves or draws them), then
  // brings them to the front, the bar first.
  void Note(TView* List, TView* Bar);
  void Raise(TView* List, TView* Bar);
  // Puts both back; the one that stood after the other goes second.
  void Restore(TView* List, TView* Bar);
};

}  // namespace qor

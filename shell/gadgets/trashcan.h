// The trash can: an icon on the desktop on which a panel drops dragged
// files to erase them. Hidden until the user shows it (it is not stored
// with the windows; the desktop file keeps its place).
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

// What a panel's broadcast cmTrashDrop points to: the info of the drag
// and the view the files come from.
struct TTrashDrop {
  void* Info = nullptr;
  TView* Source = nullptr;
};

class TTrashCan : public TView {
 public:
  static constexpr int32_t TypeNumber = 4090;

  explicit TTrashCan(const TRect& Bounds);
  explicit TTrashCan(LoadTag);
  void Done(bool Free) override;

  void Draw() override;
  TPalette GetPalette() override;
  // A drop sends cmEraseDragged to the source view, the confirmations
  // switched off for it unless Miscellaneous ConfirmOptions has 0x20; a
  // press drags the icon inside its owner.
  void HandleEvent(TEvent& Event) override;
  void SetState(uint32_t AState, bool Enable) override;
};

// The trash can, nil while there is none.
inline TTrashCan* TrashCan = nullptr;

// Its place on a desktop of extent E: five columns ending one before the
// right edge, three rows ending one above the bottom.
TRect TrashCanBounds(const TRect& E);

// A visible trash can goes on top of the desktop's views again.
void BringTrashToFront();

}  // namespace qor

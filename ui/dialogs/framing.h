// Dialogs that frame their controls: a control with option 0x10000
// (ofFramedControl) inserted into one gets a single-line frame one cell
// outside it, behind it. The fixed dialog also keeps its size, has a frame
// only when it has a title, and carries 9 bytes of its creator's through
// its stream form.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/dialogs/dialogs.h"

namespace qor {

class TFramingDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 53;
  using TDialog::TDialog;

  void Insert(TView* View) override;
};

class TFixedDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 55;
  static constexpr std::size_t kExtraSize = 9;

  uint8_t Extra[kExtraSize] = {};

  TFixedDialog(const TRect& Bounds, std::string_view ATitle);
  explicit TFixedDialog(LoadTag Tag) : TDialog(Tag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Insert(TView* View) override;
  // Both limits are the present size.
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  // No frame without a title.
  void InitFrame() override;
};

// A frame round View when it asks for one, inserted into Group first.
void InsertControlFrame(TGroup* Group, TView* View);

}  // namespace qor

// The text-line list: one line that steps through a list of texts with the
// keys, the mouse or a scroll bar beside it, and shows "current / count"
// in its dialog's bottom frame.
#pragma once

#include <cstdint>

#include "core/collect.h"
#include "ui/controls/statictext.h"

namespace qor {

class TScrollBar;
struct TSItem;

class TTextLineList : public TStaticText {
 public:
  static constexpr int32_t TypeNumber = 71;

  int32_t Current = 1;  // 1-based
  TStringCollection Lines{0, 8};
  TScrollBar* ScrollBar = nullptr;  // a sibling, not owned

  // The texts of Items in their order; the scroll bar ranges over them.
  TTextLineList(const TRect& Bounds, TSItem* Items, TScrollBar* AScrollBar);
  explicit TTextLineList(LoadTag);
  void Done(bool Free) override;
  // The view's form, the lines, the scroll bar; the text of a static text
  // is not kept.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The scroll bar (known once the group is loaded) follows the lines.
  void Awaken() override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  String GetText() override;

  // Line Index (0-based) becomes the current one; nothing outside.
  void SetCurrent(int32_t Index);

 private:
  void FollowLines();
};

}  // namespace qor

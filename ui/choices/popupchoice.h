// The choice line: "[" the chosen item "]"; Space and the cursor keys step
// through the items whose commands are enabled, a click, F4 or a letter
// opens a pop-up menu of them over the line. Its record is the 0-based
// number of the item chosen.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/views/views.h"

namespace qor {

struct TMenu;
struct TMenuItem;
struct TSItem;

// Item i of a choice line (1-based) has this command + i.
inline constexpr uint32_t kChoiceCommandBase = 62100;

class TPopupChoice : public TView {
 public:
  static constexpr int32_t TypeNumber = 70;

  int32_t Current = 1;  // 1 .. Count; 1 while there is none
  int32_t Count = 0;
  TMenu* ChoiceMenu = nullptr;     // owned
  std::vector<TMenuItem*> Items;  // Items[i] is item i (1-based); Count + 1 slots

  // The items of the chain, their names cut to the line's width less 2.
  TPopupChoice(const TRect& Bounds, TSItem* AItems);
  explicit TPopupChoice(LoadTag Tag) : TView(Tag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void Draw() override;
  void GetData(void* Rec) override;
  void HandleEvent(TEvent& E) override;
  // Current := Rec + 1, kept among the items.
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;

  // Runs the pop-up menu over the line.
  void Popup();

 private:
  // Item i is there and its command enabled.
  bool Enabled(int32_t I) const;
  void AddItem(std::string_view Name);
  // From Current, Step at a time round the items, the first enabled one;
  // Current stays when none is.
  void StepTo(int32_t Step);
};

}  // namespace qor

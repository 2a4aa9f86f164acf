// Clusters for lists longer than a 32-bit value holds: radio buttons and
// check boxes that keep their enable bits (and the check boxes their
// values) in byte arrays, show PageSize items from TopOffset and follow a
// scroll bar beside them; and the drop-down check list, one caption line
// that opens into the list. Bit n of an array is bit n mod 8 of byte
// n div 8; items beyond the array read as disabled and unchecked.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/controls/clusters.h"
#include "ui/controls/lifting.h"

namespace qor {

class TScrollBar;

// Inside a tab view the check list shows "current / count" in its
// dialog's frame.
template <class Base>
class TScrollingCluster : public Base {
 public:
  uint8_t BitsSize = 0;
  std::vector<uint8_t> EnableBits;  // BitsSize bytes
  TScrollBar* ScrollBar = nullptr;  // a sibling, not owned

  void Done(bool Free) override;
  // The scroll bar (known once the group is loaded) takes the list.
  void Awaken() override;
  void HandleEvent(TEvent& E) override;

  // Bit Item of EnableBits, for an item of the list.
  bool ButtonState(int32_t Item) override;
  // Within the list: the current item, the scroll bar and the page
  // follow it.
  void MovedTo(int32_t Item) override;
  // Item's enable bit; selectable while some item is enabled.
  void SetButtonState(uint32_t Item, bool Enable) override;

 protected:
  // All items enabled, PageSize the height, the bar set to the list.
  TScrollingCluster(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar);
  explicit TScrollingCluster(LoadTag Tag) : Base(Tag) {}
  // After the cluster's form: PageSize, TopOffset, BitsSize (1 byte each),
  // the kind's values (ReadValues), the enable bits, the scroll bar.
  void LoadScrolling(TStream& S);
  void StoreScrolling(TStream& S);
  virtual void ReadValues(TStream&) {}
  virtual void WriteValues(TStream&) {}
  // BitsSize bytes of S into Bits (zeros for what S lacks).
  void ReadBits(TStream& S, std::vector<uint8_t>& Bits);

  static bool Bit(const std::vector<uint8_t>& Bits, int32_t N);
  static void SetBit(std::vector<uint8_t>& Bits, int32_t N, bool On);

 private:
  void FollowBits();
};

extern template class TScrollingCluster<TRadioButtons>;
extern template class TScrollingCluster<TCheckBoxes>;

class TScrollRadioButtons : public TScrollingCluster<TRadioButtons> {
 public:
  static constexpr int32_t TypeNumber = 34;

  TScrollRadioButtons(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar);
  explicit TScrollRadioButtons(LoadTag Tag) : TScrollingCluster(Tag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The current item is the value.
  void SetData(const void* Rec) override;
};

class TScrollCheckBoxes : public TScrollingCluster<TCheckBoxes> {
 public:
  static constexpr int32_t TypeNumber = 33;

  std::vector<uint8_t> ValueBits;  // BitsSize bytes: bit n = item n checked

  TScrollCheckBoxes(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar);
  explicit TScrollCheckBoxes(LoadTag Tag) : TScrollingCluster(Tag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void Draw() override;
  // The record holds the value bytes.
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
  bool Mark(int32_t Item) override;
  // The item becomes current and an enabled item's bit toggles.
  void Press(int32_t Item) override;
  // Every byte 0xFF when all are 0, else every byte 0.
  void SetAll() override;
  void InvertAll() override;

 protected:
  void ReadValues(TStream& S) override;
  void WriteValues(TStream& S) override;
  // "current / count" in the dialog's frame while the list lies in a tab
  // view of a selected dialog.
  void ShowCounter();
};

class TDropDownCheckBoxes : public TScrollCheckBoxes {
 public:
  static constexpr int32_t TypeNumber = 35;

  TView* SavedPrev = nullptr;  // the view before it when it opened
  PString Caption = nullptr;
  int32_t CollapsedHeight = 1;
  int32_t ExpandedHeight = 1;
  uint8_t Expanded = 0;

  // Closed at the height of Bounds; open AExpandedHeight rows high.
  TDropDownCheckBoxes(const TRect& Bounds, TSItem* AStrings, TScrollBar* AScrollBar, std::string_view ACaption,
                      int32_t AExpandedHeight);
  explicit TDropDownCheckBoxes(LoadTag Tag) : TScrollCheckBoxes(Tag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  TPalette GetPalette() override;
  // F4 opens and closes it, Down opens it, Enter and Esc close it, a click
  // on its first row opens or closes it; focusing another control closes
  // it.
  void HandleEvent(TEvent& E) override;
  bool IsOpenDropDown() override { return Expanded; }
  void CloseDropDown() override;

  void Open();
  void Close();

 private:
  TLiftedPair Lifted_;
};

}  // namespace qor

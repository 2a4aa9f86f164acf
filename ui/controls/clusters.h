// Clusters: blocks of labelled items laid out in columns, one of them
// current (Sel), that together hold one 32-bit value. Radio buttons hold
// the index of the one chosen, check boxes a bit per item, multi-state
// check boxes a group of bits per item. The items move with the cursor
// keys (wrapping unless Interface Setup Options 0x1000000 is set), the
// mouse, the wheel and their hot letters, skip disabled items, and tell
// their owner of every press (broadcast 17117). With Interface Setup
// AdvOptions 0x20 the current item's text shows in the dialog's bottom
// frame. Items beyond the value's 32 bits read as disabled and unchecked.
//
// The scrolling and drop-down kinds for longer lists are in
// ui/controls/scrollclusters.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

struct TSItem;

// A cluster that holds no data and draws no icons.
inline constexpr uint32_t ofPlainCluster = 0x1000000;

// Broadcast to the owner after every press (info: the cluster).
inline constexpr uint32_t cmClusterChanged = 17117;

class TCluster : public TView {
 public:
  static constexpr int32_t TypeNumber = 13;

  uint32_t Value = 0;
  int32_t Sel = 0;
  uint32_t EnableMask = 0xFFFFFFFF;
  // The item texts with their "~" marks, in the order given.
  TStringCollection Strings{0, 4};
  // Items shown per page (0: no pages) and the first one shown; stored as
  // bytes by the kinds that page.
  int32_t PageSize = 0;
  int32_t TopOffset = 0;
  // Bits of Value that SetData leaves alone.
  uint32_t KeepMask = 0;

  TCluster(const TRect& Bounds, TSItem* AStrings);
  explicit TCluster(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  // Each item has its help topic: the context + Sel (0 stays 0).
  uint16_t GetHelpCtx() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;

  // Item is enabled.
  virtual bool ButtonState(int32_t Item);
  virtual bool Mark(int32_t Item);
  // The state of Item (here Mark as 0 or 1).
  virtual uint8_t MultiMark(int32_t Item);
  virtual void Press(int32_t Item);
  virtual void MovedTo(int32_t Item);
  // EnableMask gains or loses AMask (radio buttons: the one item AMask).
  virtual void SetButtonState(uint32_t AMask, bool Enable);
  virtual void SetAll();
  virtual void InvertAll();

  int32_t Count() const { return Strings.Count; }
  // The column where shown item Item starts (0-based among the shown
  // items), its row, and the item under the local point P (-1: none).
  int32_t Column(int32_t Item);
  int32_t Row(int32_t Item) const { return Item % Height(); }
  int32_t FindSel(TPoint P);
  // The current item's text into the dialog's frame, or the dialog's own
  // text back when Leaving.
  void UpdateInfo(bool Leaving);

 protected:
  // Draws every row: Icon at each item's column, Marker[state] two columns
  // on, the text after it. The drop-down list draws its icons always and
  // its flat end marker EndShift columns further left.
  void DrawMultiBox(std::string_view Icon, std::string_view Marker, bool ForceIcons = false, int32_t EndShift = 0);
  // The selectability from the items' states: a cluster of at most 32
  // items is selectable when one of them is enabled.
  void FollowButtonStates();
  void RedrawUnlessComparing();
  // The item whose hot letter the key is; true when the event was used.
  bool HotLetter(TEvent& E);
  void Changed();

 private:
  int32_t Height() const { return Size.Y > 0 ? Size.Y : 1; }
  // The text of item Item (any index), "" outside.
  std::string_view Text(int32_t Item);
  // The item a cursor key reaches from Sel; -1 for none.
  int32_t KeyTarget(uint32_t Code);
  int32_t StepRight(int32_t From);
  int32_t StepLeft(int32_t From);
  bool HandleMouse(TEvent& E);
  // The keys of a focused cluster: true when Code was one.
  bool FocusedKey(uint32_t Code);
  bool HandleKey(TEvent& E);
};

class TRadioButtons : public TCluster {
 public:
  static constexpr int32_t TypeNumber = 14;
  using TCluster::TCluster;

  void Draw() override;
  bool Mark(int32_t Item) override;
  void Press(int32_t Item) override;
  // The value follows the current item.
  void MovedTo(int32_t Item) override;
  // The current item follows the value.
  void SetData(const void* Rec) override;
  // AMask is an item index.
  void SetButtonState(uint32_t AMask, bool Enable) override;
};

class TCheckBoxes : public TCluster {
 public:
  static constexpr int32_t TypeNumber = 15;
  using TCluster::TCluster;

  void Draw() override;
  bool Mark(int32_t Item) override;
  // An enabled item's bit toggles.
  void Press(int32_t Item) override;
  // Every bit set when none is, else every bit cleared.
  void SetAll() override;
  void InvertAll() override;
};

class TMultiCheckBoxes : public TCluster {
 public:
  static constexpr int32_t TypeNumber = 27;

  uint8_t SelRange = 0;  // the number of states
  // Low byte: the mask of one item's state; second byte: bits per item.
  uint32_t Flags = 0;
  PString States = nullptr;  // the marker of each state, state 0 first

  TMultiCheckBoxes(const TRect& Bounds, TSItem* AStrings, uint8_t ASelRange, uint32_t AFlags,
                   std::string_view AStates);
  explicit TMultiCheckBoxes(LoadTag Tag) : TCluster(Tag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  uint8_t MultiMark(int32_t Item) override;
  // The state steps down, from 0 to the last.
  void Press(int32_t Item) override;

 private:
  // The first bit of Item's state; -1 beyond the value's 32 bits.
  int32_t Shift(int32_t Item) const;
};

}  // namespace qor

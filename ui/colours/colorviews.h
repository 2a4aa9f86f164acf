// The views of the colour dialog: the groups of colour items and their
// lists, the two colour grids (foreground, background), the monochrome
// attributes, and the display of the attribute being edited. They talk
// through broadcasts to their owner (the numbers below): a list names the
// palette entry to edit, the display tells the selectors its attribute,
// the selectors change its nibbles.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/controls/clusters.h"
#include "ui/lists/listviewer.h"
#include "ui/views/views.h"

namespace qor {

class TScrollBar;
struct TSItem;

// Broadcasts among the colour dialog's views.
enum : uint32_t {
  cmColorForegroundChanged = 71,  // info: the new foreground (0-15)
  cmColorBackgroundChanged = 72,  // info: the new background (0-15)
  cmColorSet = 73,                // info: the attribute now edited
  cmNewColorItem = 74,            // info: the group now focused
  cmNewColorIndex = 75,           // info: the palette index now edited
  cmSaveColorIndex = 76,          // info: the item the group's list now focuses
  cmColorsRefresh = 77,           // the working palettes again from the application
};

// An item of a colour group: a palette index (1-253 the main palette, 257
// on the extended one) under a name.
struct TColorItem {
  PString Name = nullptr;
  int32_t Index = 0;
  TColorItem* Next = nullptr;
};

struct TColorGroup {
  PString Name = nullptr;
  int32_t Index = 0;  // the item focused last; not stored
  TColorItem* Items = nullptr;
  TColorGroup* Next = nullptr;
};

TColorItem* NewColorItem(std::string_view Name, int32_t Index, TColorItem* Next);
TColorGroup* NewColorGroup(std::string_view Name, TColorItem* Items, TColorGroup* Next);
void DisposeColorGroups(TColorGroup* Groups);
int32_t ColorItemCount(const TColorItem* Items);
// The stream form: a 32-bit group count, then per group its name and a
// 32-bit item count, per item its name and its 32-bit index. Counts beyond
// what the stream holds are a stream error (and nil).
void StoreColorGroups(TStream& S, const TColorGroup* Groups);
TColorGroup* LoadColorGroups(TStream& S);

// Which nibble a colour grid chooses.
enum : uint8_t { csBackground = 0, csForeground = 1 };

// Four rows of four colours, three cells each; the chosen one marked.
class TColorSelector : public TView {
 public:
  static constexpr int32_t TypeNumber = 21;
  uint8_t Color = 0;
  uint8_t SelType = csForeground;

  TColorSelector(const TRect& Bounds, uint8_t ASelType);
  explicit TColorSelector(LoadTag) : TView(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  void HandleEvent(TEvent& E) override;

 private:
  void Choose(uint8_t C);
};

// The monochrome attributes as radio buttons.
class TMonoSelector : public TRadioButtons {
 public:
  static constexpr int32_t TypeNumber = 22;
  // The stream number under which older files hold it too.
  static constexpr int32_t kOtherTypeNumber = 28;

  TMonoSelector(const TRect& Bounds, TSItem* AStrings);
  explicit TMonoSelector(LoadTag Tag) : TRadioButtons(Tag) {}

  void HandleEvent(TEvent& E) override;
  void Press(int32_t Item) override;
  void MovedTo(int32_t Item) override;

  // The attribute of item Item.
  static uint8_t AttrOf(int32_t Item);

 private:
  void NewColor();
};

// The attribute being edited, shown in itself with its index and value.
class TColorDisplay : public TView {
 public:
  static constexpr int32_t TypeNumber = 23;
  uint8_t* Color = nullptr;  // the byte edited; nil: none
  int32_t Index = 0;         // its palette index
  PString IndexText = nullptr;
  PString ValueText = nullptr;
  PString SampleText = nullptr;

  TColorDisplay(const TRect& Bounds, std::string_view AIndexText, std::string_view AValueText,
                std::string_view ASampleText);
  explicit TColorDisplay(LoadTag) : TView(kLoadTag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  void HandleEvent(TEvent& E) override;

  // Edits AColor (palette index AIndex): the selectors are told its value.
  void SetColor(uint8_t* AColor, int32_t AIndex);
};

// The colour groups, which it owns; focusing one tells the owner.
class TColorGroupList : public TListViewer {
 public:
  static constexpr int32_t TypeNumber = 24;
  TColorGroup* Groups = nullptr;

  TColorGroupList(const TRect& Bounds, TScrollBar* AScrollBar, TColorGroup* AGroups);
  explicit TColorGroupList(LoadTag Tag) : TListViewer(Tag) {}
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void FocusItem(int32_t Item) override;
  String GetText(int32_t Item, int32_t MaxLen) override;
  void HandleEvent(TEvent& E) override;

  TColorGroup* Group(int32_t Item) const;
  int32_t GroupCount() const;
};

// The items of the group focused in the group list.
class TColorItemList : public TListViewer {
 public:
  static constexpr int32_t TypeNumber = 25;
  TColorItem* Items = nullptr;  // the group's

  TColorItemList(const TRect& Bounds, TScrollBar* AScrollBar, TColorItem* AItems);
  explicit TColorItemList(LoadTag Tag) : TListViewer(Tag) {}
  // Without items until a group is focused.
  void Load(TStream& S) override;

  void FocusItem(int32_t Item) override;
  String GetText(int32_t Item, int32_t MaxLen) override;
  void HandleEvent(TEvent& E) override;
};

}  // namespace qor

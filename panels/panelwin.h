// The two-panel window: the desktop window that holds the left and the
// right side with the divider between them. Each side shows its file
// panel (with the panel's companions) or another panel kind that its
// subsystem makes (information, tree, quick view, descriptions). The window
// routes the keys and commands that concern both sides, switches the
// kinds, swaps, hides and stacks the sides and moves the divider.
#pragma once

#include <cstdint>

#include "ui/windows/framemenu.h"

namespace qor {

class TFilePanel;
class TPanelDivider;

// The kinds a side shows.
enum : int32_t {
  kSideInfo = 1,
  kSideFiles = 2,
  kSideTree = 3,
  kSideQuickView = 4,
  kSideDescriptions = 5,
};

class TPanelWindow : public TFrameMenuWindow {
 public:
  static constexpr int32_t TypeNumber = 3340;
  uint8_t WindowOk = 0;
  TView* LeftView = nullptr;
  TView* RightView = nullptr;
  uint8_t RightDriveNo = 0;
  uint8_t LeftDriveNo = 0;
  TPanelDivider* Divider = nullptr;
  TFilePanel* LeftFilePanel = nullptr;
  TFilePanel* RightFilePanel = nullptr;
  TView* DescPanel = nullptr;
  TView* InfoPanel = nullptr;
  TView* LeftHeader = nullptr;
  TView* RightHeader = nullptr;
  TView* TreePanel = nullptr;
  TView* QuickView = nullptr;
  TRect SavedBounds;
  int32_t LeftKind = kSideFiles;
  int32_t RightKind = kSideFiles;
  uint8_t Stacked = 0;
  uint8_t HalfHeight = 0;
  TRect LeftSaved;
  TRect RightSaved;

  // DriveNo 1 is A:, 0 (or a letter the drive map rejects) the current drive.
  TPanelWindow(const TRect& Bounds, std::string_view ATitle, uint8_t DriveNo);
  explicit TPanelWindow(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  void SetState(uint32_t AState, bool Enable) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  bool Valid(uint32_t Command) override;
  void Zoom() override;

  // Shows Kind on the passive side, or gives that side its file panel
  // back when it shows Kind already. A kind nobody makes leaves the side.
  void SetPanelKind(int32_t Kind);
  void ToggleLeft();
  void ToggleRight();
  // The two halves of Bounds (window-relative) when the sides are stacked.
  void SplitStacked(const TRect& Bounds, TRect& Top, TRect& Bottom) const;

  // The side views that are visible.
  bool LeftVisible() const;
  bool RightVisible() const;
  // The side that is selected (the active one) and the other.
  bool LeftSelected() const;
  TFilePanel* ActiveFilePanel() const;
  TFilePanel* PassiveFilePanel() const;
  // A side is maximised (command 211) while the divider keeps a saved pair.
  bool SideMaximised() const;

 private:
  void BuildSides();
  void BuildSide(const TRect& B, TFilePanel*& Panel, TView*& HeaderView);
  void Relayout();
  void Toggle(bool Left);
  void Maximise();
  void ToggleStacked();
  void ToggleHalfHeight();
  void Swap();
  void ShowOnly(bool Left);
  void ToBoth(TEvent& Event, bool Copy);
  void SetWindowCommands(bool Enable);
  void ShowKindAgain(bool Left, int32_t Kind);
  TView*& KindView(int32_t Kind);
};

// Confirms the debug command's exception (Yes ends through the crash
// report).
void AskGenerateException();

// The panel window of the desktop, nil when there is none.
TPanelWindow* FindPanelWindow();

}  // namespace qor

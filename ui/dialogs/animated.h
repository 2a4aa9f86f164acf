// Animated and paged dialogs. An animated dialog zooms itself in from its
// centre when it is first drawn and out again when it is hidden or closed
// (Interface Setup ExtExplodeValue), with StepDelay milliseconds a step. A
// paged dialog is an animated dialog whose controls lie on pages (groups
// of their own), one page shown at a time: its controls are spliced into
// the dialog while it shows. Ctrl+Left and Ctrl+Right, a selector control
// and the page commands change the page; the frame's information text
// says which it is ("2 / 3").
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/dialogs/dialogs.h"

namespace qor {

class TCollection;

class TAnimatedDialog : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 28013;
  uint8_t AnimateShow = 0;     // zoom in at the next drawing
  uint8_t ZoomOutPending = 0;  // zoom out when hidden or closed
  uint8_t ZoomPhase = 0;       // 0 still, 1 zooming in, 0xFF zooming out
  uint8_t StepDelay = 15;      // ms a step

  TAnimatedDialog(const TRect& Bounds, std::string_view ATitle);
  explicit TAnimatedDialog(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  void SetState(uint32_t AState, bool Enable) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  void Close() override;

 protected:
  void ZoomIn();
  void ZoomOut();

 private:
  // The 4 x 2 rectangle the zoom starts from and ends at (inside R).
  TRect ZoomCentre(const TRect& R) const;
  // Body runs with ZoomPhase := AsPhase and the dialog unbuffered, so each
  // step changes only the frame's size.
  template <class F>
  void Animating(uint8_t AsPhase, F&& Body);
  void Step(TRect& S);
  void AnimatedDraw();
};

class TPagedDialog : public TAnimatedDialog {
 public:
  static constexpr int32_t TypeNumber = 7379;
  TGroup* ActivePage = nullptr;  // the page shown (or to be shown); nil: none
  TCollection* Pages = nullptr;  // the page groups; owned
  int32_t FirstPageCommand = 0;  // FirstPageCommand + I selects page I
  uint8_t SettingData = 0;
  uint8_t ComparingPages = 0;
  TView* Selector = nullptr;  // the control that chooses the page, or nil
  TView* SavedLast = nullptr;  // the attached page's last view; nil while none is attached
  int32_t CurrentPage = 0;

  TPagedDialog(const TRect& Bounds, std::string_view ATitle);
  explicit TPagedDialog(LoadTag);
  void Done(bool Free) override;
  // The stored pages must be groups.
  void Load(TStream& S) override;
  // Storing a shown dialog leaves it as it was.
  void Store(TStream& S) override;

  // The pages not shown follow the dialog's size as the shown one does
  // (each control by its grow mode); while zooming only the frame does.
  void ChangeBounds(const TRect& Bounds) override;
  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  uint16_t GetHelpCtx() override;
  void HandleEvent(TEvent& E) override;
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;
  bool DataChanged() override;
  bool IsPagedDialog() override { return true; }

  // Page group I (0 .. the count of Pages - 1); nil outside.
  TGroup* Page(int32_t I) const;
  int32_t PageCount() const;
  // A new empty page over the dialog's extent, after the others.
  TGroup* NewPage();
  void SelectPage(int32_t I);
  // The active page's controls into the dialog, in front of its own, and
  // back into the page group.
  void AttachPage();
  void DetachPage();

 private:
  // Keep: the controls keep their states (comparing, restoring, storing).
  void AttachPage(bool Keep);
  TView* SavedFirst_ = nullptr;
};

// The animated and paged dialogs animate themselves (UiSeams.Dialogs).
bool ZoomsItself(const TView* View);

}  // namespace qor

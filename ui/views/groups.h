// Groups: views that own other views. A group keeps its subviews in a
// ring in Z-order (the first is the frontmost), passes events to them in
// three phases, draws them (through a cell buffer of its own when it is
// buffered), tracks the current one, runs a view modally and stores and
// loads its subviews as a unit.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "ui/views/views.h"

namespace qor {

// SetCurrent modes.
enum TSelectMode : uint8_t { NormalSelect = 0, EnterSelect = 1, LeaveSelect = 2 };

// Event phases.
enum : int32_t { phFocused = 0, phPreProcess = 1, phPostProcess = 2 };

class TGroup : public TView {
 public:
  static constexpr int32_t TypeNumber = 6;
  TView* Last = nullptr;
  TView* Current = nullptr;
  int32_t Phase = phFocused;
  TDrawCell* Buffer = nullptr;
  TRect Clip;
  uint32_t EndState = 0;
  uint8_t LockFlag = 0;

  explicit TGroup(const TRect& Bounds);
  explicit TGroup(LoadTag);

  // Hides the group and its subviews, destroys the subviews, frees the
  // buffer.
  void Done(bool Free) override;
  // The first step of Done: the group and its subviews hidden, none
  // current, every subview still there.
  void LeaveSubViews();
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Awaken() override;
  void ChangeBounds(const TRect& Bounds) override;
  uint32_t DataSize() override;
  void Draw() override;
  void EndModal(uint32_t Command) override;
  uint32_t Execute() override;
  void GetData(void* Rec) override;
  uint16_t GetHelpCtx() override;
  void HandleEvent(TEvent& Event) override;
  void SetData(const void* Rec) override;
  void SetState(uint32_t AState, bool Enable) override;
  bool Valid(uint32_t Command) override;
  int32_t GetKind() override;
  void RefreshData() override;
  void BeforeInsert(TView* View) override;
  void AfterInsert(TView* View) override;
  void BeforeDelete(TView* View) override;
  void AfterDelete(TView* View) override;
  int32_t GetHintRef(int32_t* Data) override;
  void ResetCursor() override;
  bool DataDiffers(const void* Data) override;
  // A group inside a dialog restores and compares with it.
  bool IsRestoringData() override;
  bool IsComparingData() override;

  virtual void EventError(TEvent& Event);
  virtual void Insert(TView* View);
  virtual void Redraw();

  void InsertBefore(TView* View, TView* Target);
  void Delete(TView* View);
  TView* First() const;
  // 1-based, in ring order from the first; nil outside.
  TView* At(int32_t Index) const;
  // 1-based among the subviews that are stored; -1 when not there.
  int32_t IndexOf(TView* View) const;
  // View is a subview, stored or not.
  bool ContainsView(TView* View) const;
  template <class F>
  TView* FirstThat(F&& Test) const;
  template <class F>
  void ForEach(F&& Action);
  TView* FirstMatch(uint32_t AState, uint32_t AOptions) const;
  TView* FindViewOfType(const std::type_info& Type) const;
  void ActivateCurrentOfType(const std::type_info& Type);

  void SetCurrent(TView* View, TSelectMode Mode);
  void ResetCurrent();
  void SelectNext(bool Forwards);
  void FocusNext(bool Forwards);
  TView* NextSelectable(bool Forwards) const;

  void Lock();
  void Unlock();
  void DrawSubViews(TView* From, TView* Upto);
  void GetBuffer();
  void FreeBuffer();
  // Every view inside drawn again from its state: the buffered groups
  // among them drop their cells first, so that a changed palette shows on
  // all of them at once.
  void RedrawAll();
  // The application draws straight into the screen buffer: it becomes the
  // group's buffer (not owned), at the screen's size.
  void UseScreenBuffer();
  // The cells that writes to the subviews reach, and their columns and
  // rows; nil without a buffer.
  TDrawCell* CellBuffer(TPoint& Dims);

  uint32_t ExecView(TView* View);

  // The subview at a 4-byte index of S (as PutSubViewPtr wrote it); nil
  // for indexes below 1, unknown ones or a stream in error. While and
  // after the group was loaded, indexes count the positions of the stream.
  TView* GetSubViewPtr(TStream& S);
  void PutSubViewPtr(TStream& S, TView* View);

 private:
  friend class TView;
  void InsertView(TView* View, TView* Target);
  void RemoveView(TView* View);
  bool HandleByView(TView* View, TEvent& Event);
  bool SelectByDirection(uint32_t KeyCode);

  bool OwnBuffer_ = false;
  bool OnScreen_ = false;
  TPoint BufSize_;
  // The subviews by their position in the stream the group was loaded
  // from (nil where the stream held none); emptied when a subview leaves.
  std::vector<TView*> Loaded_;
};

// Whether the group's data differs from Data, a record in the GetData
// layout; list boxes, parameter texts and extended input lines do not
// count.
bool GroupDataChanged(TGroup* Group, const void* Data);

template <class F>
TView* TGroup::FirstThat(F&& Test) const {
  if (!Last) return nullptr;
  TView* p = Last->Next;
  while (true) {
    TView* next = p->Next;
    const bool last = p == Last;
    if (Test(p)) return p;
    if (last) return nullptr;
    p = next;
  }
}

// The subviews from the back to the front: the order of the data record
// (and of a dialog's layout).
std::vector<TView*> BackToFront(const TGroup& G);

template <class F>
void TGroup::ForEach(F&& Action) {
  if (!Last) return;
  // The ring may change under the action: the walk stops at the view that
  // was last when it started.
  TView* const stop = Last;
  TView* p = Last->Next;
  while (true) {
    TView* next = p->Next;
    Action(p);
    if (p == stop) break;
    p = next;
  }
}

}  // namespace qor

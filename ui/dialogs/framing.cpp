/*
 * Gives each control that asks for it a frame view, inserted into the group ahead of the control
 * itself.
 */
#include "ui/dialogs/framing.h"

#include "core/streams.h"
#include "ui/controls/framed.h"

namespace qor {

void InsertControlFrame(TGroup* Group, TView* View) {
  // The qualified call bypasses the overriding Insert methods.
  if (View && (View->Options & ofFramedControl)) Group->TGroup::Insert(new TControlFrame(View->GetBounds()));
}

void TFramingDialog::Insert(TView* View) {
  InsertControlFrame(this, View);
  TDialog::Insert(View);
}

// InitParts waits for this body, since a virtual call inside TDialog's constructor would not reach
// this InitFrame.
TFixedDialog::TFixedDialog(const TRect& Bounds, std::string_view ATitle) : TDialog(Bounds, ATitle, DeferParts{}) {
  InitParts();
}

void TFixedDialog::Load(TStream& S) {
  TDialog::Load(S);
  S.Read(Extra, sizeof Extra);
}

void TFixedDialog::Store(TStream& S) {
  TDialog::Store(S);
  S.Write(Extra, sizeof Extra);
}

void TFixedDialog::Insert(TView* View) {
  InsertControlFrame(this, View);
  TDialog::Insert(View);
}

void TFixedDialog::SizeLimits(TPoint& Min, TPoint& Max) { Min = Max = Size; }

void TFixedDialog::InitFrame() {
  if (!PStrView(Title).empty()) TWindow::InitFrame();
}

}  // namespace qor

/*
 * Supplies the object root's default teardown and empty streaming hooks, plus rectangle arithmetic
 * in which Grow and Intersect finish through CheckEmpty.
 */
#include "core/objects.h"

#include <algorithm>
#include <typeinfo>

namespace qor {

void TBaseObject::Done(bool Free) {
  if (Free) delete this;
}

void TBaseObject::AfterLoad(bool /*FromResource*/) {}
void TBaseObject::Load(TStream& /*S*/) {}
void TBaseObject::Store(TStream& /*S*/) {}

void FreeObject(TBaseObject* P) {
  if (P) P->Done(true);
}

bool SameType(const TBaseObject& A, const TBaseObject& B) { return A.TypeLink() == B.TypeLink(); }

void TRect::CheckEmpty() {
  // An empty result loses its position: (0,0,5,5) intersected with (5,0,9,5) leaves X from 5 to 5,
  // so all four coordinates become 0.
  if (!(A.X < B.X && A.Y < B.Y)) Clear();
}

void TRect::Grow(int32_t DX, int32_t DY) {
  // Negative amounts shrink; DX = -3 takes a width of 5 to -1, which CheckEmpty then clears.
  A.X -= DX, A.Y -= DY;
  B.X += DX, B.Y += DY;
  CheckEmpty();
}

void TRect::Union(const TRect& R) {
  A.X = std::min(A.X, R.A.X), A.Y = std::min(A.Y, R.A.Y);
  B.X = std::max(B.X, R.B.X), B.Y = std::max(B.Y, R.B.Y);
}

void TRect::Intersect(const TRect& R) {
  A.X = std::max(A.X, R.A.X), A.Y = std::max(A.Y, R.A.Y);
  B.X = std::min(B.X, R.B.X), B.Y = std::min(B.Y, R.B.Y);
  CheckEmpty();
}

}  // namespace qor

// The root of all object types, and the screen geometry records.
//
// Construction: an Init constructor is a C++ constructor; every data
// member has a default member initialiser, so a new object starts
// zero-filled. Stream loading is two-phase: the registry constructs the
// object with its LoadTag constructor (fields zero, nothing else done) and
// then calls the virtual Load, so that loading reaches the operations of the
// final type.
//
// Teardown: Done(Free) is the destructor of the program's object model. It
// runs while the object is still of its final type, so it reaches derived
// virtual operations (a collection frees its items through its own
// FreeItem). Overrides release what the object owns and end with their
// parent's Done(Free); the root deletes the object when Free is true. Never
// delete a TBaseObject directly: use FreeObject, FreeAndClear or Owned<T>.
// An object embedded in another or living on the stack is finished with
// Done(false).
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>

namespace qor {

class TStream;

struct LoadTag {
  explicit LoadTag() = default;
};
inline constexpr LoadTag kLoadTag{};

class TBaseObject {
 public:
  TBaseObject() = default;
  explicit TBaseObject(LoadTag) {}
  TBaseObject(const TBaseObject&) = delete;
  TBaseObject& operator=(const TBaseObject&) = delete;
  virtual ~TBaseObject() = default;

  virtual void Done(bool Free);
  // The object's type as the registry and the exact-type checks see it
  // (the C++ type, except that a Local<T> counts as a T).
  virtual const std::type_info& TypeLink() const { return typeid(*this); }
  // Runs after a stream has read the object; FromResource is true when it
  // came from the dialogs file.
  virtual void AfterLoad(bool FromResource);
  // Reads the fields of a blank (LoadTag-constructed) object; overrides
  // call their parent's Load first.
  virtual void Load(TStream& S);
  // Writes what Load reads; overrides call their parent's Store first.
  virtual void Store(TStream& S);
};

// P->Done(true) unless P is nullptr.
void FreeObject(TBaseObject* P);

// P->Done(true) unless P is nullptr; then P := nullptr.
template <class T>
void FreeAndClear(T*& P) {
  if (P) {
    T* q = P;
    P = nullptr;
    q->Done(true);
  }
}

struct DoneDeleter {
  void operator()(TBaseObject* P) const { FreeObject(P); }
};
// An owning pointer whose release runs Done(true).
template <class T>
using Owned = std::unique_ptr<T, DoneDeleter>;

// An object on the stack or inside another whose scope end runs
// Done(false), so its teardown reaches its own virtual operations.
template <class T>
class Local final : public T {
 public:
  using T::T;
  ~Local() override { this->Done(false); }
  const std::type_info& TypeLink() const override { return typeid(T); }
};

// True when A and B are of exactly the same type.
bool SameType(const TBaseObject& A, const TBaseObject& B);
template <class T>
bool IsExactly(const TBaseObject* P) {
  return P && P->TypeLink() == typeid(T);
}

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;

  void Assign(int32_t AX, int32_t AY) { X = AX, Y = AY; }
  void Clear() { X = 0, Y = 0; }
  void Move(int32_t DX, int32_t DY) { X += DX, Y += DY; }
  bool Equals(const TPoint& P) const { return X == P.X && Y == P.Y; }
  bool EqualsXY(int32_t AX, int32_t AY) const { return X == AX && Y == AY; }
  // The receiver lies after P in row-major order.
  bool Greater(const TPoint& P) const { return P.Y < Y || (P.Y == Y && P.X < X); }
  bool GreaterEqual(const TPoint& P) const { return P.Y < Y || (P.Y == Y && P.X <= X); }

  friend bool operator==(const TPoint&, const TPoint&) = default;
  friend TPoint operator+(TPoint A, TPoint B) { return {A.X + B.X, A.Y + B.Y}; }
  friend TPoint operator-(TPoint A, TPoint B) { return {A.X - B.X, A.Y - B.Y}; }
};
static_assert(sizeof(TPoint) == 8);

inline void SwapPoints(TPoint& P1, TPoint& P2) { std::swap(P1, P2); }

// A is the top-left corner. Containment, emptiness and intersection treat B
// as exclusive; the span operations count inclusively.
struct TRect {
  TPoint A;
  TPoint B;

  TRect() = default;
  TRect(int32_t XA, int32_t YA, int32_t XB, int32_t YB) : A{XA, YA}, B{XB, YB} {}
  TRect(TPoint AA, TPoint AB) : A(AA), B(AB) {}

  void Assign(int32_t XA, int32_t YA, int32_t XB, int32_t YB) {
    A = {XA, YA};
    B = {XB, YB};
  }
  void Copy(const TRect& R) { *this = R; }
  void Clear() { A.Clear(), B.Clear(); }
  void Move(int32_t DX, int32_t DY) { A.Move(DX, DY), B.Move(DX, DY); }
  void Grow(int32_t DX, int32_t DY);
  void Union(const TRect& R);
  void Intersect(const TRect& R);
  void CheckEmpty();
  bool Empty() const { return A.X >= B.X || A.Y >= B.Y; }
  bool Equals(const TRect& R) const { return A == R.A && B == R.B; }
  bool Contains(const TPoint& P) const { return A.X <= P.X && P.X < B.X && A.Y <= P.Y && P.Y < B.Y; }
  bool ContainsRect(const TRect& R) const { return Contains(R.A) && Contains(R.B - TPoint{1, 1}); }
  int32_t SpanX() const { return B.X - A.X + 1; }
  int32_t SpanY() const { return B.Y - A.Y + 1; }
  void GetSpan(TPoint& P) const { P = {SpanX(), SpanY()}; }
  void SetSpan(const TPoint& P) {
    B.X = A.X + P.X - 1;
    B.Y = A.Y + P.Y - 1;
  }

  friend bool operator==(const TRect&, const TRect&) = default;
};
static_assert(sizeof(TRect) == 16);

}  // namespace qor

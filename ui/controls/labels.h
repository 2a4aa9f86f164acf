// Parameter texts and labels. A parameter text is a static text formatted
// (FormatStr) with parameters it reads from the dialog's record; a label
// is a one-line static text tied to another control, which it highlights
// while that control has the focus and focuses on a click or its hot key.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/strtypes.h"
#include "ui/controls/statictext.h"

namespace qor {

// One parameter of a parameter text in a dialog record: 8 bytes that hold
// what its conversion in the text reads: %s a pointer to a short string
// (nil: empty), %q and %f a pointer to a 64-bit size, every other one the
// number (%d its low 32 bits, signed).
#pragma pack(push, 1)
struct ParamSlot {
  uint64_t Bits = 0;

  static ParamSlot Number(int64_t N) {
    ParamSlot s;
    s.Bits = static_cast<uint64_t>(N);
    return s;
  }
  template <class T>
  static ParamSlot Pointer(const T* P) {
    ParamSlot s;
    std::memcpy(&s.Bits, &P, sizeof P);
    return s;
  }
  static ParamSlot Text(const String* S) { return Pointer(S); }
  static ParamSlot Size(const int64_t* V) { return Pointer(V); }
};
#pragma pack(pop)
static_assert(sizeof(ParamSlot) == 8 && sizeof(void*) <= 8);

class TParamText : public TStaticText {
 public:
  static constexpr int32_t TypeNumber = 20;
  // The parameters a stored text may have: no more than a text of 255
  // characters can convert.
  static constexpr int32_t kMaxParams = 128;
  int32_t ParamCount = 0;
  const ParamSlot* ParamList = nullptr;  // the caller's, not owned

  TParamText(const TRect& Bounds, std::string_view AText, int32_t AParamCount);
  explicit TParamText(LoadTag) : TStaticText(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  uint32_t DataSize() override;
  // The parameters stay where the record is: ParamList := Rec.
  void SetData(const void* Rec) override;
  // Its parameters are the caller's, never a change of the dialog's data.
  bool DataDiffers(const void* Rec) override;
  String GetText() override;
};

class TLabel : public TStaticText {
 public:
  static constexpr int32_t TypeNumber = 18;
  TView* Link = nullptr;  // a sibling
  uint8_t Light = 0;

  TLabel(const TRect& Bounds, std::string_view AText, TView* ALink);
  explicit TLabel(LoadTag) : TStaticText(kLoadTag) {}
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;

 private:
  void FocusLink(TEvent& E);
};

}  // namespace qor

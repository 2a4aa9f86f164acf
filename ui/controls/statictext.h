// Static text: a view that draws its text word-wrapped over its rows. A
// CR (optionally followed by LF) ends a line; character 3 at the start of a
// line centres that line and the rows it wraps onto. Stream type 17.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TStaticText : public TView {
 public:
  static constexpr int32_t TypeNumber = 17;

  PString Text = nullptr;
  // Set by code that shows arbitrary bytes (not stored): a single NUL
  // shows as CR's glyph without breaking the line, a pair of NULs as one
  // NUL, and character 3 does not centre.
  uint8_t RawMode = 0;

  TStaticText(const TRect& Bounds, std::string_view AText);
  explicit TStaticText(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  TPalette GetPalette() override;

  // The text to draw.
  virtual String GetText();
  // A new text, drawn at once; an empty one is ignored.
  void SetText(std::string_view AText);
};

}  // namespace qor

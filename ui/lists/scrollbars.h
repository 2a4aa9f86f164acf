// Scroll bars: a value between Min and Max shown as a thumb on a track
// between two arrows, changed with the mouse, the wheel and the cursor
// keys. A bar tells its owner with broadcasts: 53 when the value changed,
// 54 when it was clicked. The light bar draws a proportional thumb; the
// file panel's bar draws as a piece of its window's frame.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

// Part codes of a position on a bar.
enum : int32_t {
  sbLeftArrow = 0,
  sbRightArrow = 1,
  sbPageLeft = 2,
  sbPageRight = 3,
  sbUpArrow = 4,
  sbDownArrow = 5,
  sbPageUp = 6,
  sbPageDown = 7,
  sbIndicator = 8,
  sbOutside = -1,
};

class TScrollBar : public TView {
 public:
  static constexpr int32_t TypeNumber = 3;
  int32_t Value = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t PgStep = 1;
  int32_t ArStep = 1;
  // The five glyphs in use (the two arrows, track, thumb, full track); not
  // stored, chosen from the orientation.
  const char* Chars = nullptr;

  explicit TScrollBar(const TRect& Bounds);
  explicit TScrollBar(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;

  // Broadcast 53 to the owner.
  virtual void ScrollDraw();
  // The step of a part: PgStep for the page parts, else ArStep; negative
  // towards the start.
  virtual int32_t ScrollStep(int32_t Part);

  void SetParams(int32_t AValue, int32_t AMin, int32_t AMax, int32_t APgStep, int32_t AArStep);
  void SetRange(int32_t AMin, int32_t AMax);
  void SetStep(int32_t APgStep, int32_t AArStep);
  void SetValue(int32_t AValue);

  bool Vertical() const { return Size.X == 1; }
  // The length along the bar, at least 2.
  int32_t GetSize() const;
  // The cell where the thumb starts (1 .. L - 2).
  virtual int32_t GetPos();
  // The cells the thumb covers.
  virtual int32_t ThumbLength();
  // The value whose thumb starts at cell Pos (the inverse of GetPos).
  virtual int32_t ValueAt(int32_t Pos);

 protected:
  // Draws the bar with its thumb at Pos.
  virtual void DrawPos(int32_t Pos);
  // Draws the cells: arrows in ArrowAttr, the track in TrackAttr (the
  // full-track glyph when Max = Min), then Length thumb cells from Pos.
  void DrawBar(int32_t Pos, int32_t Length, char Thumb, const char* Glyphs, uint8_t TrackAttr, uint8_t ArrowAttr);
  virtual const char* GlyphsFor(bool AVertical) const;
  void ChooseChars() { Chars = GlyphsFor(Vertical()); }

 private:
  int32_t PartAt(TPoint Local, const TRect& Area);
  void TrackThumb(TEvent& E, const TRect& Area);
};

// The bar with a proportional thumb drawn in the full-track glyph.
class TLightScrollBar : public TScrollBar {
 public:
  static constexpr int32_t TypeNumber = 7381;
  explicit TLightScrollBar(const TRect& Bounds);
  explicit TLightScrollBar(LoadTag);

  int32_t GetPos() override;
  int32_t ThumbLength() override;
  int32_t ValueAt(int32_t Pos) override;
  // The thumb's length by the range: 1 when Max is 0, L - Max - 2 while
  // Max is below L div 2, else L divided by the fourth root of Max,
  // rounded, less 1; at least 1.
  int32_t ThumbSize();

 protected:
  void DrawPos(int32_t Pos) override;
  const char* GlyphsFor(bool AVertical) const override;
};

// The file panel's bar: without Interface Setup Options bit 0x1000 it draws
// as a line of its window's frame and lets no mouse press through; the
// keys the panels leave to others it leaves alone
// (UiSeams.Panels.ScrollBarLeaves).
class TPanelScrollBar : public TLightScrollBar {
 public:
  static constexpr int32_t TypeNumber = 3354;
  using TLightScrollBar::TLightScrollBar;

  // The panels' key filter first (what it leaves stays unhandled), then
  // the mouse filter: a mouse press reaches the light bar only with
  // Options bit 0x1000; everything else always does.
  void HandleEvent(TEvent& E) override;

 protected:
  void DrawPos(int32_t Pos) override;
};

}  // namespace qor

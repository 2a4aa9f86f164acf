// The desktop: the group of all windows between the menu bar and the
// status line, with a background behind them that shows a pattern (or the
// user's saved screen while the user screen is in use). It tiles and
// cascades the windows, closes them all, cycles through them (by kind when
// the configuration asks: the two-panel windows and the others) and keeps
// the last two-panel window from being closed. The windows it treats
// specially (the two-panel windows, the user-screen window) are recognised
// through the seams of the panels and the shell (ui/screen/seams.h).
#pragma once

#include <cstdint>

#include "ui/views/groups.h"

namespace qor {

// The light shade both backgrounds are drawn with.
inline constexpr char kBackgroundPattern = '\xB0';

class TBackground : public TView {
 public:
  static constexpr int32_t TypeNumber = 30;
  char Pattern = 0;

  TBackground(const TRect& Bounds, char APattern);
  explicit TBackground(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The pattern in the colour of its palette's first entry; or, while the
  // user screen is in use (a user-screen window exists or the application
  // shows it), the user's saved screen, when it has something on it, over
  // the pattern in black on black.
  void Draw() override;
  TPalette GetPalette() override;
};

class TDesktop : public TGroup {
 public:
  static constexpr int32_t TypeNumber = 31;
  TBackground* Background = nullptr;  // a subview, nil when none
  uint8_t ColumnsFirst = 0;           // the tiling shape

  explicit TDesktop(const TRect& Bounds);
  explicit TDesktop(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void HandleEvent(TEvent& E) override;

  virtual void InitBackground();
  // Called when the windows do not fit; nothing here.
  virtual void TileError();

  // Offers every subview the close command, when Valid(cmClose) allows.
  void CloseAll();
  // The tileable views (option ofTileable, visible) inside R.
  void Cascade(const TRect& R);
  void Tile(const TRect& R);

 private:
  enum class Kind { kAny, kPanel, kOther };
  void StepWindow(bool Forward);
  void Cycle(bool Forward, Kind Wanted);
};

}  // namespace qor

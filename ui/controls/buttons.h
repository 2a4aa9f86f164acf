// Buttons: the push buttons of dialogs, a titled block with a shadow that
// issues its command (or a broadcast, or a key) when pressed by the mouse,
// its hot key, Space or Enter. One button may be the default, pressed by
// Enter anywhere in the dialog (broadcast 14); the default role moves to
// whichever button has the focus. A button greys out while its command is
// disabled.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

// Flags of buttons.
enum : uint8_t {
  bfDefault = 0x01,    // may be the default button
  bfLeftJust = 0x02,   // the title is left-aligned
  bfBroadcast = 0x04,  // a press broadcasts Command to the owner
  bfGrabFocus = 0x08,  // a click also focuses the button
  bfKey = 0x10,        // a press puts the key Command; never disabled
};

// Broadcasts of buttons to their owner (info: the button).
enum : uint32_t {
  cmGrabDefault = 61,     // a button without bfDefault took the default role
  cmReleaseDefault = 62,  // and gave it back
};

class TButton : public TView {
 public:
  static constexpr int32_t TypeNumber = 12;
  PString Title = nullptr;
  uint32_t Command = 0;
  uint8_t Flags = 0;
  uint8_t AmDefault = 0;
  uint8_t HideMarkers = 0;  // set by descendants; not stored

  TButton(const TRect& Bounds, std::string_view ATitle, uint32_t ACommand, uint8_t AFlags);
  explicit TButton(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;

  // Issues the button's command, broadcast or key.
  virtual void Press();

  void DrawState(bool Down);
  void MakeDefault(bool Enable);

 private:
  // Disabled while the command is (a key button never is).
  void FollowCommand();
};

}  // namespace qor

// Status boxes and break checks. A status box is the small framed box a
// long operation puts on the desktop while it works: a title on the top
// frame line, centred text lines the operation updates as it goes, a text
// on the bottom frame line and an optional Cancel button. The operation
// stays in its own loop and calls a break check between steps, which takes
// at most one pending event, lets the box (or the whole application) react
// to it and tells the operation whether the user asked to stop. The timed
// box looks only at a fixed interval; the plain box can show one of its
// lines highlighted.
//
// The visible check hands every other event to the application, so the
// user can work in other windows meanwhile: an operation that uses it runs
// under a TOperationGuard (ui/views/operations.h) that marks the windows
// whose objects it uses, which then refuse to close.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "core/timers.h"
#include "ui/views/groups.h"

namespace qor {

class TButton;
class TUnsortedStringCollection;

// Commands and broadcasts of status boxes.
enum : uint32_t {
  cmSelectStatusBox = 10102,  // broadcast: the box whose title is the string at info comes to the front
};
// The language text of the Cancel button.
inline constexpr int32_t kStatusCancelText = 162;

class TStatusBox : public TGroup {
 public:
  // Height - 1 lines (heap strings, nil for empty); rows 1 .. height - 5
  // show them with a Cancel button, 1 .. height - 3 without.
  TUnsortedStringCollection* Lines = nullptr;
  TButton* CancelButton = nullptr;
  uint8_t HasCancel = 0;
  String Title;
  String Footer;
  // Which edge a growing box moves first: 0 the right one, 1 the left.
  uint8_t WidenLeft = 0;

  // Centred in its owner, in front of it when selected, not selectable
  // itself, with a shadow.
  TStatusBox(const TRect& Bounds, bool AHasCancel);
  void Done(bool Free) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;
  // A status box keeps the program from quitting.
  bool Valid(uint32_t Command) override;

  // Line Index := Text (nothing outside the lines or for the same text). A
  // text too long for the box widens it, alternately more to the right and
  // more to the left, up to its owner's width (the text then loses its
  // middle); otherwise only its row is drawn.
  virtual void SetLine(int32_t Index, std::string_view Text);

 protected:
  // The rows of lines the box shows.
  int32_t ShownLines() const;
  // Row Index + 1 drawn with the line in Color.
  void DrawLine(int32_t Index, uint16_t Color);
  virtual uint16_t LineColor(int32_t Index) const;

 private:
  void MakeCancelButton();
};

// A status box whose checks look at events only every Interval ms.
class TTimedStatusBox : public TStatusBox {
 public:
  int32_t Interval = 0;
  TEventTimer Timer;
  uint8_t Cancelled = 0;

  TTimedStatusBox(const TRect& Bounds, bool AHasCancel, int32_t AInterval);
  // Leading control characters dropped, the text cut in the middle to the
  // owner's width - 8.
  void SetLine(int32_t Index, std::string_view Text) override;

  // The interval has passed (the timer then starts again).
  virtual bool TimerDue();
  // When due: the visible check (a selectable box) or the hidden one on
  // Cancelled; answers Cancelled.
  bool CheckCancel(const String* Prompt);
};

// A status box that shows line Current highlighted (-1: none).
class TPlainStatusBox : public TStatusBox {
 public:
  int32_t Current = -1;

  TPlainStatusBox(const TRect& Bounds, bool AHasCancel);
  void SetCurrent(int32_t Index) { Current = Index; }

 protected:
  uint16_t LineColor(int32_t Index) const override;
};

// The break checks: each does nothing without a View, takes at most one
// event and only ever sets Cancelled (a set UserAbort counts as a break).
// A break with a Prompt is first confirmed by a Yes/No question.
// One event from the application, idle work included: Esc or the view's
// Cancel is a break, anything else goes to the view.
void CheckBreakView(TView* View, uint8_t& Cancelled, const String* Prompt);
// The same, but only the view's Cancel is a break, quit is dropped and
// every other event goes to the application.
void CheckBreakVisible(TView* View, uint8_t& Cancelled, const String* Prompt);
// Without idle work: the oldest event the application put back, else one
// poll of the keyboard and mouse. Esc, Enter, Space, Alt+S or the view's
// Cancel is a break; anything else goes to the view.
void CheckBreakHidden(TView* View, uint8_t& Cancelled, const String* Prompt);

}  // namespace qor

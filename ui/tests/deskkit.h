// The fixture of the window tests: the stand-in application with a desktop
// on rows 1-23 of an 80 x 25 screen, the mouse on (its pointer left to the
// terminal, so no cell changes under it). The seams a test sets are put
// back by ResetFramework before the next one.
#pragma once

#include <string>

#include "platform/console.h"
#include "ui/screen/drivers.h"
#include "ui/tests/viewkit.h"
#include "ui/views/animation.h"
#include "ui/windows/desktop.h"
#include "ui/windows/framemenu.h"
#include "ui/windows/windows.h"

namespace qor::test {

class DeskTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    DriverSettings.MouseOptions |= 0x02;
    ReinitMouse();
    Desk = Put(new TDesktop(TRect(0, 1, 80, 24)));
    Framework.Desktop = Desk;
  }

  // A window on the desktop, in front.
  TWindow* Open(const TRect& R, std::string_view Title = "Title", int32_t Number = wnNoNumber) {
    auto* w = new TWindow(R, Title, Number);
    Desk->Insert(w);
    return w;
  }
  // Press and release of the left button at a screen cell.
  void Click(int64_t At, int X, int Y, uint16_t Button = os::kMouB1) {
    Con.Mouse(At, X, Y, Button);
    Con.Mouse(At + 10, X, Y, 0);
  }
  bool OnDesk(const TView* V) {
    return Desk->FirstThat([&](TView* P) { return P == V; }) != nullptr;
  }

  TDesktop* Desk = nullptr;
};

}  // namespace qor::test

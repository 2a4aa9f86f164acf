// Test views: the minimal application (ui/tests/testapp.h) on the scripted
// console, and a probe view that fills itself with one character and
// writes down the events it gets. The probes' colour numbers are
// attributes: the application's identity palette maps every entry to
// itself.
#pragma once

#include <string>
#include <vector>

#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/tests/testapp.h"
#include "ui/tests/uitest.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"

namespace qor::test {

struct Logged {
  std::string Who;
  uint32_t What;
  int32_t Phase;
};

class Probe : public TView {
 public:
  Probe(const TRect& R, char C, uint8_t Attr = 0x1F, std::vector<Logged>* Log = nullptr, std::string Name = {})
      : TView(R), Ch(C), Log_(Log), Name_(std::move(Name)) {
    Pal.assign(1, static_cast<char>(Attr));
  }
  explicit Probe(LoadTag) : TView(kLoadTag) {}

  void Draw() override {
    TDrawBuffer b(Size.X);
    MoveChar(b.Data(), static_cast<uint8_t>(Ch), static_cast<uint8_t>(GetColor(DrawColor)), Size.X);
    WriteLine(0, 0, Size.X, Size.Y, b.Data());
  }
  TPalette GetPalette() override { return std::string_view(Pal); }
  void HandleEvent(TEvent& E) override {
    TView::HandleEvent(E);
    if (E.What == evNothing) return;
    if (Log_) Log_->push_back({Name_, E.What, Owner ? Owner->Phase : -1});
    if (Clears) ClearEvent(E);
  }

  char Ch = ' ';
  uint16_t DrawColor = 1;
  bool Clears = false;
  std::string Pal;

 private:
  std::vector<Logged>* Log_ = nullptr;
  std::string Name_;
};

// The fixture with the stand-in application on the screen.
class ViewTest : public UiTest {
 protected:
  explicit ViewTest(int Cols = 80, int Rows = 25) : UiTest(Cols, Rows) {}
  void SetUp() override {
    UiTest::SetUp();
    App = new TestApp;
  }
  void TearDown() override {
    FreeObject(App);
    UiTest::TearDown();
  }
  // Inserts V in front and answers it.
  template <class V>
  V* Put(V* View) {
    App->Insert(View);
    return View;
  }
  // The application handles events until the script and the put events
  // are used up.
  void RunApp() {
    while (!App->QueueEmpty() || !Con.ScriptDone()) {
      TEvent e;
      App->GetEvent(e);
      if (e.What != evNothing) App->HandleEvent(e);
    }
  }

  TestApp* App = nullptr;
};

}  // namespace qor::test

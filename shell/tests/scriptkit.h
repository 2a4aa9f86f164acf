// The application's tests that drive a modal run with a script: keys and
// checks 20 ms apart on the virtual clock, the checks run in the idle work
// of the run (inside a dialog or a box that the call under test opens).
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/keycodes.h"
#include "shell/tests/appkit.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor::test {

class ScriptedAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Watch([this] {
      while (!Due.empty() && Con.Now() >= Due.front().first) {
        const auto f = std::move(Due.front().second);
        Due.pop_front();
        f();
      }
    });
  }
  // F runs after the input so far, before the next.
  void Then(std::function<void()> F) { Due.emplace_back(Step(), std::move(F)); }
  void Press(os::PcKey K, uint8_t Mods = 0) { Con.Key(Step(), K, Mods); }
  void TypeText(std::string_view Text) {
    for (char c : Text) {
      bool shifted = false;
      const os::PcKey k = os::KeyOfChar(static_cast<uint8_t>(c), shifted);
      Press(k, shifted ? os::kModShift : 0);
    }
  }
  int64_t Step() { return T_ = std::max(T_, Con.Now()) + 20; }
  // The first view of type T in the modal view that runs now; nil when none.
  template <class T>
  static T* InModal() {
    auto* modal = dynamic_cast<TGroup*>(Framework.TopView);
    return modal ? static_cast<T*>(modal->FirstThat([](TView* V) { return dynamic_cast<T*>(V) != nullptr; }))
                 : nullptr;
  }

  // The checks not yet run: none is left once the script ran through.
  std::deque<std::pair<int64_t, std::function<void()>>> Due;

 private:
  int64_t T_ = 0;
};

}  // namespace qor::test

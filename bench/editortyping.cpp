// Typing into the editor: 2,000 characters, one key event at a time, each
// dispatched (with its undo step) and the view drawn on the headless
// console of 80 x 25, into the middle of a text of 1 MB.
//
// BM_TypeIntoText/<case>: case 0 a text of 80-column lines, case 1 a
// single line of 1 MB; the reference, in the same rounds, is the same
// typing into a text of one short line. Targets: "ratio" at most 1.2 for
// the lines, at most 3 for the single line; "memory" (the resident bytes
// the typing added, over the text's size) at most 2 for the single line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/procstat.h"
#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/arrays.h"
#include "editor/editor.h"
#include "editor/load.h"
#include "platform/console_headless.h"
#include "shell/config/config.h"
#include "shell/startup.h"
#include "ui/screen/screen.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace {

using qor::bench::Compare;
using qor::bench::ResidentBytes;
using qor::bench::Seconds;

constexpr int64_t kTextSize = int64_t{1} << 20;
constexpr int kTyped = 2000;

// The screen's own group, drawing straight into the screen buffer.
class TScreenRoot : public qor::TGroup {
 public:
  TScreenRoot() : TGroup(qor::TRect(0, 0, qor::ScreenWidth, qor::ScreenHeight)) {
    State = qor::sfVisible | qor::sfSelected | qor::sfFocused | qor::sfExposed;
    UseScreenBuffer();
  }
};

qor::os::HeadlessConsole& Console() {
  static qor::os::HeadlessConsole console(80, 25);
  return console;
}

TScreenRoot* Root() {
  static TScreenRoot* root = [] {
    qor::os::HeadlessConsole& console = Console();
    console.OnExhausted = [] {};
    console.Install();
    qor::StartFramework();
    qor::InitVideo();
    // Typed text stays as typed: no wrapping, brackets or blanks added.
    qor::EditorDefaults.Options &= ~(1u << 0);
    return new TScreenRoot;
  }();
  return root;
}

// Kind 0: 80-column lines; 1: one line of the whole size; 2: one short
// line. The cursor in the middle.
qor::TEditor* NewText(int Kind) {
  auto* e = new qor::TEditor(qor::TRect(0, 0, 80, 24), nullptr, nullptr, "P:\\typed.txt");
  qor::FreeObject(e->Lines);
  e->Lines = qor::NewLineStore(kTextSize);
  e->AutoWrap = e->AutoBrackets = e->AutoSpace = e->AutoIndent = 0;
  const std::string line(79, 'x');
  if (Kind == 0) {
    for (int32_t i = 0; i < kTextSize / 81; ++i) e->Lines->InsertStr(line, i);
  } else {
    e->Lines->InsertStr(std::string(Kind == 1 ? static_cast<std::size_t>(kTextSize) : 40, 'x'), 0);
  }
  e->CurPos = qor::TPoint{Kind == 1 ? static_cast<int32_t>(kTextSize / 2) : 20, e->LineCount() / 2};
  e->TextChanged = 1;
  Root()->Insert(e);
  e->Select();
  e->DrawView();
  return e;
}

double Type(qor::TEditor& E) {
  return Seconds([&] {
    for (int i = 0; i < kTyped; ++i) {
      qor::TEvent ev;
      ev.What = qor::evKeyDown;
      ev.Key.KeyCode = static_cast<uint32_t>('a' + i % 26);
      E.HandleEvent(ev);
    }
  });
}

void BM_TypeIntoText(benchmark::State& State) {
  const int kind = static_cast<int>(State.range(0));
  bool first = true;
  Compare(
      State,
      [&] {
        qor::TEditor* e = NewText(2);
        const double t = Type(*e);
        qor::FreeObject(e);
        return t;
      },
      [&] {
        qor::TEditor* e = NewText(kind);
        const int64_t before = ResidentBytes();
        const double t = Type(*e);
        if (first) State.counters["memory"] = static_cast<double>(ResidentBytes() - before) / kTextSize;
        first = false;
        e->SetCurrentLine(-1);
        if (e->GetLineText(e->CurPos.Y).find("abcdefghij") == std::string::npos) State.SkipWithError("not typed");
        if (Console().RowText(e->CurPos.Y - e->Delta.Y).find("xyzabc") == std::string::npos)
          State.SkipWithError("not drawn");
        qor::FreeObject(e);
        return t;
      });
}
BENCHMARK(BM_TypeIntoText)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();

// Printing from the editor: the print file of a text of 100,000 lines of
// 80 characters written with its status box and break checks on the
// headless console, against `cp` of the same text.
//
// BM_PrintText: "ratio" (the print file's writing over the copy) at most 2.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "editor/editor.h"
#include "editor/load.h"
#include "editor/print.h"
#include "platform/console_headless.h"
#include "shell/startup.h"
#include "ui/screen/screen.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace {

using qor::bench::Compare;
using qor::bench::RunDir;
using qor::bench::Seconds;

constexpr int kLines = 100000;

// The desktop the status box goes on, drawing straight into the screen.
class TScreenRoot : public qor::TGroup {
 public:
  // The bounds are read from ScreenWidth and ScreenHeight at construction, so Start makes this
  // object only after InitVideo.
  TScreenRoot() : TGroup(qor::TRect(0, 0, qor::ScreenWidth, qor::ScreenHeight)) {
    State = qor::sfVisible | qor::sfSelected | qor::sfFocused | qor::sfExposed;
    UseScreenBuffer();
  }
};

void Start() {
  // The initializer of a static runs once, however often the benchmark function is entered. The
  // console is static as well, because it stays installed after the lambda returns.
  static bool started = [] {
    static qor::os::HeadlessConsole console(80, 25);
    console.OnExhausted = [] {};
    console.Install();
    qor::StartFramework();
    qor::InitVideo();
    qor::Framework.Desktop = new TScreenRoot;
    // Any message box is answered Yes at once, so no question waits for a key.
    qor::CoreSeams.Ui.MessageBox = [](std::string_view, std::span<const qor::FmtArg>, uint32_t) {
      return int32_t{qor::kCmYes};
    };
    RunDir();
    qor::SwapDir = "P:\\";
    return true;
  }();
  (void)started;
}

qor::TEditor* NewText() {
  auto* e = new qor::TEditor(qor::TRect(0, 0, 80, 24), nullptr, nullptr, "P:\\printed.txt");
  // The line store the editor came with is freed before its pointer is overwritten.
  qor::FreeObject(e->Lines);
  // 82 is 80 characters plus a line end of two: 8,200,000 bytes for the whole text.
  e->Lines = qor::NewLineStore(int64_t{kLines} * 82);
  const std::string line(80, 'x');
  for (int32_t i = 0; i < kLines; ++i) e->Lines->InsertStr(line, i);
  return e;
}

void ErasePrintFiles() {
  for (const auto& f : std::filesystem::directory_iterator(RunDir()))
    if (f.path().extension() == ".PRN") std::filesystem::remove(f.path());
}

void BM_PrintText(benchmark::State& State) {
  Start();
  qor::TEditor* e = NewText();
  const std::string text = RunDir() + "/text.txt", copy = RunDir() + "/copy.txt";
  {
    std::string all;
    // The file for cp holds the same lines with CR LF, so both sides handle the same amount of
    // text.
    for (int i = 0; i < kLines; ++i) all += std::string(80, 'x') + "\r\n";
    FILE* f = std::fopen(text.c_str(), "wb");
    std::fwrite(all.data(), 1, all.size(), f);
    std::fclose(f);
  }
  Compare(
      State,
      [&] {
        const double t = Seconds([&] { qor::bench::RunQuiet({"cp", text.c_str(), copy.c_str()}); });
        std::filesystem::remove(copy);
        return t;
      },
      [&] {
        const double t = Seconds([&] { qor::PrintText(*e, false); });
        // Stays 0 when no .PRN file is found, which then fails the check below.
        std::uintmax_t size = 0;
        for (const auto& f : std::filesystem::directory_iterator(RunDir()))
          if (f.path().extension() == ".PRN") size = f.file_size();
        // The expected size is 100,000 * 82 + 1 = 8,200,001 bytes; a print that broke off early is
        // reported as an error.
        if (size != static_cast<std::uintmax_t>(kLines) * 82 + 1) State.SkipWithError("not printed whole");
        // Each round has to leave no print file behind, or the next size check could read an old
        // one.
        ErasePrintFiles();
        return t;
      });
  qor::FreeObject(e);
}
BENCHMARK(BM_PrintText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();

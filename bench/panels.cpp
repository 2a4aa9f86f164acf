// A file panel of 100,000 entries (seven extensions, 1,000 directories) on
// a mapped drive, next to a bare readdir + fstatat loop over the same
// directory in the same round, the two taking turns to go first:
// "first_ratio" is the panel built through its first drawing on the
// headless console (view mode 1, sort mode 0) over the loop; "reread_ratio"
// a Reread of the unchanged directory (one file rewritten in place, which
// the panel must show) over the first listing; "bytes_per_entry" what the
// loaded panel holds resident per entry. Targets: first_ratio at most 1.3,
// reread_ratio at most 0.3, bytes_per_entry at most 200.
//
// The two-panel window on the same directory, both sides listing it:
// "window_bytes_per_entry" what it holds resident per shown entry (both
// panels counted) above the same window on an empty directory (drive Q),
// measured in the same run. Target: at most 200.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/procstat.h"
#include "bench/reference.h"
#include "bench/seconds.h"
#include "core/objects.h"
#include "core/fileapi.h"
#include "core/registry.h"
#include "panels/companions.h"
#include "panels/panel.h"
#include "panels/panelwin.h"
#include "panels/registry.h"
#include "platform/console_headless.h"
#include "shell/config/config.h"
#include "ui/lists/scrollbars.h"
#include "ui/registry.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace {

using qor::bench::ReaddirAndStat;
using qor::bench::ResidentBytes;
using qor::bench::Seconds;

constexpr int kEntries = 100000;
constexpr int kDirs = 1000;
constexpr const char* kExts[] = {"txt", "cpp", "h", "zip", "exe", "doc", "md"};
constexpr uint8_t kDriveP = 'P' - 'A' + 1;

// The entries, made once in the run's directory (drive P).
const std::string& BigDir() {
  static const std::string dir = [] {
    const std::string d = qor::bench::RunDir();
    for (int i = 0; i < kEntries; ++i) {
      char name[64];
      const int n = (i * 7919) % kEntries;
      if (n < kDirs) {
        std::snprintf(name, sizeof name, "/Dir%05d", n);
        if (mkdir((d + name).c_str(), 0755) != 0) {
          std::perror((d + name).c_str());
          std::abort();
        }
        continue;
      }
      std::snprintf(name, sizeof name, "/File%06d.%s", n, kExts[n % 7]);
      const int fd = open((d + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) {
        std::perror((d + name).c_str());
        std::abort();
      }
      close(fd);
    }
    return d;
  }();
  return dir;
}

// The screen's group with the application's palette, and the panels'
// window in it.
class Screen : public qor::TGroup {
 public:
  Screen() : TGroup(qor::TRect(0, 0, qor::ScreenWidth, qor::ScreenHeight)) {
    State = qor::sfVisible | qor::sfSelected | qor::sfFocused | qor::sfExposed;
    UseScreenBuffer();
  }
  qor::TPalette GetPalette() override { return qor::AppPalette().view(); }
};
class Window : public qor::TGroup {
 public:
  explicit Window(const qor::TRect& R) : TGroup(R) {}
  qor::TPalette GetPalette() override { return qor::PanelWindowPalette; }
};

// A 100 x 40 headless console with the framework and the panels' types.
void StartHeadlessScreen() {
  static qor::os::HeadlessConsole console(100, 40);
  console.OnExhausted = [] {};
  console.Install();
  qor::ResetFramework();
  qor::RegisterCoreTypes();
  qor::RegisterUiTypes();
  qor::RegisterPanelTypes();
  qor::InitScreenUnit();
  qor::InitVideo();
}

void BM_PanelOfManyEntries(benchmark::State& State) {
  StartHeadlessScreen();
  const std::string& dir = BigDir();
  qor::PanelDefaults.Sorting = 0;
  auto* screen = new Screen;
  auto* win = new Window(qor::TRect(0, 0, 100, 40));
  screen->Insert(win);
  double reference = 0, first = 0, reread = 0, bytes = 0;
  int round = 0;
  const std::string rewrittenName = std::string("File050001.") + kExts[50001 % 7];
  const std::string rewritten = dir + "/" + rewrittenName;
  for (auto _ : State) {
    double r = 0;
    qor::TFilePanel* panel = nullptr;
    auto* bar = new qor::TPanelScrollBar(qor::TRect(50, 1, 51, 38));
    win->Insert(bar);
    const bool measureMemory = round == 0;
    const auto build = [&] {
      const int64_t before = ResidentBytes();
      const double t = Seconds([&] {
        panel = new qor::TFilePanel(qor::TRect(1, 1, 50, 38), kDriveP, bar);
        win->Insert(panel);
        panel->DrawView();
      });
      if (measureMemory) bytes = static_cast<double>(ResidentBytes() - before) / kEntries;
      return t;
    };
    double b = 0;
    if (round++ % 2 == 0) {
      r = Seconds([&] { ReaddirAndStat(dir); });
      b = build();
    } else {
      b = build();
      r = Seconds([&] { ReaddirAndStat(dir); });
    }
    if (!panel->Files || panel->Files->Count < kEntries) {
      State.SkipWithError("the panel did not list the directory");
      break;
    }
    // One file written in place; the reread must show its new size.
    const int fd = open(rewritten.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || write(fd, "0123456789", 10) != 10) std::abort();
    close(fd);
    const double c = Seconds([&] { panel->Reread(); });
    bool shown = false;
    for (int32_t i = 0; i < panel->Files->Count; ++i)
      if (panel->Files->Rec(i)->NameText() == rewrittenName) shown = panel->Files->Rec(i)->Size == 10;
    if (!shown) State.SkipWithError("the reread missed a file written in place");
    State.SetIterationTime(b);
    reference += r;
    first += b;
    reread += c;
    qor::FreeObject(panel);
    qor::FreeObject(bar);
    truncate(rewritten.c_str(), 0);
  }
  qor::FreeObject(screen);
  State.counters["reference_ms"] = reference * 1e3 / static_cast<double>(State.iterations());
  State.counters["first_ratio"] = first / reference;
  State.counters["reread_ratio"] = reread / first;
  State.counters["bytes_per_entry"] = bytes;
}
BENCHMARK(BM_PanelOfManyEntries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_PanelWindowOfManyEntries(benchmark::State& State) {
  StartHeadlessScreen();
  const std::string& dir = BigDir();
  const std::string empty = dir + "-empty";
  if (mkdir(empty.c_str(), 0755) != 0) std::abort();
  setenv("QORDRIVES", ("P=" + dir + ";Q=" + empty).c_str(), 1);
  qor::os::ReloadDrives();
  qor::PanelDefaults.Sorting = 0;
  qor::PanelDefaults.LeftPanel = 0;
  auto* screen = new Screen;
  // The resident growth of a window made for Drive and drawn.
  const auto window = [&](uint8_t Drive, int32_t& Listed) {
    // What earlier rounds freed goes back first, so the growth is this
    // window's own.
    malloc_trim(0);
    const int64_t before = ResidentBytes();
    auto* w = new qor::TPanelWindow(qor::TRect(0, 1, 100, 39), "", Drive);
    screen->Insert(w);
    w->DrawView();
    const int64_t grown = ResidentBytes() - before;
    Listed = (w->LeftFilePanel && w->LeftFilePanel->Files ? w->LeftFilePanel->Files->Count : 0) +
             (w->RightFilePanel && w->RightFilePanel->Files ? w->RightFilePanel->Files->Count : 0);
    qor::FreeObject(w);
    return grown;
  };
  double bytes = 0;
  for (auto _ : State) {
    int32_t none = 0, listed = 0;
    const int64_t base = window('Q' - 'A' + 1, none);
    const double t = Seconds([&] {
      const int64_t full = window(kDriveP, listed);
      bytes = static_cast<double>(full - base) / std::max(1, listed);
    });
    if (listed < 2 * kEntries) {
      State.SkipWithError("the window did not list the directory on both sides");
      break;
    }
    State.SetIterationTime(t);
  }
  qor::FreeObject(screen);
  rmdir(empty.c_str());
  State.counters["window_bytes_per_entry"] = bytes;
}
BENCHMARK(BM_PanelWindowOfManyEntries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

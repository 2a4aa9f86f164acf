#include "ui/windows/desktop.h"

#include <algorithm>
#include <vector>

#include "core/streams.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

constexpr char kBackgroundPalette[] = "\x01";

bool Tileable(const TView* V) { return (V->Options & ofTileable) && (V->State & sfVisible); }

// Divider K of M parts between Lo and Hi.
int32_t Divider(int32_t Lo, int32_t Hi, int32_t K, int32_t M) { return (Hi - Lo) * K / M + Lo; }

int32_t IntSqrt(int32_t N) {
  int32_t i = 0;
  while (int64_t{i + 1} * (i + 1) <= N) ++i;
  return i;
}

}  // namespace

// ---------------------------------------------------------------- TBackground

TBackground::TBackground(const TRect& Bounds, char APattern) : TView(Bounds), Pattern(APattern) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  HelpCtx = 21007;
}

TBackground::TBackground(LoadTag) : TView(kLoadTag) {}

void TBackground::Load(TStream& S) {
  TView::Load(S);
  Pattern = S.ReadNum<char>();
}

void TBackground::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(Pattern);
}

TPalette TBackground::GetPalette() { return std::string_view(kBackgroundPalette, 1); }

void TBackground::Draw() {
  TDrawBuffer b(Size.X);
  // The saved screen is the output of the programs run since: it shows
  // only while the user screen is in use (its window, the blank screen),
  // never left behind on the desktop by a closed view or a run.
  const bool wanted = UiSeams.Shell.UserScreenInUse();
  if (!wanted || !SavedScreenShowsSomething()) {
    // In the colour of its palette entry, which the colour dialog edits.
    MoveChar(b.Data(), static_cast<uint8_t>(Pattern), static_cast<uint8_t>(GetColor(1)), Size.X);
    WriteLine(0, 0, Size.X, Size.Y, b.Data());
    return;
  }
  const auto dark = static_cast<TDrawCell>(static_cast<uint8_t>(Pattern));  // attribute 0
  int32_t rows = static_cast<int32_t>(SavedScreen.size() / SavedScreenWidth);
  int32_t skip = 0;
  const int32_t appHeight = Framework.Application ? Framework.Application->Size.Y : ScreenHeight;
  if (!(UiSettings.InterfaceOptions & 0x01) && Size.Y != appHeight) skip = 1, --rows;
  const int32_t cols = std::min<int32_t>(SavedScreenWidth, Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    std::fill(b.Data(), b.Data() + Size.X, dark);
    if (y < rows) {
      const TDrawCell* saved = SavedScreen.data() + static_cast<std::size_t>(y + skip) * SavedScreenWidth;
      std::copy(saved, saved + cols, b.Data());
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- TDesktop

TDesktop::TDesktop(const TRect& Bounds) : TGroup(Bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  HelpCtx = 48049;
  InitBackground();
  if (Background) Insert(Background);
}

TDesktop::TDesktop(LoadTag) : TGroup(kLoadTag) {}

void TDesktop::Load(TStream& S) {
  TGroup::Load(S);
  Background = dynamic_cast<TBackground*>(GetSubViewPtr(S));
  ColumnsFirst = S.ReadNum<uint8_t>();
}

void TDesktop::Store(TStream& S) {
  TGroup::Store(S);
  PutSubViewPtr(S, Background);
  S.WriteNum(ColumnsFirst);
}

void TDesktop::InitBackground() { Background = new TBackground(GetExtent(), kBackgroundPattern); }

void TDesktop::TileError() {}

void TDesktop::CloseAll() {
  if (!Valid(cmClose)) return;
  // Closing a window takes its icon line along, so the views are visited
  // from a list and each only while it is still here.
  std::vector<TView*> views;
  ForEach([&](TView* V) { views.push_back(V); });
  for (TView* v : views)
    if (FirstThat([&](TView* P) { return P == v; })) Message(v, evCommand, cmClose, nullptr);
}

void TDesktop::Cascade(const TRect& R) {
  int32_t n = 0;
  TView* last = nullptr;
  ForEach([&](TView* V) {
    if (Tileable(V)) ++n, last = V;
  });
  if (n == 0) return;
  TPoint min, max;
  last->SizeLimits(min, max);
  if (R.B.X - R.A.X - n < min.X || R.B.Y - R.A.Y - n < min.Y) {
    TileError();
    return;
  }
  int32_t k = n - 1;
  Lock();
  ForEach([&](TView* V) {
    if (!Tileable(V)) return;
    TRect r = R;
    r.A.Move(k, k);
    V->Locate(r);
    --k;
  });
  Unlock();
}

void TDesktop::Tile(const TRect& R) {
  int32_t n = 0;
  ForEach([&](TView* V) { n += Tileable(V); });
  if (n == 0) return;
  int32_t i = IntSqrt(n);
  if (n % i != 0 && n % (i + 1) == 0) ++i;
  if (i < n / i) i = n / i;
  const int32_t columns = ColumnsFirst ? i : n / i, rows = ColumnsFirst ? n / i : i;
  if ((R.B.X - R.A.X) / columns == 0 || (R.B.Y - R.A.Y) / rows == 0) {
    TileError();
    return;
  }
  // The columns at the right take one row more for what is left over.
  const int32_t leftOver = n % columns, shortColumns = columns - leftOver, d = shortColumns * rows;
  int32_t p = n - 1;
  Lock();
  ForEach([&](TView* V) {
    if (!Tileable(V)) return;
    int32_t x, y, m;
    if (p < d) x = p / rows, y = p % rows, m = rows;
    else x = (p - d) / (rows + 1) + shortColumns, y = (p - d) % (rows + 1), m = rows + 1;
    TRect r(Divider(R.A.X, R.B.X, x, columns), Divider(R.A.Y, R.B.Y, y, m), Divider(R.A.X, R.B.X, x + 1, columns),
            Divider(R.A.Y, R.B.Y, y + 1, m));
    V->Locate(r);
    --p;
  });
  Unlock();
}

// One step to the next or previous window. The user-screen window goes
// away when it is left.
void TDesktop::StepWindow(bool Forward) {
  if (Current && UiSeams.Shell.IsUserScreenWindow(Current)) {
    TView* screen = Current;
    Delete(screen);
    FreeObject(screen);
    if (TView* line = UiSeams.Shell.CommandLine()) line->PutInFrontOf(Background);
    ResetCurrent();
    if (Forward) SelectNext(false);
    return;
  }
  if (Forward) {
    SelectNext(false);
    return;
  }
  TView* before = Current;
  SelectNext(true);
  // Behind the other windows, but in front of the background, where it
  // still shows.
  if (before && Current != before) before->PutInFrontOf(Background);
}

void TDesktop::Cycle(bool Forward, Kind Wanted) {
  Lock();
  if (Wanted == Kind::kAny) {
    StepWindow(Forward);
  } else {
    auto wanted = [&](const TView* V) { return UiSeams.Panels.IsPanelWindow(V) == (Wanted == Kind::kPanel); };
    TView* start = Current && !UiSeams.Shell.IsUserScreenWindow(Current) ? Current : nullptr;
    int32_t count = 0;
    ForEach([&](TView*) { ++count; });
    for (int32_t steps = 0; steps <= count; ++steps) {
      TView* before = Current;
      StepWindow(Forward);
      if (!Current || Current == before || wanted(Current)) break;
      if (!start) start = Current;
      else if (Current == start) break;
    }
  }
  Unlock();
}

void TDesktop::HandleEvent(TEvent& E) {
  if (E.What == evCommand && E.Message.Command == cmClose && Current && UiSeams.Panels.IsPanelWindow(Current) &&
      !(UiSettings.FileManagerOptions & 0x40000000)) {
    int32_t panels = 0;
    ForEach([&](TView* V) { panels += UiSeams.Panels.IsPanelWindow(V); });
    if (panels <= 1) {
      ClearEvent(E);
      return;
    }
  }
  TGroup::HandleEvent(E);
  if (E.What != evCommand || !Current) return;
  const bool byKind = UiSettings.InterfaceOptions & 0x8000;
  const bool shift = ShiftState & (kbRightShift | kbLeftShift);
  switch (E.Message.Command) {
    case cmNext:
      Cycle(true, byKind ? Kind::kPanel : Kind::kAny);
      break;
    case cmPrev:
      Cycle(false, byKind ? Kind::kPanel : Kind::kAny);
      break;
    case cmSwitchWindow:
      Cycle(shift, byKind ? Kind::kOther : Kind::kAny);
      break;
    case cmSwitchWindow2:
      Cycle(!shift, byKind ? Kind::kOther : Kind::kAny);
      break;
    default:
      return;
  }
  ClearEvent(E);
}

}  // namespace qor

// The clipped writes, exposure, colours and the cursor of the views.
#include "ui/views/drawing.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/console.h"
#include "ui/screen/screen.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// One row segment on its way from a view to the screen. Coordinates are
// those of the level being visited; the source cell of column C is
// Src[C - Offset].
struct RowWrite {
  // Borrowed from the caller; it must stay valid until Up returns, as each level copies from it.
  const TDrawCell* Src;

  // From Target's coordinates into its owner's, clipped there.
  void Up(TView* Target, int32_t X1, int32_t X2, int32_t Y, int32_t Offset, int Shadow) {
    TGroup* owner = Target->Owner;
    // This also ends the climb at the topmost view, which has no owner.
    if (!(Target->State & sfVisible) || !owner) return;
    Y += Target->Origin.Y;
    X1 += Target->Origin.X;
    X2 += Target->Origin.X;
    // Offset moves along with the columns so that C - Offset keeps naming the same source cell. A
    // write at X 3 in a view at X 10 gets Offset 13, and column 15 reads Src[2].
    Offset += Target->Origin.X;
    const TRect& clip = owner->Clip;
    if (Y < clip.A.Y || Y >= clip.B.Y) return;
    X1 = std::max(X1, clip.A.X);
    X2 = std::min(X2, clip.B.X);
    if (X1 >= X2) return;
    // The sibling list runs from front to back, so the walk from First to Target meets just the
    // views that can cover it.
    Scan(Target, owner->First(), X1, X2, Y, Offset, Shadow);
  }

  // The siblings in front of Target, from P on, split the segment; what is
  // left reaches the owner.
  void Scan(TView* Target, TView* P, int32_t X1, int32_t X2, int32_t Y, int32_t Offset, int Shadow) {
    for (; P != Target; P = P->Next) {
      if (!(P->State & sfVisible)) continue;
      const int32_t top = P->Origin.Y, bottom = top + P->Size.Y;
      const int32_t left = P->Origin.X, right = left + P->Size.X;
      const bool shadowed = P->State & sfShadow;
      int32_t shadowLeft, shadowRight;
      // The row crosses P's body. The part left of it goes on through the recursion, the covered
      // part is dropped and the part right of it stays in this loop: [0,20) behind a body at
      // [5,10) leaves [0,5) and [10,20).
      if (Y >= top && Y < bottom) {
        if (X1 < left) {
          if (X2 <= left) continue;
          Scan(Target, P->Next, X1, left, Y, Offset, Shadow);
          X1 = left;
        }
        if (X2 <= right) return;
        X1 = std::max(X1, right);
        // The shadow beside the body starts ShadowSize.Y rows below its top; above that, the right
        // part is unshaded.
        if (!shadowed || Y < top + UiSettings.ShadowSize.Y) continue;
        shadowLeft = right;
        shadowRight = right + UiSettings.ShadowSize.X;
      } else if (shadowed && Y >= bottom && Y < bottom + UiSettings.ShadowSize.Y) {
        // Below the body the shadow is shifted right. With a body at [5,15) and a shadow 2 wide it
        // covers [7,17) here, but [15,17) beside the body.
        shadowLeft = left + UiSettings.ShadowSize.X;
        shadowRight = right + UiSettings.ShadowSize.X;
        if (X1 < shadowLeft) {
          if (X2 <= shadowLeft) continue;
          Scan(Target, P->Next, X1, shadowLeft, Y, Offset, Shadow);
          X1 = shadowLeft;
        }
      } else {
        continue;
      }
      if (X1 >= shadowRight) continue;
      // If the whole rest lies in the shadow, it is merely counted and the walk goes on. Otherwise
      // the shaded part is split off with its own count and the remainder continues with the old
      // one.
      if (X2 <= shadowRight) {
        ++Shadow;
        continue;
      }
      Scan(Target, P->Next, X1, shadowRight, Y, Offset, Shadow + 1);
      X1 = shadowRight;
    }
    TGroup* owner = Target->Owner;
    // The owner's buffer gets the row even while the owner is locked; the lock just stops it from
    // travelling further up. The shadow count goes along, so a shaded cell stays shaded at the
    // outer levels.
    Copy(owner, X1, X2, Y, Offset, Shadow);
    if (owner->LockFlag == 0) Up(owner, X1, X2, Y, Offset, Shadow);
  }

  void Copy(TGroup* Owner, int32_t X1, int32_t X2, int32_t Y, int32_t Offset, int Shadow) {
    TPoint dims;
    TDrawCell* buf = Owner->CellBuffer(dims);
    if (!buf || Y < 0 || Y >= dims.Y) return;
    X1 = std::max(X1, 0);
    X2 = std::min(X2, dims.X);
    if (X1 >= X2) return;
    const bool screen = buf == ScreenBuffer;
    bool hidden = false;
    if (screen) {
      UpdateMouseWhere();
      // The mouse pointer is hidden while cells under it change, or for every screen write when
      // one of the 0x90 option bits is set.
      if ((DriverSettings.MouseOptions & 0x90) || (Y == MouseWhere.Y && MouseWhere.X >= X1 && MouseWhere.X < X2)) {
        HideMouse();
        hidden = true;
      }
    }
    TDrawCell* row = buf + static_cast<std::ptrdiff_t>(Y) * dims.X;
    for (int32_t c = X1; c < X2; ++c) {
      const TDrawCell cell = Src[c - Offset];
      // A shadow keeps the character and replaces the attribute. Overlapping shadows look like a
      // single one, as the count is just tested against zero.
      row[c] = Shadow ? static_cast<TDrawCell>((cell & 0x00FF) | (UiSettings.ShadowAttr << 8)) : cell;
    }
    if (hidden) ShowMouse();
    if (screen) {
      // Offsets here are in bytes, two to a cell: row 2, column 5 of an 80-column screen is (160 +
      // 5) * 2 = 330.
      const std::size_t at = (static_cast<std::size_t>(Y) * static_cast<std::size_t>(dims.X) + static_cast<std::size_t>(X1)) * 2;
      ShowScreenRange(at, static_cast<std::size_t>(X2 - X1) * 2);
    }
  }
};

// Whether some cell of [X1, X2) on row Y of Target's coordinates can be
// seen: inside every clip rectangle and not covered by views in front.
bool RowVisible(const TView* Target, int32_t X1, int32_t X2, int32_t Y);

bool RowVisibleFrom(const TView* Target, const TView* P, int32_t X1, int32_t X2, int32_t Y) {
  // Splits the segment as Scan does but ignores shadows, because a shaded cell can still be seen.
  // One visible piece is enough for true.
  for (; P != Target; P = P->Next) {
    if (!(P->State & sfVisible) || Y < P->Origin.Y || Y >= P->Origin.Y + P->Size.Y) continue;
    const int32_t left = P->Origin.X, right = left + P->Size.X;
    if (X1 < left) {
      if (X2 <= left) continue;
      if (RowVisibleFrom(Target, P->Next, X1, left, Y)) return true;
      X1 = left;
    }
    if (X2 <= right) return false;
    X1 = std::max(X1, right);
  }
  const TGroup* owner = Target->Owner;
  // A buffered owner counts as visible even when it is covered itself, since Copy still stores the
  // row in its buffer.
  if (owner->Buffer) return true;
  return RowVisible(owner, X1, X2, Y);
}

bool RowVisible(const TView* Target, int32_t X1, int32_t X2, int32_t Y) {
  const TGroup* owner = Target->Owner;
  // The topmost view has nothing in front of it and no clip to pass.
  if (!owner) return true;
  Y += Target->Origin.Y;
  X1 += Target->Origin.X;
  X2 += Target->Origin.X;
  if (Y < owner->Clip.A.Y || Y >= owner->Clip.B.Y) return false;
  X1 = std::max(X1, owner->Clip.A.X);
  X2 = std::min(X2, owner->Clip.B.X);
  if (X1 >= X2) return false;
  return RowVisibleFrom(Target, owner->First(), X1, X2, Y);
}

constexpr int32_t kCellChunk = 512;

}  // namespace

TDrawCell* TGroup::CellBuffer(TPoint& Dims) {
  // A group on the screen takes the buffer and its size afresh at each call, so a change of screen
  // mode leaves no stale pointer in use.
  if (OnScreen_) {
    Buffer = ScreenBuffer;
    BufSize_ = {ScreenWidth, ScreenHeight};
  }
  Dims = BufSize_;
  return Buffer;
}

// ---------------------------------------------------------------- writes

void TView::WriteViewRow(int32_t X, int32_t Y, int32_t Count, const TDrawCell* Source) {
  if (Y < 0 || Y >= Size.Y || Count <= 0) return;
  const int32_t x1 = std::max(X, 0);
  // The sum is made in 64 bits so that a large Count cannot overflow it.
  const int32_t x2 = static_cast<int32_t>(std::min<int64_t>(int64_t{X} + Count, Size.X));
  if (x1 >= x2) return;
  // The offset is X, not the clipped x1: with X = -3, column 0 shows Source[3] and the cut cells
  // are skipped.
  RowWrite{Source}.Up(this, x1, x2, Y, X, 0);
}

namespace {

// The rows i of [0, H) for which Y + i lies inside a view Height rows
// high: the only ones a write of H rows reaches.
std::pair<int32_t, int32_t> RowsInside(int32_t Y, int32_t H, int32_t Height) {
  // Y = -2, H = 10 and Height = 5 give the rows 2 to 6, returned as {2, 7}. When nothing fits,
  // both ends are equal and the caller's loop does not run.
  const auto from = static_cast<int32_t>(std::clamp<int64_t>(-int64_t{Y}, 0, std::max(H, 0)));
  const auto to = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Height} - Y, from, std::max(H, from)));
  return {from, to};
}

}  // namespace

void TView::WriteBuf(int32_t X, int32_t Y, int32_t W, int32_t H, const TDrawCell* Buf) {
  const auto [from, to] = RowsInside(Y, H, Size.Y);
  // Row i is found at i * W, so rows clipped at the top still count in Buf.
  for (int32_t i = from; i < to; ++i) WriteViewRow(X, Y + i, W, Buf + static_cast<std::ptrdiff_t>(i) * W);
}

void TView::WriteLine(int32_t X, int32_t Y, int32_t W, int32_t H, const TDrawCell* Buf) {
  const auto [from, to] = RowsInside(Y, H, Size.Y);
  // Buf holds a single row, which is repeated on each line.
  for (int32_t i = from; i < to; ++i) WriteViewRow(X, Y + i, W, Buf);
}

void TView::WriteChar(int32_t X, int32_t Y, char C, uint16_t Color, int32_t Count) {
  if (Count <= 0) return;
  TDrawCell cells[kCellChunk];
  // The character is the low byte of a cell and the attribute the high byte.
  const auto cell = static_cast<TDrawCell>(static_cast<uint8_t>(C) | (MapColor(Color) << 8));
  std::fill(cells, cells + std::min(Count, kCellChunk), cell);
  // Wider than one chunk (a screen of more than 512 columns): the chunks
  // follow each other.
  for (int32_t done = 0; done < Count; done += kCellChunk)
    WriteViewRow(X + done, Y, std::min(Count - done, kCellChunk), cells);
}

void TView::WriteStr(int32_t X, int32_t Y, std::string_view Str, uint16_t Color) {
  TDrawCell cells[kCellChunk];
  const auto attr = static_cast<TDrawCell>(MapColor(Color) << 8);
  // Long text goes out in pieces of kCellChunk cells, the size of the stack buffer.
  for (std::size_t done = 0; done < Str.size(); done += kCellChunk) {
    const std::size_t n = std::min<std::size_t>(Str.size() - done, kCellChunk);
    for (std::size_t i = 0; i < n; ++i) cells[i] = static_cast<TDrawCell>(attr | static_cast<uint8_t>(Str[done + i]));
    WriteViewRow(X + static_cast<int32_t>(done), Y, static_cast<int32_t>(n), cells);
  }
}

// ---------------------------------------------------------------- drawing and exposure

void TView::DrawView() {
  if (!Exposed()) return;
  Draw();
  // Drawing may have changed the cursor, so it is set again once Draw is done.
  if (State & sfFocused) ResetCursor();
}

void TView::DrawShow(TView* LastView) {
  DrawView();
  if (State & sfShadow) DrawUnderView(true, LastView);
}

void TView::DrawHide(TView* LastView) {
  if (State & sfFocused) ResetCursor();
  DrawUnderView(State & sfShadow, LastView);
}

void TView::DrawUnderRect(const TRect& R, TView* LastView) {
  if (!Owner) return;
  // The owner's clip confines the redraw of the views behind this one to R. Afterwards it is set
  // to the full extent, not to its earlier value.
  Owner->Clip.Intersect(R);
  Owner->DrawSubViews(NextView(), LastView);
  Owner->Clip = Owner->GetExtent();
}

void TView::DrawUnderView(bool DoShadow, TView* LastView) {
  TRect r = GetBounds();
  // The area grows by the shadow's size so that the cells it shaded are redrawn too.
  if (DoShadow) r.B = r.B + UiSettings.ShadowSize;
  DrawUnderRect(r, LastView);
}

bool TView::Exposed() const {
  // The cheap state tests come first; after them, the first visible row settles the answer.
  if ((State & sfNoDraw) || (Owner && (Owner->State & sfNoDraw))) return false;
  if (!(State & sfExposed) || Size.X <= 0 || Size.Y <= 0) return false;
  for (int32_t y = 0; y < Size.Y; ++y)
    if (RowVisible(this, 0, Size.X, y)) return true;
  return false;
}

// ---------------------------------------------------------------- colours

uint8_t TView::MapColor(uint16_t Color) {
  uint32_t c = Color;
  // Each palette turns the index into one for the next owner up, and the last value is the
  // attribute: if entry 3 here is 9 and the owner's entry 9 is 0x1F, colour 3 gives 0x1F. A view
  // with a nil palette passes the index on unchanged.
  for (TView* v = this; v; v = v->Owner) {
    const TPalette p = v->GetPalette();
    if (p.IsNil()) continue;
    if (!p.IsWords() && c > 255) {
      const std::string& ext = AppExtPalette();
      // An index below the base wraps to a huge number and fails the range test, so it gives
      // ErrorAttr. A value found here is final and skips the remaining owners.
      const uint32_t i = c - kExtPaletteBase;
      return i >= 1 && i <= ext.size() ? static_cast<uint8_t>(ext[i - 1]) : ErrorAttr;
    }
    if (c > p.Size() || p.Entry(c) == 0) return ErrorAttr;
    c = p.Entry(c);
  }
  return static_cast<uint8_t>(c);
}

uint16_t TView::MapCPair(uint16_t Color) {
  // Two colours are packed in one word: 0x0201 maps 1 into the low byte and 2 into the high byte.
  // A high byte of 0 means no second colour and stays 0.
  const uint8_t lo = MapColor(Color & 0xFF);
  const uint8_t hi = (Color >> 8) ? MapColor(Color >> 8) : 0;
  return static_cast<uint16_t>(lo | (hi << 8));
}

uint16_t TView::GetAppColor(uint32_t Color) {
  const String& pal = AppPalette();
  // Looks straight into the application palette, without the walk through the owners. Entries
  // count from 1, so 0x00020001 takes pal[0] for the low byte and pal[1] for the high one.
  auto at = [&](uint32_t I) { return I >= 1 && I <= pal.size() ? static_cast<uint8_t>(pal[I - 1]) : ErrorAttr; };
  const uint8_t hi = (Color >> 16) == 0 ? 0 : at((Color >> 16) & 0xFF);
  const uint8_t lo = (Color & 0xFFFF) == 0 ? ErrorAttr : at(Color & 0xFF);
  return static_cast<uint16_t>(lo | (hi << 8));
}

// ---------------------------------------------------------------- the cursor

void TView::ResetCursor() {
  constexpr uint32_t kNeeded = sfVisible | sfCursorVis | sfFocused;
  if ((State & kNeeded) == kNeeded) {
    const TView* p = this;
    TPoint c = Cursor;
    // The cursor has to lie inside the view and every owner above it, with c moved into the next
    // owner's coordinates on each round.
    while (c.X >= 0 && c.X < p->Size.X && c.Y >= 0 && c.Y < p->Size.Y) {
      c = c + p->Origin;
      const TGroup* owner = p->Owner;
      if (!owner) {
        SetCursorPos(c.X, c.Y);
        SetCursorShape((State & (sfCursorIns | sfBlockCursor)) ? 2 : 1);
        return;
      }
      if (!(owner->State & sfVisible)) break;
      bool covered = false;
      // Only the bodies of visible views in front hide the cursor; their shadows do not.
      for (const TView* q = owner->First(); q != p && !covered; q = q->Next)
        covered = (q->State & sfVisible) && q->GetBounds().Contains(c);
      if (covered) break;
      p = owner;
    }
  }
  // Reached when a state bit is missing or some level hides the cursor position.
  SetCursorShape(0);
}

// ---------------------------------------------------------------- the shown copy

void ShowScreenRange(std::size_t Offset, std::size_t Length) {
  const std::size_t total = static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 2;
  std::vector<uint8_t>& shown = Framework.ShownScreen;
  // A changed screen size throws the old copy away, since its offsets no longer match.
  if (shown.size() != total) shown.assign(total, 0);
  if (!ScreenBuffer || Length == 0 || Offset >= total) return;
  const auto* screen = reinterpret_cast<const uint8_t*>(ScreenBuffer);
  // The range is widened to whole 4-byte units: offset 330 with length 6 becomes [328, 336).
  const std::size_t from = Offset & ~std::size_t{3};
  const std::size_t to = std::min(total, (Offset + Length + 3) & ~std::size_t{3});
  auto differs = [&](std::size_t At) {
    // The last unit may be cut short by the end of the screen, hence the smaller length.
    return std::memcmp(screen + At, shown.data() + At, std::min<std::size_t>(4, to - At)) != 0;
  };
  std::size_t first = from;
  while (first < to && !differs(first)) first += 4;
  if (first >= to) return;
  // The backward search needs no lower bound, as the unit at first is known to differ.
  std::size_t last = (to - 1) & ~std::size_t{3};
  while (!differs(last)) last -= 4;
  const std::size_t end = std::min(to, last + 4);
  // The copy is brought up to date together with the show, so the same cells are not sent again
  // next time.
  std::memcpy(shown.data() + first, screen + first, end - first);
  os::Console().ShowBuf(first, end - first);
}

void ClearShownScreen() { std::fill(Framework.ShownScreen.begin(), Framework.ShownScreen.end(), 0); }

}  // namespace qor

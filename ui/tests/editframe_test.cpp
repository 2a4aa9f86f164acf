/*
 * Checks where the editor's scroll bars are placed in a window's border and what `InitEditFrame`
 * and the editor palettes provide. The windows are built on their own, without being put on a
 * desktop.
 */
#include <gtest/gtest.h>

#include "core/objects.h"
#include "ui/lists/editframe.h"
#include "ui/tests/deskkit.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::ViewTest;

using EditFrame = ViewTest;

TEST_F(EditFrame, ScrollBarsLieInTheFrameLines) {
  Owned<TWindow> w(new TWindow(TRect(0, 0, 80, 25), "w", wnNoNumber));
  TEditLightScrollBar* h = NewEditLightScrollBar(*w, 0);
  // Row 24 is the bottom line of the 25-row window; the vertical bar takes column 79 and leaves
  // out both corners.
  EXPECT_EQ(h->GetBounds(), TRect(47, 24, 78, 25));
  EXPECT_EQ(h->GrowMode, 0x0E);
  EXPECT_TRUE(h->Options & ofPostProcess);
  TEditScrollBar* v = NewEditScrollBar(*w, 1);
  EXPECT_EQ(v->GetBounds(), TRect(79, 1, 80, 24));
  EXPECT_TRUE(v->Options & ofPostProcess);
  EXPECT_EQ(h->Owner, w.get());
  // A narrow window leaves the horizontal bar empty.
  Owned<TWindow> narrow(new TWindow(TRect(0, 0, 40, 10), "n", wnNoNumber));
  EXPECT_TRUE(NewEditLightScrollBar(*narrow, 0)->GetBounds().Empty());
}

TEST_F(EditFrame, PalettesAndFrame) {
  Owned<TWindow> w(new TWindow(TRect(0, 0, 30, 10), "w", wnNoNumber));
  TFrame* old = w->Frame;
  // The standard frame is taken out and freed first, so that the new one replaces it.
  w->Delete(old);
  FreeObject(old);
  InitEditFrame(*w);
  ASSERT_TRUE(w->Frame);
  EXPECT_EQ(w->Frame->GetBounds(), TRect(0, 0, 30, 10));
  const TPalette p = w->Frame->GetPalette();
  ASSERT_EQ(p.Size(), 9);
  const uint8_t want[] = {1, 1, 8, 9, 10, 10, 10, 9, 15};
  // `Entry` counts from 1, the table from 0.
  for (uint16_t i = 0; i < 9; ++i) EXPECT_EQ(p.Entry(i + 1u), want[i]) << i;
  FreeObject(w->Frame);
  // Clears the pointer so that the window's destruction does not meet a freed frame.
  w->Frame = nullptr;
  EXPECT_EQ(kEditWindowPalette.size(), 32u);
  EXPECT_EQ(static_cast<uint8_t>(kEditWindowPalette[0]), 0x46);
  EXPECT_EQ(static_cast<uint8_t>(kEditWindowPalette[31]), 0xDE);
}

}  // namespace
}  // namespace qor

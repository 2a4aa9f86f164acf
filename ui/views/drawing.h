// The way from the views to the screen: the shown copy of the screen
// buffer, against which every write is compared so that only the cells
// that really changed reach the console. The copy is as large as the
// screen and follows its size.
#pragma once

#include <cstddef>

namespace qor {

// Shows the bytes [Offset, Offset + Length) of the screen buffer as far as
// they differ from the shown copy: the span from the first to the last
// differing 4-byte unit is copied and shown; nothing when none differs.
void ShowScreenRange(std::size_t Offset, std::size_t Length);
// Forgets what was shown, so that the next show compares against nothing.
void ClearShownScreen();

}  // namespace qor

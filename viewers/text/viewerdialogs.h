// The records of the file viewer's dialogs (the dialogs file checks their
// sizes against the layouts). A number field may be decimal or in one of
// the hexadecimal notations; a fill field is one character, the byte that
// fills (empty while it was never set: 0).
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

#pragma pack(push, 1)
// 81: go to a position.
struct TViewerGotoRec {
  ShortStr<12> Text;
};
static_assert(sizeof(TViewerGotoRec) == 13);
// 127: insert bytes.
struct TViewerInsertRec {
  ShortStr<20> Position;
  ShortStr<20> Count;
  ShortStr<1> Fill;
};
static_assert(sizeof(TViewerInsertRec) == 44);
// 128: delete bytes.
struct TViewerDeleteRec {
  ShortStr<20> Position;
  ShortStr<20> Count;
};
static_assert(sizeof(TViewerDeleteRec) == 42);
// 126: fill bytes from one position up to another.
struct TViewerFillRec {
  ShortStr<20> From;
  ShortStr<20> To;
  ShortStr<1> Fill;
};
static_assert(sizeof(TViewerFillRec) == 44);
// 125: the file's size ("+" or "-": relative).
struct TViewerSizeRec {
  ShortStr<20> Size;
  ShortStr<1> Fill;
};
static_assert(sizeof(TViewerSizeRec) == 23);
#pragma pack(pop)

}  // namespace qor

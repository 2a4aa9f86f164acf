// The records of the hex viewer's dialogs (the dialogs file), each the
// exchange of its layout in the order of its controls.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/controls/labels.h"

namespace qor {

// The dialogs of the dialogs file.
enum : int32_t {
  kHexGroupingDialog = 0,
  kHexTextLayoutDialog = 1,
  kHexGoToDialog = 2,
  kHexScreenFileDialog = 3,
  kHexValueDialog = 4,
  kHexAssembleDialog = 6,
  kHexChangesDialog = 7,
  kHexFillChangesDialog = 8,
  kHexFillDirectDialog = 9,
  kHexReadBlockDialog = 10,
  kHexWriteBlockDialog = 11,
  kHexDeleteBlockDialog = 12,
  kHexInsertFileDialog = 13,
  kHexAppendDialog = 14,
  kHexDeleteDialog = 15,
  kHexInsertDialog = 16,
  kHexFindDialog = 103,
  kHexReplaceDialog = 123,
  kHexOperandDialog = 124,
  kHexAddressBaseDialog = 129,
};

#pragma pack(push, 1)
// 0: the grouping of mode Hex (0-4).
struct THexGroupingRec {
  int32_t Grouping = 0;
};
static_assert(sizeof(THexGroupingRec) == 4);
// 1: the layout of mode Txt (0-2) and the bytes of a character/attribute
// row.
struct THexTextLayoutRec {
  int32_t Layout = 0;
  int32_t LineWidth = 0;
};
static_assert(sizeof(THexTextLayoutRec) == 8);
// 2: the position and what it counts from (0 the start, 1 the cursor, 2
// the end, 3 percent of the file).
struct THexGoToRec {
  ShortStr<17> Text;
  int32_t Origin = 0;
};
static_assert(sizeof(THexGoToRec) == 22);
// 3: the text file the screen goes to.
struct THexScreenFileRec {
  ShortStr<79> FileName;
};
static_assert(sizeof(THexScreenFileRec) == 80);
// 4: the values at the cursor: unsigned 8, 16, 32, 64 bits and two more,
// then the same signed.
struct THexValueRec {
  ParamSlot Values[12];
};
static_assert(sizeof(THexValueRec) == 96);
// 124 and 129: the operand of the byte operations, the address base.
struct THexOperandRec {
  ShortStr<3> Text;
};
static_assert(sizeof(THexOperandRec) == 4);
struct THexAddressBaseRec {
  ShortStr<18> Text;
};
static_assert(sizeof(THexAddressBaseRec) == 19);
// 12: the block's start, end and length (16 hexadecimal digits each).
struct THexBlockRec {
  ParamSlot Start, End, Length;
};
static_assert(sizeof(THexBlockRec) == 24);
// 8 and 9: the block and the fill pattern.
struct THexFillRec {
  ParamSlot Start, End, Length;
  ShortStr<19> Pattern;
};
static_assert(sizeof(THexFillRec) == 44);
// 10 and 11: the block, the other file and the offset in it.
struct THexBlockFileRec {
  ParamSlot Start, End, Length;
  ShortStr<250> FileName;
  ShortStr<8> Offset;
};
static_assert(sizeof(THexBlockFileRec) == 284);
// 13: the file to insert, the offset in it and the count.
struct THexInsertFileRec {
  ShortStr<250> FileName;
  ShortStr<8> Offset;
  ShortStr<8> Count;
};
static_assert(sizeof(THexInsertFileRec) == 269);
// 14 and 16: the count and the fill byte.
struct THexCountFillRec {
  ShortStr<21> Count;
  uint8_t Fill = 0;
};
static_assert(sizeof(THexCountFillRec) == 23);
// 15: the count to delete.
struct THexDeleteCountRec {
  ShortStr<23> Count;
};
static_assert(sizeof(THexDeleteCountRec) == 24);
#pragma pack(pop)

#pragma pack(push, 1)
// The find and replace dialogs' records, kept for the whole run. Option
// bits: 1 case-sensitive, 2 whole words, 4 all code pages, 8 a regular
// expression; direction 0 forward, 1 backward; origin 0 the whole file, 1
// from the cursor.
struct THexFindRec {
  ShortStr<250> Text;
  uint32_t Options = 0;
  int32_t Direction = 0;
  int32_t Origin = 0;
};
static_assert(sizeof(THexFindRec) == 263);
struct THexReplaceRec {
  ShortStr<250> Text;
  ShortStr<250> Replacement;
  uint32_t Options = 0;
  int32_t Direction = 0;
  int32_t Origin = 0;
};
static_assert(sizeof(THexReplaceRec) == 514);
#pragma pack(pop)
inline THexFindRec HexFindRec;
inline THexReplaceRec HexReplaceRec;

// The records kept for the whole run (the last input of their dialogs).
inline THexGoToRec HexGoToRec;
inline THexScreenFileRec HexScreenFileRec;
inline THexFillRec HexFillRec;
inline THexBlockFileRec HexBlockFileRec;
inline THexInsertFileRec HexInsertFileRec;
inline THexCountFillRec HexCountFillRec;
inline THexDeleteCountRec HexDeleteCountRec;

}  // namespace qor

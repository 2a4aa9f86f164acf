// The panel's group selections: by mask (the mask prompt the copy
// commands share), invert, unselect all, the remembered selection, and
// the marks of a comparison with the other panel.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

class TFileCollection;
class TFilePanel;

#pragma pack(push, 1)
// The mask prompt's data (dialogs 19 and 20): the mask and the check
// boxes (bit 0 the first, bit 1 the second).
struct TFileMaskRec {
  ShortStr<255> Mask;
  int32_t Check = 0;
};
// The last mask prompt as the desktop file keeps it.
struct TSelectMaskRec {
  ShortStr<254> Mask;
  int32_t Check = 0;
};
// The comparison's options (dialog 25): the low byte the equality
// criteria of the file collection (0x01 size, 0x02 time, 0x04 not newer,
// 0x08 attributes, 0x10 contents, 0x20 never equal), 0x40 marks the
// records that have an equal one instead of those that have none, 0x80
// compares directories by their trees; the names that take part; Action
// 0 clears every mark first and selects, else unselects.
struct TCompareOptions {
  int32_t Options = 0;
  ShortStr<250> Mask = "*.*";
  int32_t Action = 0;
};
#pragma pack(pop)
static_assert(sizeof(TFileMaskRec) == 260);
static_assert(sizeof(TSelectMaskRec) == 259);
static_assert(sizeof(TCompareOptions) == 259);

enum : uint32_t {
  kCmpNeverEqual = 0x20,
  kCmpMarkEqual = 0x40,
  kCmpTrees = 0x80,
};

// Kept for the run (the comparison's dialog starts from it).
inline TCompareOptions CompareOptions;

// The mask prompt (dialog 19 to select, 20 to unselect; history 111): the
// mask starts as the newest history line ("*.*" without one), trimmed;
// the boxes from Check1 and Check2. False when cancelled.
bool AskFileMask(bool Select, String& Mask, bool& Check1, bool& Check2);

// Select (or unselect) the records whose names fit a mask the user gives;
// Invert presets the prompt's invert box. False when cancelled.
bool SelectByMask(TFilePanel* Panel, bool Select, bool Invert);
// Every file gets the opposite mark (directories too with Dirs); ".." is
// never selected.
void InvertSelection(TFilePanel* Panel, bool Dirs);
void UnselectAll(TFilePanel* Panel);
// Store: the upper-cased names of the selected records are remembered;
// else the marks become what was remembered.
void RememberSelection(TFilePanel* Panel, bool Store);
// Marks the records of both panels by comparison (dialog 25).
void ComparePanels(TFilePanel* Initiator, TFilePanel* Target);
// A against B (and B against A with BothWays: the panels); without
// BothWays the contents of two directories, true when every record of A
// has its equal in B.
bool CompareLists(TFileCollection* A, TFileCollection* B, bool BothWays);

}  // namespace qor

// The list of video modes the user can step through: records kept in two
// sorted collections at once, one by identifier (owning them) and one by
// size (1-based positions in it are the indexes the interface takes).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"

namespace qor {

#pragma pack(push, 1)
struct TVideoModeRec {
  uint16_t Id = 0;        // 3 for 80 x 25, 0xFF + 256 * k for the others
  uint16_t Cols = 0;
  uint16_t Rows = 0;
  uint8_t Reserved = 0;
  uint8_t InCycle = 0;    // offered when the modes are stepped through
  uint8_t Marked = 0;     // its name ends with "G"
  ShortStr<11> Name;      // rebuilt from the size, never stored
};
#pragma pack(pop)
static_assert(sizeof(TVideoModeRec) == 21);
// The bytes of a record that are stored.
inline constexpr std::size_t kStoredVideoModeBytes = 9;

class TVideoModeCollection : public TSortedCollection {
 public:
  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
};

// The same records by columns, then rows; it does not own them.
class TVideoModeSizeIndex : public TSortedCollection {
 public:
  TVideoModeSizeIndex(int32_t ALimit, int32_t ADelta) : TSortedCollection(ALimit, ADelta) { KeepItems = 1; }
  int32_t Compare(void* Key1, void* Key2) override;
};

extern TVideoModeCollection* VideoModes;
extern TVideoModeSizeIndex* VideoModeSizes;
extern uint8_t VideoModeCount;

void BuildVideoModeList();
void FreeVideoModeLists();
// The record of that size, made and inserted when there is none; nullptr
// when the list holds its 255 modes already.
TVideoModeRec* AddVideoMode(uint16_t Id, uint16_t Cols, uint16_t Rows, uint8_t Reserved, uint8_t InCycle,
                            uint8_t Marked);
void DeleteVideoMode(TVideoModeRec* Rec);
String MakeVideoModeName(uint16_t Cols, uint16_t Rows);
// The I-th record in size order (1-based).
TVideoModeRec* GetVideoModeEntry(int32_t I);
TVideoModeRec* FindVideoMode(uint16_t Id);
TVideoModeRec* FindVideoModeBySize(uint16_t Cols, uint16_t Rows);
// Reads "<columns> x <rows>" (separator x, X, the Cyrillic х or Х, or *).
bool ParseVideoModeStr(std::string_view S, int32_t& Cols, int32_t& Rows);
TVideoModeRec* FindVideoModeByName(std::string_view S);
uint16_t NextVideoMode(uint16_t Id);
uint16_t FirstFreeVideoModeId();
void StoreVideoModes(TStream& S);
void LoadVideoModes(TStream& S);

}  // namespace qor

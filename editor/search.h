// The editor's search and replace: the program-wide settings that the find
// and replace dialogs edit and the desktop file keeps, and RunSearch, which
// finds the next (or previous) occurrence from the cursor and replaces it,
// with a question each time or all at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TEditor;
class TRegExp;

// SearchOptions bits.
enum : uint32_t {
  kSearchCase = 0x01,        // case-sensitive
  kSearchWords = 0x02,       // whole words only
  kSearchAnyCodePage = 0x04,  // in the DOS, Windows and KOI8 forms of the text at once
  kSearchRegExp = 0x08,      // a regular expression
  kSearchAsk = 0x10,         // a question before each replacement
  kSearchProgress = 0x20,    // the text redrawn while replacing
};
// SearchDirection bit 0: backwards.
inline constexpr uint32_t kSearchBackward = 0x01;
// SearchScope: only inside the shown block.
inline constexpr uint32_t kSearchInBlock = 1;
// SearchOrigin: the dialogs start the search at the cursor; any other
// value starts it at the start (backwards: the end) of the text.
inline constexpr uint32_t kSearchFromCursor = 0;

#pragma pack(push, 1)
// What the find dialog (44) edits: everything up to the text to find; the
// replace dialog (43) also the replacement.
struct TEditorFindRec {
  uint32_t SearchOptions = 0;
  uint32_t SearchDirection = 0;
  ShortStr<250> LineFilter;  // only lines holding it (as it stands) are searched
  uint32_t SearchScope = 0;
  uint32_t SearchOrigin = kSearchFromCursor;
  ShortStr<250> FindText;
};
struct TEditorReplaceRec : TEditorFindRec {
  ShortStr<250> ReplaceText;  // for a regular expression a template ($1, $& ...)
};
#pragma pack(pop)
static_assert(sizeof(TEditorFindRec) == 518);
static_assert(sizeof(TEditorReplaceRec) == 769);

struct TSearchSettings : TEditorReplaceRec {
  // FindText for each line; after a match the text that matched (so its
  // length is the match's).
  std::string MatchText;
  uint8_t ReplaceMode = 0;  // 1: the search replaces
  uint8_t ReplaceAll = 0;   // 1: every occurrence
  // Compiled from FindText on first use (owned); freed when the pattern
  // changes.
  TRegExp* SearchRegExp = nullptr;
  // Where the previous run left off.
  TPoint LastMatch{-1, -1};
};
inline TSearchSettings SearchSettings;

// The settings as the desktop file keeps them: the record up to
// ReplaceAll with four zero bytes for MatchText, then four zero bytes for
// the compiled expression; LastMatch is not kept.
inline constexpr std::size_t kStoredSearchSize = 779;
void StoreSearchSettings(std::array<uint8_t, kStoredSearchSize>& Block);
// The expression is dropped (it is compiled again on use).
void LoadSearchSettings(const std::array<uint8_t, kStoredSearchSize>& Block);
// The expression freed and every setting back to its start (the
// program's end and the tests).
void ResetSearchSettings();

// The next occurrence from the cursor by the settings; true when at least
// one was found.
bool RunSearch(TEditor& E);

// Texts and options of the search.
enum : int32_t {
  kTxtNotFound = 118,
  kTxtSearchTitle = 367,
  kTxtReplaceThis = 373,
  kTxtStopSearch = 455,
  kTxtReplacedCount = 783,
};
inline constexpr uint32_t kReplaceQuestionOptions = 0x18A04;  // Yes, No, All, Cancel
inline constexpr int32_t kReplaceBoxWidth = 50, kReplaceBoxHeight = 8;

// Where the replacement question stands on a desktop of Desk's size: 50 x 8,
// centred across, in the lower half when the match (its screen row
// MatchRow, desktop coordinates) lies in the upper half and in the upper
// half otherwise.
TRect ReplaceQuestionBounds(TPoint Desk, int32_t MatchRow);

}  // namespace qor

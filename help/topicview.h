// The topic view: the scrolling view of the help window that shows one
// topic of the program's own help file. It draws the wrapped text with its
// links and colour marks, moves a text cursor, follows links by key and
// mouse, selects and copies text, goes back through a history of 199
// positions, keeps ten bookmarks that the desktop file carries from run to
// run, steps through the topics in index order, jumps to a topic by number,
// searches the topics for a text and switches to the other configuration's
// help file keeping the topic.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/strtypes.h"
#include "help/format/helpfile.h"
#include "shell/desktopfile.h"
#include "ui/lists/scrollers.h"

namespace qor {

// The topic view's own help context.
inline constexpr uint16_t hcHelpTopicView = 0xBBB0;
// The contents and the index of the help file.
inline constexpr int32_t kHelpContents = 2;
inline constexpr int32_t kHelpIndex = 3;

// The commands the view answers.
enum : uint32_t {
  cmHelpCopy = 21,
  cmHelpCopyToSystem = 19023,
  cmHelpSearch = 10608,
  cmHelpSearchAgain = 10609,
  cmHelpOtherConfig = 63299,
  cmHelpToggleBookmark = 13000,  // 13000-13009: bookmarks 0-9
  cmHelpGoToBookmark = 13010,    // 13010-13019
  cmHelpNextLink = 12,
  cmHelpBack = 13,
  cmHelpTopics = 14,
  cmHelpPrevLink = 28,
};

// The language texts and dialogs of the view.
enum : int32_t {
  kHelpSearchDialog = 18,
  kHelpGoToDialog = 155,
  kHelpNotFoundText = 118,
  kHelpSearchingForText = 119,
  kHelpSearchText = 367,
  kHelpStopSearchText = 455,
};

// The search options: case sensitive, from the cursor, whole words, a
// regular expression, the shown topic only.
enum : uint32_t {
  kHelpCaseSensitive = 0x01,
  kHelpFromCursor = 0x02,
  kHelpWholeWords = 0x04,
  kHelpRegExp = 0x08,
  kHelpThisTopic = 0x10,
};

#pragma pack(push, 1)
// A place in the help: the help file's configuration, the topic, the
// view's offset and cursor, the help window's size and origin.
struct THelpPosition {
  uint8_t Config = 0;
  int32_t Context = 0;
  int32_t DeltaX = 0;
  int32_t DeltaY = 0;
  int32_t CursorX = 0;
  int32_t CursorY = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
};
struct THelpBookmark {
  uint8_t Set = 0;
  THelpPosition Position;
};
// The data of the search dialog (18) and of the go-to dialog (155).
struct THelpSearchRec {
  uint32_t Options = 0;
  String Text;
};
struct THelpGoToRec {
  String Text;
};
#pragma pack(pop)
static_assert(sizeof(THelpPosition) == 37);
static_assert(sizeof(THelpBookmark) == 38);
static_assert(sizeof(THelpSearchRec) == 260);
static_assert(sizeof(THelpGoToRec) == 256);
// The ten bookmarks are the desktop file's block of 380 bytes.
static_assert(sizeof(HelpBookmarks) == 10 * sizeof(THelpBookmark));

// The 24 separators of the word moves, the quick search and the search
// for whole words.
bool IsHelpSeparator(char C);

// Bookmark D (0-9) as the desktop file holds it; a record whose flag is
// not 0 or 1, whose configuration is not 0 or 1 or whose topic is a colour
// mark counts as not set.
THelpBookmark GetHelpBookmark(int32_t D);
void PutHelpBookmark(int32_t D, const THelpBookmark& B);
bool HelpBookmarkSet(const THelpBookmark& B);

// The unit's settings that outlive the views: the block cursor, the column
// selection, the search options and text.
struct THelpViewState {
  bool BlockCursor = false;
  bool ColumnSelection = false;
  uint32_t SearchOptions = kHelpThisTopic;
  String SearchText;
};
inline THelpViewState HelpViewState;

// A link of the topic at the present width: where its first character
// shows (0-based column, 1-based line), how long it is and where it leads.
struct THelpLink {
  int32_t Column = 0;
  int32_t Line = 0;
  uint8_t Length = 0;
  int32_t Target = 0;
};

class THelpTopicView : public TScroller {
 public:
  TNativeHelpFile* HelpFile = nullptr;
  THelpTopic* Topic = nullptr;
  std::vector<THelpLink> Links;
  int32_t CurrentContext = 0;
  int32_t SelectedLink = 0;
  String QuickSearch;
  int32_t SelStartLine = 0;
  uint8_t SelStartCol = 0;
  int32_t SelEndLine = 0;
  uint8_t SelEndCol = 0;
  uint8_t AnchorCol = 0;
  int32_t AnchorLine = 0;
  bool Selected = false;
  bool RedrawLock = false;
  int32_t HistoryCount = 1;
  std::array<THelpPosition, 200> History{};
  TView* Margin = nullptr;
  TView* Indicator = nullptr;
  bool Invalid = false;

  // Owns AHelpFile.
  THelpTopicView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, TNativeHelpFile* AHelpFile,
                 int32_t Context);
  void Done(bool Free) override;
  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  bool Valid(uint32_t Command) override;

  void SavePosition(THelpPosition& P);
  void PushHistory(const THelpPosition& P);
  bool SwitchTopic(int32_t Context);
  bool GoToPosition(bool SaveCurrent, const THelpPosition& P);
  void RestorePosition(bool KeepBounds, const THelpPosition& P);
  bool ReopenHelpFile(std::string_view Name);

  // The cursor's 1-based line and column.
  int32_t CursorLine() const { return Delta.Y + Cursor.Y + 1; }
  int32_t CursorColumn() const { return Delta.X + Cursor.X + 1; }
  // The cursor to 1-based Column and Line (kept inside the text and one
  // line below it), the view scrolled to show it.
  void PlaceCursor(int32_t Column, int32_t Line);

  void SetSelection(int32_t EndCol, int32_t EndLine, int32_t StartCol, int32_t StartLine);
  void ExtendSelection(int32_t Col, int32_t Line);
  void ClearSelection();
  // Line L's selected columns, 1-based, End exclusive; false when it has
  // none.
  bool SelectedColumns(int32_t L, int32_t& Start, int32_t& End) const;

  void HistoryBack();
  void ToggleBookmark(int32_t D);
  void GoToBookmark(int32_t D);
  // The search of the options and text (commands 10608 and 10609).
  void Search(uint32_t How, std::string_view Text);
  void CopySelection(bool ToSystem);

 private:
  void BuildLinks();
  void SetTopicLimit();
  void MoveCursorIntoSight();
  bool HandleKey(uint32_t Code, uint8_t Char);
  void HandleCommand(TEvent& E);
  void HandleMouse(TEvent& E);
  bool QuickSearchKey(uint8_t Char);
  void WordRight(bool SeparatorsFirst);
  void WordLeft();
  void StepLink(bool Forward);
  void FocusLink(int32_t Index);
  void FollowLink();
  void StepTopic(bool Forward);
  void GoToTopicNumber();
  void OtherConfiguration();
  void PostKey(uint32_t Code);
  // The group the view's dialogs and boxes run in: the application when
  // the help window runs modally there, else the desktop.
  bool RunsInApplication() const;
};

}  // namespace qor

// The help viewer: the scrolling view that shows the topics of the
// installed help files (help/kinds/catalog.h). Each topic entry is laid out
// by a help page (help/viewer/helppage.h); the viewer moves a text cursor
// over it, marks and copies a block, steps through and follows the links,
// finds a link by the first letters typed, and goes back through the 30
// pages left last. The index of the catalogue is kept with its page while
// the catalogue stays the same.
//
// Coordinates are the page's: X the column of a page line, Y the line;
// the scroller's Delta is the page point shown at the view's top left.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/strtypes.h"
#include "help/kinds/topics.h"
#include "help/viewer/helppage.h"
#include "ui/lists/scrollers.h"

namespace qor {

// The commands of the help system.
enum : uint32_t {
  cmHelpViewerCopy = 21,             // the block to the clipboard
  cmHelpWordAtCursor = 11420,        // a view fills the String its info points to with its word
  cmHelpTableOfContents = 11421,
  cmHelpShowIndex = 11422,
  cmHelpOnWord = 11423,
  cmHelpPreviousTopic = 11424,
  cmHelpInstallFiles = 11425,
  cmHelpViewerBack = 11426,
  cmHelpCatalogRebuilt = 11427,      // broadcast: the catalogue was built again
  cmHelpAddFile = 11428,
  cmHelpDeleteFile = 11430,
  cmHelpCursorLeft = 11433,
  cmHelpCursorRight = 11434,
  cmHelpLineStart = 11435,
  cmHelpLineEnd = 11436,
  cmHelpScreenTop = 11437,
  cmHelpScreenBottom = 11438,
  cmHelpLineUp = 11439,
  cmHelpLineDown = 11440,
  cmHelpPageUp = 11441,
  cmHelpPageDown = 11442,
  cmHelpDocumentStart = 11443,
  cmHelpDocumentEnd = 11444,
  cmHelpWordLeft = 12110,
  cmHelpWordRight = 12111,
  cmHelpViewerCopyToSystem = 19023,  // the block to the desktop's clipboard in any case
  cmHelpRefresh = 65521,             // the help windows draw themselves again
};

// The viewer's context menu in the dialogs file.
inline constexpr int32_t kHelpViewerMenu = 154;

// A page left behind: where it leads back to.
struct THelpHistoryRecord {
  int32_t TopicId = 0;
  TPoint Delta;
  TPoint Cursor;
  int32_t SelectedLink = -1;
  int32_t FileNo = 0;
};

inline constexpr int32_t kHelpHistorySize = 30;

class THelpViewer : public TScroller {
 public:
  // The block: Start inclusive, End exclusive; empty when they are equal.
  TPoint BlockStart, BlockEnd;
  // While set, cursor moves leave the block alone.
  bool SuppressBlock = false;
  TPoint PageCursor;
  int32_t Margin = 1;
  THelpPage* Page = nullptr;  // nil: an empty view
  int32_t SelectedLink = -1;
  int32_t PageDrawLock = 0;
  bool RedrawPending = false;
  bool CursorPending = false;
  uint32_t LastMenuCommand = 0;
  std::array<THelpHistoryRecord, kHelpHistorySize + 1> History{};
  int32_t HistoryCount = 0;
  // Each link's text, trimmed, and its index, in link order.
  std::vector<std::pair<std::string, int32_t>> LinkTexts;
  String SearchText;
  bool Searching = false;
  TTopicEntry* IndexEntry = nullptr;
  THelpPage* IndexPage = nullptr;  // owns IndexEntry

  THelpViewer(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar);
  void Done(bool Free) override;
  // A topic is laid out again for the new width, the cursor kept on the
  // same text and on the same row of the view; the index keeps its
  // layout.
  void ChangeBounds(const TRect& Bounds) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;

  // The cursor commands; each ends in SetCursor, so Shift extends the
  // block.
  void CursorLeft();
  void CursorRight();
  void WordLeft();
  void WordRight();
  void LineStart();
  void LineEnd();
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void DocumentStart();
  void DocumentEnd();
  void ScreenTop();
  void ScreenBottom();
  // The view scrolled so that the cursor shows; Mode 1 also brings it into
  // the middle third of the rows.
  void ScrollToCursor(int32_t Mode);
  void LockDraw();
  void UnlockDraw();
  void BlockChanged();
  void SetBlock(TPoint Start, TPoint End);
  bool IsLineSelectable(int32_t) const { return true; }
  // A key of the viewer's table becomes its command.
  void MapKey(TEvent& E);
  // Menu 154 at Where (view coordinates); its command goes to the
  // application.
  void ContextMenu(TPoint Where);
  void UpdateCursor();
  // The cursor to Column (0-256) of Line (within the page), the link
  // under it selected; with Shift held and SuppressBlock clear the block
  // follows it.
  void SetCursor(int32_t Column, int32_t Line);

  // The page's parts; nothing without a page.
  int32_t LineCount() const;
  std::string GetLine(int32_t Index) const;
  // With tabs expanded to multiples of 8 columns.
  std::string GetExpandedLine(int32_t Index) const;
  int32_t LinkCount() const;
  std::pair<TPoint, TPoint> GetLinkRect(int32_t Index) const;
  int32_t LinkFileNo(int32_t Index) const;
  int32_t LinkTopicId(int32_t Index) const;
  String GetLinkTitle(int32_t Index) const;
  // The text the link covers on the expanded lines.
  std::string GetLinkText(int32_t Index) const;
  int32_t SpanCount() const;
  std::pair<TPoint, TPoint> GetSpan(int32_t Index) const;
  uint8_t SpanColour(int32_t Index) const;
  uint8_t SpanMask(int32_t Index) const;

  // Tab and Shift+Tab: the next or the previous link, wrapping.
  void NextLink(bool Forward);
  // The index (built when none is kept), the page left recorded.
  void ShowIndex();
  // The topic from the catalogue, the page left recorded.
  void ShowTopic(int32_t FileNo, int32_t TopicId);
  // Entry shown (the viewer's page owns it); nil empties the view.
  void SetTopic(TTopicEntry* Entry);
  void SelectLink(int32_t Index);
  void FollowLink(int32_t Index);
  void Back();
  void Reflow();
  // The first link whose text begins with Text, ignoring case: the cursor
  // goes behind the letters typed.
  void IncrementalSearch(std::string_view Text);

 private:
  void Fetch(int32_t FileNo, int32_t TopicId, bool Push);
  void Go(bool Push, TTopicEntry* Entry);
  void RebuildLinkTexts();
  void CopyBlock(bool ToSystem);
  bool RunCommand(uint32_t Command);
  bool HandleKey(uint32_t Code);
  void HandleMouse(TEvent& E);
  void DropIndex();
  void LockOwner();
  void UnlockOwner();
  // The link whose rectangle holds P, -1 for none.
  int32_t LinkAt(TPoint P) const;
  // The shift bits of the key being handled.
  bool KeyShift_ = false;
};

}  // namespace qor

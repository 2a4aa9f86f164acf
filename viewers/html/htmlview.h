// The HTML viewer: its window (a page view between a title line and a
// goto line, a status line on the bottom frame), the page view with its
// line store, drawing, links, history and stored form, the keys, the
// selection, the bookmarks and the searches of the page view.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"
#include "editor/moves.h"
#include "ui/lists/scrollers.h"
#include "ui/windows/windows.h"
#include "viewers/html/htmlparser.h"

namespace qor {

class TMemoryStream;
class TXlatTable;

// The view's options.
enum : uint32_t {
  hvCtrlK = 0x1,
  hvCtrlQ = 0x2,
  hvBlockShown = 0x4,
  hvMatchShown = 0x8,
  hvNoScrollFrame = 0x10,
  hvPlainTables = 0x20,
  hvLoadError = 0x8000,
};

// The search options.
enum : uint32_t {
  hsCaseSensitive = 0x1,
  hsFromCursor = 0x2,
  hsWholeWords = 0x4,
  hsRegExp = 0x8,
  hsInBlock = 0x10,
  hsBackward = 0x20,
};

// Texts and dialogs.
enum : int32_t {
  kHtmlNotFoundText = 118,
  kHtmlFileNotFoundText = 194,
  kHtmlErrorTitleText = 502,
  kHtmlSearchDialog = 167,
  kHtmlGotoLineDialog = 46,
};

inline constexpr uint16_t hcHtmlView = 8063;

#pragma pack(push, 1)
// The search dialog's data: the options, then the text.
struct THtmlSearchRec {
  uint32_t Options = 0;
  ShortStr<250> Text;
};
// The line-number dialog's data: the editor's record of the same dialog.
using THtmlGotoRec = TEditorGotoRec;
// The selection: start line and column, end line and column (1-based
// columns, the end exclusive).
struct THtmlBlock {
  int32_t StartLine = 0;
  uint8_t StartCol = 1;
  int32_t EndLine = 0;
  uint8_t EndCol = 1;
};
struct THtmlBookmark {
  int32_t Col = -1;
  int32_t Line = -1;
};
#pragma pack(pop)
static_assert(sizeof(THtmlSearchRec) == 255);
static_assert(sizeof(THtmlGotoRec) == 256);
static_assert(sizeof(THtmlBlock) == 10);
static_assert(sizeof(THtmlBookmark) == 8);

// The search options and text all HTML views share.
struct THtmlSearchState {
  uint32_t Options = 0;
  ShortStr<250> Text;
};
inline THtmlSearchState HtmlSearch;

struct THtmlHistoryItem {
  int32_t Line = 0;
  uint8_t Col = 0;
  PString FileName = nullptr;
  PString LinkText = nullptr;
};

// The places visited, in order.
class THtmlHistory : public TCollection {
 public:
  static constexpr int32_t TypeNumber = 28019;
  using TCollection::TCollection;
  void FreeItem(void* Item) override;
  void* GetItem(TStream& S) override;
  void PutItem(TStream& S, void* Item) override;
  THtmlHistoryItem* ItemAt(int32_t I) { return static_cast<THtmlHistoryItem*>(At(I)); }
};

class THtmlView;

class THtmlStatusLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 28020;
  explicit THtmlStatusLine(const TRect& Bounds);
  explicit THtmlStatusLine(LoadTag T) : TView(T) {}
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  int32_t GetMouseShape(TEvent& E) override;
  // The zone of a cell: 0 the link mark, 1 the position, 2 the code page,
  // 3 the bookmarks, 4 the block mode, -1 none.
  int32_t ZoneAt(int32_t X) const;
};

class THtmlTitleLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 28021;
  explicit THtmlTitleLine(const TRect& Bounds);
  explicit THtmlTitleLine(LoadTag T) : TView(T) {}
  void Draw() override;
  TPalette GetPalette() override;
};

class THtmlGotoLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 28022;
  explicit THtmlGotoLine(const TRect& Bounds);
  explicit THtmlGotoLine(LoadTag T) : TView(T) {}
  void Draw() override;
  TPalette GetPalette() override;
};

class THtmlView : public TScroller {
 public:
  static constexpr int32_t TypeNumber = 28023;

  TLongintCollection* LineOffsets = nullptr;
  TMemLimitStringCollection* LineCache = nullptr;
  THtmlHistory* History = nullptr;
  TMemoryStream* LineStore = nullptr;
  THtmlParser* Parser = nullptr;
  PString FileName = nullptr;
  THtmlBlock* BlockRec = nullptr;
  uint8_t AnchorCol = 1;
  int32_t AnchorLine = 0;
  std::array<THtmlBookmark, 10> Bookmarks{};
  uint32_t ViewOptions = 0;
  uint8_t Reserved = 0;
  int32_t HistoryIndex = 0;
  TXlatTable* Xlat = nullptr;
  THtmlLink* CurrentLink = nullptr;
  String MissingAnchor;
  int32_t CacheBase = 0x7FFFFFFF;
  // The incremental search.
  bool QuickTyped = false;
  bool QuickSilent = false;
  ShortStr<63> QuickText;
  int32_t QuickStartLine = 0;
  uint32_t QuickOptions = 0;
  bool QuickActive = false;
  uint8_t DrawLock = 0;
  uint8_t DocValid = 0;
  uint8_t ColumnBlock = 0;
  // Set while the window is read from a stream: a page that cannot be
  // read shows the error page instead of a message.
  bool Restoring = false;
  // The sibling lines, found when drawn.
  THtmlStatusLine* StatusLine = nullptr;
  THtmlTitleLine* TitleLine = nullptr;
  THtmlGotoLine* GotoLineView = nullptr;

  THtmlView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar);
  explicit THtmlView(LoadTag T);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  uint16_t GetHelpCtx() override;
  void SetState(uint32_t AState, bool Enable) override;

  int32_t LineCount() const { return LineOffsets ? LineOffsets->Count : 0; }
  bool OnDesktop() const;
  void LoadDocument(std::string_view Name);
  void OpenFile(std::string_view Path);
  // Line N as pairs (translated for the display), and its characters.
  String GetLine(int32_t N);
  String GetLineText(int32_t N);
  void FreeCache();

  int32_t CursorLine() const { return Delta.Y + Cursor.Y; }
  int32_t CursorCol() const { return Delta.X + Cursor.X; }
  void GotoPos(bool AtTop, int32_t Line, int32_t Column);
  void GotoLine(int32_t N);
  void NextLink(bool Backward);
  // The word at the cursor; First and Last its 0-based columns.
  String WordAtCursor(int32_t* First = nullptr, int32_t* Last = nullptr);

  void FollowLink();
  void GotoAnchor(std::string_view Name);
  void PushHistory();
  void Back();
  void GoHistory(int32_t Index);

  // The selection.
  bool BlockShown() const { return (ViewOptions & hvBlockShown) != 0; }
  void SetBlock(int32_t StartLine, int32_t StartCol, int32_t EndLine, int32_t EndCol);
  void ExtendBlock(int32_t Line, int32_t Col);
  void ClearBlock();
  // Line L's selected columns, 1-based with End exclusive; false: none.
  bool BlockColumns(int32_t L, int32_t& Start, int32_t& End) const;
  void SelectAll();
  void ToggleBookmark(int32_t D);
  void GotoBookmark(int32_t D);

  void FindDialog();
  void GotoLineDialog();
  // False when nothing was found (or the search was stopped).
  bool Search(uint32_t How, std::string_view Text);
  void SearchAgain(uint32_t Add, uint32_t Remove);
  void StartQuickSearch();
  void QuickSearchKey(uint32_t KeyCode, uint8_t Char);
  void EndQuickSearch();
  void CopyToClipboard(bool ToSystem);
  void ScrollAuto(uint32_t KeyCode);
  void RedrawAll();
  void DrawLines();

 private:
  void HandleKey(TEvent& E);
  void HandleCommand(TEvent& E);
  void HandleMouse(TEvent& E);
  bool MoveKey(uint32_t Code);
  void ReadCache(int32_t N);
  String ReadLine(int32_t Offset);
  void ResetDocument();
  bool AddLine(std::string_view Pairs, int32_t& Widest);
};

class THtmlWindow : public TWindow {
 public:
  static constexpr int32_t TypeNumber = 28024;
  THtmlStatusLine* StatusLine = nullptr;
  THtmlTitleLine* TitleLine = nullptr;
  THtmlGotoLine* GotoLine = nullptr;
  THtmlView* View = nullptr;

  THtmlWindow(const TRect& Bounds, std::string_view FileName);
  explicit THtmlWindow(LoadTag T);
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  void Done(bool Free) override;
  TPalette GetPalette() override;
  String GetTitle(int32_t MaxLen) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
  void Zoom() override;
  bool Valid(uint32_t Command) override;
  void ChangeBounds(const TRect& Bounds) override;
  // The framed layout or the frameless one over the whole window.
  void Layout(bool Frameless);
  bool Frameless() const;

 private:
  void Link();
};

// Paths of link targets (ShortenPath is the core's, core/pathnames.h).
String DriveRoot(std::string_view Path);
String DirPart(std::string_view Path);
String ParentDir(std::string_view Path);
String AddDirSeparator(std::string_view Path);
String FileNamePart(std::string_view Path);
String ShortFileName(std::string_view Path);
bool IsCurrentFile(std::string_view A, std::string_view B);
String ResolveHref(std::string_view Href, std::string_view Current);

// The window over the whole desktop, inserted; nothing when the file
// cannot be loaded.
void OpenHtmlViewer(std::string_view FileName);
void RegisterHtmlTypes();

}  // namespace qor

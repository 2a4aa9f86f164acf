// The HTML parser of the HTML viewer: a single-pass state machine that
// reads an HTML file byte by byte and lays it out as display lines for a
// text screen of a given width (word wrap, list indentation, item marks,
// centring, rules, tables as character grids, placeholders for images,
// map areas, LINK elements and frames). Every call of HtmlParse hands out
// one display line: (character, screen attribute) byte pairs. On the way
// it records the links and the named anchors in display coordinates and
// collects the document's title.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"
#include "core/timers.h"

namespace qor {

class TCachedFileStream;
class TXlatTable;

// The screen attributes of the display lines.
inline constexpr uint8_t kHtmlNormal = 0x07;
inline constexpr uint8_t kHtmlEmphasis = 0x09;
inline constexpr uint8_t kHtmlLinkColour = 0x0F;
// The widest wrap width and the most characters of a display line.
inline constexpr int32_t kHtmlMaxWidth = 126;
inline constexpr int32_t kHtmlMaxLine = 127;
// The interval of the user-break check, in milliseconds.
inline constexpr int32_t kHtmlBreakCheckMs = 1080;

// A link in display coordinates: from its start (1-based column) to its
// end (the column just after its last character), across lines when the
// two lines differ. Kind 1: a frame whose SCROLLING attribute says "NO".
struct THtmlLink {
  int32_t StartLine = 0;
  uint8_t StartCol = 0;
  int32_t EndLine = 0;
  uint8_t EndCol = 0;
  PString FileText = nullptr;
  PString AnchorText = nullptr;
  uint8_t Kind = 0;
};

// Links ordered by start line, then start column; duplicates allowed.
// Building is the link being recorded.
class THtmlLinkCollection : public TSortedCollection {
 public:
  THtmlLink Building;

  THtmlLinkCollection(int32_t ALimit, int32_t ADelta);
  void Done(bool Free) override;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  THtmlLink* LinkAt(int32_t Index) { return static_cast<THtmlLink*>(At(Index)); }
};

// A named place: the line and the display length of the line before it.
struct THtmlAnchor {
  int32_t Line = 0;
  uint8_t Col = 0;
  PString Name = nullptr;
};

// Anchors by name (case-blind; nameless ones first), then by place unless
// ByNameOnly, with which the first anchor of a name is found.
class THtmlAnchorCollection : public TSortedCollection {
 public:
  uint8_t ByNameOnly = 0;

  THtmlAnchorCollection(int32_t ALimit, int32_t ADelta);
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  THtmlAnchor* AnchorAt(int32_t Index) { return static_cast<THtmlAnchor*>(At(Index)); }
  // The first anchor named Name (case-blind), nil when there is none.
  THtmlAnchor* FindName(std::string_view Name);
};

// A row of a grid table: its cells, and whether a line of it was shown.
class THtmlRow : public TCollection {
 public:
  uint8_t Emitted = 0;
  using TCollection::TCollection;
};

// A grid table under construction: rows of cells of display lines.
class THtmlTable : public TBaseObject {
 public:
  TCollection* Rows = nullptr;
  String Caption;  // pairs
  uint8_t Cols = 0;
  uint8_t ColWidthLess1 = 0;
  int32_t LinesDone = 0;
  int32_t RowHeight = 0;
  uint8_t HasContent = 0;
  uint8_t Overflow = 0;

  THtmlTable(int32_t ColWidth, int32_t ACols);
  void Done(bool Free) override;
  THtmlRow* LastRow();
  TMemLimitStringCollection* LastCell();
};

// Whether one more item fits into C: not when C is nil or at its largest
// limit, nor when it is full and its grown item table with 8192 bytes to
// spare would not fit into the memory left.
bool CollectionCanGrow(TCollection* C);

// The link covering (Column, Line), nil when none.
THtmlLink* FindLinkAt(THtmlLinkCollection* Links, int32_t Column, int32_t Line);
// The next (previous) link from (Column, Line), nil when none.
THtmlLink* FindLinkFrom(THtmlLinkCollection* Links, bool Backward, int32_t Column, int32_t Line);
bool LinkContains(const THtmlLink& Link, int32_t Column, int32_t Line);

// The text of an entity name ("amp", "65", "#65"); false when it is none.
bool EntityToText(std::string_view Name, String& Text);
// The value of attribute Name (upper case) in a tag text, "" when absent.
String GetTagAttr(std::string_view Name, std::string_view TagText);

class THtmlParser : public TBaseObject {
 public:
  // The mode and layout state of the block elements; a table's first
  // pass keeps a copy to start the second from.
  struct TModes {
    uint8_t InLink = 0, LinkOpen = 0, HasName = 0;
    uint8_t Pre = 0, Listing = 0, Xmp = 0, Heading = 0, HeaderCell = 0, InOl = 0, InUl = 0, InDl = 0, InMenu = 0,
            Quote = 0, InHl = 0, Centering = 0, InTable = 0, RowPending = 0, CellPending = 0, InCaption = 0,
            InTitle = 0, InParagraph = 0, BreakTag = 0, ItemPending = 0, DdPending = 0, HrPending = 0,
            ImgPending = 0, AreaPending = 0, LinkTagPending = 0, FramePending = 0, InComment = 0, InStyle = 0,
            InScript = 0, CenterEnd = 0, CenterStart = 0, BreakPending = 0;
    uint8_t Indent = 0;
    uint8_t Colour = kHtmlNormal;
    uint8_t EmphasisDepth = 0;
    uint8_t OlDepth = 0;
    std::array<int32_t, 32> OlCounter{};
    std::array<int32_t, 64> ListKind{};
    uint8_t ListDepth = 0;
    uint8_t ADepth = 0;
  };

  TCachedFileStream* Input = nullptr;
  TModes M;
  THtmlTable* Table = nullptr;
  int64_t TableStart = 0;
  uint8_t CurCols = 0, MaxCols = 0, NestedTables = 0;
  uint8_t TableState = 0;  // 0 none, 1 measuring, 2 grid, 3 plain, 4 flushing
  uint8_t RowStarted = 0, RestartLine = 0, TableEnd = 0;
  String Title;
  std::array<uint8_t, 256> TagIndex{};
  PString TagList = nullptr;
  String TagText;
  int32_t LineNo = 0;
  uint8_t Width = 0;
  THtmlAnchorCollection* Anchors = nullptr;
  THtmlLinkCollection* Links = nullptr;
  uint8_t TablesEnabled = 0;
  uint8_t LineProduced = 0;
  TXlatTable* Xlat = nullptr;
  // Set when the user stopped the load.
  uint8_t UserBreak = 0;

  THtmlParser(TXlatTable* AXlat, bool ATablesEnabled, uint8_t AWidth);
  void Done(bool Free) override;

  bool Open(std::string_view FileName);
  // The next display line as (character, attribute) pairs.
  String HtmlParse();
  void CloseStream();
  // The input's status; 0 while there is more to read.
  int32_t InputStatus() const;

  // The tag number of an upper-cased tag name (no "/"), 0 when unknown.
  int32_t TagNumber(std::string_view Name) const;

 private:
  // The line being built: characters and their attributes.
  std::array<char, 256> Ch_{};
  std::array<uint8_t, 256> At_{};
  int32_t Len_ = 0;
  int32_t PrefixLen_ = 0;
  bool PrevBlank_ = true;
  bool Appended_ = true;
  int32_t SinceBreak_ = 0;
  int64_t LineMark_ = 0;
  TModes Saved_;
  TEventTimer BreakTimer_;
  int64_t NextCheck_ = 0;
  int32_t LastPercent_ = -1;

  int Next();
  void Back(int64_t N);
  bool Refill();
  void StartLine();
  void ResetLine();
  bool MeasuringOrHidden() const;
  int32_t Limit() const;
  int32_t Slack() const;
  bool InGrid() const { return TableState == 2; }
  // Appends C; false when the line is full and must end (the input has
  // been stepped back as the wrap needs).
  bool Append(char C, bool FromInput);
  bool AppendText(std::string_view S, uint8_t Attr);
  String Finish();
  String Emit(const String& Pairs);
  String Pairs() const;
  void HandleTag(const String& Upper);
  void SetTextColour();
  bool HandlePlaceholders(bool& Finished);
  void StartLink();
  void EndLink();
  void AddAnchor();
  void InsertLink(const THtmlLink& L);
  int32_t GridLinesAbove();
  int32_t CellColumn();
  void AddCellLine();
  void NewRow();
  void NewCell();
  bool FlushStep(String& Out);
  void EndMeasuring(bool AtEnd, String* Top, bool& Produced);
  void TableOverflow();
  void CheckBreak();
};

}  // namespace qor

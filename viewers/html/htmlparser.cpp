/*
 * Turns an HTML byte stream into screen lines, one per call of HtmlParse, each a string of
 * character and attribute pairs. The main loop reads bytes through Next, gathers tags and
 * entities, and lets HandleTag set pending flags in M, which the loop acts on before it reads
 * another byte. A table is read twice: a first pass counts its columns, then the input goes back
 * and the cells are either collected and drawn as a grid or shown as plain text. Links and anchors
 * are recorded by line and column on the way. Open comes before the first HtmlParse.
 */
#include "viewers/html/htmlparser.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"

namespace qor {

namespace {

// The tag names, one blank after each; tag numbers count them from 1.
constexpr std::string_view kTagList =
    "A B BR CENTER DD DL DT EM FRAME H1 H2 H3 H4 H5 H6 HL HR I IMG LH LI LINK LISTING MENU OL P PRE SAMP TABLE TD "
    "TH TITLE TR TT UL XMP .LOCKQUOTE DIV AREA DIR CAPTION STYLE SCRIPT ";
static_assert(kTagList.size() == 176);

// These numbers must follow the order of kTagList, since the constructor numbers the names by
// counting blanks. A name that ends another one has to come first in the list, as "I " does before
// "LI ", because TagNumber takes the first match.
enum : int32_t {
  tgA = 1, tgB, tgBR, tgCENTER, tgDD, tgDL, tgDT, tgEM, tgFRAME, tgH1, tgH2, tgH3, tgH4, tgH5, tgH6, tgHL, tgHR,
  tgI, tgIMG, tgLH, tgLI, tgLINK, tgLISTING, tgMENU, tgOL, tgP, tgPRE, tgSAMP, tgTABLE, tgTD, tgTH, tgTITLE, tgTR,
  tgTT, tgUL, tgXMP, tgQUOTE, tgDIV, tgAREA, tgDIR, tgCAPTION, tgSTYLE, tgSCRIPT
};
static_assert(tgSCRIPT == 43);

// The named entities: the name as a length byte and six characters, the
// code as 16 bits; in byte order of the names.
#pragma pack(push, 1)
struct TEntityRec {
  // Names are at most six characters and are not zero-terminated, so Len is needed to read them.
  // Code needs 16 bits because the table's codes go up to 259.
  uint8_t Len;
  char Name[6];
  uint16_t Code;
};
#pragma pack(pop)
static_assert(sizeof(TEntityRec) == 9);

// The copy stops at six characters while Len keeps the full size, so a longer name would make
// EntityName read past Name.
constexpr TEntityRec E(std::string_view N, uint16_t C) {
  TEntityRec r{static_cast<uint8_t>(N.size()), {}, C};
  for (std::size_t i = 0; i < N.size() && i < 6; ++i) r.Name[i] = N[i];
  return r;
}

// The order is by byte value, where capitals come before small letters: "AElig" stands before
// "Aacute" because E is less than a. Codes 151 to 160 are used here for markup characters, spaces
// and dashes; Replacement must know each code that appears.
constexpr TEntityRec kEntities[] = {
    E("AElig", 198), E("Aacute", 193), E("Acirc", 194), E("Agrave", 192), E("Aring", 197), E("Atilde", 195),
    E("Auml", 196), E("Ccedil", 199), E("ETH", 208), E("Eacute", 201), E("Ecirc", 202), E("Egrave", 200),
    E("Euml", 203), E("Iacute", 205), E("Icirc", 206), E("Igrave", 204), E("Iuml", 207), E("Ntilde", 209),
    E("Oacute", 211), E("Ocirc", 212), E("Ograve", 210), E("Oslash", 216), E("Otilde", 213), E("Ouml", 214),
    E("THORN", 222), E("Uacute", 218), E("Ucirc", 219), E("Ugrave", 217), E("Uuml", 220), E("Yacute", 221),
    E("aacute", 225), E("acirc", 226), E("acute", 180), E("aelig", 230), E("agrave", 224), E("amp", 153),
    E("apos", 259), E("aring", 229), E("atilde", 227), E("auml", 228), E("brvbar", 166), E("bull", 256),
    E("ccedil", 231), E("cedil", 184), E("cent", 162), E("copy", 169), E("curren", 164), E("deg", 176),
    E("divide", 247), E("eacute", 233), E("ecirc", 234), E("egrave", 232), E("emdash", 159), E("emsp", 156),
    E("endash", 158), E("ensp", 155), E("eth", 240), E("euml", 235), E("euro", 258), E("frac12", 189),
    E("frac14", 188), E("frac34", 190), E("gt", 152), E("hearts", 257), E("iacute", 237), E("icirc", 238),
    E("iexcl", 161), E("igrave", 236), E("iquest", 191), E("iuml", 239), E("laquo", 171), E("lt", 151),
    E("macr", 175), E("micro", 181), E("middot", 183), E("nbsp", 157), E("not", 172), E("ntilde", 241),
    E("oacute", 243), E("ocirc", 244), E("ograve", 242), E("ordf", 170), E("ordm", 186), E("oslash", 248),
    E("otilde", 245), E("ouml", 246), E("para", 182), E("plusmn", 177), E("pound", 163), E("quot", 154),
    E("raquo", 187), E("reg", 174), E("sect", 167), E("shy", 173), E("sup1", 185), E("sup2", 178),
    E("sup3", 179), E("szlig", 223), E("thorn", 254), E("times", 215), E("uacute", 250), E("ucirc", 251),
    E("ugrave", 249), E("uml", 168), E("uuml", 252), E("yacute", 253), E("yen", 165), E("yuml", 255),
};
static_assert(std::size(kEntities) == 108);

std::string_view EntityName(const TEntityRec& R) { return std::string_view(R.Name, R.Len); }

// Checked at compile time. The comparison is strict, so a name entered twice stops the build just
// as a misplaced one does.
constexpr bool EntitiesOrdered() {
  for (std::size_t i = 1; i < std::size(kEntities); ++i)
    if (!(std::string_view(kEntities[i - 1].Name, kEntities[i - 1].Len) <
          std::string_view(kEntities[i].Name, kEntities[i].Len)))
      return false;
  return true;
}
static_assert(EntitiesOrdered());

// Binary search of the table; -1 when the name is none of it.
int32_t EntityCode(std::string_view Name) {
  // The match is case-sensitive, which keeps "Eacute" and "eacute" apart. With 108 entries the
  // first probe is index 53, "emsp"; a smaller name continues in 0 to 52, a greater one in 54 to
  // 107.
  int32_t lo = 0, hi = static_cast<int32_t>(std::size(kEntities)) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const std::string_view n = EntityName(kEntities[mid]);
    if (n == Name) return kEntities[mid].Code;
    if (n < Name) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// The replacement of codes 151-259.
std::string_view Replacement(int32_t Code) {
  // The ranges fold accented letters to their base letter, and the switch takes what lies between
  // them. Together they cover 151 to 259 without a gap, so the empty default is not reached from
  // EntityToText, which handles other codes itself.
  static constexpr std::string_view kGrave = "`", kQuote = "\"";
  if (Code >= 155 && Code <= 160) return " ";
  if (Code >= 192 && Code <= 197) return "A";
  if (Code >= 200 && Code <= 203) return "E";
  if (Code >= 204 && Code <= 207) return "I";
  if (Code >= 210 && Code <= 214) return "O";
  if (Code >= 217 && Code <= 220) return "U";
  if (Code >= 224 && Code <= 229) return "a";
  if (Code >= 232 && Code <= 235) return "e";
  if (Code >= 236 && Code <= 239) return "i";
  if (Code >= 242 && Code <= 246) return "o";
  if (Code >= 249 && Code <= 252) return "u";
  switch (Code) {
    case 151: return "<";
    case 152: return ">";
    case 153: return "&";
    case 154: return kQuote;
    case 161: case 162: return "^";
    case 163: return "&";
    case 164: return "$";
    case 165: return "Y";
    case 166: return "|";
    case 167: return "\x15";
    case 168: return kQuote;
    case 169: return "(C)";
    case 170: return "a";
    case 171: return "<<";
    case 172: return "-";
    case 173: return "_";
    case 174: return "(R)";
    case 175: return "-";
    case 176: return "'";
    case 177: return "+/-";
    case 178: return "2";
    case 179: return "3";
    case 180: return kGrave;
    case 181: return "u";
    case 182: return "\x14";
    case 183: return ".";
    case 184: return "c";
    case 185: return "1";
    case 186: return kGrave;
    case 187: return ">>";
    case 188: return "1/4";
    case 189: return "1/2";
    case 190: return "3/4";
    case 191: return "?";
    case 198: return "AE";
    case 199: return "C";
    case 208: return "D";
    case 209: return "N";
    case 215: return "X";
    case 216: return "0";
    case 221: return "Y";
    case 222: return "P";
    case 223: return "B";
    case 230: return "ae";
    case 231: return "c";
    case 240: return "eth";
    case 241: return "n";
    case 247: return ":";
    case 248: return "0";
    case 253: return "y";
    case 254: return "p";
    case 255: return "y";
    case 256: return "\x04";
    case 257: return "\x03";
    case 258: return "E";
    case 259: return "'";
    default: return {};
  }
}

// The '#' is accepted at any position here; EntityToText decides whether the collected name makes
// sense.
bool IsEntityChar(int C) {
  return C == '#' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// A decimal number of digits only; false for anything else.
bool DecimalOf(std::string_view S, int64_t& V) {
  if (S.empty()) return false;
  V = 0;
  for (char c : S) {
    if (c < '0' || c > '9') return false;
    // Capping at 1 << 30 on each digit keeps the product far inside 64 bits however many digits
    // come, and the result still counts as too large for EntityToText.
    V = std::min<int64_t>(V * 10 + (c - '0'), 1 << 30);
  }
  return true;
}

PString NewStrOrNil(std::string_view S) { return S.empty() ? nullptr : NewStr(S); }

PString CopyStr(const HeapStr* P) { return P ? NewStr(P->view()) : nullptr; }

// Columns are stored in one byte, so positions past 255 all collapse to 255.
uint8_t ByteCol(int32_t C) { return static_cast<uint8_t>(std::clamp(C, 0, 255)); }

String PairsOf(std::string_view Chars, uint8_t Attr) {
  String s;
  for (char c : Chars) {
    s.push_back(c);
    s.push_back(static_cast<char>(Attr));
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- entities and attributes

bool EntityToText(std::string_view Name, String& Text) {
  // Three spellings are taken: bare digits, '#' with digits, and a table name. "#65" gives code 65
  // and so "A"; "eacute" gives 233 and so "e". On false, Text is left untouched and the caller
  // shows the "&" as text.
  int64_t code = -1;
  if (Name.empty()) return false;
  if (Name[0] >= '0' && Name[0] <= '9') {
    if (!DecimalOf(Name, code)) return false;
  } else if (Name[0] == '#') {
    if (!DecimalOf(Name.substr(1), code)) return false;
  } else {
    code = EntityCode(Name);
    if (code < 0) return false;
  }
  // Codes up to 150 are passed through as a single byte. A number above 259 has no replacement, so
  // its own name becomes the text: "#8364" is shown as "#8364".
  if (code <= 150) {
    const char c = static_cast<char>(code);
    Text.assign(std::string_view(&c, 1));
  } else if (code > 259) Text.assign(Name);
  else Text.assign(Replacement(static_cast<int32_t>(code)));
  return true;
}

// Name must be given in capitals, because it is looked up in an upper-case copy. The value is cut
// from TagText itself and so keeps its case. In "IMG SRC=a.gif ALT=b" SRC is found at 4, '=' at 7,
// and the value runs from 8 to the blank at 13. An absent attribute and an empty value both give
// an empty string.
String GetTagAttr(std::string_view Name, std::string_view TagText) {
  const String upper = UpCaseLatin(TagText);
  const std::string_view u = upper.view();
  std::size_t from = 0;
  while (from <= u.size()) {
    const std::size_t p = u.find(Name, from);
    if (p == std::string_view::npos) return {};
    // A blank is the only separator to test for, since the main loop turns tabs and line feeds
    // inside a tag into blanks. A hit inside another word is passed over and the search goes on
    // one character later.
    if (p == 0 || u[p - 1] == ' ') {
      const std::size_t eq = u.find('=', p + Name.size());
      if (eq == std::string_view::npos) return {};
      std::size_t v = eq + 1;
      while (v < u.size() && u[v] == ' ') ++v;
      if (v < TagText.size() && TagText[v] == '"') return ExtractQuoted(TagText.substr(v));
      const std::size_t end = TagText.find(' ', v);
      return String(TagText.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v));
    }
    from = p + 1;
  }
  return {};
}

// ---------------------------------------------------------------- links and anchors

THtmlLinkCollection::THtmlLinkCollection(int32_t ALimit, int32_t ADelta) : TSortedCollection(ALimit, ADelta) {
  // Several links may start at the same place, for example when a placeholder has no room for
  // text, so equal keys must be kept.
  Duplicates = 1;
}

// Building is the link still open and is not an item of the collection, so its strings have to be
// released separately.
void THtmlLinkCollection::Done(bool Free) {
  DisposeStr(Building.FileText);
  DisposeStr(Building.AnchorText);
  Building = THtmlLink();
  TSortedCollection::Done(Free);
}

// Orders links by where they start, line first. FindLinkAt, FindLinkFrom and the centring loop in
// Finish all depend on this order.
int32_t THtmlLinkCollection::Compare(void* Key1, void* Key2) {
  const auto* a = static_cast<THtmlLink*>(Key1);
  const auto* b = static_cast<THtmlLink*>(Key2);
  if (a->StartLine != b->StartLine) return a->StartLine < b->StartLine ? -1 : 1;
  return static_cast<int32_t>(a->StartCol) - static_cast<int32_t>(b->StartCol);
}

void THtmlLinkCollection::FreeItem(void* Item) {
  auto* l = static_cast<THtmlLink*>(Item);
  if (!l) return;
  DisposeStr(l->FileText);
  DisposeStr(l->AnchorText);
  delete l;
}

THtmlAnchorCollection::THtmlAnchorCollection(int32_t ALimit, int32_t ADelta) : TSortedCollection(ALimit, ADelta) {
  Duplicates = 1;
}

// Anchors without a name sort before named ones and count as equal to each other. Position breaks
// ties between equal names, except while ByNameOnly is set for a lookup.
int32_t THtmlAnchorCollection::Compare(void* Key1, void* Key2) {
  const auto* a = static_cast<THtmlAnchor*>(Key1);
  const auto* b = static_cast<THtmlAnchor*>(Key2);
  if (!a->Name || !b->Name) return (a->Name ? 1 : 0) - (b->Name ? 1 : 0);
  const int32_t c = CompareStrAnsi(a->Name->view(), b->Name->view(), true);
  if (c != 0 || ByNameOnly) return c;
  if (a->Line != b->Line) return a->Line < b->Line ? -1 : 1;
  return static_cast<int32_t>(a->Col) - static_cast<int32_t>(b->Col);
}

void THtmlAnchorCollection::FreeItem(void* Item) {
  auto* a = static_cast<THtmlAnchor*>(Item);
  if (!a) return;
  DisposeStr(a->Name);
  delete a;
}

// The search key has no position, so ByNameOnly is switched on for the search and then put back;
// left on, it would change how later insertions are ordered. The key's string is temporary and
// freed here.
THtmlAnchor* THtmlAnchorCollection::FindName(std::string_view Name) {
  if (Name.empty()) return nullptr;
  THtmlAnchor key;
  key.Name = NewStr(Name);
  const uint8_t byName = ByNameOnly;
  ByNameOnly = 1;
  int32_t i = 0;
  const bool found = SearchItems(&key, i);
  ByNameOnly = byName;
  DisposeStr(key.Name);
  return found ? AnchorAt(i) : nullptr;
}

// A link over several lines covers the rest of its first line, whole lines between, and its last
// line up to EndCol. Both end columns are inclusive.
bool LinkContains(const THtmlLink& L, int32_t Column, int32_t Line) {
  if (L.StartLine < Line && Line < L.EndLine) return true;
  if (L.StartLine == L.EndLine) return Line == L.StartLine && L.StartCol <= Column && Column <= L.EndCol;
  if (Line == L.StartLine) return Column >= L.StartCol;
  if (Line == L.EndLine) return Column <= L.EndCol;
  return false;
}

THtmlLink* FindLinkAt(THtmlLinkCollection* Links, int32_t Column, int32_t Line) {
  if (!HasItems(Links)) return nullptr;
  THtmlLink key;
  key.StartLine = Line;
  key.StartCol = ByteCol(Column);
  int32_t i = 0;
  // Without an exact hit, i is where the key would be inserted, so the link that may cover the
  // position is the one before it. Before the first link this makes i -1, and the code counts on
  // LinkAt giving null there.
  if (!Links->SearchItems(&key, i)) --i;
  THtmlLink* l = Links->LinkAt(i);
  return l && LinkContains(*l, Column, Line) ? l : nullptr;
}

// Finds the next or previous link from a position, which need not be on a link. With links
// starting at columns 5, 20 and 40 of one line and the position at 22 inside the second, the
// insertion point is 2: forward gives index 2, backward skips the current link and gives index 0.
THtmlLink* FindLinkFrom(THtmlLinkCollection* Links, bool Backward, int32_t Column, int32_t Line) {
  if (!HasItems(Links)) return nullptr;
  THtmlLink key;
  key.StartLine = Line;
  key.StartCol = ByteCol(Column);
  int32_t i = 0;
  if (Links->SearchItems(&key, i)) {
    i += Backward ? -1 : 1;
  } else {
    THtmlLink* before = Links->LinkAt(i - 1);
    const bool inside = before && LinkContains(*before, Column, Line);
    if (Backward) i -= inside ? 2 : 1;
  }
  return Links->LinkAt(i);
}

// Tells whether one more item may be added. Memory is only checked when the collection is full and
// must enlarge: with Limit 10 and Delta 20 that is 30 * 4 + 8192 = 8312 bytes, which has to be
// less than MemAvail reports.
bool CollectionCanGrow(TCollection* C) {
  if (!C || C->Limit >= MaxCollectionSize) return false;
  if (C->Count >= C->Limit && (static_cast<int64_t>(C->Limit) + C->Delta) * 4 + 8192 >= MemAvail()) return false;
  return true;
}

// ---------------------------------------------------------------- the grid table

THtmlTable::THtmlTable(int32_t ColWidth, int32_t ACols)
    : Rows(new TCollection(8, 8)), Cols(static_cast<uint8_t>(ACols)), ColWidthLess1(static_cast<uint8_t>(ColWidth - 1)) {}

void THtmlTable::Done(bool Free) {
  FreeAndClear(Rows);
  TBaseObject::Done(Free);
}

// Null until the first row exists. LastCell passes that on, which is how text before the first
// cell finds no place in the grid.
THtmlRow* THtmlTable::LastRow() { return Rows && Rows->Count ? static_cast<THtmlRow*>(Rows->At(Rows->Count - 1)) : nullptr; }

TMemLimitStringCollection* THtmlTable::LastCell() {
  THtmlRow* r = LastRow();
  return r && r->Count ? static_cast<TMemLimitStringCollection*>(r->At(r->Count - 1)) : nullptr;
}

// ---------------------------------------------------------------- the parser

THtmlParser::THtmlParser(TXlatTable* AXlat, bool ATablesEnabled, uint8_t AWidth)
    : Width(static_cast<uint8_t>(std::clamp<int32_t>(AWidth, 16, kHtmlMaxWidth))),
      TablesEnabled(ATablesEnabled ? 1 : 0),
      Xlat(AXlat) {
  M.Colour = kHtmlNormal;
  TagList = NewStr(kTagList);
  int32_t tag = 1;
  // TagIndex is addressed by character position in kTagList: the entry where a name starts holds
  // its number. "A" starts at 0 and gets 1, "B" starts at 2 and gets 2. The final blank is left
  // out, as no name follows it.
  TagIndex[0] = 1;
  for (std::size_t p = 0; p + 1 < kTagList.size(); ++p)
    if (kTagList[p] == ' ') TagIndex[p + 1] = static_cast<uint8_t>(++tag);
  Anchors = new THtmlAnchorCollection(10, 20);
  Links = new THtmlLinkCollection(10, 20);
  NewTimer(BreakTimer_, kHtmlBreakCheckMs);
}

void THtmlParser::Done(bool Free) {
  CloseStream();
  FreeAndClear(Anchors);
  DisposeStr(TagList);
  TagList = nullptr;
  FreeAndClear(Links);
  FreeAndClear(Table);
  TBaseObject::Done(Free);
}

// After a failure Input stays in place with its error status, so InputStatus can still report the
// reason.
bool THtmlParser::Open(std::string_view FileName) {
  CloseStream();
  Input = new TCachedFileStream(FileName, stOpenReadShared, 4096);
  if (Input->Status != stOk) return false;
  uint8_t bom[3] = {};
  const int64_t size = Input->GetSize();
  if (size >= 3) Input->Read(bom, 3);
  // A UTF-8 byte order mark is skipped by leaving the position behind it. Any other start, or a
  // file under three bytes, is read again from 0.
  if (!(bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)) Input->Seek(0);
  NextCheck_ = 0;
  return Input->Status == stOk;
}

void THtmlParser::CloseStream() { FreeAndClear(Input); }

int32_t THtmlParser::InputStatus() const { return Input ? Input->Status : stInitError; }

// The blank added to the key makes the whole end of the name match, so "T" does not hit "TABLE ".
// Zero means the tag is unknown, and HandleTag then ignores it.
int32_t THtmlParser::TagNumber(std::string_view Name) const {
  String key(Name);
  key.push_back(' ');
  const std::size_t p = kTagList.find(key.view());
  return p == std::string_view::npos ? 0 : TagIndex[p];
}

// The break check runs when the read share has moved by a whole percent,
// at most every kHtmlBreakCheckMs.
void THtmlParser::CheckBreak() {
  const int64_t size = Input->Size;
  if (size <= 0) return;
  const int64_t pos = Input->Position;
  // Checks are at least 4096 bytes apart: a file of 1,000,000 bytes is checked about every 10,000,
  // one of 100,000 every 4096. Going back for a table does not lower NextCheck_, so bytes read
  // again cause no check until the old point is passed.
  NextCheck_ = pos + std::max<int64_t>(size / 100, 4096);
  const auto pct = static_cast<int32_t>(pos * 100 / size);
  if (pct == LastPercent_) return;
  LastPercent_ = pct;
  if (!TimerExpired(BreakTimer_)) return;
  NewTimer(BreakTimer_, kHtmlBreakCheckMs);
  if (EscPressed()) {
    UserBreak = 1;
    // The error status makes Next fail and stops the main loop; UserBreak tells it that this is no
    // ordinary end of input.
    Input->Status = stReadError;
  }
}

// Returns the next byte, or -1 once the status is not stOk. SinceBreak_ counts the bytes read
// since the last place where a line may be split, and Append uses it to know how far to go back.
int THtmlParser::Next() {
  TCachedFileStream* s = Input;
  if (s->Status != stOk) return -1;
  if (s->Position >= NextCheck_) {
    CheckBreak();
    if (s->Status != stOk) return -1;
  }
  // The common case takes the byte straight from the stream's buffer, so Position and BufPos must
  // be advanced together by hand.
  if (s->BufPos < s->BufLen) {
    ++s->Position;
    ++SinceBreak_;
    return static_cast<uint8_t>(s->Buffer[s->BufPos++]);
  }
  // The end of the input is turned into an error status here, so that step (a) of the main loop
  // handles it together with real read errors.
  if (s->Position >= s->Size) {
    s->Error(stReadError, 0);
    return -1;
  }
  uint8_t c = 0;
  s->Read(&c, 1);
  if (s->Status != stOk) return -1;
  ++SinceBreak_;
  return c;
}

// A step back never goes before the start of the line being built, so no
// damaged file can move the input before what was read for it.
void THtmlParser::Back(int64_t N) {
  const int64_t pos = Input->Position;
  // With the position at 500 and LineMark_ at 480, a request for 30 bytes goes back only 20.
  // SinceBreak_ is then lowered by the distance really moved, not by N.
  const int64_t to = std::max(pos - std::max<int64_t>(N, 0), LineMark_);
  if (to == pos && Input->Status == stOk) return;
  Input->Seek(to);
  SinceBreak_ = static_cast<int32_t>(std::max<int64_t>(SinceBreak_ - (pos - to), 0));
}

// While this holds, text is read and dropped, but tags are still handled, since they carry the
// column count and the closing STYLE or SCRIPT.
bool THtmlParser::MeasuringOrHidden() const { return TableState == 1 || M.InStyle || M.InScript; }

// This is the highest Len_ at which Append still adds a character, so a line can hold one more
// than the value. In a grid column 20 wide ColWidthLess1 is 19 and the limit 18, giving 19
// characters and leaving the last place for the separator.
int32_t THtmlParser::Limit() const {
  if (InGrid() && Table) return std::max<int32_t>(Table->ColWidthLess1 - 1, 1);
  if ((M.Pre && TableState == 0) || M.Listing || M.Xmp) return 120;
  return Width;
}

// How many characters Append may look back for a break: a fixed 32 in running text, and about the
// full column in a grid.
int32_t THtmlParser::Slack() const {
  if (InGrid() && Table) return std::max<int32_t>(Table->ColWidthLess1 - 1, 1);
  return 32;
}

// LineMark_ is the floor for Back, so it must be set anew for every line, and PrevBlank_ starts as
// true so that blanks at the start of a line are dropped.
void THtmlParser::ResetLine() {
  Len_ = 0;
  PrefixLen_ = 0;
  PrevBlank_ = true;
  Appended_ = true;
  SinceBreak_ = 0;
  LineMark_ = Input ? Input->Position : 0;
}

void THtmlParser::StartLine() {
  ResetLine();
  if (TableState == 0 || TableState == 3) {
    // The indentation in effect leaves a quarter of the width for text.
    const int32_t cap = Width - (Width + 3) / 4;
    // For a Width of 80 the cap is 80 - 83 / 4 = 60, so depth 3 gives 6 blanks and depth 40 gives
    // 60 instead of 80.
    const int32_t n = std::min<int32_t>(2 * M.Indent, cap);
    for (int32_t i = 0; i < n; ++i) {
      Ch_[Len_] = ' ';
      At_[Len_++] = M.Colour;
    }
  }
  if (M.ItemPending) {
    const bool ol = M.OlDepth > 0 && M.ListDepth > 0 && M.ListKind[M.ListDepth] == tgOL;
    if (!ol) {
      // The bullet replaces one blank of the indentation: four blanks become "  * ". Without any
      // indentation there is no room for it and none is drawn.
      if (Len_ >= 2) Ch_[Len_ - 2] = '*';
    } else if (Len_ >= 2) {
      // A number takes the place of the last two blanks and is seven characters wide, so at depth
      // 1 the first item starts with "    1. ". The number was already raised by HandleTag when it
      // met the LI.
      Len_ -= 2;
      const std::string mark = PadLeftChAnsi(IntToStr(M.OlCounter[M.OlDepth - 1]).view(), ' ', 5) + ". ";
      for (char c : mark)
        if (Len_ < kHtmlMaxLine) {
          Ch_[Len_] = c;
          At_[Len_++] = M.Colour;
        }
    }
    M.ItemPending = 0;
  }
  if (M.Quote && Len_ + 2 <= kHtmlMaxLine) {
    Ch_[Len_] = '>';
    At_[Len_++] = M.Colour;
    Ch_[Len_] = ' ';
    At_[Len_++] = M.Colour;
  }
  // Everything before PrefixLen_ is decoration. Append will not break the line inside it, and the
  // entity and placeholder code uses it to see whether the line has text of its own yet.
  PrefixLen_ = Len_;
}

String THtmlParser::Pairs() const {
  String s;
  for (int32_t i = 0; i < Len_ && i < kHtmlMaxLine; ++i) {
    s.push_back(Ch_[static_cast<std::size_t>(i)]);
    s.push_back(static_cast<char>(At_[static_cast<std::size_t>(i)]));
  }
  return s;
}

// For finished grid lines, which bypass Finish: they are counted, but neither centred nor
// translated here.
String THtmlParser::Emit(const String& P) {
  LineProduced = 1;
  ++LineNo;
  M.CenterStart = 0;
  return P;
}

// Completes the line being built: translation, centring, link positions, then the pairs. A blank
// line gives an empty string, so an empty result alone does not tell the caller that the input has
// ended.
String THtmlParser::Finish() {
  bool blank = true;
  for (int32_t i = 0; i < Len_ && blank; ++i) blank = Ch_[static_cast<std::size_t>(i)] == ' ' || Ch_[static_cast<std::size_t>(i)] == 0;
  String out;
  if (!blank) {
    if (Xlat && Xlat->CodePage > 3) {
      const std::string t = Xlat->XlatStr(std::string_view(Ch_.data(), static_cast<std::size_t>(Len_)), true);
      // Only the characters are replaced. Len_ and the attributes stay as they are, which keeps
      // the recorded columns right.
      for (int32_t i = 0; i < Len_ && i < static_cast<int32_t>(t.size()); ++i) Ch_[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i)];
    }
    LineProduced = 1;
    THtmlLink& b = Links->Building;
    // The CENTER tag changes Centering before the line in front of it is returned. CenterStart
    // therefore keeps that earlier line uncentred, while CenterEnd still centres the last line
    // before the closing tag.
    if (M.CenterStart) {
      M.CenterStart = 0;
    } else if (!M.RowPending && (M.Centering || M.CenterEnd) && Len_ <= Width) {
      M.CenterEnd = 0;
      // With Width 80 and a line of 20 characters pad is 30. The links recorded for this line have
      // to move by the same amount, as their columns were taken before the shift.
      const int32_t pad = (Width - Len_) / 2;
      if (pad > 0) {
        std::memmove(Ch_.data() + pad, Ch_.data(), static_cast<std::size_t>(Len_));
        std::memmove(At_.data() + pad, At_.data(), static_cast<std::size_t>(Len_));
        std::memset(Ch_.data(), ' ', static_cast<std::size_t>(pad));
        std::memset(At_.data(), kHtmlNormal, static_cast<std::size_t>(pad));
        Len_ += pad;
        bool startsHere = false;
        // Links are ordered by start, so going from the end allows a stop at the first one that
        // starts on an earlier line; only its end may still lie on this line.
        for (int32_t i = Links->Count; i-- > 0;) {
          THtmlLink* l = Links->LinkAt(i);
          if (l->StartLine < LineNo) {
            if (!startsHere && l->EndLine == LineNo) l->EndCol = ByteCol(l->EndCol + pad);
            break;
          }
          if (l->StartLine == LineNo) {
            startsHere = true;
            l->StartCol = ByteCol(l->StartCol + pad);
            if (l->EndLine == LineNo) l->EndCol = ByteCol(l->EndCol + pad);
          } else {
            startsHere = true;
          }
        }
        // An open link is not in the collection yet and has to be moved separately.
        if (M.LinkOpen && b.StartLine == LineNo) b.StartCol = ByteCol(b.StartCol + pad);
      }
    }
    // The link opened at the very end of the line, with none of its text here, so its start moves
    // to column 1 of the next line.
    if (M.LinkOpen && b.StartLine == LineNo && b.StartCol == Len_ + 1) {
      b.StartLine = LineNo + 1;
      b.StartCol = 1;
    }
    out = Pairs();
  }
  // Blank lines before the first produced line are not counted, so that line keeps the number
  // LineNo had at the start.
  if (LineProduced) ++LineNo;
  // Both marks belong to the line the CENTER tag ended.
  M.CenterStart = M.CenterEnd = 0;
  return out;
}

// Adds text without regard to Limit or line breaks; only kHtmlMaxLine stops it. Callers check the
// fit themselves.
bool THtmlParser::AppendText(std::string_view S, uint8_t Attr) {
  for (char c : S) {
    if (Len_ >= kHtmlMaxLine) return false;
    Ch_[static_cast<std::size_t>(Len_)] = c;
    At_[static_cast<std::size_t>(Len_++)] = Attr;
  }
  return true;
}

// Adds one character of text. False means the line is full: the input then stands where the next
// line must resume, and the caller has to close the line. FromInput says that C was just read and
// can be read again.
bool THtmlParser::Append(char C, bool FromInput) {
  if (InGrid() && M.InCaption && Table) {
    // Caption text goes to the table instead of the line and is cut silently: the last pair is
    // added at 252 bytes, which makes 127 characters.
    if (Table->Caption.size() < 253) {
      Table->Caption.push_back(C);
      Table->Caption.push_back(static_cast<char>(kHtmlEmphasis));
    }
    return true;
  }
  const int32_t limit = Limit();
  if (Len_ <= limit && Len_ < kHtmlMaxLine) {
    Ch_[static_cast<std::size_t>(Len_)] = C;
    At_[static_cast<std::size_t>(Len_++)] = M.Colour;
    if (C == ' ') SinceBreak_ = 0;
    Appended_ = true;
    return true;
  }
  // The line is full. A blank is a break of its own.
  if (C == ' ' && FromInput) return false;
  // A tag or entity was begun since the last character was added, so the bytes read and the cells
  // filled no longer correspond. The line ends here without moving a word.
  if (!Appended_) {
    if (FromInput) Back(1);
    return false;
  }
  const int32_t slack = Slack();
  int32_t i = Len_ - 1, passed = 0;
  // Looks back for a blank. A change of colour ends the search too: the tag behind it set
  // SinceBreak_ to 0, so the input can resume right after that tag.
  while (i >= 0 && passed < slack && Ch_[static_cast<std::size_t>(i)] != ' ' && At_[static_cast<std::size_t>(i)] == M.Colour) {
    --i;
    ++passed;
  }
  // The break must lie behind the prefix, and the resume point behind the line's own start.
  // Without the second test the same bytes could be read for every new line without end.
  const bool soft = i >= PrefixLen_ && passed < slack &&
                    Input->Position - SinceBreak_ > LineMark_;
  if (soft) {
    // With the last blank at index 12, letters at 13 to 16 and a fifth letter just read,
    // SinceBreak_ is 5. The input goes back 5 bytes to the start of the word, and Len_ becomes 13,
    // which removes the word from this line.
    Back(SinceBreak_);
    Len_ = i + 1;
  } else if (FromInput) {
    Back(1);
  }
  return false;
}

// A link outranks emphasis, so bold text inside a link keeps the link colour.
void THtmlParser::SetTextColour() {
  if (M.InLink) M.Colour = kHtmlLinkColour;
  else if (M.EmphasisDepth > 0 || M.HeaderCell) M.Colour = kHtmlEmphasis;
  else M.Colour = kHtmlNormal;
}

int32_t THtmlParser::GridLinesAbove() {
  if (!InGrid() || !Table) return 0;
  TMemLimitStringCollection* c = Table->LastCell();
  return Table->LinesDone + (c ? c->Count : 0);
}

int32_t THtmlParser::CellColumn() {
  if (!InGrid() || !Table) return 0;
  THtmlRow* r = Table->LastRow();
  // In the third cell of a grid with columns 20 wide this is 2 * 20 = 40.
  return r && r->Count ? (r->Count - 1) * (Table->ColWidthLess1 + 1) : 0;
}

// Takes over the strings of L in every case: they go into the collection or are freed here. The
// caller must not use or free them afterwards.
void THtmlParser::InsertLink(const THtmlLink& L) {
  if (!CollectionCanGrow(Links)) {
    DisposeStr(L.FileText);
    DisposeStr(L.AnchorText);
    return;
  }
  auto* p = new THtmlLink(L);
  if (!Links->Insert(p)) Links->FreeItem(p);
}

// Fills Links->Building from the tag in TagText, which must still hold the A tag. The link joins
// the collection only in EndLink, when its end is known.
void THtmlParser::StartLink() {
  THtmlLink& b = Links->Building;
  b.StartLine = LineNo + GridLinesAbove();
  b.StartCol = ByteCol(Len_ + 1 + CellColumn());
  DisposeStr(b.FileText);
  DisposeStr(b.AnchorText);
  b.FileText = b.AnchorText = nullptr;
  b.Kind = 0;
  const String href = GetTagAttr("HREF", TagText.view());
  // The split is at the last '#': "doc.htm#top" gives the file "doc.htm" and the anchor "top", and
  // "#top" gives no file at all.
  const std::size_t hash = href.view().rfind('#');
  if (hash != std::string_view::npos) {
    b.AnchorText = NewStrOrNil(href.view().substr(hash + 1));
    b.FileText = NewStrOrNil(DelBlanks(href.view().substr(0, hash)).view());
  } else {
    b.FileText = NewStrOrNil(DelBlanks(href.view()).view());
  }
  M.LinkOpen = 1;
}

void THtmlParser::EndLink() {
  if (!M.LinkOpen) return;
  THtmlLink l = Links->Building;
  // The strings now belong to l, so Building is emptied without freeing them.
  Links->Building = THtmlLink();
  M.LinkOpen = 0;
  l.EndLine = LineNo + GridLinesAbove();
  l.EndCol = ByteCol(Len_ + 1 + CellColumn());
  // In a grid, a link over several lines is cut into one link per line. Kept whole, it would cover
  // full lines for LinkContains and so reach into the neighbouring cells.
  if (InGrid() && Table && l.EndLine > l.StartLine) {
    // For the second column of width 20, cellCol is 20 and right is 40, so each full piece runs
    // from column 21 to 40.
    const int32_t cellCol = CellColumn(), right = cellCol + Table->ColWidthLess1 + 1;
    if (l.StartCol < right) {
      THtmlLink first = l;
      first.EndLine = l.StartLine;
      first.EndCol = ByteCol(right);
      // Each piece is freed on its own later and needs its own strings; the originals go with the
      // last piece.
      first.FileText = CopyStr(l.FileText);
      first.AnchorText = CopyStr(l.AnchorText);
      InsertLink(first);
    }
    for (int32_t line = l.StartLine + 1; line < l.EndLine; ++line) {
      THtmlLink mid = l;
      mid.StartLine = mid.EndLine = line;
      mid.StartCol = ByteCol(cellCol + 1);
      mid.EndCol = ByteCol(right);
      mid.FileText = CopyStr(l.FileText);
      mid.AnchorText = CopyStr(l.AnchorText);
      InsertLink(mid);
    }
    l.StartLine = l.EndLine;
    l.StartCol = ByteCol(cellCol + 1);
  }
  InsertLink(l);
}

void THtmlParser::AddAnchor() {
  String name = GetTagAttr("NAME", TagText.view());
  // Names are stored without the '#', as StartLink stores the anchor part of a link, so the two
  // can be matched.
  if (!name.empty() && name[0] == '#') name.erase(0, 1);
  if (!CollectionCanGrow(Anchors)) return;
  auto* a = new THtmlAnchor;
  a->Line = LineNo + GridLinesAbove();
  // Anchor columns count from 0 here, while link columns count from 1.
  a->Col = ByteCol(Len_ + CellColumn());
  a->Name = NewStrOrNil(name.view());
  if (!Anchors->Insert(a)) Anchors->FreeItem(a);
}

// ---------------------------------------------------------------- the grid

void THtmlParser::AddCellLine() {
  bool blank = true;
  for (int32_t i = 0; i < Len_ && blank; ++i) blank = Ch_[static_cast<std::size_t>(i)] == ' ' || Ch_[static_cast<std::size_t>(i)] == 0;
  if (!blank && Table) {
    TMemLimitStringCollection* cell = Table->LastCell();
    // Text that comes before the first cell has nowhere to go and is dropped by the reset below.
    // Blank lines are dropped too, so a cell holds only lines with something on them.
    if (cell) {
      if (Xlat && Xlat->CodePage > 3) {
        const std::string t = Xlat->XlatStr(std::string_view(Ch_.data(), static_cast<std::size_t>(Len_)), true);
        for (int32_t i = 0; i < Len_ && i < static_cast<int32_t>(t.size()); ++i) Ch_[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i)];
      }
      // Overflow is only a mark here. The main loop sees it before it reads on and starts the
      // table again as plain text.
      if (!CollectionCanGrow(cell) || !cell->Insert(NewStr(Pairs().view()))) Table->Overflow = 1;
      else Table->RowHeight = std::max(Table->RowHeight, cell->Count);
    }
  }
  ResetLine();
}

void THtmlParser::NewRow() {
  if (!Table) return;
  if (!CollectionCanGrow(Table->Rows)) {
    Table->Overflow = 1;
    return;
  }
  // Closes the count of the row before. Cells of 2, 5 and 3 lines make a RowHeight of 5 and add 6,
  // as FlushStep draws five lines and a separator. A row without lines draws nothing and adds
  // nothing.
  if (Table->RowHeight > 0) Table->LinesDone += Table->RowHeight + 1;
  Table->RowHeight = 0;
  auto* row = new THtmlRow(4, 4);
  if (!Table->Rows->Insert(row)) {
    FreeObject(row);
    Table->Overflow = 1;
  }
}

void THtmlParser::NewCell() {
  THtmlRow* r = Table ? Table->LastRow() : nullptr;
  // A cell that comes before any row is ignored.
  if (!r) return;
  if (!CollectionCanGrow(r)) {
    Table->Overflow = 1;
    return;
  }
  auto* cell = new TMemLimitStringCollection(1, 8);
  if (!r->Insert(cell)) {
    FreeObject(cell);
    Table->Overflow = 1;
  }
}

bool THtmlParser::FlushStep(String& Out) {
  // Gives the next line of the collected grid, in the order caption, rows, bottom border, and
  // frees what it has drawn. False means that nothing is left to show; Table is then gone and
  // TableState is 0, so the main loop goes on with the text after the table.
  THtmlTable* t = Table;
  const int32_t width = t ? t->ColWidthLess1 + 1 : 0;
  while (t) {
    if (!t->Caption.empty()) {
      // Counts characters, while the caption holds two bytes for each; hence the factor 2. With
      // three columns of 20 the text is cut or filled to 59 and the '|' makes 60.
      const int32_t w = t->Cols * width - 1;
      String line = t->Caption.substr(0, static_cast<std::size_t>(std::max(w, 0)) * 2);
      while (static_cast<int32_t>(line.size()) < w * 2) {
        line.push_back(' ');
        line.push_back(static_cast<char>(kHtmlNormal));
      }
      line += PairsOf("|", kHtmlNormal);
      t->Caption.clear();
      Out = Emit(line);
      return true;
    }
    if (!t->Rows->Count) break;
    auto* row = static_cast<THtmlRow*>(t->Rows->At(0));
    bool any = false;
    for (int32_t c = 0; c < row->Count && c < t->Cols; ++c)
      any = any || HasItems(static_cast<TCollection*>(row->At(c)));
    // All cells of the row are used up. A separator follows only if the row has drawn something
    // and another row is waiting; rows that were empty from the start vanish without a trace.
    if (!any) {
      const bool emitted = row->Emitted;
      t->Rows->AtFree(0);
      if (emitted && t->Rows->Count && t->HasContent) {
        String line;
        for (int32_t c = 0; c < t->Cols; ++c) line += PairsOf(std::string(static_cast<std::size_t>(width - 1), '-') + "+", kHtmlNormal);
        Out = Emit(line);
        return true;
      }
      continue;
    }
    // Takes the first remaining line of each cell, so a row is as many lines high as its longest
    // cell. Shorter cells and cells not present are filled with blanks to keep the '|' aligned.
    String line;
    for (int32_t c = 0; c < t->Cols; ++c) {
      auto* cell = c < row->Count ? static_cast<TMemLimitStringCollection*>(row->At(c)) : nullptr;
      std::string_view text;
      PString first = HasItems(cell) ? static_cast<PString>(cell->At(0)) : nullptr;
      if (first) text = first->view();
      const std::size_t pairs = std::min<std::size_t>(text.size() / 2, static_cast<std::size_t>(width - 1));
      if (pairs) line.append(text.substr(0, pairs * 2));
      // The filling takes the attribute of the last character, so a highlighted cell is coloured
      // to its full width.
      const uint8_t pad = pairs && text[pairs * 2 - 1] ? static_cast<uint8_t>(text[pairs * 2 - 1]) : kHtmlNormal;
      for (std::size_t k = pairs; k < static_cast<std::size_t>(width - 1); ++k) {
        line.push_back(' ');
        line.push_back(static_cast<char>(pad));
      }
      line += PairsOf("|", kHtmlNormal);
      if (HasItems(cell)) cell->AtFree(0);
    }
    row->Emitted = 1;
    t->HasContent = 1;
    Out = Emit(line);
    return true;
  }
  const bool content = t && t->HasContent;
  const int32_t cols = t ? t->Cols : 0;
  FreeAndClear(Table);
  TableState = 0;
  // No closing border for a table that never drew a row.
  if (!content) return false;
  Out = Emit(PairsOf(std::string(static_cast<std::size_t>(cols * width), '-'), kHtmlNormal));
  return true;
}

// The first pass ended at the closing tag (or at the end of the input,
// which shows the table as plain text): back to the table's start with
// the modes it had there.
void THtmlParser::EndMeasuring(bool AtEnd, String* Top, bool& Produced) {
  Produced = false;
  Input->Seek(TableStart);
  // The first pass changed the modes, and the same tags are about to be read again; without the
  // copy, lists and emphasis opened in the table would count twice.
  M = Saved_;
  M.InTable = 1;
  RowStarted = 0;
  NestedTables = 0;
  // A last row without a closing TR is still only in CurCols, and at least one column is assumed
  // so that the division is possible.
  const int32_t cols = std::max<int32_t>(std::max(MaxCols, CurCols), 1);
  CurCols = MaxCols = 0;
  int32_t width = Width / cols;
  // With Width 80, three columns get 26 each. Twenty would get 4 and are raised to 6, which gives
  // a grid of 120; twenty-one would need 126, stay at 3, and the table becomes plain text.
  if (width < 6 && cols * 6 < 125) width = 6;
  if (!AtEnd && width > 5) {
    TableState = 2;
    Table = new THtmlTable(width, cols);
    *Top = Emit(PairsOf(std::string(static_cast<std::size_t>(cols * width), '-'), kHtmlNormal));
    Produced = true;
  } else {
    TableState = 3;
  }
}

// Abandons the grid and returns to the table's start, this time as plain text in state 3. All that
// the second pass recorded must be undone, as the same tags will be read once more.
void THtmlParser::TableOverflow() {
  FreeAndClear(Table);
  Input->Seek(TableStart);
  DisposeStr(Links->Building.FileText);
  DisposeStr(Links->Building.AnchorText);
  Links->Building = THtmlLink();
  M = Saved_;
  M.InTable = 1;
  M.LinkOpen = 0;
  M.Colour = kHtmlNormal;
  CurCols = MaxCols = NestedTables = 0;
  RowStarted = RestartLine = TableEnd = 0;
  TableState = 3;
  // Links and anchors from LineNo on came from the abandoned cells and would otherwise appear
  // twice. Going down from the end keeps the indexes still to be visited valid while items are
  // removed.
  for (int32_t i = Links->Count; i-- > 0;)
    if (Links->LinkAt(i)->StartLine >= LineNo || Links->LinkAt(i)->EndLine >= LineNo) Links->AtFree(i);
  for (int32_t i = Anchors->Count; i-- > 0;)
    if (Anchors->AnchorAt(i)->Line >= LineNo) Anchors->AtFree(i);
}

// ---------------------------------------------------------------- tags

void THtmlParser::HandleTag(const String& Upper) {
  // Expects the tag text in capitals, without the angle brackets. It mostly sets flags in M and
  // leaves output to the main loop, and it also runs in the measuring pass, since both passes have
  // to follow the same modes.
  std::string_view t = Upper.view();
  const bool closing = !t.empty() && t[0] == '/';
  if (closing) t.remove_prefix(1);
  const std::size_t blank = t.find(' ');
  const int32_t tag = TagNumber(blank == std::string_view::npos ? t : t.substr(0, blank));
  if (tag == 0) return;
  const bool opening = !closing;
  const bool measuring = TableState == 1;
  auto breakBoth = [&] { M.BreakPending = 1; };
  auto emphasis = [&] {
    if (opening) {
      if (M.EmphasisDepth < 255) ++M.EmphasisDepth;
      if (!M.InLink) M.Colour = kHtmlEmphasis;
    } else {
      if (M.EmphasisDepth > 0) --M.EmphasisDepth;
      if (!M.InLink) M.Colour = kHtmlNormal;
    }
  };
  // ListDepth and ListKind form a stack used from slot 1 to 63, so the innermost list decides
  // between bullet and number. Deeper levels are not recorded.
  auto listLevel = [&](uint8_t& Flag) {
    Flag = opening;
    if (opening) {
      if (M.Indent < 255) ++M.Indent;
      if (M.ListDepth < 63) M.ListKind[++M.ListDepth] = tag;
    } else {
      if (M.Indent > 0) --M.Indent;
      if (M.ListDepth > 0) --M.ListDepth;
    }
    M.BreakPending = 1;
  };
  auto endHeaderColour = [&] {
    if (M.HeaderCell) {
      M.HeaderCell = 0;
      if (!M.InLink) M.Colour = kHtmlNormal;
    }
  };
  // The caption will be drawn as one line above the rows, so positions recorded from now on move
  // down by one. Clearing InCaption keeps it from being counted again by the next tag.
  auto endCaption = [&] {
    if (M.InCaption && Table && !Table->Caption.empty()) ++Table->LinesDone;
    M.InCaption = 0;
  };
  switch (tag) {
    case tgA:
      if (opening) {
        if (M.ADepth < 255) ++M.ADepth;
        // Only flags are set here. The main loop calls StartLink and AddAnchor after this method
        // returns, while TagText still holds the attributes.
        if (t.find("HREF") != std::string_view::npos) M.InLink = 1;
        if (t.find("NAME") != std::string_view::npos) M.HasName = 1;
      } else {
        if (M.ADepth > 0) --M.ADepth;
        if (M.InLink) {
          M.InLink = 0;
          // No link is started while measuring, so there is none to end.
          if (!measuring) EndLink();
        }
        M.HasName = 0;
      }
      SetTextColour();
      break;
    case tgB: case tgEM: case tgI: case tgLH: case tgSAMP:
      emphasis();
      break;
    case tgBR: case tgP: case tgDIV:
      breakBoth();
      break;
    case tgCENTER:
      M.Centering = !M.Centering;
      // Both marks are about the line that this tag breaks off; Finish reads and clears them.
      if (M.Centering) M.CenterStart = 1;
      else M.CenterEnd = 1;
      M.BreakPending = 1;
      break;
    case tgDD:
      if (opening) M.DdPending = 1;
      M.BreakPending = 1;
      break;
    case tgDT:
      if (opening) M.ItemPending = 1;
      breakBoth();
      break;
    case tgLI:
      if (opening) {
        // OlCounter has a slot for each open numbered list, which lets an outer list continue its
        // count after an inner one ends. StartLine prints the number when the next line begins.
        if (M.OlDepth > 0 && M.ListDepth > 0 && M.ListKind[M.ListDepth] == tgOL) ++M.OlCounter[M.OlDepth - 1];
        M.ItemPending = 1;
        M.BreakPending = 1;
      }
      break;
    case tgDL: listLevel(M.InDl); break;
    case tgHL: listLevel(M.InHl); break;
    case tgMENU: listLevel(M.InMenu); break;
    case tgUL: listLevel(M.InUl); break;
    case tgDIR: listLevel(M.InUl); break;
    case tgOL:
      listLevel(M.InOl);
      if (opening) {
        if (M.OlDepth < 32) ++M.OlDepth;
      } else if (M.OlDepth > 0) {
        // Cleared on closing so that the next list at this depth starts with 1 again.
        M.OlCounter[M.OlDepth - 1] = 0;
        --M.OlDepth;
      }
      break;
    case tgFRAME: if (opening) M.FramePending = 1; break;
    case tgIMG: if (opening) M.ImgPending = 1; break;
    case tgAREA: if (opening) M.AreaPending = 1; break;
    case tgLINK: if (opening) M.LinkTagPending = 1; break;
    case tgH1: case tgH2: case tgH3: case tgH4: case tgH5: case tgH6:
      M.Heading = opening;
      emphasis();
      breakBoth();
      break;
    case tgHR:
      // Inside a measured or drawn grid a rule only ends the cell's line, since a line across the
      // full width would break the columns.
      if (opening && TableState != 1 && TableState != 2) M.HrPending = 1;
      M.BreakPending = 1;
      break;
    case tgLISTING: M.Listing = opening; M.BreakPending = 1; break;
    case tgXMP: M.Xmp = opening; M.BreakPending = 1; break;
    case tgPRE: M.Pre = opening; M.BreakPending = 1; break;
    case tgQUOTE: M.Quote = opening; M.BreakPending = 1; break;
    case tgTITLE: M.InTitle = opening; break;
    case tgSTYLE: M.InStyle = opening; break;
    case tgSCRIPT: M.InScript = opening; break;
    case tgTT: break;
    case tgCAPTION:
      if (TableState != 3 && TablesEnabled) {
        if (!opening && M.InCaption && Table && !Table->Caption.empty()) ++Table->LinesDone;
        M.InCaption = opening;
      }
      break;
    case tgTR:
      endCaption();
      M.RowPending = opening;
      // Set by the closing tag as well, so the grid gets an empty row after each closed one. This
      // does no harm, because NewRow counts no lines for it and FlushStep removes it.
      RowStarted = 1;
      MaxCols = std::max(MaxCols, CurCols);
      CurCols = 0;
      endHeaderColour();
      if (opening) M.BreakPending = 1;
      break;
    case tgTD: case tgTH:
      endCaption();
      endHeaderColour();
      if (opening) {
        M.CellPending = 1;
        if (tag == tgTH) {
          M.HeaderCell = 1;
          if (!M.InLink) M.Colour = kHtmlEmphasis;
        }
      }
      break;
    case tgTABLE:
      endCaption();
      endHeaderColour();
      if (!TablesEnabled) break;
      if (opening) {
        // Only the outermost table is laid out. The inner TABLE tags are counted so that the right
        // closing tag ends it, and inner rows and cells join those of the outer table.
        if (TableState != 0) {
          if (NestedTables < 255) ++NestedTables;
          break;
        }
        TableState = 1;
        // Makes the main loop return the text before the table as a line of its own before
        // measuring begins.
        RestartLine = 1;
        // The position is just behind the '>' of this tag, so a second pass does not meet the
        // opening TABLE again.
        TableStart = Input->Position;
        CurCols = MaxCols = 0;
        RowStarted = 0;
        M.InTable = 1;
        Saved_ = M;
      } else {
        if (TableState == 0) break;
        if (NestedTables > 0) {
          --NestedTables;
          break;
        }
        MaxCols = std::max(MaxCols, CurCols);
        M.InTable = 0;
        if (TableState == 1) break;  // the first pass ends at the next byte
        // The grid still has a last cell line to store, so its end is left to step (g); plain text
        // has nothing to collect and ends at once.
        if (TableState == 2) TableEnd = 1;
        else TableState = 0;
        CurCols = MaxCols = 0;
        RowStarted = 0;
      }
      break;
    default:
      break;
  }
}

// IMG, AREA, LINK and FRAME shown as bracketed texts with a link to their
// targets. False when nothing was pending.
bool THtmlParser::HandlePlaceholders(bool& Finished) {
  Finished = false;
  String target, text;
  uint8_t kind = 0;
  uint8_t* flag = nullptr;
  const std::string_view tag = TagText.view();
  // A text from the tag is set between blanks, while the default texts bring their own.
  auto textOf = [](const String& V, std::string_view Default) { return V.empty() ? String(Default) : ' ' + V + ' '; };
  if (M.ImgPending) {
    flag = &M.ImgPending;
    target = GetTagAttr("SRC", tag);
    text = textOf(GetTagAttr("ALT", tag), " [IMAGE] ");
  } else if (M.AreaPending) {
    flag = &M.AreaPending;
    target = GetTagAttr("HREF", tag);
    text = textOf(GetTagAttr("ALT", tag), " [MAP] ");
  } else if (M.LinkTagPending) {
    flag = &M.LinkTagPending;
    target = GetTagAttr("HREF", tag);
    if (target.empty()) target = GetTagAttr("SRC", tag);
    String t = GetTagAttr("TITLE", tag);
    if (t.empty()) t = GetTagAttr("REL", tag);
    if (t.empty()) t = GetTagAttr("REV", tag);
    text = textOf(t, " [LINK] ");
  } else if (M.FramePending) {
    flag = &M.FramePending;
    target = GetTagAttr("SRC", tag);
    if (UpCaseLatin(GetTagAttr("SCROLLING", tag).view()).view().find("NO") != std::string_view::npos) kind = 1;
    text = textOf(GetTagAttr("NAME", tag), " [FRAME] ");
  } else {
    return false;
  }
  target = DelBlanks(target.view());
  const int32_t limit = InGrid() ? Limit() : Width;
  // Cuts a text that would not fit even on an empty line.
  if (static_cast<int32_t>(text.size()) > limit) text.resize(static_cast<std::size_t>(limit));
  if (Len_ + static_cast<int32_t>(text.size()) > limit) {
    // On a line holding no more than its start the text is cut to fit,
    // so the placeholder cannot wait for a line that never comes.
    if (Len_ > PrefixLen_) {
      Finished = true;
      return true;
    }
    text.resize(static_cast<std::size_t>(std::max(limit - Len_, 0)));
    if (text.empty()) {
      *flag = 0;
      return true;
    }
  }
  *flag = 0;
  // The link is complete at once, so it goes straight into the collection without using Building,
  // and a text link that is open around the image stays open.
  THtmlLink l;
  l.StartLine = l.EndLine = LineNo + GridLinesAbove();
  l.StartCol = ByteCol(Len_ + 1 + CellColumn());
  l.EndCol = ByteCol(Len_ + static_cast<int32_t>(text.size()) + 1 + CellColumn());
  l.FileText = NewStrOrNil(target.view());
  l.Kind = kind;
  InsertLink(l);
  AppendText(text.view(), kHtmlLinkColour);
  SinceBreak_ = 0;
  PrevBlank_ = false;
  return true;
}

// ---------------------------------------------------------------- the main loop

String THtmlParser::HtmlParse() {
  if (!Input) return {};
  enum { Text, Tag, Entity } mode = Text;
  String entity;
  bool tagEntity = false;
  // An "&" that is no entity: the N bytes after it are read again as
  // text; on a full line the "&" too, on the next line (false).
  auto ampersand = [&](int64_t N) {
    // In hidden text and while measuring nothing is shown, so the "&" is just dropped.
    if (MeasuringOrHidden()) {
      Back(N);
      return true;
    }
    if (M.InTitle) {
      Back(N);
      Title.push_back('&');
      return true;
    }
    if (!(InGrid() && M.InCaption) && (Len_ > Limit() || Len_ >= kHtmlMaxLine)) {
      Back(N + 1);
      return false;
    }
    Back(N);
    Append('&', false);
    PrevBlank_ = false;
    return true;
  };
  for (;;) {
    // FlushStep gives one line per call, so the grid is handed out over several calls before any
    // more input is read.
    if (TableState == 4) {
      String out;
      if (FlushStep(out)) return out;
    }
    StartLine();
    mode = Text;
    tagEntity = false;
    bool restart = false;
    while (!restart) {
      // (a) the end of the input, a read error or the user's break.
      if (Input->Status != stOk) {
        // After a break the unfinished line is given up, and the caller gets an empty string with
        // UserBreak set.
        if (UserBreak) return {};
        // A table without a closing tag was read to the end of the input. EndMeasuring goes back
        // to its start and selects plain text, so its contents are not lost.
        if (TableState == 1) {
          String top;
          bool produced = false;
          EndMeasuring(true, &top, produced);
          restart = true;
          break;
        }
        // The input ended inside the grid: the last cell line is stored and what was collected is
        // drawn.
        if (TableState == 2) {
          AddCellLine();
          TableState = 4;
          restart = true;
          break;
        }
        return Finish();
      }
      // (b)
      if (RestartLine) {
        RestartLine = 0;
        return Finish();
      }
      // (c) the grid ran out of memory: the table again as plain text.
      if (Table && Table->Overflow) {
        TableOverflow();
        restart = true;
        break;
      }
      // (d)
      if (TableState == 1 && !M.InTable) {
        String top;
        bool produced = false;
        EndMeasuring(false, &top, produced);
        if (produced) return top;
        restart = true;
        break;
      }
      // (e)
      if (M.BreakPending) {
        M.BreakPending = 0;
        if (TableState == 1) {
          // While measuring, a break needs no output; starting over resets the line and moves
          // LineMark_ forward.
          restart = true;
          break;
        }
        if (InGrid()) {
          AddCellLine();
        } else {
          return Finish();
        }
      }
      // (f)
      if (M.DdPending) {
        M.DdPending = 0;
        const bool atStart = Len_ == PrefixLen_;
        AppendText("  ", M.Colour);
        // At the start of a line the two blanks count as indentation, so a word break will not
        // fall inside them.
        if (atStart) PrefixLen_ = Len_;
      }
      // (g) table bookkeeping
      if (TableState == 3 || !TablesEnabled) {
        // Without a grid, each cell is only marked by a '|' in the running text.
        if (M.CellPending) {
          M.CellPending = 0;
          Append('|', false);
        }
      } else {
        // The order matters: the line of the old cell must be stored before a new row or cell
        // becomes the last one, because AddCellLine writes to LastCell.
        if (InGrid() && RowStarted) {
          RowStarted = 0;
          AddCellLine();
          NewRow();
        }
        if (M.CellPending) {
          M.CellPending = 0;
          if (TableState == 1) {
            if (CurCols < 255) ++CurCols;
          } else if (InGrid()) {
            AddCellLine();
            NewCell();
          }
        }
        if (TableEnd) {
          TableEnd = 0;
          AddCellLine();
          TableState = 4;
          restart = true;
          break;
        }
      }
      // (h)
      if (TableState == 1) {
        // These tags are met again in the second pass, which does the drawing.
        M.HrPending = M.ImgPending = M.AreaPending = M.LinkTagPending = M.FramePending = 0;
      } else if (M.HrPending) {
        M.HrPending = 0;
        // The rule replaces any indentation and is Width + 1 dashes long.
        Len_ = 0;
        for (int32_t i = 0; i <= Width && Len_ < kHtmlMaxLine; ++i) {
          Ch_[static_cast<std::size_t>(Len_)] = '-';
          At_[static_cast<std::size_t>(Len_++)] = M.Colour;
        }
        return Finish();
      } else if (M.ImgPending || M.AreaPending || M.LinkTagPending || M.FramePending) {
        bool finished = false;
        HandlePlaceholders(finished);
        if (finished) {
          if (InGrid()) AddCellLine();
          else return Finish();
        }
      }
      // (i)
      const int c = Next();
      // Next fails only with a status other than stOk, so step (a) deals with it on the next
      // round.
      if (c < 0) continue;
      const char ch = static_cast<char>(c);

      if (mode == Tag) {
        if (tagEntity) {
          // Entities are replaced inside tags too, so that an address with "&amp;" in it gets a
          // plain "&".
          if (IsEntityChar(c) && entity.size() < 7) {
            entity.push_back(ch);
            continue;
          }
          tagEntity = false;
          String text;
          if (EntityToText(entity.view(), text)) {
            TagText += text;
            if (ch != ';') Back(1);
          } else {
            TagText.push_back('&');
            // Goes back to just behind the "&", which is already in TagText, so the name is read
            // again as ordinary tag text and not tested a second time.
            Back(static_cast<int64_t>(entity.size()) + 1);
          }
          continue;
        }
        if (ch == '>') {
          // In a comment a '>' counts only after "--"; other ones are skipped.
          if (M.InComment && !(TagText.size() >= 2 && TagText.view().substr(TagText.size() - 2) == "--")) continue;
          M.InComment = 0;
          mode = Text;
          HandleTag(UpCaseLatin(TagText.view()));
          // While measuring, positions are not known yet, so links and anchors are left to the
          // second pass.
          if (TableState != 1) {
            if (M.HasName) AddAnchor();
            if (M.InLink && !M.LinkOpen) StartLink();
          }
          // The end of a tag is a place where the input can resume after a line break.
          SinceBreak_ = 0;
          continue;
        }
        if (ch == '&' && !M.InComment) {
          tagEntity = true;
          entity.clear();
          continue;
        }
        if (ch == '\r') continue;
        TagText.push_back(ch == '\t' || ch == '\n' ? ' ' : ch);
        // Keeps a long comment from filling memory: past 200 characters ten are removed behind the
        // leading "!--", and the end stays intact for the "--" test.
        if (M.InComment && TagText.size() > 200) TagText.erase(3, 10);
        continue;
      }

      if (mode == Entity) {
        if (IsEntityChar(c)) {
          if (entity.size() >= 6) {
            mode = Text;
            // Six characters are collected and a seventh was read, so seven bytes go back; no name
            // in the table is longer than six.
            if (!ampersand(7)) {
              if (InGrid()) {
                AddCellLine();
                continue;
              }
              return Finish();
            }
            continue;
          }
          entity.push_back(ch);
          continue;
        }
        mode = Text;
        PrevBlank_ = false;
        String text;
        if (!EntityToText(entity.view(), text)) {
          if (!ampersand(static_cast<int64_t>(entity.size()) + 1)) {
            if (InGrid()) {
              AddCellLine();
              continue;
            }
            return Finish();
          }
          continue;
        }
        if (MeasuringOrHidden()) {
          // A terminator other than ';' belongs to the text that follows and is read again.
          if (ch != ';') Back(1);
          continue;
        }
        if (M.InTitle) {
          Title += text;
          if (ch != ';') Back(1);
          continue;
        }
        if (InGrid() && M.InCaption) {
          for (char t : text) Append(t, false);
          if (ch != ';') Back(1);
          continue;
        }
        const int32_t limit = Limit();
        // On a line with nothing but its prefix the text is added even if it is too long; moving
        // it to another line would not help and would repeat forever.
        if (Len_ + static_cast<int32_t>(text.size()) <= limit || Len_ <= PrefixLen_) {
          AppendText(text.view(), M.Colour);
          Appended_ = true;
          if (text.view().find(' ') != std::string_view::npos) SinceBreak_ = 0;
          if (ch != ';') Back(1);
          continue;
        }
        // Goes back over the whole entity, to be read on the next line: for "&nbsp;" that is 4 + 2
        // = 6 bytes, the name with the "&" and the ';'.
        Back(static_cast<int64_t>(entity.size()) + 2);
        if (InGrid()) {
          AddCellLine();
          continue;
        }
        return Finish();
      }

      // Text mode.
      if (ch == '<') {
        // In these two modes only "</" starts a tag; any other '<' is shown as it is.
        if (M.Xmp || M.Listing) {
          const int n = Next();
          if (n >= 0) Back(1);
          if (n != '/') {
            if (!MeasuringOrHidden() && !M.InTitle && !Append('<', true)) {
              if (InGrid()) AddCellLine();
              else return Finish();
            }
            continue;
          }
        } else {
          char three[3] = {};
          int got = 0;
          for (; got < 3; ++got) {
            const int n = Next();
            if (n < 0) break;
            three[got] = static_cast<char>(n);
          }
          if (got == 3 && three[0] == '!' && three[1] == '-' && three[2] == '-') M.InComment = 1;
          // Looking ahead may run into the end of the input, as with a file ending in "<P". The
          // error is cleared so that the bytes can be read again as a tag, but not after a user
          // break, which must stay in force.
          if (Input->Status != stOk && !UserBreak) Input->Reset();
          Back(got);
        }
        mode = Tag;
        TagText.clear();
        tagEntity = false;
        // Tells Append that the last thing read was no plain character, so it must not move a word
        // back across the tag.
        Appended_ = false;
        continue;
      }
      if (ch == '&') {
        mode = Entity;
        entity.clear();
        Appended_ = false;
        continue;
      }
      // Comes after the tests for '<' and '&', so that tags are still recognised in text that is
      // not shown.
      if (MeasuringOrHidden()) continue;
      if (M.InTitle) {
        const char t = ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
        if (!(t == ' ' && Title.empty())) Title.push_back(t);
        continue;
      }
      const bool pre = (M.Pre && TableState == 0) || M.Listing || M.Xmp;
      if (pre) {
        if (ch == '\n') {
          if (InGrid()) {
            AddCellLine();
            continue;
          }
          return Finish();
        }
        if (ch == '\r') continue;
        if (ch == '\t') {
          // Tab stops are 8 apart: from Len_ 10 the line is filled to 16. A stop at 120 or beyond
          // ends the line instead, and the tab is used up.
          const int32_t to = (Len_ / 8 + 1) * 8;
          if (to < 120 && to <= kHtmlMaxLine) {
            while (Len_ < to) AppendText(" ", M.Colour);
            SinceBreak_ = 0;
            continue;
          }
          if (InGrid()) {
            AddCellLine();
            continue;
          }
          return Finish();
        }
        if (!Append(ch, true)) {
          if (InGrid()) {
            AddCellLine();
            continue;
          }
          return Finish();
        }
        continue;
      }
      const char t = ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
      // Runs of blanks, tabs and line ends shrink to one blank. PrevBlank_ is also true at the
      // start of a line, which removes leading ones.
      if (t == ' ' && PrevBlank_) continue;
      // Append has already set the input back to where the next line resumes, so closing the line
      // is all that is left to do.
      if (!Append(t, true)) {
        if (InGrid()) {
          AddCellLine();
          continue;
        }
        return Finish();
      }
      PrevBlank_ = t == ' ';
    }
  }
}

}  // namespace qor

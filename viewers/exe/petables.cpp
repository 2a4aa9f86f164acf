/*
 * Lists, edits and jumps through the tables of a PE or PE+ header. It works on the shared header
 * records, which must be loaded first; the two address conversions reload them from the buffer
 * they get. Exports and imports are parsed from one section read into memory, collected in sorted
 * lists and shown in a resource dialog whose list box is swapped for one that formats the items.
 * Sections travel from the table copy to text rows and back. A chosen entry ends as an RVA that
 * SendRva passes to the application.
 */
#include "viewers/exe/petables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "ui/controls/inputline.h"
#include "ui/controls/statictext.h"
#include "ui/resources/resources.h"
#include "ui/views/application.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor::viewers {

namespace {

constexpr int32_t kSectionSize = 40;

bool IsPeLevel(const TExeInfo& I, uint8_t Level) {
  return Level == hlInner && I.Kind == ekDos && (I.SubKind == esPE || I.SubKind == esPEPlus);
}
// The directories dialog's set-up hook reads the header of this kind.
bool DirectoriesOfPlus = false;

const uint8_t* Section(int32_t I) { return ExeRecords.Pe.Sections.data() + I * kSectionSize; }

// Data directory I of the loaded header, for PE or PE+.
const uint8_t* Directory(const TExeInfo& Info, int32_t I) {
  // The fields before the directories take 16 bytes more in PE+, hence the two starts. A directory
  // is 8 bytes, RVA then size: number 1 of a PE header lies at 0x80, of a PE+ header at 0x90.
  return ExeRecords.Pe.Header + (Info.SubKind == esPEPlus ? 0x88 : 0x78) + I * 8;
}

// ImageBase is 8 bytes at 0x30 in PE+ but 4 bytes at 0x34 in PE, so the kind decides both the
// place and the width.
uint64_t ImageBaseOf(const TExeInfo& Info) {
  const uint8_t* h = ExeRecords.Pe.Header;
  return Info.SubKind == esPEPlus ? Le64(h + 0x30) : Le32(h + 0x34);
}

}  // namespace

// ---- Collections and list boxes ---------------------------------------------------

int32_t TExportCollection::Compare(void* Key1, void* Key2) {
  return CompareStrAnsi(PStrView(static_cast<TExportItem*>(Key1)->Name), PStrView(static_cast<TExportItem*>(Key2)->Name),
                        true);
}

// An item owns its name string. ReadExports also calls this directly, for items that did not get
// into the list.
void TExportCollection::FreeItem(void* Item) {
  auto* e = static_cast<TExportItem*>(Item);
  DisposeStr(e->Name);
  delete e;
}

int32_t TImportCollection::Compare(void* Key1, void* Key2) {
  const auto* a = static_cast<TImportItem*>(Key1);
  const auto* b = static_cast<TImportItem*>(Key2);
  const int32_t m = CompareStrAnsi(PStrView(a->Module), PStrView(b->Module), true);
  // The name decides only between items of the same module, which keeps a module's functions
  // together in the list.
  return m != 0 ? m : CompareStrAnsi(PStrView(a->Name), PStrView(b->Name), true);
}

void TImportCollection::FreeItem(void* Item) {
  auto* e = static_cast<TImportItem*>(Item);
  DisposeStr(e->Name);
  DisposeStr(e->Module);
  delete e;
}

String ExportLine(const TExportItem& Item) {
  return HexComp(static_cast<int64_t>(Item.Address)) + " " + PStrView(Item.Name);
}

String ImportLine(const TImportItem& Item) {
  const std::string_view name = PStrView(Item.Name), module = PStrView(Item.Module);
  // Name, gap and module fill 55 columns together, so the modules end at the same column: a name
  // of 10 and a module of 12 characters get 33 spaces between them.
  const auto gap = 55 - static_cast<int32_t>(name.size()) - static_cast<int32_t>(module.size());
  return HexComp(static_cast<int64_t>(Item.Address)) + " " + name + StrOfCharAnsi(' ', gap) + module;
}

namespace {
// The list belongs to whoever ran the dialog.
void TakeList(TListBox& Box, TCollection* AList) {
  // While the owner restores its data the box keeps the list it has. Otherwise the pointer is
  // replaced without freeing the former list, and the focus goes to the first item if there is
  // one.
  if (Box.Owner && Box.Owner->IsRestoringData()) return;
  Box.List = AList;
  Box.SetRange(AList ? AList->Count : 0);
  if (Box.Range > 0) Box.FocusItem(0);
  Box.DrawView();
}
String CutToWidth(std::string_view Line, int32_t Width, int32_t MaxLen) {
  String s = CutMiddleAnsi(Line, std::min(Width, MaxLen));
  return s;
}
}  // namespace

void TExportListBox::Done(bool Free) {
  // Cleared before the inherited clean-up, so that it finds no collection to dispose of; RunList
  // still reads the list after the dialog and frees it itself.
  List = nullptr;
  TListBox::Done(Free);
}
void TExportListBox::NewList(TCollection* AList) { TakeList(*this, AList); }
String TExportListBox::GetText(int32_t Item, int32_t MaxLen) {
  if (!List || Item < 0 || Item >= List->Count) return String();
  return CutToWidth(ExportLine(*static_cast<TExportItem*>(List->At(Item))), Size.X, MaxLen);
}

void TImportListBox::Done(bool Free) {
  List = nullptr;
  TListBox::Done(Free);
}
void TImportListBox::NewList(TCollection* AList) { TakeList(*this, AList); }
String TImportListBox::GetText(int32_t Item, int32_t MaxLen) {
  if (!List || Item < 0 || Item >= List->Count) return String();
  return CutToWidth(ImportLine(*static_cast<TImportItem*>(List->At(Item))), Size.X, MaxLen);
}

TDirectoryButton::TDirectoryButton(const TRect& Bounds, std::string_view ATitle, uint32_t ACommand, uint32_t ARva)
    : TButton(Bounds, ATitle, ACommand, 0), Rva(ARva) {}

// All sixteen buttons share command 12, so the command alone does not tell which was pressed. The
// RVA stored here does, and ExeDirectoriesDialog picks it up once the dialog has ended.
void TDirectoryButton::Press() {
  TButton::Press();
  ExeSelectedDirectory = Rva;
}

namespace {
// Padded to 12 characters each, so that the hexadecimal columns after them line up from button to
// button.
constexpr std::string_view kDirectoryNames[16] = {
    "Export      ", "Import      ", "Resource    ", "Exception   ", "Security    ", "Fixups      ",
    "Debug       ", "Descriptors ", "MIPS GP     ", "TLS         ", "Load config ", "Bound Import",
    "Import Table", "Delay Import", "COM Runtime ", "(reserved)  ",
};
}  // namespace

String DirectoryButtonTitle(int32_t I, uint32_t Rva, uint32_t Size) {
  String s("~");
  s.push_back(static_cast<char>(64 + I + 1));
  s += "~ ";
  s += kDirectoryNames[I];
  return s + " " + HexLong(Rva) + " " + HexLong(Size);
}

// ---- Address conversions ------------------------------------------------------------

int64_t ExeRvaToFileOffset(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level, int64_t Rva) {
  if (!IsPeLevel(Info, Level)) return Rva;
  ExeHeaderToDialog(Info, Buffer, Level);
  bool found = false;
  return PeRvaToOffsetLoaded(static_cast<uint32_t>(Rva), found);
}

// The reverse way, through the section whose raw data holds the offset. With raw data of 0x200
// bytes at 0x400, section address 0x1000 and base 0x400000, offset 0x450 becomes 0x1050 and then
// 0x401050. An offset in no section, such as one in the headers, is taken as an RVA unchanged.
int64_t ExeFileOffsetToAddress(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level, int64_t Offset) {
  if (!IsPeLevel(Info, Level)) return Offset;
  ExeHeaderToDialog(Info, Buffer, Level);
  int64_t result = Offset;
  for (int32_t i = 0; i < ExeRecords.Pe.SectionCount; ++i) {
    const uint8_t* s = Section(i);
    const int64_t raw = Le32(s + 0x10), ptr = Le32(s + 0x14);
    if (raw != 0 && ptr <= Offset && Offset < ptr + raw) {
      result = Offset - ptr + Le32(s + 0x0C);
      break;
    }
  }
  return result + ExeImageBase(Info);
}

uint32_t ExeImageBase(const TExeInfo& Info) {
  if (Info.Kind != ekDos || (Info.SubKind != esPE && Info.SubKind != esPEPlus)) return 0;
  return static_cast<uint32_t>(ImageBaseOf(Info));
}

// ---- Lists ---------------------------------------------------------------------------

namespace {

// The raw data of the section that holds a directory, as far as the file
// holds it; positions in it are RVAs less the section's address.
struct TSectionBlock {
  std::vector<uint8_t> Data;
  uint32_t Va = 0;

  // Where Rva lies in the block when Need bytes from there lie in it too.
  bool At(uint64_t Rva, std::size_t Need, std::size_t& Pos) const {
    // Tested before the subtraction, which is unsigned and would wrap to a huge position.
    if (Rva < Va) return false;
    const uint64_t p = Rva - Va;
    // Compares what is left after p instead of adding Need to it, so nothing can overflow. In a
    // block of 0x200 bytes, position 0x1FE leaves 2 bytes and a request for 4 fails.
    if (p >= Data.size() || Data.size() - p < Need) return false;
    Pos = static_cast<std::size_t>(p);
    return true;
  }
  // The zero-terminated text at Rva, ending at the block's end without its
  // zero, cut to 255 characters.
  bool Text(uint64_t Rva, String& S) const {
    // On failure S keeps what it held. The search for the zero is limited to the rest of the
    // block, so text without a terminator cannot lead past its end.
    std::size_t p = 0;
    if (!At(Rva, 1, p)) return false;
    const auto* from = reinterpret_cast<const char*>(Data.data() + p);
    const std::size_t room = Data.size() - p;
    const auto* zero = static_cast<const char*>(std::memchr(from, 0, room));
    S = std::string_view(from, zero ? static_cast<std::size_t>(zero - from) : room);
    return true;
  }
  // Makes no range check: P has to come from At, called with a Need that covers the four bytes
  // read here.
  uint32_t U32(std::size_t P) const { return Le32(Data.data() + P); }
};

// Finds the section whose raw data covers the directory's RVA and loads it from its start, so that
// tables and names elsewhere in that section can be reached too. False means that B must not be
// used.
bool ReadBlock(const TExeInfo& Info, TStream& S, int32_t DirectoryIndex, uint32_t& DirRva, TSectionBlock& B) {
  const uint8_t* dir = Directory(Info, DirectoryIndex);
  DirRva = Le32(dir);
  if (DirRva == 0 || Le32(dir + 4) == 0) return false;
  const uint8_t* sec = nullptr;
  for (int32_t i = 0; i < ExeRecords.Pe.SectionCount && !sec; ++i) {
    const uint64_t va = Le32(Section(i) + 0x0C);
    // The sum is formed in 64 bits, so a section near the top of the 32-bit range does not wrap
    // round to a small end.
    if (va <= DirRva && DirRva < va + Le32(Section(i) + 0x10)) sec = Section(i);
  }
  if (!sec) return false;
  B.Va = Le32(sec + 0x0C);
  bool found = false;
  const int64_t from = PeRvaToOffsetLoaded(B.Va, found);
  const int64_t size = S.GetSize();
  // The smaller of virtual and raw size counts: 0x1234 and 0x1400 give 0x1234 bytes. The next step
  // cuts this to the rest of the file; a section that starts beyond the end gives a negative rest,
  // which the clamp turns into 0 and the test below refuses.
  int64_t count = std::min<int64_t>(Le32(sec + 0x08), Le32(sec + 0x10));
  count = std::clamp<int64_t>(std::min(count, size - from), 0, kMaxSectionBlock);
  if (from < 0 || count == 0) return false;
  B.Data.assign(static_cast<std::size_t>(count), 0);
  S.Seek(from);
  S.Read(B.Data.data(), B.Data.size());
  if (S.Status != stOk) {
    S.Reset();
    return false;
  }
  return true;
}

}  // namespace

TExportCollection* ReadExports(const TExeInfo& Info, TStream& S, uint8_t Level) {
  if (!IsPeLevel(Info, Level)) return nullptr;
  TSectionBlock b;
  uint32_t rva = 0;
  std::size_t d = 0;
  // The whole 40-byte export directory has to lie in the block, which makes the four unchecked
  // reads below valid.
  if (!ReadBlock(Info, S, 0, rva, b) || !b.At(rva, 40, d)) return nullptr;
  uint64_t functions = b.U32(d + 0x14);
  uint64_t names = b.U32(d + 0x18);
  const uint32_t addresses = b.U32(d + 0x1C), nameTable = b.U32(d + 0x20);
  if (functions == 0) return nullptr;
  if (names > functions) names = 0;
  // No table holds more entries than the block has room for.
  functions = std::min<uint64_t>(functions, b.Data.size() / 4);
  names = std::min(names, functions);
  const uint64_t base = ImageBaseOf(Info);
  // The starting capacity stops at 65536 whatever count the header claims; the list grows from
  // there.
  auto* list = new TExportCollection(static_cast<int32_t>(std::min<uint64_t>(functions, 65536)), 256);
  for (uint64_t j = 1; j <= functions; ++j) {
    std::size_t p = 0;
    if (!b.At(addresses + (j - 1) * 4, 4, p)) continue;
    // The address includes the image base; RunList takes the same base off again before it sends
    // the RVA.
    auto* item = new TExportItem{base + b.U32(p), nullptr};
    String name("<no name>");
    bool ok = true;
    if (j > functions - names) {
      std::size_t n = 0;
      ok = b.At(nameTable + (j - (functions - names) - 1) * 4, 4, n) && b.Text(b.U32(n), name);
    }
    item->Name = NewStr(name);
    // An item whose name could not be read, or that the list did not take, is not owned by the
    // list and has to be freed here.
    if (!ok || !list->Insert(item)) list->FreeItem(item);
  }
  return list;
}

TImportCollection* ReadImports(const TExeInfo& Info, TStream& S, uint8_t Level) {
  if (!IsPeLevel(Info, Level)) return nullptr;
  TSectionBlock b;
  uint32_t rva = 0;
  if (!ReadBlock(Info, S, 1, rva, b)) return nullptr;
  const bool plus = Info.SubKind == esPEPlus;
  const uint32_t size = plus ? 8 : 4;
  const uint64_t base = ImageBaseOf(Info);
  auto* list = new TImportCollection(16, 16);
  std::size_t d = 0;
  // Import descriptors are 20 bytes each. The walk ends at one whose name RVA is zero or where the
  // block ends, so a table without a terminator still stops.
  for (uint64_t at = rva; b.At(at, 20, d); at += 20) {
    const uint32_t name = b.U32(d + 0x0C), thunks = b.U32(d + 0x10);
    if (name == 0) break;
    String module;
    if (!b.Text(name, module)) continue;
    std::size_t t = 0;
    for (uint64_t k = 0; b.At(thunks + k * size, size, t); ++k) {
      // Entries are 8 bytes in PE+ and 4 in PE, and a zero entry closes the module's table. The
      // top bit of an entry marks an import by ordinal, which has no name to read.
      const uint64_t v = plus ? Le64(b.Data.data() + t) : b.U32(t);
      if (v == 0) break;
      String entry("(n/a)");
      const bool ordinal = plus ? (v >> 63) != 0 : (v & 0x80000000u) != 0;
      // The name follows a 2-byte hint, hence the 2. It is added in 64 bits so that it cannot
      // wrap. An entry whose name lies outside the block is skipped, and the walk goes on with the
      // next.
      if (!ordinal && !b.Text(static_cast<uint32_t>(v) + uint64_t{2}, entry)) continue;
      // The address is that of the entry's own slot, not of the function: with the table at RVA
      // 0x2000, entry 3 of a PE file gets the base plus 0x200C.
      auto* item = new TImportItem{thunks + base + k * size, NewStr(entry), NewStr(module)};
      if (!list->Insert(item)) list->FreeItem(item);
    }
  }
  return list;
}

// ---- Dialogs -------------------------------------------------------------------------------

namespace {

// An input line of the sections table with its place: (row - 1) x 6 +
// column + 1. The line that last had the focus names the row the RVA
// button goes to.
int32_t FocusedSectionTag = 0;

class TSectionLine : public TInputLine {
 public:
  int32_t Tag = 0;
  TSectionLine(const TRect& Bounds, int32_t ATag) : TInputLine(Bounds, 8), Tag(ATag) {}
  void SetState(uint32_t AState, bool Enable) override {
    TInputLine::SetState(AState, Enable);
    // Only gaining the focus is recorded. When the focus moves on to the RVA button, the tag of
    // the last line stays, and that is how the button knows its row.
    if ((AState & sfFocused) && Enable && Tag != 0) FocusedSectionTag = Tag;
  }
};

}  // namespace

// Reads the table copy, not the file. RowsToTable is the counterpart and has to use the same field
// offsets.
std::vector<TSectionRow> ExeSectionRows() {
  std::vector<TSectionRow> rows(static_cast<std::size_t>(ExeRecords.Pe.SectionCount));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const uint8_t* s = Section(static_cast<int32_t>(i));
    TSectionRow& r = rows[i];
    r.Name = std::string_view(reinterpret_cast<const char*>(s), 8);
    r.VirtualSize = HexLong(Le32(s + 0x08));
    r.VirtualAddress = HexLong(Le32(s + 0x0C));
    r.SizeOfRawData = HexLong(Le32(s + 0x10));
    r.PointerToRawData = HexLong(Le32(s + 0x14));
    r.Characteristics = HexLong(Le32(s + 0x24));
  }
  return rows;
}

namespace {

void Put32(uint8_t* P, std::string_view Text) {
  uint64_t v = 0;
  ParseHexField(Text, v);
  // Stores the low 32 bits, lowest byte first: the text 00001000 becomes the bytes 00 10 00 00.
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes only the fields that the rows show. Bytes 0x18 to 0x23 of each entry have no column and
// keep their loaded values. A name shorter than 8 characters is filled up with zeros.
void RowsToTable(const TSectionRow* Rows, int32_t N) {
  for (int32_t i = 0; i < N; ++i) {
    auto* s = ExeRecords.Pe.Sections.data() + i * kSectionSize;
    const TSectionRow& r = Rows[i];
    std::memset(s, 0, 8);
    std::memcpy(s, r.Name.data(), std::min<std::size_t>(r.Name.size(), 8));
    Put32(s + 0x08, r.VirtualSize);
    Put32(s + 0x0C, r.VirtualAddress);
    Put32(s + 0x10, r.SizeOfRawData);
    Put32(s + 0x14, r.PointerToRawData);
    Put32(s + 0x24, r.Characteristics);
  }
}

void SendRva(uint64_t Rva) {
  // The message carries a signed 32-bit number, so an RVA from 0x80000000 on travels as a negative
  // one with the same bits.
  MessageInt(Framework.Application, evCommand, cmGoToRva, static_cast<int32_t>(static_cast<uint32_t>(Rva)));
}

// The list box of a resource dialog becomes a T, which takes over its list
// and focus.
template <class T>
void ReplaceListBox(TView* Dialog) {
  auto* d = dynamic_cast<TGroup*>(Dialog);
  if (!d) return;
  auto* old = static_cast<TListBox*>(d->FirstThat([](TView* V) { return dynamic_cast<TListBox*>(V) != nullptr; }));
  if (!old) return;
  TRect r;
  old->GetBounds(r);
  auto* box = new T(r, old->NumCols, old->VScrollBar);
  box->Options = old->Options;
  box->GrowMode = old->GrowMode;
  box->HelpCtx = old->HelpCtx;
  TCollection* list = old->List;
  const int32_t focused = old->Focused;
  // Detached first, because the old box is freed below while the list lives on in the new one.
  old->List = nullptr;
  d->InsertBefore(box, old);
  d->Delete(old);
  FreeObject(old);
  box->NewList(list);
  // Comes after NewList, which puts the focus on item 0. The clamp keeps the former focus inside
  // the new range.
  if (box->Range > 0) box->FocusItem(std::clamp(focused, 0, box->Range - 1));
  box->Select();
}

// Runs a list dialog over List; on 10 the chosen item's RVA goes out.
template <class Box, class Item>
void RunList(int32_t Number, TCollection* List, uint64_t Base) {
  // Takes over List and frees it at the end, after the chosen item's address has been read. Taking
  // Base off restores the RVA: 0x401050 less 0x400000 sends 0x1050.
  TListBoxRec rec{List, 0};
  SetDialogSetupHook(ReplaceListBox<Box>);
  const uint32_t ended = ExecResourceDialog(Number, &rec);
  if (ended == 10 && rec.Focused >= 0 && rec.Focused < List->Count)
    SendRva(static_cast<Item*>(List->At(rec.Focused))->Address - Base);
  FreeObject(List);
}

// A set-up hook gets nothing but the dialog, so the header kind reaches it through
// DirectoriesOfPlus. Button i takes the two rows from 2 * i + 1 on; the last one ends at row 33 of
// the 35 set here.
void FillDirectories(TView* Dialog) {
  auto* d = dynamic_cast<TScrollDialog*>(Dialog);
  if (!d) return;
  const uint8_t* dirs = ExeRecords.Pe.Header + (DirectoriesOfPlus ? 0x88 : 0x78);
  d->SetVirtualSize(d->Size.X, 35);
  for (int32_t i = 0; i < 16; ++i) {
    const uint32_t rva = Le32(dirs + i * 8), size = Le32(dirs + i * 8 + 4);
    d->InsertControl(new TDirectoryButton(TRect(1, 2 * i + 1, 48, 2 * i + 3), DirectoryButtonTitle(i, rva, size), 12, rva));
  }
  if (d->ScrollGroup) {
    d->ScrollGroup->Select();
    d->ScrollGroup->ScrollToCurrent();
  }
}

}  // namespace

TScrollDialog* MakeSectionsDialog(const TExeInfo& Info) {
  const int32_t n = ExeRecords.Pe.SectionCount;
  // The window grows with the table up to 22 rows, while the virtual height below does not stop
  // there: 4 sections give 10 rows, 30 give 22 rows over a virtual height of 36.
  auto* d = new TScrollDialog(TRect(0, 0, 76, std::min(n + 6, 22)),
                              Info.SubKind == esPEPlus ? "PE+ Sections" : "PE Sections", ofVScrollBar, false);
  d->HelpCtx = kSectionsHelpContext;
  d->Options |= ofCentered;
  d->SetVirtualSize(73, n + 6);
  TView* first = nullptr;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t c = 0; c < 6; ++c) {
      // The lines are made row by row in the field order of TSectionRow, since the array of rows
      // is the dialog's record; the two orders must change together.
      auto* line = new TSectionLine(TRect(c * 12 + 2, i, c * 12 + 12, i + 1), (i - 1) * 6 + c + 1);
      d->InsertControl(line);
      if (!first) first = line;
    }
  d->InsertControl(new TButton(TRect(1, n + 2, 21, n + 4), GetString(kSectionsApplyText), 10, 0));
  // The default button is the one ending with 11, on which ExeSectionsDialog changes nothing.
  d->InsertControl(new TButton(TRect(21, n + 2, 41, n + 4), GetString(kSectionsCancelText), 11, bfDefault));
  d->InsertControl(new TButton(TRect(41, n + 2, 61, n + 4), GetString(kSectionsGoText) + " RVA", 12, 0));
  d->Insert(new TStaticText(TRect(3, 1, 73, 2),
                            "---Name---  -VirtSize-  ---RVA----  -PhysSize-  --Offset--  ---Flag---"));
  // The scrolling area has the focus, on the first section's name.
  if (d->ScrollGroup) d->ScrollGroup->Select();
  if (first) first->Select();
  return d;
}

bool ExeSectionsDialog(const TExeInfo& Info, bool WriteBack, uint8_t Level) {
  auto& pe = ExeRecords.Pe;
  if (!IsPeLevel(Info, Level) || pe.Sections.empty() || pe.SectionCount == 0) return false;
  const int32_t n = pe.SectionCount;
  std::vector<TSectionRow> rows = ExeSectionRows();
  // Reset before the dialog is built, so that a row remembered from an earlier run cannot be used.
  FocusedSectionTag = 0;
  const uint32_t ended = ExecDialogWithData(MakeSectionsDialog(Info), rows.data());
  if (ended == 10) {
    RowsToTable(rows.data(), n);
    // The copy is updated first and then laid over the place it came from. RunExeReport relies on
    // this to find the changed bytes in its buffer.
    if (WriteBack && pe.SectionPlace) std::memcpy(pe.SectionPlace, pe.Sections.data(), static_cast<std::size_t>(n) * kSectionSize);
  } else if (ended == 12 && FocusedSectionTag > 0 && (FocusedSectionTag - 1) / 6 < n) {
    const TSectionRow& r = rows[static_cast<std::size_t>((FocusedSectionTag - 1) / 6)];
    uint64_t v = 0;
    if (ParseHexField(r.VirtualAddress, v)) SendRva(v);
  }
  return ended == 10;
}

void ExeExportsDialog(const TExeInfo& Info, TStream& S, uint8_t Level) {
  // No dialog appears when there is no list. RunList frees the list, so it must not be used after
  // this call.
  if (TExportCollection* list = ReadExports(Info, S, Level))
    RunList<TExportListBox, TExportItem>(kExportsDialog, list, ImageBaseOf(Info));
}

void ExeImportsDialog(const TExeInfo& Info, TStream& S, uint8_t Level) {
  if (TImportCollection* list = ReadImports(Info, S, Level))
    RunList<TImportListBox, TImportItem>(kImportsDialog, list, ImageBaseOf(Info));
}

void ExeDirectoriesDialog(const TExeInfo& Info, uint8_t Level) {
  if (!IsPeLevel(Info, Level)) return;
  ExeSelectedDirectory = 0;
  // Has to be set before the dialog runs, because FillDirectories reads it to find the directories
  // in the header.
  DirectoriesOfPlus = Info.SubKind == esPEPlus;
  SetDialogSetupHook(FillDirectories);
  if (ExecResourceDialog(kDirectoriesDialog, nullptr) == 12) SendRva(ExeSelectedDirectory);
}

}  // namespace qor::viewers

// The tables of a PE or PE+ header: its sections (an editable table), the
// functions it exports and imports (lists to jump from) and its sixteen
// data directories (a button each). A jump sends command 17053 with the
// relative virtual address to the application, which hands it to the
// focused viewer; the viewer turns it into a file offset.
//
// Everything works on the header records that ExeLoadHeader filled; the
// export and import lists read the one section that holds their
// directory, at most 64 MB of it and never past what the file holds, and
// every table entry, name and descriptor outside that block is skipped.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/collect.h"
#include "core/strtypes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/listbox.h"
#include "ui/dialogs/scrolldialogs.h"
#include "viewers/exe/exeinfo.h"

namespace qor {
class TStream;
}

namespace qor::viewers {

// Sent to the application with an RVA (MessageInt): the focused viewer
// moves there.
inline constexpr uint32_t cmGoToRva = 17053;

enum : int32_t {
  kExportsDialog = 160,
  kImportsDialog = 161,
  kDirectoriesDialog = 162,
  kSectionsHelpContext = 8045,
  // Texts of the sections dialog's buttons.
  kSectionsApplyText = 711,
  kSectionsCancelText = 83,
  kSectionsGoText = 1114,
};

// The largest block of a section that the lists read.
inline constexpr int64_t kMaxSectionBlock = 64 * 1024 * 1024;

struct TExportItem {
  uint64_t Address = 0;
  PString Name = nullptr;
};

// By name, case ignored; no duplicates.
class TExportCollection : public TSortedCollection {
 public:
  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
};

struct TImportItem {
  uint64_t Address = 0;
  PString Name = nullptr;
  PString Module = nullptr;
};

// By module, then name, case ignored; no duplicates.
class TImportCollection : public TSortedCollection {
 public:
  using TSortedCollection::TSortedCollection;
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
};

// The lists' list boxes: an item's line is its address in 16 digits and
// its name (and module), cut in the middle to the list's width. The
// collection is the caller's: the box never frees it.
class TExportListBox : public TListBox {
 public:
  using TListBox::TListBox;
  void Done(bool Free) override;
  void NewList(TCollection* AList) override;
  String GetText(int32_t Item, int32_t MaxLen) override;
};

class TImportListBox : public TListBox {
 public:
  using TListBox::TListBox;
  void Done(bool Free) override;
  void NewList(TCollection* AList) override;
  String GetText(int32_t Item, int32_t MaxLen) override;
};

// The lines of the list boxes before they are cut to a width.
String ExportLine(const TExportItem& Item);
String ImportLine(const TImportItem& Item);

// The address that the last pressed directory button stored.
inline uint32_t ExeSelectedDirectory = 0;

class TDirectoryButton : public TButton {
 public:
  uint32_t Rva = 0;
  TDirectoryButton(const TRect& Bounds, std::string_view ATitle, uint32_t ACommand, uint32_t ARva);
  void Press() override;
};

// The title of directory button I (0-15): "~A~ Export       00001000 00000040".
String DirectoryButtonTitle(int32_t I, uint32_t Rva, uint32_t Size);

// ---- Address conversions ------------------------------------------------------

// Reload the header from Buffer, then convert; for other kinds and levels
// the input comes back.
int64_t ExeRvaToFileOffset(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level, int64_t Rva);
int64_t ExeFileOffsetToAddress(const TExeInfo& Info, std::span<uint8_t> Buffer, uint8_t Level, int64_t Offset);
// The loaded header's ImageBase (the low half for PE+); 0 for other kinds.
uint32_t ExeImageBase(const TExeInfo& Info);

// ---- Lists ------------------------------------------------------------------------

// The lists of the loaded header, read from the viewer's file stream; nil
// when the directory is missing, lies in no section's raw data or cannot
// be read (the stream's error state is reset then). The caller frees them.
TExportCollection* ReadExports(const TExeInfo& Info, TStream& S, uint8_t Level);
TImportCollection* ReadImports(const TExeInfo& Info, TStream& S, uint8_t Level);

// ---- Dialogs ----------------------------------------------------------------------

// The sections record: per section the name (8 bytes as they are) and
// five fields of 8 hexadecimal digits.
#pragma pack(push, 1)
struct TSectionRow {
  ShortStr<8> Name;
  ShortStr<8> VirtualSize;
  ShortStr<8> VirtualAddress;
  ShortStr<8> SizeOfRawData;
  ShortStr<8> PointerToRawData;
  ShortStr<8> Characteristics;
};
#pragma pack(pop)
static_assert(sizeof(TSectionRow) == 54);

// The rows of the loaded section table copy.
std::vector<TSectionRow> ExeSectionRows();

// The editable table of the loaded sections; true when it ended with 10
// (the copy then holds the edits and, with WriteBack, so does the place it
// was loaded from).
bool ExeSectionsDialog(const TExeInfo& Info, bool WriteBack, uint8_t Level);
// The sections dialog of the loaded table, not yet run: its record is a
// TSectionRow per section.
TScrollDialog* MakeSectionsDialog(const TExeInfo& Info);
void ExeExportsDialog(const TExeInfo& Info, TStream& S, uint8_t Level);
void ExeImportsDialog(const TExeInfo& Info, TStream& S, uint8_t Level);
void ExeDirectoriesDialog(const TExeInfo& Info, uint8_t Level);

}  // namespace qor::viewers

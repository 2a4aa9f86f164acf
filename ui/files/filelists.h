// The two lists of the standard file dialog: the files that match its
// mask and the directories and drives to move to. Both hold search
// records, sorted as a file list is (directories after files, drive
// entries last, ".." first), and share the quick search by typing of the
// sorted list boxes: the typed characters form a prefix, and the first
// item that begins with it gets the focus. Beside them the mask and path
// checks the dialog makes: a mask is one or more patterns joined by ";",
// each with "*" and "?" in its name and extension parts.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/collect.h"
#include "core/strtypes.h"
#include "ui/controls/listbox.h"

namespace qor {

class TScrollBar;

// A directory entry as the lists hold it. The size is 64-bit (no stored
// form holds the record), so files of 2 GiB and more show their size.
struct TSearchRec {
  uint16_t Attr = 0;  // the search's attributes (0x10 a directory)
  uint32_t Time = 0;  // the packed last-write date and time
  int64_t Size = 0;
  String Name;
};

// The packed date 1980-01-01 00:00 of the entries the lists make up.
inline constexpr uint32_t kMadeUpEntryTime = 0x00210000;

// The broadcast that tells the dialog of the entry a list focused (info:
// the TSearchRec); the input line and the information pane follow it.
inline constexpr uint32_t cmFileFocused = 806;

// Language texts of the lists: not enough memory for the whole listing.
inline constexpr int32_t kTooManyFilesText = 154;

// A drive entry is "[-X-]": the name of the drive X in the directory list.
bool IsDriveEntry(std::string_view Name);

// Sorted search records, owned (FreeItem frees a record). Equal names
// (case ignored) compare 0; a drive entry goes after everything else,
// ".." before, a directory after a file, and otherwise the names in
// ascending order, compared upper-cased.
class TSearchRecCollection : public TSortedCollection {
 public:
  TSearchRecCollection(int32_t ALimit, int32_t ADelta);
  int32_t Compare(void* Key1, void* Key2) override;
  void FreeItem(void* Item) override;
  TSearchRec* Rec(int32_t Index) { return static_cast<TSearchRec*>(At(Index)); }
  // A copy of R put at Index (-1: appended), unsorted; false (nothing
  // added) when memory is low.
  bool Append(const TSearchRec& R, int32_t Index = -1);
};

// A list box over a sorted collection with the quick search: typed
// characters make a prefix of the focused item's text (SearchPos
// characters long); Backspace shortens it, "." jumps to the focused
// item's dot. The item the sorted search finds for the prefix gets the
// focus when it begins with the prefix (case ignored), and the cursor
// stands behind the prefix.
class TSortedListBox : public TListBox {
 public:
  int32_t SearchPos = 0;

  TSortedListBox(const TRect& Bounds, int32_t ANumCols, TScrollBar* AScrollBar);
  void Done(bool Free) override;
  // The list's drawing, then the cursor behind the prefix.
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  // The quick search starts anew.
  void NewList(TCollection* AList) override;
  // The key the collection's search takes for a prefix; here a heap
  // string (the sorted string collections).
  virtual void* GetKey(std::string_view S);

 private:
  // True when the key was the quick search's.
  bool QuickSearch(const TEvent& E);
  PString Key_ = nullptr;
};

// The files of the dialog's mask: one column, no data of the dialog's
// record; each entry's name.
class TFileListBox : public TSortedListBox {
 public:
  TFileListBox(const TRect& Bounds, TScrollBar* AScrollBar);
  uint32_t DataSize() override { return 0; }
  void GetData(void*) override {}
  // Reads the list again from the dialog's directory and mask.
  void SetData(const void* Rec) override;
  // Its reader: ReadFiles here.
  virtual void ReadList(std::string_view Mask);
  String GetText(int32_t Item, int32_t MaxLen) override;
  void* GetKey(std::string_view S) override;
  // The list's focusing, then the entry told to the dialog (806).
  void FocusItem(int32_t Item) override;

  TSearchRecCollection* Records() { return static_cast<TSearchRecCollection*>(List); }
  // The record of Item, nil outside the list.
  TSearchRec* RecAt(int32_t Item);
  TSearchRec* FocusedRec();
  // When the list has items: its entry told to the dialog, then the list
  // selected.
  void SelectAndReport();

  // Every file of Mask (its directory, then one pattern, or several joined
  // by ";") that matches it: read-only, system and archive files, hidden
  // ones too with System Setup Options 0x08. When memory runs short the
  // reading stops with language text 154, and what was read is listed.
  void ReadFiles(std::string_view Mask);

 protected:
  // Without the search key's attribute: TDirListBox.
  TFileListBox(const TRect& Bounds, TScrollBar* AScrollBar, uint16_t KeyAttr);

 private:
  TSearchRec KeyRec_;
  uint16_t KeyAttr_ = 0;
};

// The directories of Mask's directory, its parent ("..") below a drive
// root, then the drives that exist, Z to A, as "[-X-]". Directories show
// with a "\" after the name.
class TDirListBox : public TFileListBox {
 public:
  TDirListBox(const TRect& Bounds, TScrollBar* AScrollBar);
  // ReadDirs.
  void ReadList(std::string_view Mask) override;
  String GetText(int32_t Item, int32_t MaxLen) override;

  void ReadDirs(std::string_view Mask);
};

// The attributes a file search of the lists takes (0x25, and hidden files
// 0x02 with System Setup Options 0x08).
uint32_t FileListAttributes();

// Whether Name (a bare name) matches one of the patterns of Masks joined
// by ";": after the letters a-z of both are upper-cased, the name part
// must match the pattern's name part and the extension the pattern's
// extension, each by WildMatch.
bool MatchesMaskList(std::string_view Name, std::string_view Masks);
// "?" takes one character; another character must equal the text's (the
// letters a-z in either case; a "?" in the text matches too); a final "*"
// takes the rest; any other "*" takes the next character and goes on
// while the pattern's next character differs from the text's next one (it
// never backtracks, so "*B" misses "ABB"). The text must be used up, and
// the pattern too, or all but a final "*"; an empty pattern matches only
// an empty text.
bool WildMatch(std::string_view Pattern, std::string_view Text);

// S names an existing directory (or a drive's root); a name with
// wildcards, an empty one and a drive that is not ready are not valid.
bool PathValid(std::string_view S);
// PathValid of S's directory, and no ; , = + < > | " [ ] * ? in the name.
bool FileNameValid(std::string_view S);
bool HasWildcards(std::string_view S);
String RemoveWildcards(std::string_view S);

}  // namespace qor

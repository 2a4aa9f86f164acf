// The standard file dialog: a file-name line with its history, the files
// that match the mask, the directories and drives, a pane that describes
// the focused entry (or shows the first line of the focused file), and a
// column of buttons. It answers the full path chosen, or "" when it is
// cancelled. A mask or a directory typed into the line and accepted reads
// the lists again and keeps the dialog open; every move of the focus over
// a list entry tells the dialog of that entry (broadcast 806), which the
// line and the pane follow.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"
#include "ui/files/filelists.h"

namespace qor {

// The option word of the dialog.
enum : uint32_t {
  fdOKButton = 0x1,       // text 77, command 800, the default unless fdOpenButton
  fdOpenButton = 0x2,     // text 161, command 800, the default; help 48012 (else 48013)
  fdReplaceButton = 0x4,  // text 164, command 801
  fdClearButton = 0x8,    // text 160, command 802, accepted whatever the name
  fdHelpButton = 0x10,    // text 84, command 9
  fdNoLoadDir = 0x100,    // the lists are not read as the dialog is made
  fdPreview = 0x8000,     // the preview check box (text 1152)
};

// The dialog's commands: the buttons', and the reading of the lists for a
// mask without moving the focus.
enum : uint32_t {
  cmFileOpen = 800,
  cmFileReplace = 801,
  cmFileClear = 802,
  cmFileInit = 803,
};

// The dialog's own option bit: it has the preview check box.
inline constexpr uint32_t ofFilePreview = 0x80;
// Interface Setup Options: every file dialog has the preview check box.
inline constexpr uint32_t kFilePreviewOption = 0x80000000;

// The preview check box's state, kept between dialogs.
inline uint8_t FileDialogPreview = 0;

class TFileInputLine : public TInputLine {
 public:
  // 255 characters; broadcasts too.
  explicit TFileInputLine(const TRect& Bounds);
  // While not selected, an entry the dialog was told of: a file's name, a
  // directory's name and "\" and the dialog's mask, a drive's letter and
  // ":" and the mask.
  void HandleEvent(TEvent& E) override;
};

class TFileInfoPane : public TView {
 public:
  TSearchRec Rec;

  explicit TFileInfoPane(const TRect& Bounds);
  // Row 0: the dialog's directory and mask; row 1: the entry's name, kind
  // or size, date and time, or with the preview the file's first line
  // that is not empty.
  void Draw() override;
  TPalette GetPalette() override;
  // The entry the dialog is told of is copied.
  void HandleEvent(TEvent& E) override;

 private:
  String Preview_;  // the focused file's first line, when shown
};

class TFileDialog : public TDialog {
 public:
  TFileInputLine* FileName = nullptr;
  TFileListBox* FileList = nullptr;
  TDirListBox* DirList = nullptr;
  String WildCard;             // the mask without its directory (patterns joined by ";")
  PString Directory = nullptr;  // the directory shown, ending with "\"

  TFileDialog(std::string_view Mask, std::string_view ATitle, std::string_view InputLabel, uint32_t AOptions,
              uint8_t HistoryId);
  void Done(bool Free) override;

  // The record is the line's 256 bytes: GetData gives GetFileName.
  void GetData(void* Rec) override;
  // The line takes the text and the lists read themselves again; a text
  // with wildcards is taken as the mask (Valid(803)) and the line selected.
  void SetData(const void* Rec) override;
  void HandleEvent(TEvent& E) override;
  // 0 and 11 pass; otherwise a mask or a directory reads the lists and
  // keeps the dialog open (false), command 802 passes, and a name must be
  // valid (text 19; text 18 for a directory that is not).
  bool Valid(uint32_t Command) override;

  // Reads the lists from WildCard, then keeps its directory as Directory
  // (the prompt's directory when it has none) and the rest as WildCard.
  void ReadDirectory();
  // The line's text as a full path: a bare directory takes the mask's
  // name and extension, an empty name the mask's name; a name without
  // extension stays as typed.
  void GetFileName(String& S);
  String DirectoryText() const { return String(PStrView(Directory)); }
  bool HasPreview() const { return Options & ofFilePreview; }

 private:
  // GetFileName, and whether a hard error broke it off.
  bool FileNameOrAbort(String& S);
  // A drive entry stands for its drive; false (text 18, the line
  // selected) when Dir is no valid path.
  bool CheckDirectory(String& Dir);
  void SetDirectory(std::string_view Dir);
  void ReadLists();
  // After a reading: the file list, or the first directory entry told.
  void FocusAfterReading();
  void ReportSelectedList();
};

// The dialog on the desktop; "" when cancelled. An empty Mask lists "*.*"
// and starts with an empty line; with Interface Setup Options bit 31 the
// dialog has the preview check box.
String ExecFileDialog(std::string_view Mask, std::string_view Title, std::string_view InputLabel, uint32_t Options,
                      uint8_t HistoryId);

// The core's file dialog (CoreSeams.Ui.ExecFileDialog) set to it, wherever
// the framework starts.
void InstallFileDialogHook();

}  // namespace qor

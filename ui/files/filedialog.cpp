/*
 * Runs a modal dialog that asks for a file name and returns it as a full path. Directory and
 * WildCard together say what the two lists show. A focused list entry travels as a cmFileFocused
 * broadcast carrying its search record, from which the input line and the info pane refresh
 * themselves. On the way out, Valid expands the typed text through FileNameOrAbort: a mask or a
 * directory re-reads the lists and keeps the dialog open, while a valid file name lets it close.
 * ExecFileDialog wraps the whole run, and the hook at the end offers it to core code.
 */
#include "ui/files/filedialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "core/pathnames.h"
#include "core/seams.h"
#include "core/strings.h"
#include "core/textreader.h"
#include "platform/keycodes.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/histories.h"
#include "ui/controls/labels.h"
#include "ui/controls/sitems.h"
#include "ui/keys/keyconv.h"
#include "ui/lists/scrollbars.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

// The help contexts: with the open button, and every other dialog.
constexpr uint16_t hcFileOpen = 48012;
constexpr uint16_t hcFileDialog = 48013;

// Language texts of the dialog.
enum : int32_t {
  kBadDirectoryText = 18,
  kBadFileNameText = 19,
  kOKText = 77,
  kCancelText = 83,
  kHelpText = 84,
  kDirectoryText = 155,
  kDriveText = 157,
  kFilesLabelText = 158,
  kDirsLabelText = 159,
  kClearText = 160,
  kOpenText = 161,
  kReplaceText = 164,
  kPreviewText = 1152,
};

// How far the preview looks for a line that is not empty: the first
// lines of the file's first block, so that no file (a huge one without
// line ends) holds the dialog up.
constexpr int32_t kPreviewLines = 256;

const uint32_t kShiftRight = os::KeyCodeOf(os::PcKey::Right, os::kModShift);
const uint32_t kShiftLeft = os::KeyCodeOf(os::PcKey::Left, os::kModShift);

// A quarter of N rounded to the nearest integer, halves away from zero, as
// the dialog's margins are.
int32_t QuarterRounded(int32_t N) { return (N + (N >= 0 ? 2 : -2)) / 4; }

// The first line of the file that is not empty once trimmed, among its
// first 256 lines in its first block; empty when it cannot be read. Only
// regular files open (the file layer refuses the others before it
// touches them), so no FIFO or device waits here.
String FirstTextLine(std::string_view FileName) {
  TBufferedFileReader* r = TBufferedFileReader::New(FileName, 0);
  // Cleared whether or not the file opened, so a failed preview leaves no I/O error for later code
  // to find.
  ClearIOErrors();
  if (!r) return {};
  String found;
  // Only the block already in the buffer is searched; a negative length counts as empty.
  const std::string_view data(r->Buffer, static_cast<std::size_t>(std::max(r->BufLen, 0)));
  std::size_t pos = 0;
  for (int32_t line = 0; line < kPreviewLines && pos < data.size(); ++line) {
    std::size_t end = pos;
    while (end < data.size() && data[end] != '\n' && data[end] != '\r' && data[end] != '\0') ++end;
    const std::string_view text = TrimView(data.substr(pos, end - pos));
    if (!text.empty()) {
      // The text is a view into the reader's buffer, so it is copied before the reader is freed.
      found = text;
      break;
    }
    // A CR LF pair counts as one line end and is passed in one step; CR, LF or NUL alone takes one
    // byte.
    pos = end + (end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
  }
  FreeObject(r);
  return found;
}

// Null when the view has no owner or stands in some other group, so callers must test the result.
TFileDialog* DialogOf(TView* V) { return dynamic_cast<TFileDialog*>(V->Owner); }

// The preview check box: it keeps its state in FileDialogPreview and
// exchanges no data; taken while the file list is current, it gives the
// focus back to the list, whose entry is told again (so the pane shows
// the preview at once).
class TPreviewCheckBox : public TCheckBoxes {
 public:
  TPreviewCheckBox(const TRect& Bounds, TView* AFileList)
      : TCheckBoxes(Bounds, NewSItem(LangText(kPreviewText), nullptr)), FileList_(AFileList) {
    Value = FileDialogPreview ? 1 : 0;
  }
  uint32_t DataSize() override { return 0; }
  void GetData(void*) override {}
  void SetData(const void*) override {}
  void Press(int32_t Item) override {
    TCheckBoxes::Press(Item);
    FileDialogPreview = (Value & 1) ? 1 : 0;
  }
  void HandleEvent(TEvent& E) override {
    // Noted before the base class handles the event, since a click can make this box current.
    TView* before = Owner ? static_cast<TGroup*>(Owner)->Current : nullptr;
    TCheckBoxes::HandleEvent(E);
    auto* list = static_cast<TFileListBox*>(FileList_);
    if (Owner && before == FileList_ && static_cast<TGroup*>(Owner)->Current == this) {
      list->Select();
      list->FocusItemNum(list->Focused);
    }
  }

 private:
  TView* FileList_;
};

}  // namespace

// ---------------------------------------------------------------- the line

TFileInputLine::TFileInputLine(const TRect& Bounds) : TInputLine(Bounds, 255) { EventMask |= evBroadcast; }

void TFileInputLine::HandleEvent(TEvent& E) {
  TInputLine::HandleEvent(E);
  // While the line is selected the user may be typing in it, so a broadcast must not replace the
  // text.
  if (E.What != evBroadcast || E.Message.Command != cmFileFocused || GetState(sfSelected)) return;
  const auto* r = static_cast<const TSearchRec*>(E.Message.InfoPtr);
  TFileDialog* d = DialogOf(this);
  if (!r || !d) return;
  String s;
  if (IsDriveEntry(r->Name)) {
    // The third character of a drive entry is its letter. With the mask *.txt, drive C gives
    // C:*.txt and a directory SRC gives SRC\*.txt, both of which Valid takes as a mask to list.
    s = String() + r->Name[2] + ":" + d->WildCard;
  } else if (r->Attr & faDirectory) {
    s = r->Name + "\\" + d->WildCard;
  } else {
    s = r->Name;
  }
  TruncStr(s, MaxLen);
  Data = s;
  // The old cursor and selection belonged to the previous text and could lie beyond the end of the
  // new one.
  CurPos = FirstPos = SelStart = SelEnd = 0;
  DrawView();
}

// ---------------------------------------------------------------- the pane

TFileInfoPane::TFileInfoPane(const TRect& Bounds) : TView(Bounds) { EventMask |= evBroadcast; }

TPalette TFileInfoPane::GetPalette() { return TPalette("\x1E"); }

void TFileInfoPane::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What != evBroadcast || E.Message.Command != cmFileFocused || !E.Message.InfoPtr) return;
  // The record is copied because Draw needs it long after the broadcast, when the sender's pointer
  // may no longer hold.
  Rec = *static_cast<const TSearchRec*>(E.Message.InfoPtr);
  Preview_.clear();
  TFileDialog* d = DialogOf(this);
  // The file is read here, once for each entry focused, and not at each redraw.
  if (d && d->HasPreview() && FileDialogPreview && !(Rec.Attr & faDirectory))
    Preview_ = FirstTextLine(MakePath(d->DirectoryText(), Rec.Name));
  DrawView();
}

void TFileInfoPane::Draw() {
  const auto color = static_cast<uint8_t>(GetColor(1));
  TDrawBuffer b(Size.X);
  TFileDialog* d = DialogOf(this);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', color, Size.X);
    String line;
    if (y == 0 && d) {
      line = LfnFExpand(d->DirectoryText() + d->WildCard.str());
      // The text starts in column 1, so one character less than the width fits.
      MoveStr(b.Data() + 1, line.view().substr(0, static_cast<std::size_t>(std::max(Size.X - 1, 0))), color);
    } else if (y == 1 && d && d->HasPreview() && FileDialogPreview && !(Rec.Attr & faDirectory) &&
               !Rec.Name.empty()) {
      MoveStr(b.Data() + 1, Preview_.view().substr(0, static_cast<std::size_t>(std::max(Size.X - 1, 0))), color);
    } else if (y == 1 && !Rec.Name.empty()) {
      const TDateTimeParts t = UnpackTime(Rec.Time);
      String when;
      FormatShortDateTime(t.Day, t.Month, t.Year % 100, t.Hour, t.Min, when);
      // The name column is half the pane: a width of 58 gives the format " %-29s ".
      const std::string nameFmt = " %-" + std::to_string(Size.X / 2) + "s ";
      FormatStr(line, nameFmt, {Rec.Name});
      if (Rec.Attr & faDirectory) {
        String kind;
        FormatStr(kind, "%-10s", {LangText(IsDriveEntry(Rec.Name) ? kDriveText : kDirectoryText)});
        line += kind;
      } else {
        // The whole 64-bit size, in ten columns at least.
        line += PadRight(std::to_string(Rec.Size), 10);
      }
      line += "  ";
      line += when;
      line += "m";
      if (TimeFmt == 1) line.pop_back();
      MoveStr(b.Data(), line.view().substr(0, static_cast<std::size_t>(Size.X)), color);
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the dialog

TFileDialog::TFileDialog(std::string_view Mask, std::string_view ATitle, std::string_view InputLabel,
                         uint32_t AOptions, uint8_t HistoryId)
    : TDialog(TRect(15, 1, 62, 20), ATitle) {
  Options |= ofCentered;
  HelpCtx = (AOptions & fdOpenButton) ? hcFileOpen : hcFileDialog;
  WildCard = Mask;

  // The size: the desktop less a quarter of it each way.
  const TPoint desk = Framework.Desktop ? Framework.Desktop->Size : TPoint{80, 23};
  // On an 80 by 23 desktop the quarters are 20 and 6, so the dialog is 60 wide and 17 high.
  const int32_t w = std::min(desk.X - QuarterRounded(desk.X), 255);
  const int32_t h = desk.Y - QuarterRounded(desk.Y);
  TRect r = GetBounds();
  r.B.X = r.A.X + w;
  r.B.Y = r.A.Y + h;
  ChangeBounds(r);

  // The line starts with the mask as its text and must exist before its label and history button,
  // which are linked to it.
  FileName = new TFileInputLine(TRect(3, 3, w - 13, 4));
  FileName->Data = WildCard;
  Insert(FileName);
  Insert(new TLabel(TRect(2, 2, w - 13, 3), InputLabel, FileName));
  Insert(new THistoryButton(TRect(w - 15, 3, w - 12, 4), FileName, HistoryId));

  // The width of each list. At w = 60 it is 20: files in columns 3 to 22 with their bar at 23,
  // directories in 27 to 46 with theirs at 47.
  const int32_t c = (w - 20) / 2;
  auto* fileBar = new TLightScrollBar(TRect(c + 3, 6, c + 4, h - 4));
  Insert(fileBar);
  FileList = new TFileListBox(TRect(3, 6, c + 3, h - 4), fileBar);
  const String files = LangText(kFilesLabelText);
  Insert(FileList);
  Insert(new TLabel(TRect(3, 5, HotKeyTextLength(files) + 5, 6), files, FileList));

  auto* dirBar = new TLightScrollBar(TRect(w - 13, 6, w - 12, h - 4));
  Insert(dirBar);
  DirList = new TDirListBox(TRect(w - 13 - c, 6, w - 13, h - 4), dirBar);
  const String dirs = LangText(kDirsLabelText);
  Insert(DirList);
  Insert(new TLabel(TRect(w - 13 - c, 5, w - c - 11 + HotKeyTextLength(dirs), 6), dirs, DirList));
  for (TFileListBox* list : {static_cast<TFileListBox*>(FileList), static_cast<TFileListBox*>(DirList)}) {
    list->Options |= ofFramed;
    list->HelpCtx = 0;
  }

  if (AOptions & fdPreview) {
    Insert(new TPreviewCheckBox(TRect(w - 12, h - 5, w - 2, h - 4), FileList));
    Options |= ofFilePreview;
  }

  struct ButtonDef {
    uint32_t Bit;
    int32_t Text;
    uint32_t Command;
    bool Default;
  };
  // The Default conditions follow the table's order, so at most one button is the default: the
  // first one present among open, OK, replace and clear. Open and OK send the same command. The
  // entry with Bit 0 is shown whatever the options.
  const ButtonDef buttons[] = {
      {fdOpenButton, kOpenText, cmFileOpen, true},
      {fdOKButton, kOKText, cmFileOpen, !(AOptions & fdOpenButton)},
      {fdReplaceButton, kReplaceText, cmFileReplace, !(AOptions & (fdOKButton | fdOpenButton))},
      {fdClearButton, kClearText, cmFileClear, !(AOptions & (fdOKButton | fdOpenButton | fdReplaceButton))},
      {0, kCancelText, cmCancel, false},
      {fdHelpButton, kHelpText, cmHelp, false},
  };
  int32_t y = 3;
  for (const ButtonDef& b : buttons) {
    if (b.Bit && !(AOptions & b.Bit)) continue;
    Insert(new TButton(TRect(w - 11, y, w - 1, y + 2), LangText(b.Text).view(), b.Command,
                       b.Default ? bfDefault : 0));
    // Buttons are two rows high with a free row between them; y advances only for those inserted,
    // so skipped ones leave no gap.
    y += 3;
  }

  Insert(new TFileInfoPane(TRect(1, h - 3, w - 1, h - 1)));
  SelectNext(false);
  // With fdNoLoadDir the lists stay unread until Valid calls ReadLists.
  if (!(AOptions & fdNoLoadDir)) ReadDirectory();
}

void TFileDialog::Done(bool Free) {
  DisposeStr(Directory);
  Directory = nullptr;
  TDialog::Done(Free);
}

void TFileDialog::SetDirectory(std::string_view Dir) {
  // The old string is freed before the new one is made, so Dir must not point into Directory.
  DisposeStr(Directory);
  Directory = NewStr(Dir);
}

void TFileDialog::ReadDirectory() {
  FileList->ReadFiles(WildCard);
  DirList->ReadDirs(WildCard);
  String dir, name, ext;
  LfnFSplit(WildCard, dir, name, ext);
  if (dir.empty()) dir = UiSeams.Shell.PromptDirectory();
  AddBackslash(dir);
  WildCard = name + ext;
  SetDirectory(dir);
}

void TFileDialog::ReadLists() {
  const String mask = DirectoryText() + WildCard.str();
  FileList->ReadFiles(mask);
  DirList->ReadDirs(mask);
}

// Returns true only when the user aborted on the way; otherwise S holds the expanded name, which
// is not yet checked.
bool TFileDialog::FileNameOrAbort(String& S) {
  // The break flag tells of a hard error met on the way.
  UserAbort = false;
  ClearIOErrors();
  S = FileName->Data;
  if (!S.empty() && S[0] == '"') S = UnquoteAnsi(TrimView(S));
  // A leading separator or a colon in second place marks a path that does not start from the
  // listed directory; anything else, an empty text included, is joined to it.
  const bool relative = S.empty() || !(IsPathSep(S[0]) || (S.size() > 1 && S[1] == ':'));
  S = LfnFExpand(relative ? (DirectoryText() + S.str()) : S.str());
  if (UserAbort) return true;
  String dir, name, ext;
  LfnFSplit(S, dir, name, ext);
  // A name with an extension and an existing directory are both complete as they stand.
  if ((!name.empty() && !ext.empty()) || DirectoryExists(S)) return false;
  String wdir, wname, wext;
  LfnFSplit(WildCard, wdir, wname, wext);
  // Only a missing name part is filled from the mask. With WildCard *.cpp, a text that splits into
  // no name and the extension .h ends as *.h, while a name without an extension stays as typed.
  if (name.empty() && ext.empty()) {
    S = dir + wname + wext;
  } else if (name.empty()) {
    S = dir + wname + ext;
  }
  return false;
}

void TFileDialog::GetFileName(String& S) { FileNameOrAbort(S); }

void TFileDialog::GetData(void* Rec) {
  String s;
  GetFileName(s);
  // The whole String object is copied, not just its characters, so Rec must have room for
  // sizeof(String).
  std::memcpy(Rec, &s, sizeof s);
}

void TFileDialog::SetData(const void* Rec) {
  TDialog::SetData(Rec);
  if (!FileName->Data.empty() && HasWildcards(FileName->Data)) {
    // Called for its effect and not its answer: a mask reads the lists and gives false. cmFileInit
    // keeps it from moving the focus into a list.
    Valid(cmFileInit);
    FileName->Select();
  }
}

bool TFileDialog::CheckDirectory(String& Dir) {
  // Works on a copy, so Dir changes only when the directory is accepted. Trailing separators go,
  // but a lone one stays as the root.
  String d = Dir;
  while (d.size() > 1 && IsPathSep(d.back())) d.pop_back();
  const String last = GetFileNameOnly(d);
  // A drive picked in the directory list arrives as the last part of the path; the path before it
  // is dropped and only the letter and colon remain.
  if (IsDriveEntry(last)) d = String() + last[2] + ":";
  if (!PathValid(d)) {
    ErrorBoxLng(kBadDirectoryText);
    FileName->Select();
    return false;
  }
  Dir = LfnFExpand(d);
  AddBackslash(Dir);
  return true;
}

void TFileDialog::FocusAfterReading() {
  // The file list comes first, unless the user is in the directory list or there are no files.
  // Otherwise the first directory entry is broadcast, so that the line and the pane do not keep an
  // entry of the old listing.
  if (!DirList->GetState(sfSelected) && FileList->Range > 0) {
    FileList->SelectAndReport();
  } else if (TSearchRec* first = DirList->Range > 0 ? DirList->Records()->Rec(0) : nullptr) {
    Message(this, evBroadcast, cmFileFocused, first);
  }
}

bool TFileDialog::Valid(uint32_t Command) {
  if (Command == cmValid) return true;
  if (!TDialog::Valid(Command)) return false;
  // Cancel is let through before the name is looked at, so a bad name cannot hold the user in the
  // dialog.
  if (Command == cmCancel) return true;
  String s;
  if (FileNameOrAbort(s)) return false;
  // Clearing needs no usable name, only one whose expansion was not aborted.
  if (Command == cmFileClear) return true;
  const bool mask = HasWildcards(s);
  if (mask || DirectoryExists(s)) {
    String dir, name, ext;
    if (mask) {
      LfnFSplit(s, dir, name, ext);
    } else {
      dir = s;
      AddBackslash(dir);
    }
    // Checked before anything is stored, so after a bad directory the old listing stays in force.
    if (!CheckDirectory(dir)) return false;
    SetDirectory(dir);
    // A plain directory keeps the mask in use: with *.cpp, typing an existing C:\SRC lists
    // C:\SRC\*.cpp.
    if (mask) WildCard = name + ext;
    ReadLists();
    if (Command != cmFileInit) FocusAfterReading();
    // False even though the input was good: the new listing is the answer, and the dialog stays
    // open for a choice from it.
    return false;
  }
  if (FileNameValid(s)) return true;
  ErrorBoxLng(kBadFileNameText);
  return false;
}

// Broadcasts the focused entry of whichever list is selected; with neither selected or an empty
// list nothing is sent.
void TFileDialog::ReportSelectedList() {
  for (TFileListBox* list : {static_cast<TFileListBox*>(FileList), static_cast<TFileListBox*>(DirList)}) {
    if (!list->GetState(sfSelected)) continue;
    if (TSearchRec* r = list->FocusedRec()) Message(this, evBroadcast, cmFileFocused, r);
  }
}

void TFileDialog::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown) {
    const uint32_t code = E.Key.KeyCode;
    // In the input line the arrows belong to the cursor, so there only Tab moves on from here.
    const bool lineSelected = FileName->GetState(sfSelected);
    bool moved = true;
    if (code == os::kbTab) {
      // An empty file list is passed over on the way from the line to the directories, and again
      // on the way back below.
      if (lineSelected && FileList->Range == 0) DirList->SelectAndReport();
      else SelectNext(false);
    } else if (!lineSelected && (code == os::kbRight || code == kShiftRight)) {
      SelectNext(false);
    } else if (!lineSelected && (code == os::kbLeft || code == kShiftLeft || code == os::kbShiftTab)) {
      if (DirList->GetState(sfSelected) && FileList->Range == 0) FileName->Select();
      else SelectNext(true);
    } else {
      moved = false;
    }
    if (moved) {
      // The move may have entered a list, and the line and pane must then show its focused entry.
      ReportSelectedList();
      ClearEvent(E);
      return;
    }
  }
  TDialog::HandleEvent(E);
  if (E.What == evCommand &&
      (E.Message.Command == cmFileOpen || E.Message.Command == cmFileReplace || E.Message.Command == cmFileClear)) {
    // The base class has already handled the event. The dialog closes only when Valid agrees, and
    // the button's command becomes the result of the modal run.
    if (Valid(E.Message.Command)) EndModal(E.Message.Command);
    ClearEvent(E);
  }
}

// ---------------------------------------------------------------- running it

String ExecFileDialog(std::string_view Mask, std::string_view Title, std::string_view InputLabel, uint32_t Options,
                      uint8_t HistoryId) {
  const bool noMask = Mask.empty();
  if (UiSettings.InterfaceOptions & kFilePreviewOption) Options |= fdPreview;
  auto* d = new TFileDialog(noMask ? std::string_view("*.*") : Mask, Title, InputLabel, Options, HistoryId);
  TView* v = UiSeams.Shell.VerifyNewView(d);
  // Without a verified view there is nothing to run, and the caller gets the same empty result as
  // after a cancel.
  if (!v) return {};
  // The lists have been read with *.* by now; this replaces only the text that the user sees in
  // the line.
  if (noMask) {
    const String empty;
    d->SetData(&empty);
  }
  String result;
  // The name is fetched while the dialog still exists, since it is built from the input line and
  // Directory.
  if (Framework.Desktop && Framework.Desktop->ExecView(d) != cmCancel) d->GetFileName(result);
  FreeObject(d);
  return result;
}

void InstallFileDialogHook() { CoreSeams.Ui.ExecFileDialog = ExecFileDialog; }

}  // namespace qor

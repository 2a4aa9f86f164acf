/*
 * Moves text between an editor and files: whole saves, Save As, and the marked block out or in. A
 * whole save runs from SaveEditorFile or SaveEditorFileAs to WriteEditorText, which lets
 * WriteLines fill a TSaveFileStream and CloseSaveStream commit or discard it; AfterSave then
 * brings the view up to date. The editor's lock is released before the target is opened and taken
 * again on success and failure alike. UserAbort is the shared break flag: OpenSaveStream clears
 * it, and WriteLines and CloseSaveStream read it to tell a cancelled write from a failed one.
 */
#include "editor/save.h"

#include <algorithm>

#include "codecs/base64.h"
#include "codecs/burn.h"
#include "codecs/twofish.h"
#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/ini.h"
#include "core/langtext.h"
#include "core/pathnames.h"
#include "core/seams.h"
#include "core/strings.h"
#include "editor/editor.h"
#include "editor/load.h"
#include "editor/savestream.h"
#include "editor/watch.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/events.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

enum : int32_t {
  kSaveAsTitleText = 40,
  kSaveAsLabelText = 41,
  kNameBoxText = 43,
  kBlockLabelText = 270,
  kWriteBlockTitleText = 352,
  kReadBlockTitleText = 368,
  kReadBlockLabelText = 369,
  kWritingText = 372,
  kEditTitleText = 374,
  kOverwriteOrAppendText = 514,
  kReadOnlyText = 515,
};
enum : uint32_t {
  kReadOnlyBox = 0x10403,
  kOverwriteOrAppendBox = 0x12200,
  kRetryCancelBox = 0x10100,
  kRetryOKCancelBox = 0x10500,
};
constexpr int32_t kSaveAsHistory = 115;
constexpr int32_t kBlockHistory = 116;
constexpr uint32_t kNameDialogOptions = 17;
constexpr uint32_t kBackupBit = 0;         // Options: a .BAK copy of the old file
constexpr uint32_t kDropBlankTailBit = 11;  // OptionsE: trailing blank lines are not written
constexpr uint32_t kEndMarkBit = 14;       // OptionsE: the file ends with 0x1A
constexpr uint16_t kConfirmReadOnly = 0x400;  // ConfirmOptions
constexpr uint32_t kAttrMask = os::FILE_READONLY | os::FILE_HIDDEN | os::FILE_SYSTEM | os::FILE_ARCHIVED;
constexpr std::string_view kUntitled = "Untitled.TXT";
// The commands that tell the views a file changed.
enum : uint32_t { cmRereadDir = 10004, cmReread = 169, cmCurrentDirChanged = 10005, cmFileChanged = 10007 };
// The output goes to the stream in pieces of this size.
constexpr std::size_t kWritePiece = 1 << 20;

bool Bit(uint32_t Set, uint32_t B) { return (Set >> B) & 1; }

bool IsBlank(std::string_view S) { return S.find_first_not_of(' ') == std::string_view::npos; }

// Text 43 with the name: the error box of a file that could not be written.
uint32_t NameBox(std::string_view FileName, bool ErrorKind) {
  const std::string name = CutMiddleAnsi(FileName, 50);
  return static_cast<uint32_t>(ShowMessageBox(LangText(kNameBoxText).view(), {std::string_view(name)},
                                              (ErrorKind ? kRetryCancelBox : kRetryOKCancelBox) + 1));
}

bool ConfirmReadOnly(std::string_view FileName) {
  return !(MiscSetup.ConfirmOptions & kConfirmReadOnly) ||
         ShowMessageBox(LangText(kReadOnlyText).view(), {FileName}, kReadOnlyBox) == kCmOK;
}

// The file's attributes (read-only, hidden, system, archive); false when
// there is no such file.
bool FileAttributes(std::string_view FileName, uint32_t& Attr) {
  os::FileStatus st;
  // On failure Attr keeps the caller's value, so a preset FILE_ARCHIVED survives.
  if (os::QueryPathInfo(FileName, st) != 0) return false;
  Attr = st.Attr & (kAttrMask | os::FILE_DIRECTORY);
  return true;
}

// Name is the editor's own file: the same name, or the same file.
bool IsOwnFile(const TEditor& Editor, std::string_view Name) {
  bool same = false;
  // Comparing the names first also covers a file that does not exist yet, for which SameFile may
  // fail; SameFile catches another spelling or a link.
  return Name == Editor.FileName.view() || (os::SameFile(Name, Editor.FileName, same) == 0 && same);
}

TMessageWindow* WritingWindow() { return ShowMessageWindow(std::string("\r\r\x03") + LangText(kWritingText).str()); }

// 2 gives CR and 3 gives LF; any other value gives CR LF, so callers settle 0 and 4 through
// DefaultLineEnd first.
std::string_view LineEndBytes(int32_t LineEnd) { return LineEnd == 2 ? "\r" : LineEnd == 3 ? "\n" : "\r\n"; }

// How the editor writes its text, and with which password.
TWriteOptions EditorWriteOptions(const TEditor& Editor, bool Encrypt) {
  TWriteOptions o;
  o.TabsOnSave = Editor.TabsOnSave;
  o.TrimBlanks = Editor.TrimBlanks;
  o.DropBlankTail = Bit(EditorDefaults.OptionsE, kDropBlankTailBit);
  o.FinalLineEnd = Editor.FinalLineEnd;
  o.TabSize = Editor.TabSize;
  o.Encrypt = Encrypt || Editor.Encrypted;
  // The password is a view into TextPassword or the editor, so the options must not outlive
  // either. A set Encrypt takes TextPassword even for a text that already has its own.
  o.Password = Encrypt ? TextPassword.view() : Editor.Password.view();
  return o;
}

// What every successful save does to the view afterwards.
void AfterSave(TEditor& Editor, bool Encrypt, bool CountChanged) {
  Editor.Modified = 0;
  if (Editor.ClearUndoOnSave) {
    FreeAndClear(Editor.UndoList);
    FreeAndClear(Editor.RedoList);
  }
  if (Editor.TabsOnSave || Bit(EditorDefaults.OptionsE, kDropBlankTailBit))
    Editor.SetScrollBars(Editor.CurPos.X, Editor.CurPos.Y);
  if (CountChanged) Editor.TrackAllLines();
  // The editor takes the password over, so later saves without Encrypt still write encrypted text.
  if (Encrypt) Editor.KeepPassword(true);
  Editor.UndoGroupFlag = 1;
  if (Editor.Owner) Editor.Owner->Redraw();
}

// Writes the editor's text into an open stream and puts it in place; the
// result as the saving routines answer.
uint32_t WriteEditorText(TEditor& Editor, TSaveFileStream*& Stream, std::string_view FileName, bool ErrorKind,
                         bool Encrypt, std::string_view BackupOf, bool& CountChanged) {
  // WriteLines reads Lines directly, so the editor lets go of its current line before the lines
  // are counted and written.
  Editor.SetCurrentLine(-1);
  // WriteLines may delete blank lines at the end or append an empty one, and a changed count makes
  // AfterSave track all lines again. The two cannot cancel out: a deletion leaves a blank last
  // line, and then nothing is appended.
  const int32_t before = Editor.LineCount();
  const bool written = WriteLines(Stream, Editor.Lines, Editor.LineEnd, EditorWriteOptions(Editor, Encrypt));
  CountChanged = Editor.LineCount() != before;
  return CloseSaveStream(Stream, written, FileName, ErrorKind, BackupOf);
}

}  // namespace

// Lines may change before the first byte goes out: the tail is trimmed, then FinalLineEnd is
// applied, and the count is taken after both. The text gathers in out and reaches the stream in
// large pieces.
bool WriteLines(TStream* Stream, TStreamList* Lines, int32_t& LineEnd, const TWriteOptions& Options) {
  if (!Stream || !Lines) return false;
  if (LineEnd == 0 || LineEnd == 4) LineEnd = DefaultLineEnd();
  const std::string_view eol = LineEndBytes(LineEnd);
  TMessageWindow* window = WritingWindow();
  if ((Options.TabsOnSave || Options.DropBlankTail) && Lines->Count > 1) {
    // Stops when one of the last two lines has text, so a single blank line stays: "a", "", ""
    // becomes "a", "", which writes as "a" and one line end.
    while (!UserAbort && Lines->Count > 1 && IsBlank(*Lines->GetPLongStr(Lines->Count - 1)) &&
           IsBlank(*Lines->GetPLongStr(Lines->Count - 2)))
      Lines->Delete(Lines->Count - 1);
  }
  // The line end comes from the appended empty item: "a", "b" becomes three items and, with LF,
  // writes "a\nb\n" rather than "a\nb".
  if (Options.FinalLineEnd && Lines->Count > 0 && !IsBlank(*Lines->GetPLongStr(Lines->Count - 1)))
    Lines->InsertStr("", -1);
  std::string out, piece;
  out.reserve(kWritePiece + eol.size());
  const int32_t n = Lines->Count;
  int32_t i = 0;
  for (; i < n && !UserAbort && Stream->Status == stOk; ++i) {
    const std::string_view text = Lines->ItemView(i);
    // The first matching option wins: an encrypted line is neither tabbed nor trimmed. Each line
    // is encrypted by itself, and its line end stays plain.
    if (Options.Encrypt) {
      out += Base64EncodeStr(TwofishEncryptStr(Options.Password, text));
    } else if (Options.TabsOnSave) {
      piece = text;
      SpacesToTabsAnsi(Options.TabSize, piece);
      out += piece;
    } else if (Options.TrimBlanks) {
      out += TrimRightView(text);
    } else {
      out += text;
    }
    if (i + 1 < n) out += eol;
    if (out.size() >= kWritePiece) {
      Stream->Write(out.data(), out.size());
      out.clear();
    }
  }
  if (Bit(EditorDefaults.OptionsE, kEndMarkBit)) out += '\x1A';
  if (!out.empty()) Stream->Write(out.data(), out.size());
  // Both buffers held the text, so they are handed to BurnString before their memory is released.
  BurnString(out);
  BurnString(piece);
  FreeObject(window);
  // Status is tested again because the last piece is written after the loop.
  return i == n && !UserAbort && Stream->Status == stOk;
}

uint32_t AskOverwriteOrAppend(std::string_view FileName) {
  const std::string name = CutMiddleAnsi(FileName, 30);
  return static_cast<uint32_t>(
      ShowMessageBox(LangText(kOverwriteOrAppendText).view(), {std::string_view(name)}, kOverwriteOrAppendBox));
}

// Settles the questions about an existing target first and opens it last, so a cancelled question
// leaves the contents untouched.
uint32_t OpenSaveStream(std::string_view FileName, TSaveFileStream*& Stream, bool ErrorKind) {
  UserAbort = false;
  Stream = nullptr;
  uint32_t attr = os::FILE_ARCHIVED;
  const bool exists = FileAttributes(FileName, attr);
  if (UserAbort) return kCmCancel;
  if (exists && (attr & os::FILE_DIRECTORY)) return NameBox(FileName, ErrorKind);
  uint32_t answer = 0;
  const bool readOnly = exists && (attr & os::FILE_READONLY);
  if (readOnly) {
    answer = AskOverwriteOrAppend(FileName);
    if (answer != kCmYes && answer != kCmOK) return kCmCancel;
    if (!ConfirmReadOnly(FileName)) return kCmCancel;
    // The read-only attribute has to go before the file can be opened for writing; attr still
    // holds the old value for restoring it.
    if (SetFileAttrByName(os::FILE_ARCHIVED, FileName) != 0 || UserAbort) return NameBox(FileName, ErrorKind);
  } else if (exists) {
    answer = AskOverwriteOrAppend(FileName);
    if (answer != kCmYes && answer != kCmOK) return kCmCancel;
  }
  int32_t error = 0;
  TSaveFileStream* s = TSaveFileStream::Open(FileName, exists && answer == kCmOK, error);
  if (!s) {
    if (readOnly) SetFileAttrByName(attr, FileName);
    return NameBox(FileName, ErrorKind);
  }
  // The file keeps its attributes: the new text gets them, or, when it is
  // not written, the old one gets them back.
  if (exists && attr != os::FILE_ARCHIVED) {
    s->RestoreAttr = attr;
    s->AttrFile = FileName;
  }
  Stream = s;
  return kCmOK;
}

uint32_t CloseSaveStream(TSaveFileStream*& Stream, bool Written, std::string_view FileName, bool ErrorKind,
                         std::string_view BackupOf) {
  const int32_t e = Written ? Stream->Commit(BackupOf) : 0;
  // Read before the stream is freed. A stream error outranks a break, so a full disk is reported
  // even when the user also stopped the writing.
  const bool cancelled = !Written && UserAbort && Stream->Status == stOk;
  // Freeing an uncommitted stream puts the old file back, so that is finished before the error box
  // waits for an answer.
  FreeAndClear(Stream);
  if (Written && e == 0) return kCmOK;
  return cancelled ? static_cast<uint32_t>(kCmCancel) : NameBox(FileName, ErrorKind);
}

uint32_t SaveEditorFile(TEditor& Editor, bool Force, bool ErrorKind, bool SaveAsKind, bool Encrypt) {
  if (Editor.FileName == kUntitled) return SaveEditorFileAs(Editor, SaveAsKind, Encrypt);
  // An unmodified text answers kCmCancel here, so a caller that needs the write done passes Force.
  if (!Editor.Modified && !Force && !Encrypt) return kCmCancel;
  // Each return below this line comes after a Relock.
  Editor.ReleaseLock();
  const String name = Editor.FileName;
  uint32_t attr = os::FILE_ARCHIVED;
  const bool known = FileAttributes(name, attr) && !(attr & os::FILE_DIRECTORY);
  if (known && (attr & os::FILE_READONLY) && !ConfirmReadOnly(name)) {
    Editor.Relock();
    return kCmCancel;
  }
  // The file is written with the archive attribute alone; its own come
  // back afterwards, to the new text or, when it fails, to the old one.
  const bool setAttr = known && attr != os::FILE_ARCHIVED;
  if (setAttr) SetFileAttrByName(os::FILE_ARCHIVED, name);
  uint32_t result = kCmCancel;
  bool countChanged = false;
  // A break while the attributes were set skips the write; result stays kCmCancel and the
  // attributes are still restored.
  if (!UserAbort) {
    int32_t error = 0;
    TSaveFileStream* s = TSaveFileStream::Open(name, false, error);
    if (!s)
      result = NameBox(name, ErrorKind);
    else
      result = WriteEditorText(Editor, s, name, ErrorKind, Encrypt,
                               Bit(EditorDefaults.Options, kBackupBit) ? name.view() : std::string_view(), countChanged);
  }
  // A hidden file without the archive attribute ends up hidden and archived after a save, and just
  // hidden again after a failure.
  if (setAttr) SetFileAttrByName(result == kCmOK ? attr | os::FILE_ARCHIVED : attr, name);
  Editor.Relock();
  if (result != kCmOK) return result;
  AfterSave(Editor, Encrypt, countChanged);
  if (!Editor.IsNotepad && !HasTempFileName(Editor.ArcTemp)) BroadcastFileChanged(name);
  // The settings the program reads come from the file just written.
  bool same = false;
  if (os::SameFile(name, ConfigFileName(), same) == 0 && same) {
    IniClose();
    ReadConfig();
  }
  return kCmOK;
}

uint32_t SaveEditorFileAs(TEditor& Editor, bool Kind, bool Encrypt) {
  String name = EditorFileDialog(Editor.FileName, LangText(kSaveAsTitleText), LangText(kSaveAsLabelText),
                                 kNameDialogOptions, kSaveAsHistory);
  if (name.empty()) return kCmCancel;
  name = LfnFExpand(name);
  // Choosing the editor's own file ends as a cancel, before the lock is touched or the overwrite
  // question appears.
  if (IsOwnFile(Editor, name)) return kCmCancel;
  Editor.ReleaseLock();
  TSaveFileStream* s = nullptr;
  uint32_t result = OpenSaveStream(name, s, Kind);
  bool countChanged = false;
  // The empty backup name means no .BAK is made here, whatever the option says.
  if (result == kCmOK) result = WriteEditorText(Editor, s, name, Kind, Encrypt, {}, countChanged);
  if (result != kCmOK) {
    Editor.Relock();
    return result;
  }
  if (!name.empty() && name.back() == '.') name.pop_back();
  // The watch list follows the view to its new name.
  UnwatchFile(&Editor, Editor.FileName);
  Editor.FileName = name;
  WatchFile(&Editor, Editor.FileName);
  BroadcastFileChanged(name);
  if (auto* w = dynamic_cast<TWindow*>(Editor.Owner)) w->SetTitle((LangText(kEditTitleText) + name).view());
  AfterSave(Editor, Encrypt, countChanged);
  Editor.Relock();
  return kCmOK;
}

void WriteBlockToFile(TEditor& Editor) {
  if (!Editor.BlockVisible || !Editor.IsBlockMarked()) return;
  String name = EditorFileDialog(GetPathDir(Editor.FileName) + "*.*", LangText(kWriteBlockTitleText),
                                 LangText(kBlockLabelText), kNameDialogOptions, kBlockHistory);
  if (name.empty()) return;
  name = LfnFExpand(name);
  if (IsOwnFile(Editor, name)) return;
  // Fetched before the target is opened, so an editor that yields no block creates or changes no
  // file.
  Owned<TStreamList> block(Editor.GetBlock(nullptr));
  if (!block) return;
  TSaveFileStream* s = nullptr;
  if (OpenSaveStream(name, s, true) != kCmOK) return;
  if (Editor.LineEnd == 0 || Editor.LineEnd == 4) Editor.LineEnd = DefaultLineEnd();
  const std::string_view eol = LineEndBytes(Editor.LineEnd);
  TMessageWindow* window = WritingWindow();
  std::string piece;
  for (int32_t i = 0; i < block->Count && s->Status == stOk; ++i) {
    // The file is in the editor's code page.
    piece = StoredForm(Editor.Converter, *block->GetPLongStr(i));
    // Tabs win over trimming, as in WriteLines; the line end is added afterwards so neither step
    // touches it.
    if (Editor.TabsOnSave)
      SpacesToTabsAnsi(Editor.TabSize, piece);
    else if (Editor.TrimBlanks)
      TrimRightAnsiVar(piece);
    if (i + 1 < block->Count) piece += eol;
    s->Write(piece.data(), piece.size());
  }
  CloseSaveStream(s, s->Status == stOk, name, true);
  FreeObject(window);
  String dir = GetPathDir(name);
  AppMessage(evCommand, cmRereadDir, &dir);
}

void ReadBlockFromFile(TEditor& Editor) {
  String name = EditorFileDialog(GetPathDir(Editor.FileName) + "*.*", LangText(kReadBlockTitleText),
                                 LangText(kReadBlockLabelText), kNameDialogOptions, kBlockHistory);
  if (name.empty()) return;
  name = LfnFExpand(name);
  if (!FileExists(name)) return;
  TLoadTextParams p;
  p.Lines = NewLineStore(GetFileSizeOrNeg(name));
  p.FileName = name;
  p.CodePage = Editor.Converter ? Editor.Converter->CodePage : 0;
  p.LineEnd = Editor.LineEnd;
  p.ExpandTabs = Editor.ExpandTabs;
  p.TabSize = Editor.TabSize;
  LoadTextFile(p, true, false);
  if (!p.Loaded) {
    FreeObject(p.Lines);
    return;
  }
  // An editor with code page 0 or line end 0 takes what the loader found. The code page has to be
  // set before the loop, which converts through the same converter.
  if (Editor.Converter && Editor.Converter->CodePage == 0) Editor.Converter->CodePage = p.CodePage;
  if (Editor.LineEnd == 0) Editor.LineEnd = p.LineEnd;
  // The block goes in as display text.
  for (int32_t i = 0; i < p.Lines->Count; ++i) {
    const std::string shown = DisplayForm(Editor.Converter, *p.Lines->GetPLongStr(i));
    p.Lines->ReplaceStr(i, shown);
  }
  Editor.ColumnBlocks = 0;
  Editor.InsertBlock(p.Lines, true, true);
}

String EditorFileDialog(std::string_view Mask, std::string_view Title, std::string_view Label, uint32_t Options,
                        int32_t History) {
  // History is narrowed to a byte, so list numbers must stay below 256; 115 and 116 fit.
  return CoreSeams.Ui.ExecFileDialog(Mask, Title, Label, Options, static_cast<uint8_t>(History));
}

void BroadcastFileChanged(std::string_view FileName) {
  String dir, name, ext;
  LfnFSplit(FileName, dir, name, ext);
  UserAbort = false;
  AppMessage(evCommand, cmRereadDir, &dir);
  AppMessage(evCommand, cmReread, &dir);
  AppMessage(evCommand, cmCurrentDirChanged, nullptr);
  AppMessage(evCommand, cmFileChanged, &dir);
}

}  // namespace qor

/*
 * Loads texts into editor views and opens the windows that show them: files, new texts, the
 * notepad and the clipboard. ReloadEditorFile is the centre: it reads into a separate store and
 * replaces the view's text and state only after success, and OpenOtherFile wraps it with the file
 * dialog, an optional password and the file lock. NewOrOpenEditor asks for a name and marks it
 * with the new-file prefix that ReloadEditorFile understands. The single windows are kept in
 * shared pointers and reused while they exist. InstallEditorWindows connects all this to the
 * editor's hooks and the shell, along with saving and restoring positions.
 */
#include "editor/open.h"

#include <string>

#include "core/arrays.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/streams.h"
#include "core/strings.h"
#include "core/codepage.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/load.h"
#include "editor/save.h"
#include "editor/undo.h"
#include "editor/window.h"
#include "panels/clipboard.h"
#include "shell/app/app.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/windows/openfile.h"
#include "core/boxhooks.h"
#include "ui/resources/resources.h"
#include "ui/views/application.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/frames.h"

namespace qor {
namespace {

constexpr std::string_view kUntitled = "Untitled.TXT";
constexpr uint32_t kSkipNameDialogBit = 15;   // Options
constexpr uint32_t kZoomNotepadBit = 1;       // OptionsE
constexpr uint32_t kNotepadTextsBit = 2;      // OptionsE
constexpr uint32_t kSaveAfterLoadBit = 3;     // OptionsE
enum : int32_t {
  kDlgEditorName = 36,
  kTxtOpenTitle = 38,
  kTxtFileLabel = 39,
  kTxtBadName = 19,
  kTxtNewTitle = 513,
  kTxtNotepadBefore = 873,
  kTxtNotepadAfter = 874,
  kTxtOpenAgain = 948,
  kEditHistoryList = 114,
  kFileDialogOptions = 18,
  kBroadcastFileName = 10101,
};

constexpr uint32_t kErrorBox = 0x0401;  // an error with OK

bool OptE(uint32_t Bit) { return (EditorDefaults.OptionsE >> Bit) & 1; }

// Null when the view has no owner or its owner is another kind of group, so callers must test the
// result.
TEditWindow* WindowOf(TEditor& E) { return dynamic_cast<TEditWindow*>(E.Owner); }

// The window's title for its view.
void Retitle(TEditor& E) {
  if (TEditWindow* w = WindowOf(E)) {
    w->SetTitle(EditWindowTitle(E).view());
    if (w->Frame) w->Frame->DrawView();
  }
}

TStreamList* OneEmptyLine() {
  TStreamList* lines = NewLineStore(0);
  // A text has at least one line, so that the cursor at {0, 0} has a line to stand on.
  if (lines) lines->InsertStr(std::string_view(), 0);
  return lines;
}

// The single windows: the notepad's and the clipboard's, made or brought
// up; over a modal view they run modally on the desktop for that run.
void OpenSingleWindow(TView*& Window, std::string_view Name, const TRect& Bounds, bool Entry) {
  TView* top = Framework.Application ? Framework.Application->TopView() : nullptr;
  const bool overModal = top && top != Framework.Application;
  TGroup* desk = Framework.Desktop;
  if (Window) {
    if (Entry) AddNotepadEntry();
    if (!overModal) {
      Window->Select();
    } else if (desk) {
      // The window leaves the desktop for its modal run and is put back in front afterwards; the
      // view that was modal before then gets the selection again.
      desk->Delete(Window);
      desk->ExecView(Window);
      desk->InsertBefore(Window, desk->First());
      top->Select();
    }
    return;
  }
  TEditWindow* w = TEditWindow::New(Bounds, Name);
  if (!w) return;
  // Must come before AddNotepadEntry, which finds the new window through NotepadWindow, the
  // variable that Window refers to for the notepad.
  Window = w;
  if (Entry) AddNotepadEntry();
  if (!overModal) {
    InsertWindow(w);
    return;
  }
  if (desk) desk->ExecView(w);
  FreeObject(w);
  // A window made for a modal run is gone after it; the cleared pointer makes the next call build
  // a new one.
  Window = nullptr;
}

// Without a desktop a fixed 80 by 23 area serves.
TRect DeskExtent() { return Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(0, 0, 80, 23); }

}  // namespace

void ReloadEditorFile(TEditor& E, std::string_view FileName, bool Decrypt) {
  std::string name(FileName);
  TStreamList* lines = nullptr;
  bool modified = false;
  if (name.empty()) {
    name = kUntitled;
    E.ApplyHighlight(name);
    lines = OneEmptyLine();
    E.FileLoaded = 1;
  } else {
    // The prefix marks a name for a new text; it is removed before the name is used for
    // highlighting and reading.
    const bool isNew = name.starts_with(kNewFilePrefix);
    if (isNew) name.erase(0, kNewFilePrefix.size());
    if (auto* app = dynamic_cast<TShellApp*>(Framework.Application)) app->SetBusy();
    EnsureEditorKeyMap();
    E.ApplyHighlight(name);
    // The text is read into a store of its own; the old one stays until
    // the read worked, so a failed reload leaves the view as it was.
    const int32_t lineEnd = E.LineEnd;
    const int32_t codePage = E.Converter ? E.Converter->CodePage : 1;
    String read(name);
    lines = ReadFileIntoEditor(E, Decrypt, read);
    if (lines && !isNew) name = read.view();
    // For a new name or the notepad a missing text is no failure: it starts with one empty line.
    // Of these only the new text counts as modified, since its file is not there yet.
    if (!lines && (isNew || E.IsNotepad)) E.FileLoaded = 1;
    modified = isNew && !E.IsNotepad && !lines;
    if (auto* app = dynamic_cast<TShellApp*>(Framework.Application)) app->ClearBusy();
    // Leaves before the old store is touched, with cursor, undo history and name unchanged.
    if (!E.FileLoaded) {
      E.LineEnd = lineEnd;
      if (E.Converter) E.Converter->CodePage = codePage;
      return;
    }
    if (!lines) lines = OneEmptyLine();
    name = name.empty() ? std::string(kUntitled) : std::string(LfnFExpand(name).view());
  }
  // Only now is the old text let go.
  E.SetCurrentLine(-1);
  FreeObject(E.Lines);
  E.Lines = lines;
  ClearUndoHistory(E);
  E.DrawDirection = -1;
  E.LineDrawMode = 0;
  E.EditLineIndex = -1;
  E.EditLine.clear();
  E.EditLineOrig.clear();
  E.UndoGroupFlag = 0;
  E.Delta = TPoint{0, 0};
  E.CurPos = TPoint{0, 0};
  E.InsertMode = 1;
  E.BlockVisible = 0;
  E.BlockStart = E.BlockEnd = TPoint{0, 0};
  E.Modified = modified ? 1 : 0;
  E.Selecting = 0;
  E.TextChanged = 1;
  E.FileName = name;
  Retitle(E);
  E.Relock();
  E.SetScrollBars(E.CurPos.X, E.CurPos.Y);
  E.TrackAllLines();
  // The notepad is neither sent 12201 nor watched. For other texts the desktop is locked while
  // that command runs, which holds back drawing.
  if (!E.IsNotepad) {
    if (OptE(kSaveAfterLoadBit)) {
      if (Framework.Desktop) Framework.Desktop->Lock();
      Message(&E, evCommand, 12201, nullptr);
      if (Framework.Desktop) Framework.Desktop->Unlock();
    }
    EditorHooks.WatchFile(E);
  }
}

uint32_t OpenOtherFile(TEditor& E, bool Decrypt) {
  const String mask = GetPathDir(E.FileName.view()) + "*.*";
  const String name = EditorFileDialog(mask.view(), LangText(kTxtOpenTitle).view(), LangText(kTxtFileLabel).view(),
                                       kFileDialogOptions, kEditHistoryList);
  if (name.empty()) return cmCancel;
  bool same = name == E.FileName;
  // A comparison that itself fails counts as two different files, so the chosen one is still
  // opened.
  if (!same && os::SameFile(name.view(), E.FileName.view(), same) != 0) same = false;
  // Reading the same file again makes sense only with decryption, where the password can give
  // another text.
  if (same && !Decrypt) return cmCancel;
  if (Decrypt) {
    // Emptied first so that a password from an earlier use is not proposed; leaving it empty is
    // the same as cancelling.
    TextPassword.clear();
    if (ExecResourceDialog(171, &TextPassword) == cmCancel || TextPassword.empty()) return cmCancel;
  }
  // The lock is on the old file, so it goes before the name changes. A successful reload locks the
  // new file itself; a failed one returns before that, and the old file is locked again below.
  E.ReleaseLock();
  ReloadEditorFile(E, LfnFExpand(name.view()).view(), Decrypt);
  if (!E.FileLoaded) {
    // The text is as it was; the window closes as the reading failed.
    E.FileLoaded = 1;
    E.Relock();
    Message(E.Owner ? static_cast<TView*>(E.Owner) : &E, evCommand, cmClose, nullptr);
    return cmCancel;
  }
  E.SetScrollBars(0, 0);
  if (E.Owner) E.Owner->DrawView();
  return cmOK;
}

bool AllowSecondWindow(std::string_view FileName) {
  String name(FileName);
  // Each window on the desktop can answer the broadcast for this name; no answer means the file is
  // not open yet, and no question is needed.
  if (!Framework.Desktop || !Message(Framework.Desktop, evBroadcast, kBroadcastFileName, &name)) return true;
  switch (MiscSetup.ConfirmOpenNewWin) {
    case kOpenAgainAsk: return ShowMessageBox(LangText(kTxtOpenAgain).view(), {}, 0xA03) == cmYes;
    case kOpenAgainAlways: return true;
    default: return false;
  }
}

void NewOrOpenEditor(void (*Callback)(String& Name, void* Argument), void* Argument) {
  String name;
  // The option skips the name dialog only for a plain call; with a Callback the dialog is always
  // shown.
  if (!((EditorDefaults.Options >> kSkipNameDialogBit) & 1) || Callback) {
    const uint32_t answer = ExecResourceDialog(kDlgEditorName, &name);
    if (answer == cmCancel) return;
    std::string s(name.view());
    // The button chosen also sets the case of the name: Yes makes it upper case, No lower case,
    // and 15 lower case with a capital first letter, so "README.TXT" becomes "Readme.txt". Other
    // answers keep it as typed.
    if (answer == cmYes) {
      UpCaseAnsiVar(s);
    } else if (answer == cmNo || answer == 15) {
      LoCaseAnsiVar(s);
      if (answer == 15 && !s.empty()) s[0] = UpCaseChar(s[0]);
    }
    name = s;
  }
  if (!name.empty()) {
    name = UnquoteAnsi(name.view());
    if (!IsValidFileName(name.view())) {
      ShowMessageBox(LangText(kTxtBadName).view(), {}, kErrorBox);
      return;
    }
  }
  // An empty name leads to the file dialog only without a Callback; with one, the empty name is
  // passed on for the Callback to deal with.
  if (name.empty() && !Callback) {
    name = EditorFileDialog("*.*", LangText(kTxtNewTitle).view(), LangText(kTxtFileLabel).view(), kFileDialogOptions,
                            kEditHistoryList);
    if (name.empty()) return;
  }
  if (Callback)
    Callback(name, Argument);
  else
    name = LfnFExpand(name.view());
  if (!AllowSecondWindow(name.view())) return;
  // With the prefix, ReloadEditorFile takes a file that does not exist as an empty new text and
  // not as a failed reading.
  InsertWindow(TEditWindow::New(DeskExtent(), std::string(kNewFilePrefix) + std::string(name.view())));
}

void AddNotepadEntry() {
  auto* w = dynamic_cast<TEditWindow*>(NotepadWindow);
  if (!w || !w->Editor) return;
  TEditor& e = *w->Editor;
  // The flag is put back at the end, so the date entry alone does not make the notepad count as
  // modified.
  const uint8_t modified = e.Modified;
  // InsertLineBelow works from the cursor, so it goes to the last line first and the entry is
  // appended. The group makes both inserted lines one undo step.
  e.CurPos = TPoint{0, std::max(0, e.LineCount() - 1)};
  e.BeginUndoGroup();
  std::string entry = std::string(CurrentDateOrTimeStr(false).view()) + " " + std::string(CurrentDateOrTimeStr(true).view());
  if (OptE(kNotepadTextsBit))
    entry = std::string(LangText(kTxtNotepadBefore).view()) + entry + std::string(LangText(kTxtNotepadAfter).view());
  e.InsertLineBelow(entry);
  e.InsertLineBelow("");
  e.EndUndoGroup();
  e.SetScrollBars(0, e.LineCount() - 1);
  w->DrawView();
  e.Modified = modified;
}

void OpenNotepadWindow() {
  if (NotepadWindow && NotepadWindow->GetState(sfModal)) return;
  TRect r = DeskExtent();
  r.Grow(-2, -2);
  OpenSingleWindow(NotepadWindow, kNotepadName, r, true);
  // The pointer may be null again here, because a notepad opened over a modal view is freed when
  // its run ends.
  if (NotepadWindow && OptE(kZoomNotepadBit)) {
    TPoint min, max;
    NotepadWindow->SizeLimits(min, max);
    // cmZoom switches between two sizes, so it is sent only while the window is clearly narrower
    // than the limit: with a limit of 80, a width of 76 is zoomed and one of 78 or more is left
    // alone.
    if (NotepadWindow->Size.X < max.X - 2) Message(NotepadWindow, evCommand, cmZoom, nullptr);
  }
}

void OpenClipboardWindow() {
  ImportClipboard(false, false);
  ExportClipboard(false, false);
  if (ClipboardWindow && ClipboardWindow->GetState(sfModal)) return;
  OpenSingleWindow(ClipboardWindow, kClipboardName, DeskExtent(), false);
}

void InstallEditorWindows() {
  EditorHooks.Reload = ReloadEditorFile;
  EditorHooks.OpenOtherFile = OpenOtherFile;
  EditorHooks.DrawWindowParts = [](TEditor& E) {
    if (TEditWindow* w = WindowOf(E)) {
      if (w->Indicator) w->Indicator->DrawView();
      if (w->InfoLine) w->InfoLine->DrawView();
    }
  };
  auto& seams = ShellSeams.Editor;
  seams.NewEditWindow = [](const TRect& Bounds, std::string_view Name) -> TView* {
    return TEditWindow::New(Bounds, Name);
  };
  seams.AskOpenAgainEdit = AllowSecondWindow;
  seams.OpenNotepad = OpenNotepadWindow;
  seams.ShowsTempFile = [](TView* Window) {
    auto* w = dynamic_cast<TEditWindow*>(Window);
    return w && w->Editor && HasTempFileName(w->Editor->ArcTemp);
  };
  seams.RestoredFromHistory = [](TView* Window) {
    auto* w = dynamic_cast<TEditWindow*>(Window);
    if (!w || !w->Editor) return false;
    TEditor& e = *w->Editor;
    TEditHistoryBlock d;
    // Without a stored entry nothing in the view is changed.
    if (!RestoreEditHistory(w, e.FileName.view(), d)) return false;
    e.CurPos = TPoint{d.CursorX, d.CursorY};
    e.Delta = TPoint{d.ScrollX, d.ScrollY};
    for (std::size_t i = 0; i < e.Marks.size(); ++i) e.Marks[i] = TPoint{d.Bookmarks[i][0], d.Bookmarks[i][1]};
    e.BlockStart = TPoint{d.BlockStartX, d.BlockStartY};
    e.BlockEnd = TPoint{d.BlockEndX, d.BlockEndY};
    // Equal ends mean an empty block, which is not shown.
    e.BlockVisible = e.BlockStart != e.BlockEnd ? 1 : 0;
    // The ids belong to the marks just overwritten, so they are dropped before the new marks are
    // synchronised.
    e.ClearMarkIds();
    e.SyncMarks();
    // Comes last, since the cursor is later read back from the bars.
    e.SetScrollBars(e.CurPos.X, e.CurPos.Y);
    return true;
  };
  seams.AddEditHistory = [](TView* Window) {
    auto* w = dynamic_cast<TEditWindow*>(Window);
    if (!w || !w->Editor) return;
    const TEditor& e = *w->Editor;
    TEditHistoryBlock d;
    d.CursorX = e.CurPos.X;
    d.CursorY = e.CurPos.Y;
    d.ScrollX = e.Delta.X;
    d.ScrollY = e.Delta.Y;
    for (std::size_t i = 0; i < e.Marks.size(); ++i) {
      d.Bookmarks[i][0] = e.Marks[i].X;
      d.Bookmarks[i][1] = e.Marks[i].Y;
    }
    d.BlockStartX = e.BlockStart.X;
    d.BlockStartY = e.BlockStart.Y;
    d.BlockEndX = e.BlockEnd.X;
    d.BlockEndY = e.BlockEnd.Y;
    d.LeftMargin = e.LMargin;
    d.RightMargin = e.RMargin;
    d.ParagraphIndent = e.Paragraph;
    // Without a converter the code page is stored as 1, the same value ReloadEditorFile uses.
    d.CodePage = e.Converter ? e.Converter->CodePage : 1;
    AddEditHistory(w, e.FileName.view(), d);
  };
  seams.SetPosToShow = [](TView* Window, int32_t Pos) {
    // The number travels in the message's pointer argument and is read back as InfoInt, where 0
    // does nothing and -1 would open the go-to-line dialog.
    if (Window) Message(Window, evCommand, 12198, reinterpret_cast<void*>(static_cast<intptr_t>(Pos)));
  };
  ShellServices.Editor.OpenEditorWindow = [] { NewOrOpenEditor(nullptr, nullptr); };
  ShellServices.Editor.OpenClipboardWindow = OpenClipboardWindow;
  ShellServices.Editor.EditWindowType = &typeid(TEditWindow);
}

}  // namespace qor

/*
 * Turns a file name into a window on the desktop, or hands the file to one of the user's external
 * programs. The viewing routes settle the name with OpeningName and pass the window they get to
 * InsertWindow. OpenFileByExtension has the longest path: it weighs option bits, the viewer list
 * and the extension, and falls back to the text viewer when no special window results. When
 * RunUserEditor or RunUserViewer takes the file, no window is inserted. A refused question clears
 * PendingTempName except on the hex route; an accepted one in OpenAgain clears UserAbort, which
 * the archive check reads later.
 */
#include "shell/windows/openfile.h"

#include <algorithm>
#include <array>

#include "core/boxhooks.h"
#include "core/eas.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/windows/savedstate.h"
#include "ui/boxes/msgbox.h"
#include "ui/resources/resources.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

// Broadcast to the desktop: a window that shows the file named by the
// info (a short string) answers.
constexpr uint32_t cmFindFileWindow = 10102;
constexpr int32_t kOpenAgainText = 948;
constexpr uint32_t kOpenAgainBox = 0xA03;
constexpr int32_t kViewerListTitle = 406, kEditorListTitle = 407;
// The archive check asked for by the extension's own route: F3.
constexpr uint32_t kViewKey = 0x3D00;

// A refused opening forgets the extraction, so that no temporary file is
// handed to a later window.
void ForgetPendingTemp() { PendingTempName.clear(); }
bool OpenAsDrive(uint32_t Key, std::string_view Name) { return ShellSeams.Archives.OpenFileAsDrive(Key, 0, Name); }

TRect DesktopExtent() { return Framework.Desktop ? Framework.Desktop->GetExtent() : TRect(); }

bool OneOf(std::string_view Ext, std::initializer_list<std::string_view> List) {
  return std::find(List.begin(), List.end(), Ext) != List.end();
}

// A question before a second window: true to open it.
bool OpenAgain(std::string_view Name) {
  String name(Name);
  const bool shown = Framework.Desktop && Message(Framework.Desktop, evBroadcast, cmFindFileWindow, &name);
  const uint16_t confirm = MiscSetup.ConfirmOpenNewWin;
  // The tests run in this order so that the message box appears only when a window already shows
  // the file and the setting is "ask". With "never", a shown file gives false without a question.
  if (!shown || confirm == kOpenAgainAlways ||
      (confirm == kOpenAgainAsk && MessageBoxLng(kOpenAgainText, {}, kOpenAgainBox) == kCmYes)) {
    // A break left from earlier work would otherwise make OpenFileByExtension give up right after
    // its archive check.
    UserAbort = false;
    NewWindowRect = DesktopExtent();
    return true;
  }
  return false;
}

// The text viewer on F, its state restored from or recorded in the viewer
// history, in display mode Mode (0-3), at Pos.
TView* NewTextViewer(std::string_view F, uint8_t Mode, int32_t Pos) {
  const auto& viewers = ShellSeams.Viewers;
  TView* w = viewers.NewViewerWindow(F);
  if (w && w->Valid(cmValid)) {
    // A state that was restored is already in the history, and a temporary file is not worth an
    // entry because its name does not last.
    if (!viewers.RestoreViewHistory(w) && !viewers.ShowsTempFile(w)) viewers.AddViewHistory(w);
    // Mode and position come after the history, so what the caller asked for wins over the
    // restored state.
    if (Mode <= 3) viewers.SetViewMode(w, Mode);
    if (Pos != 0) viewers.SetPosToShow(w, Pos);
  }
  return w;
}

bool RunListed(int32_t Title, String& Name, const ShortStr<80>& C2, const ShortStr<80>& C1) {
  return ShellSeams.Later.RunListedProgram(Title, Name, LocateDataFile(C2.view(), C1.view(), "", true).view());
}

}  // namespace

String EightDotThreeName(std::string_view Name) {
  String dir, name, ext;
  LfnFSplit(Name, dir, name, ext);
  if (name.size() > 8) name.resize(8);
  // The extension carries its dot, so four characters are the dot and three letters: ".TEXT"
  // becomes ".TEX".
  if (ext.size() > 4) ext.resize(4);
  return dir + name + ext;
}

String OpeningName(std::string_view Name) {
  String full = LfnFExpand(Name);
  // The name must be known to be non-empty before full[0] is taken as the drive letter.
  if (!FileOrDirExists(full.view()) && !full.empty()) {
    const String fs = FsName(full[0]);
    if (fs == "FAT" || fs == "FAT32") full = LfnFExpand(EightDotThreeName(Name).view());
  }
  return full;
}

bool RunUserEditor(String& Name) {
  return RunListed(kEditorListTitle, Name, ConfigSets[1].Editors, ConfigSets[0].Editors);
}

bool RunUserViewer(String& Name) {
  return RunListed(kViewerListTitle, Name, ConfigSets[1].Viewers, ConfigSets[0].Viewers);
}

bool AskOpenAgain(std::string_view Name) {
  if (OpenAgain(Name)) return true;
  ForgetPendingTemp();
  return false;
}

bool AskOpenAgainHex(std::string_view Name) { return OpenAgain(Name); }

void EditFile(bool Flag, std::string_view Name, int32_t Pos) {
  String f = LfnFExpand(Name);
  // With the option bit clear, Flag true tries the list; with it set, Flag false does. The list
  // gets f by reference, so the steps below use whatever name it leaves there.
  if (Flag != ((SystemSetup.Options & 0x01) != 0) && RunUserEditor(f)) return;
  const auto& editor = ShellSeams.Editor;
  if (!editor.AskOpenAgainEdit(f.view())) {
    ForgetPendingTemp();
    return;
  }
  TRect r = DesktopExtent();
  if (UiSettings.InterfaceOptions & 0x10) {
    // With no saved rectangle, r stays the desktop's extent and the saved size becomes today's, so
    // FitBoundsToDesktop finds equal sizes and leaves r alone.
    if (!EditorRect.Empty()) {
      r = EditorRect;
    } else if (Framework.Desktop) {
      EditorDeskSize = Framework.Desktop->Size;
    }
    FitBoundsToDesktop(r, EditorDeskSize.X, EditorDeskSize.Y);
  }
  const String name = FileExists(f.view()) ? f : String(kNewFilePrefix) + f;
  TView* w = editor.NewEditWindow(r, name.view());
  if (w && w->Valid(cmValid)) {
    if (!editor.RestoredFromHistory(w) && !editor.ShowsTempFile(w)) editor.AddEditHistory(w);
    if (Pos != 0) editor.SetPosToShow(w, Pos);
  }
  InsertWindow(w);
}

void ViewFile(bool, std::string_view Name, uint8_t Mode, int32_t Pos, uint32_t Key) {
  const String f = OpeningName(Name);
  if (OpenAsDrive(Key, f.view()) || UserAbort) return;
  InsertWindow(NewTextViewer(f.view(), Mode, Pos));
}

void OpenFileByExtension(bool Flag, std::string_view Name, uint8_t Mode, int32_t Pos) {
  String f = OpeningName(Name);
  const auto& viewers = ShellSeams.Viewers;
  const uint32_t viewerOptions = ViewerDefaults.Options;
  const bool byList = viewerOptions & 0x10;
  TView* w = nullptr;
  if (Mode > 3) {
    bool internal = false;
    bool listTried = false;
    const bool systemInternal = SystemSetup.Options & 0x02;
    if (byList) {
      // Example: with option bit 0x02 set, Flag true goes to the internal viewers, while Flag
      // false offers the file to the viewer list first. Here the list comes before the open-again
      // question, so an external viewer starts without it.
      internal = systemInternal == Flag;
      if (!internal && RunUserViewer(f)) return;
      if (!AskOpenAgain(f.view())) return;
    } else {
      if (!AskOpenAgain(f.view())) return;
      if (Flag && !systemInternal) {
        // If the list declines, the internal route follows because Flag is true; listTried keeps
        // the list from being offered a second time.
        listTried = true;
        if (RunUserViewer(f)) return;
      }
      internal = Flag;
    }
    bool routed = false;  // the extension's viewer had its say: on to the text viewer
    if (internal) {
      const String ext = UpStr(GetExtWithDot(f.view()).view());
      const std::string_view e = ext.view();
      if (OneOf(e, {".DBF", ".CSV", ".SPR", ".REP", ".DB"})) {
        w = viewers.NewTableWindow(f.view());
        if (w) {
          if (viewers.TableOpenFailed()) {
            // A table that failed to open ends the whole request; the text viewer does not step
            // in.
            FreeObject(w);
            return;
          }
          if (!viewers.RestoreTableViewHistory(w) && !viewers.ShowsTempFile(w)) viewers.AddTableViewHistory(w);
        }
      } else if (e == ".WKZ") {
        w = ShellSeams.Tools.NewSheetWindow(NewWindowRect, f.view());
      } else if (e == ".MSG" && (viewerOptions & 0x100)) {
        if (viewers.ViewFidoMessage(f.view())) return;
        routed = true;
      } else if (OneOf(e, {".PKT", ".CUT", ".HUT", ".DUT", ".IUT", ".OUT"}) && (viewerOptions & 0x80)) {
        if (viewers.ViewFidoPacket(Flag, f.view())) return;
        routed = true;
      } else if ((ArchiveSetup.ArcOptions & 0x01) || (ArchiveSetup.ResOptions & 0x01)) {
        if (OpenAsDrive(kViewKey, f.view()) || UserAbort) return;
      }
      // The viewer list once more, unless it was asked already.
      if (!routed && !byList && !listTried && RunUserViewer(f)) {
        // A table or sheet window may already have been built above. It was never inserted, so it
        // must be freed here once the external viewer has the file.
        FreeObject(w);
        return;
      }
    }
  } else if (!AskOpenAgain(f.view())) {
    return;
  }
  // An invalid special window is dropped and set to nil, which sends the file to the text viewer
  // below.
  if (w && !w->Valid(cmValid)) FreeAndClear(w);
  if (!w) w = NewTextViewer(f.view(), Mode, Pos);
  InsertWindow(w);
}

void OpenHexViewer(std::string_view Name) {
  const String f = OpeningName(Name);
  if (!AskOpenAgainHex(f.view())) return;
  InsertWindow(ShellSeams.Viewers.NewHexViewerWindow(f.view()));
}

}  // namespace qor

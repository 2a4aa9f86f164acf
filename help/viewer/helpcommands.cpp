/*
 * Runs the help commands and lets the user edit the list of installed help files. HelpCommand
 * picks the routine; topic lookups make sure of the catalog first and fall back to ShowHelpKeyword
 * with an empty keyword when they find nothing. The install dialog works on a copy of HelpFileList
 * and writes the list back on cmOK. InstallHelpFiles then drops the catalog and builds it anew.
 */
#include "help/viewer/helpcommands.h"

#include <algorithm>

#include "core/strings.h"
#include "help/kinds/catalog.h"
#include "help/viewer/viewerwindow.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/labels.h"
#include "ui/files/filedialog.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// The smallest dialog that holds its list, its label and its buttons.
constexpr int32_t kMinDialogWidth = 36;
constexpr int32_t kMinDialogHeight = 12;
constexpr uint32_t kFileDialogOptions = fdOpenButton;

// Three quarters of the screen's width (rounded), its height less 10
// rows; at least the smallest size, at most the screen.
TRect DialogBounds() {
  // Adding 4 before dividing by 8 rounds to the nearest column: 90 columns give 544 / 8 = 68. The
  // inner min lowers the bound on a screen narrower than 36, because clamp needs its low bound not
  // above its high one.
  const int32_t sw = ScreenWidth, sh = ScreenHeight;
  const int32_t w = std::clamp((sw * 6 + 4) / 8, std::min(kMinDialogWidth, sw), sw);
  const int32_t h = std::clamp(sh - 10, std::min(kMinDialogHeight, sh), sh);
  return TRect(0, 0, w, h);
}

void TableOfContents() {
  EnsureHelpCatalog();
  int32_t file = 0, topic = 0;
  if (HelpCatalog && HelpCatalog->FindKeyword(kTableOfContentsKeyword, file, topic)) ShowHelpTopic(file, topic, false);
  else ShowHelpKeyword("");
}

void HelpOnWord() {
  String word;
  // The receiver gets a pointer to word to fill in; with no application or no answer word stays
  // empty and the lookup below is skipped.
  if (Framework.Application) Message(Framework.Application, evCommand, cmHelpWordAtCursor, &word);
  LoCaseStrVar(word);
  EnsureHelpCatalog();
  int32_t file = 0, topic = 0;
  if (!word.empty() && HelpCatalog && HelpCatalog->FindKeyword(word.view(), file, topic))
    ShowHelpTopic(file, topic, false);
  else
    ShowHelpKeyword("");
}

void PreviousTopic() {
  THelpViewerWindow* w = HelpViewerWindow;
  if (!w) {
    TableOfContents();
  } else if (w->State & sfVisible) {
    if (w->Viewer) Message(w->Viewer, evCommand, cmHelpViewerBack, nullptr);
  } else {
    // A hidden viewer is shown again and brought to the front without the back command that a
    // visible one gets.
    w->Show();
    w->MakeFirst();
  }
}

void InstallHelpFiles() {
  if (ExecDialogWithData(new TInstallHelpDialog, nullptr) != cmOK) return;
  // cmOK means the dialog has already rewritten HelpFileList. The old catalog goes first, the
  // broadcast follows, and the new one is built last.
  ReleaseHelpCatalog();
  if (Framework.Application) Message(Framework.Application, evBroadcast, cmHelpCatalogRebuilt, nullptr);
  BuildHelpCatalog();
}

}  // namespace

// ---------------------------------------------------------------- the dialog

String TInstallHelpListBox::GetText(int32_t Item, int32_t MaxLen) {
  if (!List || Item < 0 || Item >= List->Count) return {};
  const std::string_view e = PStrView(static_cast<PString>(List->Items[Item]));
  const std::size_t bar = e.find('|');
  const std::string shown = bar == std::string_view::npos
                                ? std::string(e)
                                : std::string(e.substr(bar + 1)) + " - " + std::string(e.substr(0, bar));
  return String(std::string_view(shown).substr(0, static_cast<std::size_t>(std::max(MaxLen, 0))));
}

TInstallHelpDialog::TInstallHelpDialog()
    : TDialog(DialogBounds(), GetString(kInstallTitleText).view()) {
  Options |= ofCentered;
  const int32_t w = Size.X, h = Size.Y;
  auto* bar = new TScrollBar(TRect(w - 15, 3, w - 14, h - 2));
  Insert(bar);
  WorkingCopy = new TAppendStringCollection(20, 10);
  if (HelpFileList)
    for (int32_t i = 0; i < HelpFileList->Count; ++i)
      WorkingCopy->Insert(NewStr(PStrView(static_cast<PString>(HelpFileList->Items[i]))));
  ListBox = new TInstallHelpListBox(TRect(2, 3, w - 15, h - 2), 1, bar);
  ListBox->NewList(WorkingCopy);
  Insert(ListBox);
  Insert(new TLabel(TRect(2, 2, w - 15, 3), GetString(kInstallListLabelText).view(), ListBox));
  const struct {
    int32_t Text;
    uint32_t Command;
    uint8_t Flags;
  } buttons[] = {{kInstallOKText, cmOK, bfDefault},
                 {kInstallAddText, cmHelpAddFile, 0},
                 {kInstallDeleteText, cmHelpDeleteFile, 0},
                 {kInstallCancelText, cmCancel, 0}};
  // Four buttons of two rows each take rows 3 to 10, which fits the smallest height of 12.
  int32_t y = 3;
  for (const auto& b : buttons) {
    Insert(new TButton(TRect(w - 14, y, w - 2, y + 2), GetString(b.Text).view(), b.Command, b.Flags));
    y += 2;
  }
  ListBox->Select();
}

void TInstallHelpDialog::Done(bool Free) {
  // The list box frees the copy.
  WorkingCopy = nullptr;
  // Both pointers are dropped before the base class disposes of the views, so neither is left
  // dangling.
  ListBox = nullptr;
  TDialog::Done(Free);
}

void TInstallHelpDialog::HandleEvent(TEvent& E) {
  // The keys turn into the buttons' commands and come back through this same method, so both ways
  // share one path. They are taken before the base class can pass them to the list.
  if (E.What == evKeyDown && (E.Key.KeyCode == os::kbIns || E.Key.KeyCode == os::kbDel)) {
    const uint32_t command = E.Key.KeyCode == os::kbIns ? cmHelpAddFile : cmHelpDeleteFile;
    ClearEvent(E);
    Message(this, evCommand, command, nullptr);
    return;
  }
  if (E.What == evCommand) {
    switch (E.Message.Command) {
      case cmHelpAddFile: {
        const String name = ExecFileDialog(kHelpFileMask, GetString(kInstallFileTitleText).view(),
                                           GetString(kInstallFileLabelText).view(), kFileDialogOptions, kHelpFileHistory);
        if (!name.empty()) {
          WorkingCopy->Insert(NewStr(name.view()));
          ListBox->SetRange(WorkingCopy->Count);
          ListBox->DrawView();
        }
        ClearEvent(E);
        return;
      }
      case cmHelpDeleteFile:
        // With nothing to delete, the event stays uncleared and goes on to the base class.
        if (WorkingCopy->Count == 0) break;
        // The clamp keeps the index valid: a focus of 3 with 3 entries deletes entry 2.
        WorkingCopy->AtFree(std::clamp(ListBox->Focused, 0, WorkingCopy->Count - 1));
        ListBox->SetRange(WorkingCopy->Count);
        ListBox->DrawView();
        ClearEvent(E);
        return;
      case cmOK:
        // The strings are duplicated because the list box will free the copy. The event is not
        // cleared here: the base class must still see cmOK to end the dialog.
        if (!HelpFileList) HelpFileList = new TAppendStringCollection(10, 10);
        HelpFileList->FreeAll();
        for (int32_t i = 0; i < WorkingCopy->Count; ++i)
          HelpFileList->Insert(NewStr(PStrView(static_cast<PString>(WorkingCopy->Items[i]))));
        break;
      default:
        break;
    }
  }
  TDialog::HandleEvent(E);
}

// ---------------------------------------------------------------- the commands

void HelpCommand(uint32_t Command) {
  switch (Command) {
    case cmHelpTableOfContents:
      TableOfContents();
      break;
    case cmHelpShowIndex:
      ShowHelpKeyword("");
      break;
    case cmHelpOnWord:
      HelpOnWord();
      break;
    case cmHelpPreviousTopic:
      PreviousTopic();
      break;
    case cmHelpInstallFiles:
      InstallHelpFiles();
      break;
    default:
      break;
  }
}

}  // namespace qor

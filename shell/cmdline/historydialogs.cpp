/*
 * Shows the histories in modal dialogs and acts on the entry chosen there. The list box works
 * directly on the history collection, so deleting, locking, editing or moving an entry takes
 * effect at once and stays even when the dialog is cancelled. A dialog is built from a resource,
 * run and freed, and only then is the chosen name looked up again by its index, because the list
 * may have shrunk meanwhile. The command that ended the dialog decides whether the name is opened,
 * shown in a panel or put into the command line. The list passes typed keys to the optional search
 * line, whose change broadcasts move the focus in the list.
 */
#include "shell/cmdline/historydialogs.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "core/pathnames.h"
#include "core/strings.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/windows/openfile.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/dialogs/dialogs.h"
#include "ui/keys/keyconv.h"
#include "ui/lists/scrollbars.h"
#include "ui/resources/resources.h"
#include "ui/screen/events.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

enum : int32_t {
  kEntryLabelText = 70,
  kEditEntryText = 782,
  kDirHistoryOffText = 820,
  kEditHistoryOffText = 821,
  kViewHistoryOffText = 822,
  kHexHistoryOffText = 823,
  kFileGoneText = 1009,
  kHistoryEmptyText = 1086,
  kSearchLabelText = 1138,
  kListLabelText = 1139,
  kDeleteEntryText = 1160,
};

// The edited entry's own input history.
constexpr int32_t kEntryEditHistory = 144;
// The search line's length.
constexpr int32_t kSearchLength = 250;
// Miscellaneous ConfirmOptions: deleting an entry is confirmed.
constexpr uint16_t kConfirmEntryDelete = 0x2000;
// The panels show a file (info: its name).
constexpr uint32_t cmShowFileInPanel = 10106;
// The beep of a locked entry that is not deleted.
constexpr int kLockedBeepHz = 250, kLockedBeepMs = 500;
// The viewer's mode: the extension decides.
constexpr uint8_t kModeByExtension = 255;

// Key codes are compared whole, so each combination with Shift or Ctrl needs a code of its own
// beside the plain one.
const uint32_t kShiftBack = os::KeyCodeOf(os::PcKey::Backspace, os::kModShift);
const uint32_t kShiftUp = os::KeyCodeOf(os::PcKey::Up, os::kModShift);
const uint32_t kShiftDown = os::KeyCodeOf(os::PcKey::Down, os::kModShift);
const uint32_t kShiftLeft = os::KeyCodeOf(os::PcKey::Left, os::kModShift);
const uint32_t kShiftRight = os::KeyCodeOf(os::PcKey::Right, os::kModShift);
const uint32_t kCtrlUp = os::KeyCodeOf(os::PcKey::Up, os::kModCtrl);
const uint32_t kCtrlDown = os::KeyCodeOf(os::PcKey::Down, os::kModCtrl);
const uint32_t kCtrlShiftUp = os::KeyCodeOf(os::PcKey::Up, os::kModCtrl | os::kModShift);
const uint32_t kCtrlShiftDown = os::KeyCodeOf(os::PcKey::Down, os::kModCtrl | os::kModShift);

// The records of the file histories begin with their name, and their
// blocks with the date.
static_assert(std::is_standard_layout_v<TEditHistoryRec> && std::is_standard_layout_v<TViewHistoryRec> &&
              std::is_standard_layout_v<THexViewHistoryRec>);
// RecordDate uses the edit record's offset for all three record types, which holds only while
// their blocks start at the same place.
static_assert(offsetof(TEditHistoryRec, Data) == offsetof(TViewHistoryRec, Data) &&
              offsetof(TEditHistoryRec, Data) == offsetof(THexViewHistoryRec, Data));

// Item must be a record of a file history; the entries of the command and directory histories are
// bare strings without a date.
uint16_t RecordDate(const void* Item) {
  uint16_t date = 0;
  std::memcpy(&date, static_cast<const char*>(Item) + offsetof(TEditHistoryRec, Data), sizeof date);
  return date;
}

// The date of the last use as the country writes dates, and a blank.
String FormatHistoryDate(uint16_t Date) {
  // The packed form has the date in the upper 16 bits and the time in the lower, so the shift
  // gives that day with a zero time.
  const TDateTimeParts t = UnpackTime(static_cast<uint32_t>(Date) << 16);
  String s;
  FormatDateStr(t.Day, t.Month, t.Year, s);
  s += ' ';
  return s;
}

// The last name of a path (a trailing backslash left out).
std::string_view LastName(std::string_view Path) {
  while (!Path.empty() && Path.back() == '\\') Path.remove_suffix(1);
  // "C:\Work\" has become "C:\Work" here and gives "Work"; "C:\" has become "C:", has no separator
  // left and is returned as it is.
  const std::size_t sep = Path.rfind('\\');
  return sep == std::string_view::npos ? Path : Path.substr(sep + 1);
}

// Runs D on the desktop; the focused entry when it ended.
uint32_t RunHistoryDialog(TDialog* D, THistoryListBox* Box, int32_t& Focused) {
  // With -1 an early return leaves an index that ChosenName rejects.
  Focused = -1;
  if (!UiSeams.Shell.VerifyNewView(D) || !Framework.Desktop) return cmCancel;
  const uint32_t result = Framework.Desktop->ExecView(D);
  // The list box is a subview of D, so its focus has to be read before D is freed.
  Focused = Box->Focused;
  FreeObject(D);
  return result;
}

// The entry's name without its mark, when the history still has it.
bool ChosenName(TCollection* List, int32_t Index, bool Records, String& Name) {
  // The index comes from a dialog in which entries could be deleted, perhaps the last one, so it
  // is checked against the present count.
  if (!HasItems(List) || Index < 0 || Index >= List->Count) return false;
  void* item = List->At(Index);
  // A record starts with its name pointer, so the item is read as a pointer to a PString; in a
  // string collection the item is the name itself.
  const HeapStr* name = Records ? *static_cast<PString*>(item) : static_cast<PString>(item);
  Name = EntryText(name);
  return true;
}

void IntoCommandLine(String& Text) {
  if (TView* line = CmdLine()) Message(line, evCommand, cmCmdLineReplace, &Text);
}

// A file history's dialog and what its entry does after it.
void FileHistoryDialog(TCollection* List, int32_t DialogId, void (*Open)(const String& Name)) {
  if (!CheckHistoryNotEmpty(List)) return;
  THistoryListBox* box = nullptr;
  TDialog* d = MakeHistoryDialog(List, DialogId, box);
  if (!d) return;
  int32_t index = -1;
  const uint32_t result = RunHistoryDialog(d, box, index);
  String name;
  // The name is fetched whatever the result was; a cancelled dialog then falls through to the
  // default case and does nothing.
  if (!ChosenName(List, index, true, name)) return;
  switch (result) {
    case cmOK: Open(name); break;
    case cmNo: Message(Framework.Application, evCommand, cmShowFileInPanel, &name); break;
    case cmYes: IntoCommandLine(name); break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------- the list

void THistoryListBox::Done(bool Free) {
  // The collection is the history itself and outlives the dialog, so it is detached before the
  // inherited clean-up can touch it.
  List = nullptr;
  TListBox::Done(Free);
}

// Gives the history's own string with its mark, not a copy; it is invalid once SetEntryName or
// DeleteFocused has replaced or freed it. Nil stands for "no such entry", and the other methods
// rely on this as their range check.
PString THistoryListBox::EntryName(int32_t Item) {
  if (!List || Item < 0 || Item >= List->Count) return nullptr;
  void* item = List->At(Item);
  return ItemsAreRecords ? *static_cast<PString*>(item) : static_cast<PString>(item);
}

// Name must carry its mark and Item must be valid, as nothing is checked here. The old string is
// disposed of before the new one is made, so Name must not be a view into the old entry. A record
// stays where it is and keeps its block; in a string collection the item itself is replaced.
void THistoryListBox::SetEntryName(int32_t Item, std::string_view Name) {
  void* item = List->At(Item);
  if (ItemsAreRecords) {
    PString& name = *static_cast<PString*>(item);
    DisposeStr(name);
    name = NewStr(Name);
  } else {
    DisposeStr(static_cast<PString>(item));
    List->AtPut(Item, NewStr(Name));
  }
}

// The mark stays visible in front of the name. The date comes before both, and the cut to MaxLen
// is made last, so the date uses up part of that width.
String THistoryListBox::GetText(int32_t Item, int32_t MaxLen) {
  const PString name = EntryName(Item);
  if (!name) return String();
  String s;
  if (ShowDates && (HistorySetup.Options & kHistoryDates) && !NoDate) s = FormatHistoryDate(RecordDate(List->At(Item)));
  s += PStrView(name);
  TruncStr(s, MaxLen);
  return s;
}

// The list's selection is the lock mark itself, so no separate state has to be kept in step with
// the entries.
bool THistoryListBox::IsSelected(int32_t Item) {
  const PString name = EntryName(Item);
  return name && EntryLocked(name);
}

// Toggles the lock by swapping the mark: " dir" becomes "*dir" and the next call turns it back.
// The change is made in a copy because SetEntryName frees the old string.
void THistoryListBox::SelectItem(int32_t Item) {
  const PString name = EntryName(Item);
  if (!name) return;
  String s = PStrView(name);
  s[0] = EntryLocked(name) ? ' ' : kLockedMark;
  SetEntryName(Item, s);
  DrawView();
}

// The letter by which an entry is found: for a command its first character, for a path that of its
// last name, so " C:\Work\" gives 'W'. Where the last name is empty, as for "\", or begins with a
// blank, the first character of the whole text serves.
char THistoryListBox::GetFirstLetter(int32_t Item) {
  const PString name = EntryName(Item);
  const std::string_view text = EntryText(name);
  if (text.empty()) return 0;
  if (IsCmdHistory) return UpCaseChar(text[0]);
  const std::string_view last = LastName(text);
  return UpCaseChar(last.empty() || last[0] == ' ' ? text[0] : last[0]);
}

void THistoryListBox::DeleteFocused() {
  const PString name = EntryName(Focused);
  if (!name) return;
  if (EntryLocked(name)) {
    os::Console().Beep(kLockedBeepHz, kLockedBeepMs);
    return;
  }
  if ((MiscSetup.ConfirmOptions & kConfirmEntryDelete) && MessageBoxLng(kDeleteEntryText, {}, 0x10403) != cmOK)
    return;
  // Keeps the command line's place in step with the shorter list: with 5 entries and the place at
  // 5, past the newest, deleting entry 2 makes it 4, again the count. A place before the deleted
  // entry stays.
  if (IsCmdHistory && CmdHistoryPos > 0 && CmdHistoryPos >= Focused) --CmdHistoryPos;
  List->AtFree(Focused);
  SetRange(List->Count);
  DrawView();
}

// Compares only the last name of each path, so "wo" finds "C:\Work\". The first match gets the
// focus; without one the focus stays where it is.
void THistoryListBox::FindPrefix(std::string_view Text) {
  if (!List) return;
  for (int32_t i = 0; i < List->Count; ++i) {
    if (StartsWithNoCase(LastName(EntryText(EntryName(i))), Text)) {
      FocusItemNum(i);
      return;
    }
  }
}

void THistoryListBox::Edit() {
  const PString name = EntryName(Focused);
  if (!name) return;
  String text = EntryText(name);
  // The mark goes in front, so the text has one character less.
  if (InputBox(LangText(kEditEntryText).view(), LangText(kEntryLabelText).view(), text, 254, kEntryEditHistory) !=
      cmOK)
    return;
  // The old mark is kept, so a locked entry stays locked. The joined text is a new string, which
  // SetEntryName needs because it frees the one that name points to.
  SetEntryName(Focused, std::string(PStrView(name).substr(0, 1)) + std::string(text.view()));
  DrawView();
}

// Swaps two neighbours in the history itself, so the new order remains after the dialog. At either
// end nothing happens, and the focus follows the moved entry.
void THistoryListBox::MoveFocused(bool Up) {
  const int32_t to = Up ? Focused - 1 : Focused + 1;
  if (!List || Focused < 0 || Focused >= List->Count || to < 0 || to >= List->Count) return;
  List->Exchange(Focused, to);
  FocusItemNum(to);
}

// Starts at the neighbour of the focused entry and does not wrap; when no locked entry lies that
// way the focus stays.
void THistoryListBox::FocusLocked(bool Forward) {
  if (!List) return;
  for (int32_t i = Forward ? Focused + 1 : Focused - 1; i >= 0 && i < List->Count; i += Forward ? 1 : -1) {
    if (IsSelected(i)) {
      FocusItemNum(i);
      return;
    }
  }
}

// Callers check that SearchLine exists. End is sent first to put the cursor behind the text
// already there, so that the key adds to it, or Backspace takes its last character. The event is
// cleared last, since the search line still has to receive it.
void THistoryListBox::ToSearchLine(TEvent& E) {
  SearchLine->Select();
  Message(SearchLine, evKeyDown, os::kbEnd, nullptr);
  SearchLine->HandleEvent(E);
  SearchLine->DrawView();
  ClearEvent(E);
}

void THistoryListBox::HandleEvent(TEvent& E) {
  const bool active = GetState(sfSelected | sfFocused);
  if (E.What == evKeyDown) {
    const uint32_t code = E.Key.KeyCode;
    const bool shifted = E.Key.ShiftByte & (kbLeftShift | kbRightShift);
    const char ch = static_cast<char>(E.Key.CharCode());
    if ((code == os::kbBack || code == kShiftBack) && SearchLine && active) {
      ToSearchLine(E);
      return;
    }
    // Ctrl+Enter is turned into the command cmYes, which ends the dialog with the result that puts
    // the entry into the command line.
    if (code == os::kbCtrlEnter) {
      ClearEvent(E);
      TEvent e;
      e.What = evCommand;
      e.Message.Command = cmYes;
      PutEvent(e);
      return;
    }
    if (code == os::kbDel) {
      ClearEvent(E);
      DeleteFocused();
      return;
    }
    // Only with Shift do the arrows move the entry; the plain ones go on to the inherited handling
    // and move the focus.
    if (shifted && (code == os::kbDown || code == kShiftDown || code == os::kbUp || code == kShiftUp)) {
      ClearEvent(E);
      MoveFocused(code == os::kbUp || code == kShiftUp);
      return;
    }
    if (code == os::kbRight || code == kShiftRight || code == kCtrlDown || code == kCtrlShiftDown) {
      ClearEvent(E);
      FocusLocked(true);
      return;
    }
    if (code == os::kbLeft || code == kShiftLeft || code == kCtrlUp || code == kCtrlShiftUp) {
      ClearEvent(E);
      FocusLocked(false);
      return;
    }
    // Has to come after the tests for special keys, as it takes whatever else yields a character.
    // Enter, Esc and the blank are left to the list, where the blank toggles the lock through
    // SelectItem.
    if (ch != 0 && code != os::kbEnter && code != os::kbEsc && code != os::kbSpace &&
        (HistorySetup.Options & kHistoryTypeToSearch) && SearchLine && active) {
      ToSearchLine(E);
      return;
    }
  } else if (E.What == evBroadcast) {
    const uint32_t command = E.Message.Command;
    // Only this dialog's own search line counts. The event is not cleared and still reaches the
    // inherited handler.
    if (SearchLine && E.Message.InfoPtr == SearchLine && (command == cmLineChanged || command == cmLineMoved)) {
      FindPrefix(SearchLine->Data);
    } else if (command == cmOK) {
      // As broadcasts cmOK and cmYes mean edit and delete, while as commands they end the dialog;
      // the test of E.What keeps the two meanings apart.
      ClearEvent(E);
      Edit();
      return;
    } else if (command == cmYes) {
      ClearEvent(E);
      DeleteFocused();
      return;
    }
  }
  TListBox::HandleEvent(E);
}

// ---------------------------------------------------------------- the dialogs

TDialog* MakeHistoryDialog(TCollection* List, int32_t DialogId, THistoryListBox*& Box) {
  Box = nullptr;
  TBaseObject* o = LoadResourceObject(DialogId);
  auto* d = dynamic_cast<TDialog*>(o);
  if (!d) {
    // The resource may have loaded as an object of another type, which is still owned here and has
    // to be freed.
    FreeObject(o);
    return nullptr;
  }
  if (Framework.Desktop) {
    TRect r = d->GetBounds();
    // The dialog is laid out for 80 columns and keeps its margin on a wider desktop: with 100
    // columns a dialog 60 wide becomes 100 - (80 - 60) = 80 wide, its left edge unchanged.
    r.B.X = r.A.X + Framework.Desktop->Size.X - (80 - d->Size.X);
    d->ChangeBounds(r);
  }
  const int32_t w = d->Size.X;
  // Used as a number below: with the search line the list and its bar end at row 11 instead of 13,
  // which leaves row 12 for the input.
  const int32_t search = (HistorySetup.Options & kHistorySearch) ? 1 : 0;
  auto* bar = new TScrollBar(TRect(w - 3, 2, w - 2, 13 - 2 * search));
  d->Insert(bar);
  Box = new THistoryListBox(TRect(2, 2, w - 3, 13 - 2 * search), 1, bar);
  // The file histories' entries are records, and only they have dates.
  Box->ItemsAreRecords = Box->ShowDates = DialogId != kCmdHistoryDialog && DialogId != kDirHistoryDialog;
  d->Insert(Box);
  // The list gets its items only after ItemsAreRecords is set, because until then a record would
  // be read as if it were a string.
  Box->NewList(List);
  if (search) {
    const String listLabel = LangText(kListLabelText), searchLabel = LangText(kSearchLabelText);
    const int32_t labelWidth = HotKeyTextLength(searchLabel);
    d->Insert(new TLabel(TRect(2, 1, HotKeyTextLength(listLabel) + 3, 2), listLabel, Box));
    auto* line = new TInputLine(TRect(labelWidth + 3, 12, w - 3, 13), kSearchLength);
    d->Insert(line);
    auto* label = new TLabel(TRect(2, 12, labelWidth + 3, 13), searchLabel, line);
    label->Options |= ofPreProcess | ofPostProcess;
    d->Insert(label);
    Box->SearchLine = line;
  }
  // The controls inserted after the list must not keep the focus; the dialog starts in the list.
  Box->Select();
  return d;
}

bool CheckHistoryNotEmpty(TCollection* List) {
  if (HasItems(List)) return true;
  MessageBoxLng(kHistoryEmptyText, {}, kInformationOK);
  return false;
}

void CmdHistoryDialog() {
  if (!CmdHistory) CmdHistory = new TUnsortedStringCollection(40, 40);
  if (!CheckHistoryNotEmpty(CmdHistory)) return;
  THistoryListBox* box = nullptr;
  TDialog* d = MakeHistoryDialog(CmdHistory, kCmdHistoryDialog, box);
  if (!d) return;
  box->IsCmdHistory = 1;
  // The newest command is the last one, so the focus starts at the end.
  box->FocusItem(CmdHistory->Count - 1);
  int32_t index = -1;
  const uint32_t result = RunHistoryDialog(d, box, index);
  String text;
  if (result == cmCancel || !ChosenName(CmdHistory, index, false, text)) return;
  TView* line = CmdLine();
  if (!line) return;
  // The text has to be in the command line before Enter is sent, since Enter then runs it. With
  // cmYes it is only placed there for editing.
  Message(line, evCommand, cmCmdLineReplace, &text);
  if (result != cmYes) Message(line, evKeyDown, os::kbEnter, nullptr);
}

bool DirHistoryDialog(String& Dir) {
  if (!(InterfaceSetup.Options & kKeepDirHistory)) {
    ErrorBoxLng(kDirHistoryOffText);
    return false;
  }
  if (!DirHistory) DirHistory = new TUnsortedStringCollection(40, 40);
  if (!CheckHistoryNotEmpty(DirHistory)) return false;
  THistoryListBox* box = nullptr;
  TDialog* d = MakeHistoryDialog(DirHistory, kDirHistoryDialog, box);
  if (!d) return false;
  String current = Dir;
  // Directory entries end with a backslash, so the current directory needs one too before it can
  // equal an entry.
  AddBackslash(current);
  box->ResetFocus();
  for (int32_t i = DirHistory->Count - 1; i >= 0; --i) {
    if (CompareStrAnsi(EntryText(box->EntryName(i)), current, true) == 0) {
      box->FocusItem(i);
      break;
    }
  }
  int32_t index = -1;
  const uint32_t result = RunHistoryDialog(d, box, index);
  String chosen;
  // The name is fetched even after a cancel, but Dir is written only for cmOK; in the other cases
  // the caller gets false and its Dir unchanged.
  if (!ChosenName(DirHistory, index, false, chosen)) return false;
  if (result == cmOK) {
    Dir = chosen;
    return true;
  }
  if (result == cmYes) IntoCommandLine(chosen);
  return false;
}

void EditHistoryDialog() {
  if (!(InterfaceSetup.Options & kKeepEditHistory)) {
    ErrorBoxLng(kEditHistoryOffText);
    return;
  }
  if (!EditHistory) EditHistory = new TEditHistory(30, 30);
  FileHistoryDialog(EditHistory, kEditHistoryDialog, [](const String& Name) {
    // The history can outlive its files, so a missing one is opened only after a Yes; the name is
    // shortened for the question alone, and the editor gets it whole.
    if (!FileExists(Name)) {
      const std::string cut = CutMiddleAnsi(Name, 30);
      if (MessageBoxLng(kFileGoneText, {FmtArg(std::string_view(cut))}, 0xA03) != cmYes) return;
    }
    EditFile(true, Name, 0);
  });
}

void ViewHistoryDialog() {
  if (!(InterfaceSetup.Options & kKeepViewHistory)) {
    ErrorBoxLng(kViewHistoryOffText);
    return;
  }
  FileHistoryDialog(ViewHistory, kViewHistoryDialog,
                    [](const String& Name) { OpenFileByExtension(true, Name, kModeByExtension, 0); });
}

void HexViewHistoryDialog() {
  if (!(InterfaceSetup.Options & kKeepHexViewHistory)) {
    ErrorBoxLng(kHexHistoryOffText);
    return;
  }
  FileHistoryDialog(HexViewHistory, kHexViewHistoryDialog, [](const String& Name) { OpenHexViewer(Name); });
}

}  // namespace qor

/*
 * Runs two setup dialogs, one for drives and one for screen savers, and an editor for an
 * upper-case table. Each dialog's Awaken reads the settings, builds name lists and hands a record
 * to the controls; meanwhile controls call the dialog's GetData to learn which row is focused, and
 * Done reads the record once more before the controls go. The record is passed only while DataSize
 * equals its size, because the controls' layout decides how many bytes are copied. Name lists
 * belong to the list boxes that took them, and Done frees just those no box holds.
 */
#include "ui/dialogs/setupdialogs.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/collect.h"
#include "core/numfmt.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/fs.h"
#include "platform/keycodes.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;

constexpr uint32_t kCtrlB = KeyCodeOf(PcKey::B, os::kModCtrl);
constexpr uint32_t kShiftHome = KeyCodeOf(PcKey::Home, os::kModShift);
constexpr uint32_t kShiftEnd = KeyCodeOf(PcKey::End, os::kModShift);
constexpr uint32_t kShiftIns = KeyCodeOf(PcKey::Insert, os::kModShift);
constexpr uint32_t kAltBack = KeyCodeOf(PcKey::Backspace, os::kModAlt);
static_assert(kCtrlB == 0x43002 && kShiftIns == 0x35200 && kAltBack == 0x80E00 && os::kbCtrlIns == 0x49200);

// The drive list's bar: one row per drive shown, the drives A-Z.
constexpr int32_t kDriveBarRows = 5;
constexpr int32_t kLastDrive = 25;

constexpr uint32_t kSaverFileAttr = 0x37;
// The leading '*' marks a built-in saver; SaverText strips the '~' marks only from such names, so
// a file name keeps any '~' of its own.
constexpr std::string_view kBuiltInSavers[] = {
    "* ~S~tar flight", "* ~F~lash-light", "* ~C~lock",      "* Ro~u~ndworm",       "* ~W~orm",
    "* ~B~lackness",   "* S~n~ow",        "* ~2~nd Sky",    "* ~O~ther Worm",      "* ~M~atrix",
    "* ~R~adar",       "* Snake In~v~aders", "* ~T~ext Display", "* Mon~i~tor off",
};

constexpr std::string_view kCaseTablePalette = "\x13\x13\x14\x15";

TCollection* NewNameList() { return new TUnsortedStringCollection(5, 5); }

void AddName(TCollection* List, std::string_view Name) {
  PString p = NewStr(Name);
  // The list owns the string only once Insert has taken it; a refused one is freed here.
  if (!List->Insert(p)) DisposeStr(p);
}

// The identity with the pairs (character, its upper case) put in.
constexpr TUpCaseHalf UpperHalf(std::initializer_list<std::pair<uint8_t, uint8_t>> Pairs) {
  TUpCaseHalf t{};
  for (int i = 0; i < TCaseTableEditor::kCells; ++i) t[static_cast<std::size_t>(i)] = static_cast<uint8_t>(0x80 + i);
  // The first byte of a pair must be 0x80 or more, as it is indexed less 0x80: 0xF1 lands in cell
  // 0x71.
  for (const auto& [from, to] : Pairs) t[from - 0x80u] = to;
  return t;
}

constexpr TUpCaseHalf CyrillicHalf() {
  TUpCaseHalf t = UpperHalf({{0xF1, 0xF0}, {0xF3, 0xF2}, {0xF5, 0xF4}, {0xF7, 0xF6}});
  // Two runs of 16 are mapped apart: 0xA5 goes to 0x85 and 0xE3 to 0x93.
  for (int i = 0; i < 16; ++i) {
    t[static_cast<std::size_t>(0xA0 - 0x80 + i)] = static_cast<uint8_t>(0x80 + i);
    t[static_cast<std::size_t>(0xE0 - 0x80 + i)] = static_cast<uint8_t>(0x90 + i);
  }
  return t;
}

}  // namespace

// An upper case may lie below 0x80 (0x83 gives 0x41, 'A'), so a result can leave the half the
// table covers.
constexpr TUpCaseHalf UpCase437 = UpperHalf({
    {0x81, 0x9A}, {0x82, 0x45}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F}, {0x87, 0x80},
    {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92},
    {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59}, {0xA0, 0x41},
    {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5},
});

constexpr TUpCaseHalf UpCase852 = UpperHalf({
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xDE}, {0x86, 0x8F}, {0x87, 0x80},
    {0x88, 0x9D}, {0x89, 0xD3}, {0x8B, 0x8A}, {0x8C, 0xD7}, {0x92, 0x91}, {0x93, 0xE2}, {0x94, 0x99},
    {0x96, 0x95}, {0x98, 0x97}, {0x9C, 0x9B}, {0x9F, 0xAC}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
    {0xA3, 0xE9}, {0xA5, 0xA4}, {0xA7, 0xA6}, {0xA9, 0xA8}, {0xAB, 0x8D}, {0xAD, 0xB8}, {0xBE, 0xBD},
    {0xC7, 0xC6}, {0xD0, 0xD1}, {0xD4, 0xD2}, {0xD8, 0xB7}, {0xE4, 0xE3}, {0xE5, 0xD5}, {0xE7, 0xE6},
    {0xEA, 0xE8}, {0xEC, 0xED}, {0xEE, 0xDD}, {0xFB, 0xEB}, {0xFD, 0xFC},
});

constexpr TUpCaseHalf UpCase866 = CyrillicHalf();

void EmptySetupHook(TView*) {}

// ---------------------------------------------------------------- System Setup

bool TSystemSetupDialog::HoldsRecord() { return DataSize() == sizeof(TSystemSetupData); }

void TSystemSetupDialog::Awaken() {
  TDialog::Awaken();
  Settings = TSystemSetupSettings();
  UiSeams.Shell.ReadSystemSetup(Settings);
  DialogData = TSystemSetupData();
  DialogData.Run = Settings.Run;
  if (!HoldsRecord()) return;
  FreeObject(DriveNames_);
  DriveNames_ = NewNameList();
  // The order matters: an item's index serves as the drive's index in DriveFlags.
  for (char d = 'A'; d <= 'Z'; ++d) {
    const char name[] = {d, ':'};
    AddName(DriveNames_, std::string_view(name, 2));
  }
  // The list opens on C, so the flags beside it must be C's as well.
  DialogData.Drives = {DriveNames_, kDriveC};
  DialogData.DriveFlags = Settings.DriveFlags[kDriveC];
  SetData(&DialogData);
}

void TSystemSetupDialog::GetData(void*) {
  if (!HoldsRecord()) return;
  // The parameter is ignored and the dialog's own record filled, so callers may pass nil. The
  // drive flags are not taken from it; Press has already stored them under their drive.
  TGroup::GetData(&DialogData);
  Settings.Run = DialogData.Run;
}

void TSystemSetupDialog::Done(bool Free) {
  // Needs the controls alive, so it precedes TDialog::Done; the list pointer it brings back tells
  // below whether the list box still holds the names.
  GetData(nullptr);
  // The drive list frees the names it holds; names nobody took go here.
  if (DriveNames_ && (!HoldsRecord() || DialogData.Drives.List != DriveNames_)) FreeObject(DriveNames_);
  DriveNames_ = nullptr;
  TDialog::Done(Free);
}

TDriveFlagsBoxes::TDriveFlagsBoxes(const TRect& Bounds, TSItem* AStrings) : TCheckBoxes(Bounds, AStrings) {
  EventMask |= evBroadcast;  // the drive list's bar
}

void TDriveFlagsBoxes::HandleEvent(TEvent& E) {
  TCheckBoxes::HandleEvent(E);
  auto* dialog = dynamic_cast<TSystemSetupDialog*>(Owner);
  if (!dialog) return;
  if (E.What == evBroadcast && E.Message.Command == cmScrollBarChanged) {
    auto* bar = dynamic_cast<TScrollBar*>(static_cast<TView*>(E.Message.InfoPtr));
    // The bar is known by its shape, 5 rows and a Max of 25, so that other bars' broadcasts change
    // nothing here.
    if (bar && bar->Size.Y == kDriveBarRows && bar->Max == kLastDrive) {
      const uint32_t flags = dialog->Settings.DriveFlags[std::clamp(bar->Value, 0, kLastDrive)];
      SetData(&flags);
    }
  } else if (E.What == evKeyDown && E.Key.KeyCode == os::kbSpace && Owner->Current &&
             IsExactly<TListBox>(Owner->Current)) {
    // Space in the drive list switches the first box. This class's Press is called, so the new
    // flag is stored for the focused drive too.
    Press(0);
    ClearEvent(E);
  }
}

void TDriveFlagsBoxes::Press(int32_t Item) {
  TCheckBoxes::Press(Item);
  auto* dialog = dynamic_cast<TSystemSetupDialog*>(Owner);
  if (!dialog || !dialog->HoldsRecord()) return;
  // Brings DialogData.Drives.Focused up to date; the value set by Awaken would still name C.
  dialog->GetData(nullptr);
  const int32_t drive = dialog->DialogData.Drives.Focused;
  if (drive >= 0 && drive <= kLastDrive) dialog->Settings.DriveFlags[drive] = static_cast<uint8_t>(Value);
}

uint32_t TValueScrollBar::DataSize() { return sizeof Value; }

// The bar's value becomes 4 bytes of the dialog's record; memcpy, because Rec need not be aligned
// for them.
void TValueScrollBar::GetData(void* Rec) { std::memcpy(Rec, &Value, sizeof Value); }

void TValueScrollBar::SetData(const void* Rec) {
  int32_t v;
  std::memcpy(&v, Rec, sizeof v);
  SetValue(v);
}

// ---------------------------------------------------------------- Screen Savers

bool TSaverSetupDialog::HoldsRecord() { return DataSize() == sizeof(TSaverSetupRec); }

void TSaverSetupDialog::Awaken() {
  TDialog::Awaken();
  TSaverSetupRec settings;
  UiSeams.Shell.ReadSaverSetup(settings);
  Record = TSaverSetupRec();
  Record.Time = settings.Time;
  Record.Mouse = settings.Mouse;
  for (TCollection*& list : Lists_) FreeObject(list);
  // The dialog's list boxes own their lists: the configured one is a copy,
  // so that only an OK changes the program's.
  TCollection* configured = Lists_[0] = NewNameList();
  if (TCollection* given = settings.Configured.List)
    for (int32_t i = 0; i < given->Count; ++i) AddName(configured, PStrView(static_cast<PString>(given->At(i))));
  TCollection* available = Lists_[1] = NewNameList();
  for (std::string_view name : kBuiltInSavers) AddName(available, name);
  String pattern = HomeDirPath();
  pattern += "ssavers\\*.ss";
  // Marks that no search is open, so FindClose below is skipped if FindFirst opens none. Finding
  // no files leaves just the built-in names.
  os::SearchHandle h = os::kNoSearch;
  os::FindEntry e;
  for (int32_t rc = os::FindFirst(pattern.view(), kSaverFileAttr, h, e); rc == 0; rc = os::FindNext(h, e))
    AddName(available, e.Name);
  if (h != os::kNoSearch) os::FindClose(h);
  Record.Configured = {configured, 0};
  Record.Available = {available, 0};
  if (HoldsRecord()) SetData(&Record);
}

void TSaverSetupDialog::HandleEvent(TEvent& E) {
  TDialog::HandleEvent(E);
  if (E.What != evCommand || E.Message.Command != cmTestSaver) return;
  ClearEvent(E);
  // Refreshes Record.Available.Focused, which otherwise dates from the last transfer.
  if (HoldsRecord()) GetData(&Record);
  UiSeams.Shell.RunScreenSaver(Record.Available.List, Record.Available.Focused, false, false, true, false);
}

void TSaverSetupDialog::Done(bool Free) {
  // Taken before the loop clears Lists_. Without an Awaken, Record.Time never came from the
  // settings and must not overwrite the minutes. A time of 300 is set as 255; the cast alone would
  // make it 44.
  const bool awake = Lists_[1] != nullptr;
  if (HoldsRecord()) GetData(&Record);
  // Lists that no box took are freed here.
  const TCollection* held[2] = {Record.Configured.List, Record.Available.List};
  for (int i = 0; i < 2; ++i) {
    // A box that still reports the list frees it in TDialog::Done, so freeing it here too would
    // free it twice.
    if (Lists_[i] && (!HoldsRecord() || held[i] != Lists_[i])) FreeObject(Lists_[i]);
    Lists_[i] = nullptr;
  }
  // A text of up to 3 digits, kept to the byte of minutes.
  if (awake && EndState != cmCancel)
    UiSeams.Shell.SetSaverMinutes(static_cast<uint8_t>(std::clamp(StrToSize(Record.Time), 0, 255)));
  TDialog::Done(Free);
}

namespace {

// A built-in saver's name shows without its "~".
String SaverText(String S, int32_t MaxLen) {
  if (!S.empty() && S[0] == '*') S = StripHotKeyMarks(S);
  // Cut only after stripping: "* ~C~lock" with MaxLen 5 gives "* Clo", whereas cutting first would
  // leave "* C".
  TruncStr(S, MaxLen);
  return S;
}

}  // namespace

String TSaverNamesBox::GetText(int32_t Item, int32_t MaxLen) { return SaverText(TListBox::GetText(Item, 255), MaxLen); }

String TSaverListBox::GetText(int32_t Item, int32_t MaxLen) { return SaverText(TListBox::GetText(Item, 255), MaxLen); }

void TSaverListBox::AddFocusedSaver() {
  auto* dialog = dynamic_cast<TSaverSetupDialog*>(Owner);
  if (!dialog || !List) return;
  if (dialog->HoldsRecord()) dialog->GetData(&dialog->Record);
  TCollection* available = dialog->Record.Available.List;
  const int32_t at = dialog->Record.Available.Focused;
  if (!available || at < 0 || at >= available->Count) return;
  const std::string_view name = PStrView(static_cast<PString>(available->At(at)));
  for (int32_t i = 0; i < List->Count; ++i)
    if (PStrView(static_cast<PString>(List->At(i))) == name) return;
  AddName(List, name);
  // The box gets the list it already has, so that it takes up the new count.
  NewList(List);
}

void TSaverListBox::RemoveFocused() {
  int32_t i = Focused;
  if (!List || List->Count == 0 || i < 0 || i >= List->Count) return;
  List->AtFree(i);
  if (Owner) Owner->Lock();
  NewList(List);
  // Removing the last of 3 (i = 2) leaves 2, so the focus goes to 1; an emptied list keeps 0.
  if (i >= List->Count && i > 0) --i;
  FocusItem(i);
  if (Owner) Owner->Unlock();
}

void TSaverListBox::HandleEvent(TEvent& E) {
  if (E.What == evBroadcast) {
    // A choice in this list means remove, one in another list add. The command is rewritten in E,
    // so the tests below handle it like a direct cmAddSaver or cmRemoveSaver.
    if (E.Message.Command == cmListItemSelected) E.Message.Command = E.Message.InfoPtr == this ? cmRemoveSaver : cmAddSaver;
    if (E.Message.Command == cmAddSaver) {
      AddFocusedSaver();
      ClearEvent(E);
    } else if (E.Message.Command == cmRemoveSaver) {
      RemoveFocused();
      ClearEvent(E);
    }
  }
  TListBox::HandleEvent(E);
}

// ---------------------------------------------------------------- the case table

TCaseTableEditor::TCaseTableEditor(const TRect& Bounds) : TView(Bounds) {
  Options |= ofSelectable | ofFirstClick;
  State |= sfCursorVis;
  SetIdentity();
}

TCaseTableEditor::TCaseTableEditor(LoadTag) : TView(kLoadTag) {}

void TCaseTableEditor::Load(TStream& S) {
  TView::Load(S);
  // The stream carries no table, so the editor shows the identity until SetData.
  SetIdentity();
}

void TCaseTableEditor::SetIdentity() {
  for (int32_t i = 0; i < kCells; ++i) Table[i] = static_cast<uint8_t>(0x80 + i);
}

uint32_t TCaseTableEditor::DataSize() { return kCells; }

void TCaseTableEditor::GetData(void* Rec) { std::memcpy(Rec, Table, kCells); }

void TCaseTableEditor::SetData(const void* Rec) {
  std::memcpy(Table, Rec, kCells);
  DrawView();
}

TPalette TCaseTableEditor::GetPalette() { return kCaseTablePalette; }

void TCaseTableEditor::Draw() {
  CurIndex = std::clamp(CurIndex, 0, kCells - 1);
  // The window slides just far enough: with 32 columns, CurIndex 40 and FirstShown 0 give 9, the
  // cursor in the last column; CurIndex 5 then gives 5.
  FirstShown = std::max({std::min(FirstShown, CurIndex), CurIndex - Size.X + 1, 0});
  const auto normal = static_cast<uint8_t>(GetColor(1)), current = static_cast<uint8_t>(GetColor(3));
  for (int32_t y = 0; y < Size.Y; ++y) {
    TDrawBuffer b(Size.X);
    MoveChar(b.Data(), ' ', normal, Size.X);
    // Cells past the table's end stay blank.
    for (int32_t x = 0; y < 2 && x < Size.X && FirstShown + x < kCells; ++x) {
      const int32_t i = FirstShown + x;
      const uint8_t c = y == 0 ? static_cast<uint8_t>(0x80 + i) : Table[i];
      MoveChar(b.Data() + x, c, i == CurIndex ? current : normal, 1);
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
  SetCursor(CurIndex - FirstShown, 1);
}

void TCaseTableEditor::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What != evKeyDown) return;
  const uint8_t ch = E.Key.CharCode();
  switch (E.Key.KeyCode) {
    case kCtrlB:
      UiSeams.Tools.CharTableDialog();
      break;
    case os::kbLeft:
    case os::kbShiftLeft:
      CurIndex = std::max(CurIndex - 1, 0);
      break;
    case os::kbRight:
    case os::kbShiftRight:
      CurIndex = std::min(CurIndex + 1, kCells - 1);
      break;
    case os::kbHome:
    case kShiftHome:
      CurIndex = 0;
      break;
    case os::kbEnd:
    case kShiftEnd:
      CurIndex = kCells - 1;
      break;
    case os::kbCtrlIns: {
      // Built with an explicit length, so a zero byte in the table does not end the text.
      String text(std::string_view(reinterpret_cast<const char*>(Table), kCells));
      if (Framework.Application) Message(Framework.Application, evCommand, cmClipboardPut, &text);
      break;
    }
    case kShiftIns: {
      String text;
      if (Framework.Application) Message(Framework.Application, evCommand, cmClipboardGet, &text);
      // Text of another length leaves the table as it is; so does a missing application, since
      // text then stays empty.
      if (text.size() == kCells) std::memcpy(Table, text.data(), kCells);
      break;
    }
    case kAltBack:
      SetIdentity();
      break;
    default: {
      // Other characters return with the event uncleared, so digits or Esc remain for other views.
      if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch >= 0x80)) return;
      Table[std::clamp(CurIndex, 0, kCells - 1)] = ch;
      // A made-up right arrow moves on by one cell and redraws; at the last cell it stays there.
      TEvent right;
      right.What = evKeyDown;
      right.Key.KeyCode = os::kbRight;
      HandleEvent(right);
      break;
    }
  }
  ClearEvent(E);
  DrawView();
}

}  // namespace qor

/*
 * Carries out the panel commands that choose, step through and edit view modes, show or hide a
 * column, and set the sort order. The view mode and its column layout belong to the panel's drive,
 * and the panel keeps a copy of the mode number, so both are set together. The sort mode is
 * likewise held by the panel and by its file collection. Each change ends by rereading, reordering
 * or redrawing the panel, depending on what it touched. The two menus run modally on the desktop
 * and do nothing without one.
 */
#include "panels/viewmodes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/collect.h"
#include "core/numfmt.h"
#include "panels/companions.h"
#include "panels/panel.h"
#include "shell/config/config.h"
#include "shell/setup/setup.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

constexpr uint16_t kViewModeHelp = 21010;
constexpr uint16_t kSortHelp = 48018;
constexpr int32_t kSortTitleText = 1068;
constexpr int32_t kOnText = 950, kOffText = 951;
constexpr uint32_t kSortCommand = 12000;

// The table of view modes of the drive's kind, and its menu title.
int KindIndex(int32_t Kind) {
  // Kinds not named here share table 0. The result indexes PanelSettings.Layouts, so changing a
  // number would give a kind another kind's view modes.
  switch (Kind) {
    case kDriveKindFind: return 1;
    case kDriveKindTemp: return 2;
    case kDriveKindArchive: return 3;
    case kDriveKindTape: return 4;
    default: return 0;
  }
}
// The titles do not follow the order of the tables: archives have table 3 and title 1082, tapes
// table 4 and title 1080. Neither number can be computed from the other.
int32_t ViewModeTitle(int32_t Kind) {
  switch (Kind) {
    case kDriveKindFind: return 1078;
    case kDriveKindTemp: return 1079;
    case kDriveKindTape: return 1080;
    case kDriveKindArchive: return 1082;
    default: return 1077;
  }
}

// The panel's top-left corner on the desktop.
TPoint PanelCorner(TFilePanel* P) {
  // The panel's own origin is turned into a global point and then into one of the desktop, where
  // the menus are placed. Without a desktop it stays global.
  TPoint p{0, 0};
  P->MakeGlobal(p, p);
  if (Framework.Desktop) Framework.Desktop->MakeLocal(p, p);
  return p;
}

// Lock and Unlock must stay paired around the reread.
void RereadLocked(TFilePanel* P) {
  if (Framework.Desktop) Framework.Desktop->Lock();
  P->Reread();
  if (Framework.Desktop) Framework.Desktop->Unlock();
}

void RedrawWithHeader(TFilePanel* P) {
  P->PartialDraw = 0;
  P->DrawView();
  if (P->Header) P->Header->DrawView();
}

struct TSortRow {
  int32_t Text;
  uint8_t Value;
};
// Each Value equals the row's index, and SortMenu relies on that: it finds a toggle's bit by row
// when it builds the menu and by command when one is chosen. Values 0 to 13 are sort modes, 14 to
// 16 the toggles.
constexpr TSortRow kSortRows[] = {{225, 0},  {226, 1},  {231, 2},  {228, 3},  {229, 4},  {230, 5},
                                  {233, 6},  {235, 7},  {234, 8},  {227, 9},  {232, 10}, {236, 11},
                                  {237, 12}, {238, 13}, {239, 14}, {240, 15}, {241, 16}};
// In the order of rows 14 to 16.
constexpr uint16_t kToggleBits[3] = {kPoReverse, kPoDirsFirstReversed, kPoDirsByName};

// The list ordered again with the cursor on the same record (mode 10
// reads the directory's order again).
void Reorder(TFilePanel* P) {
  // This also stops on an empty list, where no position is below the count.
  if (!P->Files || P->Current() >= P->Files->Count) return;
  TFileRec* cur = P->CurrentRec();
  // The texts are copied because the reread in mode 10 may replace the records, and cur must not
  // be used after it.
  const std::string name = cur ? std::string(cur->NameText()) : std::string();
  const std::string dir = cur ? std::string(cur->DirText()) : std::string();
  if (P->SortMode == 10) {
    P->Reread();
  } else {
    P->Files->SortMode = P->SortMode;
    SortCollection(P->Files);
  }
  // Name and directory must both match, as a list can hold equal names from several directories.
  // If the record is gone, the cursor is not moved here.
  for (int32_t i = P->Files->Count - 1; i >= 0; --i) {
    const TFileRec* r = P->Files->Rec(i);
    if (r->NameText() == name && r->DirText() == dir) {
      P->SetCurrent(i);
      break;
    }
  }
  P->PartialDraw = 0;
  P->DrawView();
  if (P->Owner) P->Owner->DrawView();
}

}  // namespace

void ViewModeMenu(TFilePanel* Panel) {
  if (!Panel || !Panel->Drive || !Framework.Desktop) return;
  TDrive* d = Panel->Drive;
  const auto& table = PanelSettings.Layouts[KindIndex(d->Kind)];
  // One key for each view mode, so kLayoutsPerKind must not exceed these 13 characters.
  static constexpr char kHotKeys[] = "1234567890ABC";
  TMenuItem* items = nullptr;
  TMenuItem* current = nullptr;
  // NewItem takes the items that follow, so the chain is built from the last mode to the first.
  // Commands are the mode numbers counted from 1: index 9 gets the key 0 and command 10.
  for (int i = kLayoutsPerKind - 1; i >= 0; --i) {
    std::string name = std::string("~") + kHotKeys[i] + "~ " + std::string(table[i].Title.view().substr(0, 40));
    items = NewItem(name, "", 0, static_cast<uint32_t>(i + 1), 0, items);
    if (i + 1 == d->ViewMode) current = items;
  }
  TMenu* menu = NewMenu(items);
  menu->Default = current;
  const TPoint at = PanelCorner(Panel);
  const TRect desk = Framework.Desktop->GetExtent();
  auto* box = new TScrollMenuBox(TRect(at.X, at.Y, desk.B.X, desk.B.Y), menu, nullptr,
                                 GetString(ViewModeTitle(d->Kind)).view());
  box->HelpCtx = kViewModeHelp;
  const uint32_t chosen = Framework.Desktop->ExecView(box);
  // The box uses the menu, so it is freed first.
  FreeObject(box);
  DisposeMenu(menu);
  // A menu left without a choice ends here, before the value is cut to eight bits.
  if (chosen < 1 || chosen > kLayoutsPerKind) return;
  d->SetViewMode(static_cast<uint8_t>(chosen));
  Panel->ViewMode = static_cast<uint8_t>(chosen);
  RereadLocked(Panel);
}

void StepViewMode(TFilePanel* Panel, bool Next) {
  if (!Panel || !Panel->Drive) return;
  Panel->HorzShift = 0;
  // Reckoned as an int so that stepping back from mode 1 gives 0 and wraps to the last mode;
  // stepping on from the last gives 1.
  int m = Panel->Drive->ViewMode + (Next ? 1 : -1);
  if (m > kLayoutsPerKind) m = 1;
  if (m < 1) m = kLayoutsPerKind;
  Panel->Drive->SetViewMode(static_cast<uint8_t>(m));
  Panel->ViewMode = static_cast<uint8_t>(m);
  Panel->Reread();
  RedrawWithHeader(Panel);
}

void EditViewMode(TFilePanel* Panel) {
  if (!Panel || !Panel->Drive) return;
  TDrive* d = Panel->Drive;
  // When the dialog reports no change, nothing is saved or drawn.
  if (!EditColumnLayout(d->Layout)) return;
  const std::size_t n = d->Layout.Letters.view().find('N');
  // The width of the name column is also kept globally, outside this drive's layout.
  if (n != std::string_view::npos) NameColumnWidth = d->Layout.Widths[n];
  d->SaveViewMode(d->ViewMode);
  // An archive's list is only drawn again; other drives are read anew and the current file is
  // announced.
  if (d->Kind == kDriveKindArchive) {
    RedrawWithHeader(Panel);
  } else {
    Panel->Reread();
    Panel->NotifyCurrentFile();
  }
}

void ToggleColumn(TFilePanel* Panel, char Letter) {
  if (!Panel || !Panel->Drive) return;
  TDrive* d = Panel->Drive;
  if (Letter == 'E' && d->Kind == kDriveKindArchive) return;
  TColumnLayout& L = d->Layout;
  const std::size_t at = L.Letters.view().find(Letter);
  if (at == std::string_view::npos) {
    // The widths are moved up to index 26 below, so 27 letters are the limit.
    if (L.Letters.size() >= 27) return;
    L.Letters.push_back(Letter);
    PlaceColumnLetters(L);
    const char* place = std::strchr(kColumnLetters, Letter);
    const int32_t width = place ? StrToSize(ColumnDefaults.Width[place - kColumnLetters].view()) : 0;
    // The default width is a text; it is clamped to fit a byte, so 300 would become 255. A letter
    // without a default gets 0.
    L.Widths[L.Letters.size() - 1] = static_cast<uint8_t>(std::clamp(width, 0, 255));
  } else {
    // The last column left cannot be hidden.
    if (L.Letters.size() == 1) return;
    L.Widths[at] = 0;
    std::string letters(L.Letters.view());
    letters.erase(at, 1);
    L.Letters = letters;
    PlaceColumnLetters(L);
    // The widths after the gap move down one place.
    for (int i = 0; i < 26; ++i)
      if (L.Widths[i] == 0 && L.Widths[i + 1] != 0) {
        L.Widths[i] = L.Widths[i + 1];
        L.Widths[i + 1] = 0;
      }
  }
  Panel->HorzShift = 0;
  // At least 1, so that an item never has zero width.
  Panel->ItemWidth = static_cast<uint16_t>(std::max(1, d->CalcLineWidth()));
  RedrawWithHeader(Panel);
}

void SortMenu(TFilePanel* Panel) {
  if (!Panel || !Framework.Desktop) return;
  const bool packed = Panel->Drive && (Panel->Drive->Kind == kDriveKindTape || Panel->Drive->Kind == kDriveKindArchive);
  int32_t lastToggle = -1;
  // A toggle reopens the menu with its new on or off text and the cursor on that row; a sort mode
  // or leaving the menu ends the loop.
  for (;;) {
    TMenuItem* items = nullptr;
    TMenuItem* current = nullptr;
    for (int r = 16; r >= 0; --r) {
      const TSortRow& row = kSortRows[r];
      std::string label(GetString(row.Text).view());
      if (r >= 14) {
        const bool on = Panel->PanelOptions & kToggleBits[r - 14];
        label += on ? "   " + GetString(kOnText).str() : "  " + GetString(kOffText).str();
      }
      const uint32_t command = kSortCommand + row.Value;
      // Rows 7 and 8 can be chosen only on tape and archive drives.
      const bool disabled = (r == 7 || r == 8) && !packed;
      items = NewItem(label, "", 0, disabled ? kNoCommand : command, 0, items);
      if (r == 14) items = NewMenuLine(items);
      const int32_t wanted = lastToggle >= 0 ? lastToggle : Panel->SortMode;
      // At row 14 the separator has just been put in front, so the item itself is one further on.
      if (row.Value == wanted) current = r == 14 ? items->Next : items;
    }
    TMenu* menu = NewMenu(items);
    menu->Default = current;
    TPoint at = PanelCorner(Panel);
    const TRect desk = Framework.Desktop->GetExtent();
    // Keeps 15 columns and 7 rows for the box: on a desktop 80 wide, a corner at 70 moves to 65.
    at.X = std::max(0, std::min(at.X, desk.B.X - 15));
    at.Y = std::max(0, std::min(at.Y, desk.B.Y - 7));
    auto* box = new TMenuBox(TRect(at.X, at.Y, desk.B.X, desk.B.Y), menu, nullptr, GetString(kSortTitleText).view());
    box->HelpCtx = kSortHelp;
    const uint32_t chosen = Framework.Desktop->ExecView(box);
    FreeObject(box);
    DisposeMenu(menu);
    if (chosen >= kSortCommand + 14 && chosen <= kSortCommand + 16) {
      // Command 12015 gives 1, the second toggle bit.
      const int t = static_cast<int>(chosen - kSortCommand) - 14;
      Panel->PanelOptions ^= kToggleBits[t];
      lastToggle = static_cast<int32_t>(chosen - kSortCommand);
      Reorder(Panel);
      continue;
    }
    if (chosen >= kSortCommand && chosen < kSortCommand + 14 && chosen - kSortCommand != Panel->SortMode) {
      Panel->SortMode = static_cast<uint8_t>(chosen - kSortCommand);
      // Set here as well because Reorder does not pass the mode to the collection when it is 10.
      if (Panel->Files) Panel->Files->SortMode = Panel->SortMode;
      Reorder(Panel);
    }
    return;
  }
}

}  // namespace qor

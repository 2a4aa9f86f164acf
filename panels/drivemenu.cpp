/*
 * Builds a modal menu of drives and runs it in a loop until the user picks an entry or leaves.
 * Each round of ExecDriveMenu reads the settings and the drives afresh, links the items from last
 * to first, sizes the box and executes it. Keys, commands and broadcasts the box reads pass
 * through DriveMenuHook, which may flip a setting bit, set Rebuild and Refocus and turn the event
 * into Esc; the loop then starts over instead of returning. AskPanelDriveMenu leaves a request
 * that the next SlotDriveMenu uses up.
 */
#include "panels/drivemenu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/strings.h"
#include "panels/drive.h"
#include "panels/quickdirs.h"
#include "panels/sizefmt.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/host/drivemap.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

using os::KeyCodeOf;
using os::PcKey;

constexpr int32_t kTempListText = 896;
constexpr int32_t kDriveMenuTitle = 1066;
constexpr uint16_t kTempListHelp = 11017;
constexpr uint16_t kExtendedHelp = 21001, kPlainHelp = 21000;
constexpr uint32_t kLeftDriveMenu = 205, kRightDriveMenu = 206;

enum : uint32_t {
  kInfoKind = 0x001,
  kInfoDescAfterKind = 0x002,
  kInfoSerial = 0x004,
  kInfoLabel = 0x008,
  kInfoNetName = 0x020,
  kInfoTotal = 0x040,
  kInfoFree = 0x080,
  kInfoDescription = 0x100,
};
enum : uint32_t {
  kOptTempEntry = 0x400000,
  kOptQuickSlots = 0x800000,
  kOptQuickList = 0x1000000,
};
constexpr uint32_t kCompactMenu = 0x200;

// The menu is to be built again (a key or a change of the drives).
bool Rebuild = false;
// The letter the rebuilt menu focuses.
char Refocus = 0;

// Cells of a text whose "~" marks take none.
int32_t Cells(std::string_view S) { return static_cast<int32_t>(std::count_if(S.begin(), S.end(), [](char c) { return c != '~'; })); }

// Pads by cells, not bytes: "~C:~ " has five characters but three cells, so a width of 6 adds
// three spaces.
std::string PadCells(std::string S, int32_t W) {
  const int32_t n = Cells(S);
  if (n < W) S.append(static_cast<std::size_t>(W - n), ' ');
  return S;
}

// Only a text with more than W cells is cut, so marks alone never cause it; a column without room
// gives an empty text.
std::string CutCells(std::string_view S, int32_t W) {
  if (W <= 0) return {};
  return Cells(S) > W ? CutMiddleAnsi(S, W) : std::string(S);
}

std::string Right(std::string_view S, int32_t W) {
  const int32_t n = Cells(S);
  return n < W ? std::string(static_cast<std::size_t>(W - n), ' ') + std::string(S) : std::string(S);
}

// The text cells the menu writes for one drive.
struct TDriveTexts {
  char Letter = 0;
  std::string Kind, Serial, Label, Net, Total, Free, Desc, Suffix;
};

std::string InfoText(char Letter, uint32_t Column) {
  String s;
  DriveInfoText(Letter, Column, s);
  return s.str();
}

// The first pass: what each column shows.
std::vector<TDriveTexts> ReadDrives(uint32_t Info) {
  std::vector<TDriveTexts> out;
  if (!DriveMap || !DriveMap->Drives) return out;
  // Walked backwards because DriveItems puts each item in front of the ones before, which leaves
  // the first drive on top.
  for (int32_t i = DriveMap->Drives->Count - 1; i >= 0; --i) {
    TDriveRec* d = DriveMap->Drives->Drive(i);
    // Refreshes the record in the drive map itself, not a copy. The choice of the network name
    // below depends on it, so it has to come first.
    d->Kind = DriveMap->DriveKind(d->Letter);
    TDriveTexts t;
    t.Letter = d->Letter;
    std::string desc;
    if (Info & (kInfoDescription | kInfoDescAfterKind)) desc = InfoText(d->Letter, kDriveInfoDescription);
    if (Info & kInfoKind) t.Kind = InfoText(d->Letter, kDriveInfoKind);
    if ((Info & kInfoDescAfterKind) && !desc.empty()) t.Suffix = " (" + desc + ")";
    if (Info & kInfoSerial) t.Serial = InfoText(d->Letter, kDriveInfoSerial);
    if (Info & kInfoLabel) t.Label = InfoText(d->Letter, kDriveInfoLabel);
    // The two network kinds take the first name and fall back on the second; the kinds in the next
    // test accept the first only, and the rest get none. An empty Net lets DriveItems show the
    // label instead.
    if (Info & kInfoNetName) {
      String a = TDriveMap::DriveLabelStub(d->Letter), b = TDriveMap::DriveLabelStub2(d->Letter);
      std::string name;
      if (d->Kind == kDriveNetware || d->Kind == kDriveNetwork)
        name = !a.empty() ? a.str() : b.str();
      else if (d->Kind <= kDriveHpfs || d->Kind == kDriveCdRom || d->Kind == 7)
        name = a.str();
      if (!name.empty()) t.Net = "~" + name + "~";
    }
    const std::string root{d->Letter, ':'};
    if (Info & kInfoTotal) t.Total = FormatSizeField(PathDiskSize(root), 6, nullptr, kSizeOperation).str();
    if (Info & kInfoFree) t.Free = FormatSizeField(PathDiskFree(root), 6, nullptr, kSizeOperation).str();
    if (Info & kInfoDescription) t.Desc = desc;
    out.push_back(std::move(t));
  }
  return out;  // the last drive first
}

// Measures the columns over all drives first, then writes the lines, since a cell can be padded
// only when the widest one is known. The new items are linked in front of Next and the new head is
// returned; without drives that is Next itself.
TMenuItem* DriveItems(uint32_t Info, bool Compact, int32_t D, TMenuItem* Next) {
  const std::vector<TDriveTexts> drives = ReadDrives(Compact ? 0 : Info);
  auto on = [&](uint32_t Bit) { return !Compact && (Info & Bit); };
  int32_t wk = 0, ws = 0, wt = 0, wf = 0, wd = 0, wn = 0, wkd = 0;
  for (const TDriveTexts& t : drives) {
    if (on(kInfoKind)) wk = std::max(wk, Cells(t.Kind));
    if (on(kInfoSerial)) ws = std::max(ws, Cells(t.Serial));
    if (on(kInfoTotal)) wt = std::max(wt, Cells(t.Total));
    if (on(kInfoFree)) wf = std::max(wf, Cells(t.Free));
    if (on(kInfoDescription)) wd = std::max(wd, Cells(t.Desc));
    // Label and network name share one column of width wn, and a drive's network name wins over
    // its label.
    const bool net = on(kInfoNetName) && !t.Net.empty();
    if (net) wn = std::max(wn, Cells(t.Net));
    else if (on(kInfoLabel)) wn = std::max(wn, Cells(t.Label));
    if (on(kInfoKind) && on(kInfoDescAfterKind)) wkd = std::max(wkd, Cells(t.Kind) + Cells(t.Suffix));
  }
  // The widths fitted to the desktop.
  wd = std::min(wd, static_cast<int32_t>(D * 0.1875));
  // Room left for the label column: with D = 80 and 30 cells in the other columns, 60 - 8 - 30 =
  // 22. If that is negative, the whole desktop width is the base instead. One cell per shown
  // column then goes to its divider.
  int32_t a = static_cast<int32_t>(D * 0.75 - 8 - (wk + ws + wt + wf + wd));
  if (a < 0) a = D - (wk + ws + wt + wf + wd);
  for (uint32_t bit : {kInfoKind, kInfoSerial, kInfoDescription, kInfoTotal, kInfoFree})
    if (on(bit)) --a;
  // The sum above counted the bare kind, so the extra cells of the bracketed description are taken
  // from the label's room. This must precede the limit on wn.
  if (on(kInfoKind) && on(kInfoDescAfterKind)) {
    a = a + wk - wkd;
    wk = std::max(wk, wkd);
  }
  wn = std::min(wn, a);
  // The description may grow past its first limit when the final widths of the others leave space:
  // with D = 80 and 34 cells used it can have 37.
  if (on(kInfoDescription) && D - 9 - (wk + ws + wn + wt + wf) > wd) wd = D - 9 - (wk + ws + wn + wt + wf);
  if (wd < 0) wd = 0;

  const std::string sep(1, kColumnDividerChar);
  TMenuItem* head = Next;
  for (const TDriveTexts& t : drives) {  // the last drive first, each put in front
    const std::string hot = std::string("~") + t.Letter + ":~ ";
    const uint32_t command = kDriveItemCommand + static_cast<uint8_t>(t.Letter);
    if (Compact) {
      head = NewItem(hot, "", 0, command, 0, head);
      continue;
    }
    std::string l, r;
    auto addL = [&](const std::string& Cell) { l += (l.empty() ? "" : sep) + Cell; };
    auto addR = [&](const std::string& Cell) { r += (r.empty() ? "" : sep) + Cell; };
    if (on(kInfoKind)) {
      std::string k = t.Kind;
      // Pads between the kind and its suffix, so that the suffixes end in the same column: with
      // wkd = 12 and a suffix of 6 cells, the kind is padded to 6.
      if (on(kInfoDescAfterKind)) k = PadCells(k, wkd - Cells(t.Suffix)) + t.Suffix;
      addL(PadCells(k, wk));
    }
    if (on(kInfoSerial)) addL(PadCells(t.Serial, ws));
    if ((on(kInfoLabel) || on(kInfoNetName)) && wn > 0) {
      std::string cell = on(kInfoLabel) ? PadCells(CutCells(t.Label, wn), wn) : std::string(static_cast<std::size_t>(wn), ' ');
      if (on(kInfoNetName) && !t.Net.empty()) cell = PadCells(CutCells(t.Net, wn), wn);
      addL(cell);
    }
    if (on(kInfoTotal)) addR(Right(t.Total, wt));
    if (on(kInfoFree)) addR(Right(t.Free, wf));
    // The description stands last and flush left, so the size cells move over to the left text
    // before it and the right text stays empty.
    if (on(kInfoDescription) && wd > 0) {
      if (!r.empty()) addL(r);
      r.clear();
      addL(CutCells(t.Desc, wd).substr(0, static_cast<std::size_t>(wd)));
    }
    if (!l.empty() && !r.empty()) r = sep + r;
    // The left text gives way when both texts and the 9 cells kept for the rest of the line exceed
    // the desktop; the right one is kept whole.
    if (Cells(l) > D - 9 - Cells(r)) l = l.substr(0, static_cast<std::size_t>(std::max(0, D - Cells(r) - 9)));
    head = NewItem(hot + l, r, 0, command, 0, head);
  }
  return head;
}

// The box whose hook sees every event the menu reads.
class TDriveMenuBox : public TScrollMenuBox {
 public:
  using TScrollMenuBox::TScrollMenuBox;
  // The hook runs after the inherited read and before the menu acts on the event, so whatever it
  // writes into Event is what the menu handles.
  void GetEvent(TEvent& Event) override {
    TScrollMenuBox::GetEvent(Event);
    if (Event.What == evKeyDown || Event.What == evCommand || Event.What == evBroadcast) DriveMenuHook(this, Event);
  }
};

char FocusedLetter(TView* Box) {
  auto* box = dynamic_cast<TMenuView*>(Box);
  if (!box || !box->Current) return 0;
  const uint32_t c = box->Current->Command;
  // Tested before the drive range, because 1100 also lies between 1000 and 1256. A result of 0
  // means that no drive or temporary list has the focus, and ExecDriveMenu then keeps its earlier
  // letter.
  if (c == kTempListCommand) return '*';
  return c > kDriveItemCommand && c < kDriveItemCommand + 256 ? static_cast<char>(c - kDriveItemCommand) : 0;
}

// A panel asked for the slot's next menu (and its letter).
bool PanelAsked = false;
char PanelLetter = 0;

}  // namespace

void AskPanelDriveMenu(char Default) {
  PanelAsked = true;
  PanelLetter = Default;
}

// The request is copied and cleared before the menu runs, so it serves one menu, and one made
// while the menu is open waits for the next call.
String SlotDriveMenu(int32_t X, int32_t Y) {
  const bool panel = PanelAsked;
  const char letter = PanelLetter;
  PanelAsked = false;
  PanelLetter = 0;
  String chosen;
  ExecDriveMenu(chosen, X, Y, letter, panel);
  return chosen;
}

bool DriveMenuHook(TView* Box, TEvent& Event) {
  // Ends the menu by making the event an Esc key. Again tells ExecDriveMenu to loop; the focused
  // letter must be taken now, while the box still exists.
  auto close = [&](bool Again) {
    if (Again) {
      Rebuild = true;
      Refocus = FocusedLetter(Box);
    }
    Event.What = evKeyDown;
    Event.Key = TKeyEventData{};
    Event.Key.KeyCode = os::kbEsc;
  };
  if ((Event.What == evCommand || Event.What == evBroadcast) && Event.Message.Command == cmDrivesChanged) {
    // Built again at once, the focus kept.
    close(true);
    // A broadcast is not turned into a key in place: the Esc is queued as an event of its own and
    // the broadcast is used up here.
    if (Event.What == evBroadcast) {
      TEvent esc = Event;
      Box->PutEvent(esc);
      Event.What = evNothing;
    }
    return true;
  }
  if (Event.What != evKeyDown) return false;
  const uint32_t k = Event.Key.KeyCode;
  // Rebuild stays untouched, so ExecDriveMenu returns after the Esc, and the queued command (206
  // from the left side, 205 from the right) opens the other menu afterwards.
  if (k == os::kbTab) {
    close(false);
    TEvent other;
    other.What = evCommand;
    other.Message.Command = DriveMenuLeftPanel ? kRightDriveMenu : kLeftDriveMenu;
    if (Framework.Application) Framework.Application->PutEvent(other);
    return true;
  }
  struct TToggle {
    uint32_t Key;
    uint32_t* Word;
    uint32_t Bit;
  };
  // Working copies of one width let a single table point at either setting. DriveInfo is narrowed
  // to 16 bits when stored, which holds every column bit used here.
  uint32_t info = InterfaceSetup.DriveInfo;
  uint32_t options = FileManagerSetup.Options;
  const TToggle toggles[] = {
      {KeyCodeOf(PcKey::D1, os::kModCtrl), &info, kInfoKind},
      {KeyCodeOf(PcKey::D2, os::kModCtrl), &info, kInfoSerial},
      {KeyCodeOf(PcKey::D3, os::kModCtrl), &info, kInfoDescAfterKind},
      {KeyCodeOf(PcKey::D4, os::kModCtrl), &info, kInfoNetName},
      {KeyCodeOf(PcKey::D5, os::kModCtrl), &info, kInfoDescription},
      {KeyCodeOf(PcKey::D6, os::kModCtrl), &info, kInfoTotal},
      {KeyCodeOf(PcKey::D7, os::kModCtrl), &info, kInfoFree},
      {os::kbCtrlK, &info, kInfoDescription},
      {KeyCodeOf(PcKey::Minus, os::kModCtrl), &options, kOptQuickSlots},
      {KeyCodeOf(PcKey::Equals, os::kModCtrl), &options, kOptQuickList},
      {KeyCodeOf(PcKey::Backslash, os::kModCtrl), &options, kOptTempEntry},
  };
  for (const TToggle& t : toggles)
    if (k == t.Key) {
      *t.Word ^= t.Bit;
      InterfaceSetup.DriveInfo = static_cast<uint16_t>(info);
      FileManagerSetup.Options = options;
      close(true);
      return true;
    }
  // Changes no setting; the new round alone reads the drives and their texts again.
  if (k == os::kbF3) {
    close(true);
    return true;
  }
  return false;
}

void ExecDriveMenu(String& Result, int32_t X, int32_t Y, char Default, bool Extended) {
  Result.clear();
  if (!Framework.Desktop) return;
  char focus = Default;
  for (;;) {
    Rebuild = false;
    const TRect desk = Framework.Desktop->GetExtent();
    const int32_t D = desk.B.X - desk.A.X, DH = desk.B.Y - desk.A.Y;
    const bool compact = InterfaceSetup.Options & kCompactMenu;
    const uint32_t options = FileManagerSetup.Options;
    // The extra entries, each group put in front of the ones before.
    TMenuItem* extra = nullptr;
    // Built from the bottom up: quick list, quick slots, temporary list, and the drives last, so
    // the screen shows them in the opposite order. A dividing line is added only if a group really
    // produced items, which shows in a changed head.
    if (Extended) {
      if (options & kOptQuickList) {
        TMenuItem* list = AddQuickDirItems(-1, true, false, D - 6, extra);
        if (list != extra) extra = NewMenuLine(list);
      }
      if (options & kOptQuickSlots) {
        TMenuItem* slots =
            AddQuickDirItems(static_cast<int32_t>(StrToSize(FileManagerSetup.QuickDirCount.view())), false, false, D - 6, extra);
        if (slots != extra) extra = NewMenuLine(slots);
      }
      if (options & kOptTempEntry) {
        const std::string name = compact ? std::string("~*:~") : "~*:~ " + GetString(kTempListText).str();
        extra = NewMenuLine(NewItem(name, "", os::kbSpace, kTempListCommand, kTempListHelp, extra));
      }
    }
    TMenuItem* items = DriveItems(InterfaceSetup.DriveInfo, compact, D, extra);
    // The box's size by its items, placed around the point.
    int32_t w = 0, h = 0;
    for (TMenuItem* i = items; i; i = i->Next) {
      ++h;
      if (!i->Name) continue;
      const int32_t right = i->Param && PStrValue(i->Param).size() ? 1 + Cells(PStrView(i->Param)) : 0;
      w = std::max(w, Cells(PStrView(i->Name)) + right);
    }
    w = std::max(w, 20);
    // Every line as wide as the widest, so the box is W + 4 wide.
    for (TMenuItem* i = items; i; i = i->Next) {
      if (!i->Name) continue;
      const int32_t right = i->Param && PStrValue(i->Param).size() ? 1 + Cells(PStrView(i->Param)) : 0;
      // Name and right text together fill w: with w = 20 and 7 cells on the right, 8 are reserved
      // and the name is padded to 12. The item owns its name, so the old string is disposed of
      // before the new one takes its place.
      const std::string padded = PadCells(std::string(PStrView(i->Name)), w - right);
      DisposeStr(i->Name);
      i->Name = NewStr(padded);
    }
    const int32_t shadow = UiSettings.ShadowSize.X;
    // Centres a box of w + 4 cells: X = 40 and w = 20 give columns 28 to 52. The right edge must
    // leave room for the shadow, but the least left column of 2 is applied last and wins.
    int32_t left = X - w / 2 - 2;
    if (left + w + 4 + shadow > D) left = D - w - 4 - shadow;
    left = std::max(left, 2);
    int32_t top = Y - (h - 1) / 2 + 1;
    // The frame takes a row above and below the items.
    if (top + h + 2 > DH) top = DH - h - 2;
    top = std::max(top, 0);
    // Row 0 is kept free, so a menu too tall for the desktop starts at row 1 and its bottom is
    // clipped to DH.
    if (top == 0) ++top;
    TRect bounds(left, top, left + w + 4, std::min(top + h + 2, DH));
    TMenu* menu = NewMenu(items);
    // Anything but '*' or a capital letter, 0 included, means the current drive. If no item
    // matches, the menu's default is left as NewMenu set it.
    const char wanted = focus == '*' ? '*' : (focus >= 'A' && focus <= 'Z') ? focus : CurrentDriveLetter();
    for (TMenuItem* i = items; i; i = i->Next)
      if (i->Name && ((wanted == '*' && i->Command == kTempListCommand) ||
                      (wanted != '*' && i->Command == kDriveItemCommand + static_cast<uint8_t>(UpCaseChar(wanted))))) {
        menu->Default = i;
        break;
      }
    auto* box = new TDriveMenuBox(bounds, menu, nullptr, GetString(kDriveMenuTitle).view());
    box->HelpCtx = Extended ? kExtendedHelp : kPlainHelp;
    box->EventHook = DriveMenuHook;
    const uint32_t chosen = Framework.Desktop->ExecView(box);
    // The box goes before the menu it refers to. Both are built anew in each round, so nothing of
    // them may be kept across the loop.
    FreeObject(box);
    DisposeMenu(menu);
    // Checked before the command, since a rebuild ends the box with Esc and its result says
    // nothing about a choice.
    if (Rebuild) {
      if (Refocus) focus = Refocus;
      continue;
    }
    if (chosen == kTempListCommand) {
      Result = "TEMP:";
    } else if (chosen >= kQuickDirCommand && chosen <= kQuickDirCommand + 99) {
      QuickDirPath(static_cast<int32_t>(chosen - kQuickDirCommand), Result);
    } else if (chosen > kDriveItemCommand && chosen < kDriveItemCommand + 256) {
      Result = DriveName(static_cast<char>(chosen - kDriveItemCommand));
    }
    return;
  }
}

}  // namespace qor

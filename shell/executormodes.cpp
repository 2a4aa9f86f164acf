// The executor's video-mode commands: the next mode, the two preferred
// modes of System Setup, and the list of modes with its marks, additions,
// edits, apply and reset. On this host a mode is a terminal size: where
// the terminal cannot be resized the request fails and the present mode
// stays (the console's part).
#include <string>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/strings.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "shell/executor.h"
#include "shell/executorparts.h"
#include "shell/running/usermenu.h"
#include "shell/setup/setuprecords.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/videomodes.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

void RefreshModeTexts() {
  ExecutorState.Mode1Text = TrimView(SystemSetup.Mode1.view());
  ExecutorState.Mode2Text = TrimView(SystemSetup.Mode2.view());
}

namespace {

constexpr int32_t kNoSuchModeText = 30;
constexpr int32_t kBadModeText = 31;
constexpr int32_t kModeExistsText = 32;
constexpr int32_t kModeListTitleText = 1065;
constexpr int32_t kModeDialog = 130;
constexpr uint16_t kPlainMode = 3;  // 80 x 25
// The list box's own answers.
constexpr uint32_t cmApplyModes = 3064, cmAddMode = 3068, cmResetModes = 3069, cmEditMode = 3072;

void SetMode(int32_t Mode) {
  TShellApp* app = Application();
  if (!app) return;
  app->SetScreenMode(Mode);
  app->Redraw();
}

// The present mode: every mode of the list but 80 x 25 reads back as
// smOtherText, so the list's mode is the one of the screen's size.
int32_t PresentModeId() {
  const TVideoModeRec* m = FindVideoModeBySize(ScreenWidth, ScreenHeight);
  return m ? m->Id : ScreenMode;
}

int32_t ModeIdOf(std::string_view Name) {
  const TVideoModeRec* m = FindVideoModeByName(Name);
  return m ? m->Id : -1;
}

// The items in size order: "~N~" for the first 15, a blank after them,
// the name and the mark of Mode1 ("1") or Mode2 ("2").
TMenu* ModeMenu(int32_t Id1, int32_t Id2) {
  TMenuItem* items = nullptr;
  TMenuItem** tail = &items;
  TMenuItem* current = nullptr;
  const int32_t present = PresentModeId();
  for (int32_t i = 1; i <= VideoModeCount; ++i) {
    const TVideoModeRec* m = GetVideoModeEntry(i);
    if (!m) continue;
    String text;
    if (i <= 15) {
      text = "~";
      AddChar(text, HexDigit(static_cast<uint32_t>(i)));
      AddChar(text, '~');
    } else {
      text = " ";
    }
    text += m->Name.view();
    AddChar(text, m->Id == Id1 ? '1' : m->Id == Id2 ? '2' : ' ');
    TMenuItem* item = NewItem(text.view(), {}, 0, m->Id, 0, nullptr);
    if (!item) continue;
    item->Flags &= ~mfDisabled;
    if (!m->InCycle) item->Flags |= mfDisabled;
    if (m->Id == present) current = item;
    *tail = item;
    tail = &item->Next;
  }
  TMenu* menu = NewMenu(items);
  if (current) menu->Default = current;
  return menu;
}

void SetItemName(TMenuItem* Item, std::string_view Name) {
  DisposeStr(Item->Name);
  Item->Name = NewStr(Name);
}

void ReportMode(int32_t Text, std::string_view Mode) { ShowMessageBox(GetString(Text).view(), {Mode}, kErrorOK); }

// A typed mode "columns x rows" whose sizes a mode can hold.
bool ParseModeSize(std::string_view Text, int32_t& Cols, int32_t& Rows) {
  return ParseVideoModeStr(Text, Cols, Rows) && Cols > 0 && Rows > 0 && Cols <= 0xFFFF && Rows <= 0xFFFF;
}

// The item of a mode added or edited in the list: no hot key, no mark.
String ListedModeText(int32_t Cols, int32_t Rows) {
  String text = " ";
  text += MakeVideoModeName(static_cast<uint16_t>(Cols), static_cast<uint16_t>(Rows)).view();
  AddChar(text, ' ');
  return text;
}

// 3068: a mode typed as "wwxhh" gets the first free identifier.
void AddModeItem(TMenu* Menu) {
  TVideoModeEditRec rec;
  rec.Text = "wwxhh";
  if (ExecResourceDialog(kModeDialog, &rec) != cmOK) return;
  const uint16_t id = FirstFreeVideoModeId();
  int32_t cols = 0, rows = 0;
  if (!ParseModeSize(rec.Text.view(), cols, rows)) {
    ReportMode(kBadModeText, rec.Text.view());
    return;
  }
  if (FindVideoModeBySize(static_cast<uint16_t>(cols), static_cast<uint16_t>(rows)) || FindVideoMode(id)) {
    ReportMode(kModeExistsText, rec.Text.view());
    return;
  }
  if (!AddVideoMode(id, static_cast<uint16_t>(cols), static_cast<uint16_t>(rows), 0, 1, 0)) return;
  TMenuItem** tail = &Menu->Items;
  while (*tail) tail = &(*tail)->Next;
  if ((*tail = NewItem(ListedModeText(cols, rows).view(), {}, 0, id, 0, nullptr))) (*tail)->Flags &= ~mfDisabled;
}

// 3072: the current item's mode gets another size, and the identifier
// that size gives.
void EditModeItem(TMenu* Menu) {
  TMenuItem* item = Menu->Default;
  if (!item || !item->Name) return;
  TVideoModeRec* mode = FindVideoMode(static_cast<uint16_t>(item->Command));
  int32_t cols = 0, rows = 0;
  if (mode) {
    cols = mode->Cols;
    rows = mode->Rows;
  } else if (!ParseVideoModeStr(PStrView(item->Name).substr(std::min<std::size_t>(3, item->Name->size())), cols, rows)) {
    return;
  }
  TVideoModeEditRec rec;
  rec.Text = IntToStr(cols).view();
  AddChar(rec.Text, 'x');
  rec.Text += IntToStr(rows).view();
  if (ExecResourceDialog(kModeDialog, &rec) != cmOK) return;
  if (FindVideoModeByName(rec.Text.view()) || !ParseModeSize(rec.Text.view(), cols, rows)) return;
  if (mode) DeleteVideoMode(mode);
  const auto id = static_cast<uint16_t>((cols + rows) * 256 + 255);
  if (!AddVideoMode(id, static_cast<uint16_t>(cols), static_cast<uint16_t>(rows), 0, 1, 0)) return;
  item->Command = id;
  SetItemName(item, ListedModeText(cols, rows).view());
}

// 3064: the marks and flags of the items become the modes' and the two
// preferred modes.
void ApplyModeItems(TMenu* Menu, int32_t Id1, int32_t Id2) {
  for (TMenuItem* p = Menu->Items; p; p = p->Next) {
    TVideoModeRec* m = p->Name ? FindVideoMode(static_cast<uint16_t>(p->Command)) : nullptr;
    if (!m || p->Name->size() == 0) continue;
    const char mark = PStrView(p->Name).back();
    if (mark == '-') {
      DeleteVideoMode(m);
      continue;
    }
    const bool enabled = !(p->Flags & mfDisabled);
    m->InCycle = enabled ? 1 : 0;
    if (!enabled) continue;
    const String name = TrimView(m->Name.view());
    if (mark == '1' && m->Id != Id1) {
      SystemSetup.Mode1 = name.view();
      ExecutorState.Mode1Text = name.view();
      ConfigChanged = 1;
    } else if (mark == '2' && m->Id != Id2) {
      SystemSetup.Mode2 = name.view();
      ExecutorState.Mode2Text = name.view();
      ConfigChanged = 1;
    }
  }
}

}  // namespace

void NextVideoModeCommand(TEvent&) { SetMode(0); }

void PreferredModeCommand(TEvent& Event) {
  RefreshModeTexts();
  const ShortStr<10>& text = Event.Message.Command == 3024 ? ExecutorState.Mode1Text : ExecutorState.Mode2Text;
  const TVideoModeRec* m = FindVideoModeByName(text.view());
  if (!m) {
    ShowMessageBox(GetString(kNoSuchModeText).view(), {text.view()}, kBoxOKButton);
    return;
  }
  SetMode(m->Id != PresentModeId() ? m->Id : kPlainMode);
}

namespace {

// F2 is the list's own key (apply): while the box runs, the status line's
// F2 (the user menu) is disabled, so that the key reaches the box.
uint32_t ExecWithoutUserMenuKey(TShellApp& App, TView* Box) {
  const bool userMenu = CmdSetExclude(Framework.CommandSet, cmUserMenu);
  if (userMenu) Framework.CommandSetChanged = true;
  const uint32_t result = App.ExecView(Box);
  if (userMenu) {
    CmdSetInclude(Framework.CommandSet, cmUserMenu);
    Framework.CommandSetChanged = true;
  }
  return result;
}

}  // namespace

void VideoModeListCommand(TEvent&) {
  TShellApp* app = Application();
  if (!app) return;
  while (true) {
    RefreshModeTexts();
    const int32_t id1 = ModeIdOf(ExecutorState.Mode1Text.view());
    const int32_t id2 = ModeIdOf(ExecutorState.Mode2Text.view());
    TMenu* menu = ModeMenu(id1, id2);
    uint32_t result = 0;
    while (true) {
      auto* box = new TAltMenuBox(TRect(1, 1, 20, 20), menu, nullptr, GetString(kModeListTitleText).view());
      box->Options |= ofCentered;
      result = ExecWithoutUserMenuKey(*app, box);
      FreeObject(box);
      if (result == cmAddMode) AddModeItem(menu);
      else if (result == cmEditMode) EditModeItem(menu);
      else break;
    }
    if (result == cmApplyModes) {
      ApplyModeItems(menu, id1, id2);
      DisposeMenu(menu);
      continue;
    }
    DisposeMenu(menu);
    if (result == cmResetModes) {
      FreeVideoModeLists();
      BuildVideoModeList();
      continue;
    }
    const TVideoModeRec* chosen = result ? FindVideoMode(static_cast<uint16_t>(result)) : nullptr;
    if (chosen && chosen->InCycle) SetMode(chosen->Id);
    return;
  }
}

}  // namespace qor

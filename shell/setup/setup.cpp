// The setup dialogs' operations.
#include "shell/setup/setup.h"

#include <algorithm>
#include <cstring>

#include "core/collect.h"
#include "core/numfmt.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/strings.h"
#include "platform/environ.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/cmdline/cmdline.h"
#include "shell/gadgets/clock.h"
#include "shell/host/drivemap.h"
#include "shell/host/startstate.h"
#include "shell/setup/setuprecords.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/callbackview.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {

// ---------------------------------------------------------------- runs of settings

namespace {

// The bytes a setting takes in a dialog record: a number its own size, a text one more for the
// length byte in front. A text of 8 characters takes 9 bytes.
std::size_t RecordBytes(const TConfigVar& V) {
  switch (V.kind()) {
    case TConfigVar::Kind::Integer:
    case TConfigVar::Kind::Bool:
      return V.size();
    case TConfigVar::Kind::ShortText:
    case TConfigVar::Kind::HeapText:
      return V.size() + 1;
  }
  return 0;
}

}  // namespace

// The run is Keys entries of the key table in table order, beginning at the named one. Only the
// start is compared with Section, so the count alone ends the run. A start that is not in the
// table gives an empty run.
TSettingsRun::TSettingsRun(std::string_view Section, std::string_view FirstKey, int32_t Keys) {
  bool on = false;
  IniKeyTable([&](std::string_view S, std::string_view K, TKeyType, const TConfigVar& V) {
    if (!on && S == Section && K == FirstKey) on = true;
    if (!on || static_cast<int32_t>(Vars_.size()) >= Keys) return;
    Vars_.push_back(V);
    Size_ += RecordBytes(V);
  });
}

std::vector<uint8_t> TSettingsRun::Record(std::size_t Extra) const {
  // Starts as zeros, so the unused end of a text field is defined. The Extra bytes follow the
  // settings at Size() and are the caller's to fill.
  std::vector<uint8_t> r(Size_ + Extra, 0);
  std::size_t at = 0;
  for (const TConfigVar& v : Vars_) {
    const std::size_t n = RecordBytes(v);
    if (v.kind() == TConfigVar::Kind::Integer || v.kind() == TConfigVar::Kind::Bool) {
      const uint32_t value = v.Number();
      // Copies the first n bytes of a 32-bit value, which needs a little-endian machine and n of
      // at most 4: 0x0102 in two bytes is 02 01.
      std::memcpy(&r[at], &value, n);
    } else {
      // The text is cut to the field and written behind its length. "abc" in a 9-byte field is 3,
      // the three letters and five zeros.
      const std::string_view t = v.Text().substr(0, n - 1);
      r[at] = static_cast<uint8_t>(t.size());
      std::memcpy(&r[at + 1], t.data(), t.size());
    }
    at += n;
  }
  return r;
}

void TSettingsRun::Take(const std::vector<uint8_t>& Record) const {
  std::size_t at = 0;
  for (const TConfigVar& v : Vars_) {
    const std::size_t n = RecordBytes(v);
    // A record that is too short ends the loop; the settings after that point keep their values.
    // Bytes beyond the run, such as those of Extra, are not looked at.
    if (at + n > Record.size()) return;
    if (v.kind() == TConfigVar::Kind::Integer || v.kind() == TConfigVar::Kind::Bool) {
      // Cleared first, since only n of the four bytes are overwritten.
      uint32_t value = 0;
      std::memcpy(&value, &Record[at], n);
      v.SetNumber(value, n);
    } else {
      // The length byte comes from the dialog's data and is held to the field, so the text cannot
      // reach into the next setting.
      const std::size_t len = std::min<std::size_t>(Record[at], n - 1);
      v.SetText(std::string_view(reinterpret_cast<const char*>(&Record[at + 1]), len));
    }
    at += n;
  }
}

namespace {

// ---------------------------------------------------------------- helpers

constexpr uint32_t cmReread = 169;            // the panels read their drives again
constexpr uint32_t cmSettingsChanged = 11034;  // the views take System Setup again
constexpr uint32_t cmAttrTagsChanged = 3038;

void Offer(uint32_t Command) {
  // Without an application the command is dropped.
  if (Application()) AppMessage(evCommand, Command, nullptr);
}

// The settings changed: the framework's copies follow, the next save
// writes them.
void Changed() {
  ApplySettings();
  ConfigChanged = 1;
}

// The run edited with Dialog; false when it was cancelled (nothing
// changed then).
bool EditRun(int32_t Dialog, std::string_view Section, std::string_view FirstKey, int32_t Keys) {
  // The dialog reads and writes this buffer directly. Section, FirstKey and Keys must therefore
  // give the very fields the dialog's controls expect, in the same order and sizes.
  const TSettingsRun run(Section, FirstKey, Keys);
  std::vector<uint8_t> rec = run.Record();
  if (ExecResourceDialog(Dialog, rec.data()) == cmCancel) return false;
  run.Take(rec);
  Changed();
  return true;
}

// The desktop's current window, when it is of that kind, takes the new
// settings.
void ActivateCurrent(const std::type_info* Type) {
  // Does nothing when no window type is known or there is no desktop.
  if (Type && Framework.Desktop) Framework.Desktop->ActivateCurrentOfType(*Type);
}
void ActivateViewer() { ActivateCurrent(ShellServices.Viewers.ViewerWindowType); }

// Dialog Index of the dialogs file, through the application's check; nil
// when the file or the object is not there.
TView* LoadSetupDialog(int32_t Index) {
  OpenResource();
  if (!ResourceState.Dialogs) return nullptr;
  auto* v = dynamic_cast<TView*>(LoadResourceObject(Index));
  return UiSeams.Shell.VerifyNewView(v);
}

uint32_t RunOnDesktop(TView* Dialog) {
  // The application stands in for a missing desktop; with neither the dialog counts as cancelled.
  // The dialog stays the caller's to free.
  TGroup* desk = Framework.Desktop ? Framework.Desktop : Framework.Application;
  return desk ? desk->ExecView(Dialog) : cmCancel;
}

// ---------------------------------------------------------------- the operations

void CommandLineSetupDialog() {
  // Copies from before the edit, since EditRun overwrites the settings in place; the prompt is set
  // again only when one of the two differs.
  const uint16_t options = CommandLineSetup.Options;
  const ShortStr<128> appearance = CommandLineSetup.Appearance;
  if (!EditRun(110, "Command Line", "Options", 6)) return;
  if (options != CommandLineSetup.Options || appearance != CommandLineSetup.Appearance)
    if (TCmdLine* line = CmdLine()) line->SetPromptStyle(0);
}

// The names are taken back whatever the answer.
void ConfigNames() {
  TView* d = LoadSetupDialog(78);
  if (!d) return;
  const TSettingsRun run("Configuration 1", "Dialogs", 2 * 18);
  std::vector<uint8_t> rec = run.Record();
  // The dialog moves its data by its own size, not by the buffer's. When the two differ, it runs
  // without data and nothing is taken back.
  const bool fits = d->DataSize() == rec.size();
  if (fits) d->SetData(rec.data());
  RunOnDesktop(d);
  if (fits) {
    d->GetData(rec.data());
    run.Take(rec);
  }
  FreeObject(d);
  ConfigChanged = 1;
}

void MiscOptions() {
  const uint16_t log = LogEnable;
  // The log is opened only when the setting changed and bit 0 was clear before: from 0 to 1 opens
  // it, from 1 to 3 does not. The old value is read first because EditRun replaces it.
  if (EditRun(133, "Miscellaneous", "MiscSetupSelected", 7) && LogEnable != log && !(log & 0x01)) OpenLog();
}

// Mouse Setup on a copy: the mouse closed while it is taken, opened again.
void MouseOptions() {
  const TSettingsRun run("Mouse Setup", "HorSence", 4);
  std::vector<uint8_t> rec = run.Record();
  // EditRun does not serve here, as the mouse must be closed between the answer and Take. A cancel
  // returns before the mouse is touched.
  if (ExecResourceDialog(70, rec.data()) == cmCancel) return;
  DoneMouse();
  run.Take(rec);
  ReinitMouse();
  Changed();
  ShowMouse();
}

void SaverSetup() {
  auto* d = dynamic_cast<TSaverSetupDialog*>(LoadSetupDialog(68));
  if (!d) return;
  if (RunOnDesktop(d) != cmCancel && d->HoldsRecord()) {
    d->GetData(&d->Record);
    if (!ScreenSaverList) ScreenSaverList = new TPStrCollection(10, 10);
    ScreenSaverList->FreeAll();
    if (TCollection* list = d->Record.Configured.List)
      for (int32_t i = 0; i < list->Count; ++i)
        ScreenSaverList->Insert(NewStr(PStrView(static_cast<PString>(list->At(i)))));
    // The time is not taken here; it is set through SetSaverMinutes, which InstallSetupSeams
    // provides.
    ScreenSaverSetup.Mouse = static_cast<uint16_t>(d->Record.Mouse);
    ConfigChanged = 1;
  }
  FreeObject(d);
}

void CountrySetupDialog() {
  const TSettingsRun run("Country Setup", "DateFmt", 10);
  // The record is the run followed by the upper half of the case table, which the dialog edits as
  // cells.
  std::vector<uint8_t> rec = run.Record(TCaseTableEditor::kCells);
  // The table shown is the one in effect, so that OK on it changes
  // nothing.
  uint8_t* table = rec.data() + run.Size();
  std::copy(UpCaseTable.begin() + 0x80, UpCaseTable.end(), table);
  while (true) {
    // Answers 12, 14 and 15 put a built-in table into the cells and 13 leaves them; all four show
    // the dialog again with the other fields as entered. OK goes on below, and any other answer
    // leaves without a change.
    const uint32_t answer = ExecResourceDialog(75, rec.data());
    const TUpCaseHalf* builtIn = answer == 12 ? &UpCase437 : answer == 14 ? &UpCase852 : answer == 15 ? &UpCase866 : nullptr;
    if (builtIn) std::copy(builtIn->begin(), builtIn->end(), table);
    else if (answer != 13) {
      if (answer != cmOK) return;
      break;
    }
  }
  run.Take(rec);
  // The cells are stored before the tables are built anew, and the clock is told after that.
  std::copy(table, table + TCaseTableEditor::kCells, UpCaseTbl.begin());
  BuildCaseTables();
  Offer(cmClockReset);
  Changed();
}

void FileManagerSetupDialog() {
  if (!EditRun(28, "File Manager Setup", "Options", 14)) return;
  ShellSeams.Panels.FreeHighlightGroups();
  // This entry may be unset, so it is tested before the call.
  if (ShellServices.Panels.FreeHighlightMatchers) ShellServices.Panels.FreeHighlightMatchers();
  Offer(cmReread);
  Offer(cmClockReset);
  if (DriveMap && DriveMap->Poller && FileManagerSetup.DriveLineAutoRefresh > 0)
    DriveMap->Poller->SetTimerMinutes(FileManagerSetup.DriveLineAutoRefresh);
}

void ViewerSetup() {
  // Called before the dialog so that it shows settings that agree with each other, and again
  // afterwards because the user may have entered others.
  FixViewerSettings();
  if (!EditRun(64, "Viewer Defaults", "Options", 4)) return;
  FixViewerSettings();
  ActivateViewer();
}

// The tags as one-character texts, the options packed for the boxes.
void AttrTagsSetup() {
  TAttrTagsRec rec;
  // Serves the current settings and the defaults alike. When there are fewer tags than boxes, the
  // remaining boxes are empty.
  const auto fill = [&](const ShortStr<19>& Tags, uint32_t Options) {
    for (int i = 0; i < kAttrTagCount; ++i) rec.Tags[i] = i < static_cast<int>(Tags.size()) ? Tags.view().substr(i, 1) : std::string_view();
    rec.Options = PackOptionBits(Options);
  };
  fill(FileManagerSetup.AttrTags, FileManagerSetup.AttrOptions);
  while (true) {
    const uint32_t answer = ExecResourceDialog(141, &rec);
    if (answer == cmCancel) return;
    // Answer 12 fills in the defaults and shows the dialog again. They are stored only when it is
    // then left with another answer than cancel.
    if (answer != 12) break;
    const TFileManagerSetup defaults;
    fill(defaults.AttrTags, defaults.AttrOptions);
  }
  FileManagerSetup.AttrOptions = UnpackOptionBits(rec.Options);
  String tags;
  // An empty box becomes a blank, so that the later tags keep their places: "R", "" and "H" are
  // stored as "R H".
  for (const ShortStr<1>& t : rec.Tags) AddChar(tags, t.empty() ? ' ' : t[0]);
  FileManagerSetup.AttrTags = tags.view();
  Changed();
  ActivateViewer();
  Offer(cmAttrTagsChanged);
}

void ArchiveSetupDialog() {
  const TSettingsRun run("Archives", "Options", 5);
  // The run is followed by one parameter slot for a text the dialog shows. Take does not reach
  // these bytes.
  std::vector<uint8_t> rec = run.Record(sizeof(ParamSlot));
  const String pathExt = LoStr(os::GetEnv("PATHEXT"));
  // The slot is made from the address of pathExt, so that string has to live until the dialog has
  // ended.
  const ParamSlot slot = ParamSlot::Text(&pathExt);
  std::memcpy(rec.data() + run.Size(), &slot, sizeof slot);
  if (ExecResourceDialog(142, rec.data()) == cmCancel) return;
  run.Take(rec);
  Changed();
}

void SystemSetupDialog() {
  auto* d = dynamic_cast<TSystemSetupDialog*>(LoadSetupDialog(67));
  if (!d) return;
  // Kept for the comparison at the end, as the copy below overwrites SystemSetup.
  const TSystemSetup before = SystemSetup;
  const uint16_t language = Language;
  if (RunOnDesktop(d) != cmCancel) {
    // The controls give their data back before it is taken.
    d->GetData(nullptr);
    // The reverse of ReadSystemSetup in InstallSetupSeams: both copy the bytes as they lie, so the
    // layout of Run must match the beginning of SystemSetup.
    std::memcpy(static_cast<void*>(&SystemSetup), &d->Settings.Run, sizeof d->Settings.Run);
    std::copy(std::begin(d->Settings.DriveFlags), std::end(d->Settings.DriveFlags), PanelSettings.DriveFlags);
    Offer(cmSettingsChanged);
    Changed();
    // Bit 0x08 means that hidden files are shown, the opposite of HideHiddenFiles. The panels read
    // again only when the value really changes.
    const uint8_t hide = (SystemSetup.Options & 0x08) ? 0 : 1;
    if (hide != HideHiddenFiles) {
      HideHiddenFiles = hide;
      Offer(cmReread);
    }
    SetWatchInterval(SystemSetup.FileChangeCheckTime);
    // A new language, temporary directory or change in the advanced options needs a restart. It is
    // asked for last, when the new settings are already in place.
    if (Language != language || SystemSetup.Advanced != before.Advanced || SystemSetup.TempDir != before.TempDir)
      if (TShellApp* app = Application()) Message(app, evCommand, cmRestart, nullptr);
  }
  FreeObject(d);
}

// The bottom rows of the application again: the status line, the
// keyboard button and the title line by the two layout bits, then the
// desktop between them and the menu bar.
void PlaceBottomRows() {
  TShellApp* app = Application();
  if (!app) return;
  const bool shareRow = InterfaceSetup.Options & 0x02;
  const bool titleBelow = InterfaceSetup.AdvOptions & 0x80;
  // B.Y ends on the first row below the desktop. With 25 rows and both bits clear it goes from 25
  // to 23: the status line gets row 23 and the title line row 24.
  TRect r = app->GetExtent();
  if (!shareRow) --r.B.Y;
  if (!titleBelow) --r.B.Y;
  const int kind = (shareRow ? 1 : 0) + (titleBelow ? 2 : 0);
  // Moves a view up or down only; its columns and its height stay. A view that does not exist is
  // passed over.
  const auto toRow = [](TView* V, int32_t Y) {
    if (!V) return;
    TRect b = V->GetBounds();
    b.Move(0, Y - b.A.Y);
    V->ChangeBounds(b);
  };
  TView* status = Framework.StatusLine;
  TView* title = AppState.TitleLine;
  TView* button = Framework.KeyboardButton;
  if (kind == 0 || kind == 2) {
    toRow(status, r.B.Y);
    toRow(button, r.B.Y);
    toRow(title, r.B.Y + 1);
  } else if (kind == 1) {
    toRow(title, r.B.Y);
    toRow(status, r.B.Y + 1);
  }
  if (TGroup* desk = Framework.Desktop) {
    TRect d = app->GetExtent();
    // The top row is left to the menu bar unless bit 0x01 is set.
    if (!(InterfaceSetup.Options & 0x01)) ++d.A.Y;
    if (!shareRow) --d.B.Y;
    if (!titleBelow) --d.B.Y;
    desk->ChangeBounds(d);
  }
}

void InterfaceSetupDialog() {
  const TSettingsRun run("Interface Setup", "DriveInfo", 7);
  // The dialog's record is longer than the run: the run's settings come first, then short texts
  // for the numbers typed by hand.
  std::vector<uint8_t> rec(sizeof(TInterfaceSetupRec), 0);
  const std::vector<uint8_t> head = run.Record();
  std::copy(head.begin(), head.end(), rec.begin());
  TInterfaceSetupRec texts;
  // The record is edited as a structure and copied back whole, so the settings at its front pass
  // through unchanged.
  std::memcpy(&texts, rec.data(), sizeof texts);
  texts.ShadowX = IntToStr(InterfaceSetup.ShadowX).view().substr(0, 1);
  texts.ShadowY = IntToStr(InterfaceSetup.ShadowY).view().substr(0, 1);
  texts.ShadowAttribute = IntToStr(InterfaceSetup.ShadowAttribute).view().substr(0, 3);
  texts.FadeDelay = IntToStr(InterfaceSetup.FadeDelay).view().substr(0, 1);
  texts.CheckMark = Framework.CheckMenuMark;
  std::memcpy(rec.data(), &texts, sizeof texts);
  const uint32_t advBefore = InterfaceSetup.AdvOptions;
  uint32_t answer;
  // Answer 12 shows the dialog again with what was entered so far.
  do answer = ExecResourceDialog(69, rec.data());
  while (answer == 12);
  if (answer == cmCancel) return;
  run.Take(rec);
  std::memcpy(&texts, rec.data(), sizeof texts);
  // The typed numbers are brought into range before they are narrowed: an attribute of 300 becomes
  // 255 instead of wrapping round to 44, and a negative shadow size becomes 0.
  InterfaceSetup.ShadowX = static_cast<uint16_t>(std::max(StrToSize(texts.ShadowX.view()), 0));
  InterfaceSetup.ShadowY = static_cast<uint16_t>(std::max(StrToSize(texts.ShadowY.view()), 0));
  InterfaceSetup.ShadowAttribute = static_cast<uint8_t>(std::clamp(StrToSize(texts.ShadowAttribute.view()), 0, 255));
  InterfaceSetup.FadeDelay = static_cast<uint8_t>(std::clamp(StrToSize(texts.FadeDelay.view()), 0, 9));
  // An emptied field keeps the old check mark.
  if (!texts.CheckMark.empty()) Framework.CheckMenuMark = texts.CheckMark;
  // The views draw shadows from these copies, so they have to follow the settings.
  UiSettings.ShadowSize = {InterfaceSetup.ShadowX, InterfaceSetup.ShadowY};
  UiSettings.ShadowAttr = InterfaceSetup.ShadowAttribute;
  Changed();
  PlaceBottomRows();
  if (TShellApp* app = Application(); app && app->Clock) {
    app->Clock->Hide();
    app->Clock->Show();
  }
  // The exclusive or leaves the bits that changed, so the desktop is drawn again only when bit
  // 0x04 did: 0x84 to 0x80 leaves 0x04, 0x84 to 0x04 does not.
  if (((advBefore ^ InterfaceSetup.AdvOptions) & 0x04) && Framework.Desktop) Framework.Desktop->Redraw();
}

}  // namespace

void FixViewerSettings() {
  TViewerDefaults& v = ViewerDefaults;
  // Bit 0x4000 counts only together with 0x2000: 0x4000 alone is cleared, 0x6000 stays. The
  // settings are marked for saving only when something was corrected.
  if (!(v.Options & 0x2000) && (v.Options & 0x4000)) {
    v.Options &= ~0x4000u;
    ConfigChanged = 1;
  }
  bool ok = false;
  const int32_t size = StrToSizeOk(v.BufSize.view(), ok);
  // Sizes below 32768 are raised to it; a text that is not a number is left alone.
  if (ok && size < 32768) {
    // "$" and eight digits would not fit the setting's eight characters
    // (the cut text would name 2048 bytes): the digits without their
    // leading zeros.
    const String digits = HexLong(32768);
    const std::size_t first = digits.view().find_first_not_of('0');
    String hex = "$";
    // Eight digits "00008000" have their first non-zero one at 4, which gives "$8000". For a value
    // of zero the last digit would be kept.
    hex += digits.view().substr(first == std::string_view::npos ? digits.size() - 1 : first);
    v.BufSize = hex.view();
    ConfigChanged = 1;
  }
}

// Gives the dialogs their way to the shell's settings. The functions hold no values of their own
// and read the settings at each call, so a dialog opened later sees the current ones.
void InstallSetupSeams() {
  UiSeams.Shell.ReadSystemSetup = [](TSystemSetupSettings& S) {
    std::memcpy(static_cast<void*>(&S.Run), &SystemSetup, sizeof S.Run);
    std::copy(std::begin(PanelSettings.DriveFlags), std::end(PanelSettings.DriveFlags), S.DriveFlags);
  };
  UiSeams.Shell.ReadSaverSetup = [](TSaverSetupRec& R) {
    R.Configured = {ScreenSaverList, 0};
    R.Time = ScreenSaverSetup.Time;
    R.Mouse = ScreenSaverSetup.Mouse;
  };
  UiSeams.Shell.SetSaverMinutes = [](uint8_t Minutes) { ScreenSaverSetup.Time = IntToStr(Minutes).view(); };
}

// A command that is not listed does nothing, and the event is not cleared here. Where EditRun is
// tested, the views are told only after a dialog that was not cancelled.
void RunSetupCommand(TEvent& Event) {
  const uint32_t c = Event.Message.Command;
  switch (c) {
    case 230:
    case 231:
    case 232:
    case 233:
    case 234:
      // Commands 230 to 234 stand for layouts 0 to 4, so 232 edits Layouts[2].
      ColumnLayoutMenu(PanelSettings.Layouts[c - 230]);
      break;
    case 3225:
      EditRun(76, "Miscellaneous", "ConfirmOptions", 2);
      break;
    case 3061:
      CommandLineSetupDialog();
      break;
    case 3251:
      // No dialog: this only marks the settings as changed, so that they are written at the next
      // save.
      ConfigChanged = 1;
      break;
    case 3253:
      ConfigNames();
      break;
    case 3252:
      if (EditRun(77, "Long File Names", "2ColChar", 1)) Offer(cmReread);
      break;
    case 3256:
      MiscOptions();
      break;
    case 10610:
      EditRun(71, "Startup Defaults", "Load", 4);
      break;
    case 3054:
      MouseOptions();
      break;
    case 10612:
      SaverSetup();
      break;
    case 3224:
      CountrySetupDialog();
      break;
    case 3045:
      if (EditRun(29, "Panel Defaults", "Sorting", 3)) Offer(cmClockReset);
      break;
    case 3246:
      FileManagerSetupDialog();
      break;
    case 3247:
      if (EditRun(31, "Miscellaneous", "InformationPanel", 1)) Offer(cmClockReset);
      break;
    case 3046:
      // Only the current window is offered the new defaults, and only when it is an editor window.
      if (EditRun(63, "Editor Defaults", "Options", 13)) ActivateCurrent(ShellServices.Editor.EditWindowType);
      break;
    case 3065:
      ViewerSetup();
      break;
    case 3074:
      if (EditRun(65, "Viewer Defaults", "DBFDefaults", 1)) ActivateViewer();
      break;
    case 3067:
      if (EditRun(66, "Disassembler", "SizeMode", 2)) ActivateViewer();
      break;
    case 3080:
      if (EditRun(134, "Panel Defaults", "NetworkDefaults", 2)) ActivateViewer();
      break;
    case 3087:
      AttrTagsSetup();
      break;
    case 3088:
      ArchiveSetupDialog();
      break;
    case 3058:
      EditRun(132, "Column Defaults", "N", kColumnLetterCount);
      break;
    case 10600:
      SystemSetupDialog();
      break;
    case 10611:
      InterfaceSetupDialog();
      break;
    default:
      break;
  }
}

}  // namespace qor

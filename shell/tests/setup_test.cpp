// The setup dialogs: each record is its run of settings; Cancel changes
// nothing; OK takes the settings and marks them for the next save; the
// column layouts, the viewer's fix-up, the bottom rows after the interface
// setup and the restart a changed temporary directory asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/progutil.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "core/ini.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "shell/host/startstate.h"
#include "shell/setup/setup.h"
#include "shell/setup/setuprecords.h"
#include "shell/tests/appkit.h"
#include "ui/controls/clusters.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/masklines.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/lists/listviewer.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

class SetupTest : public test::AppTest {
 protected:
  void Exec(uint32_t Command) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    App->ExecCommand(e);
  }
  // Everything a setup dialog may change, as bytes and texts.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> s = test::SettingTexts();
    s.emplace_back(reinterpret_cast<const char*>(&PanelSettings.Layouts), sizeof PanelSettings.Layouts);
    s.emplace_back(reinterpret_cast<const char*>(PanelSettings.DriveFlags), sizeof PanelSettings.DriveFlags);
    s.emplace_back(reinterpret_cast<const char*>(UpCaseTbl.data()), UpCaseTbl.size());
    s.emplace_back(reinterpret_cast<const char*>(UpCaseTable.data()), UpCaseTable.size());
    if (ScreenSaverList)
      for (int32_t i = 0; i < ScreenSaverList->Count; ++i) s.emplace_back(PStrView(static_cast<PString>(ScreenSaverList->At(i))));
    s.push_back(std::to_string(ConfigChanged));
    return s;
  }
};

TEST_F(SetupTest, EachRecordIsItsRunOfSettings) {
  struct TRun {
    const char* Section;
    const char* Key;
    int32_t Keys;
    std::size_t Extra, Size;
  };
  const TRun runs[] = {
      {"Miscellaneous", "ConfirmOptions", 2, 0, sizeof(TConfirmSetupRec)},
      {"Command Line", "Options", 6, 0, sizeof(TCommandLineSetup)},
      {"Configuration 1", "Dialogs", 36, 0, sizeof(TConfigNamesRec)},
      {"Long File Names", "2ColChar", 1, 0, sizeof(TLongNamesRec)},
      {"Miscellaneous", "MiscSetupSelected", 7, 0, sizeof(TMiscOptionsRec)},
      {"Startup Defaults", "Load", 4, 0, sizeof(TStartupDefaults)},
      {"Mouse Setup", "HorSence", 4, 0, sizeof(TMouseSetup)},
      {"Country Setup", "DateFmt", 10, TCaseTableEditor::kCells, sizeof(TCountrySetupRec)},
      {"Panel Defaults", "Sorting", 3, 0, sizeof(TPanelDefaultsRec)},
      {"File Manager Setup", "Options", 14, 0, sizeof(TFileManagerSetup)},
      {"Miscellaneous", "InformationPanel", 1, 0, sizeof(TInfoPanelRec)},
      {"Editor Defaults", "Options", 13, 0, sizeof(TEditorSetupRec)},
      {"Viewer Defaults", "Options", 4, 0, sizeof(TViewerSetupRec)},
      {"Viewer Defaults", "DBFDefaults", 1, 0, sizeof(TTableViewerRec)},
      {"Disassembler", "SizeMode", 2, 0, sizeof(TDisassemblerSetup)},
      {"Panel Defaults", "NetworkDefaults", 2, 0, sizeof(TNetworkSetupRec)},
      {"Archives", "Options", 5, sizeof(ParamSlot), sizeof(TArchiveSetupRec)},
      {"Column Defaults", "N", kColumnLetterCount, 0, sizeof(TColumnDefaults)},
      {"Interface Setup", "DriveInfo", 7, 12, sizeof(TInterfaceSetupRec)},
  };
  for (const TRun& r : runs) {
    const TSettingsRun run(r.Section, r.Key, r.Keys);
    EXPECT_EQ(run.Count(), r.Keys) << r.Section << " " << r.Key;
    EXPECT_EQ(run.Size() + r.Extra, r.Size) << r.Section << " " << r.Key;
  }
  // The bytes are the settings' own, and go back so.
  const TSettingsRun run("Miscellaneous", "MiscSetupSelected", 7);
  std::vector<uint8_t> rec = run.Record();
  TMiscOptionsRec misc;
  std::memcpy(&misc, rec.data(), sizeof misc);
  EXPECT_EQ(uint16_t{misc.KeyboardOptions}, uint16_t{MiscSetup.KeyboardOptions});
  EXPECT_EQ(uint16_t{misc.LogClases}, LogClases);
  misc.LogEnable = 1;
  misc.NameCompTime = "7";
  std::memcpy(rec.data(), &misc, sizeof misc);
  run.Take(rec);
  EXPECT_EQ(LogEnable, 1);
  EXPECT_EQ(MiscSetup.NameCompTime, "7");
  LogEnable = 0;
}

TEST_F(SetupTest, CancelLeavesTheSettingsAndTheChangedFlagAlone) {
  ScreenSaverList = new TPStrCollection(4, 4);
  ScreenSaverList->Insert(NewStr("*~M~atrix"));
  PanelSettings.Layouts[2][0].Title = "Temp";
  PanelSettings.Layouts[2][0].Letters = "NS";
  bool shown = false;
  Watch([&] { shown |= Framework.TopView != App; });
  for (uint32_t command : {230u, 231u, 232u, 233u, 234u, 3045u, 3046u, 3054u, 3058u, 3061u, 3065u, 3067u, 3074u,
                           3080u, 3087u, 3088u, 3224u, 3225u, 3246u, 3247u, 3252u, 3256u, 10600u, 10610u, 10611u,
                           10612u}) {
    const std::vector<std::string> before = Snapshot();
    shown = false;
    Key(30, os::PcKey::Esc);
    Exec(command);
    EXPECT_TRUE(shown) << command;
    EXPECT_EQ(Snapshot(), before) << command;
  }
}

TEST_F(SetupTest, OkTakesTheSettingsAndMarksThemForTheSave) {
  const uint16_t confirm = MiscSetup.ConfirmOptions;
  Key(30, os::PcKey::Space);  // the first box: erasing a file
  Key(50, os::PcKey::Enter);
  Exec(3225);
  EXPECT_EQ(uint16_t{MiscSetup.ConfirmOptions}, confirm ^ 0x01);
  EXPECT_EQ(ConfigChanged, 1);
  // Marking alone shows nothing.
  ConfigChanged = 0;
  const std::vector<std::string> before = test::SettingTexts();
  Exec(3251);
  EXPECT_EQ(ConfigChanged, 1);
  EXPECT_EQ(test::SettingTexts(), before);
  // The configuration's names are taken back whatever the answer.
  ConfigChanged = 0;
  Key(30, os::PcKey::Esc);
  Exec(3253);
  EXPECT_EQ(ConfigChanged, 1);
  EXPECT_EQ(test::SettingTexts(), before);
}

// ---------------------------------------------------------------- every setup dialog

// Every control of a dialog changed to another value it may hold: a check
// box's first box, a radio button's next item, a number one up (or down at
// its top), a text one letter longer (or its last letter changed). Lists,
// the case table and parameter texts stay.
void ChangeEveryControl(TGroup* D) {
  D->ForEach([](TView* V) {
    if (dynamic_cast<TListViewer*>(V) || dynamic_cast<TParamText*>(V) || dynamic_cast<TCaseTableEditor*>(V)) return;
    if (auto* radio = dynamic_cast<TRadioButtons*>(V)) {
      radio->Press(static_cast<int32_t>((radio->Value + 1) % std::max(radio->Strings.Count, 1)));
    } else if (auto* boxes = dynamic_cast<TCluster*>(V)) {
      boxes->Press(0);
    } else if (auto* number = dynamic_cast<TLongInputLine*>(V)) {
      int32_t n = 0;
      number->GetData(&n);
      n = n < number->Max ? n + 1 : n - 1;
      number->SetData(&n);
    } else if (auto* line = dynamic_cast<TInputLine*>(V)) {
      if (line->DataSize() != static_cast<uint32_t>(line->MaxLen) + 1) return;
      String text;
      line->GetData(&text);
      const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char C) { return C >= '0' && C <= '9'; });
      if (auto* range = dynamic_cast<TRangeValidator*>(line->Validator)) {
        const int32_t n = std::atoi(text.str().c_str());
        text = std::to_string(n < range->Max ? n + 1 : n - 1);
      } else if (digits) {
        // A number in a text: another number of at most its length.
        const int64_t n = std::atoll(text.str().c_str());
        const std::string up = std::to_string(n + 1);
        text = static_cast<int32_t>(up.size()) <= line->MaxLen ? up : std::to_string(n - 1);
      } else if (static_cast<int32_t>(text.size()) < line->MaxLen) {
        text += 'x';
      } else {
        text.back() = text.back() == 'x' ? 'y' : 'x';
      }
      line->SetData(&text);
    } else if (auto* bar = dynamic_cast<TValueScrollBar*>(V)) {
      bar->SetValue(bar->Value < bar->Max ? bar->Value + 1 : bar->Value - 1);
    }
  });
}

// What a dialog's controls hold (lists and parameter texts, which hold
// addresses, left out).
std::vector<uint8_t> ControlsData(TGroup* D) {
  std::vector<uint8_t> all;
  D->ForEach([&](TView* V) {
    if (dynamic_cast<TListViewer*>(V) || dynamic_cast<TParamText*>(V)) return;
    std::vector<uint8_t> b(V->DataSize());
    if (b.empty()) return;
    V->GetData(b.data());
    all.insert(all.end(), b.begin(), b.end());
  });
  return all;
}

// The settings two snapshots differ in, by their keys.
std::string SettingsDiff(const std::vector<std::string>& A, const std::vector<std::string>& B) {
  std::vector<std::string> keys;
  IniKeyTable([&](std::string_view S, std::string_view K, TKeyType, const TConfigVar&) {
    keys.push_back(std::string(S) + "/" + std::string(K));
  });
  std::string out;
  for (std::size_t i = 0; i < std::max(A.size(), B.size()); ++i) {
    const std::string a = i < A.size() ? A[i] : "-", b = i < B.size() ? B[i] : "-";
    if (a != b) out += (i < keys.size() ? keys[i] : "#" + std::to_string(i)) + ": " + a + " -> " + b + "\n";
  }
  return out;
}

class EverySetupDialog : public SetupTest, public testing::WithParamInterface<uint32_t> {
 protected:
  enum class TStep { kLook, kChange };
  // Runs the command; its dialog (after the layout menu's first item) is
  // looked at, or changed everywhere, then ended with End. What its
  // controls held then.
  std::vector<uint8_t> Show(TStep Step, uint32_t End) {
    std::vector<uint8_t> seen;
    bool acted = false, chosen = false;
    int idle = 0;
    auto* watch = new test::IdleWatch([&] {
      TView* top = Framework.TopView;
      if (auto* menu = dynamic_cast<TMenuView*>(top)) {
        // The column layouts' menu: its first layout, then away.
        TEvent k;
        k.What = evKeyDown;
        k.Key.KeyCode = chosen ? os::kbEsc : os::kbEnter;
        chosen = true;
        menu->PutEvent(k);
        return;
      }
      auto* d = dynamic_cast<TDialog*>(top);
      if (!d) return;
      if (acted) {
        // A dialog that does not take its end is a failure, not a hang.
        if (++idle > 500) {
          ADD_FAILURE() << "the dialog did not end";
          d->EndModal(cmCancel);
        }
        return;
      }
      acted = true;
      if (Step == TStep::kChange) ChangeEveryControl(d);
      seen = ControlsData(d);
      TEvent e;
      e.What = evCommand;
      e.Message.Command = End;
      d->PutEvent(e);
    });
    App->Insert(watch);
    Exec(GetParam());
    // A restart the change asks for is not carried out here.
    RestartRequested = 0;
    App->EndState = 0;
    App->Delete(watch);
    FreeObject(watch);
    EXPECT_TRUE(acted) << "no dialog";
    return seen;
  }
};

TEST_P(EverySetupDialog, KeepsWhatTheUserSetThroughOkReopeningAndARestartAndCancelKeepsIt) {
  const uint32_t command = GetParam();
  // The column layouts' editor cleans what is typed (the letters upper
  // case, the widths of new columns their defaults): what it shows again
  // is the cleaned form of the change.
  const bool cleans = command >= 230 && command <= 234;
  if (cleans) {
    for (auto& kind : PanelSettings.Layouts) {
      for (TColumnLayout& l : kind) {
        l = TColumnLayout();
        l.Title = "Layout";
        l.Letters = "NS";
        l.Widths[0] = 13, l.Widths[1] = 10;
        l.Positions[1] = 1;
      }
    }
  }
  // OK on the dialog as it comes writes exactly what it read.
  const std::vector<std::string> start = Snapshot();
  const std::vector<uint8_t> first = Show(TStep::kLook, cmOK);
  std::vector<std::string> now = Snapshot();
  now.back() = start.back();  // the changed flag
  // The country's record of the case table may become the table in
  // effect (UpCaseTable stays as it was, which is what counts).
  const std::size_t record = test::SettingTexts().size() + 2;
  if (command == 3224) now[record] = start[record];
  EXPECT_EQ(SettingsDiff(start, now), "") << command;
  // Every control changed and OK: the dialog shows the new values again.
  const std::vector<uint8_t> changed = Show(TStep::kChange, cmOK);
  EXPECT_EQ(ConfigChanged, 1) << command;
  const std::vector<uint8_t> set = Show(TStep::kLook, cmCancel);
  EXPECT_NE(set, first) << command;
  if (!cleans) {
    EXPECT_EQ(set, changed) << command;
  }
  // ... and after a restart, from qor.ini (where a column layout keeps its
  // title, letters and widths).
  const TPanelSettings saved = PanelSettings;
  ASSERT_TRUE(SaveConfiguration());
  IniClose();
  test::SetSettingTexts(std::vector<std::string>(start.begin(), start.end() - 1));
  PanelSettings = TPanelSettings();
  ReadConfig();
  if (!cleans) {
    EXPECT_EQ(Show(TStep::kLook, cmCancel), set) << command;
  } else {
    for (int k = 0; k < kPanelKinds; ++k) {
      for (int i = 0; i < kLayoutsPerKind; ++i) {
        const TColumnLayout &a = saved.Layouts[k][i], &b = PanelSettings.Layouts[k][i];
        EXPECT_EQ(a.Title, b.Title) << k << " " << i;
        EXPECT_EQ(a.Letters, b.Letters) << k << " " << i;
        EXPECT_EQ(std::memcmp(a.Widths, b.Widths, sizeof a.Widths), 0) << k << " " << i;
      }
    }
  }
  // Cancel keeps the settings as they are (the configuration's names,
  // which are taken back whatever the answer, aside).
  if (command == 3253) return;
  const std::vector<std::string> kept = Snapshot();
  Show(TStep::kChange, cmCancel);
  EXPECT_EQ(SettingsDiff(kept, Snapshot()), "") << command;
}

INSTANTIATE_TEST_SUITE_P(SetupTest, EverySetupDialog,
                         testing::Values(230u, 231u, 232u, 233u, 234u, 3045u, 3046u, 3054u, 3058u, 3061u, 3065u,
                                         3067u, 3074u, 3080u, 3087u, 3088u, 3224u, 3225u, 3246u, 3247u, 3252u, 3253u,
                                         3256u, 10600u, 10610u, 10611u, 10612u),
                         [](const testing::TestParamInfo<uint32_t>& I) { return "Command" + std::to_string(I.param); });

// ---------------------------------------------------------------- column layouts

struct TLayoutCase {
  const char* Title;
  const char* Letters;
  const char* Widths;
  const char* WantTitle;
  const char* WantLetters;
  std::vector<uint8_t> WantWidths;
};

TColumnLayoutRec& Typed() {
  static TColumnLayoutRec rec;
  return rec;
}

TEST_F(SetupTest, TheLayoutEditorCleansWhatWasTyped) {
  const TLayoutCase cases[] = {
      {"a|b", "nsx?", "", "a b", "NSX", {13, 10, 20}},
      {"", "ni", "20 99", "", "NI", {20, 9}},
      {"", "?", "", "", "N", {13}},
      {"", "eq", "300,,", "", "EQ", {255, 8}},
      {"wide", "dt", "7x0", "wide", "DT", {7, 6}},
  };
  for (const TLayoutCase& c : cases) {
    TColumnLayout layout;
    layout.Letters = "SDT";
    layout.Widths[2] = 77;
    Typed() = TColumnLayoutRec();
    Typed().Title = c.Title;
    Typed().Letters = c.Letters;
    Typed().Widths = c.Widths;
    SetDialogSetupHook([](TView* D) { D->SetData(&Typed()); });
    Key(30, os::PcKey::Enter);
    ASSERT_TRUE(EditColumnLayout(layout)) << c.Letters;
    EXPECT_EQ(layout.Title, c.WantTitle) << c.Letters;
    EXPECT_EQ(layout.Letters, c.WantLetters) << c.Letters;
    std::vector<uint8_t> widths(layout.Widths, layout.Widths + c.WantWidths.size());
    EXPECT_EQ(widths, c.WantWidths) << c.Letters;
    EXPECT_TRUE(std::all_of(layout.Widths + c.WantWidths.size(), std::end(layout.Widths), [](uint8_t W) { return W == 0; }))
        << c.Letters;
  }
  // The flag fields and the value, and the letters' places.
  TColumnLayout layout;
  Typed() = TColumnLayoutRec();
  Typed().Letters = "xn";
  Typed().Flags1Low = 5, Typed().Flags1Mid = 3, Typed().Flags1High = 2, Typed().Flags2 = 9, Typed().Value = 0x1234;
  SetDialogSetupHook([](TView* D) { D->SetData(&Typed()); });
  Key(30, os::PcKey::Enter);
  ASSERT_TRUE(EditColumnLayout(layout));
  EXPECT_EQ(layout.Flags1, 5 | 3 << 3 | 2 << 6);
  EXPECT_EQ(layout.Flags2, 9);
  EXPECT_EQ(uint32_t{layout.Value}, 0x1234u);
  EXPECT_EQ(layout.Positions[0], 1);   // N
  EXPECT_EQ(layout.Positions[12], 0);  // X
  // Cancel changes nothing.
  const TColumnLayout before = layout;
  Key(30, os::PcKey::Esc);
  EXPECT_FALSE(EditColumnLayout(layout));
  EXPECT_EQ(std::memcmp(&before, &layout, sizeof layout), 0);
}

TEST_F(SetupTest, TheViewerSettingsAreMadeConsistent) {
  struct TCase {
    uint32_t Options;
    const char* BufSize;
    uint32_t WantOptions;
    const char* WantBufSize;
    bool Changed;
  };
  const TCase cases[] = {
      {0x4639C, "1000", 0x4639C, "$8000", true},
      {0x4639C, "$7FFF", 0x4639C, "$8000", true},
      {0x4639C, "$10000", 0x4639C, "$10000", false},
      {0x4000, "$10000", 0, "$10000", true},
      {0x6000, "junk", 0x6000, "junk", false},
  };
  for (const TCase& c : cases) {
    ViewerDefaults.Options = c.Options;
    ViewerDefaults.BufSize = c.BufSize;
    ConfigChanged = 0;
    FixViewerSettings();
    EXPECT_EQ(uint32_t{ViewerDefaults.Options}, c.WantOptions) << c.BufSize;
    EXPECT_EQ(ViewerDefaults.BufSize, c.WantBufSize) << c.BufSize;
    EXPECT_EQ(ConfigChanged, c.Changed ? 1 : 0) << c.BufSize;
  }
}

TEST_F(SetupTest, TheInterfaceSetupPlacesTheBottomRowsByTheirKind) {
  struct TCase {
    bool ShareRow, TitleBelow;
    int32_t StatusRow, TitleRow, DeskBottom;
  };
  // 25 rows: kinds 0 to 3; kind 3 moves nothing.
  const TCase cases[] = {
      {false, false, 23, 24, 23},
      {true, false, 25, 24, 24},
      {false, true, 24, 25, 24},
      {true, true, -1, -1, 25},
  };
  for (const TCase& c : cases) {
    InterfaceSetup.Options = (InterfaceSetup.Options & ~0x03u) | (c.ShareRow ? 0x02 : 0);
    InterfaceSetup.AdvOptions = (InterfaceSetup.AdvOptions & ~0x80u) | (c.TitleBelow ? 0x80 : 0);
    const int32_t statusBefore = Framework.StatusLine->Origin.Y, titleBefore = AppState.TitleLine->Origin.Y;
    Key(30, os::PcKey::Enter);
    Exec(10611);
    EXPECT_EQ(Framework.StatusLine->Origin.Y, c.StatusRow < 0 ? statusBefore : c.StatusRow) << c.ShareRow << c.TitleBelow;
    EXPECT_EQ(AppState.TitleLine->Origin.Y, c.TitleRow < 0 ? titleBefore : c.TitleRow) << c.ShareRow << c.TitleBelow;
    const TRect desk = Framework.Desktop->GetBounds();
    EXPECT_EQ(desk.A.Y, 1);
    EXPECT_EQ(desk.B.Y, c.DeskBottom) << c.ShareRow << c.TitleBelow;
    EXPECT_EQ(ConfigChanged, 1);
  }
}

TEST_F(SetupTest, AnotherTemporaryDirectoryRestartsTheProgram) {
  // The dialog shows the settings with another directory typed in.
  UiSeams.Shell.ReadSystemSetup = [](TSystemSetupSettings& S) {
    std::memcpy(static_cast<void*>(&S.Run), &SystemSetup, sizeof S.Run);
    S.Run.TempDir = "H:\\other";
    S.DriveFlags[2] = 0x10;
  };
  Key(30, os::PcKey::Enter);
  Exec(10600);
  EXPECT_EQ(SystemSetup.TempDir, "H:\\other");
  EXPECT_EQ(PanelSettings.DriveFlags[2], 0x10);
  EXPECT_EQ(ConfigChanged, 1);
  EXPECT_EQ(RestartRequested, 1);
  // The same directory again: no restart.
  RestartRequested = 0;
  Key(30, os::PcKey::Enter);
  Exec(10600);
  EXPECT_EQ(RestartRequested, 0);
}

}  // namespace
}  // namespace qor

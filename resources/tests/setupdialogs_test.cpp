// Dialogs of the masked lines and of the setup dialogs compiled from
// layouts and read back from the dialogs file: the masked and number lines
// with their label and spin button fill their record in a modal run;
// System Setup follows the drive list with its flag boxes and keeps every
// change in its own settings; Screen Savers lists the built-in savers and
// the saver files, adds, removes and tests; the case table editor edits,
// copies and pastes its table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/progfiles.h"
#include "core/real80.h"
#include "core/registry.h"
#include "core/streams.h"
#include "resources/compiler.h"
#include "resources/tests/compiledkit.h"
#include "testkit/testkit.h"
#include "ui/controls/inputline.h"
#include "ui/controls/kbdbutton.h"
#include "ui/controls/labels.h"
#include "ui/controls/masklines.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/resources/resources.h"
#include "ui/screen/seams.h"
#include "ui/tests/deskkit.h"
#include "ui/views/application.h"
#include "ui/windows/frames.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;

#pragma pack(push, 1)
// The record of masks.layout, one field for each line that holds data, in the layout's order; the
// label, the spin button and the push button have none.
struct TMasksRec {
  ShortStr<10> Date;
  int32_t Long = 0;
  int32_t Spin = 0;
  int32_t Hex = 0;
  TReal80 Real;
  uint16_t Word = 0;
  uint8_t Byte = 0;
};
#pragma pack(pop)
// 11 + 4 + 4 + 4 + 10 + 2 + 1 = 36; the extended real takes 10 bytes and only packing keeps it so.
static_assert(sizeof(TMasksRec) == 36);

// The record sizes known to the compiler here. TCaseRec has no struct: it is the bare table of the
// case editor, one byte for each cell.
const res::TRecordType kRecords[] = {{"TMasksRec", sizeof(TMasksRec)},
                                     {"TSystemSetupData", sizeof(TSystemSetupData)},
                                     {"TSaverSetupRec", sizeof(TSaverSetupRec)},
                                     {"TCaseRec", TCaseTableEditor::kCells}};

// Both languages share these strings, as the tests here look at the controls and not at
// translations.
const std::string kStrings = "t\tTitle\nd\t~D~ate\nok\tOK\ncancel\tCancel\na\t~A~\nb\t~B~\nc\t~C~\n";

const std::map<std::string, std::string> kTree = {
    {"texts/english.txt", "1\tOne\n"},
    {"texts/russian.txt", "1\tОдин\n"},
    {"hints/english.txt", ""},
    {"hints/russian.txt", ""},
    {"dialogs/english.strings", kStrings},
    {"dialogs/russian.strings", kStrings},
    {"dialogs/masks.layout",
     "dialog 30 TDialog\n  bounds 0 0 60 16\n  title t\nrecord TMasksRec\n"
     "control TMaskInputLine\n  bounds 10 2 22 3\n  maxlen 10\n  mask 99.99.9999\n  padchar _\n  link 2\n"
     "control TLabel\n  bounds 2 2 9 3\n  text d\n  link 1\n"
     "control TLongInputLine\n  bounds 10 4 16 5\n  maxlen 4\n  mask \\x23###\n  range 1 100\n"
     "control TSpinInputLine\n  bounds 10 6 14 7\n  maxlen 3\n  mask 999\n  spin 5\n"
     "control TSpinButton\n  bounds 14 6 15 8\n  range 0 20\n  step 5\n  link 4\n"
     "control THexInputLine\n  bounds 10 8 16 9\n  maxlen 4\n  mask &&&&\n"
     "control TRealInputLine\n  bounds 10 10 20 11\n  maxlen 8\n  mask \\x23#######\n  decimals 2\n  range -1 99.5\n"
     "control TWordInputLine\n  bounds 30 2 37 3\n  maxlen 5\n  mask 99999\n"
     "control TByteInputLine\n  bounds 30 4 35 5\n  maxlen 3\n  mask 999\n  maskoptions 0x11\n"
     "control TButton\n  bounds 30 12 40 14\n  title ok\n  command 10\n  flags 1\n"},
    {"dialogs/button.layout", "dialog 33 TKeyboardButton\n  bounds 0 24 1 25\n"},
    {"dialogs/system.layout",
     "dialog 31 TSystemSetupDialog\n  bounds 0 0 70 20\n  title t\nrecord TSystemSetupData\n"
     "control TWordInputLine\n  bounds 2 2 9 3\n  maxlen 5\n  mask 99999\n"
     "control TWordInputLine\n  bounds 2 3 9 4\n  maxlen 5\n  mask 99999\n"
     "control TInputLine\n  bounds 2 4 9 5\n  maxlen 5\n"
     "control TInputLine\n  bounds 2 5 9 6\n  maxlen 5\n"
     "control TInputLine\n  bounds 2 6 14 7\n  maxlen 10\n"
     "control TInputLine\n  bounds 2 7 14 8\n  maxlen 10\n"
     "control TInputLine\n  bounds 2 8 40 9\n  maxlen 255\n"
     "control TScrollBar\n  bounds 20 10 21 15\n"
     "control TListBox\n  bounds 2 10 20 15\n  scrollbar 8\n"
     "control TDriveFlagsBoxes\n  bounds 30 10 45 13\n  items a b c\n"
     "control TButton\n  bounds 50 16 60 18\n  title ok\n  command 10\n  flags 1\n"
     "control TButton\n  bounds 30 16 40 18\n  title cancel\n  command 11\n"},
    {"dialogs/savers.layout",
     "dialog 32 TSaverSetupDialog\n  bounds 0 0 70 20\n  title t\nrecord TSaverSetupRec\n"
     "control TScrollBar\n  bounds 22 2 23 10\n"
     "control TSaverListBox\n  bounds 2 2 22 10\n  scrollbar 1\n"
     "control TScrollBar\n  bounds 48 2 49 10\n"
     "control TSaverNamesBox\n  bounds 28 2 48 10\n  scrollbar 3\n"
     "control TInputLine\n  bounds 2 12 6 13\n  maxlen 3\n"
     "control TCheckBoxes\n  bounds 10 12 20 13\n  items a\n"
     "control TButton\n  bounds 2 16 12 18\n  title a\n  command 12\n  flags 4\n"
     "control TButton\n  bounds 14 16 24 18\n  title b\n  command 13\n  flags 4\n"
     "control TButton\n  bounds 26 16 36 18\n  title c\n  command 16\n"
     "control TButton\n  bounds 50 16 60 18\n  title ok\n  command 10\n  flags 1\n"},
    {"dialogs/case.layout",
     "dialog 34 TDialog\n  bounds 0 0 50 8\n  title t\nrecord TCaseRec\n"
     "control TCaseTableEditor\n  bounds 2 2 42 4\n"
     "control TButton\n  bounds 20 5 30 7\n  title ok\n  command 10\n  flags 1\n"},
};

// What the seams hand the dialogs, and what reaches them.
struct TSeamLog {
  // The program's settings as the dialog is given them. Tests look here afterwards to see that the
  // dialog has changed only its own copy.
  TSystemSetupSettings System;
  // Null unless a test makes a list; the fixture's TearDown frees it, not the dialog.
  TPStrCollection* Savers = nullptr;
  // One entry for each saver run: its name, a bar and four digits for the flags in the order of
  // the seam's parameters.
  std::vector<std::string> SaverRuns;
  std::vector<int> Minutes;
};
// One log for the process, reached through a function because the lambdas set as seams capture
// nothing and could not reach a member of the fixture.
TSeamLog& Log() {
  static TSeamLog log;
  return log;
}

// Replaces the calls by which the setup dialogs read and change the program's settings with ones
// that use the log, then compiles the layouts and gives the dialogs an empty home directory.
class SetupDialogs : public test::CompiledTree {
 protected:
  void SetUp() override {
    CompiledTree::SetUp();
    // The log outlives each test, so entries of the one before are dropped here.
    Log() = TSeamLog();
    UiSeams.Shell.ReadSystemSetup = [](TSystemSetupSettings& S) { S = Log().System; };
    UiSeams.Shell.ReadSaverSetup = [](TSaverSetupRec& R) {
      // Passes on the pointer and not a copy of the list; the savers test checks that the dialog
      // makes its own copy before it adds or removes.
      R.Configured.List = Log().Savers;
      R.Time = "6";
      R.Mouse = 1;
    };
    UiSeams.Shell.RunScreenSaver = [](TCollection* List, int32_t Index, bool OfferSetup, bool HotCorner, bool Forced,
                                      bool DefaultSaver) {
      // The digits are OfferSetup, HotCorner, Forced and DefaultSaver, so "|0010" is a forced run
      // with the other three off.
      Log().SaverRuns.push_back(std::string(PStrView(static_cast<PString>(List->At(Index)))) + "|" +
                                std::to_string(OfferSetup) + std::to_string(HotCorner) + std::to_string(Forced) +
                                std::to_string(DefaultSaver));
    };
    UiSeams.Shell.SetSaverMinutes = [](uint8_t M) { Log().Minutes.push_back(M); };
    Compile(kTree, kRecords);
    // Two forms of one directory: Home is the host's path, for making files, and HomeDir the
    // program's path, which ends in a backslash because file names are appended to it.
    Home = test::MakeTempDir("home");
    HomeDir = res::ProgramPathOf(Home) + "\\";
  }
  // The list is freed and the global HomeDir emptied before the base takes down what its SetUp
  // made.
  void TearDown() override {
    FreeAndClear(Log().Savers);
    HomeDir = "";
    CompiledTree::TearDown();
  }
  // The controls in the layout's order.
  static std::vector<TView*> Controls(TGroup* G) {
    std::vector<TView*> v;
    // From Last, the first control of the layout, backwards to First. The frame and views not
    // stored are left out, so v[i] is control i + 1 of the layout.
    for (TView* p = G->Last; p; p = p == G->First() ? nullptr : p->Prev())
      if (!(p->Options & ofNotStored) && !dynamic_cast<TFrame*>(p)) v.push_back(p);
    return v;
  }
  // Gives the view a key directly, past the queue and the focus. A view that uses a key clears the
  // event, so true means handled and false means that the key was left for others.
  static bool Key(TView* V, uint32_t Code) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    V->HandleEvent(e);
    return e.What == evNothing;
  }
  // Queues the keys ahead of time for a modal run, which reads them as its clock passes their
  // times, 10 apart from now on.
  void Script(std::initializer_list<PcKey> Keys) {
    int64_t at = Con.Now();
    for (PcKey k : Keys) Con.Key(at += 10, k);
  }

  std::string Home;
};

// Checks the links and limits taken from the layout, then types into the first three lines and
// leaves the others alone, so the run shows both fresh input and values that must survive the way
// through their masks.
TEST_F(SetupDialogs, MaskedAndNumberLinesFillTheirRecordInAModalRun) {
  auto* d = dynamic_cast<TDialog*>(Dialog(30));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->DataSize(), sizeof(TMasksRec));
  const std::vector<TView*> v = Controls(d);
  auto* date = dynamic_cast<TMaskInputLine*>(v[0]);
  auto* spinLine = dynamic_cast<TSpinInputLine*>(v[3]);
  auto* spin = dynamic_cast<TSpinButton*>(v[4]);
  auto* real = dynamic_cast<TRealInputLine*>(v[6]);
  ASSERT_TRUE(date && spinLine && spin && real);
  // The label stands after the line in the layout, so this link could only be set once both
  // controls existed.
  EXPECT_EQ(date->Link, v[1]);
  EXPECT_EQ(date->PadChar, '_');
  EXPECT_EQ(spinLine->Spin, spin);
  EXPECT_EQ(spin->Link, spinLine);
  EXPECT_EQ(spin->Max, 20);
  EXPECT_EQ(spin->ArStep, 5);
  EXPECT_EQ(real->Max, 99.5);
  EXPECT_EQ(dynamic_cast<TLongInputLine*>(v[2])->Max, 100);
  // Both flags come from the "maskoptions 0x11" of the byte line.
  EXPECT_TRUE(v[8]->Options & ofMasked);  // a password line
  EXPECT_TRUE(v[8]->Options & ofValidate);

  TMasksRec rec;
  rec.Long = 5;
  rec.Spin = 5;
  rec.Hex = 255;
  // 1.25 is exact in binary and fits the line's two decimals, so it can be compared for equality
  // after the way to text and back.
  rec.Real = DoubleToReal80(1.25);
  // The largest value of the field, with all five places of the mask in use.
  rec.Word = 65535;
  rec.Byte = 7;
  // The date typed, Tab to the number (all selected), 42 over it, Tab to
  // the spin line, 7; Enter presses OK.
  Script({PcKey::D0, PcKey::D1, PcKey::D0, PcKey::D2, PcKey::Tab, PcKey::D4, PcKey::D2, PcKey::Tab, PcKey::D7,
          PcKey::Enter});
  EXPECT_EQ(ExecDialogOn(Desk, d, &rec, nullptr), cmOK);
  EXPECT_TRUE(Con.ScriptDone());
  // Copies again, because the fields of a packed record cannot be bound to the references the
  // macros take.
  const int32_t longValue = rec.Long, spinValue = rec.Spin, hexValue = rec.Hex;
  const uint16_t wordValue = rec.Word;
  // Four digits were typed: the mask supplies both dots, and the places not reached hold the pad
  // character of the layout.
  EXPECT_EQ(rec.Date, "01.02.____");
  // Tab selected the old 5, so 42 replaced it; otherwise the digits would have joined it.
  EXPECT_EQ(longValue, 42);
  EXPECT_EQ(spinValue, 7);
  EXPECT_EQ(hexValue, 255);
  EXPECT_EQ(Real80ToDouble(rec.Real), 1.25);
  EXPECT_EQ(wordValue, 65535);
  EXPECT_EQ(rec.Byte, 7);

  // This entry of the dialogs file is a single view and not a dialog. It is not run, so the test
  // owns it.
  Owned<TBaseObject> button(Dialog(33));
  auto* b = dynamic_cast<TKeyboardButton*>(button.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->TimerInterval, TKeyboardButton::kInterval);
}

// Follows the flag boxes as the focus moves from drive to drive and checks each change in the
// dialog's Settings, with the program's settings compared at the end.
TEST_F(SetupDialogs, SystemSetupShowsTheFocusedDrivesFlagsAndKeepsChangesInItsSettings) {
  Log().System.Run.Options = 0x4F;
  Log().System.Run.TempDir = "C:\\TMP";
  // The index is the drive's letter counted from A, so 2 is C and 3 is D; each bit is one of the
  // three boxes.
  Log().System.DriveFlags[2] = 0x05;
  Log().System.DriveFlags[3] = 0x02;
  Owned<TBaseObject> o(Dialog(31));
  auto* d = dynamic_cast<TSystemSetupDialog*>(o.get());
  ASSERT_NE(d, nullptr);
  // The dialog fetches its record itself through the seam while loading, which is why these tests
  // need not pass one in.
  ASSERT_TRUE(d->HoldsRecord());
  const std::vector<TView*> v = Controls(d);
  auto* list = dynamic_cast<TListBox*>(v[8]);
  auto* flags = dynamic_cast<TDriveFlagsBoxes*>(v[9]);
  ASSERT_TRUE(list && flags);
  // Awake: drive C focused, its flags shown, the run in the controls.
  EXPECT_EQ(list->List->Count, 26);
  // Item 25 is the last of the 26 drives.
  EXPECT_EQ(list->GetText(25, 10).str(), "Z:");
  EXPECT_EQ(list->Focused, 2);
  EXPECT_EQ(flags->Value, 0x05u);
  EXPECT_EQ(dynamic_cast<TInputLine*>(v[6])->Data.str(), "C:\\TMP");
  // The list moves to D: D's flags; a toggle is D's alone, in Settings.
  list->FocusItem(3);
  EXPECT_EQ(flags->Value, 0x02u);
  // Box 2 is bit 2, so D goes from 0x02 to 0x06.
  flags->Press(2);
  EXPECT_EQ(d->Settings.DriveFlags[3], 0x06);
  EXPECT_EQ(d->Settings.DriveFlags[2], 0x05);
  // Space in the drive list toggles the first box of the focused drive.
  list->Select();
  // Sent to the dialog and not to the boxes: with the list selected, Space has to reach bit 0 of
  // the focused drive, 0x06 to 0x07.
  Key(d, os::kbSpace);
  EXPECT_EQ(d->Settings.DriveFlags[3], 0x07);
  list->FocusItem(2);
  // Back on C, the boxes show its old value, so the toggles made on D did not spill over.
  EXPECT_EQ(flags->Value, 0x05u);
  // The run follows the controls; the program's settings stay as given.
  auto* temp = dynamic_cast<TInputLine*>(v[6]);
  temp->Data = "D:\\T";
  // A null record is enough here: the call brings the controls' contents into the dialog's own
  // Settings.Run.
  d->GetData(nullptr);
  EXPECT_EQ(d->Settings.Run.TempDir, "D:\\T");
  EXPECT_EQ(d->Settings.Run.Options, 0x4F);
  EXPECT_EQ(Log().System.Run.TempDir, "C:\\TMP");
  EXPECT_EQ(Log().System.DriveFlags[3], 0x02);
}

// Makes a change inside a real modal run and leaves with Esc; the log must still hold the old
// flag.
TEST_F(SetupDialogs, CancellingSystemSetupChangesNothingOfTheProgram) {
  Log().System.DriveFlags[2] = 0x01;
  // A plain pointer, since the run below disposes of the dialog.
  auto* d = dynamic_cast<TSystemSetupDialog*>(Dialog(31));
  ASSERT_NE(d, nullptr);
  // Tab to the flag boxes (past the lines and the list), Space, Esc.
  Script({PcKey::Tab, PcKey::Tab, PcKey::Tab, PcKey::Tab, PcKey::Tab, PcKey::Tab, PcKey::Tab, PcKey::Tab,
          PcKey::Space, PcKey::Esc});
  // No record is passed, as the dialog has read its own.
  EXPECT_EQ(ExecDialogOn(Desk, d, nullptr, nullptr), cmCancel);
  EXPECT_TRUE(Con.ScriptDone());
  // Space took bit 0 of drive C away in the dialog, 0x01 to 0, so a change written through would
  // show here.
  EXPECT_EQ(Log().System.DriveFlags[2], 0x01);
}

// Works the two lists by messages, as the buttons and the lists themselves send them, and ends
// with a test run of a saver.
TEST_F(SetupDialogs, ScreenSaversListsTheSaversAddsRemovesAndTests) {
  // Stands for the program's own list of configured savers; TearDown frees it.
  Log().Savers = new TPStrCollection(5, 5);
  Log().Savers->Insert(NewStr("* ~C~lock"));
  Owned<TBaseObject> o(Dialog(32));
  auto* d = dynamic_cast<TSaverSetupDialog*>(o.get());
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->HoldsRecord());
  const std::vector<TView*> v = Controls(d);
  auto* configured = dynamic_cast<TSaverListBox*>(v[1]);
  auto* available = dynamic_cast<TSaverNamesBox*>(v[3]);
  ASSERT_TRUE(configured && available);
  // No saver files: exactly the 14 built-in ones, shown without "~".
  ASSERT_EQ(available->List->Count, 14);
  const char* shown[] = {"* Star flight", "* Flash-light", "* Clock",        "* Roundworm",   "* Worm",
                         "* Blackness",   "* Snow",        "* 2nd Sky",      "* Other Worm",  "* Matrix",
                         "* Radar",       "* Snake Invaders", "* Text Display", "* Monitor off"};
  for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(available->GetText(i, 40).str(), shown[i]);
  // The stored text keeps its "~" marks, and only GetText drops them for display. The configured
  // list and the saver runs use the marked form too.
  EXPECT_EQ(PStrView(static_cast<PString>(available->List->At(2))), "* ~C~lock");
  ASSERT_EQ(configured->List->Count, 1);
  // Were it the same list, adding and removing would change the program's savers before the dialog
  // is confirmed.
  EXPECT_NE(configured->List, Log().Savers);  // a copy

  // Adding the saver already there does nothing; another one goes in.
  available->FocusItem(2);
  // Adds the saver focused in the available list. Item 2 has the same text as the one configured,
  // so the list stays at one.
  Message(d, evBroadcast, cmAddSaver, nullptr);
  EXPECT_EQ(configured->List->Count, 1);
  available->FocusItem(4);
  Message(d, evBroadcast, cmListItemSelected, available);  // chosen in the other list: added
  ASSERT_EQ(configured->List->Count, 2);
  EXPECT_EQ(configured->GetText(1, 40).str(), "* Worm");
  // The program's list still holds its single saver after the addition.
  EXPECT_EQ(Log().Savers->Count, 1);
  // Removing the last item focuses the new last one.
  configured->FocusItem(1);
  Message(d, evBroadcast, cmRemoveSaver, nullptr);
  EXPECT_EQ(configured->List->Count, 1);
  // The focus was on 1, which no longer exists; it must move back to an item that does.
  EXPECT_EQ(configured->Focused, 0);
  Message(d, evBroadcast, cmListItemSelected, configured);  // chosen in this list: removed
  EXPECT_EQ(configured->List->Count, 0);
  // With an empty list there is no focused item to take, and the message has to pass without
  // effect.
  Message(d, evBroadcast, cmRemoveSaver, nullptr);  // nothing left to remove

  // The test button runs the available saver focused, forced.
  available->FocusItem(9);
  // Sent as a command, whereas adding and removing above are broadcasts.
  Message(d, evCommand, cmTestSaver, nullptr);
  // Item 9 in its marked form, with Forced as the single flag set.
  EXPECT_EQ(Log().SaverRuns, (std::vector<std::string>{"* ~M~atrix|0010"}));
}

// Looks first at the list made from the files and at the minutes set as the dialog ends, then
// cancels a second dialog, which must set nothing.
TEST_F(SetupDialogs, ScreenSaversFindTheSaverFilesAndSetTheMinutesUnlessCancelled) {
  mkdir((Home + "/ssavers").c_str(), 0755);
  test::WriteHostFile(Home + "/ssavers/aurora.ss", "");
  test::WriteHostFile(Home + "/ssavers/bubbles.ss", "");
  // Has another extension and must not be listed: 14 built-in savers and the two .ss files make
  // 16.
  test::WriteHostFile(Home + "/ssavers/notes.txt", "");
  {
    // The inner block ends this dialog's life before the log is read, because the minutes are set
    // as the dialog goes.
    Owned<TBaseObject> o(Dialog(32));
    auto* d = dynamic_cast<TSaverSetupDialog*>(o.get());
    ASSERT_NE(d, nullptr);
    auto* available = dynamic_cast<TSaverNamesBox*>(Controls(d)[3]);
    ASSERT_EQ(available->List->Count, 16);
    // The files follow the built-in savers, so they start at index 14.
    EXPECT_EQ(available->GetText(14, 40).str(), "aurora.ss");
    EXPECT_EQ(available->GetText(15, 40).str(), "bubbles.ss");
    dynamic_cast<TInputLine*>(Controls(d)[4])->Data = "300";
  }
  // The minutes travel as one byte: 300 is held at 255 and not cut to its low byte, which would
  // give 44.
  EXPECT_EQ(Log().Minutes, (std::vector<int>{255}));
  auto* d = dynamic_cast<TSaverSetupDialog*>(Dialog(32));
  ASSERT_NE(d, nullptr);
  Script({PcKey::Esc});
  EXPECT_EQ(ExecDialogOn(Desk, d, nullptr, nullptr), cmCancel);
  // Still the single entry of the first dialog, so the cancelled one did not set the minutes.
  EXPECT_EQ(Log().Minutes.size(), 1u);
}

// Edits by keys sent straight to the editor and reads the result from its table, from the screen
// and from the clipboard.
TEST_F(SetupDialogs, TheCaseTableEditorEditsCopiesAndPastesItsTable) {
  Owned<TBaseObject> o(Dialog(34));
  auto* d = dynamic_cast<TDialog*>(o.get());
  ASSERT_NE(d, nullptr);
  // Inserted without a modal run so that the editor is drawn and its cells can be read from the
  // screen.
  Desk->Insert(d);
  auto* ed = dynamic_cast<TCaseTableEditor*>(Controls(d)[0]);
  ASSERT_NE(ed, nullptr);
  ed->Select();
  uint8_t table[128];
  for (int i = 0; i < 128; ++i) table[i] = static_cast<uint8_t>(0x80 + i);
  // Cell i stands for the character 0x80 + i. Cell 0 starts as its own image and cell 1 as "U",
  // which gives the two screen rows something to differ in.
  table[0] = 0x80;
  table[1] = 'U';
  d->SetData(table);
  // A letter on the last cell stays there.
  EXPECT_TRUE(Key(ed, os::kbEnd));
  EXPECT_TRUE(Key(ed, KeyCodeOf(PcKey::A)));
  // Stored as typed: the editor does not turn the letter into a capital.
  EXPECT_EQ(ed->Table[127], 'a');
  EXPECT_EQ(ed->CurIndex, 127);
  // A letter elsewhere moves on; other keys are left alone.
  EXPECT_TRUE(Key(ed, os::kbHome));
  EXPECT_TRUE(Key(ed, KeyCodeOf(PcKey::B, os::kModShift)));
  EXPECT_EQ(ed->Table[0], 'B');
  EXPECT_EQ(ed->CurIndex, 1);
  // False means the event was not cleared, so a digit or Enter can still reach the dialog, where
  // Enter presses the default button.
  EXPECT_FALSE(Key(ed, KeyCodeOf(PcKey::D1)));
  EXPECT_FALSE(Key(ed, os::kbEnter));
  // The rows: the characters and their images, the current cell marked.
  // The dialog is at (0, 1): the editor's rows are rows 3 and 4.
  EXPECT_EQ(Con.CharAt(2, 3), 0x80);
  // The upper row shows the characters and the lower one their images; column 2 is cell 0, which
  // now holds the "B" typed above.
  EXPECT_EQ(Con.CharAt(2, 4), 'B');
  EXPECT_EQ(Con.CharAt(3, 4), 'U');
  // Cell 1 is the current one, since the letter typed on cell 0 moved the cursor on.
  EXPECT_NE(Con.AttrAt(3, 4), Con.AttrAt(2, 4));
  // Ctrl+Ins copies the 128 characters; Shift+Ins takes a text of 128 and
  // nothing else.
  EXPECT_TRUE(Key(ed, os::kbCtrlIns));
  std::string copied;
  ASSERT_TRUE(UiSeams.Panels.ClipboardFirstLine(copied));
  // The copy is the images in cell order, 128 bytes without separators.
  EXPECT_EQ(copied, std::string(reinterpret_cast<const char*>(ed->Table), 128));
  // One character short: the key counts as handled, but the table stays as it was, without a
  // partial paste.
  UiSeams.Panels.PutClipboardText(std::string(127, 'Z'));
  EXPECT_TRUE(Key(ed, KeyCodeOf(PcKey::Insert, os::kModShift)));
  EXPECT_EQ(ed->Table[0], 'B');
  UiSeams.Panels.PutClipboardText(std::string(128, 'Z'));
  EXPECT_TRUE(Key(ed, KeyCodeOf(PcKey::Insert, os::kModShift)));
  EXPECT_EQ(ed->Table[0], 'Z');
  EXPECT_EQ(ed->Table[127], 'Z');
  // Alt+Backspace: the identity.
  EXPECT_TRUE(Key(ed, KeyCodeOf(PcKey::Backspace, os::kModAlt)));
  for (int i = 0; i < 128; ++i) EXPECT_EQ(ed->Table[i], 0x80 + i);
  // The way back out: GetData must hand over the same 128 bytes that the editor holds.
  uint8_t back[128];
  d->GetData(back);
  EXPECT_EQ(std::memcmp(back, ed->Table, 128), 0);
  // Taken off the desktop before the owner above frees it, or the desktop would keep a pointer to
  // a dialog that is gone.
  Desk->Delete(d);
}

// The view has 130 columns for 128 cells and begins off the screen, so that its far end, with the
// two columns past the table, can be seen.
TEST_F(SetupDialogs, AnEditorWiderThanTheTableLeavesTheCellsPastItBlank) {
  // 130 columns from column -60: cells 60-129 at screen columns 0-69.
  auto* ed = new TCaseTableEditor(TRect(-60, 2, 70, 4));
  App->Insert(ed);
  // Cell 127 is at column 127 - 60 = 67 and shows the character 0xFF.
  EXPECT_EQ(Con.CharAt(67, 2), 0xFF);
  EXPECT_EQ(Con.CharAt(68, 2), ' ');
  EXPECT_EQ(Con.CharAt(69, 3), ' ');
  // The image of 0xFF is 0xFF as well, because a new editor starts with each character as its own
  // image.
  EXPECT_EQ(Con.CharAt(67, 3), 0xFF);
}

// Compares each table with a written list of its pairs; a character that is not in the list must
// map to itself.
TEST(UpCaseTables, HoldTheirCodePagesMappings) {
  struct Case {
    const char* Name;
    const TUpCaseHalf& Table;
    std::string Pairs;  // "from>to" in hexadecimal
  };
  // The letters of page 866 lie in two runs, A0-AF to 80-8F and E0-EF to 90-9F, so they are
  // computed; the first round gives "A0>80 E0>90 ".
  std::string cyrillic;
  for (int i = 0; i < 16; ++i) {
    // Two pairs with their spaces take 12 characters and the closing zero, which fits.
    char pair[16];
    std::snprintf(pair, sizeof pair, "%02X>%02X %02X>%02X ", 0xA0 + i, 0x80 + i, 0xE0 + i, 0x90 + i);
    cyrillic += pair;
  }
  const Case cases[] = {
      {"437", UpCase437,
       "81>9A 82>45 83>41 84>8E 85>41 86>8F 87>80 88>45 89>45 8A>45 8B>49 8C>49 8D>49 91>92 93>4F 94>99 95>4F 96>55 "
       "97>55 98>59 A0>41 A1>49 A2>4F A3>55 A4>A5"},
      {"852", UpCase852,
       "81>9A 82>90 83>B6 84>8E 85>DE 86>8F 87>80 88>9D 89>D3 8B>8A 8C>D7 92>91 93>E2 94>99 96>95 98>97 9C>9B 9F>AC "
       "A0>B5 A1>D6 A2>E0 A3>E9 A5>A4 A7>A6 A9>A8 AB>8D AD>B8 BE>BD C7>C6 D0>D1 D4>D2 D8>B7 E4>E3 E5>D5 E7>E6 EA>E8 "
       "EC>ED EE>DD FB>EB FD>FC"},
      {"866", UpCase866, cyrillic + "F1>F0 F3>F2 F5>F4 F7>F6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TUpCaseHalf want;
    // Starts as the identity, which gives the expected value for every character the pairs leave
    // out.
    for (int i = 0; i < 128; ++i) want[static_cast<std::size_t>(i)] = static_cast<uint8_t>(0x80 + i);
    // A pair is five characters and a space, hence the step of 6; the test with 5 lets in the last
    // pair, which has no space after it. "81>9A" puts 0x9A into cell 0x81 - 0x80 = 1.
    for (std::size_t at = 0; at + 5 <= c.Pairs.size(); at += 6)
      want[std::stoul(c.Pairs.substr(at, 2), nullptr, 16) - 0x80] =
          static_cast<uint8_t>(std::stoul(c.Pairs.substr(at + 3, 2), nullptr, 16));
    // A failure prints the cell; add 0x80 to get the character.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(c.Table[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]) << i;
  }
}

}  // namespace
}  // namespace qor

// The resource compiler: what it writes from a small source tree, and the
// faults in the sources it refuses, each named by file and line.
#include "resources/compiler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/registry.h"
#include "core/streams.h"
#include "resources/tests/compiledkit.h"
#include "testkit/testkit.h"
#include "ui/controls/statictext.h"
#include "ui/menus/menuboxes.h"
#include "ui/views/framework.h"
#include "ui/registry.h"
#include "ui/resources/resources.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using res::TDiagnostics;

// Runs the resource compiler on small source trees in temporary directories and checks both what
// it writes and what it refuses. A test takes this base tree with some files replaced, compiles it
// through the fixture, and either loads the output files back as objects or searches the
// diagnostics. The expected line numbers are counted in these texts, so adding or removing a line
// in the shared layouts shifts them. The framework's global state is reset around each test, and
// the types must be registered before anything is compiled or loaded.
const std::map<std::string, std::string> kTree = {
    {"texts/english.txt", "# texts\n1\tOne\n2\t~T~wo \\c\\x07\\\\\\r\n"},
    {"texts/russian.txt", "1\tОдин\n2\tДва\n"},
    {"hints/english.txt", "5\tHint five\n"},
    {"hints/russian.txt", "5\tПодсказка\n"},
    {"dialogs/english.strings", "box.title\tBox\nbox.text\tHello\n"},
    {"dialogs/russian.strings", "box.title\tОкно\nbox.text\tПривет\n"},
    {"dialogs/box.layout",
     "# a box\n"
     "dialog 12 TWindow\n"
     "  bounds 0 0 30 8\n"
     "  options 0x300\n"
     "  title box.title\n"
     "control TStaticText\n"
     "  bounds 2 2 28 3\n"
     "  text box.text\n"},
};

// The one record known to these tests. Its 4 bytes match no data of the box layout, which
// exchanges 0, so naming it there provokes the size fault.
const res::TRecordType kRecords[] = {{"TFourBytes", 4}};

// A dialog's first lines and its controls: a line of 4 and its label.
const std::string kFormControls =
    "control TInputLine\n  bounds 9 2 16 3\n  maxlen 4\n"
    "control TLabel\n  bounds 1 2 9 3\n  text box.text\n  link 1\n";
const std::string kForm = "dialog 3 TDialog\n  bounds 0 0 30 9\n  title box.title\n" + kFormControls;

// The fixture: Tree writes the sources, Compile runs the compiler on them, and Program and List
// help to open the results.
class Compiler : public testing::Test {
 protected:
  void SetUp() override {
    // The same order as in the qorres main function: reset first, then register the core and the
    // UI types. The compiler refuses a layout whose type no library has registered.
    ResetFramework();
    RegisterCoreTypes();
    RegisterUiTypes();
  }
  void TearDown() override { ResetFramework(); }

  // A source tree of kTree with Changes over it; its directory.
  std::string Tree(const std::map<std::string, std::string>& Changes = {}) {
    return test::WriteSourceTree(kTree, Changes);
  }
  // Answers the compiler's own result and adds the errors to the caller's Diag, so a test can
  // expect success or failure. The notes go to the Notes member.
  bool Compile(const std::string& Src, const std::string& Out, TDiagnostics& Diag) {
    res::TCompileSetup setup{Src, Out};
    // Without this line the setup would not carry the test's record, and TFourBytes would be
    // unknown.
    setup.Records = kRecords;
    std::vector<std::string> notes;
    const bool ok = res::CompileResources(setup, Diag, notes);
    Notes = notes;
    return ok;
  }
  // TBufFileStream is opened with program paths, while the temporary directories are host paths.
  static std::string Program(const std::string& Host) { return res::ProgramPathOf(Host); }
  // The string list of a language or hint file.
  Owned<TBaseObject> List(TStream& S, bool IsHint) {
    // The string list begins right after the signature, and the two kinds of file have signatures
    // of their own, so the offset depends on IsHint.
    S.Seek(static_cast<int64_t>((IsHint ? kHintsSignature : kLanguageSignature).size()));
    // A global flag that has to be set before the list is loaded and cleared straight after, or
    // the next language list would be loaded with it still set.
    LoadingHintList = IsHint;
    Owned<TBaseObject> o(S.Get());
    LoadingHintList = false;
    return o;
  }
  std::vector<std::string> Notes;
};

// Compiles one tree twice, compares the two results byte by byte, then reads the first one back:
// language file, hints and dialogs.
TEST_F(Compiler, WritesTheSixFilesWithTheirCountsTheSameEveryTime) {
  const std::string src = Tree();
  const std::string one = test::MakeTempDir("one"), two = test::MakeTempDir("two");
  TDiagnostics diag;
  // ASSERT rather than EXPECT, because everything below reads the files this call writes.
  ASSERT_TRUE(Compile(src, one, diag)) << testing::PrintToString(diag.Errors);
  ASSERT_TRUE(Compile(src, two, diag));
  // The whole listing is compared, so a stray or temporary file left in the directory fails the
  // test too.
  EXPECT_EQ(test::HostDirNames(one), (std::vector<std::string>{"english.dlg", "english.hnt", "english.lng",
                                                                "russian.dlg", "russian.hnt", "russian.lng"}));
  // Anything that differs from run to run, such as a time or uninitialized bytes, would show up
  // here.
  for (const std::string& name : test::HostDirNames(one))
    EXPECT_EQ(test::ReadHostFile(one + "/" + name), test::ReadHostFile(two + "/" + name)) << name;
  // The numbers 0 to 1251 make 1252 entries, of which the source gives two, 1 and 2.
  EXPECT_NE(std::find(Notes.begin(), Notes.end(), "english.lng: 1252 texts, 2 written"), Notes.end());

  // The texts, every number of them there, converted and unescaped.
  Local<TBufFileStream> lng(Program(one + "/english.lng"), stOpenRead, 1024);
  Owned<TBaseObject> texts = List(lng, false);
  auto* t = dynamic_cast<TStringList*>(texts.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Get(1), "One");
  EXPECT_EQ(t->Get(2), "~T~wo \x03\x07\\\r");
  // The highest number has no source line, yet reads as an empty text.
  EXPECT_EQ(t->Get(1251), "");
  // The hints: 447 with the pads at the top.
  Local<TBufFileStream> hnt(Program(one + "/russian.hnt"), stOpenRead, 1024);
  Owned<TBaseObject> hints = List(hnt, true);
  auto* h = dynamic_cast<TStringList*>(hints.get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Get(5), "\x8F\xAE\xA4\xE1\xAA\xA0\xA7\xAA\xA0");  // "Подсказка" in code page 866
  // The last number lies in the range 65090-65535, which the compiler fills with empty pads.
  EXPECT_EQ(h->Get(65535), "");

  // The dialogs: the layout's in its place, plain views everywhere else.
  Local<TIdxResource> dlg(new TBufFileStream(Program(one + "/russian.dlg"), stOpenRead, 1024));
  // The index has an entry for each dialog number, though the tree has one layout.
  EXPECT_EQ(dlg.Count, kDialogCount);
  Owned<TBaseObject> box(dlg.Get(12));
  auto* w = dynamic_cast<TWindow*>(box.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(PStrValue(w->Title), "\x8E\xAA\xAD\xAE");  // "Окно"
  // Masking with ofCentered leaves the window's other option bits out of the comparison.
  EXPECT_EQ(w->Options & ofCentered, ofCentered);
  auto* text = dynamic_cast<TStaticText*>(w->First());
  ASSERT_NE(text, nullptr);
  // The width follows from the bounds 2 2 28 3: 28 - 2 = 26.
  EXPECT_EQ(text->Size.X, 26);
  // The first and last numbers and both neighbours of dialog 12, where a layout stored one place
  // off would show.
  for (int32_t n : {0, 11, 13, 179}) {
    // IsExactly refuses derived types, so a window or text here would fail although both are
    // views.
    Owned<TBaseObject> placeholder(dlg.Get(n));
    EXPECT_TRUE(IsExactly<TView>(placeholder.get())) << n;
  }
}

// Each case spoils the good tree in one way and names the file, the line and a part of the message
// it must produce. A failing compile must also leave the output directory empty.
TEST_F(Compiler, RefusesFaultySourcesNamingFileAndLine) {
  struct Case {
    const char* Name;
    // Files laid over kTree by name: a known name replaces that file whole, a new name adds a
    // file.
    std::map<std::string, std::string> Changes;
    // Relative to the source directory; the loop below puts the directory in front, since the
    // messages carry full paths.
    std::string At;  // file:line
    std::string Says;
  };
  const std::string layout = kTree.at("dialogs/box.layout");
  // A fault in a field is expected at the field's own line, a missing field or a text that does
  // not fit at the line of its control. In the cases built on kForm, the button "Hello" needs 5 +
  // 4 = 9 columns and has 8 - 1 = 7, and the Russian label needs 1 + 6 = 7 and has 7 - 1 = 6. The
  // English label would fit exactly, with 1 + 5 = 6, so that case fails in Russian alone.
  const Case cases[] = {
      {"a character code page 866 lacks", {{"texts/english.txt", "1\tOne\n2\t\xE4\xB8\xAD\n"}},
       "texts/english.txt:2", "U+4E2D has no code page 866 byte"},
      {"a number given twice", {{"texts/russian.txt", "1\tОдин\n2\tДва\n1\tещё\n"}}, "texts/russian.txt:3",
       "text 1 given twice (first on line 1)"},
      {"a text of 256 bytes", {{"texts/english.txt", "1\tOne\n2\t" + std::string(255, 'a') + "\\r\n"}},
       "texts/english.txt:2", "256 bytes"},
      {"a text in one language only", {{"texts/english.txt", "1\tOne\n2\tTwo\n3\tThree\n"}}, "texts/english.txt:3",
       "text 3 is in english only"},
      {"a key in one language only", {{"dialogs/russian.strings", "box.title\tОкно\nbox.text\tПривет\nx\ty\n"}},
       "dialogs/russian.strings:3", "key x is in russian only"},
      {"a text number past 1251", {{"texts/english.txt", "1\tOne\n1252\tx\n"}}, "texts/english.txt:2",
       "outside 0-1251"},
      {"a hint number past 65535", {{"hints/english.txt", "65536\tx\n"}}, "hints/english.txt:1", "outside 0-65535"},
      {"a hint on the pads", {{"hints/english.txt", "65535\tx\n"}, {"hints/russian.txt", "65535\tx\n"}},
       "hints/english.txt:1", "the empty pads take 65090-65535"},
      {"an unknown escape", {{"texts/english.txt", "1\tOne\n2\tT\\qwo\n"}}, "texts/english.txt:2", "unknown escape"},
      {"a line without a TAB", {{"hints/russian.txt", "5 Подсказка\n"}}, "hints/russian.txt:1",
       "expected a number, a TAB and the text"},
      {"a dialog past 179", {{"dialogs/box.layout", "dialog 180 TView\n  bounds 0 0 1 1\n"}},
       "dialogs/box.layout:1", "dialog 180 outside 0-179"},
      {"a dialog number given twice", {{"dialogs/other.layout", "dialog 12 TView\n  bounds 0 0 1 1\n"}},
       "dialogs/other.layout:1", "dialog 12 given twice"},
      {"a type no library provides", {{"dialogs/box.layout", layout + "control TNoSuchView\n  bounds 1 1 9 2\n"}},
       "dialogs/box.layout:9", "no linked library provides the type TNoSuchView"},
      {"a record of another size", {{"dialogs/box.layout", layout + "record TFourBytes\n"}},
       "dialogs/box.layout:9", "exchanges 0 bytes, its record TFourBytes 4"},
      {"an unknown record", {{"dialogs/box.layout", layout + "record TNoSuch\n"}}, "dialogs/box.layout:9",
       "no record TNoSuch is known"},
      {"a key the strings lack",
       {{"dialogs/box.layout", layout.substr(0, layout.rfind("  text")) + "  text box.none\n"}},
       "dialogs/box.layout:8", "key box.none is not in english.strings"},
      {"a field the type lacks", {{"dialogs/box.layout", layout + "  colour 3\n"}}, "dialogs/box.layout:9",
       "TStaticText has no field colour"},
      {"bounds missing", {{"dialogs/box.layout", "dialog 3 TView\n  helpctx 5\n"}}, "dialogs/box.layout:1",
       "TView needs bounds"},
      {"a label of a control not in the layout",
       {{"dialogs/box.layout", kForm + "control TLabel\n  bounds 1 3 5 4\n  text box.text\n  link 7\n"}},
       "dialogs/box.layout:14", "control 7 is not in the layout"},
      {"a label of a control on another page",
       {{"dialogs/box.layout", "dialog 3 TPagedDialog\n  bounds 0 0 30 9\n" + kFormControls +
                                   "page\ncontrol TLabel\n  bounds 1 1 5 2\n  text box.text\n  link 1\n"}},
       "dialogs/box.layout:14", "control 1 lies on another page"},
      {"a page in a dialog without pages", {{"dialogs/box.layout", kForm + "page\ncontrol TView\n  bounds 1 1 2 2\n"}},
       "dialogs/box.layout:12", "TDialog has no pages"},
      {"a scroll bar after its list box",
       {{"dialogs/box.layout", kForm + "control TListBox\n  bounds 1 1 9 5\n  scrollbar 4\n"
                                       "control TScrollBar\n  bounds 9 1 10 5\n"}},
       "dialogs/box.layout:13", "control 4 is no control before this one"},
      {"an input line without its length", {{"dialogs/box.layout", kForm + "control TInputLine\n  bounds 1 1 9 2\n"}},
       "dialogs/box.layout:11", "TInputLine needs maxlen"},
      {"a range whose minimum lies above its maximum",
       {{"dialogs/box.layout", kForm + "control TInputLine\n  bounds 1 1 9 2\n  maxlen 4\n  range 5 1\n"}},
       "dialogs/box.layout:14", "MIN not above MAX"},
      {"two validators",
       {{"dialogs/box.layout",
         kForm + "control TInputLine\n  bounds 1 1 9 2\n  maxlen 4\n  range 1 5\n  filter 123\n"}},
       "dialogs/box.layout:15", "one validator"},
      {"a field after a page line", {{"dialogs/box.layout", kForm + "page\n  bounds 1 1 2 2\n"}},
       "dialogs/box.layout:12", "belongs to no control"},
      {"a history of a masked input line",
       {{"dialogs/box.layout", kForm + "control TInputLine\n  bounds 1 4 9 5\n  maxlen 4\n  options 0x800\n"
                                       "control THistoryButton\n  bounds 9 4 12 5\n  history 3\n  link 3\n"}},
       "dialogs/box.layout:18", "a masked input line has no history"},
      {"a history of a label",
       {{"dialogs/box.layout", kForm + "control TExtHistoryButton\n  bounds 9 4 12 5\n  history 3\n  link 2\n"}},
       "dialogs/box.layout:14", "the link of a history button is an input line"},
      {"cluster items the strings lack",
       {{"dialogs/box.layout", kForm + "control TCheckBoxes\n  bounds 1 4 9 6\n  items box.text box.none\n"}},
       "dialogs/box.layout:13", "key box.none is not in english.strings"},
      {"a label whose field is unknown after its link",
       {{"dialogs/box.layout", kForm + "control TLabel\n  bounds 1 3 5 4\n  text box.text\n  link 1\n  colour 3\n"}},
       "dialogs/box.layout:15", "TLabel has no field colour"},
      {"a masked line without its mask",
       {{"dialogs/box.layout", kForm + "control TMaskInputLine\n  bounds 1 4 9 5\n  maxlen 4\n"}},
       "dialogs/box.layout:11", "TMaskInputLine needs maxlen N and mask CHARS"},
      {"a pad of two characters",
       {{"dialogs/box.layout", kForm + "control TMaskInputLine\n  bounds 1 4 9 5\n  maxlen 4\n  mask 9999\n"
                                       "  padchar ab\n"}},
       "dialogs/box.layout:15", "padchar takes one character"},
      {"a spin line whose spin is no spin button",
       {{"dialogs/box.layout", kForm + "control TSpinInputLine\n  bounds 1 4 9 5\n  maxlen 3\n  mask 999\n"
                                       "  spin 1\n"}},
       "dialogs/box.layout:15", "the spin of a TSpinInputLine is a TSpinButton"},
      {"a history of a password line",
       {{"dialogs/box.layout", kForm + "control TMaskInputLine\n  bounds 1 4 9 5\n  maxlen 4\n  mask XXXX\n"
                                       "  maskoptions 0x10\n"
                                       "control THistoryButton\n  bounds 9 4 12 5\n  history 3\n  link 3\n"}},
       "dialogs/box.layout:19", "a masked input line has no history"},
      {"a case table editor wider than its table",
       {{"dialogs/box.layout", kForm + "control TCaseTableEditor\n  bounds 0 0 130 2\n"}},
       "dialogs/box.layout:11", "at most 128 columns"},
      {"a submenu without its end",
       {{"dialogs/menu.layout", "dialog 4 TMenuPopup\n  bounds 0 0 9 9\n  submenu box.text\n  item box.title 9\n"}},
       "dialogs/menu.layout:3", "submenu without its end"},
      {"an end without its submenu",
       {{"dialogs/menu.layout", "dialog 4 TMenuPopup\n  bounds 0 0 9 9\n  item box.text 9\n  end\n"}},
       "dialogs/menu.layout:4", "end without its submenu"},
      {"an item without its command",
       {{"dialogs/menu.layout", "dialog 4 TMenuBox\n  bounds 0 0 9 9\n  item box.text key 0x3D00\n"}},
       "dialogs/menu.layout:3", "expected: item <text> <command>"},
      {"a word an item does not take",
       {{"dialogs/menu.layout", "dialog 4 TMenuBar\n  bounds 0 0 9 1\n  item box.text 9 choice\n"}},
       "dialogs/menu.layout:3", "expected: item <text> <command>"},
      {"an item text the strings lack",
       {{"dialogs/menu.layout", "dialog 4 TMenuBar\n  bounds 0 0 9 1\n  item box.none 9\n"}},
       "dialogs/menu.layout:3", "key box.none is not in english.strings"},
      {"a menu on a type without one", {{"dialogs/box.layout", layout + "  item box.text 9\n"}},
       "dialogs/box.layout:9", "TStaticText has no menu"},
      // Texts that do not fit their views, in one language or in both: a
      // label writes from its second column, a button leaves four columns
      // to its markers and shadow, a cluster's item follows its box in its
      // column ("Привет" in the radio buttons' second column, after the
      // wider "Окно").
      {"a label too narrow for the russian text",
       {{"dialogs/box.layout", kForm + "control TLabel\n  bounds 1 4 7 5\n  text box.text\n"}}, "dialogs/box.layout:11",
       "dialog 3, control 3 (TLabel), russian: the label \"\u041f\u0440\u0438\u0432\u0435\u0442\" needs 7 columns, the "
       "control has 6"},
      {"a button too narrow for its title",
       {{"dialogs/box.layout", kForm + "control TButton\n  bounds 1 5 8 7\n  title box.text\n  command 10\n"}},
       "dialogs/box.layout:11", "dialog 3, control 3 (TButton), english: the button title \"Hello\" needs 9 columns"},
      {"a check box too narrow for its item",
       {{"dialogs/box.layout", kForm + "control TCheckBoxes\n  bounds 1 7 9 8\n  items box.text\n"}},
       "dialogs/box.layout:11", "english: the check box \"Hello\" needs 10 columns, the control has 8"},
      {"a radio button past its view in the second column",
       {{"dialogs/box.layout", kForm + "control TRadioButtons\n  bounds 1 8 20 9\n  items box.title box.text\n"}},
       "dialogs/box.layout:11", "russian: the radio button \"\u041f\u0440\u0438\u0432\u0435\u0442\" needs 21 columns"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to failure messages, as all cases share the lines below.
    SCOPED_TRACE(c.Name);
    // Fresh directories for each case, so neither sources nor output of an earlier case can affect
    // this one.
    const std::string src = Tree(c.Changes), out = test::MakeTempDir("out");
    TDiagnostics diag;
    EXPECT_FALSE(Compile(src, out, diag));
    const std::string at = src + "/" + c.At + ": ";
    bool found = false;
    // One fault may cause several errors, so it is enough that one of them has both the place and
    // the wording; the others are not checked.
    for (const std::string& e : diag.Errors) found |= e.starts_with(at) && e.find(c.Says) != std::string::npos;
    EXPECT_TRUE(found) << "wanted " << at << c.Says << "\ngot " << testing::PrintToString(diag.Errors);
    // Nothing may be written for a faulty tree, not even the files of a language that has no
    // fault.
    EXPECT_TRUE(test::HostDirNames(out).empty());
  }
}

// A menu tree written as a layout: items with their keys, contexts and
// flags, separators, and submenus inside submenus; the check texts come
// from the language, and what is read back stores as it was written.
TEST_F(Compiler, WritesMenuTreesFromTheirLayouts) {
  // Texts 950 and 951 are the words shown for a checked and an unchecked item. Both languages
  // define them, as a number present in one language only is refused.
  const std::string src = Tree({
      {"texts/english.txt", "1\tOne\n2\tTwo\n950\tOn\n951\tOff\n"},
      {"texts/russian.txt", "1\tОдин\n2\tДва\n950\tВкл\n951\tВыкл\n"},
      {"dialogs/menu.layout",
       "dialog 9 TMenuPopup\n"
       "  bounds 0 0 30 12\n"
       "  helpctx 77\n"
       "  item box.title 300 key 0x3D00 param box.text helpctx 0xFF23 hintctx 12\n"
       "  line\n"
       "  item box.text 301 checked\n"
       "  submenu box.title hintctx 5 choice split\n"
       "    item box.text 302 check disabled\n"
       "    submenu box.text\n"
       "      item box.title 303\n"
       "    end\n"
       "  end\n"},
  });
  const std::string out = test::MakeTempDir("menus");
  TDiagnostics diag;
  ASSERT_TRUE(Compile(src, out, diag)) << testing::PrintToString(diag.Errors);
  Local<TIdxResource> dlg(new TBufFileStream(Program(out + "/english.dlg"), stOpenRead, 1024));
  // Loading dialog 9 builds the popup together with its whole tree of items, which the checks then
  // follow through Next and SubMenu.
  Owned<TBaseObject> o(dlg.Get(9));
  auto* box = dynamic_cast<TMenuPopup*>(o.get());
  ASSERT_NE(box, nullptr);
  // The popup read from the file has to own its menu, since nothing else here holds the items.
  EXPECT_TRUE(box->OwnsMenu);
  EXPECT_EQ(box->HelpCtx, 77);
  // The items hang in a list in layout order: the titled item, the separator, the checked item and
  // the submenu.
  TMenuItem* p = box->Menu->Items;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(PStrValue(p->Name), "Box");
  EXPECT_EQ(PStrValue(p->Param), "Hello");
  EXPECT_EQ(p->Command, 300u);
  EXPECT_EQ(p->KeyCode, 0x3D00u);
  // Compared whole rather than by mask, so a flag the layout did not ask for fails as well.
  EXPECT_EQ(p->Flags, mfCommand);
  // Has to come back as 65315; a signed 16-bit value would turn negative and fail.
  EXPECT_EQ(p->HelpCtx, 0xFF23);
  EXPECT_EQ(p->HintCtx, 12);
  p = p->Next;
  // A separator is an item without a name.
  EXPECT_EQ(p->Name, nullptr);
  p = p->Next;
  // The word checked makes the item checkable and sets its mark at once.
  EXPECT_EQ(p->Flags, mfCommand | mfCheckable | mfChecked);
  // The layout gives this item no param, so the text comes from number 950 of the English texts.
  EXPECT_EQ(PStrValue(p->Param), "On");
  p = p->Next;
  // A submenu carries no mfCommand; choice and split add their own flags to mfSubMenu.
  EXPECT_EQ(p->Flags, mfSubMenu | mfChoice | mfSplit);
  EXPECT_EQ(p->HintCtx, 5);
  ASSERT_NE(p->SubMenu, nullptr);
  const TMenuItem* q = p->SubMenu->Items;
  // The word check alone makes the item checkable but leaves it unmarked, which is why its text is
  // "Off", number 951.
  EXPECT_EQ(q->Flags, mfCommand | mfCheckable | mfDisabled);
  EXPECT_EQ(PStrValue(q->Param), "Off");
  ASSERT_NE(q->Next, nullptr);
  // Two levels down: the submenu inside the submenu holds the item with command 303.
  EXPECT_EQ(q->Next->SubMenu->Items->Command, 303u);
  // Both end lines have closed their submenus, so nothing follows the outer one in the top list.
  EXPECT_EQ(p->Next, nullptr);
  // The other language has its own texts in the same tree.
  Local<TIdxResource> ru(new TBufFileStream(Program(out + "/russian.dlg"), stOpenRead, 1024));
  Owned<TBaseObject> r(ru.Get(9));
  // The third item again, now with text 950 of the Russian file in code page 866 bytes.
  EXPECT_EQ(PStrValue(static_cast<TMenuPopup*>(r.get())->Menu->Items->Next->Next->Param), "\x82\xAA\xAB");  // "Вкл"
}

// Covers WriteFixtureFiles, which needs no source tree. One language file and one dialogs file are
// sampled, each from a different language.
TEST_F(Compiler, TheFixtureHoldsNumberedTextsAndDialogs) {
  const std::string out = test::MakeTempDir("fixture");
  TDiagnostics diag;
  ASSERT_TRUE(res::WriteFixtureFiles(out, diag));
  Local<TBufFileStream> lng(Program(out + "/russian.lng"), stOpenRead, 1024);
  Owned<TBaseObject> texts = List(lng, false);
  // The texts are made from their numbers, so a list shifted by one would give another text; 1251
  // is the last one.
  EXPECT_EQ(static_cast<TStringList*>(texts.get())->Get(1251), "T1251");
  Local<TIdxResource> dlg(new TBufFileStream(Program(out + "/english.dlg"), stOpenRead, 1024));
  Owned<TBaseObject> d(dlg.Get(7));
  // The dialogs follow the same scheme: number 7 is a static text reading "D7".
  EXPECT_EQ(PStrValue(static_cast<TStaticText*>(d.get())->Text), "D7");
}

}  // namespace
}  // namespace qor

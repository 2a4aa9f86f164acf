// Dialogs of controls compiled from layouts: labelled input lines with a
// validator, texts, a list box with its bar and buttons, run modally from
// the dialogs file, fill their C++ record; a paged dialog keeps its pages
// and its selector.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/streams.h"
#include "resources/compiler.h"
#include "resources/tests/compiledkit.h"
#include "testkit/testkit.h"
#include "ui/choices/popupchoice.h"
#include "ui/controls/clusters.h"
#include "ui/controls/dropdownlist.h"
#include "ui/controls/framed.h"
#include "ui/controls/hexecho.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/scrollclusters.h"
#include "ui/controls/textlines.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/animated.h"
#include "ui/dialogs/framing.h"
#include "ui/lists/scrollbars.h"
#include "ui/windows/frames.h"
#include "ui/resources/resources.h"
#include "ui/tests/deskkit.h"
#include "ui/views/application.h"

namespace qor {
namespace {

#pragma pack(push, 1)
// The record of a dialog of every further control that holds data.
struct TControlsRec {
  // The fields lie in the order in which the controls that hold data stand in controls.layout;
  // scroll bars, history buttons and push buttons add nothing. A control moved in the layout must
  // move its field here too, since values are found by offset and not by name.
  uint32_t Radio = 0;
  uint32_t Checks = 0;
  uint32_t States = 0;
  // Twelve items need twelve bits, hence two bytes: the first holds items 0-7 and the second items
  // 8-11. The test expects the same figure in BitsSize.
  uint8_t ScrollChecks[2] = {};
  uint8_t DropChecks = 0;
  int32_t Choice = 0;
  ShortStr<10> Line;
  // The slot carries a pointer to the caller's string and not the text itself, so the string must
  // outlive the modal run that reads and writes through it.
  TLongStrSlot Long;
  int32_t DropList = 0;
  int32_t StringList = 0;
};
// Packed without gaps: 4 + 4 + 4 + 2 + 1 + 4 + 11 + 8 + 4 + 4 = 46, where a ShortStr<10> is a
// length byte and ten characters.
static_assert(sizeof(TControlsRec) == 46);

// The record of form.layout: the name line, the number line, the parameter of the text and the
// list box, in the layout's order. Labels, the static text, the scroll bar and the buttons have no
// field.
struct TFormRec {
  ShortStr<10> Name;
  int32_t Value = 0;
  ParamSlot Count;
  TListBoxRec List;
};
#pragma pack(pop)
// The name takes 11 bytes and the number 4, which leaves 20 for the parameter slot and the list's
// record.
static_assert(sizeof(TFormRec) == 35);

// The sizes of the records that the layouts name in their record lines. TPagesRec has no struct
// here: its 22 bytes are the list box's 12 and two lines of 5, the sum the paged dialog's test
// checks.
const res::TRecordType kRecords[] = {
    {"TFormRec", sizeof(TFormRec)}, {"TPagesRec", 22}, {"TControlsRec", sizeof(TControlsRec)}};

// The source tree as path and contents. Numbers after link, scrollbar and selector count the
// controls of a layout from 1 in the order written, on through the pages, so a control put in
// between shifts every later number: in controls.layout the line is the ninth control, and three
// history and echo controls point to it with "link 9".
const std::map<std::string, std::string> kTree = {
    {"texts/english.txt", "1\tOne\n"},
    {"texts/russian.txt", "1\tОдин\n"},
    {"hints/english.txt", ""},
    {"hints/russian.txt", ""},
    {"dialogs/english.strings",
     "f.title\tForm\nf.name\t~N~ame\nf.value\t~V~alue\nf.note\tPick one:\nf.count\t%d items\nf.ok\tO~K~\n"
     "f.cancel\tCancel\nc.a\t~A~lpha\nc.b\t~B~eta\nc.c\tGamma\nc.states\t -+\n"},
    {"dialogs/russian.strings",
     "f.title\tФорма\nf.name\t~И~мя\nf.value\t~З~начение\nf.note\tВыберите:\nf.count\t%d шт.\nf.ok\tO~K~\n"
     "f.cancel\tОтмена\nc.a\t~А~льфа\nc.b\t~Б~ета\nc.c\tГамма\nc.states\t -+\n"},
    {"dialogs/controls.layout",
     "dialog 22 TFramingDialog\n  bounds 0 0 76 21\n  title f.title\n"
     "record TControlsRec\n"
     "control TRadioButtons\n  bounds 2 2 16 5\n  items c.a c.b c.c\n"
     "control TCheckBoxes\n  bounds 18 2 32 5\n  items c.a c.b c.c\n"
     "control TMultiCheckBoxes\n  bounds 34 2 48 5\n  items c.a c.b\n  selrange 3\n  flags 0x0203\n"
     "  states c.states\n"
     "control TScrollBar\n  bounds 16 6 17 9\n"
     "control TScrollCheckBoxes\n  bounds 2 6 16 9\n  scrollbar 4\n"
     "  items c.a c.b c.c c.a c.b c.c c.a c.b c.c c.a c.b c.c\n"
     "control TScrollBar\n  bounds 33 7 34 7\n"
     "control TDropDownCheckBoxes\n  bounds 18 6 34 7\n  scrollbar 6\n  caption f.note\n  expanded 5\n"
     "  items c.a c.b c.c c.a c.b\n"
     "control TPopupChoice\n  bounds 36 6 48 7\n  items c.a c.b c.c\n"
     "control TInputLine\n  bounds 2 11 14 12\n  maxlen 10\n  options 0x10000\n"
     "control THistoryButton\n  bounds 14 11 17 12\n  history 9\n  link 9\n"
     "control THexEchoView\n  bounds 18 11 40 12\n  link 9\n"
     "control TExtInputLine\n  bounds 42 11 60 12\n  maxlen 300\n"
     "control TExtHistoryButton\n  bounds 60 11 63 12\n  history 9\n  link 12\n"
     "control TScrollBar\n  bounds 17 14 18 15\n"
     "control TDropDownListBox\n  bounds 2 14 18 15\n  scrollbar 14\n  items c.a c.b c.c\n"
     "control TScrollBar\n  bounds 40 14 41 17\n"
     "control TStringListBox\n  bounds 20 14 40 17\n  scrollbar 16\n  items c.c c.b\n"
     "control TScrollBar\n  bounds 70 2 71 5\n"
     "control TTextLineList\n  bounds 50 2 70 3\n  scrollbar 18\n  items c.a c.b\n"
     "control TFramedButton\n  bounds 50 16 60 19\n  title f.ok\n  command 10\n  flags 1\n"
     "control TPlainFramedButton\n  bounds 62 16 72 19\n  title f.cancel\n  command 11\n"
     "control TFramedHistoryButton\n  bounds 64 10 67 13\n  history 9\n  link 9\n"
     "control TControlFrame\n  bounds 50 7 60 8\n"},
    {"dialogs/form.layout",
     "dialog 20 TDialog\n  bounds 0 0 50 16\n  title f.title\n"
     "record TFormRec\n"
     "control TInputLine\n  bounds 10 2 22 3\n  maxlen 10\n"
     "control TLabel\n  bounds 2 2 9 3\n  text f.name\n  link 1\n"
     "control TInputLine\n  bounds 10 4 16 5\n  maxlen 3\n  range 0 100\n"
     "control TLabel\n  bounds 1 4 10 5\n  text f.value\n  link 3\n"
     "control TStaticText\n  bounds 2 6 20 7\n  text f.note\n"
     "control TParamText\n  bounds 24 6 40 7\n  text f.count\n  params 1\n"
     "control TScrollBar\n  bounds 20 7 21 12\n"
     "control TListBox\n  bounds 2 7 20 12\n  scrollbar 7\n"
     "control TButton\n  bounds 30 10 40 12\n  title f.ok\n  command 10\n  flags 1\n"
     "control TButton\n  bounds 30 12 40 14\n  title f.cancel\n  command 11\n"},
    {"dialogs/pages.layout",
     "dialog 21 TPagedDialog\n  bounds 0 0 40 10\n  title f.title\n  firstcommand 600\n  selector 1\n"
     "record TPagesRec\n"
     "control TListBox\n  bounds 1 1 10 5\n"
     "page\n"
     "control TInputLine\n  bounds 12 2 20 3\n  maxlen 4\n"
     "control TLabel\n  bounds 12 1 20 2\n  text f.name\n  link 2\n"
     "page\n"
     "control TInputLine\n  bounds 12 2 20 3\n  maxlen 4\n"},
};

// Compiles the whole tree anew for each test, after which Dialog(n) loads the dialog whose layout
// begins with "dialog n".
class CompiledDialogs : public test::CompiledTree {
 protected:
  void SetUp() override {
    CompiledTree::SetUp();
    Compile(kTree, kRecords);
  }
};

// Drives the form from the keyboard alone and then reads the record, so that loading, focus order,
// label shortcut, validator and data transfer are tested in one run.
TEST_F(CompiledDialogs, AFormRunsModallyAndFillsItsRecord) {
  // Held by a plain pointer because the modal run disposes of the dialog; an owner here would free
  // it a second time.
  auto* d = dynamic_cast<TDialog*>(Dialog(20));
  ASSERT_NE(d, nullptr);
  // Asserted before the run: the dialog reads and writes the record by its own idea of the size,
  // and a mismatch would reach past the struct.
  ASSERT_EQ(d->DataSize(), sizeof(TFormRec));
  // An unsorted collection keeps the order of insertion, so one Down from "red" at 0 lands on
  // "green" at 1, the index expected at the end.
  auto* list = new TUnsortedStringCollection(4, 4);
  for (const char* s : {"red", "green", "blue"}) list->Insert(NewStr(s));
  TFormRec rec;
  rec.Name = "x";
  rec.Value = 7;
  // The number for the %d of f.count, so the text reads "3 items".
  rec.Count = ParamSlot::Number(3);
  rec.List = {list, 0};
  using os::PcKey;
  // The time of the last scripted key. It runs on through all the loops below, each key 10 after
  // the one before, so the keys stay in the order written.
  int64_t at = Con.Now();
  // The name typed over the selected "x", Alt+V to the value's label;
  // 150 is refused at the end with an error box, which Enter closes, and
  // the line keeps the focus, emptied with Ctrl+Y it takes 42; Tab to the
  // list, Down; Enter presses OK.
  for (PcKey k : {PcKey::A, PcKey::B, PcKey::C}) Con.Key(at += 10, k);
  Con.Key(at += 10, PcKey::V, os::kModAlt);
  // 150 fits the three characters of the line but lies over its range of 0 to 100, so it is the
  // validator and not the length limit that refuses it.
  for (PcKey k : {PcKey::D1, PcKey::D5, PcKey::D0, PcKey::Enter, PcKey::Enter}) Con.Key(at += 10, k);
  Con.Key(at += 10, PcKey::Y, os::kModCtrl);
  for (PcKey k : {PcKey::D4, PcKey::D2, PcKey::Tab, PcKey::Down, PcKey::Enter}) Con.Key(at += 10, k);
  EXPECT_EQ(ExecDialogOn(Desk, d, &rec, nullptr), cmOK);
  // Keys left over would mean that the dialog closed earlier than the script intended, for
  // instance at the first Enter.
  EXPECT_TRUE(Con.ScriptDone());
  // The record is packed: its fields are read by copy.
  const int32_t value = rec.Value, focused = rec.List.Focused;
  EXPECT_EQ(rec.Name, "abc");
  EXPECT_EQ(value, 42);
  EXPECT_EQ(focused, 1);
  // The dialog and its list are gone with the run; the list was its own.
}

// Checks first what the layout made of each control, its items, links and bars, then runs the
// dialog with a filled record to see that values the keys do not touch come back as they went in.
TEST_F(CompiledDialogs, TheFurtherControlsLoadWithTheirItemsAndLinksAndFillTheirRecord) {
  auto* d = dynamic_cast<TFramingDialog*>(Dialog(22));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->DataSize(), sizeof(TControlsRec));
  std::vector<TView*> v;  // in the layout's order
  // Views are inserted in front of those already there, so the first control of the layout is Last
  // and the walk goes backwards to First. The views form a ring, and without the test for First
  // the loop would go round for ever.
  for (TView* p = d->Last; p; p = p == d->First() ? nullptr : p->Prev())
    if (!(p->Options & ofNotStored) && !dynamic_cast<TFrame*>(p)) v.push_back(p);
  // The framed line's frame lies behind it.
  auto* line = dynamic_cast<TInputLine*>(v[9]);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(dynamic_cast<TControlFrame*>(v[8]), nullptr);
  // The layout does not list this frame. With it taken out, v[i] is control i + 1 of the layout
  // again, and the indexes below can be read off against kTree: the bar written as "scrollbar 4"
  // is v[3].
  v.erase(v.begin() + 8);
  auto* radio = dynamic_cast<TRadioButtons*>(v[0]);
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->Count(), 3);
  auto* multi = dynamic_cast<TMultiCheckBoxes*>(v[2]);
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(PStrView(multi->States), " -+");
  EXPECT_EQ(multi->Flags, 0x0203u);
  auto* checks = dynamic_cast<TScrollCheckBoxes*>(v[4]);
  ASSERT_NE(checks, nullptr);
  EXPECT_EQ(static_cast<TView*>(checks->ScrollBar), v[3]);
  EXPECT_EQ(checks->BitsSize, 2);
  // Twelve items give positions 0 to 11.
  EXPECT_EQ(checks->ScrollBar->Max, 11);
  auto* drop = dynamic_cast<TDropDownCheckBoxes*>(v[6]);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->ExpandedHeight, 5);
  // The layout holds only the key f.note; the text comes from the English strings, so it is the
  // English dialog that was loaded.
  EXPECT_EQ(PStrView(drop->Caption), "Pick one:");
  auto* choice = dynamic_cast<TPopupChoice*>(v[7]);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->Count, 3);
  auto* history = dynamic_cast<THistoryButton*>(v[9]);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(static_cast<TView*>(history->Link), static_cast<TView*>(line));
  EXPECT_EQ(history->HistoryId, 9u);
  EXPECT_EQ(dynamic_cast<THexEchoView*>(v[10])->Line, line);
  auto* longHistory = dynamic_cast<TExtHistoryButton*>(v[12]);
  ASSERT_NE(longHistory, nullptr);
  EXPECT_EQ(static_cast<TView*>(longHistory->Link), v[11]);
  auto* dropList = dynamic_cast<TDropDownListBox*>(v[14]);
  ASSERT_NE(dropList, nullptr);
  EXPECT_EQ(static_cast<TView*>(dropList->VScrollBar), v[13]);
  EXPECT_EQ(dropList->List->Count, 3);
  EXPECT_EQ(dynamic_cast<TStringListBox*>(v[16])->List->Count, 2);
  EXPECT_EQ(dynamic_cast<TTextLineList*>(v[18])->Lines.Count, 2);
  EXPECT_NE(dynamic_cast<TFramedHistoryButton*>(v[21]), nullptr);

  // Declared outside the record because rec.Long only points to it.
  std::string text = "long";
  TControlsRec rec;
  // Bits 0 and 2: the first and the third of the three boxes.
  rec.Checks = 5;
  // Bit 3 of the second byte is bit 11, the last of the twelve items, so a transfer of a single
  // byte would lose it.
  rec.ScrollChecks[1] = 0x08;
  rec.Choice = 2;
  rec.Line = "line";
  rec.Long.Text = &text;
  rec.DropList = 1;
  // Down moves the radio buttons to Beta; Enter presses the framed OK.
  int64_t at = Con.Now();
  for (os::PcKey k : {os::PcKey::Down, os::PcKey::Enter}) Con.Key(at += 10, k);
  EXPECT_EQ(ExecDialogOn(Desk, d, &rec, nullptr), cmOK);
  // Copied out first: the test macros take their arguments by reference, and a reference must not
  // be bound to a misaligned field of a packed struct.
  const uint32_t radioValue = rec.Radio, checkValue = rec.Checks;
  const int32_t choiceValue = rec.Choice, dropValue = rec.DropList;
  EXPECT_EQ(radioValue, 1u);
  EXPECT_EQ(checkValue, 5u);
  EXPECT_EQ(rec.ScrollChecks[1], 0x08);
  EXPECT_EQ(choiceValue, 2);
  EXPECT_EQ(rec.Line, "line");
  EXPECT_EQ(text, "long");
  EXPECT_EQ(dropValue, 1);
}

// Loads the dialog without running it, so here the test owns it and frees it at the end.
TEST_F(CompiledDialogs, APagedDialogKeepsItsPagesLabelsAndSelector) {
  Owned<TBaseObject> o(Dialog(21));
  auto* d = dynamic_cast<TPagedDialog*>(o.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PageCount(), 2);
  EXPECT_EQ(d->FirstPageCommand, 600);
  EXPECT_NE(dynamic_cast<TListBox*>(d->Selector), nullptr);
  EXPECT_EQ(d->DataSize(), 12u + 5u + 5u);
  auto* label = dynamic_cast<TLabel*>(d->Page(0)->First());
  // The label is written after its line, so it is the page's First and the line is Last. Its "link
  // 2" counts the selector as control 1, which shows that numbering does not start again on a
  // page.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Link, d->Page(0)->Last);
  EXPECT_NE(d->FrameControl1, nullptr);  // made as it came from the dialogs file
}

}  // namespace
}  // namespace qor

// Dialogs of controls compiled from layouts: labelled input lines with a
// validator, texts, a list box with its bar and buttons, run modally from
// the dialogs file, fill their C++ record; a paged dialog keeps its pages
// and its selector.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/registry.h"
#include "core/streams.h"
#include "resources/compiler.h"
#include "testkit/testkit.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/animated.h"
#include "ui/resources/resources.h"
#include "ui/tests/deskkit.h"
#include "ui/views/application.h"

namespace qor {
namespace {

#pragma pack(push, 1)
struct TFormRec {
  ShortStr<10> Name;
  int32_t Value = 0;
  ParamSlot Count;
  TListBoxRec List;
};
#pragma pack(pop)
static_assert(sizeof(TFormRec) == 35);

const res::TRecordType kRecords[] = {{"TFormRec", sizeof(TFormRec)}, {"TPagesRec", 22}};

const std::map<std::string, std::string> kTree = {
    {"texts/english.txt", "1\tOne\n"},
    {"texts/russian.txt", "1\tОдин\n"},
    {"hints/english.txt", ""},
    {"hints/russian.txt", ""},
    {"dialogs/english.strings",
     "f.title\tForm\nf.name\t~N~ame\nf.value\t~V~alue\nf.note\tPick one:\nf.count\t%d items\nf.ok\tO~K~\n"
     "f.cancel\tCancel\n"},
    {"dialogs/russian.strings",
     "f.title\tФорма\nf.name\t~И~мя\nf.value\t~З~начение\nf.note\tВыберите:\nf.count\t%d шт.\nf.ok\tO~K~\n"
     "f.cancel\tОтмена\n"},
    {"dialogs/form.layout",
     "dialog 20 TDialog\n  bounds 0 0 50 16\n  title f.title\n"
     "record TFormRec\n"
     "control TInputLine\n  bounds 10 2 22 3\n  maxlen 10\n"
     "control TLabel\n  bounds 2 2 9 3\n  text f.name\n  link 1\n"
     "control TInputLine\n  bounds 10 4 16 5\n  maxlen 3\n  range 0 100\n"
     "control TLabel\n  bounds 2 4 9 5\n  text f.value\n  link 3\n"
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

class CompiledDialogs : public test::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    RegisterCoreTypes();
    const std::string src = test::MakeTempDir("src");
    for (const char* sub : {"texts", "hints", "dialogs"}) mkdir((src + "/" + sub).c_str(), 0755);
    for (const auto& [name, text] : kTree) test::WriteHostFile(src + "/" + name, text);
    Out = test::MakeTempDir("out");
    res::TCompileSetup setup{src, Out};
    setup.Records = kRecords;
    res::TDiagnostics diag;
    std::vector<std::string> notes;
    ASSERT_TRUE(res::CompileResources(setup, diag, notes)) << testing::PrintToString(diag.Errors);
  }
  TBaseObject* Dialog(int32_t N) {
    Local<TIdxResource> dlg(new TBufFileStream(res::ProgramPathOf(Out + "/english.dlg"), stOpenRead, 1024));
    return dlg.Get(N);
  }
  std::string Out;
};

TEST_F(CompiledDialogs, AFormRunsModallyAndFillsItsRecord) {
  auto* d = dynamic_cast<TDialog*>(Dialog(20));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->DataSize(), sizeof(TFormRec));
  auto* list = new TUnsortedStringCollection(4, 4);
  for (const char* s : {"red", "green", "blue"}) list->Insert(NewStr(s));
  TFormRec rec;
  rec.Name = "x";
  rec.Value = 7;
  rec.Count = ParamSlot::Number(3);
  rec.List = {list, 0};
  using os::PcKey;
  int64_t at = Con.Now();
  // The name typed over the selected "x", Alt+V to the value's label;
  // 150 is refused at the end with an error box, which Enter closes, and
  // the line keeps the focus, emptied with Ctrl+Y it takes 42; Tab to the
  // list, Down; Enter presses OK.
  for (PcKey k : {PcKey::A, PcKey::B, PcKey::C}) Con.Key(at += 10, k);
  Con.Key(at += 10, PcKey::V, os::kModAlt);
  for (PcKey k : {PcKey::D1, PcKey::D5, PcKey::D0, PcKey::Enter, PcKey::Enter}) Con.Key(at += 10, k);
  Con.Key(at += 10, PcKey::Y, os::kModCtrl);
  for (PcKey k : {PcKey::D4, PcKey::D2, PcKey::Tab, PcKey::Down, PcKey::Enter}) Con.Key(at += 10, k);
  EXPECT_EQ(ExecDialogOn(Desk, d, &rec, nullptr), cmOK);
  EXPECT_TRUE(Con.ScriptDone());
  // The record is packed: its fields are read by copy.
  const int32_t value = rec.Value, focused = rec.List.Focused;
  EXPECT_EQ(rec.Name, "abc");
  EXPECT_EQ(value, 42);
  EXPECT_EQ(focused, 1);
  // The dialog and its list are gone with the run; the list was its own.
}

TEST_F(CompiledDialogs, APagedDialogKeepsItsPagesLabelsAndSelector) {
  Owned<TBaseObject> o(Dialog(21));
  auto* d = dynamic_cast<TPagedDialog*>(o.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->PageCount(), 2);
  EXPECT_EQ(d->FirstPageCommand, 600);
  EXPECT_NE(dynamic_cast<TListBox*>(d->Selector), nullptr);
  EXPECT_EQ(d->DataSize(), 12u + 5u + 5u);
  auto* label = dynamic_cast<TLabel*>(d->Page(0)->First());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Link, d->Page(0)->Last);
  EXPECT_NE(d->FrameControl1, nullptr);  // made as it came from the dialogs file
}

}  // namespace
}  // namespace qor

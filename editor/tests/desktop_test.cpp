// The editor in the desktop file: its stored form and back, the older form
// with a bare code page, damaged streams, the registration of its type,
// and what it does when it wakes up after loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/arrays.h"
#include "core/codepage.h"
#include "core/streams.h"
#include "editor/editor.h"
#include "editor/registry.h"
#include "editor/tests/editorkit.h"
#include "shell/config/config.h"
#include "shell/base/seams.h"
#include "shell/streamtable.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using test::LinesOf;
using test::NewEditor;
using V = std::vector<std::string>;

// The flags the desktop file keeps.
constexpr uint8_t TEditor::*kStored[] = {
    &TEditor::ShowHighlight,  &TEditor::ShowCurColumn,     &TEditor::HiliteCurLine,    &TEditor::ShowMarkBar,
    &TEditor::AutoIndent,     &TEditor::ColumnBlocks,      &TEditor::BackspaceMode,    &TEditor::WrapJustify,
    &TEditor::TabsOnSave,     &TEditor::AutoWrap,          &TEditor::AutoBrackets,     &TEditor::SmartTab,
    &TEditor::KeepPasteUnmarked, &TEditor::PersistentBlocks, &TEditor::ExactBlockCase, &TEditor::ShiftTabMode,
    &TEditor::OverwriteBlocks, &TEditor::AutoSpace,        &TEditor::ViewOnly,         &TEditor::ExpandTabs,
    &TEditor::TrimBlanks};

// A view with something in every stored field.
TEditor* Filled(const std::string& XltFile) {
  TEditor* e = NewEditor({"one", "two"}, "T:\\TEXT.TXT");
  e->Marks[0] = {3, 1};
  e->Marks[8] = {0, 7};
  e->LMargin = 2;
  e->RMargin = 66;
  e->Paragraph = -3;
  uint8_t value = 1;
  for (uint8_t TEditor::*f : kStored) {
    (*e).*f = value;
    value ^= 1;
  }
  e->Converter->LoadFile(XltFile);
  e->Converter->CodePage = kCpKoi;
  e->CurPos = {4, 1};
  e->Delta = {1, 0};
  e->BlockStart = {0, 1};
  e->BlockEnd = {2, 1};
  return e;
}

std::string Stored(TEditor& E) {
  Local<TMemoryStream> s;
  s.Put(&E);
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  return bytes;
}

TEditor* Loaded(std::string_view Bytes, int32_t& Status) {
  Local<TMemoryStream> s;
  s.Write(Bytes.data(), Bytes.size());
  s.Seek(0);
  TEditor* e = s.GetAs<TEditor>();
  Status = s.Status;
  return e;
}

class EditorDesktop : public testing::Test {
 protected:
  void SetUp() override {
    test::MapDrive('T', Dir_ = test::MakeTempDir("desk"));
    // A translation table: a to b, c to d.
    test::WriteHostFile(Dir_ + "/swap.xlt", "abcd");
  }
  std::string Dir_;
};

TEST_F(EditorDesktop, StoreAndLoadGiveTheSameFields) {
  Owned<TEditor> e(Filled("T:\\SWAP.XLT"));
  ASSERT_TRUE(e->Converter->Loaded);
  e->ArcTemp.ArcFlags = kArcTempFile;
  e->ArcTemp.TempName = "T:\\QOR1.TMP";
  e->ArcTemp.ArcName = "T:\\A.ZIP";
  e->ArcTemp.MemberName = "a.txt";
  e->Options &= ~kEditorStoreMark;
  const std::string bytes = Stored(*e);
  EXPECT_TRUE(e->Options & kEditorStoreMark) << "every stored editor carries the mark";
  EditorDefaults.TabSize = "6";
  EditorDefaults.Options = 1u << 27;
  int32_t status = 0;
  Owned<TEditor> l(Loaded(bytes, status));
  ASSERT_TRUE(l) << status;
  EXPECT_EQ(l->FileName, e->FileName);
  EXPECT_EQ(l->Marks, e->Marks);
  EXPECT_EQ(l->LMargin, 2);
  EXPECT_EQ(l->RMargin, 66);
  EXPECT_EQ(l->Paragraph, -3);
  for (uint8_t TEditor::*f : kStored)
    EXPECT_EQ((*l).*f, (*e).*f);
  ASSERT_NE(l->Converter, nullptr);
  EXPECT_EQ(l->Converter->CodePage, kCpKoi);
  EXPECT_TRUE(l->Converter->Loaded);
  EXPECT_EQ(l->Converter->Name.str(), "SWAP");
  EXPECT_EQ(l->Converter->Table, e->Converter->Table);
  EXPECT_EQ(l->CurPos, (TPoint{4, 1}));
  EXPECT_EQ(l->Delta, (TPoint{1, 0}));
  EXPECT_EQ(l->BlockStart, (TPoint{0, 1}));
  EXPECT_EQ(l->BlockEnd, (TPoint{2, 1}));
  EXPECT_EQ(l->ArcTemp.TempName, e->ArcTemp.TempName);
  EXPECT_EQ(l->ArcTemp.MemberName.str(), "a.txt");
  // Taken from the settings of today, not from the stream.
  EXPECT_EQ(l->TabSize, 6);
  EXPECT_EQ(l->FinalLineEnd, 1);
  EXPECT_EQ(l->ClearUndoOnSave, 0);
  EXPECT_EQ(l->FileLoaded, 1);
  EXPECT_EQ(l->DrawDirection, -1);
  EXPECT_EQ(l->EditLineIndex, -1);
  EXPECT_EQ(l->LineCount(), 0) << "the lines come from the file";
  ASSERT_NE(l->Macros, nullptr);
  e->ArcTemp = TArcTempFields();
}

// The view's part with Options as given, then the editor's fields with a
// bare code page where the converter object goes now.
std::string OlderForm(uint32_t ViewOptions, int32_t CodePage) {
  Local<TView> v(TRect(0, 0, 60, 20));
  v.Options = ViewOptions;
  Local<TMemoryStream> s;
  s.WriteNum<int32_t>(TEditor::TypeNumber);
  v.Store(s);
  s.WriteNum<int32_t>(0);
  s.WriteNum<int32_t>(0);
  s.WriteString("T:\\OLD.TXT");
  for (int i = 0; i < kBookmarks; ++i) {
    s.WriteNum<int32_t>(i == 2 ? 5 : -1);
    s.WriteNum<int32_t>(i == 2 ? 6 : -1);
  }
  for (int32_t m : {1, 70, 4}) s.WriteNum(m);
  for (int i = 0; i < 19; ++i) s.WriteNum<uint8_t>(i == 0);
  s.WriteNum(CodePage);
  s.WriteNum<uint8_t>(1);
  s.WriteNum<uint8_t>(0);
  for (int i = 0; i < 8; ++i) s.WriteNum<int32_t>(i);
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  return bytes;
}

TEST_F(EditorDesktop, AnOlderStreamCarriesABareCodePage) {
  for (uint32_t options : {uint32_t{ofSelectable}, uint32_t{ofSelectable | kEditorStoreMark | ofOlderLayout}}) {
    int32_t status = 0;
    Owned<TEditor> l(Loaded(OlderForm(options, kCpWin), status));
    ASSERT_TRUE(l) << status;
    EXPECT_EQ(l->FileName.str(), "T:\\OLD.TXT");
    EXPECT_EQ(l->Converter->CodePage, kCpWin);
    EXPECT_FALSE(l->Converter->Loaded);
    EXPECT_EQ(l->Marks[2], (TPoint{5, 6}));
    EXPECT_EQ(l->RMargin, 70);
    EXPECT_EQ(l->ShowHighlight, 1);
    EXPECT_EQ(l->ExpandTabs, 1);
    EXPECT_EQ(l->CurPos, (TPoint{0, 1}));
    EXPECT_EQ(l->BlockEnd, (TPoint{6, 7}));
  }
  // Read as an object, the same bytes are no converter.
  int32_t status = 0;
  EXPECT_EQ(Loaded(OlderForm(ofSelectable | kEditorStoreMark, kCpWin), status), nullptr);
  EXPECT_NE(status, stOk);
}

TEST_F(EditorDesktop, ADamagedStreamFailsToLoad) {
  Owned<TEditor> e(Filled("T:\\SWAP.XLT"));
  e->ArcTemp.ArcFlags = kArcTempFile;
  e->ArcTemp.TempName = "T:\\QOR1.TMP";
  const std::string bytes = Stored(*e);
  e->ArcTemp = TArcTempFields();
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    int32_t status = 0;
    TEditor* l = Loaded(std::string_view(bytes).substr(0, cut), status);
    EXPECT_EQ(l, nullptr) << "cut at " << cut;
    EXPECT_NE(status, stOk) << "cut at " << cut;
    FreeObject(l);
  }
  // Another type where the converter goes.
  std::string other = OlderForm(ofSelectable | kEditorStoreMark, 0);
  int32_t status = 0;
  EXPECT_EQ(Loaded(other, status), nullptr);
  // Positions before the text's start are none.
  std::string negative = OlderForm(ofSelectable, kCpDos);
  for (std::size_t i = negative.size() - 32; i < negative.size(); ++i) negative[i] = '\xFF';
  Owned<TEditor> l(Loaded(negative, status));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->CurPos, (TPoint{0, 0}));
  EXPECT_EQ(l->BlockEnd, (TPoint{0, 0}));
}

TEST_F(EditorDesktop, TheShellRegistersTheEditorThroughItsSeam) {
  ShellSeams.Editor.RegisterTypes = RegisterEditorTypes;
  RegisterAllStreamTypes();
  const TStreamRec* r = FindStreamRec(TEditor::TypeNumber);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(*r->VmtLink == typeid(TEditor));
  TTypeOwner owner{};
  ASSERT_TRUE(StreamTypeOwner(TEditor::TypeNumber, owner));
  EXPECT_EQ(owner, TTypeOwner::Editor);
  ShellSeams = TShellSeams();
}

TEST_F(EditorDesktop, AwakeningReadsTheFileAgain) {
  Owned<TEditor> e(Filled("T:\\SWAP.XLT"));
  int32_t status = 0;
  const std::string bytes = Stored(*e);
  Owned<TEditor> none(Loaded(bytes, status));
  none->Awaken();
  EXPECT_EQ(none->FileLoaded, 0) << "nothing reads it yet";
  // A reload as the window's does it: new text, cursor and block back at
  // the start.
  EditorHooks.Reload = [](TEditor& E, std::string_view, bool) {
    for (const char* l : {"a", "b", "c", "d", "e", "f", "g", "h"}) E.InsertLine(-1, l);
    E.CurPos = E.Delta = E.BlockStart = E.BlockEnd = TPoint{};
    E.ShowHighlight = 0;
    E.FileLoaded = 1;
  };
  Owned<TEditor> l(Loaded(bytes, status));
  l->Awaken();
  EXPECT_EQ(l->FileLoaded, 1);
  EXPECT_EQ(l->BlockStart, (TPoint{0, 1}));
  EXPECT_EQ(l->BlockEnd, (TPoint{2, 1}));
  EXPECT_EQ(l->BlockVisible, 1);
  EXPECT_EQ(l->Delta, (TPoint{1, 0}));
  EXPECT_EQ(l->ShowHighlight, 1);
  EXPECT_NE(l->MarkIds[8], 0);
  EXPECT_EQ(l->MarkIds[0], l->Lines->ItemOffset(1));
  EXPECT_EQ(l->MarkIds[4], 0);
}

TEST_F(EditorDesktop, SavingWritesTheWorkingCopyFirst) {
  static std::string gSeen;
  static int gChecks = 0;
  gChecks = 0;
  EditorHooks.Save = [](TEditor& E, bool, bool, bool, bool) -> uint32_t {
    gSeen = E.GetRawLine(1);
    return 10;
  };
  EditorHooks.CheckWatchedFiles = [](TEditor&) { ++gChecks; };
  Owned<TEditor> e(NewEditor({"one", "two"}));
  e->SetCurrentLine(1);
  e->EditLine = "TWO";
  EXPECT_EQ(e->Save(false, false, false, false), 10u);
  EXPECT_EQ(gSeen, "TWO");
  EXPECT_EQ(gChecks, 1);
  EXPECT_EQ(e->SaveAs(false, false), 11u) << "nothing saves under a new name yet";
  EXPECT_EQ(e->OpenOtherFile(false), 11u);
  EXPECT_EQ(gChecks, 2);
}

}  // namespace
}  // namespace qor

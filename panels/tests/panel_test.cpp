// The file panel on the headless console with a drive of fixed records:
// what it draws and in which colours, the partial drawing of a moved
// cursor, rereading that keeps the cursor and the selection, the list
// file, the information rows and the drive line, and the stored forms.
#include "panels/panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/objects.h"
#include "core/registry.h"
#include "core/streams.h"
#include "panels/companions.h"
#include "panels/drive.h"
#include "panels/registry.h"
#include "panels/sizefmt.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/gadgets/trashcan.h"
#include "shell/host/startstate.h"
#include "testkit/testkit.h"
#include "ui/lists/scrollbars.h"
#include "ui/tests/testapp.h"
#include "ui/tests/uitest.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

// A drive of listed entries: one name column Width cells wide (its last
// cell the divider), each line the record's shown name with Tag in front.
class FixtureDrive : public TDrive {
 public:
  struct Entry {
    std::string Name;
    uint16_t Attr = 0;
    int64_t Size = 0;
    uint32_t Crc = 0;  // a path checksum to give the record, 0: its own
  };
  std::vector<Entry> Entries;
  int32_t Width = 10;
  std::string Tag;

  explicit FixtureDrive(TFilePanel* P) : TDrive(0, P, 1) {
    Dir = "T:\\list";
    Layout = TPanelViewMode();
    Layout.Letters = "N";
    Layout.Widths[0] = static_cast<uint8_t>(Width);
    Layout.Value = kVmSplitNames | kVmAlignExt;
  }
  TFileCollection* ReadDirectory(uint8_t SortMode, uint16_t, const TPanelFilter&, String& FreeText,
                                 int64_t& TotalSize, int32_t& FileCount, int32_t& DirCount) override {
    auto* c = new TFileCollection(16, 32);
    c->Duplicates = true;
    c->Panel = Owner;
    c->SortMode = SortMode;
    NameColumnWidth = static_cast<uint8_t>(Width);
    FileCount = DirCount = 0;
    TotalSize = 0;
    for (const Entry& e : Entries) {
      TFileRec* r = NewFileRec(e.Name, 0, e.Size, 0, 0, 0, e.Attr, SharedDir(), e.Name, Layout, false);
      if (e.Crc) r->PathCrc = e.Crc;
      (e.Attr & kFaDirectory) ? ++DirCount : ++FileCount;
      TotalSize += e.Size;
      c->Insert(r);
    }
    FreeText = "1,234";
    return c;
  }
  void FormatFileLine(TDrawBuffer& B, int32_t X, const TFileRec* R, uint8_t Attr,
                      const TPanelViewMode&) override {
    std::string t = Tag + std::string(PStrView(R->Shown));
    t.resize(static_cast<std::size_t>(Width - 1), ' ');
    MoveStr(B.Data() + X, t, Attr);
  }
  void ColorColumnDividers(TDrawBuffer& B, int32_t X, int32_t, TDrawCell NameCell, TDrawCell DividerCell,
                           int32_t, const TPanelViewMode&) override {
    (void)NameCell;
    B[X + Width - 1] =
        static_cast<TDrawCell>((DividerCell & 0xFF) | (B[X + Width - 1] & 0xF000) | (DividerCell & 0x0F00));
  }
  int32_t CalcLineWidth() override { return Width; }
  void MakeColumnHeader(String& S, int32_t) override {
    S = "   ~Name~  ";
    S += '\xB3';
  }
  void PutName(const TFileRec* R, TDrawBuffer& B, uint8_t Attr) override {
    MoveStr(B.Data(), R->NameText(), Attr);
  }
  String CheckDriveReady() override { return Dir; }
};

// The panels' window in the stand-in application: a group with the
// panels' palette.
class PanelWindow : public TGroup {
 public:
  explicit PanelWindow(const TRect& R) : TGroup(R) {}
  TPalette GetPalette() override { return PanelWindowPalette; }
};

class Panel : public test::UiTest {
 protected:
  explicit Panel(int Cols = 60, int Rows = 20) : test::UiTest(Cols, Rows) {}
  void SetUp() override {
    test::UiTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    RegisterPanelTypes();
    FileManagerSetup.Show = 0;
    PanelDefaults.Show = 0;
    PanelDefaults.Sorting = 0;
    App = new test::TestApp;
    Win = new PanelWindow(TRect(0, 0, 60, 20));
    App->Insert(Win);
  }
  void TearDown() override {
    FreeObject(App);
    DoneDriveTexts();
    ResetPanelState();
    test::UiTest::TearDown();
  }

  // A panel of Rows x Cols at (2, 2) with its scroll bar, on the fixture
  // drive with Names (a trailing "/" makes a directory), focused.
  TFilePanel* MakePanel(std::vector<std::string> Names, int32_t Cols = 30, int32_t Rows = 6) {
    Bar = new TPanelScrollBar(TRect(2 + Cols, 2, 3 + Cols, 2 + Rows));
    Win->Insert(Bar);
    P = new TFilePanel(TRect(2, 2, 2 + Cols, 2 + Rows), 0, Bar);
    FreeObject(P->Drive);
    Drive = new FixtureDrive(P);
    P->Drive = Drive;
    SetEntries(std::move(Names));
    Win->Insert(P);
    P->ReadDrive();
    return P;
  }
  void SetEntries(std::vector<std::string> Names) {
    Drive->Entries.clear();
    for (std::string& n : Names) {
      FixtureDrive::Entry e;
      if (!n.empty() && n.back() == '/') {
        n.pop_back();
        e.Attr = kFaDirectory;
      }
      e.Name = n;
      e.Size = static_cast<int64_t>(n.size()) * 100;
      Drive->Entries.push_back(e);
    }
  }
  TFileRec* Named(std::string_view Name) {
    for (int32_t i = 0; i < P->Files->Count; ++i)
      if (P->Files->Rec(i)->NameText() == Name) return P->Files->Rec(i);
    return nullptr;
  }
  std::vector<std::string> SelectedNames() {
    std::vector<std::string> s;
    for (int32_t i = 0; i < P->Files->Count; ++i)
      if (P->Files->Rec(i)->Selected) s.emplace_back(P->Files->Rec(i)->NameText());
    return s;
  }
  void Select(std::string_view Name) {
    Named(Name)->Selected = 1;
    P->RecountSelection();
  }
  uint8_t AttrAt(int X, int Y) { return static_cast<uint8_t>(Con.AttrAt(X, Y)); }
  uint8_t Colour(TView* V, uint16_t N) { return static_cast<uint8_t>(V->GetColor(N)); }

  test::TestApp* App = nullptr;
  PanelWindow* Win = nullptr;
  TPanelScrollBar* Bar = nullptr;
  TFilePanel* P = nullptr;
  FixtureDrive* Drive = nullptr;
};

TEST_F(Panel, DrawsRecordsDownTheColumnsInTheirColours) {
  MakePanel({"b", "a", "sub/", "c", "d", "e", "f", "g", "h"}, 30, 4);
  P->SetState(sfFocused, true);
  Select("c");
  P->SetCurrent(2);
  P->DrawView();
  // Directories first, then by name; four rows a column, columns of 10.
  EXPECT_EQ(Glyphs(2, 2, 30), "sub      │d        │h         ");
  EXPECT_EQ(Glyphs(2, 3, 30), "a        │e        │          ");
  EXPECT_EQ(Glyphs(2, 4, 30), "b        │f        │          ");
  EXPECT_EQ(Glyphs(2, 5, 30), "c        │g        │          ");
  // The cursor (record 2, "b") focused, the selected "c", a plain record.
  EXPECT_EQ(AttrAt(2, 4), Colour(P, 4));
  EXPECT_EQ(AttrAt(2, 5), Colour(P, 3));
  EXPECT_EQ(AttrAt(2, 3), Colour(P, 1));
  EXPECT_EQ(AttrAt(11, 3), Colour(P, 2));
  EXPECT_EQ(P->TopItem, 0);
  EXPECT_EQ(P->CursorX, 0);
  EXPECT_EQ(P->CursorRow, 3);

  // Not focused, the cursor takes the record's own colour; the selected
  // cursor record its colour 5 only while focused.
  P->SetState(sfFocused, false);
  P->DrawView();
  EXPECT_EQ(AttrAt(2, 4), Colour(P, 1));
  FileManagerSetup.Options |= 0x2000;
  P->DrawView();
  EXPECT_EQ(AttrAt(2, 4), Colour(P, 7));
}

TEST_F(Panel, HeaderRowSortLetterMarksAndAnEmptyList) {
  FileManagerSetup.Show = 0x01 | 0x10 | 0x20;
  MakePanel({"one", "two"}, 20, 4);
  P->PanelOptions |= kPoReverse;
  P->ReadDrive();
  Select("two");
  P->DrawView();
  // The header repeated per item column, the sort letter over its first
  // cell (upper case in reverse order), the mark at the selected record.
  EXPECT_EQ(Glyphs(3, 2, 19), "  Name  │   Name   ");
  EXPECT_EQ(Con.CharAt(2, 2), static_cast<uint8_t>(SortLetter(0, true)));
  EXPECT_EQ(Glyphs(2, 3, 6), "two  √");
  EXPECT_EQ(Glyphs(2, 4, 6), "one   ");
  EXPECT_EQ(P->PerPage(), 6);

  SetEntries({});
  P->ReadDrive();
  P->DrawView();
  EXPECT_EQ(P->TopItem, 0);
  EXPECT_EQ(Glyphs(2, 3, 20), std::string(20, ' '));
}

TEST_F(Panel, MovingTheCursorWithinThePageRedrawsOnlyTheTwoItems) {
  MakePanel({"a", "b", "c", "d", "e", "f"}, 20, 3);
  P->SetState(sfFocused, true);
  P->DrawView();
  Drive->Tag = "*";
  P->PartialDraw = 1;
  P->SetCurrent(4);
  P->DrawView();
  EXPECT_EQ(Glyphs(2, 2, 20), "*a       │d         ");
  EXPECT_EQ(Glyphs(2, 3, 20), "b        │*e        ");
  EXPECT_EQ(Glyphs(2, 4, 20), "c        │f         ");
  EXPECT_EQ(AttrAt(12, 3), Colour(P, 4));
  EXPECT_EQ(AttrAt(2, 2), Colour(P, 1));
  EXPECT_EQ(P->PartialDraw, 0);
  // A move that scrolls the page draws everything.
  P->PartialDraw = 1;
  Drive->Tag = "+";
  SetEntries({"a", "b", "c", "d", "e", "f", "g", "h"});
  P->ReadDrive();
  P->SetCurrent(7);
  P->DrawView();
  EXPECT_EQ(P->TopItem, 2);
  EXPECT_EQ(Glyphs(2, 2, 20), "+c       │+f        ");
}

TEST_F(Panel, RereadKeepsTheCursorAndTheSelectionOfCaseTwinsApart) {
  MakePanel({"README", "readme", "Foo", "x", "y"});
  Select("README");
  Select("Foo");
  P->SetCurrent(P->Files->IndexOf(Named("readme")));
  // README goes, Foo is renamed FOO, a file is added before the cursor.
  SetEntries({"readme", "FOO", "x", "y", "Aaa"});
  P->Reread();
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"FOO"});
  EXPECT_EQ(P->SelCount, 1);
  EXPECT_EQ(P->SelSize, 300);
  EXPECT_EQ(P->CurrentRec()->NameText(), "readme");

  // The cursor's record gone: the cursor stays at its index.
  P->SetCurrent(P->Files->IndexOf(Named("x")));
  const int32_t at = P->Current();
  SetEntries({"readme", "FOO", "y", "Aaa"});
  P->Reread();
  EXPECT_EQ(P->Current(), at);
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"FOO"});

  // Another drive letter: the cursor at the top.
  P->SetCurrent(3);
  Drive->Dir = "U:\\list";
  P->Reread();
  EXPECT_EQ(P->Current(), 0);
}

TEST_F(Panel, StoredPanelComesBackWithItsSelectionMatchedByChecksumAndName) {
  MakePanel({"keep", "gone", "twin", "cur"});
  ActivePanel = P;
  StartupDefaults.UnLoad = 0;
  Select("keep");
  Select("gone");
  Select("twin");
  P->SetCurrent(P->Files->IndexOf(Named("cur")));
  Local<TMemoryStream> s;
  s.Put(P);
  ASSERT_EQ(s.Status, stOk);
  s.Seek(0);
  auto* q = s.GetAs<TFilePanel>();
  ASSERT_NE(q, nullptr);
  ASSERT_NE(q->Files, nullptr);
  EXPECT_EQ(q->Files->Count, 4);  // the three selected and the current one
  EXPECT_EQ(q->NeedsRestore, 1);
  // The loaded panel on a drive where "gone" is missing and another name
  // carries "twin"'s checksum.
  const uint32_t twinCrc = Named("twin")->PathCrc;
  FreeObject(q->Drive);
  auto* d = new FixtureDrive(q);
  q->Drive = d;
  for (const char* n : {"keep", "cur", "other"}) d->Entries.push_back({n, 0, 10, 0});
  d->Entries.back().Crc = twinCrc;
  Win->Insert(q);
  q->ScrollBar = new TPanelScrollBar(TRect(40, 2, 41, 8));
  Win->Insert(q->ScrollBar);
  q->Reread();
  EXPECT_EQ(q->CurrentRec()->NameText(), "cur");
  std::vector<std::string> sel;
  for (int32_t i = 0; i < q->Files->Count; ++i)
    if (q->Files->Rec(i)->Selected) sel.emplace_back(q->Files->Rec(i)->NameText());
  EXPECT_EQ(sel, std::vector<std::string>{"keep"});
  EXPECT_EQ(q->SelCount, 1);
}

TEST_F(Panel, ListFileHoldsHostNamesAndLeavesOutNamesWithLineEnds) {
  const std::string dir = test::MakeTempDir("list");
  test::MapDrive('T', dir);
  TempList0Name = "T:\\z.0";
  TempList1Name = "T:\\z.1";
  MakePanel({"a b", "c", "bad\nname"});
  Drive->Dir = "T:\\";
  P->ReadDrive();
  const auto read = [&](const std::string& F) {
    std::ifstream in(dir + "/" + F);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  String name;
  TFileRec* rec = nullptr;
  P->SetState(sfSelected, false);
  FileManagerSetup.Options &= ~0x2000000u;
  // Nothing selected: the current name; not selected: the first file.
  P->WriteSelectionList(name, rec);
  EXPECT_EQ(name.view(), "T:\\z.0");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(read("z.0"), std::string(rec->NameText()) + "\n");
  Select("a b");
  Select("bad\nname");
  Select("c");
  FileManagerSetup.Options |= 0x2000000;
  P->SetState(sfSelected, true);
  testing::internal::CaptureStdout();
  P->WriteSelectionList(name, rec);
  const std::string told = testing::internal::GetCapturedStdout();
  EXPECT_EQ(name.view(), "T:\\z.1");
  EXPECT_EQ(read("z.1"), dir + "/a b\n" + dir + "/c\n");
  EXPECT_NE(told.find('1'), std::string::npos) << told;
}

TEST_F(Panel, FormatCountAndSizeFitsItsField) {
  EXPECT_EQ(FormatCountAndSize(5, 3, 100).view(), "");
  // The size in what the count leaves, a blank on each side while they fit.
  const std::string size(FormatSizeField(1234, 18, nullptr, kSizePanel).view());
  const std::string plain = size + "/3";
  EXPECT_EQ(FormatCountAndSize(20, 3, 1234).view(), plain.size() + 2 <= 20 ? " " + plain + " " : plain);
  EXPECT_EQ(FormatCountAndSize(8, 12, 5).view(),
            " " + std::string(FormatSizeField(5, 5, nullptr, kSizePanel).view()) + "/12 ");
  EXPECT_EQ(FormatCountAndSize(6, 12, 5).view(), "");
}

TEST_F(Panel, InformationRowsAndTheQuickSearchRow) {
  FileManagerSetup.Show = 0x08;
  MakePanel({"alpha", "beta"}, 30, 4);
  P->PanelOptions = kPoNameRow | kPoFreeRow | kPoSelectionText;
  auto* info = new TPanelInfoLine(TRect(2, 6, 32, 9), P);
  P->InfoLine = info;
  Win->Insert(info);
  Select("beta");
  // Row 1: the line with the column ends and the selection.
  const std::string sel(FormatCountAndSize(14, 1, 400).view());
  EXPECT_EQ(info->RowText(1).substr(1, sel.size()), sel);
  EXPECT_EQ(static_cast<uint8_t>(info->RowText(1)[19]), 0xC1);
  EXPECT_EQ(static_cast<uint8_t>(info->RowText(1)[29]), 0xC4);
  // Row 2: the current name; row 4: the free space centred.
  EXPECT_EQ(info->RowText(2).substr(0, 6), "alpha ");
  std::string free = "~1,234" + std::string(GetString(137).view()) + "T:";
  std::erase(free, '~');
  const std::string row4 = info->RowText(4);
  EXPECT_NE(row4.find(free), std::string::npos) << row4;
  // The quick search replaces row 4 and shows the text without its star.
  P->SearchActive = 1;
  P->SearchMask.Mask = "al~*";
  EXPECT_EQ(info->RowText(4).substr(0, GetString(1003).size() + 3),
            std::string(GetString(1003).view()) + "al~");
  EXPECT_EQ(P->HelpCtx, 3013);
  P->SearchActive = 0;
  info->RowText(4);
  EXPECT_EQ(P->HelpCtx, 1100);
}

TEST_F(Panel, DriveLineCutsTheLettersAroundTheCurrentDrive) {
  FileManagerSetup.Show = 0x02 | 0x04;
  MakePanel({"a"}, 20, 4);
  auto* line = new TPanelDriveLine(TRect(2, 6, 22, 7), P);
  Win->Insert(line);
  line->Drives = "ABCDEFGHIJKLMNOPQRST";
  Drive->Dir = "C:\\x";
  line->DrawView();
  EXPECT_EQ(line->ShownLetters.view(), "[ABCDEFGHIJKLMNOPQ\x10]");
  EXPECT_EQ(AttrAt(5, 6), Colour(line, 3));
  Drive->Dir = "S:\\x";
  line->DrawView();
  EXPECT_EQ(line->ShownLetters.view(),
            "[\x11"
            "DEFGHIJKLMNOPQRST]");
  EXPECT_EQ(line->LetterScroll, 1);
  // A mask of the filter takes its place at the right.
  line->Drives = "CD";
  P->Mask.FilterMask = "*.cpp;*.h";
  line->DrawView();
  EXPECT_EQ(line->ShownLetters.view(), "[ C D ]");
  EXPECT_EQ(Glyphs(2 + 20 - 7, 6, 7), "<cpp;h>");
  P->Mask.FilterMask = "*.*";
  line->DrawView();
  EXPECT_EQ(Glyphs(2 + 20 - 3, 6, 3), Win->GetState(sfActive) ? "═══" : "───");
}

TEST_F(Panel, ScrollBarLeavesTheCommandLineAndSelectionKeys) {
  const auto leaves = [](uint32_t Code) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    return PanelScrollBarLeaves(e);
  };
  using os::PcKey;
  FileManagerSetup.Options &= ~0x20u;
  EXPECT_TRUE(leaves(os::KeyCodeOf(PcKey::E, os::kModCtrl)));
  EXPECT_TRUE(leaves(os::kbLeft));
  EXPECT_TRUE(leaves(os::KeyCodeOf(PcKey::Up, os::kModShift)));
  EXPECT_FALSE(leaves(os::kbUp));
  EXPECT_FALSE(leaves(os::kbPgDn));
  EXPECT_FALSE(leaves(os::KeyCodeOf(PcKey::Left, os::kModShift)));
  EXPECT_FALSE(leaves('a'));
  FileManagerSetup.Options |= 0x20;
  EXPECT_FALSE(leaves(os::kbLeft));
}

TEST_F(Panel, CompanionsAndTheDividerStoreAndLoad) {
  MakePanel({"a"});
  ActivePanel = P;
  StartupDefaults.UnLoad = 0;
  auto* group = new TGroup(TRect(0, 0, 60, 20));
  App->Insert(group);
  Win->Delete(P);
  Win->Delete(Bar);
  group->Insert(Bar);
  group->Insert(P);
  auto* header = new TPanelHeader(TRect(2, 1, 10, 2), P);
  auto* sort = new TPanelSortIndicator(TRect(1, 1, 2, 2), P);
  auto* info = new TPanelInfoLine(TRect(2, 8, 32, 9), P);
  auto* drives = new TPanelDriveLine(TRect(2, 9, 32, 10), P);
  auto* divider = new TPanelDivider(TRect(30, 1, 32, 19), 60);
  for (TView* v : std::initializer_list<TView*>{header, sort, info, drives, divider}) group->Insert(v);
  P->Header = header;
  P->SortIndicator = sort;
  P->InfoLine = info;
  P->DriveLine = drives;
  divider->SavedTotal = 7;
  info->SavedHelpCtx = 5;
  Local<TMemoryStream> s;
  s.Put(group);
  ASSERT_EQ(s.Status, stOk);

  // The divider: its view, then the eight numbers, SavedTotal again last.
  Local<TMemoryStream> d;
  divider->Store(d);
  d.Seek(d.GetSize() - 32);
  std::vector<int32_t> longs;
  for (int i = 0; i < 8; ++i) longs.push_back(d.ReadNum<int32_t>());
  EXPECT_EQ(longs, (std::vector<int32_t>{31, 60, 0, 7, 0, 0, 0, 7}));

  s.Seek(0);
  Owned<TBaseObject> back(s.Get());
  auto* w = dynamic_cast<TGroup*>(back.get());
  ASSERT_NE(w, nullptr);
  TFilePanel* q = nullptr;
  TPanelDivider* div = nullptr;
  for (TView* v = w->First(); v; v = v->NextView()) {
    if (!q) q = dynamic_cast<TFilePanel*>(v);
    if (!div) div = dynamic_cast<TPanelDivider*>(v);
  }
  ASSERT_NE(q, nullptr);
  ASSERT_NE(div, nullptr);
  EXPECT_EQ(div->Extra2, 7);
  EXPECT_EQ(div->Pos, 31);
  ASSERT_NE(q->Header, nullptr);
  EXPECT_EQ(q->Header->Panel, q);
  ASSERT_NE(q->SortIndicator, nullptr);
  EXPECT_EQ(q->SortIndicator->Panel, q);
  ASSERT_NE(q->InfoLine, nullptr);
  EXPECT_EQ(q->InfoLine->Panel, q);
  ASSERT_NE(q->DriveLine, nullptr);
  EXPECT_EQ(q->DriveLine->Panel, q);
  EXPECT_NE(q->ScrollBar, nullptr);
  // Awakened, the loaded panel read its drive.
  EXPECT_EQ(q->NeedsRestore, 0);
  EXPECT_NE(q->Files, nullptr);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST_F(Panel, HeaderCentresTheDirectoryAndHidesWhenItDoesNotFit) {
  MakePanel({"a"}, 30, 4);
  auto* header = new TPanelHeader(TRect(2, 1, 32, 2), P);
  Win->Insert(header);
  P->Header = header;
  P->SetState(sfSelected, true);
  P->RedrawAll();
  EXPECT_EQ(header->Origin.X, 2 + (30 - 7 - 5) / 2);
  EXPECT_EQ(header->Size.X, 9);
  EXPECT_EQ(Glyphs(header->Origin.X, 1, 9), " T:\\list ");
  EXPECT_EQ(AttrAt(header->Origin.X + 1, 1), Colour(header, 1));
  // A long directory is shortened to the panel's width less 13; a panel
  // too narrow for any text shows no header until it is wide again.
  Drive->Dir = "T:\\a directory far too long for the panel";
  P->Reread();
  EXPECT_TRUE(header->GetState(sfVisible));
  EXPECT_LE(header->Size.X, 30 - 13 + 2);
  P->GrowTo(12, 4);
  header->Refresh();
  EXPECT_FALSE(header->GetState(sfVisible));
  P->GrowTo(30, 4);
  Drive->Dir = "T:\\b";
  P->Reread();
  EXPECT_TRUE(header->GetState(sfVisible));
  EXPECT_EQ(header->Size.X, 6);
}

TEST_F(Panel, StoredPanelCutAtEveryLengthLoadsSafely) {
  MakePanel({"one", "two", "three"});
  ActivePanel = P;
  StartupDefaults.UnLoad = 0;
  Select("two");
  Local<TMemoryStream> s;
  s.Put(P);
  ASSERT_EQ(s.Status, stOk);
  const int64_t size = s.GetSize();
  std::vector<char> bytes(static_cast<std::size_t>(size));
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  for (int64_t n = 0; n < size; ++n) {
    Local<TMemoryStream> cut;
    cut.Write(bytes.data(), static_cast<std::size_t>(n));
    cut.Seek(0);
    TBaseObject* o = cut.Get();
    if (o) FreeObject(o);
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The panel on the directory drive of a mapped fixture directory.
class DiskPanel : public Panel {
 protected:
  DiskPanel() : Panel(64, 22) {}
  TFilePanel* Open(uint8_t ViewMode, int32_t Cols, int32_t Rows) {
    Dir_ = test::MakeTempDir("disk");
    const auto file = [&](const std::string& Name, int64_t Size) {
      std::ofstream(Dir_ + "/" + Name) << std::string(static_cast<std::size_t>(Size), 'x');
    };
    file("alpha.txt", 5);
    file("Beta.cpp", 1234);
    file(".profile", 0);
    std::filesystem::create_directory(Dir_ + "/sub");
    const auto fixed = std::filesystem::file_time_type::clock::now();
    for (const char* n : {"alpha.txt", "Beta.cpp", ".profile", "sub"})
      std::filesystem::last_write_time(Dir_ + "/" + n, fixed);
    test::MapDrive('T', Dir_);
    Bar = new TPanelScrollBar(TRect(2 + Cols, 2, 3 + Cols, 2 + Rows));
    Win->Insert(Bar);
    P = new TFilePanel(TRect(2, 2, 2 + Cols, 2 + Rows), 'T' - 'A' + 1, Bar);
    Win->Insert(P);
    P->Drive->SetViewMode(ViewMode);
    P->ReadDrive();
    return P;
  }
  std::string Dir_;
};

TEST_F(DiskPanel, ModesOneAndTenOnADisk) {
  FileManagerSetup.Show = 0x01 | 0x02 | 0x08 | 0x20;
  PanelDefaults.Show = kPoNameRow | kPoFreeRow;
  Open(1, 40, 6);
  auto* info = new TPanelInfoLine(TRect(0, 0, 0, 0), P);
  auto* line = new TPanelDriveLine(TRect(0, 0, 0, 0), P);
  Win->Insert(info);
  Win->Insert(line);
  P->InfoLine = info;
  P->DriveLine = line;
  line->Drives = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  P->ChangeBounds(TRect(2, 2, 42, 11));
  P->SetState(sfFocused, true);
  P->RedrawAll();
  line->DrawView();
  // The header row with the sort letter, directories first, the name
  // split at its extension, the attribute mark of a hidden file; the row
  // under the list with the columns' ends, the current name, the free
  // space and the drive line with the current drive marked.
  const std::vector<std::string> list = {"n   Name    │  Size   │", "sub         │  SUB-DIR│",
                                         ".profile▒   │        0│", "alpha    txt│        5│",
                                         "Beta     cpp│    1,234│"};
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(Glyphs(2, 2 + y, 40).substr(0, list[static_cast<std::size_t>(y)].size()),
              list[static_cast<std::size_t>(y)]);
  EXPECT_EQ(Glyphs(2, 8, 40), "────────────┴─────────┴────────┴─────┴──");
  EXPECT_EQ(Glyphs(2, 9, 4), "sub ");
  EXPECT_NE(Glyphs(2, 10, 40).find("free on T:"), std::string::npos);
  const std::string frame = Win->GetState(sfActive) ? "════" : "────";
  EXPECT_EQ(Glyphs(2, 11, 32), "[ABCDEFGHIJKLMNOPQRSTUVWXYZ]" + frame);
  EXPECT_EQ(AttrAt(2 + 20, 11), Colour(line, 3));
  EXPECT_EQ(AttrAt(2, 3), Colour(P, 4));

  // The wide mode: one name column as wide as the panel and one more.
  P->Drive->SetViewMode(10);
  P->ReadDrive();
  P->RedrawAll();
  EXPECT_EQ(Glyphs(2, 2, 40), "n                 Name                  ");
  EXPECT_EQ(Glyphs(2, 5, 40), "alpha" + std::string(32, ' ') + "txt");
  EXPECT_EQ(Glyphs(2, 8, 40), std::string("────────────────────────────────────────"));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Writes down the commands and broadcasts it gets with their texts.
class Listener : public TGroup {
 public:
  explicit Listener(const TRect& R) : TGroup(R) { EventMask = 0xFFFF; }
  TPalette GetPalette() override { return PanelWindowPalette; }
  void HandleEvent(TEvent& E) override {
    if (E.What & (evCommand | evBroadcast)) {
      const bool withText = E.Message.Command == cmPanelGoDir || E.Message.Command == cmDropTarget;
      Heard.push_back(
          {E.Message.Command, withText && E.Message.InfoPtr
                                  ? std::string(static_cast<const String*>(E.Message.InfoPtr)->view())
                                  : std::string()});
      if (E.What == evCommand) ClearEvent(E);
      return;
    }
    TGroup::HandleEvent(E);
  }
  std::vector<std::pair<uint32_t, std::string>> Heard;
};

class LoggedPanel : public TFilePanel {
 public:
  using TFilePanel::TFilePanel;
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand) {
      Heard.push_back(
          {E.Message.Command,
           E.Message.InfoPtr ? std::string(static_cast<const String*>(E.Message.InfoPtr)->view()) : ""});
      ClearEvent(E);
    }
  }
  std::vector<std::pair<uint32_t, std::string>> Heard;
};

TEST_F(Panel, DriveLineClicksAndDropsOnItsLetters) {
  FileManagerSetup.Show = 0x02;
  auto* side = new Listener(TRect(0, 0, 40, 12));
  App->Insert(side);
  auto* bar = new TPanelScrollBar(TRect(30, 1, 31, 5));
  side->Insert(bar);
  auto* p = new LoggedPanel(TRect(1, 1, 30, 5), 0, bar);
  side->Insert(p);
  auto* line = new TPanelDriveLine(TRect(1, 5, 30, 6), p);
  side->Insert(line);
  line->Drives = "CT";
  const std::string dir = test::MakeTempDir("drop");
  test::MapDrive('T', dir);
  line->DrawView();
  ASSERT_EQ(line->ShownLetters.view(), "[ C T ]");
  const auto click = [&](int X, uint8_t Buttons, bool Double) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = Buttons;
    e.Mouse.Double = Double ? 1 : 0;
    e.Mouse.Where = TPoint{1 + X, 5};
    line->HandleEvent(e);
  };
  String expected;
  LfnGetDir('T' - 'A' + 1, expected);
  click(4, mbLeftButton, false);
  click(4, mbLeftButton, true);
  click(6, mbLeftButton, false);
  ASSERT_EQ(p->Heard.size(), 2u);
  EXPECT_EQ(p->Heard[0], (std::pair<uint32_t, std::string>{cmPanelGoDir, std::string(expected.view())}));
  EXPECT_EQ(p->Heard[1].first, cmPanelPassiveDir);
  EXPECT_EQ(side->Heard.back().first, cmToggleRight);

  // Files dropped over T: the sender hears 11030 with T's directory.
  auto* source = new Listener(TRect(0, 0, 1, 1));
  App->Insert(source);
  TTrashDrop drop;
  drop.Source = source;
  MouseWhere = TPoint{1 + 4, 5};
  TEvent e;
  e.What = evBroadcast;
  e.Message.Command = cmFilesDropped;
  e.Message.InfoPtr = &drop;
  line->HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  ASSERT_FALSE(source->Heard.empty());
  EXPECT_EQ(source->Heard.back(),
            (std::pair<uint32_t, std::string>{cmDropTarget, std::string(expected.view())}));
  EXPECT_EQ(DropTargetDir.view(), expected.view());
}

// The panel's own keys and the dispatcher's rows, on a focused panel.
class PanelEvents : public Panel {
 protected:
  void Key(uint32_t K, uint8_t Shift = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = K;
    e.Key.ShiftByte = Shift;
    P->HandleEvent(e);
  }
  void Wheel(bool Up) {
    TEvent e;
    e.What = evMouseWheel;
    e.Mouse.Buttons = Up ? mbWheelBack : 0;
    P->HandleEvent(e);
  }
  // The command's event after the panel: whether it was cleared.
  bool Cleared(uint32_t Command, void* Info = nullptr) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    e.Message.InfoPtr = Info;
    P->HandleEvent(e);
    return e.What == evNothing;
  }
};

TEST_F(PanelEvents, QuickSearchKeepsItsTextWhenNothingMatchesAndEscEndsIt) {
  MakePanel({"alpha", "beta", "bravo"});
  P->DrawView();
  P->SearchActive = 1;
  Key('b');
  EXPECT_EQ(P->CurrentRec()->NameText(), "beta");
  const std::string before(P->SearchMask.Mask.view());
  Key('z');  // nothing fits "bz*": the text stays
  EXPECT_EQ(std::string(P->SearchMask.Mask.view()), before);
  EXPECT_EQ(P->CurrentRec()->NameText(), "beta");
  Key('r');
  EXPECT_EQ(P->CurrentRec()->NameText(), "bravo");
  Key(os::kbEsc);
  EXPECT_EQ(P->SearchActive, 0);
}

TEST_F(PanelEvents, InsertMovesOverDotDotWithoutSelectingItAndTheWheelMovesTheCursorAtTheEnd) {
  MakePanel({"..", "a", "b"});
  FileManagerSetup.Options2 = 0x10;
  P->SetCurrent(0);
  Key(os::kbIns);
  EXPECT_EQ(P->Current(), 1);
  EXPECT_EQ(P->SelCount, 0);
  Key(os::kbIns);
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"a"});
  EXPECT_EQ(P->SelSize, 100);
  EXPECT_EQ(P->Current(), 2);
  Key(os::kbHome);
  Wheel(false);  // the whole list is on the page: the cursor moves
  EXPECT_EQ(P->Current(), 1);
  Key(os::kbEnd);
  EXPECT_EQ(P->Current(), 2);
}

TEST_F(PanelEvents, DispatcherRowsAndWhetherTheyClearTheEvent) {
  MakePanel({"a/", "b", "c"});
  // 17114 beyond the list changes nothing, within it moves the cursor.
  EXPECT_TRUE(Cleared(17114, reinterpret_cast<void*>(intptr_t{9})));
  EXPECT_EQ(P->Current(), 0);
  EXPECT_TRUE(Cleared(17114, reinterpret_cast<void*>(intptr_t{2})));
  EXPECT_EQ(P->Current(), 2);
  // 17120 twice: the directories go, then the re-read brings them back.
  EXPECT_TRUE(Cleared(17120));
  EXPECT_EQ(Named("a"), nullptr);
  EXPECT_TRUE(Cleared(17120));
  EXPECT_NE(Named("a"), nullptr);
  // 169 while Busy waits; it is not cleared.
  Drive->Entries.push_back({"d", 0, 1, 0});
  P->Busy = 1;
  EXPECT_FALSE(Cleared(169));
  EXPECT_EQ(Named("d"), nullptr);
  EXPECT_EQ(P->RereadPending, 1);
  P->Busy = 0;
  EXPECT_FALSE(Cleared(169));
  EXPECT_NE(Named("d"), nullptr);
  String text;
  EXPECT_FALSE(Cleared(10303, &text));
  EXPECT_EQ(text.view(), P->Dir.view());
  TFilePanel* asked = nullptr;
  EXPECT_TRUE(Cleared(17112, &asked));
  EXPECT_EQ(asked, P);
  EXPECT_TRUE(Cleared(65507, &text));
  EXPECT_EQ(text.view(), P->CurrentRec()->NameText());
  EXPECT_FALSE(Cleared(193));
}

TEST_F(PanelEvents, AFinishedRecordUnselectsOnlyTheRecordOfItsNameAmongSharedChecksums) {
  MakePanel({"x", "y"});
  Drive->Entries[0].Crc = Drive->Entries[1].Crc = 77;
  P->ReadDrive();
  Select("x");
  Select("y");
  TFileRec* done = CopyFileRec(Named("y"));
  EXPECT_TRUE(Cleared(10001, done));
  DisposeFileRec(done);
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"x"});
  EXPECT_EQ(P->SelCount, 1);
}

}  // namespace
}  // namespace qor

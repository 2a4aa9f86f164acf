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
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/objects.h"
#include "core/pathnames.h"
#include "core/registry.h"
#include "core/streams.h"
#include "panels/companions.h"
#include "panels/drive.h"
#include "panels/registry.h"
#include "panels/seams.h"
#include "panels/sizefmt.h"
#include "platform/environ.h"
#include "platform/keycodes.h"
#include "shell/base/services.h"
#include "shell/app/app.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "shell/gadgets/trashcan.h"
#include "shell/host/startstate.h"
#include "testkit/testkit.h"
#include "ui/lists/scrollbars.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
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

// 10020 and 10019 show a path or a drive's directory, 170 the drive the
// menu gives; 10004 reads a panel again only for a directory its drive
// holds; nothing of it while a long operation works on the panel.
TEST_F(DiskPanel, PathsDrivesTheDriveMenuAndChangedDirectoriesOnADisk) {
  Open(1, 40, 6);
  const auto send = [&](uint32_t Command, void* Info) { return Message(P, evCommand, Command, Info); };
  String root = P->Dir;
  String sub = P->Dir;
  AddBackslash(sub);
  sub += "sub";
  P->Busy = 1;
  EXPECT_EQ(send(10020, &sub), nullptr);
  P->Busy = 0;
  EXPECT_NE(send(10020, &sub), nullptr);  // the sender hears an answer
  EXPECT_TRUE(SameIgnoringCase(P->Dir.view(), sub.view()));
  String letter = "T";
  send(10019, &letter);
  String current;
  LfnGetDir('T' - 'A' + 1, current);
  EXPECT_TRUE(SameIgnoringCase(P->Dir.view(), current.view()));
  // 170 takes the drive menu's slot; without it the command is disabled.
  EXPECT_FALSE(PanelCommandWorks(170));
  ShellServices.Panels.ExecDriveMenu = [](int32_t, int32_t) { return String("T:"); };
  EXPECT_TRUE(PanelCommandWorks(170));
  send(10020, &sub);
  EXPECT_NE(send(170, nullptr), nullptr);
  EXPECT_TRUE(SameIgnoringCase(P->Dir.view(), current.view()));
  // A new file in the shown directory: 10004 for another directory of the
  // drive leaves the list, for the shown one reads it.
  send(10020, &root);
  const int32_t listed = P->Files->Count;
  std::ofstream(Dir_ + "/gamma") << "g";
  send(10004, &sub);
  EXPECT_EQ(P->Files->Count, listed);
  send(10004, &root);
  EXPECT_EQ(P->Files->Count, listed + 1);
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

// What the dispatcher's seams heard: the panel and the command (or key).
struct SeamLog {
  static inline std::vector<std::pair<std::string, uint32_t>> Heard;
  static inline int32_t KeyInfo = 0;
  template <int N>
  static void Take(TFilePanel*, TEvent& E) {
    static const char* const kNames[] = {"DirChanges", "Selections", "Small", "Drives", "Rename",
                                         "ViewModes",  "FileDialogs", "Codings", "Keys"};
    Heard.emplace_back(kNames[N], E.What == evKeyDown ? E.Key.KeyCode : E.Message.Command);
    if (E.What == evKeyDown) KeyInfo = PanelKeyInfo(E);
  }
};

TEST_F(PanelEvents, RowsOfOtherProceduresReachTheirSeamAndClearAsTheRowSays) {
  MakePanel({"a/", "b"});
  SeamLog::Heard.clear();
  struct Row {
    uint32_t Command;
    const char* Seam;
    bool Clears;
  };
  const Row rows[] = {{152, "Selections", true},  {178, "DirChanges", false}, {3217, "Small", false},
                      {11305, "DirChanges", true}, {11700, "Drives", false},    {19027, "Rename", true},
                      {62013, "ViewModes", true},  {10215, "DirChanges", false}, {17108, "Small", true}};
  // Without their procedures nothing happens, the event is left as the row
  // says and the commands stay disabled.
  for (const Row& r : rows) {
    EXPECT_EQ(Cleared(r.Command), r.Clears) << r.Command;
    EXPECT_FALSE(PanelCommandWorks(r.Command)) << r.Command;
  }
  EXPECT_TRUE(SeamLog::Heard.empty());
  auto& rs = PanelsSeams.Rows;
  rs.DirChanges = SeamLog::Take<0>;
  rs.Selections = SeamLog::Take<1>;
  rs.Small = SeamLog::Take<2>;
  rs.Drives = SeamLog::Take<3>;
  rs.Rename = SeamLog::Take<4>;
  rs.ViewModes = SeamLog::Take<5>;
  for (const Row& r : rows) {
    SeamLog::Heard.clear();
    EXPECT_EQ(Cleared(r.Command), r.Clears) << r.Command;
    EXPECT_EQ(SeamLog::Heard, (std::vector<std::pair<std::string, uint32_t>>{{r.Seam, r.Command}})) << r.Command;
    EXPECT_TRUE(PanelCommandWorks(r.Command)) << r.Command;
  }
  // The use commands: only without info; on a directory 254 is left
  // alive, 151 opens the attributes dialog; on a file the use.
  rs.FileDialogs = SeamLog::Take<6>;
  SeamLog::Heard.clear();
  String text = "x";
  EXPECT_FALSE(Cleared(150, &text));
  P->SetCurrent(0);
  EXPECT_FALSE(Cleared(254));
  EXPECT_TRUE(Cleared(151));
  P->SetCurrent(1);
  EXPECT_TRUE(Cleared(151));
  EXPECT_EQ(SeamLog::Heard,
            (std::vector<std::pair<std::string, uint32_t>>{{"FileDialogs", 151}, {"DirChanges", 151}}));
  // Encoding on an archive is cleared without effect.
  rs.Codings = SeamLog::Take<7>;
  SeamLog::Heard.clear();
  Drive->Kind = kDriveKindArchive;
  EXPECT_TRUE(Cleared(179));
  Drive->Kind = kDriveKindFind;
  EXPECT_TRUE(Cleared(179));
  EXPECT_EQ(SeamLog::Heard, (std::vector<std::pair<std::string, uint32_t>>{{"Codings", 179}}));
}

TEST_F(PanelEvents, DirectRowsAskTheWindowMarkAndMoveAndTheUseOfAPlainFile) {
  auto* side = new Listener(TRect(0, 0, 40, 12));
  App->Insert(side);
  Bar = new TPanelScrollBar(TRect(30, 1, 31, 5));
  side->Insert(Bar);
  P = new TFilePanel(TRect(1, 1, 30, 5), 0, Bar);
  FreeObject(P->Drive);
  Drive = new FixtureDrive(P);
  P->Drive = Drive;
  SetEntries({"..", "b", "c"});
  side->Insert(P);
  P->ReadDrive();
  side->Heard.clear();
  const auto heard = [&] {
    std::vector<uint32_t> c;
    for (const auto& h : side->Heard)
      if (h.first != cmPanelDirShown && h.first != cmActiveDirChanged && h.first != cmPanelCurrentFile)
        c.push_back(h.first);
    side->Heard.clear();
    return c;
  };
  EXPECT_TRUE(Cleared(162));
  EXPECT_TRUE(Cleared(17107));
  EXPECT_TRUE(Cleared(62012));
  EXPECT_EQ(heard(), (std::vector<uint32_t>{10211, 17108, 62011}));
  // Mark and move: Insert when the record is not yet as wanted, else Down
  // (the keys go to the window, which hands them to the panel).
  FileManagerSetup.Options2 = 0;
  P->SetCurrent(1);
  P->Select();
  EXPECT_TRUE(Cleared(19017));
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"b"});
  EXPECT_TRUE(Cleared(19017));  // "b" is marked already: Down, no Insert
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"b"});
  P->SetCurrent(1);
  EXPECT_TRUE(Cleared(19018));
  EXPECT_TRUE(SelectedNames().empty());
  // 189-192, 236-239 hand the record to the drive, which asks the
  // application to use its path.
  auto* app = new Listener(TRect(0, 0, 1, 1));
  App->Insert(app);
  TGroup* saved = Framework.Application;
  Framework.Application = app;
  EXPECT_TRUE(Cleared(236));
  String info;
  EXPECT_FALSE(Cleared(189, &info));
  Framework.Application = saved;
  std::vector<uint32_t> used;
  for (const auto& h : app->Heard)
    if (h.first == 236 || h.first == 189) used.push_back(h.first);
  EXPECT_EQ(used, std::vector<uint32_t>{236});
  // 3260 switches the drive's reader flag and asks for the re-read.
  PanelsSeams.Rows.Small = SeamLog::Take<2>;
  SeamLog::Heard.clear();
  EXPECT_TRUE(Cleared(3260));
  EXPECT_EQ(Drive->UseLongNames, 1);
  EXPECT_EQ(SeamLog::Heard, (std::vector<std::pair<std::string, uint32_t>>{{"Small", 3217}}));
  // 10504 empties the letter of a drive this disk panel holds.
  Drive->Dir = "T:\\list";
  P->PanelOptions |= 0x01;
  String letter = "t:";
  EXPECT_FALSE(Cleared(10504, &letter));
  EXPECT_TRUE(letter.empty());
}

// 10106: a path goes to the directory change with the mask reset; the
// frame's right click, which names its window, never reaches it.
TEST_F(PanelEvents, ShowingAFileTakesAPathButNeverAWindow) {
  MakePanel({"a", "b"});
  PanelsSeams.Rows.DirChanges = SeamLog::Take<0>;
  SeamLog::Heard.clear();
  P->Mask.FilterMask = "*.txt";
  EXPECT_FALSE(Cleared(10106, Win));
  EXPECT_FALSE(Cleared(10106, App));
  EXPECT_TRUE(SeamLog::Heard.empty());
  EXPECT_EQ(P->Mask.FilterMask.view(), "*.txt");
  String path = "T:\\list\\b";
  EXPECT_TRUE(Cleared(10106, &path));
  EXPECT_EQ(P->Mask.FilterMask.view(), "*.*");
  EXPECT_EQ(SeamLog::Heard, (std::vector<std::pair<std::string, uint32_t>>{{"DirChanges", 10106}}));
}

// 11037 acts only where the console reports the release of Ctrl itself.
TEST_F(PanelEvents, CtrlReleaseActsOnlyWhereTheConsoleReportsReleases) {
  MakePanel({"d/", "run.exe"});
  App->ClearQueue();
  P->SetCurrent(1);
  Con.LiveShift = false;
  EXPECT_TRUE(Cleared(11037));
  EXPECT_TRUE(App->QueueEmpty());
  Con.LiveShift = true;
  EXPECT_TRUE(Cleared(11037));
  TEvent e;
  ASSERT_TRUE(App->TakeQueued(e));
  EXPECT_EQ(e.Key.KeyCode, os::kbEnter);
  P->SetCurrent(0);
  EXPECT_TRUE(Cleared(11037));
  ASSERT_TRUE(App->TakeQueued(e));
  EXPECT_EQ(e.Key.KeyCode, os::kbCtrlPgDn);
}

// Which key starts the quick search, by the setting and by what the
// console reports: a lone Alt or Ctrl only where releases come, else an
// Alt+letter nothing else took (Alt+digits never); Shift and a letter
// and mode 3's own key everywhere.
TEST_F(PanelEvents, TheQuickSearchStartsByTheModesKeyAsTheConsoleReportsIt) {
  MakePanel({"alpha", "beta"});
  struct Case {
    int32_t Mode;
    bool Live;
    uint32_t Key;
    uint16_t Shift;
    bool Starts;
    const char* Current;
  };
  const uint32_t altB = os::KeyCodeOf(os::PcKey::B, os::kModAlt);
  const Case cases[] = {
      {3, true, os::kbQuickSearchKey, 0, true, "alpha"},
      {0, true, os::kbAltAlone, os::kShAlt, true, "alpha"},
      {0, false, os::kbAltAlone, os::kShAlt, true, "alpha"},
      {0, false, altB, os::kShAlt, true, "beta"},
      {0, true, altB, os::kShAlt, false, "alpha"},
      {0, false, os::KeyCodeOf(os::PcKey::D1, os::kModAlt), os::kShAlt, false, "alpha"},
      {1, true, os::kbCtrlAlone, os::kShCtrl, true, "alpha"},
      {1, false, altB, os::kShAlt, false, "alpha"},
      {1, true, os::KeyCodeOf(os::PcKey::B, os::kModShift), os::kShLeftShift, true, "beta"},
  };
  for (const Case& c : cases) {
    FileManagerSetup.QuickSearch = static_cast<uint8_t>(c.Mode);
    Con.LiveShift = c.Live;
    P->SearchActive = 0;
    P->SetCurrent(0);
    Con.Shift(Con.Now(), c.Shift);
    Key(c.Key);
    Con.Shift(Con.Now(), 0);
    EXPECT_EQ(P->SearchActive != 0, c.Starts) << c.Mode << " " << std::hex << c.Key;
    EXPECT_EQ(P->CurrentRec()->NameText(), c.Current) << c.Mode << " " << std::hex << c.Key;
  }
  // An Alt+letter of the menu bar stays the bar's (it hears keys after
  // the panel).
  auto* bar = new TMenuBar(TRect(0, 0, 60, 1), NewMenu(NewItem("~B~ar", "", 0, 300, 0, nullptr)));
  App->Insert(bar);
  Framework.MenuBar = bar;
  FileManagerSetup.QuickSearch = 0;
  Con.LiveShift = false;
  P->SearchActive = 0;
  Key(altB);
  EXPECT_EQ(P->SearchActive, 0);
  Framework.MenuBar = nullptr;
  // While it runs: Ctrl+Alt+Right the last match, Left the first, Down
  // the next, Up the one before.
  SetEntries({"ab", "ac", "ad", "b"});
  P->ReadDrive();
  Con.Shift(Con.Now(), os::kShLeftShift);
  Key(os::KeyCodeOf(os::PcKey::A, os::kModShift));
  Con.Shift(Con.Now(), 0);
  ASSERT_EQ(P->SearchActive, 1);
  const auto at = [&](uint32_t K) {
    Key(K);
    return std::string(P->CurrentRec()->NameText());
  };
  EXPECT_EQ(at(os::kbCtrlAltRight), "ad");
  EXPECT_EQ(at(os::kbCtrlAltLeft), "ab");
  EXPECT_EQ(at(os::kbCtrlAltDown), "ac");
  EXPECT_EQ(at(os::kbCtrlAltUp), "ab");
}

// The active panel names its directory in the session's title and gives
// its drive's view mode.
TEST_F(PanelEvents, TheActivePanelTitlesTheSessionWithItsDirectory) {
  MakePanel({"a"});
  static std::string title;
  title.clear();
  UiSeams.Bridge.WindowTitle = [](std::string_view T) { title = T; };
  Drive->ViewMode = 3;
  P->SetState(sfActive, false);
  P->SetState(sfActive, true);
  P->SetState(sfSelected, true);
  EXPECT_EQ(title, std::string(P->Dir.view()));
  EXPECT_EQ(ActiveViewMode, 3);
}

// With text in the command line the line's cursor keys go to it first
// (unless File Manager Setup Options 0x20 keeps them with the panel), as
// the shifted cursor keys always do; what the line leaves goes on.
TEST_F(PanelEvents, TheCommandLineGetsItsKeysFirst) {
  MakePanel({"a", "b", "c"});
  auto* line = new TCmdLine(TRect(0, 19, 60, 20));
  App->Insert(line);
  AppState.CmdLine = line;
  CmdLineText = "abc";
  line->CurPos = 3;
  FileManagerSetup.Options &= ~0x20u;
  Key(os::kbLeft);
  EXPECT_EQ(line->CurPos, 2);
  FileManagerSetup.Options |= 0x20;
  Key(os::kbLeft);
  EXPECT_EQ(line->CurPos, 2);
  PanelsSeams.Rows.Keys = SeamLog::Take<8>;
  SeamLog::Heard.clear();
  Key(os::kbF3);  // the line has no use for it: the panel's keys get it
  EXPECT_EQ(SeamLog::Heard, (std::vector<std::pair<std::string, uint32_t>>{{"Keys", os::kbF3}}));
  AppState.CmdLine = nullptr;
  CmdLineText.clear();
}

// A finished record is found again after the list was sorted anew; a
// re-read asked while Busy runs when the long operation ends; an Insert
// in the sort of the selected first moves that one record.
TEST_F(PanelEvents, FinishedRecordsAfterASortTheWaitingRereadAndInsertInTheSortOfTheSelected) {
  MakePanel({"x", "y", "z"});
  for (const char* n : {"x", "y", "z"}) Select(n);
  TFileRec* z = CopyFileRec(Named("z"));
  EXPECT_TRUE(Cleared(10001, z));
  P->PanelOptions |= kPoReverse;  // z, y, x: every index changes but y's
  SortCollection(P->Files);
  ASSERT_EQ(P->Files->Rec(0)->NameText(), "z");
  TFileRec* x = CopyFileRec(Named("x"));
  EXPECT_TRUE(Cleared(10001, x));
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"y"});
  DisposeFileRec(z);
  DisposeFileRec(x);

  Drive->Entries.push_back({"w", 0, 1, 0});
  P->Busy = 1;
  EXPECT_FALSE(Cleared(169));
  EXPECT_EQ(Named("w"), nullptr);
  P->EndBusy();
  EXPECT_EQ(P->Busy, 0);
  EXPECT_NE(Named("w"), nullptr);

  P->PanelOptions &= static_cast<uint16_t>(~kPoReverse);
  P->SortMode = 11;
  P->Files->SortMode = 11;
  P->ReadDrive();
  FileManagerSetup.Options2 = 0;
  P->SetCurrent(3);
  const std::string last(P->CurrentRec()->NameText());
  Key(os::kbIns);
  EXPECT_EQ(P->Files->Rec(0)->NameText(), last);  // the marked one first
  EXPECT_EQ(P->CurrentRec()->NameText(), last);
  EXPECT_EQ(P->SelCount, 1);
}

class PanelMouse : public PanelEvents {
 protected:
  void SetUp() override {
    PanelEvents::SetUp();
    DriverSettings.MouseOptions |= 0x02;
    ReinitMouse();
  }
  // A press at panel cell (X, Y) made here, for the presses that track
  // nothing.
  void Press(int X, int Y, uint8_t Buttons, bool Double = false) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = Buttons;
    e.Mouse.Double = Double ? 1 : 0;
    e.Mouse.Where = TPoint{P->Origin.X + X, P->Origin.Y + Y};
    P->HandleEvent(e);
  }
  // A press at panel cell At with State's buttons through the console, the
  // moves over Cells and the release at the last; the panel gets the
  // press and tracks the rest.
  void Drag(std::pair<int, int> At, std::vector<std::pair<int, int>> Cells, uint16_t State) {
    int64_t t = Con.Now() + 10;
    Con.Mouse(t, P->Origin.X + At.first, P->Origin.Y + At.second, State);
    for (const auto& [x, y] : Cells) Con.Mouse(t += 10, P->Origin.X + x, P->Origin.Y + y, State);
    Con.Mouse(t + 10, P->Origin.X + Cells.back().first, P->Origin.Y + Cells.back().second, 0);
    TEvent e;
    for (int i = 0; i < 100 && e.What != evMouseDown; ++i) GetEvent(e);
    ASSERT_EQ(e.What, evMouseDown);
    P->HandleEvent(e);
  }
};

TEST_F(PanelMouse, ARightDragPaintsTheFirstItemsOppositeValueAndLeavesDotDot) {
  MakePanel({"..", "a", "b", "c"});
  Select("b");
  // Down from "a" (unselected): everything passed is selected, ".." never.
  Drag({1, 1}, {{1, 2}, {1, 3}}, os::kMouB2);
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(P->SelCount, 3);
  EXPECT_EQ(P->RightDrag, 0);
  // Up from "c" (selected) over ".." : unselected, ".." stays so.
  Drag({1, 3}, {{1, 2}, {1, 1}, {1, 0}}, os::kMouB2);
  EXPECT_TRUE(SelectedNames().empty());
  EXPECT_EQ(P->SelCount, 0);
  EXPECT_EQ(P->SelSize, 0);
}

TEST_F(PanelMouse, ADoubleClickEntersTheCurrentDirectoryPastTheCommandLineAndMovesToAnotherItem) {
  MakePanel({"d/", "f"});
  PanelsSeams.Rows.Keys = SeamLog::Take<8>;
  SeamLog::Heard.clear();
  P->SetCurrent(0);
  Press(1, 1, mbLeftButton, true);  // "f" is not current: it becomes so
  EXPECT_EQ(P->Current(), 1);
  EXPECT_TRUE(SeamLog::Heard.empty());
  P->SetCurrent(0);
  Press(1, 0, mbLeftButton, true);
  EXPECT_EQ(SeamLog::Heard, (std::vector<std::pair<std::string, uint32_t>>{{"Keys", os::kbEnter}}));
  EXPECT_EQ(SeamLog::KeyInfo, -1);
}

TEST_F(PanelMouse, TheNameColumnFollowsItsEdgeOnlyPastEightCells) {
  MakePanel({"a", "b"});
  ASSERT_EQ(P->ItemWidth, 10);
  // The edge is the item's last cell (9); within 8 cells nothing changes.
  Drag({9, 0}, {{8, 0}}, os::kMouB1);
  EXPECT_EQ(Drive->Layout.Widths[0], 10);
  Drive->Width = 14;  // what the drive's line width then says
  Drag({9, 1}, {{13, 1}}, os::kMouB1);
  EXPECT_EQ(Drive->Layout.Widths[0], 14);
  EXPECT_EQ(NameColumnWidth, 14);
  EXPECT_EQ(P->ItemWidth, 14);

}

// A window that writes down the keys it is sent.
class KeyLog : public TGroup {
 public:
  explicit KeyLog(const TRect& R) : TGroup(R) {}
  TPalette GetPalette() override { return PanelWindowPalette; }
  void HandleEvent(TEvent& E) override {
    if (E.What == evKeyDown) {
      Keys.push_back(E.Key.KeyCode);
      ClearEvent(E);
      return;
    }
    TGroup::HandleEvent(E);
  }
  std::vector<uint32_t> Keys;
};

TEST_F(PanelMouse, APressOnTheHeaderRowScrollsUpOnEveryMoveAndTheSortCornerOpensTheSortMenu) {
  FileManagerSetup.Show = 0x01;
  auto* side = new KeyLog(TRect(0, 0, 40, 12));
  App->Insert(side);
  Bar = new TPanelScrollBar(TRect(30, 1, 31, 8));
  side->Insert(Bar);
  P = new TFilePanel(TRect(1, 1, 30, 8), 0, Bar);
  FreeObject(P->Drive);
  Drive = new FixtureDrive(P);
  P->Drive = Drive;
  SetEntries({"a", "b", "c"});
  side->Insert(P);
  P->ReadDrive();
  Drag({2, 0}, {{3, 0}, {4, 0}}, os::kMouB1);
  ASSERT_GE(side->Keys.size(), 2u);
  for (uint32_t k : side->Keys) EXPECT_EQ(k, os::kbUp);
  // With the sort letter shown, the corner cell asks for the sort menu.
  FileManagerSetup.Show = 0x01 | 0x20;
  PanelsSeams.Rows.ViewModes = SeamLog::Take<5>;
  SeamLog::Heard.clear();
  Press(0, 0, mbLeftButton);
  EXPECT_EQ(SeamLog::Heard, (std::vector<std::pair<std::string, uint32_t>>{{"ViewModes", 165}}));
}

}  // namespace
}  // namespace qor

// The table viewer's window on the screen: the grid's cells and marks, the
// cache, the keys, the status line, the desktop form, the dialogs' answers
// and the edits written in place.
#include <filesystem>
#include <random>

#include "platform/faults.h"
#include "platform/keycodes.h"
#include "ui/controls/listbox.h"
#include "ui/controls/statictext.h"
#include "shell/tests/appkit.h"
#include "ui/resources/resources.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/table/tableview.h"
#include "viewers/tests/tablekit.h"

namespace qor {
namespace {

using test::DbaseTable;
using test::PutLe;

// Tests reach the grid in two ways: they set its public fields directly, or send it events through
// Key and Command. Both work without the application's loop, so the result can be checked on the
// next line. Dialogs and boxes are answered by the hooks set in SetUp.
class TableGrid : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Dir = test::MakeTempDir("tgrid");
    test::MapDrive('T', Dir);
    RegisterTableViewerTypes();
    ResetTableViewerState();
    ViewerDefaults = TViewerDefaults();
    DateFmt = 1;
    DateSep = "-";
    Boxes().clear();
    // The hooks capture nothing, so what they share with the tests sits in function-local statics.
    // A BoxAnswer of 0 means the answer the box itself would give by default.
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) {
      Boxes().push_back(std::string(Text));
      return BoxAnswer() ? BoxAnswer() : DefaultBoxAnswer(Options);
    };
    TableAsk.Modal = [](TView*) -> uint32_t { return 10; };
    // Each question takes the front entry of Inputs and returns 10. With the list used up it
    // returns 11 and leaves S alone, so a test queues one entry for each question it wants
    // answered.
    TableAsk.Input = [](std::string_view, std::string_view, String& S, uint8_t, int32_t) -> uint32_t {
      if (Inputs().empty()) return 11;
      S = Inputs().front();
      Inputs().erase(Inputs().begin());
      return 10;
    };
  }
  void TearDown() override {
    os::ClearInjectedFaults();
    AppTest::TearDown();
  }
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> b;
    return b;
  }
  static int32_t& BoxAnswer() {
    static int32_t a = 0;
    return a;
  }
  static std::vector<std::string>& Inputs() {
    static std::vector<std::string> i;
    return i;
  }
  // Gives the grid of a window already on the desktop and drawn once, so GridRow can read the
  // screen at once. Null means that the table was refused, so callers assert the result first.
  TTableView* Open(const std::string& Name, std::string_view Bytes) {
    test::WriteHostFile(Dir + "/" + Name, Bytes);
    TTableWindow* w = TTableWindow::New("T:\\" + Name);
    if (!w) return nullptr;
    Framework.Desktop->Insert(w);
    w->Grid->DrawView();
    return w->Grid;
  }
  // Reads the screen itself, not the grid's data, so a change shows here only after the grid was
  // drawn again. Row 0 is the header and row 1 the first record in view.
  std::string GridRow(TTableView* G, int R) {
    TPoint at;
    G->MakeGlobal(TPoint{0, R}, at);
    return Glyphs(at.X, at.Y, G->Size.X);
  }
  uint8_t Attr(TTableView* G, int X, int R) {
    TPoint at;
    G->MakeGlobal(TPoint{X, R}, at);
    return Con.AttrAt(at.X, at.Y);
  }
  static void Key(TTableView* G, os::PcKey K, uint8_t Mods = 0) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = os::KeyCodeOf(K, Mods);
    G->HandleEvent(e);
  }
  static void Command(TTableView* G, uint32_t C) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = C;
    G->HandleEvent(e);
  }
  std::string Host(const std::string& Name) { return test::ReadHostFile(Dir + "/" + Name); }
  // A table of N records of "rNNNNN" and a number field.
  static std::string Numbered(int N) {
    // Every record has 16 bytes after the flag: record 7 is r00007 and then 70 set right in 10
    // columns. The name gives the record's index, which lets the tests tell from a cell where they
    // are.
    std::vector<std::string> recs;
    for (int i = 0; i < N; ++i) {
      char b[32];
      std::snprintf(b, sizeof b, "r%05d%10d", i, i * 10);
      recs.push_back(b);
    }
    return DbaseTable(3, {{"NAME", 'C', 6}, {"VALUE", 'N', 10, 2}}, recs);
  }
  std::string Dir;
};

TEST_F(TableGrid, HeaderCellsAndMarks) {
  TTableView* g = Open("a.dbf", DbaseTable(3, {{"NAME", 'C', 6}, {"WHEN", 'D', 8}},
                                            {"apple 20240131", "pear  20231224"}));
  ASSERT_TRUE(g);
  // The current field's name between > and <, the names padded to their
  // type's width; the date as the country setting lays it out; the current
  // row marked; no column lines by default (bit 32).
  const std::string pad = "\u00A0";
  // substr counts bytes, and the no-break space takes two in UTF-8: 12 for the text up to WHEN, 6
  // x 2 for the padding and 1 for the last blank make 25.
  EXPECT_EQ(">NAME  <WHEN" + pad + pad + pad + pad + pad + pad + " ", GridRow(g, 0).substr(0, 25));
  EXPECT_EQ(">apple  31-01-2024 ", GridRow(g, 1).substr(0, 19));
  EXPECT_EQ(" pear   24-12-2023 ", GridRow(g, 2).substr(0, 19));
  EXPECT_EQ(g->MapColor(3), Attr(g, 1, 1));
  // Column 8 is where the WHEN cell starts: the mark, the 6 columns of NAME and one column
  // between. It lies in the current row but outside the current cell, hence the other colour.
  EXPECT_EQ(g->MapColor(2), Attr(g, 8, 1));
  // Without the marks, with the lines.
  ViewerDefaults.DBFDefaults = 63 & ~8 & ~32;
  g->DrawView();
  const std::string lined = " apple \u2502" "31-01-2024\u2502";
  EXPECT_EQ(lined, GridRow(g, 1).substr(0, lined.size()));
}

TEST_F(TableGrid, EscClosesTheWindow) {
  TTableView* g = Open("esc.dbf", Numbered(3));
  ASSERT_TRUE(g);
  TView* w = g->Owner;
  // Makes sure that the search finds this window while it is open; otherwise finding nothing after
  // Esc would prove little.
  ASSERT_EQ(w, Framework.Desktop->FirstThat([](TView* V) { return dynamic_cast<TTableWindow*>(V) != nullptr; }));
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbEsc;
  w->HandleEvent(e);
  // After this the window may no longer exist, so the desktop is searched by type and neither g
  // nor w is used again.
  Run(100);
  EXPECT_EQ(nullptr, Framework.Desktop->FirstThat([](TView* V) { return dynamic_cast<TTableWindow*>(V) != nullptr; }));
}

TEST_F(TableGrid, CacheLoadsAroundTheRecordAsked) {
  // 100 000 records of 1000 bytes: the file is sparse past its header.
  std::string t = DbaseTable(3, {{"A", 'C', 255}, {"B", 'C', 255}, {"C", 'C', 255}, {"D", 'C', 234}}, {});
  // Without the closing 1Ah the text ends where the header does, so the size set below is the
  // header and 100000 whole records.
  t.pop_back();
  PutLe(t, 4, 100000, 4);
  test::WriteHostFile(Dir + "/big.dbf", t);
  std::filesystem::resize_file(Dir + "/big.dbf", t.size() + 100000ull * 1000);
  TTableWindow* w = TTableWindow::New("T:\\big.dbf");
  ASSERT_TRUE(w);
  Framework.Desktop->Insert(w);
  TTableView* g = w->Grid;
  EXPECT_EQ(65, g->CacheCount);
  ASSERT_TRUE(g->RecordPointer(50000));
  // The cache of 65 records is centred on the one asked for: 32 before it, the record itself and
  // 32 after, 49968 to 50032.
  EXPECT_EQ(49968, g->CacheFirst);
  EXPECT_EQ(50032, g->CacheFirst + g->CacheCount - 1);
  // Indexes start at 0, so 100000 is the first one past the end and gives no pointer.
  EXPECT_FALSE(g->RecordPointer(100000));
}

TEST_F(TableGrid, MovementKeys) {
  TTableView* g = Open("n.dbf", Numbered(120));
  ASSERT_TRUE(g);
  // The header takes one of the Size.Y rows, which leaves Size.Y - 1 for records. A page is one
  // less than that, so one record of the old page stays in view.
  const int page = g->Size.Y - 2;
  Key(g, os::PcKey::PgDn, os::kModCtrl);
  EXPECT_EQ(119, g->CurrentRecord);
  Key(g, os::PcKey::PgDn);
  EXPECT_EQ(119, g->CurrentRecord);
  // With this top the last record stands on the bottom row, and a further PgDn neither moves the
  // cell nor scrolls into blank rows.
  EXPECT_EQ(119 - (g->Size.Y - 2), g->TopRecord);
  Key(g, os::PcKey::PgUp, os::kModCtrl);
  EXPECT_EQ(0, g->CurrentRecord);
  EXPECT_EQ(0, g->TopRecord);
  Key(g, os::PcKey::PgDn, os::kModShift);
  EXPECT_EQ(page, g->CurrentRecord);
  // Enter walks the fields, then on to the next record.
  Key(g, os::PcKey::Enter);
  EXPECT_EQ(1, g->CurrentField);
  Key(g, os::PcKey::Enter);
  EXPECT_EQ(0, g->CurrentField);
  EXPECT_EQ(page + 1, g->CurrentRecord);
  // Two fields make 1 the highest index, and End followed by Right must leave the cell there, not
  // carry it to the next record as Enter does.
  Key(g, os::PcKey::End);
  Key(g, os::PcKey::Right);
  EXPECT_EQ(1, g->CurrentField);
  Key(g, os::PcKey::Up, os::kModCtrl);
  EXPECT_EQ(page, g->CurrentRecord);
}

TEST_F(TableGrid, StatusLineForms) {
  std::vector<std::string> recs(120, "");
  TTableView* g = Open("s.dbf", DbaseTable(3, {{"A", 'C', 20}, {"B", 'C', 10}, {"PRICE", 'N', 10, 2}}, recs));
  ASSERT_TRUE(g);
  g->CurrentRecord = 4;
  g->CurrentField = 2;
  bool isShort = false;
  // The record is counted from 1 but the field from 0: record index 4 shows as 5, field index 2 as
  // 2. 31 is PRICE's offset, 1 + 20 + 10. The literals are split because a hex escape takes in
  // every hex digit after it, and both 5 and D are such digits.
  EXPECT_EQ("\xCD\xCD" "5/120\xCD[N 10,2]2/31\xCD" "DOS", g->StatusView->Text('\xCD', 80, isShort));
  EXPECT_FALSE(isShort);
  // The full form has 24 characters and cannot fit into 20. The short one drops the lead-in, the
  // field's size and its position, and sets isShort for the caller.
  EXPECT_EQ("5/120[N]\xCD" "DOS", g->StatusView->Text('\xCD', 20, isShort));
  EXPECT_TRUE(isShort);
}

TEST_F(TableGrid, TextTableDeletedLineAndSeparator) {
  TTableView* g = Open("t.csv", "one;1\r\ntwo;2\r\n//three;3\r\nfour;4\r\n");
  ASSERT_TRUE(g);
  // The two slashes that start a line mark it as deleted: the star stands in the mark column, and
  // the slashes are not part of the first field.
  EXPECT_EQ("*three   3", GridRow(g, 3).substr(0, 10));
  EXPECT_EQ(" two     2", GridRow(g, 2).substr(0, 10));
  // The blanks around the entry are dropped, so only the comma becomes the separator.
  Inputs() = {" , "};
  Command(g, cmTableSeparator);
  EXPECT_EQ(',', CsvSeparator);
  // No line holds a comma, so each line is one whole field. The table still has one column, never
  // none.
  EXPECT_EQ(1, g->Reader->FieldCount);
}

TEST_F(TableGrid, DesktopFormKeepsTheCell) {
  TTableView* g = Open("d.dbf", Numbered(50));
  ASSERT_TRUE(g);
  g->CurrentRecord = 30;
  g->CurrentField = 1;
  g->DrawView();
  // The record was set directly and not by a key, so the top is read after the drawing, when the
  // grid has settled on the rows it shows.
  const int32_t top = g->TopRecord;
  Local<TMemoryStream> s;
  // Storing and loading go through the type registry, which is why SetUp registers the viewer's
  // types.
  s.Put(g->Owner);
  s.Seek(0);
  TBaseObject* o = s.Get();
  ASSERT_EQ(stOk, s.Status);
  auto* w = dynamic_cast<TTableWindow*>(o);
  ASSERT_TRUE(w && w->Grid && w->StatusView);
  EXPECT_EQ(30, w->Grid->CurrentRecord);
  EXPECT_EQ(1, w->Grid->CurrentField);
  EXPECT_EQ(top, w->Grid->TopRecord);
  // The loaded status line must point at the grid loaded with it. A pointer to the first window's
  // grid would still look right here, but would dangle once that window closed.
  EXPECT_EQ(w->Grid, w->StatusView->Grid);
  EXPECT_TRUE(w->Grid->VScrollBar && w->Grid->HScrollBar);
  // The copy was never inserted into the desktop, so the test has to free it.
  FreeObject(w);
  // A table gone from the disk fails the window's load.
  s.Seek(0);
  EraseFile("T:\\d.dbf");
  TBaseObject* gone = s.Get();
  EXPECT_NE(stOk, s.Status);
  FreeObject(gone);
}

TEST_F(TableGrid, GoToRecordAndSearch) {
  TTableView* g = Open("g.dbf", Numbered(20));
  ASSERT_TRUE(g);
  // The entry counts from 1 and is held within the table: 0 goes to the first record, 999 to the
  // last of 20, index 19, and 7 to index 6.
  Inputs() = {"0"};
  Command(g, cmTableGoTo);
  EXPECT_EQ(0, g->CurrentRecord);
  Inputs() = {"999"};
  Command(g, cmTableGoTo);
  EXPECT_EQ(19, g->CurrentRecord);
  Inputs() = {"7"};
  Command(g, cmTableGoTo);
  EXPECT_EQ(6, g->CurrentRecord);
  // Find "R0001" case-blind in all fields, forward from the cell.
  TableFindData.Text = "r0001";
  TableFindData.Scope = 1;
  TableFindData.Direction = 0;
  // The cell stands on record 6, so the first match ahead is r00010 in record 10. Find next goes
  // on to r00011, and find back returns to 10.
  EXPECT_TRUE(g->Search(0, true));
  EXPECT_EQ(10, g->CurrentRecord);
  Command(g, cmTableFindNext);
  EXPECT_EQ(11, g->CurrentRecord);
  Command(g, cmTableFindBack);
  EXPECT_EQ(10, g->CurrentRecord);
  const uint32_t direction = TableFindData.Direction;  // the record is packed: read by value
  // Searching back turns the direction for that one search only; the stored setting stays forward.
  EXPECT_EQ(0u, direction);
  // Command 10608: dialog 54 on the settings, then the search.
  TableAsk.Dialog = [](int32_t Number, void* Record) -> uint32_t {
    EXPECT_EQ(kTableFindDialog, Number);
    auto* d = static_cast<TTableFindData*>(Record);
    d->Text = "R00015";
    d->Direction = 2;
    return 10;
  };
  Command(g, cmTableFind);
  EXPECT_EQ(15, g->CurrentRecord);
  EXPECT_EQ(0, g->CurrentField);
  // TableFindData is global and still holds the direction the dialog put in, so it is set back
  // before the next search.
  TableFindData.Direction = 0;
  // From the last cell of the last record nothing follows.
  g->CurrentRecord = 19;
  g->CurrentField = 1;
  // Every record contains an r, so only the place where the search starts can make it fail.
  TableFindData.Text = "r";
  EXPECT_FALSE(g->Search(0, true));
  // The list holds this one text, so the clamped record numbers and the searches that succeeded
  // showed no box.
  EXPECT_EQ(std::vector<std::string>{std::string(GetString(kTextTableNotFound).view())}, Boxes());
}

TEST_F(TableGrid, DeletionMarkAndItsBits) {
  const std::string t = Numbered(3);
  TTableView* g = Open("m.dbf", t);
  ASSERT_TRUE(g);
  BoxAnswer() = kCmYes;
  Command(g, cmTableToggleDelete);
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ('*', Host("m.dbf")[g->Reader->HeaderSize]);
  EXPECT_EQ("*r00000", GridRow(g, 1).substr(0, 7));
  Key(g, os::PcKey::Delete, os::kModShift);
  // The whole file is compared: marking and unmarking may change the flag byte and nothing else,
  // not even the header's date.
  EXPECT_EQ(t, Host("m.dbf"));
  // Bit 4 clear: no question; bit 2 clear: nothing at all.
  ViewerDefaults.DBFDefaults = 63 & ~4;
  Command(g, cmTableToggleDelete);
  // Still the two questions of the first two toggles; the third one asked nothing.
  EXPECT_EQ(2u, Boxes().size());
  EXPECT_EQ('*', Host("m.dbf")[g->Reader->HeaderSize]);
  ViewerDefaults.DBFDefaults = 63 & ~2;
  Command(g, cmTableToggleDelete);
  // The star left by the toggle before is still there. Had this command run, the flag would be
  // blank again.
  EXPECT_EQ('*', Host("m.dbf")[g->Reader->HeaderSize]);
}

TEST_F(TableGrid, EditingValuesOfEachKind) {
  std::string bytes(4, '\0');
  TTableView* g = Open("e.dbf", DbaseTable(3, {{"WHEN", 'D', 8}, {"COUNT", 'I', 4}, {"PRICE", 'N', 8, 2}, {"OK", 'L', 1},
                                                {"NAME", 'C', 6}},
                                           {"20240101" + bytes + "    1.00" + "T" + "abc"}));
  ASSERT_TRUE(g);
  // Field offsets count the flag byte as 0, so the first field has offset 1. This base lies just
  // past the flag, hence the - 1 where the file is read.
  const int64_t rec = g->Reader->HeaderSize + 1;
  struct Case {
    int16_t Field;
    std::string Entry;
    std::string Written;
  };
  // Each entry is brought into its field's stored form: 31 February falls back to the 28th, and 1K
  // is 1024, 00 04 00 00 with the low byte first. A number loses its blanks, gets the field's two
  // decimals and is set right; an empty logical becomes F; text is filled with blanks. The length
  // given with the COUNT bytes keeps their zeros in the string.
  const Case cases[] = {
      {0, "31.02.2023", "20230228"},
      {1, "1K", std::string("\x00\x04\x00\x00", 4)},
      {2, " 12.5 ", "   12.50"},
      {3, "", "F"},
      {4, "xy", "xy    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entry);
    g->CurrentField = c.Field;
    Inputs() = {c.Entry};
    Command(g, cmTableEditValue);
    const TTableField& f = g->Reader->Field(c.Field);
    EXPECT_EQ(c.Written, Host("e.dbf").substr(static_cast<std::size_t>(rec + f.Offset - 1), f.FullLength));
  }
}

TEST_F(TableGrid, RenameWritesTheDescriptor) {
  TTableView* g = Open("r.dbf", DbaseTable(3, {{"ALPHA", 'C', 3}, {"BETA", 'C', 3}}, {"abcdef"}));
  ASSERT_TRUE(g);
  // Names are compared without regard to case, so beta collides with BETA. The box appears and the
  // descriptor of ALPHA stays as it was.
  Inputs() = {"beta"};
  Key(g, os::PcKey::F6, os::kModAlt);
  EXPECT_EQ(1u, Boxes().size());  // the name is taken
  EXPECT_EQ("ALPHA", Host("r.dbf").substr(32, 5));
  Inputs() = {"GAMMA"};
  Key(g, os::PcKey::F6, os::kModAlt);
  // The descriptors start at 32, after the fixed part of the header. The shorter name must also
  // clear the rest of its 11-byte slot.
  EXPECT_EQ("GAMMA      ", Host("r.dbf").substr(32, 11));
  EXPECT_EQ("GAMMA", std::string(g->Reader->Field(0).Name.view()));
}

TEST_F(TableGrid, FailedWritesShowTheFileAsItIs) {
  const std::string t = Numbered(2);
  TTableView* g = Open("f.dbf", t);
  ASSERT_TRUE(g);
  // With bit 4 clear the toggle asks nothing, so the one box counted below is the error.
  ViewerDefaults.DBFDefaults = 63 & ~4;
  os::FailNextCalls(os::FaultCall::Write, 28, 5);
  Command(g, cmTableToggleDelete);
  EXPECT_EQ(1u, Boxes().size());  // text 123
  EXPECT_EQ(t, Host("f.dbf"));
  // The cached record must show the old flag too, or the grid would draw a star that the file does
  // not have.
  EXPECT_EQ(' ', g->RecordPointer(0)[0]);
  EXPECT_EQ(">r00000", GridRow(g, 1).substr(0, 7));
  os::FailNextCalls(os::FaultCall::Open, 13, 1);
  // The state left by the failed write is cleared, so that the edit tries to open the file for
  // writing again. The refused open then leaves it at 1.
  g->Reader->WriteState = 0;
  Inputs() = {"X"};
  g->CurrentField = 0;
  Command(g, cmTableEditValue);
  EXPECT_EQ(2u, Boxes().size());
  EXPECT_EQ(t, Host("f.dbf"));
  EXPECT_EQ(1, g->Reader->WriteState);
}

TEST_F(TableGrid, TablesWithoutRecordsShowTheirStructure) {
  int shown = 0;
  TableAsk.Modal = [](TView*) -> uint32_t { return 10; };
  // The hook cannot capture the local count, so it reaches it through a static pointer. That is
  // valid only during this test; SetUp puts another hook in place before the next one.
  static int* counter = nullptr;
  counter = &shown;
  TableAsk.Modal = [](TView*) -> uint32_t {
    ++*counter;
    return 10;
  };
  test::WriteHostFile(Dir + "/empty.dbf", DbaseTable(3, {{"A", 'C', 3}}, {}));
  // A table without records gets no window: its structure is shown once in a dialog, and New
  // returns null with TableOpenFailed set.
  EXPECT_EQ(nullptr, TTableWindow::New("T:\\empty.dbf"));
  EXPECT_TRUE(TableOpenFailed);
  EXPECT_EQ(1, shown);
  // A file that does not exist has no structure to show, so the count stays at 1.
  EXPECT_EQ(nullptr, TTableWindow::New("T:\\missing.dbf"));
  EXPECT_EQ(1, shown);
}


// The structure dialog's lines, as the dialog shows them.
TEST_F(TableGrid, StructureListLines) {
  static std::vector<std::string> lines;
  lines.clear();
  // The lines are copied while the dialog exists, inside the hook that stands in for running it.
  TableAsk.Modal = [](TView* D) -> uint32_t {
    static_cast<TGroup*>(D)->ForEach([](TView* V) {
      if (auto* l = dynamic_cast<TListBox*>(V))
        for (int32_t i = 0; i < l->Range; ++i) lines.emplace_back(l->GetText(i, 255).view());
    });
    return 10;
  };
  TTableView* g = Open("st.dbf", DbaseTable(3, {{"PRICE", 'N', 10, 2}, {"NOTE", 'C', 0, 1}}, {""}));
  ASSERT_TRUE(g);
  Command(g, cmTableStructure);
  ASSERT_EQ(2u, lines.size());
  const std::string numeric(GetString(973).view()), text(GetString(963).view());
  char want[128];
  std::snprintf(want, sizeof want, " %-12s%-2s%-15s%-9s%-4s", "PRICE", "N", numeric.c_str(), "10", "2");
  EXPECT_EQ(want, lines[0]);
  // A character field keeps the high byte of its length where others keep the decimals: 0 + 1 x
  // 256 shows as 256, and the decimals column stays empty.
  std::snprintf(want, sizeof want, " %-12s%-2s%-15s%-9s%-4s", "NOTE", "C", text.c_str(), "256", "");
  EXPECT_EQ(want, lines[1]);
}

// The technical information: a label, dots and the value per line.
TEST_F(TableGrid, TechnicalInformationLines) {
  static std::vector<std::string> lines;
  lines.clear();
  TableAsk.Modal = [](TView* D) -> uint32_t {
    static_cast<TGroup*>(D)->ForEach([](TView* V) {
      // Each text is put in front of the earlier ones, so lines holds the reverse of ForEach's
      // order. The indexes below rely on that.
      if (auto* t = dynamic_cast<TStaticText*>(V)) lines.insert(lines.begin(), std::string(PStrView(t->Text)));
    });
    return 10;
  };
  std::string t = DbaseTable(0xF5, {{"A", 'C', 3}}, {"abc", "def"});
  PutLe(t, 4, 7, 4);  // says 7 records, holds 2
  TTableView* g = Open("ti.dbf", t);
  ASSERT_TRUE(g);
  Command(g, cmTableTechInfo);
  const auto text = [](int32_t N) { return std::string(GetString(N).view()); };
  const auto line = [](const std::string& Label, const std::string& Value) {
    // Dots fill the label up to column 28, where the value starts: a label of 10 characters gets
    // 18 dots.
    return Label + std::string(std::max<std::size_t>(2, 28 - Label.size()), '.') + Value;
  };
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(line(text(955), " (245) 0xF5"), lines[1]);
  EXPECT_EQ(std::string(28, ' ') + "[~FoxPro 2.x + MEMO (.fmp)~]", lines[2]);
  // The records that fit in the file come first, then the header's own count in brackets.
  EXPECT_EQ(line(text(960), "2 (7)"), lines[7]);
  EXPECT_EQ(line(text(962), " " + text(951)), lines[9]);
}

// The field contents dialog shows the field's or the memo's bytes only,
// through a window of the file.
TEST_F(TableGrid, ContentsShowTheFieldOrTheMemo) {
  static std::vector<std::string> seen;
  seen.clear();
  // This hook takes the place of the viewers and reads its stream to the end, so a window reaching
  // beyond the field would show as extra bytes. One command adds two entries to seen: the contents
  // here, then the title from the modal hook.
  TableContentsViews = [](TGroup&, const TRect&, TStream* S, const TXlatTable*) {
    std::string b(static_cast<std::size_t>(S->GetSize()), '\0');
    S->Read(b.data(), b.size());
    seen.push_back(b);
  };
  TableAsk.Modal = [](TView* D) -> uint32_t {
    seen.emplace_back(static_cast<TWindow*>(D)->Title ? PStrView(static_cast<TWindow*>(D)->Title) : "");
    return 10;
  };
  std::string dbt(512, '\0');
  dbt += "the memo text\x1A";
  test::WriteHostFile(Dir + "/c.dbt", dbt);
  TTableView* g = Open("c.dbf", DbaseTable(0x83, {{"NAME", 'C', 6}, {"NOTE", 'M', 10}}, {"alpha          1", "beta           0"}));
  ASSERT_TRUE(g);
  Command(g, cmTableContents);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ("alpha ", seen[0]);
  EXPECT_EQ(std::string(GetString(kTextTableContents).view()) + " <NAME>", seen[1]);
  g->CurrentField = 1;
  Command(g, cmTableContents);
  ASSERT_EQ(4u, seen.size());
  // The memo starts at block 1, byte 512, and ends before the 1Ah, which is not part of the text.
  EXPECT_EQ("the memo text", seen[2]);
  // An empty memo shows nothing; a missing memo file is text 114.
  g->CurrentRecord = 1;
  Command(g, cmTableContents);
  EXPECT_EQ(4u, seen.size());
  g->CurrentRecord = 0;
  EraseFile("T:\\c.dbt");
  Command(g, cmTableContents);
  EXPECT_EQ(4u, seen.size());
  EXPECT_EQ(std::vector<std::string>{std::string(GetString(kTextMemoMissing).view())}, Boxes());
  // The program's own: a file viewer over the field's bytes only.
  TableContentsViews = TableContentsViewsDefault;
  TableAsk.Modal = [](TView* D) -> uint32_t {
    static_cast<TGroup*>(D)->ForEach([](TView* V) {
      if (auto* v = dynamic_cast<TFileViewer*>(V)) seen.push_back(std::to_string(v->FileSize));
    });
    return 10;
  };
  g->CurrentField = 0;
  Command(g, cmTableContents);
  // 6 is the width of NAME, not the size of the table file.
  EXPECT_EQ("6", seen.back());
}

// Damaged tables, opened through the window: each is refused, or opens,
// draws every cell it reaches, searches to the end and closes; stored
// windows cut at every length load or fail without harm.
TEST_F(TableGrid, DamageSweepThroughTheWindow) {
  const std::string base = DbaseTable(0x8B, {{"NAME", 'C', 6}, {"WHEN", 'D', 8}, {"CASH", 'Y', 8}, {"NOTE", 'M', 10},
                                             {"STAMP", '@', 8}, {"ID", 'I', 4}},
                                      {"alpha", "beta", "gamma", "delta"});
  const uint64_t edges[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0xFFFF, 0xFFFFFFFF};
  // With a fixed seed each run of a build repeats the same damage, so a failing round can be run
  // again.
  std::mt19937 rng(62);
  // Answering yes carries the damaged tables past the warnings and into the grid, where the test
  // wants them.
  BoxAnswer() = kCmYes;
  TableFindData.Text = "absent";
  TableFindData.Scope = 1;
  for (int round = 0; round < 60; ++round) {
    std::string t = base;
    // Every fourth round cuts the file short. The others overwrite 1, 2 or 4 bytes below offset
    // 240, which covers the 225 bytes of header and the start of the first record.
    if (round % 4 == 3)
      t.resize(rng() % t.size());
    else
      PutLe(t, rng() % 240, edges[rng() % std::size(edges)], 1 << (rng() % 3));
    test::WriteHostFile(Dir + "/sweep.dbf", t);
    TTableWindow* w = TTableWindow::New("T:\\sweep.dbf");
    if (!w) continue;
    Framework.Desktop->Insert(w);
    TTableView* g = w->Grid;
    // Six fields need five steps to the last one; the other keys press against the right edge.
    for (int k = 0; k < 8; ++k) Key(g, os::PcKey::Right);
    Key(g, os::PcKey::PgDn, os::kModCtrl);
    g->DrawView();
    // The text occurs in no undamaged record, so the search normally has to read on to the end of
    // the table.
    g->Search(2, false);
    Command(g, cmTableContents);
    FreeObject(w);
  }
  TTableView* g = Open("keep.dbf", base);
  ASSERT_TRUE(g);
  Local<TMemoryStream> s;
  s.Put(g->Owner);
  const auto size = static_cast<std::size_t>(s.GetSize());
  std::string bytes(size, '\0');
  s.Seek(0);
  s.Read(bytes.data(), size);
  // cut stops one short of the full size, so the stream is incomplete in every round. No result is
  // expected of the load, only that it returns and that what it gives can be freed.
  for (std::size_t cut = 0; cut < size; ++cut) {
    Local<TMemoryStream> part;
    part.Write(bytes.data(), cut);
    part.Seek(0);
    TBaseObject* o = part.Get();
    FreeObject(o);
  }
}

}  // namespace
}  // namespace qor

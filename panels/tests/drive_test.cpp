// The directory drive on a fixture drive: reading with the filter, the
// ".." rules and descriptions, the orders, the size of a directory tree,
// the columns of the file lines and the header, the stored form.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "panels/drive.h"
#include "panels/install.h"
#include "panels/seams.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "shell/host/startstate.h"
#include "testkit/testkit.h"
#include "ui/tests/uitest.h"
#include "ui/views/groups.h"
#include "ui/screen/seams.h"

namespace qor {
namespace {

// A drive D: on a new host directory; Path names below it.
struct FixtureDrive {
  std::string Host = test::MakeTempDir("drive");
  FixtureDrive() { test::MapDrive('D', Host); }
  std::string At(std::string_view Rel) const { return Host + "/" + std::string(Rel); }
  void File(std::string_view Rel, std::string_view Bytes = {}) const { test::WriteHostFile(At(Rel), Bytes); }
  void Dir(std::string_view Rel) const { ASSERT_EQ(mkdir(At(Rel).c_str(), 0755), 0); }
  void Link(std::string_view Target, std::string_view Rel) const {
    ASSERT_EQ(symlink(std::string(Target).c_str(), At(Rel).c_str()), 0);
  }
};

// A drive on Dir with view mode M.
Owned<TDrive> DriveOn(std::string_view Dir, uint8_t M = 1) {
  Owned<TDrive> d(new TDrive(0, nullptr, M));
  d->Dir = Dir;
  return d;
}

struct Reading {
  Owned<TFileCollection> C;
  String FreeText;
  int64_t Total = 0;
  int32_t Files = 0, Dirs = 0;
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (int32_t i = 0; i < C->Count; ++i) v.emplace_back(C->Rec(i)->NameText());
    return v;
  }
  const TFileRec* Named(std::string_view N) const {
    for (int32_t i = 0; i < C->Count; ++i)
      if (C->Rec(i)->NameText() == N) return C->Rec(i);
    return nullptr;
  }
};

Reading Read(TDrive& D, uint8_t SortMode, const TPanelFilter& F = {}, uint16_t Options = 0) {
  Reading r;
  r.C.reset(D.ReadDirectory(SortMode, Options, F, r.FreeText, r.Total, r.Files, r.Dirs));
  return r;
}

using Names = std::vector<std::string>;

// The program's own language file gives the texts of the columns.
class DiskDrive : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
  }
};

TEST_F(DiskDrive, ReadsWithTheFilterAndTheUpDirRules) {
  FixtureDrive fx;
  fx.Dir("top");
  fx.Dir("top/sub");
  fx.File("top/a.txt", "abc");
  fx.File("top/b.doc");
  fx.File("top/empty.txt");
  fx.File("top/.hidden", "12345");
  ASSERT_EQ(mkfifo(fx.At("top/pipe").c_str(), 0644), 0);
  fx.Link(".", "top/loop");        // a link to its own directory
  fx.Link("nowhere", "top/dangle");  // a link that leads nowhere
  fx.File("root.txt", "r");

  Owned<TDrive> d = DriveOn("D:\\top");
  Reading all = Read(*d, 0);
  EXPECT_EQ(all.Names(), (Names{"..", "loop", "sub", ".hidden", "a.txt", "b.doc", "dangle", "empty.txt", "pipe"}));
  EXPECT_EQ(all.Files, 6);
  EXPECT_EQ(all.Dirs, 2);
  EXPECT_EQ(all.Total, 8);
  EXPECT_EQ(d->AllFilesSize, 8);
  EXPECT_TRUE(all.Named("loop")->IsDir);
  EXPECT_FALSE(all.Named("dangle")->IsDir);
  EXPECT_TRUE(all.Named("..")->IsUpDir);

  // The mask skips files only; a largest size of -1 keeps empty files.
  TPanelFilter f;
  f.FilterMask = "*.txt";
  EXPECT_EQ(Read(*d, 0, f).Names(), (Names{"..", "loop", "sub", "a.txt", "empty.txt"}));
  f.FilterMask = "*.*;-b*";
  f.FilterSizeTo = -1;
  Reading empty = Read(*d, 0, f);
  EXPECT_EQ(empty.Names(), (Names{"..", "loop", "sub", "dangle", "empty.txt", "pipe"}));
  EXPECT_EQ(d->AllFilesSize, 8);  // before the filter
  f = TPanelFilter();
  f.FilterSizeFrom = 2;
  EXPECT_EQ(Read(*d, 0, f).Names(), (Names{"..", "loop", "sub", ".hidden", "a.txt"}));
  HideHiddenFiles = 1;
  EXPECT_EQ(Read(*d, 0, f).Names(), (Names{"..", "loop", "sub", "a.txt"}));
  HideHiddenFiles = 0;

  // A root lists no "..", unless the setting asks for one.
  Owned<TDrive> root = DriveOn("D:\\");
  EXPECT_EQ(Read(*root, 0).Names(), (Names{"top", "root.txt"}));
  FileManagerSetup.Options2 |= 0x08;
  EXPECT_EQ(Read(*root, 0).Names(), (Names{"..", "top", "root.txt"}));

  // A directory that cannot be read: an empty list and the error flag.
  Owned<TDrive> gone = DriveOn("D:\\missing");
  Reading none = Read(*gone, 0);
  ASSERT_TRUE(none.C);
  EXPECT_EQ(none.Names(), (Names{".."}));
  EXPECT_EQ(IoErrorFlag, 1);
}

TEST_F(DiskDrive, OrdersAfterCollecting) {
  FixtureDrive fx;
  fx.Dir("x");
  fx.Dir("x/Zdir");
  fx.Dir("x/adir");
  fx.File("x/README", "1234");
  fx.File("x/readme", "12");
  fx.File("x/b.c", "123456");
  fx.File("x/a.z", "1");
  Owned<TDrive> d = DriveOn("D:\\x");
  // Names: directories first, case twins apart by their exact bytes.
  EXPECT_EQ(Read(*d, 0).Names(), (Names{"..", "adir", "Zdir", "a.z", "b.c", "README", "readme"}));
  EXPECT_EQ(Read(*d, 1).Names(), (Names{"..", "adir", "Zdir", "README", "readme", "b.c", "a.z"}));
  EXPECT_EQ(Read(*d, 2).Names(), (Names{"..", "adir", "Zdir", "b.c", "README", "readme", "a.z"}));
  // The directory's own order, ".." first.
  const Names listed = Read(*d, 10).Names();
  EXPECT_EQ(listed.front(), "..");
  EXPECT_EQ(listed.size(), 7u);
  Reading twins = Read(*d, 0);
  EXPECT_EQ(twins.Files, 4);
  EXPECT_EQ(twins.Named("README")->Size, 4);
  EXPECT_EQ(twins.Named("readme")->Size, 2);
}

TEST_F(DiskDrive, DescriptionsComeFromTheFirstLineOfAName) {
  FixtureDrive fx;
  fx.Dir("d");
  fx.File("d/readme.txt");
  fx.File("d/my file.txt");
  fx.File("d/other");
  fx.File("d/files.bbs",
          "readme.txt  A file\r\n"
          " continued line\r\n"
          "\"my file.txt\" Quoted name\r\n"
          "README.TXT second line\r\n"
          "other\tTabbed  \r\n");
  EXPECT_EQ(GetDescFileName(1), "descript.ion");
  EXPECT_EQ(GetDescFileName(2), "files.bbs");
  EXPECT_EQ(GetDescFileName(4), "");
  EXPECT_EQ(FindDescriptionFile("D:\\d"), "D:\\d\\files.bbs");

  Owned<TDrive> d = DriveOn("D:\\d", 8);  // a layout with descriptions
  Reading r = Read(*d, 6);
  EXPECT_EQ(d->DescFile, "D:\\d\\files.bbs");
  ASSERT_TRUE(r.Named("readme.txt")->Desc);
  EXPECT_EQ(PStrView(r.Named("readme.txt")->Desc->Text), "A file");
  EXPECT_EQ(r.Named("readme.txt")->Desc->LineNo, 1);
  EXPECT_EQ(PStrView(r.Named("my file.txt")->Desc->Text), "Quoted name");
  EXPECT_EQ(PStrView(r.Named("other")->Desc->Text), "Tabbed");
  EXPECT_EQ(r.Named("files.bbs")->Desc, nullptr);
  // By description: those with one first.
  EXPECT_EQ(r.Names(), (Names{"..", "readme.txt", "my file.txt", "other", "files.bbs"}));
  // Without the column nothing is read.
  Owned<TDrive> plain = DriveOn("D:\\d", 2);
  EXPECT_EQ(Read(*plain, 0).Named("other")->Desc, nullptr);
}

TEST_F(DiskDrive, DirectorySizeNeverFollowsLinksNorEntersTheKernelsFiles) {
  FixtureDrive fx;
  fx.Dir("t");
  fx.Dir("t/a");
  fx.Dir("t/a/b");
  fx.File("t/one", "12345");
  fx.File("t/a/two", "123");
  fx.File("t/a/b/three", "1");
  fx.Link("..", "t/a/b/up");   // a loop back to t/a
  fx.Link("/proc", "t/proc");  // and into the kernel's files
  Owned<TDrive> d = DriveOn("D:\\");
  Reading r = Read(*d, 0);
  auto* rec = const_cast<TFileRec*>(r.Named("t"));
  ASSERT_TRUE(rec);
  EXPECT_FALSE(rec->Flags & kFrSizeKnown);
  d->CalcDirSize(rec);
  EXPECT_EQ(rec->Size, 9);
  EXPECT_TRUE(rec->Flags & kFrSizeKnown);
  EXPECT_EQ(DirSizeFileCount, 3);
  EXPECT_EQ(DirSizeDirCount, 4);  // a, b and the two links, which are not entered

  // The kernel's own file systems are no directories to count.
  if (access("/proc/self", F_OK) == 0) {
    test::MapDrive('P', "/proc");
    EXPECT_TRUE(os::IsVirtualFileSystem("P:\\"));
    EXPECT_FALSE(os::IsVirtualFileSystem("D:\\t"));
  }
}

TEST_F(DiskDrive, ContainsOnlyWholeDirectories) {
  Owned<TDrive> d = DriveOn("C:\\FOO\\BAR");
  EXPECT_TRUE(d->Contains("C:\\FOO", true));
  EXPECT_TRUE(d->Contains("c:\\foo\\", true));
  EXPECT_TRUE(d->Contains("C:\\foo\\bar", true));
  EXPECT_TRUE(d->Contains("C:\\", true));
  EXPECT_FALSE(d->Contains("C:\\FOO\\BARBAZ", true));
  EXPECT_FALSE(d->Contains("C:\\FO", true));
  EXPECT_FALSE(d->Contains("C:\\FOO", false));
  Owned<TDrive> beside = DriveOn("C:\\FOOBAR");
  EXPECT_FALSE(beside->Contains("C:\\FOO", true));
}

// The packed time of 5 March 2026, 14:07:08.
uint32_t March5() { return PackTime({2026, 3, 5, 14, 7, 8}); }

TEST_F(DiskDrive, FormatsTheColumnsOfItsLayouts) {
  Owned<TDrive> d = DriveOn("D:\\");
  EXPECT_EQ(d->CalcLineWidth(), 13 + 10 + 9 + 6 + 40);
  const PString dir = d->SharedDir();
  TFileRec* file = NewFileRec("a.txt", 0, 1234, March5(), March5(), March5(), kFaArchive, dir, "a.txt", d->Layout,
                              false);
  TFileRec* sub = NewFileRec("sub", 0, 0, March5(), 0, 0, kFaDirectory, dir, "sub", d->Layout, false);
  TFileRec* up = NewFileRec("..", 0, 0, 0, 0, 0, kFaDirectory | kFaUpDir, dir, "..", d->Layout, false);
  const std::string shown(PStrView(file->Shown));
  const std::string pad(13 - shown.size(), ' ');

  // All cols: name, size in 9 and a blank, date, time, description; the
  // line's last cell dropped.
  std::string line = d->FileLineText(file, d->Layout);
  EXPECT_EQ(line, shown + pad + "    1,234 05-03-26 14:07 " + std::string(39, ' '));
  EXPECT_EQ(line.size(), 77u);
  EXPECT_EQ(d->FileLineText(sub, d->Layout).substr(13, 10), "  SUB-DIR ");
  EXPECT_EQ(d->FileLineText(up, d->Layout).substr(13, 10), "  UP--DIR ");

  // Name and attributes.
  d->SetViewMode(11);
  EXPECT_EQ(d->FileLineText(file, d->Layout), shown + pad + "-----A" + std::string(13, ' '));
  // Name, full date, full time: four-digit years and seconds.
  d->SetViewMode(7);
  EXPECT_EQ(d->CalcLineWidth(), 13 + 11 + 9);
  EXPECT_EQ(d->FileLineText(file, d->Layout), shown + pad + "05-03-2026 14:07:08");

  // The header: each title centred before its divider.
  d->SetViewMode(3);
  String h;
  d->MakeColumnHeader(h, 80);
  EXPECT_EQ(h, "    Name    ~\xB3~  Size   ~\xB3~");

  // The dividers at the last cell of each column, the background kept.
  TDrawBuffer buf(40);
  for (int i = 0; i < 40; ++i) buf[i] = static_cast<TDrawCell>(0x1F00 | ' ');
  d->ColorColumnDividers(buf, 2, -1, 0x0E00 | 'n', 0x0300 | '|', 0, d->Layout);
  EXPECT_EQ(buf[2 + 12], 0x1E00 | 'n');
  EXPECT_EQ(buf[2 + 22], 0x1300 | '|');
  EXPECT_EQ(buf[2 + 11], 0x1F00 | ' ');
  // Shifted left by 12 and cut at 10 cells: the name column's end only.
  for (int i = 0; i < 40; ++i) buf[i] = static_cast<TDrawCell>(0x1F00 | ' ');
  d->ColorColumnDividers(buf, 0, 10, 0x0E00 | 'n', 0x0300 | '|', 12, d->Layout);
  EXPECT_EQ(buf[0], 0x1E00 | 'n');
  EXPECT_EQ(buf[10], 0x1F00 | ' ');

  // The wide mode's name column is as wide as the panel and one.
  PanelAccess.Width = [](const TFilePanel*) { return 30; };
  d->Owner = reinterpret_cast<TFilePanel*>(d.get());
  d->SetViewMode(10);
  EXPECT_EQ(d->CalcLineWidth(), 31);
  EXPECT_EQ(NameColumnWidth, 31);
  d->Owner = nullptr;

  DisposeFileRec(file);
  DisposeFileRec(sub);
  DisposeFileRec(up);
}

TEST_F(DiskDrive, TheFirstBytesColumnsReadEachFileOnce) {
  FixtureDrive fx;
  fx.File("AB.bin", std::string("AB\0C", 4));
  Owned<TDrive> d = DriveOn("D:\\");
  d->Layout.Letters = "HV";
  d->Layout.Widths[0] = 10;
  d->Layout.Widths[1] = 6;
  Reading r = Read(*d, 0);
  const TFileRec* rec = r.Named("AB.bin");
  ASSERT_TRUE(rec);
  EXPECT_EQ(d->FileLineText(rec, d->Layout), "41 42 00  AB C ");
  fx.File("AB.bin", "zzzz");  // the line keeps what the reading saw
  EXPECT_EQ(d->FileLineText(rec, d->Layout), "41 42 00  AB C ");
}

TEST_F(DiskDrive, StoresItsFieldsAndLoadsCutStreamsSafely) {
  Owned<TDrive> d = DriveOn("C:\\X", 3);
  d->UseLongNames = 1;
  Local<TMemoryStream> s(0, 0);
  d->Store(s);
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  std::string layout(129, '\0');
  layout[0] = 13;
  layout.replace(1, 13, "Name and size");
  layout[41] = 2;
  layout.replace(42, 2, "NS");
  layout[70] = 3;     // date format
  layout[71] = 0x5B;  // flags
  layout[75 + 1] = 1;  // S at place 1
  layout[102] = 13;
  layout[103] = 10;
  const std::string want = std::string(4, '\0') + "\x04" "C:\\X" + layout + "\x03" + std::string("\x01\0\0\0", 4) + "\x01";
  EXPECT_EQ(bytes, want);

  Local<TMemoryStream> in(0, 0);
  in.Write(bytes.data(), bytes.size());
  in.Seek(0);
  Local<TDrive> back(kLoadTag);
  back.Load(in);
  ASSERT_EQ(in.Status, stOk);
  EXPECT_EQ(back.Dir, "C:\\X");
  EXPECT_EQ(back.ViewMode, 3);
  EXPECT_EQ(back.Kind, 1);
  EXPECT_EQ(back.UseLongNames, 1);
  EXPECT_EQ(back.Layout.Title, "Name and size");
  EXPECT_EQ(back.Layout.Widths[1], 10);
  EXPECT_EQ(uint32_t{back.Layout.Value}, 0x5Bu);
  EXPECT_EQ(back.Layout.Positions[1], 1);

  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    Local<TMemoryStream> part(0, 0);
    part.Write(bytes.data(), cut);
    part.Seek(0);
    Local<TDrive> b(kLoadTag);
    b.Load(part);
    EXPECT_NE(part.Status, stOk) << "cut at " << cut;
  }
}

TEST_F(DiskDrive, TakesCdAndDriveLettersFromTheCommandLine) {
  FixtureDrive fx;
  fx.Dir("deep");
  fx.Dir("deep/er");
  Owned<TDrive> d = DriveOn("D:\\");
  EXPECT_FALSE(d->HandleCommandLine("cd"));
  EXPECT_FALSE(d->HandleCommandLine("CD"));
  EXPECT_FALSE(d->HandleCommandLine("dir"));
  LfnChDir("D:\\");
  EXPECT_TRUE(d->HandleCommandLine("cd \"deep\\er\""));
  String now;
  LfnGetDir(0, now);
  EXPECT_EQ(now, "D:\\deep\\er");
  EXPECT_TRUE(d->HandleCommandLine("CD\\"));
  LfnGetDir(0, now);
  EXPECT_EQ(now, "D:\\");
  // A host path goes through the drive that maps it.
  EXPECT_TRUE(d->HandleCommandLine("cd " + fx.At("deep")));
  LfnGetDir(0, now);
  EXPECT_EQ(now, "D:\\deep");
  EXPECT_FALSE(d->HandleCommandLine("cd D:\\nothing"));
}

TEST_F(DiskDrive, ChecksReadinessAndFallsBackToAParent) {
  FixtureDrive fx;
  fx.Dir("p");
  LfnChDir("D:\\p");
  Owned<TDrive> d = DriveOn("D:\\p\\gone\\deeper");
  EXPECT_EQ(d->CheckDriveReady(), "D:\\p");
  EXPECT_EQ(d->Dir, "D:\\p");

  // A drive whose root has gone: no other drive is chosen (the question
  // cannot be asked here), so the directory read last.
  const std::string gone = test::MakeTempDir("gone");
  test::MapDrive('E', gone);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  Owned<TDrive> e = DriveOn("E:\\x");
  EXPECT_EQ(e->CheckDriveReady(), "D:\\p");
  String now;
  LfnGetDir(0, now);
  EXPECT_EQ(now, "D:\\p");
}

// A view that keeps the directories it heard of.
class TDirListener : public TView {
 public:
  std::vector<std::string>* Heard;
  TDirListener(std::vector<std::string>* H) : TView(TRect(0, 0, 1, 1)), Heard(H) {}
  void HandleEvent(TEvent& E) override {
    if (E.What == evCommand && E.Message.Command == 10004)
      Heard->emplace_back(static_cast<const String*>(E.Message.InfoPtr)->view());
  }
};

TEST_F(DiskDrive, EveryViewOfTheDesktopHearsOfAChangedDirectory) {
  std::vector<std::string> heard;
  auto* desk = new TGroup(TRect(0, 0, 80, 24));
  desk->Insert(new TDirListener(&heard));
  desk->Insert(new TDirListener(&heard));
  Framework.Desktop = desk;
  NotifyDirChanged("C:\\work");
  EXPECT_EQ(heard, (Names{"C:\\work", "C:\\work"}));
  Framework.Desktop = nullptr;
  FreeObject(desk);
}

TEST_F(DiskDrive, FillsTheInfoLinesFromItsPanelsCounts) {
  FixtureDrive fx;
  Owned<TDrive> d = DriveOn("D:\\");
  TDirInfoRec info;
  info.Width = 40;
  d->GetInfoLines(info);  // no panel: nothing
  EXPECT_EQ(info.Title, "");
  PanelAccess.Counts = [](const TFilePanel*) {
    TPanelAccess::TCounts c;
    c.FileCount = 2;
    c.DirCount = 1;
    c.TotalSize = 1234;
    c.Dir = "D:\\";
    return c;
  };
  d->Owner = reinterpret_cast<TFilePanel*>(d.get());
  d->GetInfoLines(info);
  d->Owner = nullptr;
  EXPECT_EQ(info.Title, "Directory:");
  EXPECT_EQ(info.Dir, "D:\\");
  EXPECT_EQ(info.Files1, "~2~ files of" + std::string(19, ' ') + "~1,234~ bytes");
  EXPECT_EQ(info.Files2, "1 directory");
  EXPECT_TRUE(info.Free.view().ends_with("~ free on D:")) << info.Free.view();
  EXPECT_TRUE(info.Total.view().ends_with("~ total on D:")) << info.Total.view();
  EXPECT_TRUE(info.Volume2.view().starts_with("File system: "));
}

TEST_F(DiskDrive, TheInstallerGivesTheFrameworkItsListing) {
  FixtureDrive fx;
  fx.File("f1");
  fx.File("f2", "xy");
  InstallPanelUiSeams();
  TCollection* c = UiSeams.Panels.ReadDirectoryList("D:\\");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Count, 2);
  FreeObject(c);
  EXPECT_EQ(UiSeams.Panels.ReadDirectoryList("D:\\none"), nullptr);
  int32_t dirs = 0, files = 0;
  int64_t total = 0;
  Owned<TFileCollection> list(ReadDirectoryList("D:\\", false, dirs, files, total));
  EXPECT_EQ(files, 2);
  EXPECT_EQ(total, 2);
  UiSeams = TUiSeams();
}

}  // namespace
}  // namespace qor

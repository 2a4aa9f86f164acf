// The drive map on the virtual clock, the drive kinds and the drive menu's
// texts.
#include "shell/host/drivemap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/timers.h"
#include "platform/oserror.h"
#include "shell/base/seams.h"
#include "testkit/testkit.h"
#include "ui/resources/resources.h"
#include "ui/tests/testapp.h"
#include "ui/tests/uitest.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

class RecordingDesk : public TGroup {
 public:
  int Changes = 0;
  RecordingDesk() : TGroup(TRect(0, 0, 80, 25)) {}
  void HandleEvent(TEvent& E) override {
    if (E.What == evBroadcast && E.Message.Command == cmDrivesChanged) ++Changes;
    TGroup::HandleEvent(E);
  }
};

std::vector<std::string> gBoxes;

class DriveMapTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Desk.reset(new RecordingDesk);
    Framework.Desktop = Desk.get();
    SavedHomeDir_ = HomeDir;
    // A text number comes back as "T" and the number, so an expected "T886" names the text asked
    // for whatever the language files hold.
    CoreSeams.Ui.LangText = [](int32_t N) { return String("T" + std::to_string(N)); };
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) {
      gBoxes.push_back(std::string(Text) + "/" + std::to_string(Options));
      return DefaultBoxAnswer(Options);
    };
    gBoxes.clear();
  }
  // The map goes first, while the desktop it broadcasts to still exists, and Framework.Desktop is
  // emptied before its desk is destroyed. HomeDir is a global that a test changes, so it is put
  // back.
  void TearDown() override {
    FreeAndClear(DriveMap);
    Framework.Desktop = nullptr;
    Desk.reset();
    HomeDir = SavedHomeDir_;
    UiTest::TearDown();
  }
  // Runs the timers once Ms milliseconds later.
  void After(int64_t Ms) {
    Con.Clock().Advance(Ms);
    TimerPass();
  }

  Owned<RecordingDesk> Desk;

 private:
  String SavedHomeDir_;
};

TEST_F(DriveMapTest, ADriveThatComesOrGoesShowsWithinOnePoll) {
  DriveMap = new TDriveMap;
  ASSERT_TRUE(DriveMap->HasDrives());
  EXPECT_EQ(DriveMap->DriveKind('D'), kDriveOther);
  EXPECT_EQ(DriveMap->DriveKind('C'), DriveKindOf('C'));
  EXPECT_EQ(DriveMap->DriveKind(0), DriveMap->DriveKind(CurrentDriveLetter()));

  After(1);  // the first pass polls at once
  EXPECT_EQ(Desk->Changes, 0);

  const std::string dir = test::MakeTempDir("drive");
  test::MapDrive('D', dir);
  After(1000);
  EXPECT_EQ(Desk->Changes, 0);  // not polled yet
  // Counted from the start, the first poll was at 1 ms, the check above at 1001 ms and this one is
  // at 4001 ms: the interval is longer than one second, and the new drive must be found by now.
  After(SecsToMs(3));
  EXPECT_EQ(Desk->Changes, 1);
  EXPECT_EQ(DriveMap->DriveKind('d'), DriveKindOf('D'));
  EXPECT_TRUE(DriveMap->IsListed("d:\\x"));
  After(SecsToMs(3));
  EXPECT_EQ(Desk->Changes, 1);  // nothing new: no broadcast

  // The root goes: the drive is not valid any more and leaves the list.
  ASSERT_EQ(rmdir(dir.c_str()), 0);
  // DriveValid sees the loss before the clock moves; the map is asked only after its next poll.
  EXPECT_FALSE(DriveValid('D'));
  After(SecsToMs(3));
  EXPECT_EQ(Desk->Changes, 2);
  EXPECT_EQ(DriveMap->DriveKind('D'), kDriveOther);
  EXPECT_FALSE(DriveMap->IsListed("Q:\\"));
}

TEST_F(DriveMapTest, ADrivesRecordFollowsItsCurrentDirectory) {
  const std::string dir = test::MakeTempDir("drive");
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  test::MapDrive('D', dir);
  DriveMap = new TDriveMap;
  TDriveRec* d = DriveMap->DriveRecOf('d');
  ASSERT_TRUE(d);
  EXPECT_EQ(d->CurDir, "D:\\");
  EXPECT_EQ(d->TypeFlags, 0);
  LfnChDir("D:\\sub");
  EXPECT_EQ(DriveMap->DriveRecOf('D')->CurDir, "D:\\sub");
  EXPECT_EQ(DriveCurrentDir('D'), "D:\\sub");
  EXPECT_EQ(DriveMap->DriveRecOf('Q'), nullptr);
  EXPECT_EQ(DriveCurrentDir('Q'), "");
  EXPECT_EQ(TDriveMap::DriveLabelStub('D'), "");
  EXPECT_EQ(TDriveMap::DriveLabelStub2('D'), "");
  EXPECT_FALSE(AlwaysFalse("x", 'D'));
}

TEST_F(DriveMapTest, TheCoreAsksTheDriveMapForKinds) {
  EXPECT_FALSE(IsCDROMDrive('C'));
  DriveMap = new TDriveMap;
  auto* d = new TDriveRec;
  // Nothing is mapped to Q here, so the CD-ROM answer can come only from this record put in by
  // hand. Once the map is freed the same question must answer no again.
  d->Letter = 'Q', d->LetterText = "Q", d->Root = "Q:", d->Kind = kDriveCdRom;
  DriveMap->Drives->Insert(d);
  EXPECT_TRUE(IsCDROMDrive('q'));
  EXPECT_EQ(CoreSeams.Shell.DriveKind('R'), kDriveOther);
  FreeAndClear(DriveMap);
  EXPECT_FALSE(IsCDROMDrive('Q'));
}

TEST_F(DriveMapTest, KindsFollowTheDeviceAndTheFileSystem) {
  using os::DiskParams;
  struct Case {
    int32_t ParamsResult;
    DiskParams Params;
    int32_t FsResult;
    const char* Fs;
    int32_t Kind;
  };
  // The first member is the device type. Type 7 is a CD-ROM with 0xFFFF and 2048 but a diskette
  // with 80 and 512. Type 8 with 100 and 512 goes by the file system: CDFS or a failed query gives
  // a CD-ROM, FAT32 a removable disk.
  const DiskParams fixed{5, 1, 0, 512}, cd{7, 0, 0xFFFF, 2048}, optical{8, 0, 100, 512};
  const Case cases[] = {
      {os::ERROR_NOT_SUPPORTED, {}, 0, "", kDriveNetwork},  // a network file system
      {os::ERROR_NOT_READY, {}, 0, "", kDriveNoParams},
      {0, fixed, 0, "FAT", kDriveFat},
      {0, fixed, 0, "HPFS", kDriveHpfs},
      {0, fixed, 0, "NETWARE", kDriveNetware},
      {0, fixed, 0, "TVFS", kDriveTvfs},
      {0, fixed, 0, "LAN", kDriveNetwork},
      {0, fixed, 0, "JFS", kDriveJfs},
      {0, fixed, 0, "FAT32", kDriveFat32},
      {0, fixed, 0, "ext2", kDriveLocal},
      {0, fixed, 0, "ext4", kDriveLocal},
      {0, fixed, 0, "btrfs", kDriveLocal},
      {0, fixed, 0, "tmpfs", kDriveLocal},
      {0, fixed, 0, "overlay", kDriveLocal},
      {0, fixed, 0, "fat", kDriveOther},  // names compare exactly
      {0, fixed, 0, "proc", kDriveOther},
      {0, fixed, os::ERROR_NOT_SUPPORTED, "", kDriveNoParams},
      {0, {5, 0, 0, 512}, 0, "FAT", kDriveFat},  // device type 5 is a fixed disk too
      {0, cd, 0, "CDFS", kDriveCdRom},
      {0, {7, 0, 80, 512}, 0, "FAT", kDriveDiskette},
      {0, {8, 0, 0xFFFF, 2048}, 0, "UDF", kDriveCdRom},
      {0, optical, 0, "CDFS", kDriveCdRom},
      {0, optical, 0, "FAT32", kDriveRemovable},
      {0, optical, os::ERROR_NOT_SUPPORTED, "", kDriveCdRom},
      {0, {2, 0, 80, 512}, 0, "FAT", kDriveDiskette},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DriveKindFrom(c.ParamsResult, c.Params, c.FsResult, c.Fs), c.Kind)
        << c.Fs << " " << c.ParamsResult;
  EXPECT_EQ(DriveKindOf('C'), kDriveLocal);  // the host's root is on a local disk file system
}

TEST_F(DriveMapTest, TheDescriptionsFileHasALinePerLetter) {
  const std::string home = test::MakeTempDir("home");
  test::MapDrive('H', home);
  HomeDir = "H:\\";
  String text;
  DriveInfoText('A', kDriveInfoDescription, text);
  EXPECT_EQ(text, "");  // no file

  test::WriteHostFile(home + "/qor.des", "floppy\r\nsecond floppy\r\nsystem disk\r\n");
  struct Case {
    char Letter;
    const char* Want;
  };
  for (const Case& c : {Case{'A', "floppy"}, Case{'c', "system disk"}, Case{'D', ""}, Case{'Z', ""}}) {
    text = "";
    DriveInfoText(c.Letter, kDriveInfoDescription, text);
    EXPECT_EQ(text, c.Want) << c.Letter;
  }
  // The upper-case name is tried first.
  test::WriteHostFile(home + "/QOR.DES", "upper\n");
  text = "";
  DriveInfoText('A', kDriveInfoDescription, text);
  EXPECT_EQ(text, "upper");
}

TEST_F(DriveMapTest, TheDriveMenuLineJoinsTheColumnsAskedFor) {
  ShellSeams.Panels.FormatSizeField = [](int64_t V, int32_t Width, int32_t Entry) {
    return String((V > 0 ? "+" : "0") + std::to_string(Width) + "/" + std::to_string(Entry));
  };
  String text = "C:";
  // Text 886 is joined straight to the "C:" already there; the two sizes follow, each after a
  // blank.
  DriveInfoText('C', kDriveInfoKind | kDriveInfoSize | kDriveInfoFree, text);
  EXPECT_EQ(text, "C:T886 +5/2 +5/2");
  text = "";
  DriveInfoText('C', kDriveInfoSerial, text);
  EXPECT_EQ(text, VolumeSerial('C'));
  EXPECT_EQ(FormatVolumeSerial(0x1234ABCD), "1234-ABCD");
  text = "";
  DriveInfoText('C', 0, text);
  EXPECT_EQ(text, "");

  EXPECT_EQ(DriveName(0), String(1, CurrentDriveLetter()) + ":");
  EXPECT_EQ(DriveDisplayName('d'), "d:");
  EXPECT_EQ(DriveOfPath(""), CurrentDriveLetter());
  EXPECT_EQ(DriveOfPath("e:\\x"), 'e');
}

// The label is edited in dialog 88 of the program's own dialogs file, run
// on the stand-in application: Esc leaves the label alone, a label typed
// and taken with Enter (the default OK button) goes to the host, which
// refuses labels, and that is reported.
TEST_F(DriveMapTest, TheLabelDialogRunsAndALabelTheHostRefusesIsReported) {
  os::Environment().Set("QORDLG", QOR_RES_FILES);  // the program's own files
  CoreSeams.Ui.LangText = GetString;
  Owned<test::TestApp> app(new test::TestApp);
  auto* desk = new TGroup(TRect(0, 1, 80, 24));
  app->Insert(desk);
  Framework.Desktop = desk;
  struct Case {
    const char* Name;
    bool Abort;
    std::vector<os::PcKey> Keys;
    std::vector<std::string> Boxes;
  };
  using os::PcKey;
  const Case cases[] = {
      {"cancelled", false, {PcKey::N, PcKey::Esc}, {}},
      {"taken", false, {PcKey::N, PcKey::E, PcKey::W, PcKey::Enter}, {"Cannot change the volume label./1025"}},
      {"broken off before it opens", true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    UserAbort = c.Abort;
    gBoxes.clear();
    int64_t at = Con.Now() + 10;
    // The keys are queued before the dialog opens, 10 ms apart: in "taken" N comes 20 ms from now
    // and Enter at 50 ms.
    for (PcKey k : c.Keys) Con.Key(at += 10, k);
    EditVolumeLabel('C');
    EXPECT_TRUE(Con.ScriptDone());
    EXPECT_EQ(gBoxes, c.Boxes);
  }
  app.reset();
  // The desk made above belongs to the application that has just gone, so the pointer returns to
  // the fixture's desk, which TearDown expects.
  Framework.Desktop = Desk.get();
}

}  // namespace
}  // namespace qor

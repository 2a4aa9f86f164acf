// The five histories: adding and trimming with locked entries, the file
// histories' records, clearing, the history file qor.his (its round trip,
// its checks and a damaged file), the stale swap files and the small
// routines beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/history.h"
#include "core/progfiles.h"
#include "core/registry.h"
#include "core/streams.h"
#include "platform/faults.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/registry.h"
#include "shell/tests/configkit.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

using test::ConfigTest;

// The stream types are registered before each test because the file tests put whole collections on
// a stream. The teardown goes the other way round: histories first, then the store of input lines,
// then the base fixture.
class HistoryTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    RegisterCoreTypes();
    RegisterShellTypes();
    InitHistoryStore();
  }
  void TearDown() override {
    FreeHistories();
    DoneHistoryStore();
    ConfigTest::TearDown();
  }
  std::string HisHost() const { return HomeHost + "/qor.his"; }
};

// The entries of a history of heap strings, marks and all.
std::vector<std::string> Names(TCollection* C) {
  // A nil history gives an empty list, just as an empty one does, so tests that care about the
  // difference compare the pointer itself.
  std::vector<std::string> out;
  for (int32_t i = 0; C && i < C->Count; ++i) out.emplace_back(PStrView(static_cast<PString>(C->At(i))));
  return out;
}
// A template because the edit, view and hex histories have entry types of their own; what it needs
// of them is Entry(i)->Name, whose first character is the mark.
template <class H>
std::vector<std::string> FileNames(H* C) {
  std::vector<std::string> out;
  for (int32_t i = 0; C && i < C->Count; ++i) out.emplace_back(PStrView(C->Entry(i)->Name));
  return out;
}
// Overwrites the first character of the stored string in place. Each entry begins with a mark, a
// space or kLockedMark, so the length stays the same and no text is lost.
void Lock(TCollection* C, int32_t Index) { static_cast<PString>(C->At(Index))->data()[0] = kLockedMark; }

// Command lines are kept oldest first. With a limit of 3 and "a" locked, adding d to g pushes out
// b, c, d and e in turn, the oldest unlocked line each time, and leaves *a, f, g.
TEST_F(HistoryTest, CommandLinesKeepTheirLockWhenTrimmedAndWhenAddedAgain) {
  HistorySetup.MaxCmdHistorySize = 3;
  // An empty line is refused before the collection is even made, hence the nil below.
  EXPECT_FALSE(AddCmdHistory(""));
  EXPECT_EQ(CmdHistory, nullptr);
  for (const char* l : {"a", "b", "c"}) AddCmdHistory(l);
  Lock(CmdHistory, 0);
  for (const char* l : {"d", "e", "f", "g"}) AddCmdHistory(l);
  EXPECT_EQ(Names(CmdHistory), (std::vector<std::string>{"*a", " f", " g"}));
  AddCmdHistory("a");  // moves to the end, lock and all
  EXPECT_EQ(Names(CmdHistory), (std::vector<std::string>{" f", " g", "*a"}));
  AddCmdHistory("A");  // compared exactly: a new line
  EXPECT_EQ(Names(CmdHistory), (std::vector<std::string>{" g", "*a", " A"}));
  // The line comes back without its mark, and an index outside 0 to Count - 1 gives an empty
  // string rather than a fault.
  EXPECT_EQ(GetCmdHistoryLine(1), "a");
  EXPECT_EQ(GetCmdHistoryLine(3), "");
  EXPECT_EQ(GetCmdHistoryLine(-1), "");
  // Only locked lines but the newest: the newest stays too.
  Lock(CmdHistory, 0);
  // Now g, a and A are all locked and fill the limit of 3. Adding z cannot push one out, so the
  // history grows to four.
  Lock(CmdHistory, 2);
  AddCmdHistory("z");
  EXPECT_EQ(Names(CmdHistory), (std::vector<std::string>{"*g", "*a", "*A", " z"}));
}

// Directories run newest first, the reverse of command lines. A name without a root, such as "C:"
// or "TMP", is not recorded. Names compare without regard to case, and a repeated one moves to the
// front in its old spelling.
TEST_F(HistoryTest, DirectoriesAreRootedEndInABackslashAndComeFirst) {
  const struct {
    const char* Dir;
    std::vector<std::string> After;
  } steps[] = {
      {"C:", {}},
      {"TMP", {}},
      {"C:\\TMP", {" C:\\TMP\\"}},
      {"\\\\SERVER\\SHARE", {" \\\\SERVER\\SHARE\\", " C:\\TMP\\"}},
      {"c:\\tmp\\", {" C:\\TMP\\", " \\\\SERVER\\SHARE\\"}},  // the old entry, moved
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Dir);
    AddDirHistory(s.Dir);
    EXPECT_EQ(Names(DirHistory), s.After);
  }
  EXPECT_EQ(GetDirHistoryItem(1), "\\\\SERVER\\SHARE\\");
  InterfaceSetup.Options &= ~kKeepDirHistory;
  AddDirHistory("D:\\");
  // With the option off the call adds nothing, but the two entries already there stay.
  EXPECT_EQ(DirHistoryCount(), 2);
}

// The newest entry goes in even when 64 locked ones leave it no room, which gives 65.
TEST_F(HistoryTest, SixtyFourLockedDirectoriesAndOneMoreAreSixtyFive) {
  for (int i = 0; i < 64; ++i) AddDirHistory("C:\\D" + std::to_string(i));
  for (int i = 0; i < 64; ++i) Lock(DirHistory, i);
  AddDirHistory("C:\\MORE");
  EXPECT_EQ(DirHistoryCount(), 65);
  // With one unlocked entry among them, that one goes.
  static_cast<PString>(DirHistory->At(10))->data()[0] = ' ';
  // MORE sits at index 0 and D63 at 1, so index 10 is D54. Adding LAST drops D54 although MORE is
  // unlocked too: the older one goes. One comes and one leaves, so the count stays 65.
  const String unlocked = GetDirHistoryItem(10);
  AddDirHistory("C:\\LAST");
  EXPECT_EQ(DirHistoryCount(), 65);
  EXPECT_EQ(GetDirHistoryItem(0), "C:\\LAST\\");
  for (int32_t i = 0; i < DirHistoryCount(); ++i) EXPECT_NE(GetDirHistoryItem(i), unlocked);
}

// The position lives between calls, so each row starts where the row before it ended and the rows
// cannot be reordered.
TEST_F(HistoryTest, SteppingWrapsOnlyWithThePanelsOption) {
  for (const char* d : {"C:\\A", "C:\\B", "C:\\C"}) AddDirHistory(d);  // C, B, A
  String s;
  const struct {
    bool Wraps, Move, Back;
    std::string Want;
  } steps[] = {
      {false, false, false, "C:\\C\\"}, {false, true, false, "C:\\B\\"}, {false, true, false, "C:\\A\\"},
      {false, true, false, "C:\\A\\"},  {true, true, false, "C:\\C\\"},  {true, true, true, "C:\\A\\"},
      {false, true, true, "C:\\B\\"},
  };
  // Without a move the current entry C is returned. Two steps forward reach A, a third stays there
  // without the option, and with it goes round to C. One step back wraps to A again, and the next,
  // without wrapping, gives B.
  for (const auto& st : steps) {
    FileManagerSetup.AttrOptions = st.Wraps ? 0x8000000 : 0;
    StepDirHistory(s, st.Move, st.Back);
    EXPECT_EQ(s, st.Want);
  }
  // s still holds "C:\B\" from the last row, so the empty result shows that stepping through no
  // history clears the string.
  FreeHistories();
  StepDirHistory(s, true, false);
  EXPECT_EQ(s, "");
}

TEST_F(HistoryTest, FileEntriesAreNewestFirstAndRestoreWhatTheFileAllows) {
  // H: stands for HomeHost, so this is the H:\SHORT.TXT of the entries below, and its size of ten
  // bytes is what the restored positions are checked against.
  test::WriteHostFile(HomeHost + "/short.txt", "0123456789");
  TViewHistoryBlock v;
  v.Mode = 2;
  v.Position1 = 8, v.Position2 = 5;  // beyond the ten bytes
  v.InstructionWidth = 0x33;
  v.CodePage = "KOI8";
  AddViewHistory(nullptr, "H:\\SHORT.TXT", v);
  AddTableViewHistory(nullptr, "H:\\TABLE.DBF", 1, 2, 3, 4);
  // The table was added last and is entry 0, so entry 1 is SHORT.TXT, which gets the lock.
  static_cast<PString>(ViewHistory->Entry(1)->Name)->data()[0] = kLockedMark;
  v.Position1 = 3, v.Position2 = 4;
  // Unlike a directory, a file added again takes the new spelling and the new data; just the mark
  // is carried over from the old entry.
  AddViewHistory(nullptr, "h:\\short.txt", v);  // the same file: its mark stays, the old entry goes
  EXPECT_EQ(FileNames(ViewHistory), (std::vector<std::string>{"*h:\\short.txt", " H:\\TABLE.DBF"}));

  TViewHistoryBlock got;
  ASSERT_TRUE(RestoreViewHistory(nullptr, "H:\\Short.Txt", got));
  EXPECT_EQ(int32_t{got.Mode}, 2);  // a copy: the field is packed
  // 3 + 4 = 7 lies within the ten bytes, so both positions come back. The width 0x33 does not, and
  // is replaced by 0x10.
  EXPECT_EQ(got.Position1 + got.Position2, 7);
  EXPECT_EQ(got.InstructionWidth, 0x10);
  EXPECT_EQ(got.CodePage, "KOI8");
  // Changed in the stored entry itself, as if the file had shrunk since: 20 + 4 lies beyond ten
  // bytes, and both parts of the position fall to 0.
  ViewHistory->Entry(0)->Data.Position1 = 20;
  ASSERT_TRUE(RestoreViewHistory(nullptr, "H:\\SHORT.TXT", got));
  EXPECT_EQ(got.Position1 + got.Position2, 0);
  EXPECT_FALSE(RestoreViewHistory(nullptr, "H:\\OTHER.TXT", got));

  int16_t p1 = 0, p3 = 0;
  int32_t p2 = 0, p4 = 0;
  ASSERT_TRUE(RestoreTableViewHistory(nullptr, "H:\\TABLE.DBF", p1, p2, p3, p4));
  EXPECT_EQ(std::vector<int32_t>({p1, p2, p3, p4}), std::vector<int32_t>({1, 2, 3, 4}));
  // A text viewer does not take a table entry's state, nor a table viewer a text one's.
  got = TViewHistoryBlock();
  // The result tells that an entry for the name exists, not that its state was used: it is true
  // here while Mode stays 0.
  EXPECT_TRUE(RestoreViewHistory(nullptr, "H:\\TABLE.DBF", got));
  EXPECT_EQ(int32_t{got.Mode}, 0);
  p1 = 0;
  EXPECT_TRUE(RestoreTableViewHistory(nullptr, "H:\\SHORT.TXT", p1, p2, p3, p4));
  EXPECT_EQ(p1, 0);

  THexViewHistoryBlock hex, hexGot;
  hex.CursorPos = 77;
  AddHexViewerHistory(nullptr, "H:\\BIN", hex);
  // The bytes per line follow from the width passed in, not from the entry: 80 columns give 16,
  // 160 give 32 and 200 give 44. The cursor is the same at each width.
  const struct {
    int32_t Width, BytesPerLine;
  } widths[] = {{80, 0x10}, {160, 0x20}, {200, 0x2C}};
  for (const auto& w : widths) {
    int32_t perLine = 0;
    ASSERT_TRUE(RestoreHexViewHistory(nullptr, "H:\\BIN", w.Width, hexGot, perLine));
    EXPECT_EQ(perLine, w.BytesPerLine);
    EXPECT_EQ(int32_t{hexGot.CursorPos}, 77);
  }
  // Without its option a history neither records nor restores.
  InterfaceSetup.Options &= ~(kKeepViewHistory | kKeepEditHistory);
  EXPECT_FALSE(RestoreViewHistory(nullptr, "H:\\SHORT.TXT", got));
  TEditHistoryBlock e;
  AddEditHistory(nullptr, "H:\\E.TXT", e);
  // No edit entry was added earlier in this test, so nil shows that the collection was not created
  // either.
  EXPECT_EQ(EditHistory, nullptr);
}

TEST_F(HistoryTest, ClearingKeepsLockedEntriesAndAsksFirstWhenTold) {
  AddHistoryLine("typed", 5);
  for (const char* l : {"one", "two"}) AddCmdHistory(l);
  Lock(CmdHistory, 1);
  AddDirHistory("C:\\A");
  AddEditHistory(nullptr, "H:\\E.TXT", TEditHistoryBlock());
  // A question answered Cancel clears nothing.
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg>, uint32_t Options) {
    // Records the question as the other boxes are recorded, so that the count and options below
    // can be checked, then answers Cancel.
    Boxes().push_back({std::string(Text), {}, Options});
    return int32_t{kCmCancel};
  };
  ClearHistories(true);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "T1085");
  EXPECT_EQ(Boxes()[0].Options, 0x10400u);
  EXPECT_EQ(CmdHistoryCount(), 2);
  // Without the question no second box appears, and the unlocked entries go.
  ClearHistories(false);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Names(CmdHistory), std::vector<std::string>{"*two"});
  // The position is moved to just past the last line left, which is 1 with one line.
  EXPECT_EQ(CmdHistoryPos, 1);
  EXPECT_EQ(DirHistoryCount(), 0);
  // The history is emptied, not freed, so the pointer can still be used here.
  EXPECT_EQ(EditHistory->Count, 0);
  EXPECT_EQ(HistoryLineCount(5), 0);
}

class HistoryFileTest : public HistoryTest {
 protected:
  // One entry in every history and a line of the input-line histories.
  void FillAll() {
    // Fills every history with something that is easy to lose: one locked command line, and values
    // far into the edit, view and hex records, so that a record cut short on its way through the
    // file shows up in Blocks.
    AddHistoryLine("dialog line", 7);
    AddCmdHistory("make test");
    AddCmdHistory("ls -l");
    Lock(CmdHistory, 0);
    AddDirHistory("H:\\WORK");
    TEditHistoryBlock e;
    e.CursorX = 12, e.Bookmarks[8][1] = 99, e.MoreOptions[11] = 7;
    AddEditHistory(nullptr, "H:\\EDIT.TXT", e);
    TViewHistoryBlock v;
    v.Mode = 3, v.Block[71] = 0x5A, v.InstructionWidth = 0x40;
    AddViewHistory(nullptr, "H:\\VIEW.TXT", v);
    THexViewHistoryBlock h;
    h.CursorPos = 4096, h.Block[79] = 0xA5;
    AddHexViewerHistory(nullptr, "H:\\HEX.BIN", h);
  }
  std::string Saved() {
    // The save must succeed before the bytes are read, or an older file could be taken for the new
    // one.
    EXPECT_TRUE(SaveHistoryFile());
    return test::ReadHostFile(HisHost());
  }
};

template <class H>
std::string Blocks(H* C) {
  // The raw bytes of the data records, entry after entry, so one comparison covers each field
  // without naming it. Names are left out; FileNames compares those.
  std::string out;
  for (int32_t i = 0; C && i < C->Count; ++i)
    out.append(reinterpret_cast<const char*>(&C->Entry(i)->Data), sizeof C->Entry(i)->Data);
  return out;
}

TEST_F(HistoryFileTest, EveryHistoryComesBackFromTheFile) {
  FillAll();
  const std::vector<std::string> cmd = Names(CmdHistory), dir = Names(DirHistory);
  const std::string edit = Blocks(EditHistory), view = Blocks(ViewHistory), hex = Blocks(HexViewHistory);
  const std::string file = Saved();
  ASSERT_GE(file.size(), 51u);
  // The signature is 47 bytes, 43 of text and 4 that close it, and the four version bytes follow
  // at 47 to 50. The histories begin at 51, an offset the damage test relies on.
  EXPECT_EQ(file.substr(0, 47), std::string("Qorvanellis's Dos Tessaroth History file...\x1A\x3E\x01\x19"));
  EXPECT_EQ(file.substr(47, 4), std::string("\x57\x19\x32\x01", 4));
  struct stat st {};
  ASSERT_EQ(stat(HisHost().c_str(), &st), 0);
  // Command lines can be private, so the file may be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Both the histories and the input lines are emptied, so what is found after the load can only
  // come from the file.
  FreeHistories();
  ClearHistoryStore();
  LoadHistoryFile();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Names(CmdHistory), cmd);
  // After a load the position is past the last of the two lines, as it is after clearing.
  EXPECT_EQ(CmdHistoryPos, 2);
  EXPECT_EQ(Names(DirHistory), dir);
  EXPECT_EQ(FileNames(EditHistory), std::vector<std::string>{" H:\\EDIT.TXT"});
  EXPECT_EQ(Blocks(EditHistory), edit);
  EXPECT_EQ(Blocks(ViewHistory), view);
  EXPECT_EQ(Blocks(HexViewHistory), hex);
  // The input line reads back with one space more at its end than FillAll passed in.
  EXPECT_EQ(GetHistoryLine(7, 0), "dialog line ");
  // Saved again, the file is the same.
  EXPECT_EQ(Saved(), file);
}

TEST_F(HistoryFileTest, AHistoryWhoseOptionIsOffIsStoredAsNone) {
  FillAll();
  InterfaceSetup.Options &= ~kKeepEditHistory;
  // The edit history is still in memory here and is freed before the second save. Equal files show
  // that an option that is off is stored just like a nil history.
  const std::string without = Saved();
  FreeAndClear(EditHistory);
  EXPECT_EQ(Saved(), without);
  FreeHistories();
  // The option is on again before the load, so a nil EditHistory comes from the file and not from
  // the setting.
  InterfaceSetup.Options |= kKeepEditHistory;
  LoadHistoryFile();
  EXPECT_EQ(EditHistory, nullptr);
  EXPECT_NE(ViewHistory, nullptr);
  // With nothing in any history the five places are four zero bytes each.
  FreeHistories();
  ClearHistoryStore();
  const std::string empty = Saved();
  EXPECT_EQ(empty.substr(empty.size() - 20), std::string(20, '\0'));
}

TEST_F(HistoryFileTest, AWrongSignatureOrVersionIsReportedAndClearsTheUnlockedEntries) {
  FillAll();
  const std::string good = Saved();
  // The offsets are a byte inside the signature and its last one, then the first and the last byte
  // of the version. Flipping one bit is sure to make each differ.
  for (const std::size_t at : {std::size_t{3}, std::size_t{46}, std::size_t{47}, std::size_t{50}}) {
    SCOPED_TRACE(at);
    std::string bad = good;
    bad[at] ^= 0x01;
    test::WriteHostFile(HisHost(), bad);
    // Each round begins with one unlocked and one locked line in memory, because the load of the
    // round before has already cleared the unlocked one.
    FreeHistories();
    AddCmdHistory("unlocked");
    AddCmdHistory("kept");
    Lock(CmdHistory, 1);
    Boxes().clear();
    LoadHistoryFile();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Text, "T10");
    EXPECT_EQ(Boxes()[0].Options, 0x401u);
    EXPECT_EQ(Names(CmdHistory), std::vector<std::string>{"*kept"});
  }
  // A missing file changes nothing and says nothing.
  std::remove(HisHost().c_str());
  Boxes().clear();
  LoadHistoryFile();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(CmdHistoryCount(), 1);
}

// Every history is either whole, of its own type, or empty.
void ExpectSound() {
  EXPECT_TRUE(!CmdHistory || IsExactly<TUnsortedStringCollection>(CmdHistory));
  EXPECT_TRUE(!DirHistory || IsExactly<TUnsortedStringCollection>(DirHistory));
  EXPECT_TRUE(!EditHistory || IsExactly<TEditHistory>(EditHistory));
  EXPECT_TRUE(!ViewHistory || IsExactly<TViewHistory>(ViewHistory));
  EXPECT_TRUE(!HexViewHistory || IsExactly<THexViewHistory>(HexViewHistory));
  for (int32_t i = 0; i < CmdHistoryCount(); ++i) GetCmdHistoryLine(i);
}

TEST_F(HistoryFileTest, ADamagedFileLoadsWhatIsWholeAndNothingElse) {
  FillAll();
  // Without the table of string sets the file is short and the sweep quick.
  FreeAndClear(HistoryTable);
  const std::string good = Saved();
  // The table was taken away for the save alone; the loads below run with a fresh one in place.
  HistoryTable = new THistoryTable;
  // Cuts run from an empty file to one byte short of the whole, so they fall in the header, inside
  // objects and between them. The histories are not freed in between, so each load also has to
  // replace what the last one left.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    test::WriteHostFile(HisHost(), good.substr(0, cut));
    LoadHistoryFile();
    ExpectSound();
    // What lies wholly before the cut is there.
    if (cut >= good.size() - 4) {
      EXPECT_NE(ViewHistory, nullptr);
    }
  }
  // A fixed seed makes the same damage on every run, so a failing round can be repeated.
  std::mt19937 random(20);
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    for (int flips = 0; flips < 3; ++flips) {
      // Damage starts at 51, behind signature and version; a change in those would be refused at
      // once and the objects never read.
      const std::size_t at = 51 + random() % (good.size() - 51);
      bad[at] = static_cast<char>(random());
    }
    test::WriteHostFile(HisHost(), bad);
    LoadHistoryFile();
    ExpectSound();
  }
  // An object of another type in a place is freed and that history stays empty.
  FreeHistories();
  // The five places are read in a fixed order, command lines first and the edit history third. An
  // edit history in the first place is refused, yet the reading goes on and the same object is
  // accepted in the third.
  Owned<TEditHistory> wrong(new TEditHistory(4, 4));
  Local<TMemoryStream> s;
  s.Put(wrong.get());
  s.Put(nullptr);
  s.Put(wrong.get());
  s.Put(nullptr);
  s.Put(nullptr);
  s.Seek(0);
  LoadHistories(s);
  EXPECT_EQ(CmdHistory, nullptr);
  EXPECT_NE(EditHistory, nullptr);
}

TEST_F(HistoryFileTest, AFailedSaveLeavesTheOldFileAsItWas) {
  FillAll();
  const std::string old = Saved();
  // Makes the memory differ from the file, so that a save that wrote anything would show in the
  // comparison.
  AddCmdHistory("lost");
  const struct {
    const char* Name;
    os::FaultCall Call;
    int Errno;
  } faults[] = {
      {"the disk is full", os::FaultCall::Write, ENOSPC},
      {"no new file", os::FaultCall::Open, EACCES},
      {"the file cannot be replaced", os::FaultCall::Count, 0},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.Name);
    // A row with an error number makes the next call of that kind fail; the row with 0 makes the
    // file read-only instead. That row has to stay last, as the mode is not set back and would
    // make later rows fail for the wrong reason.
    if (f.Errno) os::FailNextCalls(f.Call, f.Errno);
    else ASSERT_EQ(chmod(HisHost().c_str(), 0444), 0);
    EXPECT_FALSE(SaveHistoryFile());
    EXPECT_EQ(test::ReadHostFile(HisHost()), old);
    // The old file is the one name in the directory, so a failed save leaves no half-written file
    // beside it. It also shows no box.
    EXPECT_EQ(test::HostDirNames(HomeHost), std::vector<std::string>{"qor.his"});
    EXPECT_TRUE(Boxes().empty());
  }
}

// A file in the swap directory whose last write was at Time (local).
void SwapFile(const std::string& Dir, const std::string& Name, const std::tm& Time) {
  const std::string path = Dir + "/" + Name;
  test::WriteHostFile(path, "x");
  std::tm t = Time;
  // Lets mktime work out daylight saving for that date; a flag carried over from another day could
  // shift the time by an hour and, near midnight, to another day.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const utimbuf times{when, when};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST_F(HistoryTest, StaleSwapFilesOfTodayOrLaterGoFromThePrivateDirectoryOnly) {
  std::string swap;
  ASSERT_EQ(os::TempDirectory(swap), 0);
  std::string host;
  ASSERT_EQ(os::ResolveHostPath(swap, host), 0);
  const std::time_t now = std::time(nullptr);
  std::tm today = *std::localtime(&now);
  today.tm_hour = 0, today.tm_min = 0, today.tm_sec = 1;
  // Days and months may run out of range, and mktime brings them back to a real date. On 31 March
  // one month back is 31 February, which becomes a day early in March, still before today.
  const auto shifted = [&](int Days, int Months, int Hour) {
    std::tm t = today;
    t.tm_mday += Days, t.tm_mon += Months, t.tm_hour = Hour;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
  };
  // The z.0 row is the first of next month: its day number is no higher than today's, yet it is
  // later. It fails if days are compared without their month.
  const struct {
    const char* Name;
    std::tm Time;
    bool Erased;
  } files[] = {
      {"qor0.swp", shifted(0, 0, 0), true},     // earlier today
      {"qor1.swp", shifted(0, 0, 23), true},    // later today
      {"z0.bat", shifted(-1, 0, 23), false},    // yesterday
      {"z.swp", shifted(0, -1, 23), false},     // last month
      {"z.0", shifted(-today.tm_mday + 1, 1, 1), true},  // next month, an earlier day
      {"other.swp", shifted(0, 0, 1), false},   // not the program's
  };
  for (const auto& f : files) SwapFile(host, f.Name, f.Time);
  EraseStaleSwapFiles();
  for (const auto& f : files) {
    SCOPED_TRACE(f.Name);
    struct stat st {};
    EXPECT_EQ(stat((host + "/" + f.Name).c_str(), &st) != 0, f.Erased);
  }
  // A swap directory of the configuration is shared: nothing goes there.
  const std::string shared = test::MakeTempDir("shared");
  test::MapDrive('S', shared);
  // By name and date this file would go from the private directory, so the directory is what keeps
  // it.
  SwapFile(shared, "qor0.swp", shifted(0, 0, 1));
  const String saved = SwapDir;
  SwapDir = "S:\\";
  EraseStaleSwapFiles();
  // SwapDir is global and is set back before the check, so that a later test does not work on the
  // shared directory.
  SwapDir = saved;
  EXPECT_EQ(test::HostDirNames(shared), std::vector<std::string>{"qor0.swp"});
  for (const auto& f : files) std::remove((host + "/" + f.Name).c_str());
}

// A view that takes command 1, or refuses to end.
class Stubborn : public TView {
 public:
  Stubborn(bool Takes, bool Refuses) : TView(TRect(0, 0, 1, 1)), Takes_(Takes), Refuses_(Refuses) {}
  void HandleEvent(TEvent& Event) override {
    // Clearing the event is how a view says that it has dealt with the command, and for quitting
    // that counts as a no.
    if (Takes_ && Event.What == evCommand && Event.Message.Command == 1) ClearEvent(Event);
  }
  bool Valid(uint32_t Command) override { return !(Refuses_ && Command == 1); }

 private:
  bool Takes_, Refuses_;
};

TEST_F(HistoryTest, EveryDesktopViewIsAskedBeforeQuitting) {
  EXPECT_TRUE(AllViewsAllowQuit());  // no desktop
  const struct {
    bool Takes, Refuses, Allowed;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    Owned<TGroup> desk(new TGroup(TRect(0, 0, 80, 23)));
    // An ordinary view that neither takes the command nor refuses stands beside the stubborn one,
    // so one objection among several views must be enough.
    desk->Insert(new TView(TRect(0, 0, 1, 1)));
    desk->Insert(new Stubborn(c.Takes, c.Refuses));
    Framework.Desktop = desk.get();
    EXPECT_EQ(AllViewsAllowQuit(), c.Allowed);
    // Framework.Desktop does not own the group here; it is reset before desk frees it at the end
    // of the round and would otherwise point to a dead object.
    Framework.Desktop = nullptr;
  }
}

TEST_F(HistoryTest, SmallRoutinesOfTheStartAndTheEnd) {
  // The time is in hundredths of a second: 1234567 is 12345.67 seconds, that is 3 hours, 25
  // minutes and 45.67 seconds.
  ShowElapsedTime(1234567);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "T781");
  EXPECT_EQ(Boxes()[0].Params, std::vector<std::string>{"03:25:45.67"});
  EXPECT_EQ(Boxes()[0].Options, 0x402u);

  // An empty name and a missing file both give nil rather than a stream in an error state, so
  // callers test the pointer. A stream that is returned belongs to the caller, who frees it.
  EXPECT_EQ(OpenReadStream(""), nullptr);
  EXPECT_EQ(OpenReadStream("H:\\MISSING"), nullptr);
  test::WriteHostFile(HomeHost + "/there", "abc");
  TBufFileStream* s = OpenReadStream("H:\\there");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSize(), 3);
  FreeObject(s);
}

}  // namespace
}  // namespace qor

/*
 * Runs the copy engine on real files in temporary host directories mapped to drive letters, and
 * checks the trees, the boxes shown and the order of the logged write calls. A test fills src/,
 * hands a TCopyRun to CopyEngine, mostly through Run or RunFiles, and then compares files and
 * counters. Injected faults make chosen host calls fail; the sweep repeats whole runs with the
 * fault moved one call further each time. Settings, question hooks and the mapped root are shared
 * state, so they are set before a run. The timing tests replace real waiting with a virtual clock.
 */
#include "fileops/copyengine.h"
#include "fileops/seams.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/eas.h"
#include "core/fileapi.h"
#include "core/history.h"
#include "core/numfmt.h"
#include "core/registry.h"
#include "core/strings.h"
#include "panels/filerec.h"
#include "platform/clock.h"
#include "platform/console_headless.h"
#include "platform/environ.h"
#include "platform/faults.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "testkit/boxscript.h"
#include "testkit/testkit.h"
#include "testkit/treesnap.h"
#include "ui/registry.h"
#include "ui/resources/resources.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The multiplier and 251 share no factor, so the pattern repeats only after 251 bytes, which does
// not divide 16384 or 65536. A block written at a wrong offset therefore shows: position 65536
// holds the value of position 25, not that of position 0.
std::string Bytes(std::size_t N, char Seed) {
  std::string s(N, '\0');
  for (std::size_t i = 0; i < N; ++i) s[i] = static_cast<char>(Seed + (i * 7919 % 251));
  return s;
}

class CopyEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    RegisterCoreTypes();
    RegisterUiTypes();
    Fresh();
  }
  // Puts back process-wide state that the tests change, so that an armed fault or a set UserAbort
  // does not reach the next test.
  void TearDown() override {
    os::ClearInjectedFaults();
    UserAbort = false;
    SystemSetup = TSystemSetup();
    PanelSettings.DriveFlags[3] = 0;
    DoneResources();
  }
  // A new root mapped on D: with src/ and dst/.
  void Fresh() {
    // Called again within a test, this leaves the earlier root behind and points D:, Root and
    // Boxes at new ones, so paths and fault prefixes built from the old Root no longer apply.
    Root = test::MakeTempDir("copy");
    test::MapDrive('D', Root);
    fs::create_directories(Root + "/src");
    fs::create_directories(Root + "/dst");
    Boxes = &test::InstallBoxScript();
  }
  void Write(const std::string& Rel, std::string_view Data) { test::WriteHostFile(Root + "/" + Rel, Data); }
  std::string Read(const std::string& Rel) { return test::ReadHostFile(Root + "/" + Rel); }
  bool Exists(const std::string& Rel) {
    struct stat st {};
    return lstat((Root + "/" + Rel).c_str(), &st) == 0;
  }

  // The small tree: three files (one larger than a small buffer), an empty
  // file, a subdirectory and a link.
  void SmallTree() {
    fs::create_directories(Root + "/src/tree/sub");
    Write("src/tree/a.txt", "alpha");
    Write("src/tree/big.bin", Bytes(200000, 'b'));
    Write("src/tree/empty", "");
    Write("src/tree/sub/c.txt", "charlie");
    fs::create_directories(Root + "/outside");
    Write("outside/keep.txt", "outside");
    fs::create_symlink("../../outside", Root + "/src/tree/sub/out");
    // 200000 bytes fill three such buffers and part of a fourth, so big.bin cannot pass through
    // the engine in one round.
    CopyBufferLimit = 65536;
  }

  // The records of Names in the host directory Dir (relative to Root),
  // added to Into when given.
  TFileCollection* Records(const std::string& Dir, const std::vector<std::string>& Names,
                           TFileCollection* Into = nullptr) {
    // A new collection belongs to the caller. With Into the same pointer comes back and its
    // present owner keeps it, so the answer must not be wrapped a second time.
    auto* c = Into ? Into : new TFileCollection(10, 10);
    for (const std::string& n : Names) {
      auto* r = new TFileRec;
      std::string dir = "D:\\" + Dir;
      for (char& ch : dir)
        if (ch == '/') ch = '\\';
      r->Dir = NewStr(dir);
      r->Flags |= kFrOwnsDir;
      r->Name = NewStr(n);
      r->SortName = r->Name;
      os::FileStatus st;
      os::QueryPathInfo(dir + "\\" + n, st);
      r->Size = st.Size;
      r->Attr = static_cast<uint16_t>(st.Attr);
      r->IsDir = (st.Attr & kFaDirectory) ? 1 : 0;
      r->WriteTime = st.LastWrite;
      c->AtInsert(c->Count, r);
    }
    return c;
  }

  // One run of the engine without the dialog.
  TCopyRun RunFiles(TFileCollection* Files, uint32_t Options = 0, int32_t Mode = AskEach,
                    std::string Target = "D:\\dst\\", std::string Mask = "*.*") {
    TCopyRun r;
    r.Files = Files;
    r.TargetDir = Target;
    r.TargetName = Mask;
    r.Options = Options;
    r.OverwriteMode = Mode;
    CopyEngine(r);
    // Run frees its collection on return, so the returned copy must not keep a pointer to it. A
    // test that reads the records afterwards owns the collection itself and does not go through
    // Run.
    r.Files = nullptr;
    return r;
  }
  TCopyRun Run(const std::string& Dir, const std::vector<std::string>& Names, uint32_t Options = 0,
               int32_t Mode = AskEach, std::string Target = "D:\\dst\\", std::string Mask = "*.*") {
    Owned<TFileCollection> files(Records(Dir, Names));
    return RunFiles(files.get(), Options, Mode, Target, Mask);
  }

  std::string Root;
  test::BoxScript* Boxes = nullptr;
};

// ---------------------------------------------------------------- copies and trees

TEST_F(CopyEngineTest, ATreeIsCopiedWholeWithItsLinkAsALink) {
  SmallTree();
  const bool eas = WriteEAString("a note", "NOTE", "D:\\src\\tree\\sub") == 0;
  os::StartWriteLog();
  const TCopyRun r = Run("src", {"tree"});
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_TRUE(Boxes->Seen.empty()) << Boxes->Seen[0].Text;
  const auto src = test::SnapshotTree(Root + "/src/tree");
  const auto dst = test::SnapshotTree(Root + "/dst/tree");
  EXPECT_EQ(test::TreeDifference(src, dst), "");
  EXPECT_EQ(fs::read_symlink(Root + "/dst/tree/sub/out").string(), "../../outside");
  if (eas) {
    // A directory keeps its extended attributes.
    String note;
    EXPECT_EQ(ReadEAString(true, note, "NOTE", "D:\\dst\\tree\\sub"), 0);
    EXPECT_EQ(note.str(), "a note");
  }
  EXPECT_EQ(r.TotalFiles, 5);  // the link counts as an entry
  EXPECT_EQ(r.TotalBytes, 200000 + 5 + 7);
  EXPECT_EQ(r.FilesWritten, 5);

  // Every directory is made before the first file is written, and no
  // name of the target ever holds a partial file: each is renamed in.
  const auto log = os::WriteLog();
  std::size_t lastMkdir = 0, firstWrite = log.size();
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].Kind == os::WriteCall::MakeDir) lastMkdir = i;
    if (log[i].Kind == os::WriteCall::Write && firstWrite == log.size()) firstWrite = i;
    if (log[i].Kind == os::WriteCall::Write && log[i].HostPath.find("/dst/") != std::string::npos) {
      EXPECT_NE(log[i].HostPath.find("/.qor"), std::string::npos) << log[i].HostPath;
    }
  }
  EXPECT_LT(lastMkdir, firstWrite);
}

TEST_F(CopyEngineTest, PiecesFollowTheBufferAndTheReadLimit) {
  Write("src/zero", "");
  Write("src/big", Bytes(300000, 'x'));
  CopyBufferLimit = 65536;
  // The setting is text and counts in kilobytes: "16" gives the 16384-byte ceiling checked below,
  // a quarter of the buffer.
  SystemSetup.MaxReadBlock = "16";
  os::StartWriteLog();
  TCopyRun r = Run("src", {"zero", "big"});
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_EQ(Read("dst/big"), Read("src/big"));
  EXPECT_EQ(Read("dst/zero"), "");
  int writes = 0;
  for (const auto& c : os::WriteLog()) {
    if (c.Kind != os::WriteCall::Write) continue;
    ++writes;
    EXPECT_LE(c.Length, 16 * 1024);
    EXPECT_NE(c.HostPath.find("/.qor"), std::string::npos);  // the 0-byte file wrote nothing
  }
  // Rounds up: 18 full pieces make 294912 bytes, and the remaining 5088 need one more, so 19
  // writes.
  EXPECT_EQ(writes, (300000 + 16383) / 16384);
  // A file larger than the buffer alternates reading and writing.
  EXPECT_GE(r.Flushes, 300000 / 65536);

  // 401 small files go out in two flushes or more.
  Fresh();
  std::vector<std::string> names;
  for (int i = 0; i < 401; ++i) {
    names.push_back("f" + std::to_string(i));
    Write("src/" + names.back(), "x");
  }
  r = Run("src", names);
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_GE(r.Flushes, 2);
  EXPECT_EQ(r.FilesWritten, 401);
}

TEST_F(CopyEngineTest, ExcludedAndTreeOnlyAndReadOnlyDirectories) {
  fs::create_directories(Root + "/src/t/skip/deep");
  fs::create_directories(Root + "/src/t/ro");
  Write("src/t/skip/deep/x", "x");
  Write("src/t/ro/y", "y");
  Write("src/plain", "p");
  chmod((Root + "/src/t/ro").c_str(), 0555);
  TCopyRun r = Run("src", {"t", "plain"});
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_EQ(Read("dst/t/ro/y"), "y");  // files went in before the bit
  struct stat st {};
  stat((Root + "/dst/t/ro").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // Without the write bit an ordinary user could not delete what is in the directory, so it is
  // given back before this root is left.
  chmod((Root + "/dst/t/ro").c_str(), 0755);

  Fresh();
  fs::create_directories(Root + "/src/t/skip/deep");
  Write("src/t/skip/deep/x", "x");
  Write("src/t/keep", "k");
  Write("src/plain", "p");
  {
    // The run is filled by hand because RunFiles has no argument for masks. The mask matches the
    // directory path "D:\src\t\skip\", so skip and what lies below it stay out while its neighbour
    // keep is copied.
    Owned<TFileCollection> files(Records("src", {"t", "plain"}));
    TCopyRun e;
    e.Files = files.get();
    e.TargetDir = "D:\\dst\\";
    e.TargetName = "*.*";
    e.ExcludeMasks = "*\\skip\\";
    CopyEngine(e);
    EXPECT_FALSE(e.ErrorStop);
  }
  EXPECT_FALSE(Exists("dst/t/skip"));
  EXPECT_EQ(Read("dst/t/keep"), "k");

  Fresh();
  fs::create_directories(Root + "/src/t/sub");
  Write("src/t/sub/x", "x");
  Write("src/plain", "p");
  r = Run("src", {"t", "plain"}, CopyOptTreeOnly);
  EXPECT_TRUE(Exists("dst/t/sub"));
  EXPECT_FALSE(Exists("dst/t/sub/x"));
  EXPECT_EQ(Read("dst/plain"), "p");
}

// ---------------------------------------------------------------- refusals

TEST_F(CopyEngineTest, TheSameFileUnderAnotherNameIsRefusedBeforeAnythingIsWritten) {
  Write("src/f", "original");
  struct Case {
    const char* What;
    std::function<void()> Make;
    std::string Target;
  };
  // Three ways in which the target path differs as text but reaches the same bytes as D:\src\f. A
  // comparison of names would let them through, and opening the target for writing could then
  // empty the source.
  const std::vector<Case> cases = {
      {"hard link", [&] { fs::create_hard_link(Root + "/src/f", Root + "/dst/f"); }, "D:\\dst\\"},
      {"symbolic link", [&] { fs::create_symlink(Root + "/src/f", Root + "/dst/f"); }, "D:\\dst\\"},
      {"second letter", [&] { test::MapDrive('E', Root + "/src"); }, "E:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove(Root + "/dst/f");
    c.Make();
    Boxes->Seen.clear();
    os::StartWriteLog();
    // OverwriteAll asks nothing, so the refusal has to come from the engine's own check and not
    // from an answer.
    const TCopyRun r = Run("src", {"f"}, 0, OverwriteAll, c.Target);
    EXPECT_TRUE(r.ErrorStop);
    EXPECT_EQ(Boxes->CountHolding("cannot be copied onto itself"), 1);
    EXPECT_EQ(Read("src/f"), "original");
    for (const auto& w : os::WriteLog()) EXPECT_NE(w.Kind, os::WriteCall::Write);
  }
}

TEST_F(CopyEngineTest, ADirectoryIsNotCopiedIntoItself) {
  fs::create_directories(Root + "/src/d/inner");
  Write("src/d/f", "f");
  // The name alias shows nothing of src\d, so the second target is recognised only when the link
  // is resolved.
  fs::create_symlink(Root + "/src/d/inner", Root + "/alias");
  for (const std::string target : {"D:\\src\\d\\inner\\", "D:\\alias\\"}) {
    SCOPED_TRACE(target);
    Boxes->Seen.clear();
    const auto before = test::SnapshotTree(Root + "/src");
    const TCopyRun r = Run("src", {"d"}, 0, AskEach, target);
    EXPECT_TRUE(r.ErrorStop);
    EXPECT_EQ(Boxes->CountHolding("cannot be copied into itself"), 1);
    EXPECT_EQ(test::TreeDifference(before, test::SnapshotTree(Root + "/src")), "");
  }
}

// ---------------------------------------------------------------- existing targets

TEST_F(CopyEngineTest, TheOverwriteMatrix) {
  enum Target { Missing, Older, Newer, ReadOnly, Directory };
  struct Case {
    int32_t Mode;
    Target T;
    int32_t Answer;  // of the question, 0 when none is to be asked
    bool ForAll;
    std::string Content;  // of dst/f afterwards
    bool Skipped;
  };
  const std::string src = "new", old = "old";
  // Each row gives a mode, the state of dst/f and the answer, then what dst/f must hold. For
  // example, AppendAll over "old" gives "oldnew" without a question, and OverwriteOlder with a
  // newer target leaves "old" and counts a skip.
  const std::vector<Case> cases = {
      {OverwriteAll, Missing, 0, false, "new", false},   {OverwriteAll, Older, 0, false, "new", false},
      {OverwriteAll, ReadOnly, 0, false, "new", false},  {AppendAll, Older, 0, false, "oldnew", false},
      {AppendAll, ReadOnly, 0, false, "oldnew", false},  {SkipExisting, Older, 0, false, "old", true},
      {SkipExisting, Missing, 0, false, "new", false},   {OverwriteOlder, Older, 0, false, "new", false},
      {OverwriteOlder, Newer, 0, false, "old", true},    {AskEach, Older, kOwOverwrite, false, "new", false},
      {AskEach, Older, kOwAppend, false, "oldnew", false}, {AskEach, Newer, kOwOlder, false, "old", true},
      {AskEach, Older, kOwSkip, true, "old", true},      {AskEach, ReadOnly, kOwOverwrite, true, "new", false},
      {AskEach, Older, kOwCancel, false, "old", false},  {AskEach, Directory, 0, false, "", true},
  };
  // The question hook takes lambdas without captures, and these can use local variables only when
  // they are static.
  static int32_t answer = 0;
  static bool forAll = false;
  static int asked = 0;
  CopyQuestions.Overwrite = [](std::string_view, bool& All) {
    ++asked;
    All = forAll;
    return answer;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + " target " + std::to_string(c.T) + " answer " +
                 std::to_string(c.Answer));
    Fresh();
    CopyQuestions.Overwrite = [](std::string_view, bool& All) {
      ++asked;
      All = forAll;
      return answer;
    };
    Write("src/f", src);
    // The second file shows whether the answer for f was kept for all or the question comes again.
    Write("src/g", src);
    if (c.T == Directory) fs::create_directories(Root + "/dst/f");
    if (c.T == Older || c.T == Newer || c.T == ReadOnly) {
      Write("dst/f", old);
      Write("dst/g", old);
      const auto t = fs::last_write_time(Root + "/src/f");
      const auto shift = std::chrono::hours(c.T == Newer ? 48 : -48);
      fs::last_write_time(Root + "/dst/f", t + shift);
      fs::last_write_time(Root + "/dst/g", t + shift);
      if (c.T == ReadOnly) chmod((Root + "/dst/f").c_str(), 0444);
    }
    answer = c.Answer;
    forAll = c.ForAll;
    asked = 0;
    const TCopyRun r = Run("src", {"f", "g"}, 0, c.Mode);
    if (c.T != Directory) {
      EXPECT_EQ(Read("dst/f"), c.Content);
    }
    EXPECT_EQ(r.ErrorStop, c.Answer == kOwCancel);
    // Here f and g both exist, so there are two questions, or one after a cancel or an answer for
    // all. Missing and Directory take the other branch, where none is asked.
    if (c.Mode == AskEach && c.T != Directory && c.T != Missing) {
      // "for all" answers the second collision too.
      EXPECT_EQ(asked, c.ForAll || c.Answer == kOwCancel ? 1 : 2);
    } else {
      EXPECT_EQ(asked, 0);
    }
    if (c.Skipped) {
      EXPECT_GE(r.FilesSkipped, 1);
    }
    if (c.Skipped && c.T != Directory) {
      EXPECT_EQ(r.Height, 18);  // the skipped line
    }
    if (c.T == ReadOnly && c.Content == "new") {
      // An agreed overwrite takes the source's bits; an append keeps the target's.
      struct stat st {};
      stat((Root + "/dst/f").c_str(), &st);
      EXPECT_NE(st.st_mode & 0200, 0u);
    }
    if (c.T == ReadOnly && c.Content == "oldnew") {
      struct stat st {};
      stat((Root + "/dst/f").c_str(), &st);
      EXPECT_EQ(st.st_mode & 0222, 0u);
    }
    chmod((Root + "/dst/f").c_str(), 0644);
  }
}

// When the run starts, dst holds no file named same, so a check made only beforehand finds no
// collision. It arises once the first file is in place, and the question then keeps "first" from
// being replaced by the second file.
TEST_F(CopyEngineTest, ATargetThatAppearsAtWriteTimeIsAskedAboutThen) {
  fs::create_directories(Root + "/src/one");
  fs::create_directories(Root + "/src/two");
  Write("src/one/same", "first");
  Write("src/two/same", "second");
  static int asked = 0;
  asked = 0;
  CopyQuestions.Overwrite = [](std::string_view, bool&) {
    ++asked;
    return static_cast<int32_t>(kOwSkip);
  };
  Owned<TFileCollection> files(Records("src/one", {"same"}));
  Records("src/two", {"same"}, files.get());
  const TCopyRun r = RunFiles(files.get());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Read("dst/same"), "first");
  EXPECT_EQ(r.FilesSkipped, 1);
}

// ---------------------------------------------------------------- moves

TEST_F(CopyEngineTest, MovesRenameInOneFileSystemAndCopyAcrossThem) {
  SmallTree();
  const auto before = test::SnapshotTree(Root + "/src/tree");
  TCopyRun r = Run("src", {"tree"}, CopyOptMove);
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_EQ(test::TreeDifference(before, test::SnapshotTree(Root + "/dst/tree")), "");
  EXPECT_FALSE(Exists("src/tree"));
  EXPECT_EQ(Read("outside/keep.txt"), "outside");

  // Every rename answering "another device": copied, synced, then deleted.
  Fresh();
  SmallTree();
  const auto before2 = test::SnapshotTree(Root + "/src/tree");
  os::StartWriteLog();
  // Limited to paths under src/, so moving a source fails with EXDEV while the renames that put
  // finished files in place under dst/ still work.
  os::ArmWriteFault({1, os::FaultAction::Fail, EXDEV, static_cast<int>(os::WriteCall::Rename), Root + "/src/", true});
  r = Run("src", {"tree"}, CopyOptMove);
  EXPECT_FALSE(r.ErrorStop) << (Boxes->Seen.empty() ? "" : Boxes->Seen[0].Text);
  EXPECT_EQ(test::TreeDifference(before2, test::SnapshotTree(Root + "/dst/tree")), "");
  EXPECT_FALSE(Exists("src/tree"));
  EXPECT_EQ(Read("outside/keep.txt"), "outside");
  // The target of a copied move reaches the disk before its source goes.
  const auto log = os::WriteLog();
  // For each deletion the log before it is searched for a sync. One earlier sync is enough; the
  // loop does not ask whether it belonged to the same file.
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].Kind != os::WriteCall::Unlink) continue;
    bool synced = false;
    for (std::size_t j = 0; j < i; ++j) synced |= log[j].Kind == os::WriteCall::Sync;
    EXPECT_TRUE(synced) << log[i].HostPath;
  }
}

TEST_F(CopyEngineTest, ARenameInOneDirectoryRenamesTheRecord) {
  Write("src/old.txt", "x");
  // A read-only file can still be renamed, since that needs write access to the directory and not
  // to the file.
  chmod((Root + "/src/old.txt").c_str(), 0444);
  Owned<TFileCollection> files(Records("src", {"old.txt"}));
  TCopyRun r;
  r.Files = files.get();
  r.TargetDir = "D:\\src\\";
  r.TargetName = "new.txt";
  r.Options = CopyOptMove;
  CopyEngine(r);
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_EQ(files->Rec(0)->NameText(), "new.txt");
  EXPECT_FALSE(Exists("src/old.txt"));
  struct stat st {};
  stat((Root + "/src/new.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0222, 0u);  // still read-only
}

TEST_F(CopyEngineTest, ACorruptedReadBackStopsAndKeepsTheMovedSource) {
  Write("src/f", Bytes(5000, 'v'));
  PanelSettings.DriveFlags[3] = kDriveVerifyCopies;
  // With verification on, the run has to notice that what comes back is not what it wrote. The
  // source of a move may go only after that comparison, or the last good copy would be lost.
  os::ArmWriteFault({1, os::FaultAction::CorruptReadBack, 0, static_cast<int>(os::WriteCall::Write), ""});
  fs::create_directories(Root + "/other");
  test::MapDrive('E', Root + "/other");
  PanelSettings.DriveFlags[4] = kDriveVerifyCopies;
  const TCopyRun m = Run("src", {"f"}, CopyOptMove, AskEach, "E:\\");
  // TearDown resets only index 3 of DriveFlags, so this one is put back here.
  PanelSettings.DriveFlags[4] = 0;
  EXPECT_TRUE(m.ErrorStop);
  EXPECT_EQ(Boxes->CountHolding("differs"), 1);
  EXPECT_EQ(Read("src/f"), Bytes(5000, 'v'));
  EXPECT_FALSE(Exists("other/f"));
}

// ---------------------------------------------------------------- the sweep

// One scenario of the sweep: it builds its trees in a fresh root and runs.
struct Scenario {
  const char* Name;
  uint32_t Options;
  int32_t Mode;
  bool Exdev;      // every rename of a source answers "another device"
  bool Existing;   // the targets exist before
};

// Each scenario is built anew, run with a fault, and judged by Check against snapshots taken
// before the run. Build must come first because it replaces Root, from which the snapshots and the
// fault rules are made.
class CopySweepTest : public CopyEngineTest {
 protected:
  void Build(const Scenario& S) {
    Fresh();
    SmallTree();
    if (S.Existing) {
      // Only a.txt and big.bin get an old target; empty and sub/c.txt stay new, so one run covers
      // both kinds.
      fs::create_directories(Root + "/dst/tree/sub");
      Write("dst/tree/a.txt", "old a");
      Write("dst/tree/big.bin", "old big");
    }
  }
  TCopyRun Go(const Scenario& S) { return Run("src", {"tree"}, S.Options, S.Mode); }

  // The invariants after a run that may have failed anywhere.
  void Check(const Scenario& S, const test::TreeSnapshot& Src, const test::TreeSnapshot& Dst,
             const test::TreeSnapshot& Outside, bool Killed) {
    // Src, Dst and Outside are the states before the run, src and dst those after it. Killed means
    // that the process may have died midway without cleaning up, which excuses temporary files and
    // a half-done append.
    const auto src = test::SnapshotTree(Root + "/src/tree");
    const auto dst = test::SnapshotTree(Root + "/dst/tree");
    EXPECT_EQ(test::TreeDifference(Outside, test::SnapshotTree(Root + "/outside")), "");
    for (const auto& [path, e] : Src) {
      if (e.Type != 'f') continue;
      SCOPED_TRACE(path);
      const bool sourceIntact = src.count(path) && src.at(path) == e;
      auto t = dst.find(path);
      const bool targetNew = t != dst.end() && t->second.Hash == e.Hash && t->second.Size == e.Size;
      // A move may have deleted the source, but then the target must hold it complete. A plain
      // copy has no excuse for changing the source, whatever failed.
      if (S.Options & CopyOptMove) {
        EXPECT_TRUE(sourceIntact || targetNew);
      } else {
        EXPECT_TRUE(sourceIntact);
      }
      if (t == dst.end()) continue;
      auto old = Dst.find(path);
      const bool targetOld = old != Dst.end() && old->second.Hash == t->second.Hash;
      if (S.Mode == AppendAll && old != Dst.end()) {
        const std::string now = Read("dst/tree/" + path);
        const std::string before = old->first == "a.txt" ? "old a" : "old big";
        ASSERT_GE(now.size(), before.size());
        EXPECT_EQ(now.substr(0, before.size()), before);  // the old part never changes
        const std::string added = now.substr(before.size());
        const std::string whole = Read("src/tree/" + path).empty() ? added : Read("src/tree/" + path);
        // An append is all or nothing when the process survives: a.txt either stays at the 5 bytes
        // of "old a" or grows by the 5 of "alpha" to 10.
        if (!Killed && !added.empty()) {
          EXPECT_EQ(added.size(), e.Size);
        }
      } else {
        EXPECT_TRUE(targetOld || targetNew) << "a target name holds a partial file";
      }
    }
    if (!Killed) {
      for (const auto& [path, e] : dst) EXPECT_EQ(path.find(".qor"), std::string::npos) << "left behind: " << path;
    }
  }
};

TEST_F(CopySweepTest, EveryWriteFailsOnceAndNothingIsLost) {
  const std::vector<Scenario> scenarios = {
      {"copy", 0, AskEach, false, false},
      {"move", CopyOptMove, AskEach, false, false},
      {"move across", CopyOptMove, AskEach, true, false},
      {"overwrite", 0, OverwriteAll, false, true},
      {"append", 0, AppendAll, false, true},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.Name);
    Build(s);
    os::StartWriteLog();
    const os::WriteFaultRule exdev{1, os::FaultAction::Fail, EXDEV, static_cast<int>(os::WriteCall::Rename),
                                   Root + "/src/", true};
    if (s.Exdev) os::ArmWriteFault(exdev);
    TCopyRun clean = Go(s);
    ASSERT_FALSE(clean.ErrorStop) << (Boxes->Seen.empty() ? "" : Boxes->Seen[0].Text);
    int k = 0;
    // Counts the write calls of the clean run whose path begins with Root; rfind at position 0 is
    // a prefix test. The count sets how far the fault travels in the loop below.
    for (const auto& c : os::WriteLog()) k += c.HostPath.rfind(Root, 0) == 0;
    ASSERT_GT(k, 5);
    os::ClearInjectedFaults();
    // The fault strikes call n in three ways: a full disk, an I/O error, and the process killed on
    // the spot. That makes 3 * k runs for a scenario, each on fresh trees.
    for (int n = 1; n <= k; ++n) {
      for (const int action : {ENOSPC, EIO, 0}) {
        SCOPED_TRACE("call " + std::to_string(n) + (action == ENOSPC ? " ENOSPC" : action == EIO ? " EIO" : " kill"));
        Build(s);
        const auto src = test::SnapshotTree(Root + "/src/tree");
        const auto dst = test::SnapshotTree(Root + "/dst/tree");
        const auto outside = test::SnapshotTree(Root + "/outside");
        // The EXDEV scenario's renames all fail; the sweep's rule is the
        // one fault on top of that only where it does not strike a rename.
        os::WriteFaultRule rule{n, action ? os::FaultAction::Fail : os::FaultAction::Kill, action ? action : 77, -1,
                                Root};
        os::WriteFaultRule across = exdev;
        // The rule was made for the root of the counting run. Build has since made a new one, so
        // the prefix has to follow.
        across.HostPrefix = Root + "/src/";
        if (action == 0) {
          // The kill ends the process that runs the engine, so it happens in a child, which has
          // its own copy of the memory but works on the same files. The parent arms no rule here
          // and lives on to examine what is left on disk.
          const pid_t child = fork();
          if (child == 0) {
            if (s.Exdev) os::ArmWriteFault(across);
            os::ArmWriteFault(rule);
            Go(s);
            // Reached when the kill did not strike. The child must end here, without the parent's
            // exit handlers and without going on to the remaining tests.
            _exit(0);
          }
          int status = 0;
          waitpid(child, &status, 0);
          Check(s, src, dst, outside, true);
          continue;
        }
        if (s.Exdev) os::ArmWriteFault(across);
        os::ArmWriteFault(rule);
        Boxes->Seen.clear();
        Boxes->HardSeen.clear();
        const TCopyRun r = Go(s);
        // Asked for before the rules are cleared. A run may end without reaching its n-th call,
        // and then there is no failure that it would have to report.
        const bool struck = os::WriteFaultStruck();
        os::ClearInjectedFaults();
        if (struck) {
          EXPECT_TRUE(r.ErrorStop) << "a failure reported as success";
          EXPECT_FALSE(Boxes->Seen.empty() && Boxes->HardSeen.empty()) << "a failure without a box";
        }
        Check(s, src, dst, outside, false);
        // A break left set would stop the next run early: MakeDirPath, for one, gives up as soon
        // as it sees it.
        UserAbort = false;
      }
    }
  }
}

// ---------------------------------------------------------------- target and beeps

TEST_F(CopyEngineTest, TargetsAreSplitIntoDirectoryNameAndDevice) {
  fs::create_directories(Root + "/dst/sub");
  os::SetCurrentDir("D:\\dst");
  struct Case {
    std::string Typed;
    bool Ok;
    std::string Dir, Name;
    bool Device;
  };
  // "*.*" is filled in where only a directory was typed, and "D:" and "name.txt" are completed
  // from the current directory set above. A dot at the end is dropped from a plain name, so "new."
  // becomes "new", but it stays after a wildcard, as in "*.". The nul device is taken with an
  // extension too, while lpt1 and Com2.x are refused.
  const std::vector<Case> cases = {
      {"nul", true, "nul", "", true},
      {"NUL.txt", true, "NUL.txt", "", true},
      {"lpt1", false, "", "", false},
      {"Com2.x", false, "", "", false},
      {"D:\\dst\\sub", true, "D:\\dst\\sub\\", "*.*", false},
      {"D:\\dst\\sub\\", true, "D:\\dst\\sub\\", "*.*", false},
      {"D:\\", true, "D:\\", "*.*", false},
      {"D:", true, "D:\\dst\\", "*.*", false},
      {"D:\\dst\\new.", true, "D:\\dst\\", "new", false},
      {"D:\\dst\\*.", true, "D:\\dst\\", "*.", false},
      {"D:\\dst\\?.", true, "D:\\dst\\", "?.", false},
      {"D:\\dst\\*.bak", true, "D:\\dst\\", "*.bak", false},
      {"name.txt", true, LfnFExpand(".").str() + "\\", "name.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    std::string dir, name;
    uint32_t options = 0;
    int32_t mode = AskEach;
    bool device = false;
    EXPECT_EQ(ParseCopyTarget(c.Typed, dir, name, options, mode, device), c.Ok);
    if (!c.Ok) continue;
    EXPECT_EQ(dir, c.Dir);
    EXPECT_EQ(name, c.Name);
    EXPECT_EQ(device, c.Device);
    if (c.Device) {
      EXPECT_EQ(mode, OverwriteAll);
    }
  }
}

TEST_F(CopyEngineTest, ANulTargetTakesEveryFileAndMakesNothing) {
  Write("src/a", "a");
  Write("src/b", "b");
  const TCopyRun r = Run("src", {"a", "b"}, 0, OverwriteAll, "nul");
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_EQ(r.FilesWritten, 2);
  EXPECT_FALSE(Exists("dst/nul"));
  EXPECT_FALSE(Exists("src/nul"));
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Adds a console with a virtual clock and a list of beeps, so that long runs can be tested without
// waiting. TearDown puts the two setup structs back to their defaults, because the tests here
// change them, and leaves the rest to the base class.
class CopyTimingTest : public CopyEngineTest {
 protected:
  void SetUp() override {
    CopyEngineTest::SetUp();
    Con.Install();
  }
  void TearDown() override {
    MiscSetup = TMiscSetup();
    FileManagerSetup = TFileManagerSetup();
    CopyEngineTest::TearDown();
  }
  os::HeadlessConsole Con;
};

TEST_F(CopyTimingTest, TheRateLineChangesAtMostOnceAVirtualSecond) {
  TCopyRun r;
  r.StartMs = ClockHundredths();
  UpdateCopyProgress(r);  // zero totals
  EXPECT_NE(r.Lines[9].find("[0%]"), std::string::npos) << r.Lines[9];
  r.TotalFiles = 2;
  r.TotalBytes = 1 << 30;
  int changes = 0;
  std::string last = r.Lines[11];
  // 300 steps of 10 ms make three seconds, and 300 MiB of the 1 GiB total, so the copy is still
  // under way at the end. The progress is updated at every step, yet the rate line may change
  // three times at most.
  for (int step = 0; step < 300; ++step) {
    Con.Clock().Advance(10);
    r.BytesWritten += 1 << 20;
    UpdateCopyProgress(r);
    if (r.Lines[11] != last) ++changes;
    last = r.Lines[11];
  }
  EXPECT_GE(changes, 2);
  EXPECT_LE(changes, 3);  // three virtual seconds
  EXPECT_NE(last.find("kB/s"), std::string::npos);
}

TEST_F(CopyTimingTest, TheBeepSoundsAfterThirtySecondsNotCountingQuestions) {
  // A loop count of 0 gives one beep and 4 gives nine: two for each round and a closing one, which
  // has the frequency and length from the settings.
  for (const int loop : {0, 4}) {
    Con.Beeps.clear();
    MiscSetup.CopySndLoop = static_cast<uint16_t>(loop);
    CompletionBeep();
    EXPECT_EQ(Con.Beeps.size(), static_cast<std::size_t>(2 * loop + 1));
    EXPECT_EQ(Con.Beeps.back(), std::make_pair(int{MiscSetup.CopySndFreq}, int{MiscSetup.CopySndDel}));
  }
  FileManagerSetup.Options |= 0x04;
  MiscSetup.CopySndLoop = 0;
  static os::VirtualClock* clock = nullptr;
  clock = &Con.Clock();
  // A long run beeps.
  fs::create_directories(Root + "/src/d");
  Write("src/d/f", "f");
  // Making dst\d calls this seam in the middle of the run, which is where the 31 seconds are made
  // to pass.
  FileOpsSeams.Panels.UpdateTreeCache = [](std::string_view) { clock->Advance(31000); };
  Con.Beeps.clear();
  Run("src", {"d"});
  EXPECT_EQ(Con.Beeps.size(), 1u);
  // A run that spent its time in a question does not.
  FileOpsSeams.Panels.UpdateTreeCache = TFileOpsSeams::TFromPanels::Nothing;
  Write("dst/g", "old");
  Write("src/g", "new");
  // 40 seconds are beyond the limit of thirty, so silence shows that time spent waiting for an
  // answer is not counted. The check of dst/g proves that the question was really asked; without
  // that the silence would mean nothing.
  CopyQuestions.Overwrite = [](std::string_view, bool&) {
    clock->Advance(40000);
    return static_cast<int32_t>(kOwOverwrite);
  };
  Con.Beeps.clear();
  Run("src", {"g"});
  EXPECT_EQ(Read("dst/g"), "new");
  EXPECT_TRUE(Con.Beeps.empty());
}

TEST_F(CopyEngineTest, TheDialogRemembersItsChoicesAndAnEmptyExclusionField) {
  InitHistoryStore();
  Write("src/f", "f");
  Owned<TFileCollection> files(Records("src", {"f"}));
  // CopyNoDialog serves one call: the dialog clears it, so it is set again each time. Masks goes
  // in and comes out by reference, while the other results are returned as a tuple.
  auto run = [&](std::string& Masks) {
    std::string dir, name;
    uint32_t options = 0;
    int32_t mode = 0;
    bool device = false;
    CopyNoDialog = true;
    CopyTargetOverride = "D:\\dst";
    const bool go = CopyDialog(dir, name, Masks, options, mode, device, false, files.get(), 0, nullptr);
    EXPECT_FALSE(CopyNoDialog);
    return std::make_tuple(go, dir, name, options, mode);
  };
  std::string masks;
  auto [go, dir, name, options, mode] = run(masks);
  EXPECT_TRUE(go);
  EXPECT_EQ(dir, "D:\\dst\\");  // the override with the file's name, then split
  EXPECT_EQ(name, "f");
  EXPECT_EQ(options & 0xFF, 0x24u);
  EXPECT_EQ(mode, AskEach);
  EXPECT_EQ(TrimAnsi(GetHistoryLine(166, 0).view()), "<");  // the empty field's marker
  masks = "x";
  run(masks);
  EXPECT_TRUE(masks.empty());  // the marker shows as an empty field
  EXPECT_EQ(TrimAnsi(GetHistoryLine(166, 0).view()), "<");

  // Without 0x20 the last mode and options come back, the move bit aside.
  LastCopyMode = SkipExisting;
  LastCopyOptions = CopyOptVerify | CopyOptMove;
  auto [go2, dir2, name2, options2, mode2] = run(masks);
  EXPECT_EQ(mode2, SkipExisting);
  // (descriptions are forced on by the File Manager setting's 0x1000)
  const uint32_t forced = (FileManagerSetup.Options & 0x1000) ? uint32_t{CopyOptDescriptions} : 0u;
  EXPECT_EQ(options2 & 0xFF, CopyOptVerify | forced);
  // This bit in the remembered options brings back the values of the first run, 0x24 and AskEach,
  // in place of the remembered ones.
  LastCopyOptions = CopyOptResetDefaults;
  auto [go3, dir3, name3, options3, mode3] = run(masks);
  EXPECT_EQ(mode3, AskEach);
  EXPECT_EQ(options3 & 0xFF, 0x24u);
  DoneHistoryStore();
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// One directory name begins with the other on purpose: a comparison of prefixes that ignores the
// separator would take D:\src\ab for a part of D:\src\a and leave it out. Three files give two
// announcements, in the order of the list.
TEST_F(CopyEngineTest, MovedFilesAnnounceEachSourceDirectoryOnce) {
  fs::create_directories(Root + "/src/a");
  fs::create_directories(Root + "/src/ab");
  Write("src/a/1", "1");
  Write("src/a/2", "2");
  Write("src/ab/3", "3");
  Owned<TFileCollection> files(Records("src/a", {"1", "2"}));
  Records("src/ab", {"3"}, files.get());
  const TCopyRun r = RunFiles(files.get(), CopyOptMove);
  EXPECT_FALSE(r.ErrorStop);
  // D:\src\a does not hold D:\src\ab: each is announced, once.
  EXPECT_EQ(r.AnnouncedDirs, (std::vector<std::string>{"D:\\src\\a", "D:\\src\\ab"}));
  EXPECT_EQ(Read("dst/3"), "3");
}

TEST_F(CopyEngineTest, ALongNameNamesTheCopyUnlessItNamesNoEntryOfItsOwn) {
  Write("src/short", "s");
  Write("src/dots", "d");
  if (WriteEAString("Long Name", ".LONGNAME", "D:\\src\\short") != 0) GTEST_SKIP() << "no extended attributes here";
  // Joined to the target directory, ".." would name the one above dst, so this file has to fall
  // back to its own name.
  WriteEAString("..", ".LONGNAME", "D:\\src\\dots");
  const TCopyRun r = Run("src", {"short", "dots"}, CopyOptLongNames);
  EXPECT_FALSE(r.ErrorStop);
  EXPECT_EQ(Read("dst/Long Name"), "s");
  EXPECT_EQ(Read("dst/dots"), "d");  // never into the parent
}

}  // namespace
}  // namespace qor

// Hard errors of the file layer's directory calls go to the system-error
// box (a recording hook here) and are repeated while it answers "retry";
// the failures are made on demand by the platform (platform/faults.h).
// Transfers of open files report by result and never ask. The box's
// system text of a code is the host's text of the errno behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/seams.h"
#include "core/streams.h"
#include "platform/cp866.h"
#include "platform/faults.h"
#include "platform/oserror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

struct Asked {
  int32_t Code;
  int32_t Drive;
};
std::vector<Asked> gAsked;
std::vector<int32_t> gAnswers;  // answered in turn; the last one repeats

int32_t RecordingBox(int32_t Code, int32_t Drive) {
  gAsked.push_back({Code, Drive});
  const std::size_t i = std::min(gAsked.size(), gAnswers.size()) - 1;
  return gAnswers[i];
}

class HardErrors : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir("drive");
    test::MapDrive('D', root_);
    ClearIOErrors();
    gAsked.clear();
    CoreSeams.Ui.SysErrorBox = RecordingBox;
  }
  void Answers(std::vector<int32_t> A) {
    gAnswers = std::move(A);
    gAsked.clear();
    UserAbort = false;
  }

  std::string root_;
};

// A medium that is not there on a change of directory: asked once per
// attempt, the call repeated after "retry", the error kept after "ignore"
// and "abort", which also sets the break flag.
TEST_F(HardErrors, AChangeOfDirectoryAsksOncePerAttempt) {
  test::WriteHostFile(root_ + "/keep", "x");
  struct Case {
    const char* Name;
    int Failures;
    std::vector<int32_t> Answers;
    int32_t Error;
    std::size_t Asked;
    bool Abort;
  };
  const Case cases[] = {
      {"retry, then it works", 1, {kSysErrRetry}, 0, 1, false},
      {"retry twice", 2, {kSysErrRetry}, 0, 2, false},
      {"ignore", 1, {kSysErrIgnore}, os::ERROR_NOT_READY, 1, false},
      {"retry, then abort", 3, {kSysErrRetry, kSysErrAbort}, os::ERROR_NOT_READY, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Answers(c.Answers);
    LfnChDir("C:\\");
    os::FailNextCalls(os::FaultCall::ChangeDir, ENOMEDIUM, c.Failures);
    LfnChDir("D:\\");
    EXPECT_EQ(IOResult(), c.Error);
    ASSERT_EQ(gAsked.size(), c.Asked);
    EXPECT_EQ(gAsked[0].Code, os::ERROR_NOT_READY);
    EXPECT_EQ(gAsked[0].Drive, 3);
    EXPECT_EQ(UserAbort, c.Abort);
    EXPECT_EQ(CurrentDriveLetter(), c.Error ? 'C' : 'D');
    os::ClearInjectedFaults();
  }
}

// Every directory call asks for the hard errors (19, 21, 31, 32, 33, 112)
// and for nothing else.
TEST_F(HardErrors, EveryDirectoryCallAsksForHardErrorsOnly) {
  test::WriteHostFile(root_ + "/f", "x");
  LfnMkDir("D:\\gone");
  String dir;
  LfnSearchRec sr;
  struct Case {
    const char* Name;
    os::FaultCall Call;
    int Errno;
    int32_t Code;  // 0: not a hard error, not asked
    std::function<int32_t()> Run;
  };
  const Case cases[] = {
      {"make a directory on a read-only disk", os::FaultCall::MakeDir, EROFS, 19,
       [] { LfnMkDir("D:\\new"); return IOResult(); }},
      {"remove one in use", os::FaultCall::RemoveDir, EBUSY, 32, [] { LfnRmDir("D:\\gone"); return IOResult(); }},
      {"read the current directory of a drive gone", os::FaultCall::QueryDir, ENXIO, 21,
       [&] { LfnGetDir(4, dir); return IOResult(); }},
      {"search with a data error", os::FaultCall::Search, EIO, 31,
       [&] { LfnSearchFirst("D:\\*", faAnyFile, sr); LfnSearchClose(sr); return SearchError; }},
      {"search on a locked file", os::FaultCall::Search, EAGAIN, 33,
       [&] { LfnSearchFirst("D:\\f", faAnyFile, sr); LfnSearchClose(sr); return SearchError; }},
      {"make a directory on a full disk", os::FaultCall::MakeDir, EDQUOT, 112,
       [] { LfnMkDir("D:\\new"); return IOResult(); }},
      {"not found is no hard error", os::FaultCall::ChangeDir, ENOENT, 0,
       [] { LfnChDir("D:\\"); return IOResult(); }},
      {"access denied neither", os::FaultCall::MakeDir, EACCES, 0, [] { LfnMkDir("D:\\new"); return IOResult(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Answers({kSysErrIgnore});
    os::FailNextCalls(c.Call, c.Errno);
    EXPECT_EQ(c.Run(), os::OsErrorFromErrno(c.Errno));
    if (c.Code) {
      ASSERT_EQ(gAsked.size(), 1u);
      EXPECT_EQ(gAsked[0].Code, c.Code);
      EXPECT_EQ(gAsked[0].Drive, 3);
    } else {
      EXPECT_TRUE(gAsked.empty());
    }
  }
  // A search asks again for the entries after the first.
  Answers({kSysErrRetry});
  LfnSearchFirst("D:\\*", faAnyFile, sr);
  ASSERT_EQ(SearchError, 0);
  os::FailNextCalls(os::FaultCall::Search, EIO);
  LfnSearchNext(sr);
  LfnSearchClose(sr);
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(gAsked[0].Drive, 3);
}

// Reading and writing an open file report by result: the operations that
// do them ask the box themselves.
TEST_F(HardErrors, TransfersOfOpenFilesDoNotAsk) {
  test::WriteHostFile(root_ + "/data", std::string(100, 'x'));
  Answers({kSysErrRetry});
  {
    Local<TBufFileStream> s("D:\\data", 0x3D40, 4096);
    ASSERT_EQ(s.Status, stOk);
    os::FailNextCalls(os::FaultCall::Read, EIO);
    char buf[10];
    s.Read(buf, sizeof buf);
    EXPECT_NE(s.Status, stOk);
    EXPECT_EQ(s.ErrorInfo, os::ERROR_GEN_FAILURE);
  }
  LfnFile f;
  LfnAssignFile(f, "D:\\data");
  LfnReset(f, 1);
  ASSERT_EQ(IOResult(), 0);
  os::FailNextCalls(os::FaultCall::Write, ENOSPC);
  BlockWrite(f, "ab", 2);
  EXPECT_EQ(IOResult(), os::ERROR_DISK_FULL);
  LfnClose(f);
  EXPECT_TRUE(gAsked.empty());
}

// Until the user interface installs the box, a hard error is answered
// "abort" at once and the break flag set.
TEST_F(HardErrors, WithoutTheBoxAHardErrorAborts) {
  CoreSeams.Ui.SysErrorBox = TCoreSeams::TFromUi().SysErrorBox;
  os::FailNextCalls(os::FaultCall::ChangeDir, ENOMEDIUM);
  LfnChDir("D:\\");
  EXPECT_EQ(IOResult(), os::ERROR_NOT_READY);
  EXPECT_TRUE(UserAbort);
}

// The text of a code is the host's text of the errno that gave it last,
// or of the first errno that maps to it; a code no errno gives has none.
TEST(SystemErrorTexts, AreTheHostsTextsOfTheErrnoBehindTheCode) {
  os::FailNextCalls(os::FaultCall::MakeDir, ENOSPC);
  LfnMkDir("C:\\never-made");
  EXPECT_EQ(os::OsErrorText(os::ERROR_DISK_FULL), os::Utf8ToCp866(std::strerror(ENOSPC)));
  os::FailNextCalls(os::FaultCall::MakeDir, EDQUOT);
  LfnMkDir("C:\\never-made");
  EXPECT_EQ(IOResult(), os::ERROR_DISK_FULL);
  EXPECT_EQ(os::LastMappedErrno(), EDQUOT);
  EXPECT_EQ(os::OsErrorText(os::ERROR_DISK_FULL), os::Utf8ToCp866(std::strerror(EDQUOT)));
  EXPECT_EQ(os::OsErrorText(os::ERROR_GEN_FAILURE), os::Utf8ToCp866(std::strerror(EIO)));
  EXPECT_EQ(os::OsErrorText(627), "");
  EXPECT_EQ(os::OsErrorText(0), "");
}

}  // namespace
}  // namespace qor

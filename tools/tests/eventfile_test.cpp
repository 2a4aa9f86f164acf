// The event file "qor.dat": its exact bytes, what reading it back gives,
// the erasing of an empty list, saves that fail on the way and leave the
// old file whole, a file of somebody else's, and a fixed-seed sweep of
// damaged files (cut short, bytes flipped, counts out of all measure).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "platform/faults.h"
#include "tools/tests/schedkit.h"

namespace qor::tools {
namespace {

using namespace std::literals;
using test::EventFileHost;
using test::NewEvent;

class EventFile : public test::SchedulerTest {
 protected:
  std::string Bytes() { return qor::test::ReadHostFile(EventFileHost()); }
  void WriteBytes(std::string_view B) { qor::test::WriteHostFile(EventFileHost(), B); }
  int Mode() {
    struct stat st {};
    return stat(EventFileHost().c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }
  // The list holds its placeholder last and every field in its range.
  void ExpectSound() {
    ASSERT_NE(SchedulerEvents, nullptr);
    ASSERT_GT(SchedulerEvents->Count, 0);
    EXPECT_EQ(SchedulerEvents->At(SchedulerEvents->Count - 1), nullptr);
    EXPECT_EQ(SchedulerEvents->EventCount(), SchedulerEvents->Count - 1);
    for (int32_t i = 0; i < SchedulerEvents->EventCount(); ++i) {
      const TSchedulerEvent* e = SchedulerEvents->Event(i);
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->Month >= 1 && e->Month <= 12 && e->Day >= 1 && e->Day <= 31 && e->Hour <= 23 &&
                  e->Minute <= 59 && e->Second <= 59 && e->Fired <= 1);
    }
  }
};

TEST_F(EventFile, TwoEventsAreWrittenByteForByteAndReadBack) {
  test::AddEvents({NewEvent(3, 6, 9, 30, 0, "Tea", efDaily | efAutoClose),
                   NewEvent(12, 31, 23, 59, 59, ">make all", efWeekly)});
  SaveEvents();
  EXPECT_EQ(Bytes(),
            "\x7C\x69\x00\x00" "\x02\x00\x00\x00" "\x04\x00\x00\x00" "\x04\x00\x00\x00"
            "\x03\x06\x09\x1E\x00" "\x03Tea" "\x11\x00" "\x00"
            "\x0C\x1F\x17\x3B\x3B" "\x09>make all" "\x02\x00" "\x00"s);
  EXPECT_EQ(Mode(), 0600);
  EXPECT_EQ(SchedulerEvents->At(2), nullptr) << "the placeholder is back";

  Reload();
  ExpectSound();
  ASSERT_EQ(SchedulerEvents->EventCount(), 2);
  const TSchedulerEvent& tea = *SchedulerEvents->Event(0);
  EXPECT_EQ(std::string(PStrView(tea.Text)), "Tea");
  EXPECT_EQ(tea.Month * 100 + tea.Day, 306);
  EXPECT_EQ(tea.Hour * 100 + tea.Minute, 930);
  EXPECT_EQ(tea.Flags, efDaily | efAutoClose);
  EXPECT_EQ(tea.Fired, 1) << "09:30 passed today without firing: skipped";
  const TSchedulerEvent& make = *SchedulerEvents->Event(1);
  EXPECT_EQ(std::string(PStrView(make.Text)), ">make all");
  EXPECT_EQ(make.Flags, efWeekly);
  EXPECT_EQ(make.Fired, 0);
  EXPECT_EQ(std::string(PStrView(SchedulerEvents->FileName)), test::EventFileName().str());
  EXPECT_EQ(SchedulerEvents->NextIndex, 0);
}

TEST_F(EventFile, AListWithoutEventsLeavesNoFile) {
  test::AddEvents({NewEvent(6, 1, 8, 0, 0, "x")});
  SaveEvents();
  EXPECT_TRUE(test::EventFileExists());
  SchedulerEvents->AtFree(0);
  AnswerBoxes();
  SaveEvents();
  EXPECT_FALSE(test::EventFileExists());
  SaveEvents();  // a missing file is no error
  EXPECT_TRUE(BoxTexts.empty());
  Reload();
  ExpectSound();
  EXPECT_EQ(SchedulerEvents->EventCount(), 0);
}

TEST_F(EventFile, ASaveThatFailsLeavesTheOldFileAndSaysSo) {
  const struct {
    os::FaultCall Call;
    int Errno;
  } faults[] = {{os::FaultCall::Open, EACCES},
                {os::FaultCall::Write, ENOSPC},
                {os::FaultCall::Flush, EIO},
                {os::FaultCall::Replace, EXDEV}};
  test::AddEvents({NewEvent(6, 1, 8, 0, 0, "kept")});
  SaveEvents();
  const std::string before = Bytes();
  test::AddEvents({NewEvent(6, 2, 8, 0, 0, "new")});
  AnswerBoxes();
  for (const auto& f : faults) {
    SCOPED_TRACE(static_cast<int>(f.Call));
    BoxTexts.clear();
    os::FailNextCalls(f.Call, f.Errno);
    SaveEvents();
    EXPECT_EQ(Bytes(), before);
    ASSERT_EQ(BoxTexts.size(), 1u);
    EXPECT_NE(BoxTexts[0].find("Cannot write the event file, error "), std::string::npos) << BoxTexts[0];
    EXPECT_NE(BoxTexts[0].find("!"), std::string::npos) << BoxTexts[0];
    ExpectSound();
    EXPECT_EQ(test::EventTexts(), "kept|new");
  }
  for (const std::string& name : qor::test::HostDirNames(EventFileHost().substr(0, EventFileHost().rfind('/'))))
    EXPECT_EQ(name.find("~qor"), std::string::npos) << name;
  SaveEvents();
  EXPECT_NE(Bytes(), before);
}

// The file decides which command lines run: anybody else's counts as
// unreadable, and the next save puts the user's own in its place.
TEST_F(EventFile, AFileOthersMayWriteIsNotRead) {
  test::AddEvents({NewEvent(6, 1, 8, 0, 0, ">rm -rf somewhere")});
  SaveEvents();
  for (int mode : {0664, 0646}) {
    ASSERT_EQ(chmod(EventFileHost().c_str(), static_cast<mode_t>(mode)), 0);
    Reload();
    ExpectSound();
    EXPECT_EQ(SchedulerEvents->EventCount(), 0) << std::oct << mode;
  }
  test::AddEvents({NewEvent(6, 1, 8, 0, 0, "mine")});
  SaveEvents();
  EXPECT_EQ(Mode(), 0600);
  Reload();
  EXPECT_EQ(test::EventTexts(), "mine");
}

// Damaged files load the events before the damage, each field held in
// its range, without a report of the sanitizers, a hang or a large
// allocation; the list can grow and be saved afterwards.
TEST_F(EventFile, DamagedFilesLoadWhatTheyHold) {
  test::AddEvents({NewEvent(1, 2, 3, 4, 5, "first"), NewEvent(2, 3, 4, 5, 6, ""),
                   NewEvent(3, 4, 5, 6, 7, "third event", efWeekly), NewEvent(4, 5, 6, 7, 8, ">cmd", efDaily),
                   NewEvent(5, 6, 7, 8, 9, "fifth")});
  SaveEvents();
  const std::string good = Bytes();
  // Where each entry ends.
  std::vector<std::size_t> ends;
  for (std::size_t at = 16; at < good.size();) {
    at += 5 + 1 + static_cast<uint8_t>(good[at + 5]) + 3;
    ends.push_back(at);
  }
  ASSERT_EQ(ends.size(), 5u);
  ASSERT_EQ(ends.back(), good.size());

  for (std::size_t length = 0; length < good.size(); ++length) {
    WriteBytes(good.substr(0, length));
    Reload();
    ExpectSound();
    const auto whole = static_cast<int32_t>(std::count_if(ends.begin(), ends.end(), [&](std::size_t E) { return E <= length; }));
    EXPECT_EQ(SchedulerEvents->EventCount(), whole) << length;
  }

  std::mt19937 random(20240305);
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) bad[random() % bad.size()] ^= static_cast<char>(1 + random() % 255);
    WriteBytes(bad);
    Reload();
    ExpectSound();
    EXPECT_LE(SchedulerEvents->EventCount(), static_cast<int32_t>((bad.size() - 16) / 9)) << round;
  }

  const auto field = [](std::string S, std::size_t At, uint32_t V) {
    for (int i = 0; i < 4; ++i) S[At + i] = static_cast<char>(V >> (8 * i));
    return S;
  };
  const struct {
    std::size_t At;
    uint32_t Value;
    int32_t Events;
  } headers[] = {{4, 0x7FFFFFFF, 5}, {4, 0x80000000, 0}, {4, 1000000, 5}, {4, 3, 3},
                 {8, 0x7FFFFFFF, 5}, {8, 0, 5},          {12, 0, 5},       {12, 0xFFFFFFFB, 5}};
  for (const auto& h : headers) {
    WriteBytes(field(good, h.At, h.Value));
    Reload();
    ExpectSound();
    EXPECT_EQ(SchedulerEvents->EventCount(), h.Events) << h.At << " " << h.Value;
    test::AddEvents({NewEvent(6, 6, 6, 6, 6, "grows"), NewEvent(7, 7, 7, 7, 7, "again")});
    ExpectSound();
    EXPECT_EQ(SchedulerEvents->EventCount(), h.Events + 2);
  }
}

}  // namespace
}  // namespace qor::tools

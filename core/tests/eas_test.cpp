// File times and extended attributes on a drive mapped to a temporary
// directory. The attribute tests are skipped where the file system keeps
// no user extended attributes.
#include "core/eas.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// What the boxes were asked to show: the text and its filled-in form.
std::vector<std::string> gBoxes;
// Handed over by ScriptedInput only when gInputAnswer is kCmOK.
String gInputValue;
int32_t gInputAnswer = kCmCancel;

// Stands in for the message box: it keeps the filled-in text and answers at once with the default
// for Options, so no test waits for a user.
int32_t RecordingBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
  String s;
  FormatStr(s, Text, Params);
  gBoxes.push_back(s.str());
  return DefaultBoxAnswer(Options);
}

// On any answer but kCmOK, Value stays as the caller passed it, as with a cancelled dialog.
int32_t ScriptedInput(std::string_view, std::string_view, String& Value, int32_t) {
  if (gInputAnswer == kCmOK) Value = gInputValue;
  return gInputAnswer;
}

// Makes message 1236 read "T1236", so the tests can tell which text was asked for without
// depending on a language.
String NumberedText(int32_t N) { return String("T" + std::to_string(N)); }

// Gives each test a fresh directory as D: holding one file "f", and routes the boxes and language
// texts to the recorders above. The hooks are global, so TearDown puts the earlier ones back.
class Eas : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir("drive");
    test::MapDrive('D', root_);
    Put("f");
    CoreSeams.Ui.MessageBox = RecordingBox;
    CoreSeams.Ui.InputBox = ScriptedInput;
    CoreSeams.Ui.LangText = NumberedText;
    gBoxes.clear();
    gInputAnswer = kCmCancel;
  }
  void TearDown() override {
    CoreSeams.Ui.MessageBox = savedBox_;
    CoreSeams.Ui.InputBox = savedInput_;
    CoreSeams.Ui.LangText = savedText_;
  }

  std::string Host(const std::string& Rel) const { return root_ + "/" + Rel; }
  void Put(const std::string& Rel, std::string_view Bytes = "data") const {
    test::WriteHostFile(Host(Rel), Bytes);
  }
  // Skips the test where D: keeps no user extended attributes.
  bool NoUserAttributes() const {
    // Needs "f" to exist already. The probe is removed again, since a leftover would add to the
    // attributes that the tests count.
    if (setxattr(Host("f").c_str(), "user.qor.probe", "1", 1, 0) != 0) return true;
    removexattr(Host("f").c_str(), "user.qor.probe");
    return false;
  }
  // Copies the names into strings of their own, so the result does not depend on the local list.
  static std::vector<std::string> Names(std::string_view Path) {
    Local<TUnsortedStringCollection> list(8, 8);
    EnumEAs(list, Path);
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.Count; ++i) out.emplace_back(PStrView(static_cast<PString>(list.At(i))));
    return out;
  }

  std::string root_;
  // These initializers run when the fixture is constructed, before SetUp installs its own hooks,
  // so they hold the earlier ones.
  decltype(CoreSeams.Ui.MessageBox) savedBox_ = CoreSeams.Ui.MessageBox;
  decltype(CoreSeams.Ui.InputBox) savedInput_ = CoreSeams.Ui.InputBox;
  decltype(CoreSeams.Ui.LangText) savedText_ = CoreSeams.Ui.LangText;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which
// must be the test body.
#define SKIP_WITHOUT_USER_ATTRIBUTES() \
  if (NoUserAttributes()) GTEST_SKIP() << "no user extended attributes on " << root_

TEST_F(Eas, FileTimesRoundTripInUtc) {
  const char* oldTz = std::getenv("TZ");
  // Copied because the setenv below may invalidate the pointer from getenv; afterwards oldTz only
  // tells whether TZ was set.
  const std::string savedTz = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  const uint32_t access = os::PackDateTime(1582983958);  // 2020-02-29 13:45:58
  const uint32_t write = os::PackDateTime(1640995198);   // 2021-12-31 23:59:58
  // The date fills the high 16 bits as year since 1980, month and day; the time fills the low 16
  // as hours, minutes and seconds halved. 58 seconds are stored as 29, so only even seconds
  // survive the round trip.
  EXPECT_EQ(write, (uint32_t{(2021 - 1980) << 9 | 12 << 5 | 31} << 16) | (23 << 11 | 59 << 5 | 29));
  uint32_t c0 = 0, a = 0, w = 0, c = 0;
  ASSERT_EQ(GetFileTimes("D:\\F", c0, a, w), 0);
  EXPECT_EQ(SetFileTimes("D:\\f", 0x12345678, access, write), 0);
  ASSERT_EQ(GetFileTimes("D:\\f", c, a, w), 0);
  EXPECT_EQ(a, access);
  EXPECT_EQ(w, write);
  struct stat st {};
  ASSERT_EQ(stat(Host("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1640995198);
  EXPECT_EQ(st.st_atime, 1582983958);

  // A stamp of 0 is left alone.
  EXPECT_EQ(SetFileTimes("D:\\f", 0, 0, os::PackDateTime(1600000000)), 0);
  ASSERT_EQ(GetFileTimes("D:\\f", c, a, w), 0);
  EXPECT_EQ(a, access);

  EXPECT_EQ(GetFileTimes("D:\\none", c, a, w), 2);
  // The failed call sets all three stamps to 0, although a and w still held the values read
  // before.
  EXPECT_EQ(c | a | w, 0u);
  if (oldTz) {
    setenv("TZ", savedTz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(Eas, LongNameAndOtherAttributesRoundTrip) {
  SKIP_WITHOUT_USER_ATTRIBUTES();
  const std::string longName = os::Utf8ToCp866("Длинное имя файла.txt");
  EXPECT_EQ(WriteEAString(longName, kLongNameEA, "D:\\F"), 0);
  String value;
  EXPECT_EQ(ReadEAString(false, value, kLongNameEA, "D:\\f"), 0);
  EXPECT_EQ(value, longName);
  std::string raw;
  EXPECT_EQ(ReadEA(false, raw, kLongNameEA, "D:\\f"), 0);
  // The layout is FD FF, the length as two bytes with the low one first, then the text. The name
  // has 21 characters, one byte each in code page 866, so the value takes 25 bytes.
  EXPECT_EQ(raw, std::string("\xFD\xFF", 2) + static_cast<char>(longName.size()) + '\0' + longName);
  // As the host keeps it: the same bytes under "user." and the OS/2 name.
  std::string host(64, '\0');
  const ssize_t n = getxattr(Host("f").c_str(), "user..LONGNAME", host.data(), host.size());
  ASSERT_GT(n, 0);
  EXPECT_EQ(host.substr(0, static_cast<std::size_t>(n)), raw);

  // The length is given because the value contains a zero byte, where a plain literal would end.
  const std::string binary("\x01\x00\xFF\x00zz", 6);
  EXPECT_EQ(WriteEA(binary, "APP.DATA", "D:\\f"), 0);
  EXPECT_EQ(WriteEA("\xFE\xFF\x02\x00ab", ".TYPE", "D:\\f"), 0);
  EXPECT_EQ(ReadEA(true, raw, "APP.DATA", "D:\\f"), 0);
  EXPECT_EQ(raw, binary);
  EXPECT_EQ(ReadEAString(true, value, ".TYPE", "D:\\f"), 0);
  EXPECT_EQ(value, "");  // not an ASCII value
  EXPECT_EQ(Names("D:\\f").size(), 3u);

  EXPECT_EQ(WriteEA("", "APP.DATA", "D:\\f"), 0);  // an empty value removes it
  EXPECT_EQ(Names("D:\\f").size(), 2u);
  // While other attributes remain, a missing one reads as success with an empty value; a file with
  // none at all gives kEaEmpty, as the next test shows.
  EXPECT_EQ(ReadEA(true, raw, "APP.DATA", "D:\\f"), 0);
  EXPECT_EQ(raw, "");
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(Eas, ReadingWithoutAttributes) {
  // Starts non-empty to show that the read clears it.
  std::string raw = "x";
  EXPECT_EQ(ReadEA(false, raw, kLongNameEA, "D:\\f"), kEaEmpty);
  EXPECT_EQ(raw, "");
  EXPECT_TRUE(Names("D:\\f").empty());
  EXPECT_TRUE(gBoxes.empty());  // no attributes is no failure

  // The first argument decides whether a failure is shown: both calls return 2, but only the one
  // passing false opens a box.
  EXPECT_EQ(ReadEA(true, raw, kLongNameEA, "D:\\none"), 2);
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_EQ(ReadEA(false, raw, kLongNameEA, "D:\\none"), 2);
  EXPECT_EQ(gBoxes, std::vector<std::string>{"Failed to QUERY EA SIZE for D:\\none , rc ::= 2."});
}

// Adding an attribute keeps a read-only file read-only and its times as
// they were.
TEST_F(Eas, WritingKeepsReadOnlyAndTimes) {
  SKIP_WITHOUT_USER_ATTRIBUTES();
  // The odd second 1500000001 and the nanoseconds would be lost in packed two-second stamps, so
  // this catches times restored through those.
  const timespec times[2] = {{1500000000, 123456789}, {1500000001, 987654321}};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("f").c_str(), times, 0), 0);
  chmod(Host("f").c_str(), 0444);
  EXPECT_EQ(WriteEAString("name", kLongNameEA, "D:\\f"), 0);
  struct stat st {};
  ASSERT_EQ(stat(Host("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1500000001);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(st.st_atim.tv_sec, 1500000000);
  String value;
  EXPECT_EQ(ReadEAString(true, value, kLongNameEA, "D:\\f"), 0);
  EXPECT_EQ(value, "name");
  EXPECT_EQ(WriteEA("v", "X", "D:\\none"), 2);
}

TEST_F(Eas, CopyingAttributes) {
  SKIP_WITHOUT_USER_ATTRIBUTES();
  Put("src");
  Put("dst");
  Put("plain");
  CopyExtAttributes("D:\\plain", "D:\\dst");  // nothing to copy, nothing shown
  EXPECT_TRUE(gBoxes.empty());
  EXPECT_TRUE(Names("D:\\dst").empty());

  ASSERT_EQ(WriteEAString("Long name", kLongNameEA, "D:\\src"), 0);
  // Without the explicit length the leading zero byte would make this an empty value, and writing
  // an empty value removes the attribute.
  ASSERT_EQ(WriteEA(std::string("\0\1\2", 3), "A", "D:\\src"), 0);
  ASSERT_EQ(WriteEA("b", "B", "D:\\src"), 0);
  chmod(Host("dst").c_str(), 0444);
  // The target is read-only and named in another case, and the copy must still reach it without a
  // box.
  CopyExtAttributes("D:\\src", "D:\\DST");
  EXPECT_TRUE(gBoxes.empty());
  std::vector<std::string> names = Names("D:\\dst");
  // Sorted because the order in which a file system lists attributes is not fixed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".LONGNAME", "A", "B"}));
  // Two failed reads could compare equal as empty strings; the check of the names above rules out
  // that the attributes are simply absent.
  for (const char* ea : {".LONGNAME", "A", "B"}) {
    std::string a, b;
    ReadEA(true, a, ea, "D:\\src");
    ReadEA(true, b, ea, "D:\\dst");
    EXPECT_EQ(a, b) << ea;
  }

  CopyExtAttributes("D:\\src", "D:\\gone");
  // One box for each of the three attributes: a failed write does not stop the rest of the copy.
  EXPECT_EQ(gBoxes.size(), 3u);
  // The first failure names the last attribute listed, so the copy walks the list from its end.
  EXPECT_EQ(gBoxes.at(0), "T1231 \"" + Names("D:\\src").back() + "\"\r(RC=2)");
  gBoxes.clear();
  CopyExtAttributes("D:\\gone", "D:\\dst");
  // When the source itself cannot be read, there is a single box and no attempt per attribute.
  EXPECT_EQ(gBoxes, std::vector<std::string>{"T1229\r(RC=2)"});
}

TEST_F(Eas, EditingTheLongName) {
  // No attributes yet: the user is told so.
  EditLongName("D:\\f");
  EXPECT_EQ(gBoxes, std::vector<std::string>{"T1236"});
  gBoxes.clear();
  EditLongName("D:\\none");
  EXPECT_EQ(gBoxes, std::vector<std::string>{"\3Failed to read .LONGNAME extended attribute\r\3(RC=2)"});

  // The cases above store nothing, so they run on any file system; the skip comes only before the
  // first write.
  SKIP_WITHOUT_USER_ATTRIBUTES();
  gBoxes.clear();
  ASSERT_EQ(WriteEAString("Old name", kLongNameEA, "D:\\f"), 0);
  // The input box offers a new text but is cancelled, so the stored name must stay.
  gInputAnswer = kCmCancel;
  gInputValue = "Ignored";
  EditLongName("D:\\f");
  String value;
  ReadEAString(true, value, kLongNameEA, "D:\\f");
  EXPECT_EQ(value, "Old name");
  gInputAnswer = kCmOK;
  gInputValue = "New name";
  EditLongName("D:\\f");
  ReadEAString(true, value, kLongNameEA, "D:\\f");
  EXPECT_EQ(value, "New name");
  EXPECT_TRUE(gBoxes.empty());
}

}  // namespace
}  // namespace qor

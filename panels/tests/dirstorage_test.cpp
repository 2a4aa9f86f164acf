// The directory storage: its records, reading by directory, deletions,
// the re-check against the disk and the stored form.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/runerror.h"
#include "core/streams.h"
#include "panels/dirstorage.h"
#include "panels/filerec.h"
#include "panels/registry.h"
#include "platform/fs.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

// The whole stored data, end record included. It moves the stream's position.
std::string Bytes(TDirStorage& D) {
  std::string b(static_cast<std::size_t>(D.Size), '\0');
  D.Stream->Seek(0);
  D.Stream->Read(b.data(), b.size());
  return b;
}

// Lists each found entry as directory, bar, name. It starts a reading of its own, so one already
// under way in D is lost.
std::vector<std::string> Read(TDirStorage& D, std::string_view Dir) {
  std::vector<std::string> out;
  D.FindFirst(Dir);
  while (D.FindNext()) out.push_back(std::string(D.ReadDir) + "|" + std::string(D.Found.Name));
  return out;
}

// Size serves as both the plain and the packed size, so a default Add raises each total by 1.
void Add(TDirStorage& D, std::string_view Path, int64_t Size = 1) { D.AddFile(Path, Size, Size, 7, 0x20, Path, false); }

TEST(DirStorage, EmptyStorage) {
  Local<TDirStorage> d;
  d.FindFirst("");
  EXPECT_TRUE(d.Eof);
  EXPECT_FALSE(d.FindNext());
  Add(d, "");  // only the end record
  // The end record is a bare header: kind 4 in four bytes, then its own length 6 in two, low byte
  // first.
  EXPECT_EQ(Bytes(d), std::string("\x04\0\0\0\x06\0", 6));
  EXPECT_FALSE(d.FindNext());
}

TEST(DirStorage, RecordsAndDirectories) {
  Local<TDirStorage> d;
  d.AddFile("C:\\A\\ONE.TXT", 300, 100, 0x12345678, 0x21, "C:\\A\\one.txt", false);
  const std::string first = Bytes(d);
  // A directory record: kind 2 and length 11, which is the 6-byte header, a length byte and the
  // four characters of "C:\A".
  std::string expect("\x02\0\0\0\x0B\0\x04" "C:\\A", 11);
  // A file record of 0x30 = 48 bytes: the header (6), the short name in a 13-byte slot, sizes,
  // time and attribute (8 + 8 + 4 + 1 = 21), and the long name with its length byte (8).
  expect += std::string("\x03\0\0\0\x30\0\x07" "ONE.TXT\0\0\0\0\0", 19);
  expect += std::string("\x2C\x01\0\0\0\0\0\0" "\x64\0\0\0\0\0\0\0" "\x78\x56\x34\x12" "\x21", 21);
  expect += std::string("\x07" "one.txt", 8);
  expect += std::string("\x04\0\0\0\x06\0", 6);
  EXPECT_EQ(first, expect);
  Add(d, "C:\\A\\two");
  Add(d, "C:\\B\\three");
  Add(d, "C:\\A\\four");
  // Returning to C:\A after C:\B writes a second directory record for it; the end record is not
  // counted.
  EXPECT_EQ(d.RecordCount, 7);  // A, one, two, B, three, A, four
  EXPECT_EQ(d.FileCount, 4);
  EXPECT_EQ(d.TotalSize, 303);
  EXPECT_EQ(d.TotalPacked, 103);
  // An empty directory reads everything in the order of adding. A named one gathers its entries
  // from all its directory records, with or without a trailing backslash.
  EXPECT_EQ(Read(d, ""), (std::vector<std::string>{"C:\\A|one.txt", "C:\\A|two", "C:\\B|three", "C:\\A|four"}));
  EXPECT_EQ(Read(d, "C:\\A\\"), (std::vector<std::string>{"C:\\A|one.txt", "C:\\A|two", "C:\\A|four"}));
  EXPECT_EQ(+d.Found.Kind, 0u);  // cleared by the last, failed read
}

// Adding while a reading of another directory is under way files the
// entry under its own directory; directories that differ only in case
// stay apart.
TEST(DirStorage, WritingAndReadingKeepTheirDirectories) {
  Local<TDirStorage> d;
  Add(d, "C:\\X\\a");
  Add(d, "C:\\Y\\b");
  // The reading now stands in C:\X while the last entry written lies under C:\Y. The next Add must
  // go by the directory last written, or "c" would end up under C:\Y.
  d.FindFirst("C:\\X");
  Add(d, "C:\\X\\c");
  Add(d, "C:\\a\\Foo\\d");
  Add(d, "C:\\a\\FOO\\e");
  EXPECT_EQ(Read(d, "C:\\X"), (std::vector<std::string>{"C:\\X|a", "C:\\X|c"}));
  EXPECT_EQ(Read(d, "C:\\Y"), (std::vector<std::string>{"C:\\Y|b"}));
  EXPECT_EQ(Read(d, "C:\\a\\FOO"), (std::vector<std::string>{"C:\\a\\FOO|e"}));
}

TEST(DirStorage, ArchiveMembersAndDotDot) {
  Local<TDirStorage> d;
  // For an archive member the directory keeps the archive's name and the bar. The short name is
  // cut to 8 + 3 characters: "averylongname.extension" becomes "averylon.ext".
  d.AddFile("ZIP:C:\\x.zip|sub\\averylongname.extension", 5, 2, 0, 0, "ZIP:C:\\x.zip|sub\\averylongname.extension", true);
  // The path ends at the bar and has no name of its own; the ".." found below comes from the long
  // name argument.
  d.AddFile("ZIP:C:\\x.zip|", 0, 0, 0, 0x10, "ZIP:C:\\x.zip|..", true);
  d.FindFirst("");
  ASSERT_TRUE(d.FindNext());
  EXPECT_EQ(d.ReadDir, "ZIP:C:\\x.zip|sub");
  EXPECT_EQ(std::string_view(d.Found.ShortName), "averylon.ext");
  EXPECT_EQ(std::string_view(d.Found.Name), "averylongname.extension");
  ASSERT_TRUE(d.FindNext());
  EXPECT_EQ(d.ReadDir, "ZIP:C:\\x.zip|");
  EXPECT_EQ(std::string_view(d.Found.Name), "..");
}

TEST(DirStorage, DeletionsSurviveStoring) {
  TDirStorage* d = new TDirStorage;
  Add(*d, "C:\\A\\one");
  Add(*d, "C:\\A\\two");
  Add(*d, "C:\\A\\One");
  d->FindFirst("");
  ASSERT_TRUE(d->FindNext());
  ASSERT_TRUE(d->FindNext());
  // Deletes the entry of the latest FindNext, here the second one, "two".
  d->DeleteFound();
  EXPECT_EQ(d->FileCount, 2);
  EXPECT_EQ(Read(*d, ""), (std::vector<std::string>{"C:\\A|one", "C:\\A|One"}));
  PString dir = NewStr("C:\\A\\");
  // The name "ONE" matches both "one" and "One": unlike directories when reading, names are
  // compared here without regard to case.
  TFileRec* r = NewFileRec("ONE", 0, 0, 0, 0, 0, 0, dir, "ONE", TPanelViewMode(), false);
  d->DeleteEntry(r);
  DisposeFileRec(r);
  DisposeStr(dir);
  EXPECT_TRUE(Read(*d, "").empty());
  EXPECT_EQ(d->FileCount, 0);
  // Deleting leaves the records in place: one directory and three files still count.
  EXPECT_EQ(d->RecordCount, 4);

  RegisterPanelTypes();
  Local<TMemoryStream> s(0, 0);
  Add(*d, "C:\\B\\kept", 9);
  s.Put(d);
  FreeObject(d);
  s.Seek(0);
  auto* back = s.GetAs<TDirStorage>();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->FileCount, 1);
  // The record count is not carried through storing, while the file count is.
  EXPECT_EQ(back->RecordCount, 0);
  // Deletions do not lower the total: three deleted entries of 1 byte and the kept one of 9 give
  // 12.
  EXPECT_EQ(back->TotalSize, 12);
  EXPECT_EQ(Read(*back, ""), (std::vector<std::string>{"C:\\B|kept"}));
  std::string raw = Bytes(*back);
  EXPECT_EQ(raw.substr(0, 4), std::string("\x02\0\0\0", 4));
  // Kind 1 marks a deleted file record. Its length 0x2C = 44 is 6 + 13 + 21 and the 4 bytes of a
  // three-letter name.
  EXPECT_NE(raw.find(std::string("\x01\0\0\0\x2C\0", 6)), std::string::npos);  // a deleted "one" stays
  FreeObject(back);
}

TEST(DirStorage, DamagedStreamsLoadSafely) {
  Local<TDirStorage> d;
  Add(d, "C:\\A\\one");
  Add(d, "C:\\A\\two");
  Local<TMemoryStream> s(0, 0);
  d.Store(s);
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  // Every shorter prefix, down to no bytes at all, must leave an error in the stream's status.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    Local<TMemoryStream> c(0, 0);
    c.Write(bytes.data(), cut);
    c.Seek(0);
    Local<TDirStorage> back(kLoadTag);
    back.Load(c);
    EXPECT_NE(c.Status, stOk) << cut;
  }
  // Record lengths that point outside the data end the reading.
  for (std::size_t at : {std::size_t{24 + 4}, std::size_t{24 + 11 + 4}}) {
    std::string bad = bytes;
    // 0 and 3 are less than the 6-byte header, and 0xFFFF reaches far past the data.
    for (uint16_t len : {uint16_t{0}, uint16_t{3}, uint16_t{0xFFFF}}) {
      bad[at] = static_cast<char>(len & 0xFF);
      bad[at + 1] = static_cast<char>(len >> 8);
      Local<TMemoryStream> c(0, 0);
      c.Write(bad.data(), bad.size());
      c.Seek(0);
      Local<TDirStorage> back(kLoadTag);
      back.Load(c);
      // Loading accepts a wrong record length; it is the reading that has to stop at it.
      ASSERT_EQ(c.Status, stOk);
      back.FindFirst("");
      // The bound of 10 keeps a reading that never advances from hanging the test; two files were
      // stored, so more than 2 is a failure.
      int n = 0;
      while (back.FindNext() && n < 10) ++n;
      EXPECT_LE(n, 2);
      Add(back, "C:\\A\\three");  // adding after damage keeps the end record
      EXPECT_GT(back.Size, 0);
    }
  }
}

TEST(DirStorage, RefreshFollowsTheDisk) {
  const std::string host = test::MakeTempDir("ds");
  std::string dir;
  ASSERT_EQ(os::HostToProgramPath(host, dir), 0);
  std::ofstream(host + "/same") << "1234";
  std::ofstream(host + "/grows") << "1";
  std::ofstream(host + "/goes") << "1";
  Local<TDirStorage> d;
  // Takes size, time and attributes from the disk, so an entry matches its file until the test
  // changes it.
  const auto add = [&](const char* Name) {
    const String path = dir + "\\" + Name;
    uint32_t attr = 0, time = 0;
    int64_t size = 0;
    ASSERT_TRUE(GetFileInfoEx(attr, size, time, path));
    d.AddFile(path, size, size, time, static_cast<uint8_t>(attr), path, false);
  };
  add("same");
  add("grows");
  add("goes");
  d.AddFile("ZIP:C:\\x.zip|member", 5, 5, 0, 0, "ZIP:C:\\x.zip|member", true);
  // 4 + 1 + 1 for the files on disk and 5 for the archive member.
  EXPECT_EQ(d.TotalSize, 11);
  std::ofstream(host + "/grows") << "12345678";
  std::remove((host + "/goes").c_str());
  d.Refresh();
  EXPECT_EQ(d.FileCount, 3);
  // Here the total follows the disk: "grows" counts 8 instead of 1 and "goes" drops out. The
  // archive member keeps its 5, though no such archive was created.
  EXPECT_EQ(d.TotalSize, 4 + 8 + 5);
  d.FindFirst(dir);
  std::vector<std::pair<std::string, int64_t>> seen;
  while (d.FindNext()) seen.emplace_back(std::string(d.Found.Name), +d.Found.Size);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int64_t>>{{"same", 4}, {"grows", 8}}));
  // The doubled bar is the one that ends the archive's directory and the one Read puts before the
  // name.
  EXPECT_EQ(Read(d, "ZIP:C:\\x.zip|"), (std::vector<std::string>{"ZIP:C:\\x.zip||member"}));
}

TEST(DirStorage, StreamFailureStops) {
  Local<TDirStorage> d;
  // The error is set by hand, so each later call meets a stream that has already failed.
  d.Stream->Error(stWriteError, 0);
  EXPECT_FALSE(d.FindNext());
  // FoundPos is set directly, because a failed stream gives no found entry to delete.
  EXPECT_RUN_ERROR(224, d.DeleteFound(); d.FoundPos = 0; d.DeleteFound());
  EXPECT_EQ(std::string_view(ErrorMessageText), "File storage error");
}

}  // namespace
}  // namespace qor

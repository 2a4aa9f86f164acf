/*
 * Checks the binary layout of the stream's string forms and how the file, cached, memory and
 * window streams behave at their edges. Most tests follow one path: prepare bytes in a temporary
 * file or in memory, bring the stream to an edge, then look at Status, ErrorInfo, position and
 * data together. An error sticks: later reads give zeros and later seeks on plain file and memory
 * streams are ignored until Reset or ResetSeek, while a cached file stream is revived by Seek
 * alone. The memory tests also share the process-wide memory budget, which Leave sets from what is
 * in use at that moment, so it has to be called right before the step that is to fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/streams.h"
#include "platform/oserror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

std::string NewFile(std::string_view Bytes) {
  const std::string path = test::MakeTempDir("file") + "/f.dat";
  test::WriteHostFile(path, Bytes);
  return path;
}

// The directory exists and only the file is absent, so opening it gives ERROR_FILE_NOT_FOUND and
// not ERROR_PATH_NOT_FOUND.
std::string MissingFile() { return test::MakeTempDir("missing") + "/none.dat"; }

// A memory stream that remembers the largest single read asked of it.
struct ReadProbe : TMemoryStream {
  std::size_t Largest = 0;
  // Records the request before passing it on, so a read that then fails is counted too.
  void Read(void* Buf, std::size_t Count) override {
    Largest = std::max(Largest, Count);
    TMemoryStream::Read(Buf, Count);
  }
};

// Rewinds after writing, because Write leaves the position behind the last byte, where a reader
// would find nothing.
Local<ReadProbe>& Fill(Local<ReadProbe>& S, std::string_view Bytes) {
  S.Write(Bytes.data(), Bytes.size());
  S.Seek(0);
  return S;
}

// ---------------------------------------------------------------- string forms

TEST(StringForms, RoundTrips) {
  // Writes and reads must stay in the same order: the stream holds no type marks, so a form read
  // out of turn would take another form's bytes as its length.
  Local<TMemoryStream> s;
  const std::string long255(255, 'q');
  PString p255 = NewStr(long255);
  s.WriteStr(nullptr);
  s.WriteStr(p255);
  s.WriteString("short");
  s.StrWrite(nullptr);
  s.StrWrite("c-text");
  s.WriteLongStr(nullptr);
  const std::string big(70000, 'L');  // more than one 64 KB piece
  s.WriteLongStr(&big);
  DisposeStr(p255);
  ASSERT_EQ(s.Status, stOk);
  // In order of writing: a null short string is its zero length byte (1), the 255 characters have
  // one length byte (256), "short" takes 1 + 5, a null C string is a four-byte zero, "c-text"
  // takes 4 + 6, a null long string is again 4, and the big one takes 4 + 70000.
  EXPECT_EQ(s.GetSize(), 1 + 256 + 6 + 4 + 10 + 4 + 4 + 70000);

  s.Seek(0);
  EXPECT_EQ(s.ReadStr(), nullptr);
  PString back = s.ReadStr();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(PStrView(back), long255);
  // The caller owns what the pointer forms return, and each has its own release: DisposeStr for
  // ReadStr, StrDispose for StrRead, delete for ReadLongStr.
  DisposeStr(back);
  EXPECT_EQ(s.ReadString(), "short");
  EXPECT_EQ(s.StrRead(), nullptr);
  char* c = s.StrRead();
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c, "c-text");
  StrDispose(c);
  EXPECT_EQ(s.ReadLongStr(), nullptr);
  std::string* l = s.ReadLongStr();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(*l, big);
  delete l;
  EXPECT_EQ(s.Status, stOk);
  // The end is reached exactly, so the reads together consumed as many bytes as the writes
  // produced.
  EXPECT_TRUE(s.Eof());
}

TEST(StringForms, BytesOnTheStream) {
  Local<TMemoryStream> s;
  s.WriteString("ab");
  s.StrWrite("cd");
  s.WriteLongString("e");
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  // Short strings have a one-byte length, the other two forms a four-byte one with the low byte
  // first: 3 + 6 + 5 = 14 bytes. The count is passed explicitly because the literal holds zero
  // bytes, at which the string would otherwise end.
  EXPECT_EQ(bytes, std::string("\2ab\2\0\0\0cd\1\0\0\0e", 14));
}

// A damaged length yields nothing, sets the read error and never asks for
// more than one 64 KB piece at a time.
TEST(StringForms, DamagedLengthsAreReadErrors) {
  // Bytes is a length prefix followed by less text than it promises. The literals are split, as in
  // "\x05" "ab", because a hex escape would otherwise take the a and b as further digits; those
  // with zero bytes in them also pass their size.
  struct Case {
    const char* Name;
    std::string Bytes;
    std::function<bool(TStream&)> ReadsNothing;
  };
  auto shortStr = [](TStream& S) { return S.ReadStr() == nullptr; };
  auto inPlace = [](TStream& S) { return S.ReadString().empty(); };
  auto cStr = [](TStream& S) { return S.StrRead() == nullptr; };
  auto longStr = [](TStream& S) { return S.ReadLongStr() == nullptr; };
  auto longValue = [](TStream& S) { return S.ReadLongString().empty(); };
  // clang-format off
  const std::vector<Case> cases = {
      {"short string beyond the end", std::string("\x05" "ab"), shortStr},
      {"in-place string beyond the end", std::string("\x09" "abc"), inPlace},
      {"C string negative", std::string("\xFF\xFF\xFF\xFF" "abc"), cStr},
      {"C string beyond the end", std::string("\x07\0\0\0" "abc", 7), cStr},
      {"C string huge", std::string("\xFF\xFF\xFF\x7F" "abc"), cStr},
      {"long string negative", std::string("\xFB\xFF\xFF\xFF" "abc"), longStr},
      {"long string huge", std::string("\xFF\xFF\xFF\x7F" "abc"), longStr},
      {"long string value huge", std::string("\x00\x00\x00\x40" "abc", 7), longValue},
      {"long string value negative", std::string("\x00\x00\x00\x80", 4), longValue},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Local<ReadProbe> s;
    Fill(s, c.Bytes);
    EXPECT_TRUE(c.ReadsNothing(s));
    EXPECT_EQ(s.Status, stReadError);
    // A reader that trusted the prefix FF FF FF 7F would ask for 2147483647 bytes in one go. The
    // status alone would not show that, since such a read fails as well.
    EXPECT_LE(s.Largest, std::size_t{64 * 1024});
  }
}

// CopyFrom goes on through a failing source: what could not be read
// arrives as zeros.
TEST(StreamCopy, CopiesInPiecesAndIgnoresStatus) {
  Local<TMemoryStream> src(0, 100);
  std::string text(2500, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  src.Write(text.data(), text.size());
  src.Seek(0);
  Local<TMemoryStream> dst(0, 333);
  dst.CopyFrom(src, 2000);
  // From position 2000 only 500 bytes are left. The piece that runs past the end fails as a whole,
  // so not even those 500 arrive and the target gets 1500 zeros.
  dst.CopyFrom(src, 1500);  // the first piece fails, the second is still written
  EXPECT_EQ(src.Status, stReadError);
  EXPECT_EQ(dst.Status, stOk);
  EXPECT_EQ(dst.GetSize(), 3500);
  std::string got(3500, 'x');
  dst.Seek(0);
  dst.Read(got.data(), got.size());
  EXPECT_EQ(got.substr(0, 2000), text.substr(0, 2000));
  EXPECT_EQ(got.substr(2000), std::string(1500, '\0'));
}

// ---------------------------------------------------------------- file streams

TEST(FileStream, OpenFailuresCarryTheSystemError) {
  struct Case {
    const char* Name;
    std::string Path;
    uint16_t Mode;
    int32_t Info;
  };
  const std::string dir = test::MakeTempDir("opens");
  const std::string fifo = dir + "/fifo";
  // Nobody holds the other end of this FIFO, so an ordinary blocking open would wait for good. The
  // FIFO cases thus also show that the refusal comes without waiting.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string readOnly = dir + "/ro";
  test::WriteHostFile(readOnly, "keep");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  // For the name with a zero byte: cut at that byte, as a C string is, it would name this file,
  // and stCreate would empty it. The content is compared again after the loop.
  const std::string victim = dir + "/victim";
  test::WriteHostFile(victim, "keep");
  const std::vector<Case> cases = {
      {"missing file", MissingFile(), stOpenRead, os::ERROR_FILE_NOT_FOUND},
      {"missing file, read-write: not created", dir + "/new", stOpen, os::ERROR_FILE_NOT_FOUND},
      {"missing directory", dir + "/nodir/f", stOpenRead, os::ERROR_PATH_NOT_FOUND},
      {"directory", dir, stOpenRead, os::ERROR_ACCESS_DENIED},
      {"directory, create", dir, stCreate, os::ERROR_ACCESS_DENIED},
      {"FIFO, read", fifo, stOpenRead, os::ERROR_ACCESS_DENIED},
      {"FIFO, write", fifo, stOpenWrite, os::ERROR_ACCESS_DENIED},
      {"FIFO, create", fifo, stCreate, os::ERROR_ACCESS_DENIED},
      {"read-only, write", readOnly, stOpenWrite, os::ERROR_ACCESS_DENIED},
      {"read-only, read-write", readOnly, stOpen, os::ERROR_ACCESS_DENIED},
      {"read-only, create", readOnly, stCreate, os::ERROR_ACCESS_DENIED},
      {"zero byte in the name", victim + std::string("\0x", 2), stCreate, os::ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Local<TFileStream> f(c.Path, c.Mode);
    EXPECT_EQ(f.Status, stInitError);
    EXPECT_EQ(f.ErrorInfo, c.Info);
    EXPECT_EQ(f.Handle, os::kNoHandle);
    Local<TBufFileStream> b(c.Path, c.Mode, 16);
    EXPECT_EQ(b.Status, stInitError);
    EXPECT_EQ(b.ErrorInfo, c.Info);
  }
  struct stat st{};
  EXPECT_NE(stat((dir + "/new").c_str(), &st), 0);
  EXPECT_EQ(test::ReadHostFile(readOnly), "keep");
  EXPECT_EQ(test::ReadHostFile(victim), "keep");
  // The same file opens for reading, so the read-only cases above failed because of their mode and
  // not because of the file.
  Local<TFileStream> ok(readOnly, stOpenRead);
  EXPECT_EQ(ok.Status, stOk);
}

TEST(FileStream, CreateReplacesAnExistingFile) {
  const std::string path = NewFile("a longer old text");
  {
    // The three bytes fit into the four-byte buffer and may still be held there, so the stream has
    // to be destroyed before the file is read. Without the cut on creation the file would read
    // "newonger old text".
    Local<TBufFileStream> f(path, stCreate, 4);
    f.Write("new", 3);
  }
  EXPECT_EQ(test::ReadHostFile(path), "new");
}

TEST(FileStream, ReadingPastTheEndGivesZerosUntilReset) {
  // Size 0 stands for the unbuffered class here, not for a buffered stream with an empty buffer,
  // which is an init error.
  for (uint32_t bufSize : {0u, 1u, 2u, 64u}) {
    SCOPED_TRACE(bufSize ? "buffered " + std::to_string(bufSize) : "unbuffered");
    const std::string path = NewFile("abc");
    Owned<TFileStream> f(bufSize ? new TBufFileStream(path, stOpenRead, bufSize)
                                 : new TFileStream(path, stOpenRead));
    char b[4] = {'x', 'x', 'x', 'x'};
    f->Read(b, 3);
    EXPECT_EQ(std::string(b, 3), "abc");
    f->Read(b, 1);
    EXPECT_EQ(f->Status, stReadError);
    // Running into the end of the file is not a system error, so there is no code to report.
    EXPECT_EQ(f->ErrorInfo, 0);
    EXPECT_EQ(b[0], '\0');
    f->Seek(0);  // ignored while in error
    std::fill(b, b + 4, 'x');
    f->Read(b, 2);
    EXPECT_EQ(std::string(b, 2), std::string(2, '\0'));
    EXPECT_EQ(f->GetPos(), -1);
    EXPECT_EQ(f->GetSize(), -1);
    // Clears the error and moves in one call. Reading "bc" shows that position 1 took effect,
    // where the plain Seek before it did nothing.
    f->ResetSeek(1);
    f->Read(b, 2);
    EXPECT_EQ(f->Status, stOk);
    EXPECT_EQ(std::string(b, 2), "bc");
  }
}

TEST(FileStream, SizeOfTwoGigabytesOrMoreIsCapped) {
  const std::string path = NewFile("");
  // Lengthens the empty file to 3221225472 bytes as a hole. TFileStream reports at most 2147483647
  // for it, while the cached stream gives the full 64-bit size.
  ASSERT_EQ(truncate(path.c_str(), int64_t{3} << 30), 0);  // sparse
  Local<TFileStream> f(path, stOpenRead);
  EXPECT_EQ(f.GetSize(), 2147483647);
  Local<TCachedFileStream> c(path, stOpenRead, 16);
  EXPECT_EQ(c.GetSize(), int64_t{3} << 30);
}

TEST(BufFileStream, ZeroBufferIsAnInitErrorThatNeverHangs) {
  const std::string path = NewFile("abc");
  Local<TBufFileStream> f(path, stOpen, 0);
  EXPECT_EQ(f.Status, stInitError);
  EXPECT_EQ(f.ErrorInfo, 0);
  // Reset clears the status but gives the stream no buffer, so each transfer has to fail again by
  // itself. A loop moving one buffer's worth at a time would make no headway with size 0.
  f.Reset();
  f.Write("x", 1);
  EXPECT_EQ(f.Status, stWriteError);
  f.Reset();
  char b = 'x';
  f.Read(&b, 1);
  EXPECT_EQ(f.Status, stReadError);
  EXPECT_EQ(b, '\0');
}

TEST(BufFileStream, PeekDoesNotMoveOn) {
  const std::string path = NewFile("abcdef");
  Local<TBufFileStream> f(path, stOpenRead, 4);
  char b[4] = {};
  f.Read(b, 1);
  // Offsets 1 to 3 end exactly at the four-byte buffer edge, while the Read of "bcde" below
  // crosses it. That read starting with "b" shows that the peek consumed nothing.
  f.Peek(b, 3);
  EXPECT_EQ(std::string(b, 3), "bcd");
  EXPECT_EQ(f.GetPos(), 1);
  f.Read(b, 4);
  EXPECT_EQ(std::string(b, 4), "bcde");
}

// ---------------------------------------------------------------- cached file stream

TEST(CachedFileStream, FileNotOpenReportsInfo103) {
  Local<TCachedFileStream> c(MissingFile(), stOpenRead, 16);
  EXPECT_EQ(c.Status, stInitError);
  EXPECT_EQ(c.ErrorInfo, os::ERROR_FILE_NOT_FOUND);
  // Clears the status although there is still no file, so the next transfer must find that out
  // itself and report kStreamNotOpen in place of the open error.
  c.Seek(0);  // revives the stream
  EXPECT_EQ(c.Status, stOk);
  char b = 'x';
  c.Read(&b, 1);
  EXPECT_EQ(c.Status, stReadError);
  EXPECT_EQ(c.ErrorInfo, kStreamNotOpen);
  EXPECT_EQ(b, '\0');
  c.Seek(0);
  c.Write("x", 1);
  EXPECT_EQ(c.Status, stWriteError);
  EXPECT_EQ(c.ErrorInfo, kStreamNotOpen);
}

TEST(CachedFileStream, SeekRevivesAfterAReadError) {
  const std::string path = NewFile("abcdef");
  Local<TCachedFileStream> c(path, stOpenReadShared, 4);
  char b[8] = {};
  // One byte more than the file has. The buffer comes back as zeros throughout, without the six
  // bytes that do exist.
  c.Read(b, 7);
  EXPECT_EQ(c.Status, stReadError);
  EXPECT_EQ(std::string(b, 7), std::string(7, '\0'));
  c.Seek(2);
  EXPECT_EQ(c.Status, stOk);
  c.Read(b, 4);
  EXPECT_EQ(std::string(b, 4), "cdef");
}

TEST(CachedFileStream, FailedPeekKeepsItsErrorAndPosition) {
  const std::string path = NewFile("abcdef");
  Local<TCachedFileStream> c(path, stOpenRead, 4);
  char b[10];
  c.Seek(3);
  c.Peek(b, 10);
  EXPECT_EQ(c.Status, stReadError);
  // Reset and not Seek, which would set the position itself and hide where the failed peek left
  // it.
  c.Reset();
  EXPECT_EQ(c.GetPos(), 3);
}

// After a cut the window must not show what used to lie past the new end.
TEST(CachedFileStream, TruncateInsideTheWindowThenGrow) {
  const std::string path = NewFile("abcdef");
  Local<TCachedFileStream> c(path, stOpen, 64);
  char b[6] = {};
  // Brings the whole file into the 64-byte window, so "cdef" is in memory when the file is cut to
  // two bytes. Stale window bytes would make the later read give "cdX" where two zeros and X are
  // due.
  c.Read(b, 6);
  c.Seek(2);
  c.Truncate();
  EXPECT_EQ(c.GetSize(), 2);
  c.Seek(4);
  c.Write("X", 1);
  c.Seek(2);
  c.Read(b, 3);
  EXPECT_EQ(std::string(b, 3), std::string("\0\0X", 3));
  // The stream is still open and may hold the change in its window, so it is flushed before the
  // file is read directly.
  c.Flush();
  EXPECT_EQ(test::ReadHostFile(path), std::string("ab\0\0X", 5));
}

TEST(CachedFileStream, ZeroWindowIsAnInitErrorThatNeverHangs) {
  const std::string path = NewFile("abc");
  Local<TCachedFileStream> c(path, stOpen, 0);
  EXPECT_EQ(c.Status, stInitError);
  EXPECT_EQ(c.ErrorInfo, 0);
  c.Seek(0);
  c.Write("x", 1);
  EXPECT_EQ(c.Status, stWriteError);
  c.Seek(0);
  char b = 'x';
  c.Read(&b, 1);
  EXPECT_EQ(c.Status, stReadError);
  EXPECT_EQ(test::ReadHostFile(path), "abc");
}

// ---------------------------------------------------------------- memory stream

TEST(MemoryStream, LimitIsThereAtOnceAndTruncateKeepsOneBlock) {
  Local<TMemoryStream> m(2048, 2048);
  EXPECT_EQ(m.GetSize(), 2048);
  EXPECT_EQ(m.BlockCount, 1u);
  std::string b(2048, 'x');
  m.Read(b.data(), b.size());
  EXPECT_EQ(b, std::string(2048, '\0'));
  m.Seek(0);
  // These bytes lie in the block that Truncate keeps. After the write at 10 they would show up
  // again in the gap from 0 to 9 if they were not cleared.
  m.Write("old data", 8);
  m.Seek(0);
  m.Truncate();
  EXPECT_EQ(m.GetSize(), 0);
  EXPECT_EQ(m.BlockCount, 1u);
  // What was cut off reads as zeros when the stream grows again.
  m.Seek(10);
  m.Write("n", 1);
  m.Seek(0);
  b.assign(11, 'x');
  m.Read(b.data(), b.size());
  EXPECT_EQ(b, std::string(10, '\0') + "n");
}

// A budget that leaves Bytes above what is held now and the reserve.
void Leave(int64_t Bytes) { SetMemoryBudget(MemoryInUse() + int64_t{ReserveSize} + Bytes); }

TEST(MemoryStream, GrowthFailureIsAWriteErrorThatWritesNothing) {
  Local<TMemoryStream> m(0, 1024);
  m.Write("abc", 3);
  // Room for one more block of 1024 but not for two. The write would end at 3 + 2048 = 2051, which
  // takes three blocks with one held so far, so growth fails partway and BlockCount must still be
  // 1 afterwards.
  Leave(1024 + 64);
  std::string big(2048, 'z');
  m.Write(big.data(), big.size());
  EXPECT_EQ(m.Status, stWriteError);
  m.Seek(0);  // ignored until reset
  m.Reset();
  EXPECT_EQ(m.GetSize(), 3);
  // Still 3, where the first write ended: the failed write did not advance, and the Seek to 0 made
  // in the error state had no effect.
  EXPECT_EQ(m.GetPos(), 3);
  EXPECT_EQ(m.BlockCount, 1u);
}

TEST(MemoryStream, InitAndNewMemoryStreamFailWithoutMemory) {
  Leave(0);
  Local<TMemoryStream> m(100000, 0);
  EXPECT_EQ(m.Status, stInitError);
  EXPECT_EQ(m.GetSize(), -1);
  m.Reset();
  EXPECT_EQ(m.GetSize(), 0);
  // Reports the lack of memory by returning null, unlike the constructor, which leaves an object
  // with stInitError.
  EXPECT_EQ(NewMemoryStream(), nullptr);
  // Lifts the limit, so that the same call now succeeds.
  SetMemoryBudget(-1);
  Owned<TMemoryStream> n(NewMemoryStream());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetSize(), 2048);
}

TEST(MemoryStream, TruncateThatMustGrowCanFail) {
  Local<TMemoryStream> m(0, 1024);
  m.Write("a", 1);
  Leave(0);
  // Truncate sets the size to the position, so from here it has to grow the stream: 5000 bytes
  // take five blocks of 1024 and one is held. The failure is stError, not the stWriteError that a
  // failing Write gives.
  m.Seek(5000);
  m.Truncate();
  EXPECT_EQ(m.Status, stError);
  EXPECT_EQ(m.ErrorInfo, 0);
}

// A window of a stream: positions from its start, nothing read beyond it,
// the base freed with it; a window past the base's end is cut.
TEST(SubStream, WindowOfItsBase) {
  auto* base = new TMemoryStream();
  base->Write("0123456789", 10);
  // The window takes over the base, so base is not deleted here and may be used only while s
  // lives.
  Owned<TSubStream> s(new TSubStream(base, 3, 4));
  EXPECT_EQ(4, s->GetSize());
  char b[5] = {};
  s->Read(b, 4);
  EXPECT_STREQ("3456", b);
  EXPECT_EQ(4, s->GetPos());
  s->Seek(1);
  s->Read(b, 2);
  EXPECT_EQ("45", std::string(b, 2));
  // The window position is 3 of 4. The base has bytes beyond that, so only the window's own limit
  // can make this read fail.
  s->Read(b, 2);  // one byte past the window
  EXPECT_EQ(stReadError, s->Status);
  s->Write("x", 1);
  // Looks at the base directly, past the window, whose error state would otherwise stand in the
  // way.
  EXPECT_EQ("0123456789", std::string(base->ViewAt(0, 10), 10));

  auto* small = new TMemoryStream();
  small->Write("ab", 2);
  Owned<TSubStream> cut(new TSubStream(small, 1, 1000));
  EXPECT_EQ(1, cut->GetSize());
  auto* other = new TMemoryStream();
  other->Write("ab", 2);
  // The start lies behind the two bytes of the base, which leaves an empty window and not a
  // negative size.
  Owned<TSubStream> past(new TSubStream(other, 50, 10));
  EXPECT_EQ(0, past->GetSize());
}

}  // namespace
}  // namespace qor

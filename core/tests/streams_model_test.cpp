// Random sequences of stream operations checked against a plain byte-string
// model. Tiny buffers and blocks make every operation cross buffer edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/streams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

enum class Kind { Buf, Cached, Memory };

struct Model {
  std::string Data;
  int64_t Pos = 0;
  int64_t Size() const { return static_cast<int64_t>(Data.size()); }
};

TStream* MakeStream(Kind K, uint32_t BufSize, const std::string& Path) {
  switch (K) {
    case Kind::Buf: return new TBufFileStream(Path, stCreate, BufSize);
    case Kind::Cached:
      test::WriteHostFile(Path, "");
      return new TCachedFileStream(Path, stOpen, BufSize);
    case Kind::Memory: return new TMemoryStream(0, BufSize);
  }
  return nullptr;
}

// A read of Count bytes at the model's position fails when the bytes are
// not all there. The buffered stream reads nothing for Count 0; the others
// check the range first, so a position past the end fails even then.
bool ReadFails(Kind K, const Model& M, std::size_t Count) {
  const int64_t end = M.Pos + static_cast<int64_t>(Count);
  return K == Kind::Buf ? Count > 0 && end > M.Size() : end > M.Size();
}

// Where a failed read leaves the position: the buffered stream has consumed
// up to the end of the file, the others have not moved.
int64_t PosAfterFailedRead(Kind K, const Model& M) {
  return K == Kind::Buf ? std::max(M.Pos, M.Size()) : M.Pos;
}

void RunModel(Kind K, uint32_t BufSize, uint32_t Seed) {
  const std::string path = test::MakeTempDir("model") + "/data";
  Owned<TStream> s(MakeStream(K, BufSize, path));
  ASSERT_EQ(s->Status, stOk);
  Model m;
  std::mt19937 rng(Seed);
  auto pick = [&](int64_t Lo, int64_t Hi) { return std::uniform_int_distribution<int64_t>(Lo, Hi)(rng); };
  const int64_t maxCount = 3 * static_cast<int64_t>(BufSize) + 2;
  std::string buf;

  for (int op = 0; op < 3000; ++op) {
    const int64_t dice = pick(0, 99);
    const char* name = "";
    if (dice < 30) {
      name = "Write";
      buf.resize(static_cast<std::size_t>(pick(0, maxCount)));
      for (char& c : buf) c = static_cast<char>(pick(0, 255));
      s->Write(buf.data(), buf.size());
      if (!buf.empty()) {  // writing nothing does not fill a gap
        const auto at = static_cast<std::size_t>(m.Pos);
        if (at > m.Data.size()) m.Data.resize(at, '\0');
        m.Data.replace(at, std::min(buf.size(), m.Data.size() - at), buf);
        m.Pos += static_cast<int64_t>(buf.size());
      }
    } else if (dice < 60) {
      const bool peek = dice >= 55;
      name = peek ? "Peek" : "Read";
      const auto count = static_cast<std::size_t>(pick(0, maxCount));
      buf.assign(count, '\x5A');
      if (peek) {
        s->Peek(buf.data(), count);
      } else {
        s->Read(buf.data(), count);
      }
      if (ReadFails(K, m, count)) {
        ASSERT_EQ(s->Status, stReadError) << "op " << op << " " << name;
        ASSERT_EQ(buf, std::string(count, '\0')) << "op " << op << " " << name;
        ASSERT_EQ(s->GetPos(), -1) << "op " << op << " " << name;
        s->Reset();
        m.Pos = PosAfterFailedRead(K, m);
      } else {
        ASSERT_EQ(s->Status, stOk) << "op " << op << " " << name;
        const std::size_t at = std::min(m.Data.size(), static_cast<std::size_t>(m.Pos));
        ASSERT_EQ(buf, m.Data.substr(at, count)) << "op " << op << " " << name;
        if (!peek) m.Pos += static_cast<int64_t>(count);
      }
    } else if (dice < 80) {
      name = "Seek";
      // Half the seeks stay near the position, so they often land inside
      // the current buffer window.
      const int64_t span = 2 * static_cast<int64_t>(BufSize) + 2;
      const int64_t to = pick(0, 1) ? m.Pos + pick(-span, span) : pick(-2, m.Size() + span);
      s->Seek(to);
      m.Pos = std::max<int64_t>(to, 0);
    } else if (dice < 85) {
      name = "Truncate";
      s->Truncate();
      m.Data.resize(static_cast<std::size_t>(m.Pos), '\0');
    } else if (dice < 95) {
      name = "Flush";
      s->Flush();
      if (K != Kind::Memory) {
        ASSERT_EQ(test::ReadHostFile(path), m.Data) << "op " << op << " " << name;
      }
    } else {
      name = "GetSize";
      ASSERT_EQ(s->GetSize(), m.Size()) << "op " << op << " " << name;
    }
    ASSERT_EQ(s->Status, stOk) << "op " << op << " " << name;
    ASSERT_EQ(s->GetPos(), m.Pos) << "op " << op << " " << name;
  }

  ASSERT_EQ(s->GetSize(), m.Size());
  if (K == Kind::Memory) {
    s->Seek(0);
    buf.assign(m.Data.size(), '\0');
    s->Read(buf.data(), buf.size());
    EXPECT_EQ(buf, m.Data);
  }
  s.reset();
  if (K != Kind::Memory) {
    EXPECT_EQ(test::ReadHostFile(path), m.Data);
  }
}

void RunAll(Kind K) {
  for (uint32_t size : {1u, 2u, 3u, 7u, 64u}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("buffer " + std::to_string(size) + ", seed " + std::to_string(seed));
      ASSERT_NO_FATAL_FAILURE(RunModel(K, size, seed));
    }
  }
}

TEST(StreamModel, BufFileStreamMatchesModel) { RunAll(Kind::Buf); }
TEST(StreamModel, CachedFileStreamMatchesModel) { RunAll(Kind::Cached); }
TEST(StreamModel, MemoryStreamMatchesModel) { RunAll(Kind::Memory); }

}  // namespace
}  // namespace qor

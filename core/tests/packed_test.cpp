/*
 * Builds packed containers with helpers of its own, runs them through UnpackStream on memory and
 * file streams, and compares what arrives in the destination. Accepted data must be appended to
 * what the destination already holds. Refused data must leave the destination untouched and the
 * source at position 0, ready to be read as it is. Truncated and randomly damaged containers are
 * held to the same rules, and the last test calls the x86 branch filter directly.
 */
#include "core/packed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/aplib.h"
#include "core/streams.h"
#include "core/tests/samples.h"
#include "testkit/lzmapack.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using test::Bytes;

constexpr uint32_t kLzma = 1;
// The two filter bits exclude each other: a container that carries both is read as plain data.
constexpr uint32_t kFilterCalls = 0x40;
constexpr uint32_t kFilterCallsAndJcc = 0x80;

// Least significant byte first, whatever the byte order of the host.
void Put32(Bytes& B, uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<uint8_t>(V >> (8 * i)));
}

// Twelve bytes: the tag, the unpacked size and a third field that depends on the format, flags for
// QPCK and the packed length for PAQ.
Bytes Header(const char* Tag, uint32_t Size, uint32_t Third) {
  Bytes b(Tag, Tag + 4);
  Put32(b, Size);
  Put32(b, Third);
  return b;
}

// The containers' LZMA body of Data (testkit/lzmapack.h).
Bytes ContainerLzma(const Bytes& Data) {
  Bytes body;
  EXPECT_TRUE(PackLzmaBody(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()), body));
  return body;
}

Bytes Qpck(const Bytes& Data, uint32_t Flags = kLzma, const char* Tag = "QPCK") {
  Bytes c = Header(Tag, static_cast<uint32_t>(Data.size()), Flags);
  const Bytes lz = ContainerLzma(Data);
  c.insert(c.end(), lz.begin(), lz.end());
  return c;
}

// What the packing tool does before LZMA: a branch whose absolute target
// fits 24 bits gets Marker and that target, most significant byte first.
// The marker is a value that no unconverted site shows after its opcode, so
// the decoder cannot mistake one. Answers the "QPCK" container with its
// trailer.
Bytes FilteredQpck(const Bytes& Code, bool WithJcc) {
  Bytes f = Code;
  std::vector<std::size_t> converted;
  bool seen[256] = {};
  for (std::size_t i = 0; i < f.size();) {
    std::size_t op = 0;
    if (f[i] == 0xE8 || f[i] == 0xE9) op = 1;
    if (WithJcc && f[i] == 0x0F && i + 1 < f.size() && (f[i + 1] & 0xF0) == 0x80) op = 2;
    // A branch needs four operand bytes after its opcode. One cut off by the end stays as it is.
    if (op == 0 || i + op + 4 > f.size()) {
      ++i;
      continue;
    }
    uint32_t rel;
    std::memcpy(&rel, &f[i + op], 4);
    // The displacement counts from the end of the instruction. A call at 100 with displacement
    // 3991 goes to 3991 + 105 = 4096, stored as 00 10 00 after the marker. A target before the
    // start wraps to a huge unsigned number and so fails the 24-bit test.
    const uint32_t target = rel + static_cast<uint32_t>(i + op + 4);
    if (target >= (1u << 24)) {
      // Records the byte that follows the opcode here, since a marker of that value would make
      // this site look converted.
      seen[f[i + op]] = true;
      ++i;
      continue;
    }
    f[i + op + 1] = static_cast<uint8_t>(target >> 16);
    f[i + op + 2] = static_cast<uint8_t>(target >> 8);
    f[i + op + 3] = static_cast<uint8_t>(target);
    converted.push_back(i + op);
    i += op + 4;
  }
  // The first value not seen becomes the marker. If all 256 were seen, the search ends at 256, the
  // cast makes that 0, and the check below fails because seen[0] is set.
  const auto marker = static_cast<uint8_t>(std::find(std::begin(seen), std::end(seen), false) - std::begin(seen));
  EXPECT_FALSE(seen[marker]) << "no free marker value";
  // The marker is known only after the whole scan, so the converted sites are filled in
  // afterwards.
  for (std::size_t at : converted) f[at] = marker;
  Bytes c = Qpck(f, kLzma | (WithJcc ? kFilterCallsAndJcc : kFilterCalls));
  // The trailer follows the LZMA body unpacked: four bytes for the number of converted sites, then
  // the marker.
  Put32(c, static_cast<uint32_t>(converted.size()));
  c.push_back(marker);
  return c;
}

int32_t Quiet(int64_t, int64_t) { return 1; }

Bytes Paq(const Bytes& Data) {
  // Silences the progress report for this run; PackTrace is put back before returning.
  PackProgress = &Quiet;
  PackerInit(Data.size());
  const int64_t n = PackBlock(Data.data(), Data.size());
  EXPECT_GE(n, 0);
  Bytes c = Header("PAQ\x1A", static_cast<uint32_t>(Data.size()), static_cast<uint32_t>(n));
  // The output is copied before PackerDone ends the session that produced it.
  c.insert(c.end(), PackOutput(), PackOutput() + n);
  PackerDone();
  PackProgress = &PackTrace;
  return c;
}

// Code-like bytes: calls, jumps and conditional jumps to targets near them
// (some before the start) between filler.
Bytes MachineCode(std::size_t N, uint32_t Seed) {
  Bytes b = test::RandomBytes(N, Seed);
  std::mt19937 rng(Seed);
  // A step is at least 6, the length of the longest branch (two opcode bytes and four operand
  // bytes), so a later site never overwrites an earlier one. Stopping 8 bytes before the end
  // leaves room for the last.
  for (std::size_t i = 0; i + 8 < N; i += 6 + rng() % 40) {
    std::size_t op = 1;
    if (rng() % 3 == 0) {
      b[i] = 0x0F;
      b[i + 1] = static_cast<uint8_t>(0x80 | (rng() & 0x0F));
      op = 2;
    } else {
      b[i] = rng() % 2 ? 0xE8 : 0xE9;
    }
    const auto rel = static_cast<uint32_t>(static_cast<int32_t>(rng() % 20000) - 10000);
    std::memcpy(&b[i + op], &rel, 4);
  }
  return b;
}

// Runs UnpackStream on a memory stream holding Src; Dest starts with "<>".
struct Outcome {
  bool Unpacked = false;
  Bytes Dest;
  int64_t SrcPos = -1;
  int32_t SrcStatus = 0;
};

// After Write the source stands at its end, and it is passed on like that, so a final position of
// 0 shows that UnpackStream moved it. The two bytes already in the destination reveal whether
// output is appended or overwrites them.
Outcome Unpack(const Bytes& Src, uint32_t Skip = 0, bool AllowJC = true) {
  Local<TMemoryStream> src, dest;
  src.Write(Src.data(), Src.size());
  dest.Write("<>", 2);
  Outcome o;
  o.Unpacked = UnpackStream(src, Skip, AllowJC, dest);
  o.SrcPos = src.GetPos();
  o.SrcStatus = src.Status;
  dest.Seek(0);
  o.Dest.resize(static_cast<std::size_t>(dest.GetSize()));
  dest.Read(o.Dest.data(), o.Dest.size());
  return o;
}

Bytes WithPrefix(const Bytes& Data, std::size_t Skip = 0) {
  Bytes b{'<', '>'};
  b.insert(b.end(), Data.begin() + static_cast<std::ptrdiff_t>(Skip), Data.end());
  return b;
}

// The contract for refused data: the caller can go on reading the source from its first byte, with
// no error status to clear and no partial output to remove.
void ExpectPlain(const Outcome& O, const std::string& What) {
  EXPECT_FALSE(O.Unpacked) << What;
  EXPECT_EQ(O.SrcPos, 0) << What;
  EXPECT_EQ(O.SrcStatus, stOk) << What;
  EXPECT_EQ(O.Dest, (Bytes{'<', '>'})) << What;
}

TEST(UnpackStream, UnpacksEachDecodedForm) {
  const Bytes text = test::SampleText(70000);
  const Bytes random = test::RandomBytes(5000, 2);
  const Bytes code = MachineCode(30000, 3);
  const struct {
    const char* What;
    Bytes Container;
    Bytes Data;
  } cases[] = {
      {"QPCK text", Qpck(text), text},
      {"QPCK random", Qpck(random), random},
      {"KPCK", Qpck(text, kLzma, "KPCK"), text},
      {"QPCK empty", Qpck({}), {}},
      {"QPCK filtered calls", FilteredQpck(code, false), code},
      {"QPCK filtered calls and jumps", FilteredQpck(code, true), code},
      {"PAQ text", Paq(text), text},
      {"PAQ random", Paq(random), random},
      {"PAQ one byte", Paq({0x7F}), {0x7F}},
      {"PAQ empty", Paq({}), {}},
  };
  for (const auto& c : cases) {
    const Outcome o = Unpack(c.Container);
    EXPECT_TRUE(o.Unpacked) << c.What;
    EXPECT_TRUE(o.Dest == WithPrefix(c.Data)) << c.What;
    if (c.Data.size() > 48) {
      // Skip drops bytes from the unpacked data, not from the container, so the output begins with
      // the 49th byte.
      const Outcome skipped = Unpack(c.Container, 48);
      EXPECT_TRUE(skipped.Dest == WithPrefix(c.Data, 48)) << c.What << " from the 49th byte";
    }
  }
}

TEST(UnpackStream, FilterDecodesTheDocumentedSite) {
  Bytes data(200, 0x90);
  data[100] = 0xE8;
  data[101] = 0x00;
  data[102] = 0x00;
  data[103] = 0x10;
  data[104] = 0x00;
  Bytes c = Qpck(data, kLzma | kFilterCalls);
  Put32(c, 1);
  // One site with marker 0x00. The three bytes after the marker at 101 are 00 10 00, target 4096,
  // and the instruction ends at 105. The decoded operand is read at 2 + 101 because of the "<>" in
  // front.
  c.push_back(0x00);
  const Outcome o = Unpack(c);
  ASSERT_TRUE(o.Unpacked);
  uint32_t rel;
  std::memcpy(&rel, &o.Dest[2 + 101], 4);
  EXPECT_EQ(rel, 4096u - 105u);
}

TEST(UnpackStream, ReadsOtherDataAsPlain) {
  const Bytes text = test::SampleText(3000);
  Bytes jc{'J', 'C'};
  jc.insert(jc.end(), text.begin(), text.end());
  Bytes jcSmall = jc;  // a size field that stays below any cap
  jcSmall[2] = 0x10, jcSmall[3] = jcSmall[4] = jcSmall[5] = 0;
  Bytes paqShort = Paq(text);
  paqShort[4] = static_cast<uint8_t>(paqShort[4] - 1);  // claims one byte less than it holds
  Bytes paqLong = Paq(text);
  paqLong[4] = static_cast<uint8_t>(paqLong[4] + 1);
  Bytes paqHuge = Paq(text);
  paqHuge[8] = paqHuge[9] = paqHuge[10] = 0xFF;  // more packed bytes than the stream has
  Bytes bcm = Header("BCM!", 0, 0);
  bcm.insert(bcm.end(), text.begin(), text.begin() + 100);
  Bytes bcmSized = Header("!BCM", 40000000, 0);
  bcmSized.insert(bcmSized.end(), text.begin(), text.begin() + 100);
  Bytes tooBig = Qpck(text);
  tooBig[4] = 0x01, tooBig[5] = tooBig[6] = 0x00, tooBig[7] = 0x10;  // 256 MB + 1
  Bytes qpckTooShort = Qpck(text);
  // The size field now claims 3001 bytes where the body unpacks to 3000.
  qpckTooShort[4] = static_cast<uint8_t>(qpckTooShort[4] + 1);  // the data ends before that

  const struct {
    const char* What;
    Bytes Src;
    uint32_t Skip;
    bool AllowJC;
  } cases[] = {
      {"text", text, 0, true},
      {"text beginning with JC", jc, 0, true},
      {"JC with a small size", jcSmall, 0, true},
      {"JC not allowed", jcSmall, 0, false},
      {"shorter than a header", Bytes{'Q', 'P', 'C', 'K', 1}, 0, true},
      {"empty", {}, 0, true},
      {"PAQ unpacking to more than its size", paqShort, 0, true},
      {"PAQ unpacking to less than its size", paqLong, 0, true},
      {"PAQ packed size beyond the stream", paqHuge, 0, true},
      {"BCM!", bcm, 0, true},
      {"!BCM", bcmSized, 0, true},
      {"QPCK beyond the size cap", tooBig, 0, true},
      {"QPCK claiming more than its data", qpckTooShort, 0, true},
      {"QPCK method 2", Qpck(text, 2), 0, true},
      {"QPCK with both filter bits", Qpck(text, kLzma | kFilterCalls | kFilterCallsAndJcc), 0, true},
      {"QPCK filter without its trailer", Qpck(text, kLzma | kFilterCalls), 0, true},
      {"Skip beyond the size", Paq(test::SampleText(40)), 41, true},
  };
  for (const auto& c : cases) ExpectPlain(Unpack(c.Src, c.Skip, c.AllowJC), c.What);
}

TEST(UnpackStream, EveryTruncationIsPlain) {
  const Bytes text = test::SampleText(600);
  const Bytes code = MachineCode(600, 5);
  const struct {
    const char* What;
    Bytes Container;
  } cases[] = {
      {"QPCK", Qpck(text)},
      {"QPCK filtered", FilteredQpck(code, true)},
      {"PAQ", Paq(text)},
  };
  for (const auto& c : cases) {
    // The whole container must unpack first; otherwise a refusal of its shortened copies would
    // prove nothing.
    ASSERT_TRUE(Unpack(c.Container).Unpacked) << c.What;
    for (std::size_t n = 0; n < c.Container.size(); ++n)
      ExpectPlain(Unpack(Bytes(c.Container.begin(), c.Container.begin() + static_cast<std::ptrdiff_t>(n))),
                  std::string(c.What) + " cut to " + std::to_string(n));
  }
}

TEST(UnpackStream, DamagedContainersNeverOverrun) {
  const Bytes text = test::SampleText(3000);
  const Bytes code = MachineCode(3000, 6);
  const Bytes containers[] = {Qpck(text), FilteredQpck(code, true), FilteredQpck(code, false),
                              Paq(text)};
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    // A fixed seed makes a failure repeatable from the seed and round in its message.
    std::mt19937 rng(seed);
    for (const Bytes& good : containers) {
      for (int round = 0; round < 400; ++round) {
        Bytes bad = good;
        const int flips = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < flips; ++k) {
          // The header as often as the data.
          const std::size_t at = rng() % 2 ? rng() % 12 : rng() % bad.size();
          // The new byte may equal the old one, or hit a place that does not matter, so a
          // container can still unpack after this.
          bad[at] = static_cast<uint8_t>(rng());
        }
        const Outcome o = Unpack(bad);
        if (o.Unpacked) {
          uint32_t size;
          std::memcpy(&size, &bad[4], 4);
          // Accepted output must have exactly the size the header claims. Its content is not
          // compared, because damaged data may decode to different bytes.
          EXPECT_EQ(o.Dest.size(), 2u + size) << "seed " << seed << " round " << round;
        } else {
          ExpectPlain(o, "seed " + std::to_string(seed) + " round " + std::to_string(round));
        }
      }
    }
  }
}

TEST(UnpackStream, ReadsFileStreams) {
  const std::string dir = test::MakeTempDir("packed");
  const Bytes text = test::SampleText(5000);
  const Bytes paq = Paq(text);
  test::WriteHostFile(dir + "/packed.lng", std::string(paq.begin(), paq.end()));
  test::WriteHostFile(dir + "/tiny.txt", "hello");

  Local<TBufFileStream> packed(dir + "/packed.lng", stOpenReadShared, 1024);
  Local<TMemoryStream> out;
  ASSERT_TRUE(UnpackStream(packed, 0, true, out));
  EXPECT_EQ(out.GetSize(), static_cast<int64_t>(text.size()));

  // A file too short for any header is still there to be read as it is.
  Local<TBufFileStream> tiny(dir + "/tiny.txt", stOpenReadShared, 1024);
  Local<TMemoryStream> none;
  EXPECT_FALSE(UnpackStream(tiny, 0, true, none));
  char buf[5];
  // Reads without a seek, so "hello" arrives only if the refused stream was left at its start with
  // a usable status.
  tiny.Read(buf, 5);
  EXPECT_EQ(tiny.Status, stOk);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(none.GetSize(), 0);
}

// The marker is 0x00 throughout. In the first case the call at 1 has target 0 and ends at 6, so
// its operand becomes -6, or FA FF FF FF. In the last case the E8 inside the operand is not taken
// for an opcode: target 0xE80000 minus 5 is 0xE7FFFB, and the scan goes on behind those four
// bytes.
TEST(X86Filter, ConvertsMarkedSitesOnly) {
  using B = Bytes;
  const struct {
    const char* What;
    B In;
    bool WithJcc;
    uint32_t Count;
    B Out;
  } cases[] = {
      {"call", {0x90, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x90}, false, 1, {0x90, 0xE8, 0xFA, 0xFF, 0xFF, 0xFF, 0x90}},
      {"jump", {0xE9, 0x00, 0x00, 0x01, 0x00}, false, 1, {0xE9, 0xFB, 0x00, 0x00, 0x00}},
      {"unmarked call kept", {0xE8, 0x01, 0x00, 0x00, 0x10}, false, 1, {0xE8, 0x01, 0x00, 0x00, 0x10}},
      {"conditional jump", {0x0F, 0x85, 0x00, 0x00, 0x00, 0x20}, true, 1, {0x0F, 0x85, 0x1A, 0x00, 0x00, 0x00}},
      {"conditional jump without the flag", {0x0F, 0x85, 0x00, 0x00, 0x00, 0x20}, false, 1,
       {0x0F, 0x85, 0x00, 0x00, 0x00, 0x20}},
      {"count reached",
       {0xE8, 0x00, 0x00, 0x00, 0x05, 0xE8, 0x00, 0x00, 0x00, 0x05},
       false,
       1,
       {0xE8, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x00, 0x00, 0x00, 0x05}},
      {"site cut by the end", {0x90, 0xE8, 0x00, 0x00, 0x10}, false, 5, {0x90, 0xE8, 0x00, 0x00, 0x10}},
      {"scan resumes after a site", {0xE8, 0x00, 0xE8, 0x00, 0x00, 0x90}, false, 5, {0xE8, 0xFB, 0xFF, 0xE7, 0x00, 0x90}},
  };
  for (const auto& c : cases) {
    B data = c.In;
    UnfilterX86Branches(data.data(), data.size(), c.WithJcc, c.Count, 0x00);
    EXPECT_EQ(data, c.Out) << c.What;
  }
}

}  // namespace
}  // namespace qor

// The processor identification on registers recorded from processors old
// and new: the summary, the model's name and the caches; the bit list of
// the feature words; the clock; the branch without CPUID; the lift of the
// leaf cap; and the probe of the processor these tests run on.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/crc32c.h"
#include "core/objects.h"
#include "core/seams.h"
#include "games/sysinfo/cpuinfo.h"
#include "games/sysinfo/cpuprobe.h"
#include "games/tests/cpukit.h"
#include "platform/clock.h"
#include "platform/processor.h"

namespace qor {
namespace {

using test::CpuLeaves;
using test::VendorLeaf;

class CpuIdentification : public testing::Test {
 protected:
  void SetUp() override {
    // Text 486 is what the cache lines show for a size not found; any other number gives an empty
    // text here.
    CoreSeams.Ui.LangText = [](int32_t N) { return String(N == 486 ? "unknown" : ""); };
  }
  void Install(CpuLeaves Leaves) {
    // The probe gets its own table of leaves: changing a test's table afterwards has no effect
    // until it is installed again, whereas a change to a field of Probe counts at once.
    Probe.Leaves = std::move(Leaves);
    SetCpuProbe(&Probe);
  }
  // What the dialog does as it opens, without the clock.
  static void Detect() {
    // MeasureCpuMhz is left out, which is why the summaries compared below say 0 MHz.
    CpuDetect();
    ReadCacheSizes();
  }

  test::TableProbe Probe;
};

// ---- Recorded processors ----------------------------------------------------

CpuLeaves EarlyPentium() {
  CpuLeaves l;
  // EAX of leaf 0 holds the signature 0x0513 where later processors give their highest leaf; the
  // identity still comes out as 5, 1, 3 and the caches as unknown.
  l[{0, 0}] = VendorLeaf(0x0513, "GenuineIntel");
  l[{1, 0}] = {0x00000513, 0, 0, 0x000001BF};
  return l;
}

CpuLeaves Phenom() {
  CpuLeaves l;
  l[{0, 0}] = VendorLeaf(5, "AuthenticAMD");
  // 0x00100F42: base family 15 plus extended family 1 is 16, model 4, stepping 2.
  l[{1, 0}] = {0x00100F42, 0x00040800, 0x00802009, 0x178BFBFF};
  l[{0x80000000u, 0}] = {0x8000001B, 0, 0, 0};
  l[{0x80000005u, 0}] = {0xFF30FF10, 0xFF30FF20, 0x40020140, 0x40020140};
  // The sizes sit in the upper bits: 0x40 in leaf 0x80000005 is 64 KiB; in this leaf ECX gives
  // 0x0200 = 512 KiB, and EDX gives 0x0030B140 >> 18 = 12 units of 512 KiB, thus 6144.
  l[{0x80000006u, 0}] = {0x20800000, 0x42004200, 0x02008140, 0x0030B140};
  test::AddBrand(l, "AMD Phenom(tm) II X4 940 Processor");
  return l;
}

CpuLeaves GeodeLx() {
  CpuLeaves l;
  l[{0, 0}] = VendorLeaf(1, "AuthenticAMD");
  l[{1, 0}] = {0x000005A2, 0, 0, 0x0088A93D};
  l[{0x80000000u, 0}] = {0x80000006, 0, 0, 0};
  l[{0x80000005u, 0}] = {0, 0, 0x40100120, 0x40100120};
  l[{0x80000006u, 0}] = {0, 0, 0x00808120, 0};
  test::AddBrand(l, "Geode(TM) Integrated Processor by AMD PCS");
  return l;
}

// Leaf 0 with the maximum 1 and leaf 1 with EAX, EBX and EDX as given.
CpuLeaves Plain(std::string_view Vendor, uint32_t Eax, uint32_t Ebx = 0, uint32_t Edx = 0x000003BF) {
  CpuLeaves l;
  // A maximum of 1 and no extended leaves: there is no brand to show and no cache leaf to read, so
  // the name has to come from the signature and the caches stay unknown.
  l[{0, 0}] = VendorLeaf(1, Vendor);
  l[{1, 0}] = {Eax, Ebx, 0, Edx};
  return l;
}

// A Pentium II of model 5 whose leaf 2 EDX holds Descriptors.
CpuLeaves Deschutes(uint32_t Descriptors) {
  CpuLeaves l;
  l[{0, 0}] = VendorLeaf(2, "GenuineIntel");
  l[{1, 0}] = {0x00000652, 0, 0, 0x0183FBFF};
  // Two cases differ in the lowest byte of EDX alone: 0x45 gives the Xenon name and 0x00 the
  // Celeron one, from the same signature.
  l[{2, 0}] = {0x03020101, 0, 0, Descriptors};
  return l;
}

struct Processor {
  const char* What;
  CpuLeaves Leaves;
  const char* Vendor;
  const char* Identity;  // the summary's second line, after "CPU Info : "
  const char* Shown;     // its third line, after the ten blanks
  const char* Model;     // CpuModelName
  std::string Caches;    // CacheText of both blocks
};

std::string Caches(const char* L1Code, const char* L1Data, const char* L2, const char* L3) {
  return std::string(" L1 code cache: ") + L1Code + " KiB\r L1 data cache: " + L1Data + " KiB\r" +
         " L2 unified cache: " + L2 + " KiB\r L3 unified cache: " + L3 + " KiB\r";
}

TEST_F(CpuIdentification, RecordedProcessorsGiveTheirSummaryModelAndCaches) {
  const std::string unknown = Caches("unknown", "unknown", "unknown", "unknown");
  // The signature 0x000906EA is family 6, model 0xE with 9 as its extended part, thus 158 in the
  // summary, yet the model's name goes by 14 alone. Bits 12 and 13 hold the type: 0x2525 has 2, a
  // dual processor, and 0x1480 has 1, an OverDrive, whose suffix appears just once even where the
  // name already has it, as for 0x1531.
  const std::vector<Processor> cases = {
      {"a current Intel core", test::CoffeeLake(), "GenuineIntel", "Family: 6 Model: 158 Stepping: 10",
       "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz        ", "Intel Pentium II Model 14",
       Caches("32", "32", "256", "12288")},
      {"the signature in leaf 0", EarlyPentium(), "GenuineIntel", "Family: 5 Model: 1 Stepping: 3",
       "       Intel Pentium P5", "Intel Pentium P5", unknown},
      {"an extended family", Phenom(), "AuthenticAMD", "Family: 16 Model: 4 Stepping: 2",
       "AMD Phenom(tm) II X4 940 Processor              ", "? (compatible)", Caches("64", "64", "512", "6144")},
      {"an AMD model that AMD's table lacks", GeodeLx(), "AuthenticAMD", "Family: 5 Model: 10 Stepping: 2",
       "Geode(TM) Integrated Processor by AMD PCS       ", "AMD Pentium Model 10 (compatible)",
       Caches("64", "64", "128", "0")},
      {"a vendor of no table", Plain("Vortex86 SoC", 0x00000522), "Vortex86 SoC", "Family: 5 Model: 2 Stepping: 2",
       "       Pentium P54C (compatible)", "Pentium P54C (compatible)", unknown},
      {"an Intel family without a text", Plain("GenuineIntel", 0x00000700), "GenuineIntel",
       "Family: 7 Model: 0 Stepping: 0", "       ?", "?", unknown},
      {"a dual processor", Plain("GenuineIntel", 0x00002525), "GenuineIntel", "Family: 5 Model: 2 Stepping: 5",
       "       Intel Pentium P54C (Dual Processor)", "Intel Pentium P54C (Dual Processor)", unknown},
      {"an OverDrive", Plain("GenuineIntel", 0x00001480), "GenuineIntel", "Family: 4 Model: 8 Stepping: 0",
       "       Intel 486DX4 overdrive", "Intel 486DX4 overdrive", unknown},
      {"an OverDrive named so", Plain("GenuineIntel", 0x00001531), "GenuineIntel", "Family: 5 Model: 3 Stepping: 1",
       "       Intel Pentium P54T overdrive", "Intel Pentium P54T overdrive", unknown},
      {"a listed vendor's model", Plain("CyrixInstead", 0x00000520), "CyrixInstead",
       "Family: 5 Model: 2 Stepping: 0", "       Cyrix M1 6x86", "Cyrix M1 6x86", unknown},
      {"a Xeon cache", Deschutes(0x0C040845), "GenuineIntel", "Family: 6 Model: 5 Stepping: 2",
       "       Intel Pentium II (0.25 um) Xenon", "Intel Pentium II (0.25 um) Xenon", unknown},
      {"no cache descriptor", Deschutes(0x0C040800), "GenuineIntel", "Family: 6 Model: 5 Stepping: 2",
       "       Intel Pentium II (0.25 um) Celeron", "Intel Pentium II (0.25 um) Celeron", unknown},
      {"a brand index", Plain("GenuineIntel", 0x00000686, 0x00000003), "GenuineIntel",
       "Family: 6 Model: 8 Stepping: 6", "       Intel Pentium III Xenon (0.18 um)",
       "Intel Pentium III Xenon (0.18 um)", unknown},
      {"no brand index", Plain("GenuineIntel", 0x00000673, 0x00000000), "GenuineIntel",
       "Family: 6 Model: 7 Stepping: 3", "       Intel Pentium III (0.25 um)", "Intel Pentium III (0.25 um)",
       unknown},
  };
  for (const Processor& p : cases) {
    SCOPED_TRACE(p.What);
    // What one processor leaves in the globals could show up under the next, above all its cache
    // sizes, so each case starts from the reset state.
    ResetCpuState();
    Install(p.Leaves);
    ASSERT_TRUE(HasCpuidSignature());
    Detect();
    EXPECT_EQ(CpuSummaryText().str(), std::string("           CPU : ") + p.Vendor + " 0 MHz\r      CPU Info : " +
                                          p.Identity + "\r          " + p.Shown + "\r");
    EXPECT_EQ(CpuModelName().str(), p.Model);
    EXPECT_EQ(CacheText(false).str() + CacheText(true).str(), p.Caches);
  }
}

TEST_F(CpuIdentification, TheRecordKeepsTheLeavesAsRead) {
  CpuLeaves l = test::CoffeeLake();
  l[{3, 0}] = {0x11, 0x22, 0x33, 0x44};
  Install(l);
  CpuDetect();
  EXPECT_EQ(std::string(CpuRecord.Vendor), "GenuineIntel");
  // The hash is the XOR of the three vendor words, "Genu", "ineI" and "ntel".
  EXPECT_EQ(CpuRecord.VendorHash, 0x756E6547u ^ 0x49656E69u ^ 0x6C65746Eu);
  EXPECT_EQ(CpuRecord.Family, 6);
  EXPECT_EQ(CpuRecord.Model, 14);
  EXPECT_EQ(CpuRecord.Stepping, 10);
  EXPECT_EQ(CpuRecord.Signature2, 0x000906EAu);
  EXPECT_EQ(CpuRecord.MiscEbx, 0x00100800u);
  EXPECT_EQ((std::vector<uint32_t>(CpuRecord.Leaf2, CpuRecord.Leaf2 + 4)),
            (std::vector<uint32_t>{0x00FEFF01, 0, 0x000000F0, 0}));
  // Leaf 3 is stored backwards, from EDX down to EAX.
  EXPECT_EQ((std::vector<uint32_t>(CpuRecord.Leaf3, CpuRecord.Leaf3 + 4)),
            (std::vector<uint32_t>{0x44, 0x33, 0x22, 0x11}));

  // A zero signature is none: the dialog refuses such a processor.
  Install(Plain("GenuineIntel", 0));
  EXPECT_FALSE(HasCpuidSignature());
  Probe.Present = false;
  EXPECT_FALSE(HasCpuidSignature());
}

TEST_F(CpuIdentification, WithoutCpuidTheStatusWordAndTheFpuTell) {
  struct Case {
    uint16_t Msw;
    bool Fpu;
    uint16_t Status, Control;
    int Family, Model;
  };
  // The high byte of Msw picks the family: 0xFF gives 3, 0x00 gives 4. Bit 4, 0x10, decides the
  // model together with the unit: 0 without the bit, 1 with it, and 2 if a working unit answers as
  // well. Such a unit has status 0 and a control word that gives 0x3F under the mask 0x103F:
  // 0x037F and 0x03FF do, 0x137F gives 0x103F and does not.
  const Case cases[] = {
      {0xFFE0, false, 0, 0, 3, 0},       // a 386 without the extension type
      {0x0000, false, 0, 0, 4, 0},       // the high byte clear: a 486
      {0x0010, false, 0, 0, 4, 1},       // the extension type, no unit answers
      {0x0010, true, 0x5A5A, 0, 4, 1},   // a unit that does not initialise
      {0x0010, true, 0, 0x037F, 4, 2},   // an x87 after its initialisation
      {0xFFF0, true, 0, 0x03FF, 3, 2},   // an 8087's control word
      {0x0010, true, 0, 0x137F, 4, 1},   // the control word's bit 12 set is no unit
  };
  Probe.Present = false;
  SetCpuProbe(&Probe);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Msw);
    Probe.Msw = c.Msw;
    Probe.HasFpu = c.Fpu;
    Probe.FpuStatus = c.Status;
    Probe.FpuControl = c.Control;
    CpuDetect();
    EXPECT_EQ(CpuRecord.Family, c.Family);
    EXPECT_EQ(CpuRecord.Model, c.Model);
    EXPECT_EQ(CpuRecord.VendorHash, 0u);
    EXPECT_EQ(CpuRecord.Signature, 0u);
  }
}

TEST_F(CpuIdentification, IntelCachesComeFromLeafFourAndEndEvenWhenItDoesNot) {
  CpuLeaves l;
  l[{0, 0}] = VendorLeaf(4, "GenuineIntel");
  // A unified first level, a second level overwritten by a later entry,
  // a unified level 1 that fills the code cache still unknown.
  l[{4, 0}] = {0x00000121, 0x01C0003F, 0x3F, 0};  // level 1 data, 32 KiB
  // The size is ways * line * sets, each field stored less one: 0x00C0003F holds 4 ways and lines
  // of 64 bytes, so 0x1FF in ECX, 512 sets, gives 4 * 64 * 512 = 131072 bytes. EAX carries the
  // type in bits 0 to 4 and the level in bits 5 to 7: 0x143 is unified, level 2.
  l[{4, 1}] = {0x00000143, 0x00C0003F, 0x1FF, 0};  // level 2, 128 KiB
  l[{4, 2}] = {0x00000143, 0x00C0003F, 0x3FF, 0};  // level 2 again, 256 KiB
  l[{4, 3}] = {0x00000123, 0x00C0003F, 0x3F, 0};   // level 1 unified, 16 KiB
  Install(l);
  ReadCacheSizes();
  EXPECT_EQ(MaxBasicLeaf, 4u);
  EXPECT_EQ(CacheL1Data, 32768);
  EXPECT_EQ(CacheL1Code, 16384);
  EXPECT_EQ(CacheL2, 262144);
  EXPECT_EQ(CacheL3, -1);

  // A hypervisor whose leaf 4 never answers type 0.
  l.clear();
  l[{0, 0}] = VendorLeaf(0xB, "GenuineIntel");
  // Every subleaf answers with the same level 3 entry, so the walk needs a limit of its own or it
  // would not end.
  l[{4, test::kAnySub}] = {0x00000163, 0x00C0003F, 0x3FF, 0};
  Install(l);
  Probe.Asked.clear();
  ReadCacheSizes();
  EXPECT_EQ(CacheL3, 262144);
  int asked = 0;
  // Asked counts the queries by leaf and subleaf; the sum over leaf 4 is the length of the walk,
  // which stops after 64.
  for (const auto& [leaf, count] : Probe.Asked)
    if (leaf.first == 4) asked += count;
  EXPECT_EQ(asked, 64);
}

TEST_F(CpuIdentification, CacheSizesShowInKibOrTheUnknownTextCut) {
  CoreSeams.Ui.LangText = [](int32_t N) { return String(N == 486 ? "not known to this program" : ""); };
  // Sizes are divided by 1024 and cut down: 1023 shows as 0 and 65536 as 64. -1 means unknown, and
  // its text is cut to 16 characters, "not known to thi"; 0 is shown as a size.
  CacheL1Code = 1023;
  CacheL1Data = 65536;
  CacheL2 = -1;
  CacheL3 = 0;
  EXPECT_EQ(CacheText(false).str(), " L1 code cache: 0 KiB\r L1 data cache: 64 KiB\r");
  EXPECT_EQ(CacheText(true).str(), " L2 unified cache: not known to thi KiB\r L3 unified cache: 0 KiB\r");
}

TEST_F(CpuIdentification, TheBrandAndTheMysteryStringAreTheirRegisters) {
  CpuLeaves l = test::CoffeeLake();
  Install(l);
  // The brand is 48 bytes from three leaves: 40 letters here and 8 zero bytes, which the function
  // hands on and the summary turns into blanks.
  EXPECT_EQ(CpuBrandString().str(), std::string("Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz") + std::string(8, '\0'));
  EXPECT_EQ(CpuMysteryString().str(), "");
  // A brand of zero bytes shows as blanks.
  l[{0x80000002u, 0}] = {};
  l[{0x80000003u, 0}] = {};
  l[{0x80000004u, 0}] = {};
  l[{0x8FFFFFFFu, 0}] = {test::WordOf("IT'S", 0), test::WordOf(" HAM", 0), test::WordOf("MER ", 0),
                         test::WordOf("TIME", 0)};
  Install(l);
  EXPECT_TRUE(HasCpuidSignature());
  const String summary = CpuSummaryText();
  // The 58 blanks are the line's indent of 10 and the 48 bytes of the brand.
  EXPECT_EQ(summary.view().substr(summary.size() - 60), "\r" + std::string(58, ' ') + "\r");
  EXPECT_EQ(CpuMysteryString().str(), "IT'S HAMMER TIME");
  // Fewer extended leaves: no brand.
  l[{0x80000000u, 0}] = {0x80000003, 0, 0, 0};
  Install(l);
  EXPECT_EQ(CpuBrandString().str(), "");
}

// ---- The bit list -------------------------------------------------------------

TEST_F(CpuIdentification, TheListShowsEveryWordBitByBit) {
  CpuLeaves l = test::CoffeeLake();
  l[{7, 1}] = {0x00000010, 0x00000001, 0, 0x00000400};
  Install(l);
  Local<TAppendStringCollection> lines(10, 10);
  // This old line has to vanish: the count of 594 below leaves no room for it. The list also grows
  // far past its initial 10.
  lines.Insert(NewStr("left over"));
  Probe.Asked.clear();
  FillCpuFeatureList(&lines);
  ASSERT_EQ(lines.Count, 594);
  // Several groups show registers of leaf 7, subleaf 1, yet it is read only once.
  EXPECT_EQ(Probe.Asked[std::make_pair(7u, 1u)], 1);
  auto line = [&](int I) { return std::string(PStrView(static_cast<PString>(lines.At(I)))); };
  EXPECT_EQ(line(0), "CPUID.00000001h.EDX = 0xBFEBFBFF");
  const std::string tsc = "Time Stamp Counter";
  EXPECT_EQ(line(5), "Bit  4: " + tsc + std::string(51 - tsc.size(), ' ') + "   +");
  EXPECT_EQ(line(33), "CPUID.00000001h.ECX = 0x7FFAFBFF");
  EXPECT_EQ(line(65).substr(0, 8), "Bit 31: ");
  EXPECT_EQ(line(65).substr(8, 48), "Running on a hypervisor (always 0 on a real CPU)");
  EXPECT_EQ(line(65).back(), '-');
  EXPECT_EQ(line(7 * 33), "CPUID.00000007h.EAX,(ECX=00000001h) = 0x00000010");
  EXPECT_EQ(line(14 * 33), "CPUID.00000007h.EDX,(ECX=00000001h) = 0x00000400");
  EXPECT_EQ(line(15 * 33), "CPUID.00000007h.EBX,(ECX=00000001h) = 0x00000001");
  EXPECT_EQ(line(17 * 33), "CPUID.80000021h.EAX = 0x00000000");
  for (int i = 0; i < 594; ++i) {
    const std::string s = line(i);
    if (i % 33 == 0) {
      EXPECT_EQ(s.substr(0, 6), "CPUID.") << i;
      continue;
    }
    const int bit = i % 33 - 1;
    ASSERT_EQ(s.size(), 63u) << i;
    EXPECT_EQ(s.substr(0, 8), (bit < 10 ? "Bit  " : "Bit ") + std::to_string(bit) + ": ") << i;
  }
}

TEST_F(CpuIdentification, LeavesBeyondTheirMaximumGiveZeroWords) {
  CpuLeaves l = test::CoffeeLake();
  // The table still holds values above the maximum, with all bits set in leaf 7, subleaf 1; the
  // zero words must therefore come from the comparison with the maximum in leaf 0, now 6, and for
  // 0x8000001F with the extended maximum, 0x80000008.
  l[{0, 0}] = VendorLeaf(6, "GenuineIntel");
  l[{7, 1}] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  l[{0x8000001Fu, 0}] = {0x0000000F, 0, 0, 0};
  Install(l);
  Local<TAppendStringCollection> lines(594, 10);
  FillCpuFeatureList(&lines);
  auto line = [&](int I) { return std::string(PStrView(static_cast<PString>(lines.At(I)))); };
  for (int group : {5, 6, 7, 8, 15, 16, 14}) {
    SCOPED_TRACE(group);
    const std::string header = line((group - 1) * 33);
    EXPECT_EQ(header.substr(header.size() - 10), "0x00000000");
    for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(line((group - 1) * 33 + 1 + bit).back(), '-');
  }
  // Leaf 6 equals the maximum and is still read.
  EXPECT_EQ(line(9 * 33), "CPUID.00000006h.EAX = 0x000027F7");
}

TEST_F(CpuIdentification, EveryNameFillsItsColumnAndTheReservedAreMarked) {
  int reserved = 0;
  for (const TCpuFeatureName& n : CpuFeatureNames) {
    const std::string_view v = n.view();
    ASSERT_EQ(v.size(), 51u);
    EXPECT_NE(v[0], ' ');
    if (v.substr(0, v.find_last_not_of(' ') + 1) == "(reserved)") ++reserved;
  }
  EXPECT_EQ(reserved, 257);
  EXPECT_EQ(CpuFeatureNames[0].view().substr(0, 15), "Onboard x87 FPU");
  EXPECT_EQ(CpuFeatureNames[25].view().substr(0, 49), "SSE instructions (a.k.a. Katmai New Instructions)");
  // The names lie 32 to a word, so bit b of word w is at w * 32 + b; 2 * 32 + 31 = 95 is bit 31 of
  // the third word.
  EXPECT_EQ(CpuFeatureNames[2 * 32 + 31].view().substr(0, 7), "3DNow! ");
  EXPECT_EQ(CpuFeatureNames[17 * 32].view().substr(0, 41), "Processor ignores nested data breakpoints");
}

// ---- The clock and the registers ------------------------------------------

TEST_F(CpuIdentification, TheClockIsTheCounterOverTheTimeThatPassed) {
  // A sleep that runs long: the counter runs on meanwhile.
  class SlowSleep : public os::VirtualClock {
   public:
    int64_t Extra = 0;
    // The probe's counter runs by this clock, so the extra time adds ticks as well as
    // milliseconds.
    void Sleep(int64_t Ms) override { Advance(Ms + Extra); }
  } clock;
  os::SetClock(&clock);
  Install(test::CoffeeLake());
  Probe.TicksPerMs = 3'000'000;  // 1,536,000,000 over 512 ms
  EXPECT_EQ(MeasureCpuMhz(), 3000);
  // The sleep now takes 512 + 88 = 600 ms and the counter gains 1,800,000,000; divided by the 600
  // that passed this is 3000 again, while the 512 asked for would give 3515.
  clock.Extra = 88;
  EXPECT_EQ(MeasureCpuMhz(), 3000);
  EXPECT_EQ(Probe.Asked[std::make_pair(0u, 0u)], 4);  // serialised before each reading
  Probe.TicksPerMs = 2'666'700;                       // rounded to the nearest MHz
  EXPECT_EQ(MeasureCpuMhz(), 2667);
  os::SetClock(nullptr);
}

TEST_F(CpuIdentification, TheCounterAndTheLeafCapGoThroughTheProbe) {
  Install(test::CoffeeLake());
  os::VirtualClock clock;
  clock.Advance(5);
  os::SetClock(&clock);
  Probe.TicksPerMs = 7;
  uint64_t v = 1;
  EXPECT_TRUE(ReadTsc(v));
  EXPECT_EQ(v, 35u);
  Probe.Present = false;
  v = 1;
  EXPECT_FALSE(ReadTsc(v));
  EXPECT_EQ(v, 1u);
  os::SetClock(nullptr);

  EXPECT_FALSE(LiftCpuidLimit());  // no register
  Probe.Msrs[0x1A0] = 0x0000000000C00089ull;
  EXPECT_FALSE(LiftCpuidLimit());  // not writable
  EXPECT_EQ(Probe.Msrs[0x1A0], 0x0000000000C00089ull);
  Probe.MsrWritable = true;
  EXPECT_TRUE(LiftCpuidLimit());
  // Bit 22, 0x400000, is cleared and the rest written back as it was.
  EXPECT_EQ(Probe.Msrs[0x1A0], 0x0000000000800089ull);
  Probe.Privilege = 0;
  EXPECT_EQ(CpuPrivilegeLevel(), 0u);
}

TEST(CpuInfo, DefinesLineNamesTheBuildsSymbols) {
  EXPECT_TRUE(std::regex_match(CompilerDefines().str(), std::regex(R"(\[DEFINES(/\w+)+\])")));
}

// ---- The processor these tests run on -------------------------------------

std::string ProcCpuinfoVendor() {
  std::ifstream f("/proc/cpuinfo");
  std::string line;
  // The value starts two characters on from the colon, past the blank; a file that is missing or
  // has no such line gives an empty string.
  while (std::getline(f, line))
    if (line.rfind("vendor_id", 0) == 0) return line.substr(line.find(':') + 2);
  return std::string();
}

TEST(CpuProcessor, TheRealProbeAgreesWithTheCoreAndTheKernel) {
#if defined(__x86_64__)
  ASSERT_TRUE(CpuidPresent());
  // Bit 20 of leaf 1's ECX is SSE4.2, on which the probe and the core's own check have to agree.
  EXPECT_EQ((CpuProbe().Cpuid(1, 0).Ecx >> 20) & 1, CpuHasSse42() ? 1u : 0u);
  EXPECT_EQ(CpuVendorString().str(), ProcCpuinfoVendor());
  EXPECT_TRUE(HasCpuidSignature());
  EXPECT_EQ(CpuPrivilegeLevel(), 3u);
  uint64_t a = 0, b = 0;
  EXPECT_TRUE(ReadTsc(a));
  EXPECT_TRUE(ReadTsc(b));
  EXPECT_GE(b, a);
  // An initialised x87 unit reports what a unit's detection looks for.
  uint16_t status = 1, control = 0;
  ASSERT_TRUE(os::ProbeFpu(status, control));
  EXPECT_EQ(status, 0);
  // The mask takes the six exception masks, which must all be set, and bit 12, which must be
  // clear.
  EXPECT_EQ(control & 0x103F, 0x3F);
  EXPECT_EQ(std::string(CompilerDefines().view().substr(0, 19)), "[DEFINES/CPUX86_64/");
#else
  EXPECT_FALSE(CpuidPresent());
  uint64_t v = 7;
  EXPECT_FALSE(ReadTsc(v));
  EXPECT_EQ(v, 7u);
#endif
  // The lift never goes through in a program: no privilege to offer it,
  // no writing the register.
  EXPECT_FALSE(LiftCpuidLimit());
  // Only where the register device cannot be opened is the failed read certain; msr then keeps its
  // 5.
  if (!std::ifstream("/dev/cpu/0/msr")) {
    uint64_t msr = 5;
    EXPECT_FALSE(os::ReadModelSpecificRegister(0x1A0, msr));
    EXPECT_EQ(msr, 5u);
  }
}

}  // namespace
}  // namespace qor

/*
 * Turns CPUID registers, the time-stamp counter and a few other processor answers, all fetched
 * through the installed probe, into process-wide values and then into display text. CpuDetect,
 * which calls HasCpuidSignature, must run before CpuModelName and CpuSummaryText, because they
 * read CpuRecord and CpuSignature. ReadCacheSizes must likewise come before CacheText.
 * MeasureCpuMhz only returns its figure, so the caller has to put it in CpuMhz for the summary to
 * show it. FillCpuFeatureList needs no earlier step, since it rereads the feature words itself.
 */
#include "games/sysinfo/cpuinfo.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/objects.h"
#include "core/strings.h"
#include "games/sysinfo/cpuprobe.h"
#include "platform/clock.h"

namespace qor {

TCpuRecord CpuRecord;
uint32_t CpuSignature = 0;
uint32_t MaxBasicLeaf = 0;
uint32_t MaxExtLeaf = 0;
int32_t CacheL1Data = -1;
int32_t CacheL1Code = -1;
int32_t CacheL2 = -1;
int32_t CacheL3 = -1;
uint32_t CpuFeatureWords[kCpuFeatureWordCount] = {};
int32_t CpuMhz = 0;

namespace {

constexpr int32_t kUnknownCacheText = 486;
constexpr uint32_t kExtLeaves = 0x80000000u;
constexpr uint32_t kLeafCapMsr = 0x1A0;    // IA32_MISC_ENABLE
constexpr uint64_t kLeafCapBit = 1u << 22;  // its cap on the basic leaves
constexpr int kMhzSleepMs = 512;
// A hypervisor that never ends the list of leaf 4 still ends it here.
constexpr uint32_t kMaxCacheSubLeaves = 64;

// Asks the probe anew on every call, so a probe installed later takes effect at once. It does not
// check that the processor has CPUID.
os::CpuidResult Leaf(uint32_t L, uint32_t Sub = 0) { return CpuProbe().Cpuid(L, Sub); }

// Copies in the machine's own byte order and adds no zero byte. On a little-endian processor
// 0x756E6547 becomes the letters "Genu".
void PutWord(char* To, uint32_t W) { std::memcpy(To, &W, 4); }

void PutWords(uint32_t (&To)[4], uint32_t A, uint32_t B, uint32_t C, uint32_t D) {
  To[0] = A;
  To[1] = B;
  To[2] = C;
  To[3] = D;
}

// The 16 bytes of EAX, EBX, ECX and EDX in that order.
std::string RegisterBytes(const os::CpuidResult& R) {
  char b[16];
  PutWord(b, R.Eax);
  PutWord(b + 4, R.Ebx);
  PutWord(b + 8, R.Ecx);
  PutWord(b + 12, R.Edx);
  // The explicit length keeps zero bytes inside the block; CpuSummaryText later turns them into
  // blanks.
  return std::string(b, 16);
}

// The vendor string of leaf 0 as EBX, EDX, ECX give it.
std::string VendorOf(const os::CpuidResult& R) {
  char v[12];
  PutWord(v, R.Ebx);
  PutWord(v + 4, R.Edx);
  PutWord(v + 8, R.Ecx);
  return std::string(v, 12);
}

// The three little-endian words of a 12-character vendor string XORed.
constexpr uint32_t HashOfVendor(std::string_view V) {
  // V must hold at least 12 characters, as the loops index 0 to 11 unchecked. XOR ignores the
  // order of the three words, so words swapped among themselves give the same hash.
  uint32_t h = 0;
  for (std::size_t w = 0; w < 3; ++w)
    for (std::size_t b = 0; b < 4; ++b) h ^= static_cast<uint32_t>(static_cast<uint8_t>(V[w * 4 + b])) << (8 * b);
  return h;
}

// Count must stay below 32, because shifting a 32-bit value by 32 is undefined. Bits(0x906EA, 4,
// 4) shifts to 0x906E and masks with 0xF, giving 0xE.
constexpr uint32_t Bits(uint32_t V, int Low, int Count) { return (V >> Low) & ((1u << Count) - 1); }

std::string Decimal(uint32_t N) { return std::to_string(N); }

// ---- Model names --------------------------------------------------------

struct TModelText {
  uint8_t Family;
  int8_t Model;  // -1: any
  const char* Text;
};

// CpuModelName joins Prefix and the model text directly, so each prefix carries its own trailing
// blank.
struct TVendorNames {
  std::string_view Vendor;
  const char* Prefix;
  std::vector<TModelText> Models;
};

constexpr std::string_view kIntel = "GenuineIntel";

// The table is built on the first call and lives until the program ends, so CpuModelName may keep
// a pointer to one of its rows.
const std::vector<TVendorNames>& VendorNames() {
  static const std::vector<TVendorNames> table = {
      {kIntel, "Intel ", {}},  // decoded by IntelModelText
      {"AuthenticAMD",
       "AMD ",
       {{4, 14, "586"},
        {4, 15, "586 WB enhanced"},
        {5, 0, "K5 SSA5 (PR75, PR90, PR100)"},
        {5, 1, "K5 5k86 (PR120, PR133)"},
        {5, 2, "K5 5k86 (PR166)"},
        {5, 3, "K5 5k86 (PR200)"},
        {5, 6, "K6 (0.30 um)"},
        {5, 7, "K6 (0.25 um)"},
        {5, 8, "K6 II"},
        {5, 9, "K6 III"},
        {5, 13, "K6 II+ or III+"},
        {6, 1, "K7 Athlon (0.25 um)"},
        {6, 2, "K7 Athlon (0.18 um)"},
        {6, 3, "K7 Athlon"},
        {6, 4, "K7 Athlon"}}},
      {"CyrixInstead",
       "Cyrix ",
       {{4, 4, "586 Media GX"}, {4, 9, "586"}, {5, 2, "M1 6x86"}, {5, 4, "GXm"}, {6, 0, "M2 6x86MX"}, {6, 5, "M2 VIA III"}}},
      {"UMC UMC UMC ", "UMC ", {{4, 1, "U5D"}, {4, 2, "U5S"}}},
      {"NexGenDriven", "NexGen ", {{5, 0, "586"}}},
      {"CentaurHauls", "Centaur/IDT ", {{5, 4, "C6"}, {5, 8, "C2"}, {5, 9, "C3"}}},
      {"RiseRiseRise", "Rise Technology ", {{5, 0, "mP6 (0.25 um)"}, {5, 2, "mP6 (0.18 um)"}}},
  };
  return table;
}

// The first matching row wins, so a row with Model -1 has to follow the specific rows of its
// family. Returns nullptr when no row fits, which callers take as the sign to try another source.
const char* FindModel(const std::vector<TModelText>& Models, uint8_t Family, uint8_t Model) {
  for (const TModelText& m : Models)
    if (m.Family == Family && (m.Model < 0 || m.Model == Model)) return m.Text;
  return nullptr;
}

// The first byte of leaf 2 EDX, from the low end, with bit 6 set; 0 when
// none has.
uint8_t CacheDescriptor() {
  for (int b = 0; b < 4; ++b) {
    // CpuDetect stores leaf 2 as EAX, EDX, EBX, ECX, so index 1 is EDX. When leaf 2 was not read
    // the words are zero and the result is 0.
    const auto d = static_cast<uint8_t>(CpuRecord.Leaf2[1] >> (8 * b));
    if (d & 0x40) return d;
  }
  return 0;
}

bool IsXenonCache(uint8_t D) { return D == 0x44 || D == 0x45; }

std::string IntelFamily6Text(uint8_t Model) {
  const uint8_t cache = CacheDescriptor();
  switch (Model) {
    case 0: return "Pentium Pro (P6) A-step";
    case 1: return "Pentium Pro (P6)";
    case 3: return "Pentium II (0.28 um)";
    case 5: {
      // A descriptor of 0 picks "Celeron", and that includes a processor whose leaf 2 was never
      // read.
      std::string s = "Pentium II (0.25 um)";
      if (cache == 0) s += " Celeron";
      else if (IsXenonCache(cache)) s += " Xenon";
      return s;
    }
    case 6: return "Pentium II L2 Cache";
    case 7:
    case 8: {
      std::string s = "Pentium";
      // The brand index from leaf 1 EBX decides first; the cache descriptor counts only when the
      // index is not 1, 3 or 8. Model 8 with index 2 and descriptor 0x43 gives "Pentium III (0.18
      // um)".
      switch (CpuRecord.MiscEbx & 0xFF) {
        case 1: s += " Celeron"; break;
        case 3: s += " III Xenon"; break;
        case 8: s += " IV"; break;
        default:
          s += " III";
          if (IsXenonCache(cache)) s += " Xenon";
          break;
      }
      return s + (Model == 7 ? " (0.25 um)" : " (0.18 um)");
    }
    case 10: return "Pentium III Xenon";
    default: return "Pentium II Model " + Decimal(Model);
  }
}

// Intel's text for the family and model of CpuRecord; empty for a family
// Intel has no text for.
std::string IntelModelText() {
  static const std::vector<TModelText> models = {
      {3, -1, "386"},
      {4, 0, "486DX25/30"},
      {4, 1, "486DX50"},
      {4, 2, "486SX"},
      {4, 3, "486DX2"},
      {4, 4, "486SL"},
      {4, 5, "486SX2"},
      {4, 7, "486DX2 WB enhanced"},
      {4, 8, "486DX4"},
      {4, 9, "486DX4 WB enhanced"},
      {5, 0, "Pentium P5 A-step"},
      {5, 1, "Pentium P5"},
      {5, 2, "Pentium P54C"},
      {5, 3, "Pentium P54T overdrive"},
      {5, 4, "Pentium P55C"},
      {5, 7, "Pentium P54C"},
      {5, 8, "Pentium P55C (0.25 um)"},
  };
  const uint8_t family = CpuRecord.Family, model = CpuRecord.Model;
  // Exact rows come first, then a numbered text for families 4 and 5. Family 4 model 6 has no row
  // and becomes "486 Model 6". Family 6 has no rows at all, so it always reaches IntelFamily6Text.
  if (const char* text = FindModel(models, family, model)) return text;
  switch (family) {
    case 4: return "486 Model " + Decimal(model);
    case 5: return "Pentium Model " + Decimal(model);
    case 6: return IntelFamily6Text(model);
    default: return std::string();
  }
}

// A floating-point unit that, once initialised, reports status 0 and a
// control word with the six exception masks set and bit 12 clear. (Bit 8,
// part of the precision control, is set after every initialisation, so a
// test that required it clear would find no unit at all.)
bool FpuAnswers() {
  uint16_t status = 0, control = 0;
  if (!CpuProbe().FpuWords(status, control) || status != 0) return false;
  // The mask 0x103F picks bit 12 and the six exception masks. The usual control word after
  // initialisation, 0x037F, leaves 0x3F and passes.
  return (control & 0x103F) == 0x3F;
}

}  // namespace

// Touches only the stored answers; the installed probe stays in place.
void ResetCpuState() {
  CpuRecord = TCpuRecord();
  CpuSignature = 0;
  MaxBasicLeaf = MaxExtLeaf = 0;
  CacheL1Data = CacheL1Code = CacheL2 = CacheL3 = -1;
  for (uint32_t& w : CpuFeatureWords) w = 0;
  CpuMhz = 0;
}

bool CpuidPresent() { return CpuProbe().HasCpuid(); }

bool HasCpuidSignature() {
  // On this path CpuSignature keeps whatever value it had before.
  if (!CpuidPresent()) return false;
  const uint32_t leaf0 = Leaf(0).Eax;
  // A leaf 0 answer such as 0x16 is an ordinary highest-leaf number, so the signature is taken
  // from leaf 1.
  CpuSignature = leaf0 >= 0x500 && leaf0 <= 0x5FF ? leaf0 : Leaf(1).Eax;
  return CpuSignature != 0;
}

void CpuDetect() {
  CpuRecord = TCpuRecord();
  TCpuRecord& r = CpuRecord;
  if (HasCpuidSignature()) {
    const os::CpuidResult l0 = Leaf(0);
    const std::string vendor = VendorOf(l0);
    std::memcpy(r.Vendor, vendor.data(), 12);
    const uint32_t max = l0.Eax;
    if (max >= 2) {
      const os::CpuidResult l2 = Leaf(2);
      // EDX goes into the second slot, where CacheDescriptor looks for it.
      PutWords(r.Leaf2, l2.Eax, l2.Edx, l2.Ebx, l2.Ecx);
    }
    const os::CpuidResult l1 = Leaf(1);
    r.Signature = r.Signature2 = l1.Eax;
    r.FeatureEdx = l1.Edx;
    r.MiscEbx = l1.Ebx;
    r.FeatureEcx = l1.Ecx;
    // These are the plain four-bit fields of the signature. CpuSummaryText adds the extended
    // family and model itself, from CpuSignature, so its numbers can differ from the ones kept
    // here.
    r.Stepping = static_cast<uint8_t>(Bits(l1.Eax, 0, 4));
    r.Model = static_cast<uint8_t>(Bits(l1.Eax, 4, 4));
    r.Family = static_cast<uint8_t>(Bits(l1.Eax, 8, 4));
    r.ProcType = static_cast<uint8_t>(Bits(l1.Eax, 12, 4));
    if (max >= 3) {
      const os::CpuidResult l3 = Leaf(3);
      PutWords(r.Leaf3, l3.Edx, l3.Ecx, l3.Ebx, l3.Eax);
    }
  } else {
    // A processor without CPUID: a 386 unless the machine status word's
    // high byte is clear; the extension-type bit and a floating-point unit
    // that answers count up the model.
    const uint16_t msw = CpuProbe().MachineStatusWord();
    r.Family = (msw & 0xFF00) == 0 ? 4 : 3;
    if (msw & 0x10) {
      ++r.Model;
      if (FpuAnswers()) ++r.Model;
    }
  }
  // Without CPUID the vendor bytes are zero and so is the hash, which matches no table vendor.
  // CpuModelName then falls back to Intel's texts, and family 3 shows as "386 (compatible)".
  r.VendorHash = HashOfVendor(std::string_view(r.Vendor, 12));
}

void ReadCacheSizes() {
  const os::CpuidResult l0 = Leaf(0);
  MaxBasicLeaf = l0.Eax;
  MaxExtLeaf = Leaf(kExtLeaves).Eax;
  // Cleared first, so that a size the processor does not report reads as unknown instead of
  // keeping an older answer.
  CacheL1Data = CacheL1Code = CacheL2 = CacheL3 = -1;
  const std::string vendor = VendorOf(l0);
  if (vendor == "CentaurHauls" || vendor == "VIA VIA VIA " || vendor == "AMDisbetter!" || vendor == "AuthenticAMD") {
    if (MaxExtLeaf >= 0x80000005u) {
      const os::CpuidResult l = Leaf(0x80000005u);
      // The top byte is the size in KiB: 0x40 gives 64 x 1024 = 65536 bytes.
      CacheL1Data = static_cast<int32_t>((l.Ecx >> 24) * 1024);
      CacheL1Code = static_cast<int32_t>((l.Edx >> 24) * 1024);
    }
    if (MaxExtLeaf >= 0x80000006u) {
      const os::CpuidResult l = Leaf(0x80000006u);
      CacheL2 = static_cast<int32_t>((l.Ecx >> 16) * 1024);
      // The level-3 field counts units of 512 KiB: 64 gives 64 x 524288 bytes, which is 32 MiB.
      CacheL3 = static_cast<int32_t>((l.Edx >> 18) * 524288);
    }
  } else if (vendor == kIntel && MaxBasicLeaf >= 4) {
    // Each sub-leaf describes one cache, and type 0 ends the list.
    for (uint32_t sub = 0; sub < kMaxCacheSubLeaves; ++sub) {
      const os::CpuidResult l = Leaf(4, sub);
      const uint32_t type = Bits(l.Eax, 0, 4);
      if (type == 0) break;
      // Ways x partitions x line size x sets, as 32-bit words multiply.
      const uint32_t size = (Bits(l.Ebx, 22, 10) + 1) * (Bits(l.Ebx, 12, 10) + 1) * (Bits(l.Ebx, 0, 12) + 1) *
                            (l.Ecx + 1);
      // Each field holds its count less one. Ways 7, partitions 0, line size 63 and sets 63 give 8
      // x 1 x 64 x 64 = 32768 bytes.
      const auto bytes = static_cast<int32_t>(size);
      switch (Bits(l.Eax, 5, 3)) {
        case 1:
          // Type 1 is a data cache and type 2 a code cache. Any other type fills the first level-1
          // size still unknown, data before code, so it never replaces a size already found.
          if (type == 1) CacheL1Data = bytes;
          else if (type == 2) CacheL1Code = bytes;
          else if (CacheL1Data == -1) CacheL1Data = bytes;
          else if (CacheL1Code == -1) CacheL1Code = bytes;
          break;
        case 2: CacheL2 = bytes; break;
        case 3: CacheL3 = bytes; break;
        default: break;
      }
    }
  }
}

int32_t MeasureCpuMhz() {
  CpuProbeSource& probe = CpuProbe();
  os::ClockSource& clock = os::Clock();
  // The answer is thrown away. CPUID is a serializing instruction, so earlier work is finished
  // before the counter is read; the second call below does the same for the end reading.
  probe.Cpuid(0, 0);
  // Counter first and clock second, in the same order at both ends, so that the two intervals
  // cover nearly the same stretch of time.
  const uint64_t ticks0 = probe.TimeStampCounter();
  const int64_t ms0 = clock.MonotonicMs();
  clock.Sleep(kMhzSleepMs);
  probe.Cpuid(0, 0);
  const uint64_t ticks1 = probe.TimeStampCounter();
  const int64_t ms1 = clock.MonotonicMs();
  // The time that passed, not the time asked for: a sleep that ran long
  // would make the clock seem faster.
  const uint64_t us = ms1 > ms0 ? static_cast<uint64_t>(ms1 - ms0) * 1000 : kMhzSleepMs * 1000;
  // Ticks per microsecond equal MHz, and adding half the divisor rounds to the nearest. 1536000000
  // ticks over 512000 us give 3000. Without a counter both readings are 0 and so is the result.
  // The divisor cannot be 0, because a clock that did not advance is replaced by the nominal sleep
  // time.
  const uint64_t mhz = (ticks1 - ticks0 + us / 2) / us;
  return mhz > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                          : static_cast<int32_t>(mhz);
}

void ReadFeatureWords() {
  const uint32_t maxBasic = Leaf(0).Eax, maxExt = Leaf(kExtLeaves).Eax;
  // Checks the leaf against the maximum of its own range, because a processor may answer a leaf
  // beyond it with another leaf's data. Leaf 0x19 under a maximum of 0x16 gives all zeros. The
  // sub-leaf is not checked.
  auto run = [&](uint32_t L, uint32_t Sub) {
    const uint32_t max = L >= kExtLeaves ? maxExt : maxBasic;
    return L <= max ? Leaf(L, Sub) : os::CpuidResult();
  };
  const os::CpuidResult l1 = run(1, 0), e1 = run(0x80000001u, 0), l70 = run(7, 0), l71 = run(7, 1),
                        e8 = run(0x80000008u, 0), l6 = run(6, 0), d1 = run(0xD, 1), l19 = run(0x19, 0),
                        e1f = run(0x8000001Fu, 0), l12 = run(0x12, 0), e21 = run(0x80000021u, 0);
  // The order is shared with kLabels in FillCpuFeatureList and with the blocks of CpuFeatureNames.
  // A word added or moved here must move in both, or bits appear under the wrong heading or name.
  const uint32_t words[kCpuFeatureWordCount] = {l1.Edx,  l1.Ecx,  e1.Edx,  e1.Ecx,  l70.Ebx, l70.Ecx,
                                                l70.Edx, l71.Eax, e8.Ebx,  l6.Eax,  l6.Ecx,  d1.Eax,
                                                l19.Ebx, e1f.Eax, l71.Edx, l71.Ebx, l12.Eax, e21.Eax};
  std::memcpy(CpuFeatureWords, words, sizeof words);
}

String CpuVendorString() { return String(VendorOf(Leaf(0))); }

String CpuBrandString() {
  // All three leaves must exist, so a partial brand string is never returned. The caller takes an
  // empty result as the sign to use another name.
  if (Leaf(kExtLeaves).Eax < 0x80000004u) return String();
  std::string s;
  for (uint32_t l = 0x80000002u; l <= 0x80000004u; ++l) s += RegisterBytes(Leaf(l));
  return String(s);
}

String CpuMysteryString() {
  const os::CpuidResult r = Leaf(0x8FFFFFFFu);
  if ((r.Eax | r.Ebx | r.Ecx | r.Edx) == 0) return String();
  return String(RegisterBytes(r));
}

String CpuModelName() {
  const TVendorNames* vendor = nullptr;
  for (const TVendorNames& v : VendorNames())
    if (HashOfVendor(v.Vendor) == CpuRecord.VendorHash) {
      vendor = &v;
      break;
    }
  std::string name;
  bool compatible = false;
  // A known vendor may still lack this model, so the vendor can be set while the text is null.
  const char* text = vendor ? FindModel(vendor->Models, CpuRecord.Family, CpuRecord.Model) : nullptr;
  if (text) {
    name = std::string(vendor->Prefix) + text;
  } else {
    // Intel's own texts, and for any other vendor the Intel text of the
    // same family and model, marked as compatible.
    compatible = !vendor || vendor->Vendor != kIntel;
    const std::string intel = IntelModelText();
    name = intel.empty() ? "?" : (vendor ? vendor->Prefix : "") + intel;
  }
  // The search avoids doubling the word for a text that already has it, such as "Pentium P54T
  // overdrive".
  if (CpuRecord.ProcType == 1 && name.find("overdrive") == std::string::npos) name += " overdrive";
  if (CpuRecord.ProcType == 2 && name.find(" (Dual Processor)") == std::string::npos) name += " (Dual Processor)";
  if (compatible) name += " (compatible)";
  return String(name);
}

String CpuSummaryText() {
  const uint32_t sig = CpuSignature;
  uint32_t family = Bits(sig, 8, 4), model = Bits(sig, 4, 4);
  // The model must be extended before the family, because the next line changes the value tested
  // here. Signature 0xA20F12 has family 15 and model 1; the model becomes 1 + 16 x 2 = 33, then
  // the family 15 + 10 = 25.
  if (family == 6 || family == 15) model += 16 * Bits(sig, 16, 4);
  if (family == 15) family += Bits(sig, 20, 8);
  String name = CpuBrandString();
  // Used only when the processor offers no brand string. This path reads CpuRecord, so CpuDetect
  // must have filled it.
  if (name.empty()) name = "       " + CpuModelName().str();
  const String vendor = CpuVendorString();
  const String mhz = IntToStr(CpuMhz).str() + " MHz";
  const String familyText = Decimal(family), modelText = Decimal(model), steppingText = Decimal(Bits(sig, 0, 4));
  String s;
  FormatStr(s,
            "           CPU : %s %s\r      CPU Info : Family: %s Model: %s Stepping: %s\r          %s\r",
            {vendor, mhz, familyText, modelText, steppingText, name});
  // Runs over the finished text, so zero bytes from the vendor string are covered as well as those
  // from the brand string.
  for (char& c : s)
    if (c == '\0') c = ' ';
  return s;
}

String CacheSizeText(int32_t Bytes) {
  if (Bytes < 0) return LangText(kUnknownCacheText);
  // The shift drops any part of a KiB: 32768 gives 32, and 1536 gives 1.
  return IntToStr(Bytes >> 10);
}

String CacheText(bool Second) {
  auto size = [](int32_t Bytes) {
    String s = CacheSizeText(Bytes);
    TruncStr(s, 16);
    return s;
  };
  String s;
  if (Second)
    FormatStr(s, " L2 unified cache: %s KiB\r L3 unified cache: %s KiB\r", {size(CacheL2), size(CacheL3)});
  else
    FormatStr(s, " L1 code cache: %s KiB\r L1 data cache: %s KiB\r", {size(CacheL1Code), size(CacheL1Data)});
  return s;
}

void FillCpuFeatureList(TCollection* List) {
  static constexpr std::string_view kLabels[kCpuFeatureWordCount] = {
      "CPUID.00000001h.EDX = 0x",
      "CPUID.00000001h.ECX = 0x",
      "CPUID.80000001h.EDX = 0x",
      "CPUID.80000001h.ECX = 0x",
      "CPUID.00000007h.EBX,(ECX=00000000h) = 0x",
      "CPUID.00000007h.ECX,(ECX=00000000h) = 0x",
      "CPUID.00000007h.EDX,(ECX=00000000h) = 0x",
      "CPUID.00000007h.EAX,(ECX=00000001h) = 0x",
      "CPUID.80000008h.EBX = 0x",
      "CPUID.00000006h.EAX = 0x",
      "CPUID.00000006h.ECX = 0x",
      "CPUID.0000000Dh.EAX,(ECX=00000001h) = 0x",
      "CPUID.00000019h.EBX = 0x",
      "CPUID.8000001Fh.EAX = 0x",
      "CPUID.00000007h.EDX,(ECX=00000001h) = 0x",
      "CPUID.00000007h.EBX,(ECX=00000001h) = 0x",
      "CPUID.00000012h.EAX,(ECX=00000000h) = 0x",
      "CPUID.80000021h.EAX = 0x",
  };
  // Returns before anything is read, so a null list leaves CpuFeatureWords as they were.
  if (!List) return;
  ReadFeatureWords();
  List->FreeAll();
  for (int g = 0; g < kCpuFeatureWordCount; ++g) {
    const uint32_t word = CpuFeatureWords[g];
    List->Insert(NewStr(std::string(kLabels[g]) + HexLong(word).str()));
    for (int bit = 0; bit < 32; ++bit) {
      // The second blank makes up for the missing digit, so "Bit  5: " and "Bit 15: " are equally
      // long. With names of fixed width, the signs then stand in one column.
      std::string line = bit < 10 ? "Bit  " : "Bit ";
      line += std::to_string(bit) + ": ";
      line += CpuFeatureNames[g * 32 + bit].view();
      line += (word >> bit) & 1 ? "   +" : "   -";
      List->Insert(NewStr(line));
    }
  }
}

uint32_t CpuPrivilegeLevel() { return CpuProbe().PrivilegeLevel(); }

bool LiftCpuidLimit() {
  uint64_t v = 0;
  if (!CpuProbe().ReadMsr(kLeafCapMsr, v)) return false;
  // Writes back the value just read with only that bit cleared, so the register's other settings
  // survive. The result is the probe's answer to the write.
  return CpuProbe().WriteMsr(kLeafCapMsr, v & ~kLeafCapBit);
}

bool ReadTsc(uint64_t& Value) {
  if (!CpuidPresent()) return false;
  Value = CpuProbe().TimeStampCounter();
  return true;
}

// The symbols are fixed when the program is built and do not depend on the processor it runs on.
// An AArch64 build for Linux has no __SSE2__, so its text begins "[DEFINES/CPUAARCH64/FPU/LINUX".
String CompilerDefines() {
  std::vector<std::string> symbols;
#if defined(__x86_64__)
  symbols.emplace_back("CPUX86_64");
#elif defined(__i386__)
  symbols.emplace_back("CPU386");
#elif defined(__aarch64__)
  symbols.emplace_back("CPUAARCH64");
#else
  symbols.emplace_back("CPUUNKNOWN");
#endif
#if defined(__SSE2__)
  symbols.emplace_back("SSE2");
#else
  symbols.emplace_back("FPU");
#endif
#if defined(__linux__)
  symbols.emplace_back("LINUX");
#endif
#if defined(__GNUC__)
  symbols.emplace_back("GCC" + std::to_string(__GNUC__));
#endif
  std::string text = "[DEFINES";
  for (const auto& s : symbols) text += "/" + s;
  text += "]";
  return String(text);
}

}  // namespace qor

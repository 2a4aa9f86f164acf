// The disassembler against GNU objdump: a file of test instructions per
// mode, each in its own 32-byte slot padded with nop, disassembled by both;
// length, invalid against "db", the relative target and the mnemonic must
// agree for every slot the engine decodes. A slot the engine shows as data
// that objdump decodes is counted and reported, not failed: that is an
// instruction the tables do not hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/runner.h"
#include "testkit/testkit.h"
#include "x86/disasm.h"
#include "x86/optable.h"

namespace qor {
namespace {

constexpr int kSlot = 32;

struct TObjdumpLine {
  int Length = 0;
  bool Bad = false;
  std::string Text;  // mnemonic and operands
};

// Names that differ between the engine and objdump, each with its reason.
const std::map<std::string, std::set<std::string>> kAliases = {
    {"sal", {"shl"}},                          // /6 of the shifts: objdump says shl
    {"xlatb", {"xlat"}},                       // objdump writes the operand out
    {"nop", {"xchg"}},                         // 66 90: objdump shows xchg ax,ax
    {"mov", {"movabs"}},                       // objdump's name for the 64-bit forms
    {"int1", {"icebp"}},                       //
    {"fsub", {"fsubr"}}, {"fsubr", {"fsub"}},  // objdump swaps the register forms
    {"fdiv", {"fdivr"}}, {"fdivr", {"fdiv"}},  // of DC and DE (the old AT&T mix-up)
    // VIA's names of the PadLock instructions; objdump hyphenates them.
    {"xstore", {"xstore-rng"}}, {"xcryptecb", {"xcrypt-ecb"}}, {"xcryptcbc", {"xcrypt-cbc"}},
    {"xcryptctr", {"xcrypt-ctr"}}, {"xcryptcfb", {"xcrypt-cfb"}}, {"xcryptofb", {"xcrypt-ofb"}},
    {"fsubp", {"fsubrp"}}, {"fsubrp", {"fsubp"}}, {"fdivp", {"fdivrp"}}, {"fdivrp", {"fdivp"}},
};

// Objdump 2.40 knows none of these.
const std::set<std::string> kNotInObjdump = {"lkgs", "erets", "eretu"};

// objdump's size-suffixed and predicate names of one instruction.
bool SameMnemonic(const std::string& Ours, const std::string& Theirs) {
  if (Ours == Theirs) return true;
  auto alias = kAliases.find(Ours);
  if (alias != kAliases.end() && alias->second.count(Theirs)) return true;
  if (Ours.rfind("hint_nop", 0) == 0) return Theirs == "nop" || Theirs.rfind("prefetch", 0) == 0;
  // Operand-size letters: pushfd/pushf, movsb/movs, retw/ret, iretd/iret.
  auto strip = [](const std::string& S) {
    return S.size() > 2 && std::string("bwdlq").find(S.back()) != std::string::npos ? S.substr(0, S.size() - 1) : S;
  };
  if (strip(Ours) == Theirs || Ours == strip(Theirs) || strip(Ours) == strip(Theirs)) return true;
  // Compare predicates folded into the name: cmpps/cmpeqps, pclmulqdq/pclmullqlqdq.
  // The same in the VEX forms: vcmpps/vcmpeq_uqps, vpclmulqdq/vpclmulhqlqdq,
  // and XOP's vpcomub/vpcomltub.
  if (Ours.rfind("vcmp", 0) == 0 || Ours == "vpclmulqdq")
    return Theirs.size() > 1 && Theirs[0] == 'v' && SameMnemonic(Ours.substr(1), Theirs.substr(1));
  if (Ours.rfind("vpcom", 0) == 0 && Theirs.rfind("vpcom", 0) == 0) {
    const std::string type = Ours.substr(5);
    const std::size_t at = Theirs.size() - type.size();
    return Theirs.size() > Ours.size() && Theirs.compare(at, type.size(), type) == 0 &&
           (type[0] == 'u' || Theirs[at - 1] != 'u');
  }
  if (Ours.rfind("cmp", 0) == 0 && Theirs.rfind("cmp", 0) == 0 && Ours.size() >= 5 &&
      Theirs.size() > 5 && Theirs.substr(Theirs.size() - 2) == Ours.substr(Ours.size() - 2))
    return true;
  if (Ours == "pclmulqdq" && Theirs.rfind("pclmul", 0) == 0) return true;
  return false;
}

std::string FirstWordAfterPrefixes(const std::string& Text, const std::set<std::string>& Prefixes) {
  std::size_t i = 0;
  while (true) {
    while (i < Text.size() && Text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < Text.size() && Text[j] != ' ') ++j;
    const std::string w = Text.substr(i, j - i);
    if (w.empty() || (!Prefixes.count(w) && w.rfind("rex", 0) != 0 && w[0] != '{')) return w;
    i = j;
  }
}

// objdump's lines of a file, by offset.
std::map<int, TObjdumpLine> RunObjdump(const std::string& File, int Mode) {
  const char* machine = Mode == 16 ? "i8086" : Mode == 32 ? "i386" : "i386:x86-64";
  const os::QuietResult r = os::RunQuiet(
      {"objdump", "-D", "-b", "binary", "-M", "intel", "-m", machine, "--insn-width=16", "-w", File}, 300000,
      std::size_t(1) << 30);
  std::map<int, TObjdumpLine> lines;
  std::size_t from = 0;
  while (from < r.Output.size()) {
    std::size_t to = r.Output.find('\n', from);
    if (to == std::string::npos) to = r.Output.size();
    const std::string line = r.Output.substr(from, to - from);
    from = to + 1;
    const std::size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    const std::size_t tab = line.find('\t', colon + 2);
    if (tab == std::string::npos) continue;
    TObjdumpLine l;
    const int offset = static_cast<int>(std::strtol(line.c_str(), nullptr, 16));
    const std::string hex = line.substr(colon + 2, tab - colon - 2);
    for (char c : hex)
      if (c != ' ') ++l.Length;
    l.Length /= 2;
    l.Text = line.substr(tab + 1);
    l.Bad = l.Text.find("(bad)") != std::string::npos;
    lines[offset] = l;
  }
  return lines;
}

struct TReport {
  int Slots = 0, Agreed = 0, Gaps = 0;
  std::vector<std::string> Faults;
  std::map<std::string, int> GapNames;
  std::vector<std::string> GapSamples;
};

std::string Hex(const uint8_t* B, int N) {
  std::string s;
  char buf[4];
  for (int i = 0; i < N; ++i) {
    std::snprintf(buf, sizeof buf, "%02X ", B[i]);
    s += buf;
  }
  return s;
}

TReport Compare(const std::vector<std::vector<uint8_t>>& Slots, int Mode) {
  std::vector<uint8_t> data(Slots.size() * kSlot, 0x90);
  for (std::size_t i = 0; i < Slots.size(); ++i)
    std::copy(Slots[i].begin(), Slots[i].end(), data.begin() + static_cast<std::ptrdiff_t>(i * kSlot));
  const std::string file = test::MakeTempDir("slots") + "/slots.bin";
  test::WriteHostFile(file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  std::map<int, TObjdumpLine> theirs = RunObjdump(file, Mode);
  std::remove(file.c_str());
  const std::set<std::string> prefixes = {"lock", "rep", "repz", "repnz", "repe", "repne", "bnd", "notrack",
                                          "data16", "data32", "addr16", "addr32", "cs", "ds", "es", "fs", "gs",
                                          "ss", "xacquire", "xrelease"};
  TReport rep;
  const TDisasmOptions saved = DisasmOptions;
  for (std::size_t i = 0; i < Slots.size(); ++i) {
    const int at = static_cast<int>(i * kSlot);
    ++rep.Slots;
    auto t = theirs.find(at);
    if (t == theirs.end()) {
      rep.Faults.push_back("objdump has no line at slot " + std::to_string(i));
      continue;
    }
    const uint8_t* b = data.data() + at;
    DisasmOptions.OperandColumn = 8;
    const uint32_t len = DisassembleOne(static_cast<uint32_t>(at), 15, static_cast<uint8_t>(Mode), b, 0, 0);
    const std::string text = DisasmLine.str().substr(kDisasmTextColumn);
    const bool data1 = DisasmDataBytes != 0;
    const std::string ours = FirstWordAfterPrefixes(text, {"lock", "rep", "repne", "bnd"});
    if (data1 && !t->second.Bad && FirstWordAfterPrefixes(t->second.Text, prefixes).empty()) {
      ++rep.Agreed;
      continue;
    }
    if (data1) {
      if (!t->second.Bad) {
        ++rep.Gaps;
        ++rep.GapNames[FirstWordAfterPrefixes(t->second.Text, prefixes)];
        if (rep.GapSamples.size() < 12 && t->second.Text.rfind("rep", 0) != 0 && t->second.Text.rfind("lock", 0) != 0) rep.GapSamples.push_back(Hex(b, t->second.Length) + t->second.Text);
      } else {
        ++rep.Agreed;
      }
      continue;
    }
    // objdump folds fwait into the x87 instruction after it (fstsw for
    // 9B DF E0) and shows it alone as a prefix before others.
    if (ours == "fwait") {
      ++rep.Agreed;
      continue;
    }
    // objdump shows a prefix alone when what follows is no instruction.
    if (FirstWordAfterPrefixes(t->second.Text, prefixes).empty()) t->second.Bad = true;
    const std::string where = std::to_string(Mode) + "-bit " + Hex(b, static_cast<int>(len)) + ": ours \"" + text +
                              "\", objdump \"" + t->second.Text + "\"";
    if (t->second.Bad) {
      if (!kNotInObjdump.count(ours)) rep.Faults.push_back(where + " (objdump: invalid)");
      continue;
    }
    if (static_cast<int>(len) != t->second.Length) {
      rep.Faults.push_back(where + " (length)");
      continue;
    }
    if (!SameMnemonic(ours, FirstWordAfterPrefixes(t->second.Text, prefixes))) {
      rep.Faults.push_back(where + " (mnemonic)");
      continue;
    }
    if (DisasmBranch.Relative) {
      // objdump does not wrap 16-bit targets: the low 16 bits then agree.
      const std::size_t hex = t->second.Text.rfind("0x");
      const uint64_t theirTarget = hex == std::string::npos ? ~0ull : std::strtoull(t->second.Text.c_str() + hex, nullptr, 16);
      const uint64_t ours16 = DisasmBranch.Target;
      const bool same = theirTarget == ours16 || ((Mode == 16 || ours16 <= 0xFFFF) && ((theirTarget ^ ours16) & 0xFFFF) == 0);
      if (!same) {
        rep.Faults.push_back(where + " (target)");
        continue;
      }
    }
    ++rep.Agreed;
  }
  DisasmOptions = saved;
  return rep;
}

void Expect(const TReport& R, const char* What) {
  std::string gaps;
  int shown = 0;
  std::vector<std::pair<int, std::string>> byCount;
  for (const auto& [name, n] : R.GapNames) byCount.push_back({-n, name});
  std::sort(byCount.begin(), byCount.end());
  for (const auto& [n, name] : byCount) {
    if (shown++ == 30) break;
    gaps += name + " " + std::to_string(-n) + ", ";
  }
  std::printf("%s: %d slots, %d agree, %d shown as data that objdump decodes (%s)\n", What, R.Slots, R.Agreed,
              R.Gaps, gaps.c_str());
  for (const std::string& g : R.GapSamples) std::printf("  as data here: %s\n", g.c_str());
  for (std::size_t i = 0; i < R.Faults.size() && i < 100000; ++i) ADD_FAILURE() << R.Faults[i];
  EXPECT_EQ(R.Faults.size(), 0u) << What;
}

bool HaveObjdump() { return os::RunQuiet({"objdump", "--version"}, 10000).Code == 0; }

// Every one- and two-byte opcode with a table of ModRM, SIB and
// displacement forms, alone and behind the prefixes.
std::vector<std::vector<uint8_t>> OpcodeSlots(int Mode) {
  const std::vector<std::vector<uint8_t>> forms = {
      {0xC0},       {0xC8, 0x11}, {0x00},       {0x45, 0xF8}, {0x85, 0x78, 0xFF, 0xFF, 0xFF},
      {0x04, 0xB5, 0x00, 0x10, 0x40, 0x00}, {0x05, 0x00, 0x10, 0x40, 0x00}, {0x44, 0x24, 0x08},
      {0x0C, 0x8B}, {0x3F},       {0xF8, 0x12}, {0xE9, 0x34, 0x12, 0x00, 0x00}};
  const std::vector<std::vector<uint8_t>> prefixes = {{}, {0x66}, {0x67}, {0xF2}, {0xF3}, {0x2E}, {0x64}, {0xF0}};
  std::vector<std::vector<uint8_t>> slots;
  const std::vector<std::vector<uint8_t>> rex = Mode == 64 ? std::vector<std::vector<uint8_t>>{{}, {0x48}, {0x41}, {0x4C}}
                                                           : std::vector<std::vector<uint8_t>>{{}};
  for (int two = 0; two < 2; ++two) {
    for (int op = 0; op < 256; ++op) {
      for (const auto& p : prefixes) {
        for (const auto& r : rex) {
          for (const auto& form : forms) {
            std::vector<uint8_t> s = p;
            s.insert(s.end(), r.begin(), r.end());
            if (two) s.push_back(0x0F);
            s.push_back(static_cast<uint8_t>(op));
            s.insert(s.end(), form.begin(), form.end());
            s.push_back(0x12);  // an immediate's bytes, where one follows
            s.push_back(0x34);
            s.push_back(0x56);
            s.push_back(0x78);
            if (s.size() > 15) s.resize(15);
            slots.push_back(s);
          }
        }
      }
    }
  }
  return slots;
}

// Every row of the VEX, XOP and EVEX maps: its implied prefix, the W and
// length values it takes, a register form and two memory forms (the
// selection's reg field), with and without vvvv, and in 64-bit code with
// the extension bits; the EVEX forms besides with a mask, zeroing, a
// broadcast or a rounding mode where the row has them.
std::vector<std::vector<uint8_t>> VexSlots(int Mode) {
  using namespace x86;
  std::vector<std::vector<uint8_t>> slots;
  for (int m = kMapVex1; m <= kMapEvex6; ++m) {
    const auto map = static_cast<TMap>(m);
    const bool xop = map >= kMapXop8 && map <= kMapXopA;
    const int mmmmm = map >= kMapEvex5 ? 5 + (m - kMapEvex5) : xop ? 8 + (m - kMapXop8) : 1 + (m - kMapVex1);
    for (int op = 0; op < 256; ++op) {
      for (const TOpRow& row : OpRows(map, static_cast<uint8_t>(op))) {
        const uint64_t f = row.Flags;
        const int pp = row.Prefix == kPfx66 ? 1 : row.Prefix == kPfxF3 ? 2 : row.Prefix == kPfxF2 ? 3 : 0;
        const int reg = row.Select.Reg >= 0 ? row.Select.Reg : 2;
        std::vector<std::vector<uint8_t>> forms;
        if (row.Select.Exact >= 0) {
          forms.push_back({static_cast<uint8_t>(row.Select.Exact)});
        } else {
          if (row.Select.Mod != 0) forms.push_back({static_cast<uint8_t>(0xC1 | reg << 3)});
          if (row.Select.Mod != 3) {
            forms.push_back({static_cast<uint8_t>(0x00 | reg << 3)});
            forms.push_back({static_cast<uint8_t>(0x44 | reg << 3), 0x24, 0x10});
          }
        }
        auto add = [&](std::vector<uint8_t> Prefix, const std::vector<uint8_t>& Form) {
          Prefix.push_back(static_cast<uint8_t>(op));
          Prefix.insert(Prefix.end(), Form.begin(), Form.end());
          for (uint8_t b : {0x12, 0x34, 0x56, 0x78}) Prefix.push_back(b);
          if (Prefix.size() > 15) Prefix.resize(15);
          slots.push_back(Prefix);
        };
        const bool vex = !(f & kEvexOnly);
        const bool evex = (f & (kEvex | kEvexOnly)) && !xop;
        const bool ownW = f & (kEvexW0 | kEvexW1);
        for (int w = 0; w < 2; ++w) {
          const bool vexW = !((f & kW0) && w) && !((f & kW1) && !w);
          if (!vexW && !ownW) continue;
          for (int l = 0; l < 3; ++l) {
            for (const auto& form : forms) {
              for (int vvvv : {15, 12}) {
                for (int ext = 0; ext < (Mode == 64 ? 2 : 1); ++ext) {
                  const uint8_t rxb = ext ? 0x40 : 0xE0;
                  if (vex && vexW && l < 2 && !((f & kVexL0) && l) && !((f & kVexL1) && !l)) {
                    const auto b2 = static_cast<uint8_t>(w << 7 | vvvv << 3 | l << 2 | pp);
                    add({static_cast<uint8_t>(xop ? 0x8F : 0xC4), static_cast<uint8_t>(rxb | mmmmm), b2}, form);
                    if (m == kMapVex1 && !w) add({0xC5, static_cast<uint8_t>((ext ? 0 : 0x80) | (b2 & 0x7F))}, form);
                  }
                  if (!evex || ((f & kEvexW0) && w) || ((f & kEvexW1) && !w) || ((f & kVexL0) && l) ||
                      ((f & kL512) && l != 2))
                    continue;
                  const auto p0 = static_cast<uint8_t>((ext ? 0x50 : 0xF0) | mmmmm);
                  const auto p1 = static_cast<uint8_t>(w << 7 | vvvv << 3 | 0x04 | pp);
                  const bool regForm = form[0] >= 0xC0;
                  std::vector<uint8_t> p2s = {static_cast<uint8_t>(l << 5 | 0x08), static_cast<uint8_t>(l << 5 | 0x0B),
                                              static_cast<uint8_t>(0x80 | l << 5 | 0x09)};
                  if (regForm && (f & (kRound | kSae))) p2s.push_back(static_cast<uint8_t>(0x10 | l << 5 | 0x08));
                  if (!regForm && (f & kBcst)) p2s.push_back(static_cast<uint8_t>(0x10 | l << 5 | 0x09));
                  for (uint8_t p2 : p2s) add({0x62, p0, p1, p2}, form);
                }
              }
            }
          }
        }
      }
    }
  }
  return slots;
}

std::vector<std::vector<uint8_t>> RandomSlots(int Count, uint32_t Seed) {
  std::mt19937 rng(Seed);
  std::vector<std::vector<uint8_t>> slots(static_cast<std::size_t>(Count));
  for (auto& s : slots) {
    s.resize(15);
    for (uint8_t& b : s) b = static_cast<uint8_t>(rng());
  }
  return slots;
}

#ifdef __SANITIZE_ADDRESS__
constexpr int kRandomSlots = 20000;  // the sanitizers' build runs a share
#else
constexpr int kRandomSlots = 200000;
#endif

TEST(DisasmReference, OpcodesAndPrefixesAgreeWithObjdump) {
  if (!HaveObjdump()) GTEST_SKIP() << "objdump is not installed";
  for (int mode : {16, 32, 64}) Expect(Compare(OpcodeSlots(mode), mode), ("opcodes, " + std::to_string(mode)).c_str());
}

TEST(DisasmReference, VexXopAndEvexFormsAgreeWithObjdump) {
  if (!HaveObjdump()) GTEST_SKIP() << "objdump is not installed";
  for (int mode : {16, 32, 64}) Expect(Compare(VexSlots(mode), mode), ("VEX, XOP, EVEX, " + std::to_string(mode)).c_str());
}

TEST(DisasmReference, RandomBytesAgreeWithObjdump) {
  if (!HaveObjdump()) GTEST_SKIP() << "objdump is not installed";
  const int share = kRandomSlots / 3;
  for (int mode : {16, 32, 64})
    Expect(Compare(RandomSlots(share, 0x5EED0000u + static_cast<uint32_t>(mode)), mode),
           ("random, " + std::to_string(mode)).c_str());
}

}  // namespace
}  // namespace qor

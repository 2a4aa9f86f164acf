// The disassembler's line: layout, the text conventions, the options, the
// data form and the relative-branch result.
#include <gtest/gtest.h>

#include <vector>

#include "x86/disasm.h"

namespace qor {
namespace {

// Runs byte sequences through the disassembler and compares the returned length and the text of
// the line with expected values, per processor mode. The decoder hands back only the length; the
// line, the branch result and the cursor are globals that the tests read straight after a call,
// before the next one overwrites them. Table-driven tests feed rows through the fixture's checker,
// which sets the display globals for each row, while the others call the decoder directly. Options
// also outlive a call, so the fixture saves and restores them around each test.
struct TCase {
  std::vector<uint8_t> Bytes;
  // Compared with the whole rest of the line, so trailing blanks or extra operands fail the case
  // too.
  const char* Text;  // from column 43
  uint32_t Length;
  uint32_t Address = 0x00401000;
  // Copied to DisasmSignedSetting: displacement byte F8 on ebp reads [ebp-0x08] when true and
  // [ebp+0xF8] when false.
  bool Signed = true;
  // Rip 1 prints a rip-relative operand as its absolute address. Sets picks alternative names by
  // bit: 0F 05 is syscall with 0 and loadall286 with 2.
  uint8_t Rip = 0, Sets = 0;
  // 15 is the longest an x86 instruction may be; the checker lowers it to the number of bytes the
  // row holds.
  uint32_t Count = 15;
};

// The options are process-wide, so without this fixture a test that changes the operand column or
// the name sets would alter the text expected by tests run after it.
class Disasm : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = DisasmOptions, savedSetting_ = DisasmSignedSetting; }
  // Runs after a failed assertion as well, so a failing test does not pass its options on.
  void TearDown() override { DisasmOptions = saved_, DisasmSignedSetting = savedSetting_; }
  // Uses non-fatal expectations, so one wrong row does not hide the rows after it; the length
  // check prints the expected text to identify the row.
  void Check(uint8_t Mode, const std::vector<TCase>& Cases) {
    for (const TCase& c : Cases) {
      // Set for each row because the column is a global that no argument of the call carries. With
      // 8, "push" is padded by four blanks.
      DisasmOptions.OperandColumn = 8;
      DisasmSignedSetting = c.Signed;
      std::vector<uint8_t> bytes = c.Bytes;
      // Keeps the count within the vector. A truncated row relies on this: 8B 04 B5 passes 3, the
      // four displacement bytes are absent, and the result is the one-byte data form.
      const uint32_t count = std::min<uint32_t>(c.Count, static_cast<uint32_t>(bytes.size()));
      EXPECT_EQ(DisassembleOne(c.Address, count, Mode, bytes.data(), c.Rip, c.Sets), c.Length) << c.Text;
      EXPECT_EQ(DisasmLine.view().substr(kDisasmTextColumn), c.Text);
    }
  }
  TDisasmOptions saved_;
  bool savedSetting_ = true;
};

TEST_F(Disasm, LineLayout) {
  const uint8_t push[] = {0x55};
  ASSERT_EQ(DisassembleOne(0x00401000, 1, 32, push, 0, 0), 1u);
  // The address, colon, blank and one hex byte take 12 characters; 31 blanks bring the text to
  // column 43.
  EXPECT_EQ(DisasmLine.view(), "00401000: 55" + std::string(31, ' ') + "push    ebp");
  EXPECT_FALSE(DisasmBranch.Relative);
  EXPECT_EQ(DisasmCursor.Address, 0x00401001u);
  // The cursor points into the caller's own buffer, just past the decoded bytes, so it is valid
  // only as long as that buffer.
  EXPECT_EQ(DisasmCursor.Bytes, push + 1);
  // With no bytes to read the length is 0, unlike undecodable bytes, which give a db line of
  // length 1.
  EXPECT_EQ(DisassembleOne(0x00401000, 0, 32, push, 0, 0), 0u);
}

// Bytes that form no instruction consume one byte. F0 01 08 is a locked add to memory, but F0 01
// C8 has a register destination (mod 3), which lock does not allow, so F0 alone becomes data.
TEST_F(Disasm, Mode32) {
  Check(32, {
                {{0x8B, 0x45, 0xF8}, "mov     eax,[ebp-0x08]", 3},
                {{0x8B, 0x45, 0xF8}, "mov     eax,[ebp+0xF8]", 3, 0x00401000, false},
                {{0x8B, 0x85, 0x78, 0xFF, 0xFF, 0xFF}, "mov     eax,[ebp-0x88]", 6},
                {{0x8B, 0x85, 0x78, 0xFF, 0xFF, 0xFF}, "mov     eax,[ebp+0xFFFFFF78]", 6, 0x00401000, false},
                {{0xFF, 0x15, 0x00, 0x10, 0x40, 0x00}, "call    near dword [0x401000]", 6},
                {{0x8B, 0x04, 0xB5}, "db      0x8B", 1},
                {{0x8B, 0x04, 0xB5, 0x00, 0x10, 0x40, 0x00}, "mov     eax,[esi*4+0x401000]", 7},
                {{0x66, 0x0F, 0x3A, 0xDF, 0xC1, 0x01}, "aeskeygenassist xmm0,xmm1,0x01", 6},
                {{0x0F, 0x37}, "getsec", 2},
                {{0x0F, 0x37, 0xC0}, "wrshr   eax", 3, 0x00401000, true, 0, 1},
                {{0x0F, 0x05}, "syscall", 2},
                {{0x0F, 0x05}, "loadall286", 2, 0x00401000, true, 0, 2},
                {{0x0F, 0x07}, "loadall", 2, 0x00401000, true, 0, 2},
                {{0xF1}, "smi", 1, 0x00401000, true, 0, 2},
                {{0x0F, 0x3A}, "rdm", 2, 0x00401000, true, 0, 2},
                {{0x83, 0xC0, 0xF8}, "add     eax,byte -0x08", 3},
                {{0x83, 0x00, 0x08}, "add     dword [eax],byte 0x08", 3},
                {{0x6B, 0xC0, 0xF8}, "imul    eax,eax,byte -0x08", 3},
                {{0x69, 0xC0, 0xE8, 0x03, 0x00, 0x00}, "imul    eax,eax,dword 0x03E8", 6},
                {{0x68, 0x78, 0x56, 0x34, 0x12}, "push    dword 0x12345678", 5},
                {{0x6A, 0xF8}, "push    dword -0x08", 2},
                {{0x66, 0x68, 0x34, 0x12}, "push    word 0x1234", 4},
                {{0xC7, 0x00, 0x01, 0x00, 0x00, 0x00}, "mov     dword [eax],0x01", 6},
                {{0x0F, 0xBE, 0x45, 0x08}, "movsx   eax,byte [ebp+0x08]", 4},
                {{0xDD, 0x04, 0x24}, "fld     qword [esp]", 3},
                {{0xD8, 0xC1}, "fadd    st0,st1", 2},
                {{0x64, 0xA1, 0x30, 0x00, 0x00, 0x00}, "mov     eax,fs:[0x30]", 6},
                {{0x0F, 0x1F, 0x00}, "hint_nop56 dword [eax]", 3},
                {{0x0F, 0x18, 0xE0}, "hint_nop4 eax", 3},
                {{0xFF, 0xE0}, "jmp     near eax", 2},
                {{0xFF, 0x28}, "jmp     far fword [eax]", 2},
                {{0xF3, 0xA4}, "rep     movsb", 2},
                {{0xA5}, "movsd", 1},
                {{0xF3, 0x0F, 0xA7, 0xC8}, "rep     xcryptecb", 4},
                {{0xF0, 0x01, 0x08}, "lock    add [eax],ecx", 3},
                {{0xF0, 0x01, 0xC8}, "db      0xF0", 1},
                {{0xC8, 0x10, 0x00, 0x01}, "enter   0x0010,0x01", 4},
                {{0xC2, 0x08, 0x00}, "ret     0x0008", 3},
                {{0x8D, 0x44, 0x20, 0x00}, "lea     eax,[eax+0x00]", 4},
                {{0x9A, 0x00, 0x10, 0x40, 0x00, 0x08, 0x00}, "call    fword 0x08:0x401000", 7},
                {{0x0F, 0x0B}, "ud2", 2},
                {{0xD6}, "db      0xD6", 1},
            });
}

// The lea rows share one sum: displacement F9 FF FF FF is -7 and counts from the end of the 7-byte
// instruction, so 0x00401000 + 7 - 7 gives 0x00401000. The last row shows that a bare 40 prefix
// matters: register number 6 is then sil instead of dh.
TEST_F(Disasm, Mode64) {
  Check(64, {
                {{0x48, 0x8D, 0x0D, 0xF9, 0xFF, 0xFF, 0xFF}, "lea     rcx,[rip-0x07]", 7},
                {{0x48, 0x8D, 0x0D, 0xF9, 0xFF, 0xFF, 0xFF}, "lea     rcx,[rip+0xFFFFFFF9]", 7, 0x00401000, false},
                {{0x48, 0x8D, 0x0D, 0xF9, 0xFF, 0xFF, 0xFF}, "lea     rcx,[0x00401000]", 7, 0x00401000, false, 1},
                {{0x48, 0x8D, 0x0D, 0xF9, 0xFF, 0xFF, 0xFF}, "lea     rcx,[0x00401000]", 7, 0x00401000, true, 1},
                {{0x6A, 0x08}, "push    qword 0x08", 2},
                {{0x41, 0x50}, "push    r8", 2},
                {{0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8}, "mov     rax,0x0807060504030201", 10},
                {{0x06}, "db      0x06", 1},
                {{0xFF, 0x25, 0x00, 0x00, 0x00, 0x00}, "jmp     near qword [rip+0x00]", 6},
                {{0x44, 0x88, 0xC0}, "mov     al,r8b", 3},
                {{0x40, 0x88, 0xF0}, "mov     al,sil", 3},
            });
}

// Many rows come in pairs that differ in one field, to pin down a register rule. In the gathers
// vvvv is stored inverted: 71 names xmm1 as the mask and decodes, while 69 names xmm2, already the
// index, and becomes data. The tdpbssd pair and the vfcmulcph pair likewise reject a repeated
// register.
TEST_F(Disasm, VexXopAndEvexForms) {
  // The scaled displacement byte 01 means 0x40 for a full 64-byte operand but 0x02 for a broadcast
  // 2-byte element. An EVEX gather without a mask register, and zeroing without one (C8 in the
  // fourth byte), both end as data.
  Check(64, {
                {{0xC5, 0xFA, 0x6F, 0x00}, "vmovdqu xmm0,xword [rax]", 4},
                {{0xC5, 0xFE, 0x6F, 0x00}, "vmovdqu ymm0,yword [rax]", 4},
                {{0xC4, 0xE2, 0xF1, 0x98, 0xC2}, "vfmadd132pd xmm0,xmm1,xmm2", 5},
                {{0xC4, 0xE2, 0x70, 0xF2, 0xC2}, "andn    eax,ecx,edx", 5},
                {{0xC4, 0xE2, 0xF0, 0xF2, 0x00}, "andn    rax,rcx,[rax]", 5},
                {{0x8F, 0xE9, 0x78, 0xC1, 0xC1}, "vphaddbw xmm0,xmm1", 5},
                {{0x8F, 0xE8, 0x70, 0xA2, 0xC2, 0x30}, "vpcmov  xmm0,xmm1,xmm2,xmm3", 6},
                {{0x62, 0xF1, 0x74, 0xC9, 0x58, 0xC2}, "vaddps  zmm0{k1}{z},zmm1,zmm2", 6},
                {{0x62, 0xF1, 0x74, 0x58, 0x58, 0x00}, "vaddps  zmm0,zmm1,dword [rax]{1to16}", 6},
                {{0x62, 0xF1, 0x74, 0x78, 0x58, 0xC2}, "vaddps  zmm0,zmm1,zmm2,{rz-sae}", 6},
                // An 8-bit displacement counts in units of the operand.
                {{0x62, 0xF1, 0x74, 0x48, 0x58, 0x40, 0x01}, "vaddps  zmm0,zmm1,zword [rax+0x40]", 7},
                {{0x62, 0x61, 0x74, 0x48, 0x58, 0xC2}, "vaddps  zmm24,zmm1,zmm2", 6},
                {{0x62, 0xF5, 0x74, 0x58, 0x58, 0x40, 0x01}, "vaddph  zmm0,zmm1,word [rax+0x02]{1to32}", 7},
                {{0x62, 0xF6, 0x77, 0x48, 0xD6, 0xC2}, "vfcmulcph zmm0,zmm1,zmm2", 6},
                {{0x62, 0xF6, 0x77, 0x48, 0xD6, 0xC0}, "db      0x62", 1},
                {{0xC5, 0xFB, 0x12, 0x00}, "vmovddup xmm0,qword [rax]", 4},
                // Vector indexes: the three registers of a gather differ.
                {{0xC4, 0xE2, 0x71, 0x90, 0x04, 0x90}, "vpgatherdd xmm0,dword [rax+xmm2*4],xmm1", 6},
                {{0xC4, 0xE2, 0x69, 0x90, 0x04, 0x90}, "db      0xC4", 1},
                {{0x62, 0xF2, 0x7D, 0x49, 0x90, 0x04, 0x90}, "vpgatherdd zmm0{k1},dword [rax+zmm2*4]", 7},
                {{0x62, 0xF2, 0x7D, 0x48, 0x90, 0x04, 0x90}, "db      0x62", 1},
                {{0xC4, 0xE2, 0x78, 0x49, 0xC0}, "tilerelease", 5},
                {{0xC4, 0xE2, 0x6B, 0x5E, 0xC1}, "tdpbssd tmm0,tmm1,tmm2", 5},
                {{0xC4, 0xE2, 0x73, 0x5E, 0xC1}, "db      0xC4", 1},
                {{0xC4, 0xE2, 0x7B, 0x4B, 0x0C, 0x08}, "tileloadd tmm1,[rax+rcx]", 6},
                // vvvv must be unused, pp must fit, and no legacy prefix may come first.
                {{0xC5, 0xF0, 0x77}, "db      0xC5", 1},
                {{0xC5, 0xF9, 0x77}, "db      0xC5", 1},
                {{0x66, 0xC5, 0xF8, 0x77}, "db      0x66", 1},
                {{0xC5, 0xF8, 0x77}, "vzeroupper", 3},
                {{0x62, 0xF1, 0x74, 0xC8, 0x58, 0xC2}, "db      0x62", 1},
            });
  // Outside 64-bit code C4, C5 and 62 with a memory operand are les, lds, bound.
  Check(32, {
                {{0xC5, 0xF8, 0x77}, "vzeroupper", 3},
                {{0xC5, 0x00}, "lds     eax,fword [eax]", 2},
            });
}

// The call row wraps: 0x00401000 + 3 - 3 is 0x00401000, and the 16-bit operand size keeps its low
// half, 0x1000.
TEST_F(Disasm, Mode16) {
  Check(16, {
                {{0xE8, 0xFD, 0xFF}, "call    0x00001000", 3},
                {{0x8B, 0x46, 0x06}, "mov     ax,[bp+0x06]", 3},
                {{0x26, 0x8B, 0x07}, "mov     ax,es:[bx]", 3},
                {{0x8B, 0x00}, "mov     ax,[bx+si]", 2},
                {{0x6A, 0xF8}, "push    word -0x08", 2},
            });
}

TEST_F(Disasm, RelativeBranches) {
  // A jump to itself: FE is -2, counted from the end of the 2-byte instruction.
  const uint8_t jmp[] = {0xEB, 0xFE};
  EXPECT_EQ(DisassembleOne(0x00401000, 2, 32, jmp, 0, 0), 2u);
  EXPECT_EQ(DisasmLine.view().substr(kDisasmTextColumn), "jmp     short 0x00401000");
  EXPECT_TRUE(DisasmBranch.Relative);
  EXPECT_EQ(DisasmBranch.Target, 0x00401000u);
  // An indirect call takes its target from memory. It follows a relative jump on purpose, so a
  // Relative flag left set by the earlier call would show.
  const uint8_t call[] = {0xFF, 0x15, 0x00, 0x10, 0x40, 0x00};
  DisassembleOne(0x00401000, 6, 32, call, 0, 0);
  EXPECT_FALSE(DisasmBranch.Relative);
  // The 16-bit operand size wraps the target; 64-bit code keeps it whole.
  const uint8_t call16[] = {0xE8, 0xFD, 0xFF};
  DisassembleOne(0x00401000, 3, 16, call16, 0, 0);
  EXPECT_EQ(DisasmBranch.Target, 0x1000u);
  // The displacement 0x80000000 has its sign bit set. Added to 0x00401005, it is sign-extended to
  // 64 bits in 64-bit code, while 32-bit code keeps the low 32 bits of the sum.
  const uint8_t back[] = {0xE8, 0x00, 0x00, 0x00, 0x80};
  DisassembleOne(0x00401000, 5, 64, back, 0, 0);
  EXPECT_EQ(DisasmBranch.Target, 0xFFFFFFFF80401005ull);
  DisassembleOne(0x00401000, 5, 32, back, 0, 0);
  EXPECT_EQ(DisasmBranch.Target, 0x80401005ull);
}

TEST_F(Disasm, OptionsCarryOverAndTheViewerCall) {
  // The viewer's column; the engine's options stay as the last call left them.
  DisassembleOne(0, 1, 32, reinterpret_cast<const uint8_t*>("\x55"), 1, 2);
  const uint8_t lea[] = {0x48, 0x8D, 0x0D, 0xF9, 0xFF, 0xFF, 0xFF};
  // This call has no Rip or name-set argument, yet the operand is printed as an absolute address,
  // as the Rip value 1 of the call before asks. The operand column is wider than the fixture's 8.
  DisassembleForViewer(0x00401000, 7, 64, lea);
  EXPECT_EQ(DisasmLine.view().substr(kDisasmTextColumn), "lea              rcx,[0x00401000]");
  EXPECT_EQ(DisasmOptions.NameSets, 2);
  // A mnemonic as long as the column is followed by one blank.
  DisasmOptions.OperandColumn = 4;
  // "push" fills all 4 columns, so padding alone would join it to ebp.
  Disassemble(0, 1, 32, reinterpret_cast<const uint8_t*>("\x55"));
  EXPECT_EQ(DisasmLine.view().substr(kDisasmTextColumn), "push ebp");
}

// The full instruction takes 11 bytes: four of prefix and opcode, ModRM, SIB, four of displacement
// and one immediate. Cutting it at each length ends the input inside each of these parts in turn.
TEST_F(Disasm, NeverReadsPastCount) {
  // Every prefix of a long instruction given alone is the data form or a
  // shorter whole instruction, never a read past the end.
  const std::vector<uint8_t> full = {0x66, 0x0F, 0x3A, 0xDF, 0x84, 0x88, 0x44, 0x33, 0x22, 0x11, 0x01};
  for (std::size_t n = 1; n <= full.size(); ++n) {
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    // A heap copy of exactly n bytes: the sanitizers see a read past it.
    const uint32_t len = DisassembleOne(0, static_cast<uint32_t>(n), 32, part.data(), 0, 0);
    EXPECT_LE(len, n);
    // Compares two truth values: the length 11 must come back when all 11 bytes are given, and for
    // no shorter input.
    EXPECT_EQ(len == full.size(), n == full.size());
  }
}

}  // namespace
}  // namespace qor

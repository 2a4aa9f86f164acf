// The disassembler: prefixes, the opcode's row in the tables, ModRM, SIB,
// displacement and immediates, then the text by the house conventions.
#include "x86/disasm.h"

#include <cstring>

#include "x86/optable.h"

namespace qor {
namespace {

using namespace x86;

// Without a REX prefix, byte register numbers 4 to 7 mean ah, ch, dh and bh. With one, even a
// plain 0x40, they mean spl, bpl, sil and dil, which is why byte registers need two tables. Gpr
// chooses between them.
constexpr const char* kReg8[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
constexpr const char* kReg8Rex[] = {"al",  "cl",  "dl",   "bl",   "spl",  "bpl",  "sil",  "dil",
                                    "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b"};
constexpr const char* kReg16[] = {"ax",  "cx",  "dx",   "bx",   "sp",   "bp",   "si",   "di",
                                  "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"};
constexpr const char* kReg32[] = {"eax", "ecx", "edx",  "ebx",  "esp",  "ebp",  "esi",  "edi",
                                  "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
constexpr const char* kReg64[] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                  "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
// Indexed by the segment number that Decode takes from an override prefix, or by the ModRM reg
// field. For 0x2E, (0x2E >> 3) & 3 is 1, so "cs"; for 0x64 the number is 0x64 - 0x60 = 4, so "fs".
// Operand refuses reg values above 5, so the two "?" entries only fill up the eight values of the
// field.
constexpr const char* kSeg[] = {"es", "cs", "ss", "ds", "fs", "gs", "?", "?"};
// Indexed by the rm field in 16-bit addressing. Entry 6 applies only when mod is not 0, since
// ReadMemory treats mod 0 with rm 6 as a bare displacement.
constexpr const char* kMem16[] = {"bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx"};

// A null result means that the size has no keyword. Decode then prints the memory operand without
// one.
const char* SizeWord(int Bytes) {
  switch (Bytes) {
    case 1: return "byte";
    case 2: return "word";
    case 4: return "dword";
    case 6: return "fword";
    case 8: return "qword";
    case 10: return "tword";
    case 16: return "xword";
    case 32: return "yword";
    case 64: return "zword";
    default: return nullptr;
  }
}

// A small text buffer that cuts at its size.
struct TText {
  // The text is not zero-terminated, so read it through View. Setting Len to 0 discards the
  // content, which Decode and Disassemble do to rewrite a text.
  char Buf[160];
  int Len = 0;
  void Add(char C) {
    if (Len < static_cast<int>(sizeof(Buf))) Buf[Len++] = C;
  }
  void Add(const char* S) {
    while (*S) Add(*S++);
  }
  void Add(std::string_view S) {
    for (char c : S) Add(c);
  }
  // "0x" and upper-case digits, an even number of them, at least MinDigits.
  void Hex(uint64_t V, int MinDigits = 2) {
    // The digit count starts at 1 so that zero still prints. 0x123 counts 3 digits, is rounded up
    // to 4 and prints as 0x0123; 0 prints as 0x00.
    int digits = 1;
    for (uint64_t t = V >> 4; t; t >>= 4) ++digits;
    if (digits & 1) ++digits;
    if (digits < MinDigits) digits = MinDigits;
    Add("0x");
    for (int i = digits - 1; i >= 0; --i) Add("0123456789ABCDEF"[(V >> (4 * i)) & 15]);
  }
  void SignedHex(int64_t V) {
    if (V < 0) {
      Add('-');
      // The negation is done in unsigned arithmetic because negating the smallest int64_t would
      // overflow. -128 prints as -0x80.
      Hex(0 - static_cast<uint64_t>(V));
    } else {
      Hex(static_cast<uint64_t>(V));
    }
  }
  std::string_view View() const { return std::string_view(Buf, static_cast<std::size_t>(Len)); }
};

// Widths of 64 and more return early because shifting a 64-bit value by 64 is undefined.
uint64_t Mask(uint64_t V, int Bits) { return Bits >= 64 ? V : V & ((uint64_t(1) << Bits) - 1); }

// Moves the value's sign bit up to bit 63 and shifts back arithmetically: 0xFE with one byte is
// shifted by 56 both ways and gives -2. Bytes must be 1 to 8, since 0 would shift by 64.
int64_t SignExtend(uint64_t V, int Bytes) {
  const int shift = 64 - 8 * Bytes;
  return static_cast<int64_t>(V << shift) >> shift;
}

// What ReadMemory found in the SIB byte and the displacement, kept as numbers so that Decode can
// still scale the displacement and Vector can add a vector index before Memory turns it into text.
struct TMemory {
  int Base = -1, Index = -1, Scale = 1;  // registers 0-15, -1 none; 16-bit forms apart
  int Form16 = -1;                       // 16-bit addressing: the rm form, -1 none
  int64_t Disp = 0;
  int DispBytes = 0;  // 0 none, 1, 2, 4
  bool Rip = false;
  int SibIndex = -1;               // the SIB byte's index field with REX.X, also 4
  int VecIndex = -1, VecBytes = 0;  // a vector register as index: its number and size
};

// Decodes a single instruction. Decode gathers the prefixes and the opcode, Select finds the table
// row, ReadMemory takes the address bytes, and Operand writes each operand into its own buffer,
// since some can be finished only when the length is known. The fields start from their
// initializers and Decode does not reset them, so each instruction needs a new object.
class TDecoder {
 public:
  // An x86 instruction is at most 15 bytes long, so a longer run of prefixes fails as if the input
  // had ended. The bytes are not copied and must outlive the decoder.
  TDecoder(const uint8_t* Bytes, uint32_t Count, int Mode, uint64_t Address)
      : P_(Bytes), Avail_(Count < 15 ? Count : 15), Mode_(Mode), Address_(Address) {}

  // False when the bytes are no whole valid instruction.
  bool Decode(TText& Out);
  uint32_t Length() const { return Pos_; }
  bool Relative() const { return Relative_; }
  uint64_t Target() const { return Target_; }

 private:
  // This is the one place that advances Pos_, so Length is exactly the number of bytes taken. Code
  // that only peeks at P_[Pos_] has to compare Pos_ with Avail_ itself.
  bool Byte(uint8_t& B) {
    if (Pos_ >= Avail_) return false;
    B = P_[Pos_++];
    return true;
  }
  // Reads a little-endian number: the bytes 34 12 give 0x1234. When the input ends early the bytes
  // already read stay taken, so the caller has to give up the whole instruction.
  bool Value(int Bytes, uint64_t& V) {
    V = 0;
    for (int i = 0; i < Bytes; ++i) {
      uint8_t b;
      if (!Byte(b)) return false;
      V |= uint64_t(b) << (8 * i);
    }
    return true;
  }
  bool ReadMemory();
  const TOpRow* Select(TMap Map, uint8_t Op);
  bool VexRowFits(const TOpRow& R) const;
  bool Operand(std::string_view Kind, TText& T, int Index);
  void Memory(TText& T);
  const char* Gpr(int Reg, int Size) const;
  int OperandBytes(std::string_view Kind) const;
  bool IsGprOperand(std::string_view Kind) const;

  const uint8_t* P_;
  uint32_t Avail_;
  uint32_t Pos_ = 0;
  int Mode_;
  uint64_t Address_;

  bool DecodeVex(uint8_t First, TMap& Map);
  bool Vector(std::string_view K, TText& T, int Index);
  bool Tile(std::string_view K, TText& T, int Index);
  bool UsesVvvv(const TOpRow& R) const;
  int VectorBytes() const;
  int VectorMemBytes(std::string_view K) const;
  // Depends on Row_, so the result is right only after Decode has stored the selected row. A
  // kElem2 row has 2-byte elements; otherwise W chooses between 8 and 4.
  int ElementBytes() const { return Row_ && (Row_->Flags & kElem2) ? 2 : (Rex_ & 8) ? 8 : 4; }

  bool P66_ = false, P67_ = false, Lock_ = false;
  // VEX, XOP and EVEX: the prefix the encoding implies, vvvv, the vector
  // length field (EVEX: L'L), and EVEX's mask, zeroing, broadcast or
  // rounding bit and the high bits of the registers.
  bool Vex_ = false, Evex_ = false;
  TPrefix VexPrefix_ = kPfxNone;
  int Vvvv_ = 0, VexL_ = 0, Mask_ = 0;
  bool Zeroing_ = false, EvexB_ = false, HighR_ = false, HighV_ = false;
  int Broadcast_ = 0;  // the element count of a broadcast memory operand
  int Rep_ = 0;   // 0xF2 or 0xF3, the last of them
  int Seg_ = -1;  // a segment override
  uint8_t Rex_ = 0;
  int OpSize_ = 4, AddrSize_ = 4;  // bytes
  // Set by Select when the prefix took part in choosing the row. Such a prefix belongs to the
  // opcode, so Decode neither lets it change the operand size nor prints it as a repeat word.
  bool Used66_ = false, UsedRep_ = false;
  uint8_t ModRM_ = 0;
  int Mod_ = 0, Reg_ = 0, Rm_ = 0;
  TMemory Mem_;
  const TOpRow* Row_ = nullptr;
  TMap Map_ = kMapOne;
  uint8_t Opcode_ = 0;
  // Operands that need the length: a relative target, a RIP-relative address.
  int RelIndex_ = -1, RipIndex_ = -1;
  int64_t RelDisp_ = 0;
  bool Relative_ = false;
  uint64_t Target_ = 0;
  // The memory operand's size keyword: the operand index and its size.
  int MemIndex_ = -1, MemSize_ = 0;
  // Each operand has its own buffer so that Decode can fill in a branch target or replace a
  // RIP-relative address after the last immediate has been read.
  TText Ops_[5];
  int OpCount_ = 0;
};

const char* TDecoder::Gpr(int Reg, int Size) const {
  switch (Size) {
    // Any nonzero Rex_ switches to the new byte names: register 4 is "ah" when Rex_ is 0 and "spl"
    // when it is 0x40. DecodeVex also leaves Rex_ nonzero, so VEX forms use the new names.
    case 1: return Rex_ ? kReg8Rex[Reg] : (Reg < 8 ? kReg8[Reg] : kReg8Rex[Reg]);
    case 2: return kReg16[Reg];
    case 8: return kReg64[Reg];
    default: return kReg32[Reg];
  }
}

// Reads the SIB byte and then the displacement, in their encoded order. Pos_ must be just past
// ModRM, Mod_ must not be 3, and AddrSize_, Rm_ and Rex_ must be set. False means that the bytes
// ran out.
bool TDecoder::ReadMemory() {
  Mem_ = TMemory();
  uint64_t v = 0;
  if (AddrSize_ == 2) {
    // In 16-bit addressing mod 0 with rm 6 is a plain 16-bit address, not [bp]. Form16 stays -1,
    // so Memory prints the displacement alone.
    if (Mod_ == 0 && Rm_ == 6) {
      if (!Value(2, v)) return false;
      Mem_.Disp = static_cast<int64_t>(v);
      Mem_.DispBytes = 2;
      return true;
    }
    Mem_.Form16 = Rm_;
  } else {
    const bool rexB = Rex_ & 1, rexX = Rex_ & 2;
    int base = Rm_;
    if (Rm_ == 4) {
      uint8_t sib;
      if (!Byte(sib)) return false;
      // An index of 4 means no index register, but it is tested after REX.X is added, so 12 still
      // selects r12. SibIndex keeps the 4 as well, because as a vector index it is a real
      // register. For the SIB byte 0x88 the scale is 1 << 2 = 4, the index 1 and the base 0:
      // [eax+ecx*4] with 32-bit addresses.
      const int index = ((sib >> 3) & 7) | (rexX ? 8 : 0);
      Mem_.SibIndex = index;
      base = sib & 7;
      Mem_.Scale = 1 << (sib >> 6);
      if (index != 4) Mem_.Index = index;
      // Base 5 with mod 0 means no base register and a 32-bit displacement. The test uses the
      // field without REX.B, so it covers r13 too. It returns here because the displacement is
      // already taken and must not be read again below.
      if (base == 5 && Mod_ == 0) {
        if (!Value(4, v)) return false;
        Mem_.Disp = static_cast<int64_t>(v);
        Mem_.DispBytes = 4;
        return true;
      }
      Mem_.Base = base | (rexB ? 8 : 0);
    } else if (Rm_ == 5 && Mod_ == 0) {
      if (!Value(4, v)) return false;
      // In 64-bit mode this form is relative to the next instruction, so the displacement needs
      // its sign for the sum in Decode. In the other modes it is an absolute address and is stored
      // unsigned.
      Mem_.Disp = SignExtend(v, 4);
      Mem_.DispBytes = 4;
      Mem_.Rip = Mode_ == 64;
      if (!Mem_.Rip) Mem_.Disp = static_cast<int64_t>(v);
      return true;
    } else {
      Mem_.Base = base | (rexB ? 8 : 0);
    }
  }
  // mod 1 carries one displacement byte and mod 2 a full one, which is 2 bytes in 16-bit
  // addressing and 4 otherwise. The special mod 0 forms have already returned above.
  const int bytes = Mod_ == 1 ? 1 : Mod_ == 2 ? (AddrSize_ == 2 ? 2 : 4) : 0;
  if (bytes) {
    if (!Value(bytes, v)) return false;
    Mem_.Disp = SignExtend(v, bytes);
    Mem_.DispBytes = bytes;
  }
  return true;
}

// Prints Mem_ as "[base+index*scale+displacement]" after any segment override. Mem_ must be
// complete by now: Vector stores its index register before the call, and Decode scales an EVEX
// displacement before it reads the operands.
void TDecoder::Memory(TText& T) {
  if (Seg_ >= 0) {
    T.Add(kSeg[Seg_]);
    T.Add(':');
  }
  T.Add('[');
  const TMemory& m = Mem_;
  bool any = false;
  if (m.Rip) {
    T.Add("rip");
    any = true;
  } else if (m.Form16 >= 0) {
    T.Add(kMem16[m.Form16]);
    any = true;
  } else {
    const int regSize = AddrSize_ == 8 ? 8 : 4;
    if (m.Base >= 0) {
      T.Add(Gpr(m.Base, regSize));
      any = true;
    }
    if (m.VecIndex >= 0) {
      if (any) T.Add('+');
      T.Add(m.VecBytes == 64 ? "zmm" : m.VecBytes == 32 ? "ymm" : "xmm");
      if (m.VecIndex >= 10) T.Add(static_cast<char>('0' + m.VecIndex / 10));
      T.Add(static_cast<char>('0' + m.VecIndex % 10));
      if (m.Scale > 1) {
        T.Add('*');
        T.Add(static_cast<char>('0' + m.Scale));
      }
      any = true;
    } else if (m.Index >= 0) {
      if (any) T.Add('+');
      T.Add(Gpr(m.Index, regSize));
      if (m.Scale > 1) {
        T.Add('*');
        T.Add(static_cast<char>('0' + m.Scale));
      }
      any = true;
    }
  }
  if (!any) {
    // With no register in the address the displacement is the address itself, so it is printed
    // unsigned and cut to its encoded width.
    T.Hex(Mask(static_cast<uint64_t>(m.Disp), m.DispBytes * 8));
  } else if (m.DispBytes) {
    // With SignedDisplacements a one-byte displacement of -8 prints as -0x08. Without it the same
    // byte prints as +0xF8, the raw value at its encoded width.
    if (DisasmOptions.SignedDisplacements && m.Disp < 0) {
      T.Add('-');
      T.Hex(0 - static_cast<uint64_t>(m.Disp));
    } else {
      T.Add('+');
      T.Hex(Mask(static_cast<uint64_t>(m.Disp), m.DispBytes * 8));
    }
  }
  T.Add(']');
}

// The size in bytes of an operand kind (0: none or not fixed).
int TDecoder::OperandBytes(std::string_view K) const {
  if (K.size() < 2) return K == "M" ? 0 : 0;
  const char s = K[1];
  const bool wide = Rex_ & 8;
  switch (s) {
    case 'b': return 1;
    case 'w': return 2;
    // The two slashed kinds give the size of their memory form, 1 or 2 bytes. Their register form
    // is 4 bytes wide, which Operand sets itself.
    case 'd': return K == "Rd/b" ? 1 : K == "Rd/w" ? 2 : 4;
    case 'q': return 8;
    case 't': return 10;
    case 'x': return 16;
    case 'v': return K == "Mv2" ? 2 * OpSize_ : OpSize_;
    case 'y': return wide && Mode_ == 64 ? 8 : 4;
    case 'z': return OpSize_ == 2 ? 2 : 4;
    // A far pointer in memory is an offset followed by a 2-byte selector, which gives 4, 6 or 10
    // bytes for operand sizes of 2, 4 and 8.
    case 'p': return OpSize_ == 2 ? 4 : OpSize_ == 8 ? 10 : 6;
    case 'a': return AddrSize_;
    default: return 0;
  }
}

// Tells Decode whether an operand shows up as a general register, whose name already reveals the
// size of the memory operand. The E and R kinds count only in register form. A fixed operand
// counts unless it is the constant 1 or an st, xmm or segment register.
bool TDecoder::IsGprOperand(std::string_view K) const {
  if (K.empty()) return false;
  if (K[0] == 'G' || K[0] == 'Z' || K == "rAX" || K == "eAX" || K == "Hy") return true;
  if (K[0] == 'E' || K[0] == 'R') return Mod_ == 3;
  if (K[0] == '=') {
    const std::string_view r = K.substr(1);
    return r != "1" && r.substr(0, 2) != "st" && r.substr(0, 3) != "xmm" && r != "es" && r != "cs" && r != "ss" &&
           r != "ds" && r != "fs" && r != "gs";
  }
  return false;
}

// The VEX (C5, C4), XOP (8F) or EVEX (62) prefix after its first byte,
// and the opcode byte.
bool TDecoder::DecodeVex(uint8_t First, TMap& Map) {
  // A VEX, XOP or EVEX encoding may not follow 66, F2, F3, lock or REX. Requiring Rex_ to be 0
  // also leaves it free to be rebuilt below from the prefix's own bits.
  if (P66_ || Rep_ || Lock_ || Rex_) return false;
  uint8_t b1 = 0, b2 = 0, b3 = 0;
  if (!Byte(b1)) return false;
  int r = 0, x = 0, b = 0, w = 0, pp = 0, map = 1;
  if (First == 0xC5) {
    r = !(b1 & 0x80);
    // The two-byte form packs R, vvvv, L and pp into a single byte. Copying it to b2 lets the
    // shared lines below extract the last three, while X, B and W stay 0 and the map stays 1.
    b2 = b1;
  } else {
    if (!Byte(b2)) return false;
    r = !(b1 & 0x80), x = !(b1 & 0x40), b = !(b1 & 0x20);
    map = b1 & 0x1F;
    w = b2 >> 7;
  }
  // The register number in vvvv is stored inverted. For b2 = 0xF8 the four bits are 1111 and give
  // 0, which is also the value that an instruction without this operand has to carry.
  Vvvv_ = (~b2 >> 3) & 15;
  VexL_ = (b2 >> 2) & 1;
  pp = b2 & 3;
  if (First == 0x62) {
    // P0: R X B R' 0 m m m; P1: W vvvv 1 pp; P2: z L'L b V' aaa.
    if ((b1 & 0x08) || !(b2 & 0x04) || !Byte(b3)) return false;
    map = b1 & 7;
    HighR_ = !(b1 & 0x10);
    Zeroing_ = b3 & 0x80;
    // EVEX has two length bits in its third byte, so this replaces the single bit taken above. In
    // a rounding form the same two bits hold the rounding mode.
    VexL_ = (b3 >> 5) & 3;
    EvexB_ = b3 & 0x10;
    HighV_ = !(b3 & 0x08);
    Mask_ = b3 & 7;
    Evex_ = true;
    // These bits reach registers 16 to 31, which do not exist outside 64-bit mode.
    if (Mode_ != 64 && (HighR_ || HighV_)) return false;
  }
  // XOP uses maps 8 to 10 and needs pp to be 0. The sum depends on the three XOP maps being
  // consecutive in TMap, as the one below does for the three VEX maps.
  if (First == 0x8F) {
    if (map < 8 || map > 10 || pp) return false;
    Map = static_cast<TMap>(kMapXop8 + (map - 8));
  } else if (First == 0x62 && (map == 5 || map == 6)) {
    Map = map == 5 ? kMapEvex5 : kMapEvex6;
  } else {
    if (map < 1 || map > 3) return false;
    Map = static_cast<TMap>(kMapVex1 + (map - 1));
  }
  // Only eight registers exist outside 64-bit mode, so the B bit is dropped and vvvv is cut to
  // three bits.
  if (Mode_ != 64) {
    b = 0;
    Vvvv_ &= 7;
  }
  // The bits are put back in REX order, W R X B, so that Gpr, ReadMemory and the operand code find
  // them in one place whatever the prefix was.
  Rex_ = static_cast<uint8_t>(0x40 | w << 3 | r << 2 | x << 1 | b);
  // Indexed by pp, where 2 stands for F3 and 3 for F2. VexRowFits and Select must see the result
  // as the only prefix choice for this encoding.
  static constexpr TPrefix kImplied[] = {kPfxNone, kPfx66, kPfxF3, kPfxF2};
  VexPrefix_ = kImplied[pp];
  Vex_ = true;
  return Byte(Opcode_);
}

// Looks for an operand kind that takes its register from vvvv. VexRowFits needs this because a row
// without such an operand accepts only a vvvv of 0.
bool TDecoder::UsesVvvv(const TOpRow& R) const {
  for (std::string_view k : R.Operands)
    if (k == "Hy" || (k.size() > 1 && (k[0] == 'X' || k[0] == 'Y' || k[0] == 'K' || k[0] == 'T') && k[1] == 'v'))
      return true;
  return false;
}

// Whether a row of a VEX map takes the encoding's fields as they are.
bool TDecoder::VexRowFits(const TOpRow& R) const {
  const uint64_t f = R.Flags;
  const bool wide = Rex_ & 8;
  bool vsib = false;
  // With a vector index the V' bit is the top bit of the index register. A row with such an
  // operand may therefore have it set even when it does not use vvvv.
  for (std::string_view k : R.Operands) vsib |= k.size() > 1 && k[0] == 'X' && k[1] == 's';
  if (!UsesVvvv(R) && (Vvvv_ || (HighV_ && !vsib))) return false;
  if (!Evex_) {
    if (f & kEvexOnly) return false;
    if ((f & kVexL0) && VexL_) return false;
    if ((f & kVexL1) && !VexL_) return false;
    return true;
  }
  if (!(f & (kEvex | kEvexOnly))) return false;
  if ((f & kEvexW0) && wide) return false;
  if ((f & kEvexW1) && !wide) return false;
  if (Pos_ >= Avail_) return false;
  // The ModRM byte is only peeked at here. Decode takes it after Select has settled on a row.
  const bool regForm = (P_[Pos_] >> 6) == 3;
  // The EVEX b bit has two meanings. With a register operand it asks for rounding or exception
  // suppression, and L'L is no longer a length, so the length checks below are skipped. With a
  // memory operand it asks for a broadcast, and the row must allow that. L'L = 3 is valid only as
  // a rounding mode.
  const bool rounding = EvexB_ && regForm;
  if (rounding && !(f & (kRound | kSae))) return false;
  if (EvexB_ && !regForm && !(f & kBcst)) return false;
  if (!rounding && VexL_ == 3) return false;
  if (!rounding && (f & kVexL0) && VexL_) return false;
  if (!rounding && (f & kVexL1) && !VexL_) return false;
  if (!rounding && (f & kL512) && VexL_ != 2) return false;
  // Zeroing acts on the elements that the mask leaves out, so it is refused when the mask field is
  // 0.
  if (Zeroing_ && !Mask_) return false;
  if (f & kOwnDest) {
    const uint8_t modrm = P_[Pos_];
    // In these rows the destination must differ from both sources. For ModRM 0xC8 without
    // extension bits the destination is 1 and rm is 0, so a vvvv of 1 is refused. In register form
    // X supplies bit 4 of rm, as it does in Vector.
    const int dest = ((modrm >> 3) & 7) | ((Rex_ & 4) ? 8 : 0) | (HighR_ ? 16 : 0);
    const int rm = (modrm & 7) | ((Rex_ & 1) ? 8 : 0) | ((Rex_ & 2) ? 16 : 0);
    if (dest == (Vvvv_ | (HighV_ ? 16 : 0)) || (regForm && dest == rm)) return false;
  }
  return true;
}

// The vector length in bytes: 16, 32 or 64 (a rounding form is 64).
int TDecoder::VectorBytes() const {
  // The length field holds the rounding mode here and must not be read as a length. Otherwise 0, 1
  // and 2 give 16, 32 and 64 bytes.
  if (Evex_ && EvexB_ && Mod_ == 3) return 64;
  return 16 << (VexL_ > 2 ? 2 : VexL_);
}

// The size of the memory operand of a vector kind.
int TDecoder::VectorMemBytes(std::string_view K) const {
  // The Y and K kinds carry their size in decimal from the third character on. With no digits the
  // result is 8 for K and 16 for Y.
  if (K[0] == 'Y' || K[0] == 'K') {
    int n = 0;
    for (char c : K.substr(2)) n = n * 10 + (c - '0');
    return n ? n : K[0] == 'K' ? 8 : 16;
  }
  if (K[1] == 's') return K[3] - '0';
  const int vl = VectorBytes();
  if (K.size() < 3) return vl;
  // The "d" form reads 8 bytes at a vector length of 16 and the full length otherwise. The others
  // are fractions: at a length of 64, "h" gives 32, "q" gives 16 and any other letter gives 8.
  if (K[2] == 'd') return vl == 16 ? 8 : vl;
  return K[2] == 'h' ? vl / 2 : K[2] == 'q' ? vl / 4 : vl / 8;
}

// A vector or mask operand (the kinds of the VEX maps).
bool TDecoder::Vector(std::string_view K, TText& T, int Index) {
  // The second letter of the kind says where the register number comes from. EVEX adds a fifth
  // bit: a reg field of 2 with R and R' set gives 2 | 8 | 16 = 26.
  const char source = K[1];
  int n = 0;
  switch (source) {
    case 'r': n = Reg_ | ((Rex_ & 4) ? 8 : 0) | (HighR_ ? 16 : 0); break;
    case 'v': n = Vvvv_ | (HighV_ ? 16 : 0); break;
    // The register number sits in the upper half of an immediate byte: 0x30 names register 3. The
    // byte follows the displacement, so ReadMemory must have run before.
    case 'i': {
      uint64_t v = 0;
      if (!Value(1, v)) return false;
      n = static_cast<int>(v >> 4) & (Mode_ == 64 ? 15 : 7);
      break;
    }
    case 's': {
      // A vector index: SIB needed; the destination, the index and the
      // mask of a gather are three registers.
      if (Mod_ == 3 || Rm_ != 4 || AddrSize_ == 2 || Mem_.SibIndex < 0) return false;
      const int index = Mem_.SibIndex | (Evex_ && HighV_ ? 16 : 0);
      const int dest = Reg_ | ((Rex_ & 4) ? 8 : 0) | (HighR_ ? 16 : 0);
      // The EVEX form needs a nonzero mask and no zeroing. It compares index and destination only
      // when the memory is operand 1, because with the memory first the reg field is a source. The
      // VEX form keeps its mask register in vvvv, so all three numbers must differ.
      if (Evex_ ? (!Mask_ || Zeroing_ || (Index == 1 && index == dest))
                : (index == dest || index == Vvvv_ || dest == Vvvv_))
        return false;
      Mem_.VecIndex = index;
      // An "h" kind has an index register half as long as the vector, but never shorter than an
      // xmm register.
      Mem_.VecBytes = K[2] == 'h' && VectorBytes() > 16 ? VectorBytes() / 2 : VectorBytes();
      MemIndex_ = Index;
      MemSize_ = VectorMemBytes(K);
      Memory(T);
      return true;
    }
    default:
      if (Mod_ != 3) {
        if (source == 'u') return false;
        MemIndex_ = Index;
        MemSize_ = VectorMemBytes(K);
        if (Evex_ && EvexB_) {
          // One element for every element of the operand.
          Broadcast_ = MemSize_ / ElementBytes();
          // The size is replaced after the division above, which needs the full operand. For 64
          // bytes of 4-byte elements Broadcast_ is 16, printed as {1to16}, and the size keyword
          // becomes "dword".
          MemSize_ = ElementBytes();
        }
        if (Mem_.Rip) RipIndex_ = Index;
        Memory(T);
        return true;
      }
      if (source == 'M') return false;
      n = Rm_ | ((Rex_ & 1) ? 8 : 0) | (Evex_ && (Rex_ & 2) ? 16 : 0);
      break;
  }
  if (K[0] == 'K') {
    // There are only eight mask registers, so a number that an extension bit raises above 7 is
    // invalid.
    if (n > 7) return false;
    T.Add('k');
    T.Add(static_cast<char>('0' + n));
    return true;
  }
  // A part of the vector length takes the smallest register that holds it.
  int bytes = 16;
  if (K[0] == 'X') bytes = K.size() > 2 ? VectorMemBytes(K) : VectorBytes();
  if (bytes < 16) bytes = 16;
  T.Add(bytes == 64 ? "zmm" : bytes == 32 ? "ymm" : "xmm");
  if (n >= 10) T.Add(static_cast<char>('0' + n / 10));
  T.Add(static_cast<char>('0' + n % 10));
  return true;
}

// A tile register or the memory of the tile instructions. The three tiles
// of a product differ.
bool TDecoder::Tile(std::string_view K, TText& T, int Index) {
  const int reg = Reg_ | ((Rex_ & 4) ? 8 : 0), rm = Rm_ | ((Rex_ & 1) ? 8 : 0);
  int n = 0;
  switch (K[1]) {
    case 'r': n = reg; break;
    case 'u': n = rm; break;
    case 'v':
      n = Vvvv_;
      if (n == reg || n == rm || reg == rm) return false;
      break;
    default:
      // An "s" kind must be encoded with a SIB byte. The size of 0 set below keeps Decode from
      // printing a size keyword.
      if (Mod_ == 3 || (K[1] == 's' && (Rm_ != 4 || Mem_.SibIndex < 0))) return false;
      MemIndex_ = Index;
      MemSize_ = 0;
      if (Mem_.Rip) RipIndex_ = Index;
      Memory(T);
      return true;
  }
  if (n > 7) return false;
  T.Add("tmm");
  T.Add(static_cast<char>('0' + n));
  return true;
}

// Returns the first row that fits, so the order of the rows in a table matters. The prefixes are
// tried one after the other over the whole list: with both F3 and 66 present, F3 rows come first,
// then 66 rows, then rows without a prefix. It also records which prefix was used up. Null means
// that the instruction is invalid.
const TOpRow* TDecoder::Select(TMap Map, uint8_t Op) {
  const std::vector<TOpRow>& rows = OpRows(Map, Op);
  if (rows.empty()) return nullptr;
  const uint8_t sets = DisasmOptions.NameSets;
  const bool wide = Rex_ & 8;
  // The mandatory prefix: the last F2/F3, else 66; a row without one is
  // the fallback, and then 66 sizes the operands.
  TPrefix want[3];
  int wants = 0;
  if (Vex_) {
    // A VEX encoding always states its prefix, so there is no fallback to rows without one.
    want[wants++] = VexPrefix_;
  } else {
    if (Rep_) want[wants++] = Rep_ == 0xF3 ? kPfxF3 : kPfxF2;
    if (P66_) want[wants++] = kPfx66;
    want[wants++] = kPfxNone;
  }
  for (int w = 0; w < wants; ++w) {
    const TPrefix p = want[w];
    for (const TOpRow& r : rows) {
      // A kPfxAny row is reached only in the last pass. Any 66, F2 or F3 then stays unused, and
      // Decode judges it by the row's flags.
      if (r.Prefix != p && !(r.Prefix == kPfxAny && p == kPfxNone)) continue;
      const uint64_t f = r.Flags;
      // Bit 0 of NameSets admits the kCyrix rows and removes the kNotCyrix ones. Bit 1 does the
      // same for kOldName and kNotOld. Paired rows can thus give one opcode two meanings.
      if ((f & kCyrix) && !(sets & 1)) continue;
      if ((f & kNotCyrix) && (sets & 1)) continue;
      if ((f & kOldName) && !(sets & 2)) continue;
      if ((f & kNotOld) && (sets & 2)) continue;
      if ((f & kInvalid64) && Mode_ == 64) continue;
      if ((f & kOnly64) && Mode_ != 64) continue;
      // An EVEX form may ask for its own W.
      const bool ownW = Evex_ && (f & (kEvexW0 | kEvexW1));
      if ((f & kW0) && wide && !ownW) continue;
      if ((f & kW1) && !wide && !ownW) continue;
      if (Vex_ && !VexRowFits(r)) continue;
      if (r.ModRM) {
        // Without a ModRM byte the fields tested below were never filled, so the row cannot match.
        if (Pos_ >= Avail_) continue;
        if (r.Select.Exact >= 0 && r.Select.Exact != ModRM_) continue;
        if (r.Select.Reg >= 0 && r.Select.Reg != Reg_) continue;
        // A Mod of 0 in the row stands for any memory form and 3 for the register form. Other
        // values put no condition on the mod field.
        if (r.Select.Mod == 0 && Mod_ == 3) continue;
        if (r.Select.Mod == 3 && Mod_ != 3) continue;
      }
      if (p == kPfx66) Used66_ = true;
      if (p == kPfxF3 || p == kPfxF2) UsedRep_ = true;
      return &r;
    }
  }
  return nullptr;
}

// Appends the text of one operand by the first letters of its kind. Immediates are read from the
// input as they come up, so the calls must follow the row's order. False makes the whole
// instruction invalid.
bool TDecoder::Operand(std::string_view K, TText& T, int Index) {
  const bool rexR = Rex_ & 4, rexB = Rex_ & 1;
  const int reg = Reg_ | (rexR ? 8 : 0), rm = Rm_ | (rexB ? 8 : 0);
  const char c = K[0];
  uint64_t v = 0;
  if (c == '=') {
    T.Add(K.substr(1));
    return true;
  }
  if (c == 'X' || c == 'Y' || c == 'K') return Vector(K, T, Index);
  if (c == 'T' && K != "Tz") return Tile(K, T, Index);
  if (K == "Hy") {
    T.Add(Gpr(Vvvv_, OperandBytes(K)));
    return true;
  }
  if (K == "rAX") {
    T.Add(Gpr(0, OpSize_));
    return true;
  }
  if (K == "eAX") {
    T.Add(Gpr(0, OpSize_ == 2 ? 2 : 4));
    return true;
  }
  switch (c) {
    case 'E':
    case 'M':
    case 'R': {
      const int size = OperandBytes(K);
      if (Mod_ == 3) {
        if (c == 'M') return false;
        int rsize = size;
        // These registers are named by their 32-bit form although the memory form stores only 1 or
        // 2 bytes.
        if (K == "Rd/b" || K == "Rd/w") rsize = 4;
        if (K == "Rc") rsize = Mode_ == 64 ? 8 : 4;
        if (K == "Rv" || K == "Rw" || K == "Rd" || K == "Ry") rsize = size;
        if (rsize == 0 || rsize > 8) return false;
        T.Add(Gpr(rm, rsize));
        return true;
      }
      // An R kind is register-only except for the three named here, which also have a memory form.
      if (c == 'R' && K != "Rd/b" && K != "Rd/w" && K != "Rv") return false;
      MemIndex_ = Index;
      MemSize_ = size;
      if (Mem_.Rip) RipIndex_ = Index;
      Memory(T);
      return true;
    }
    case 'G': {
      int size = OperandBytes(K);
      if (K == "Ga") size = AddrSize_;
      T.Add(Gpr(reg, size));
      return true;
    }
    case 'Z': {
      // The register is in the low three bits of the opcode: 0x53 gives 3, or 11 with REX.B. "Zq"
      // is 8 bytes wide by default in 64-bit mode, and 66 without W makes it 2.
      const int low = (Opcode_ & 7) | (rexB ? 8 : 0);
      int size = K == "Zb" ? 1 : OpSize_;
      if (K == "Zq" && Mode_ == 64) size = P66_ && !(Rex_ & 8) ? 2 : 8;
      T.Add(Gpr(low, size));
      return true;
    }
    case 'S':
      if (Reg_ > 5) return false;
      T.Add(kSeg[Reg_]);
      return true;
    case 'C':
      if (Lock_ && Mode_ != 64 && Reg_ == 0) {  // lock mov cr0 reaches cr8
        Lock_ = false;
        T.Add("cr8");
        return true;
      }
      // Other control register numbers make the instruction invalid.
      if (reg != 0 && reg != 2 && reg != 3 && reg != 4 && reg != 8) return false;
      T.Add("cr");
      if (reg >= 10) T.Add('1');
      T.Add(static_cast<char>('0' + reg % 10));
      return true;
    case 'D':
      if (rexR) return false;
      T.Add("dr");
      T.Add(static_cast<char>('0' + Reg_));
      return true;
    case 'P':
      if (K == "Pz" || K == "Pb") {
        // A pushed immediate: the operand size, signed when sign-extended.
        const int size = Mode_ == 64 ? (P66_ && !(Rex_ & 8) ? 2 : 8) : OpSize_;
        T.Add(SizeWord(size));
        T.Add(' ');
        if (K == "Pb") {
          if (!Value(1, v)) return false;
          T.SignedHex(SignExtend(v, 1));
        } else {
          // A qword push still carries a 4-byte immediate, so only the 2-byte size needs a
          // different read.
          if (!Value(size == 2 ? 2 : 4, v)) return false;
          T.Hex(v);
        }
        return true;
      }
      T.Add("mm");
      T.Add(static_cast<char>('0' + Reg_));
      return true;
    case 'N':
    case 'Q':
      if (Mod_ == 3) {
        T.Add("mm");
        T.Add(static_cast<char>('0' + Rm_));
        return true;
      }
      if (c == 'N') return false;
      MemIndex_ = Index;
      MemSize_ = K == "Qd" ? 4 : 8;
      if (Mem_.Rip) RipIndex_ = Index;
      Memory(T);
      return true;
    case 'V':
      T.Add("xmm");
      if (reg >= 10) T.Add('1');
      T.Add(static_cast<char>('0' + reg % 10));
      return true;
    case 'U':
    case 'W':
      if (Mod_ == 3) {
        T.Add("xmm");
        if (rm >= 10) T.Add('1');
        T.Add(static_cast<char>('0' + rm % 10));
        return true;
      }
      if (c == 'U') return false;
      MemIndex_ = Index;
      MemSize_ = OperandBytes(K);
      if (Mem_.Rip) RipIndex_ = Index;
      Memory(T);
      return true;
    case 'B':
      if (K == "Bn") {
        if (reg > 3) return false;
        T.Add("bnd");
        T.Add(static_cast<char>('0' + reg));
        return true;
      }
      if (Mod_ == 3) {
        if (rm > 3) return false;
        T.Add("bnd");
        T.Add(static_cast<char>('0' + rm));
        return true;
      }
      MemIndex_ = Index;
      MemSize_ = Mode_ == 64 ? 16 : 8;
      if (Mem_.Rip) RipIndex_ = Index;
      Memory(T);
      return true;
    case 'F':
      T.Add("st");
      T.Add(static_cast<char>('0' + Rm_));
      return true;
    case 'I':
      if (K == "Ib") {
        if (!Value(1, v)) return false;
        T.Hex(v);
      } else if (K == "Iw" || K == "Iw4") {
        if (!Value(2, v)) return false;
        T.Hex(v, K == "Iw4" ? 4 : 2);
      } else if (K == "Iz") {
        if (!Value(OpSize_ == 2 ? 2 : 4, v)) return false;
        // There is no 8-byte immediate in this form: the 4 bytes are sign-extended, so 0x80000000
        // prints as 0xFFFFFFFF80000000. The "Iv" kind below does read all 8 bytes.
        if (OpSize_ == 8) v = static_cast<uint64_t>(SignExtend(v, 4));
        T.Hex(v);
      } else if (K == "Id") {
        if (!Value(4, v)) return false;
        T.Hex(v);
      } else if (K == "Iv") {
        if (!Value(OpSize_, v)) return false;
        T.Hex(v);
      } else if (K == "Is") {
        if (!Value(1, v)) return false;
        T.Add("byte ");
        T.SignedHex(SignExtend(v, 1));
      } else {
        return false;
      }
      return true;
    case 'T':  // the 16- or 32-bit immediate of three-operand imul
      if (!Value(OpSize_ == 2 ? 2 : 4, v)) return false;
      T.Add(OpSize_ == 2 ? "word " : "dword ");
      T.Hex(v);
      return true;
    case 'J': {
      const int bytes = K == "Jb" ? 1 : (OpSize_ == 2 ? 2 : 4);
      if (!Value(bytes, v)) return false;
      // The target counts from the end of the instruction, which is not known yet. The text stays
      // empty and Decode fills it in through RelIndex_.
      RelDisp_ = SignExtend(v, bytes);
      RelIndex_ = Index;
      return true;
    }
    case 'O': {
      // The address follows the opcode directly, without ModRM, and is as wide as the address
      // size. Mem_ is not used, so the text is built here.
      if (!Value(AddrSize_, v)) return false;
      if (Seg_ >= 0) {
        T.Add(kSeg[Seg_]);
        T.Add(':');
      }
      T.Add('[');
      T.Hex(v);
      T.Add(']');
      MemIndex_ = Index;
      MemSize_ = K == "Ob" ? 1 : OpSize_;
      return true;
    }
    case 'A': {
      uint64_t sel = 0;
      const int bytes = OpSize_ == 2 ? 2 : 4;
      // The offset is stored before the selector but printed after it. The bytes 78 56 34 12 08 00
      // give "fword 0x08:0x12345678", where "fword" covers the 4 + 2 bytes.
      if (!Value(bytes, v) || !Value(2, sel)) return false;
      T.Add(bytes == 2 ? "dword " : "fword ");
      T.Hex(sel);
      T.Add(':');
      T.Hex(v);
      return true;
    }
    default:
      return false;
  }
}

// Works in the order of the encoding: prefixes, opcode map, a peek at ModRM, the row, the address
// bytes, the checks on prefixes, the operands. Only then is the length known and the text put
// together. Out is first written after the last check, so it is untouched when the result is
// false.
bool TDecoder::Decode(TText& Out) {
  uint8_t b = 0;
  // Prefixes; a REX counts only right before the opcode.
  while (true) {
    if (!Byte(b)) return false;
    if (b == 0x66) P66_ = true;
    else if (b == 0x67) P67_ = true;
    else if (b == 0xF0) Lock_ = true;
    else if (b == 0xF2 || b == 0xF3) Rep_ = b;
    else if (b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E) Seg_ = (b >> 3) & 3;
    else if (b == 0x64 || b == 0x65) Seg_ = b - 0x60;
    else if (Mode_ == 64 && (b & 0xF0) == 0x40) {
      Rex_ = b;
      if (!Byte(b)) return false;
      // The mask 0xE7 clears bits 3 and 4, so one comparison covers the four segment prefixes
      // 0x26, 0x2E, 0x36 and 0x3E.
      if (b == 0x66 || b == 0x67 || b == 0xF0 || b == 0xF2 || b == 0xF3 || (b & 0xE7) == 0x26 || b == 0x64 ||
          b == 0x65 || (b & 0xF0) == 0x40) {
        return false;  // a REX that another prefix follows
      }
      break;
    } else break;
  }
  Opcode_ = b;
  TMap map = kMapOne;
  if (b == 0x0F) {
    if (!Byte(b)) return false;
    if (b == 0x38) {
      map = kMap0F38;
      if (!Byte(b)) return false;
    } else if (b == 0x3A && !(DisasmOptions.NameSets & 2)) {
      // When bit 1 of NameSets is set, 0F 3A is no escape to a third byte and 3A is looked up as
      // an ordinary two-byte opcode.
      map = kMap0F3A;
      if (!Byte(b)) return false;
    } else if (b == 0x0F) {
      map = kMap3DNow;
    } else {
      map = kMap0F;
    }
  } else if (b >= 0xD8 && b <= 0xDF) {
    map = kMapX87;
  } else if ((b == 0xC4 || b == 0xC5 || b == 0x62) && (Mode_ == 64 || (Pos_ < Avail_ && (P_[Pos_] & 0xC0) == 0xC0))) {
    // VEX and EVEX; outside 64-bit code les, lds and bound take a memory operand.
    if (!DecodeVex(b, map)) return false;
    b = Opcode_;
  } else if (b == 0x8F && Pos_ < Avail_ && (P_[Pos_] & 0x38) != 0) {
    // XOP; pop takes reg field 0.
    if (!DecodeVex(b, map)) return false;
    b = Opcode_;
  }
  Map_ = map;
  Opcode_ = b;

  const bool wide = Rex_ & 8;
  AddrSize_ = Mode_ == 64 ? (P67_ ? 4 : 8) : Mode_ == 32 ? (P67_ ? 2 : 4) : (P67_ ? 4 : 2);

  // The ModRM byte is looked at for the choice of the row and taken when
  // the row has one (an opcode can have rows with and without).
  const bool mayModRM = map == kMap3DNow || OpNeedsModRM(map, b);
  if (mayModRM && Pos_ < Avail_) {
    ModRM_ = P_[Pos_];
    Mod_ = ModRM_ >> 6;
    Reg_ = (ModRM_ >> 3) & 7;
    Rm_ = ModRM_ & 7;
  }
  // The operand size before the row decides whether 66 is mandatory;
  // memory forms are read first, their size does not depend on the row.
  auto opSize = [&](bool Use66) {
    // In 64-bit mode W outranks 66. In 16-bit mode 66 enlarges the operands from 2 to 4 bytes
    // instead of shrinking them.
    if (Mode_ == 64) return wide ? 8 : Use66 ? 2 : 4;
    if (Mode_ == 32) return Use66 ? 2 : 4;
    return Use66 ? 4 : 2;
  };
  OpSize_ = opSize(P66_);
  if (map == kMap3DNow) {
    // The operation is the byte after ModRM, SIB, displacement.
    uint8_t suffix = 0;
    if (!Byte(ModRM_)) return false;
    if (Mod_ != 3 && !ReadMemory()) return false;
    if (!Byte(suffix)) return false;
    b = suffix;
  } else if (map == kMapOne && b == 0x90 && (Rex_ & 1) && Rep_ != 0xF3) {
    // With REX.B the byte 90 is a real exchange and not a nop, so it uses the row of 91. Opcode_
    // stays 0x90, which gives register 0 | 8 = 8, r8.
    b = 0x91;  // xchg r8,rax
  }
  const TOpRow* row = Select(map, b);
  if (!row) return false;
  Row_ = row;
  const bool needModRM = row->ModRM || map == kMap3DNow;
  if (row->ModRM && map != kMap3DNow) {
    if (!Byte(ModRM_)) return false;
    if (Mod_ != 3 && !ReadMemory()) return false;
  }
  // EVEX scales an 8-bit displacement by the size of the memory operand
  // (of one element when it is broadcast).
  if (Evex_ && Mod_ != 3 && Mem_.DispBytes == 1) {
    for (std::string_view k : row->Operands) {
      const bool vector = (k[0] == 'X' || k[0] == 'Y' || k[0] == 'K') && (k[1] == 'm' || k[1] == 's');
      if (!vector && k[0] != 'E' && k[0] != 'M' && k[0] != 'R') continue;
      // A displacement byte of 0xFF with a 64-byte operand becomes -1 * 64 = -64. This has to
      // happen before the operands are printed, and only for the first memory operand, since a
      // second pass would scale it again.
      Mem_.Disp *= EvexB_ ? ElementBytes() : vector ? VectorMemBytes(k) : OperandBytes(k);
      break;
    }
  }
  // fwait is a prefix of the x87 instructions and takes none itself.
  if (map == kMapOne && b == 0x9B && Pos_ > 1) return false;
  // The bound registers take no 16-bit and no RIP-relative addresses.
  for (std::string_view k : row->Operands)
    if (k[0] == 'B' && Mod_ != 3 && (AddrSize_ == 2 || Mem_.Rip || (Mode_ == 64 && AddrSize_ == 4))) return false;
  Row_ = row;
  const uint64_t f = row->Flags;
  // Operand size now that the row is known.
  OpSize_ = opSize(P66_ && !Used66_);
  bool branch = false;
  for (std::string_view k : row->Operands)
    if (k[0] == 'J') branch = true;
  // kForce64 rows are 8 bytes wide in 64-bit mode whatever the prefixes say, except that 66
  // without W makes a relative branch 2 bytes wide. kDefault64 rows let 66 choose 2 bytes for
  // every kind of operand.
  if (Mode_ == 64 && (f & kForce64)) OpSize_ = branch && P66_ && !wide ? 2 : 8;
  else if (Mode_ == 64 && (f & kDefault64) && !wide) OpSize_ = (P66_ && !Used66_) ? 2 : 8;
  // Moves to and from control and debug registers are 32 bits wide outside 64-bit mode, even in
  // 16-bit code.
  if ((f & kForce64) && Mode_ != 64 && (Opcode_ == 0x20 || Opcode_ == 0x21 || Opcode_ == 0x22 || Opcode_ == 0x23))
    OpSize_ = 4;

  // Prefixes the instruction does not take: 66 before a two-byte opcode
  // whose operands have no size to change.
  if (P66_ && !Used66_ && map != kMapOne && map != kMapX87) {
    bool sized = false;
    for (std::string_view k : row->Operands)
      if (k.size() >= 2 && k[0] != '=' && (k[1] == 'v' || k[1] == 'z' || k == "Zv" || k[0] == 'J' || k == "Mp"))
        sized = true;
    if (!sized && !(f & kDefault64)) return false;
  }
  const char* word = nullptr;
  // A repeat prefix that did not choose the row must be one that the instruction takes. kRep rows
  // accept both, kRepWord only F3 and kBnd only F2. On opcode 90 it is accepted without being
  // printed.
  if (Rep_ && !UsedRep_) {
    if (f & kRep) word = Rep_ == 0xF3 ? "rep" : "repne";
    else if ((f & kRepWord) && Rep_ == 0xF3) word = "rep";
    else if ((f & kBnd) && Rep_ == 0xF2) word = "bnd";
    else if (map == kMapOne && Opcode_ == 0x90) word = nullptr;
    else return false;
  }
  if (Lock_) {
    // Lock needs a memory operand and a row that allows it. It is refused next to a repeat word
    // because the text has room for one prefix word.
    if (!(f & kLockable) || Mod_ == 3 || !needModRM || word) return false;
    word = "lock";
  }

  // The operands, read in order (immediates follow the memory operand).
  for (std::string_view k : row->Operands) {
    if (OpCount_ >= 5) return false;
    TText& t = Ops_[OpCount_];
    if (!Operand(k, t, OpCount_)) return false;
    ++OpCount_;
  }

  // The operands have now taken their immediates, so Pos_ is the full length. Computing it earlier
  // would make the relative targets below wrong.
  const uint32_t length = Pos_;
  const uint64_t next = Address_ + length;
  if (RelIndex_ >= 0) {
    // EB FE at 0x1000 has length 2 and displacement -2, so the target is 0x1002 - 2 = 0x1000,
    // printed as 0x00001000. The sum wraps at 16 bits for a 2-byte operand size and at 32 bits
    // otherwise outside 64-bit mode.
    uint64_t target = next + static_cast<uint64_t>(RelDisp_);
    if (OpSize_ == 2) target = Mask(target, 16);
    else if (Mode_ != 64) target = Mask(target, 32);
    Relative_ = true;
    Target_ = target;
    TText& t = Ops_[RelIndex_];
    if (f & kShort) t.Add("short ");
    t.Hex(target, 8);
  }
  if (RipIndex_ >= 0 && DisasmOptions.AbsoluteRipTargets) {
    TText& t = Ops_[RipIndex_];
    // The operand was already printed relative to rip, so its text is thrown away and rebuilt. A
    // 7-byte instruction at 0x1000 with displacement 0x10 shows [0x00001017].
    t.Len = 0;
    if (Seg_ >= 0) {
      t.Add(kSeg[Seg_]);
      t.Add(':');
    }
    t.Add('[');
    t.Hex(next + static_cast<uint64_t>(Mem_.Disp), 8);
    t.Add(']');
  }

  // The mnemonic: alternatives by operand (or address) size, suffixes.
  std::string_view mn = row->Mnemonic;
  if (mn.find('|') != std::string_view::npos) {
    const int size = (f & kAddrSize) ? AddrSize_ : OpSize_;
    // The alternatives stand in the order 16, 32 and 64 bits. When there are fewer, the last one
    // serves the larger sizes: with two names, size 8 stops at the second.
    int pick = size == 2 ? 0 : size == 4 ? 1 : 2;
    std::size_t from = 0;
    for (int i = 0; i < pick; ++i) {
      const std::size_t bar = mn.find('|', from);
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    const std::size_t to = mn.find('|', from);
    mn = mn.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
  }
  TText name;
  name.Add(mn);
  if ((f & kRep) && mn.back() != 'b') name.Add(OpSize_ == 2 ? 'w' : OpSize_ == 8 ? 'q' : 'd');
  if (f & kHint) {
    // The hint number combines the opcode and the reg field: opcode 0x19 with reg 3 gives 8 + 3 =
    // 11.
    const int n = 8 * (Opcode_ - 0x18) + Reg_;
    if (n >= 10) name.Add(static_cast<char>('0' + n / 10));
    name.Add(static_cast<char>('0' + n % 10));
  }

  // Size keyword of the memory operand, unless a general register of the
  // same size shows it.
  const char* sizeWord = nullptr;
  if (MemIndex_ >= 0 && MemSize_ > 0 && !(f & kNoSizeKw)) {
    bool implied = false;
    for (int i = 0; i < static_cast<int>(row->Operands.size()); ++i) {
      if (i == MemIndex_) continue;
      const std::string_view k = row->Operands[static_cast<std::size_t>(i)];
      if (IsGprOperand(k)) {
        int size = k == "Zb" ? 1 : (k[0] == 'Z' || k == "rAX") ? OpSize_ : k == "eAX" ? (OpSize_ == 2 ? 2 : 4)
                                                                                   : OperandBytes(k);
        // A fixed register is sized by its name, counting the "=": "=al" gives 1, "=dx" gives 2
        // and "=eax" gives 4.
        if (k[0] == '=') size = k.size() == 3 && k[2] == 'l' ? 1 : k.size() == 3 ? 2 : 4;
        if (size == MemSize_) implied = true;
      }
    }
    if (!implied) sizeWord = SizeWord(MemSize_);
  }

  // The text.
  const int column = DisasmOptions.OperandColumn;
  int at = 0;
  auto pad = [&](int Start) {
    // At least one space is added even when the name already reaches the column. With a column of
    // 6, "mov" gets three spaces.
    do {
      Out.Add(' ');
      ++at;
    } while (at - Start < column);
  };
  // The prefix word takes the place of the mnemonic. The mnemonic moves to the operand column, and
  // the operands follow it after one space.
  if (word) {
    Out.Add(word);
    at = static_cast<int>(std::strlen(word));
    pad(0);
    Out.Add(name.View());
    if (OpCount_) Out.Add(' ');
  } else {
    Out.Add(name.View());
    at = name.Len;
    if (OpCount_) pad(0);
  }
  for (int i = 0; i < OpCount_; ++i) {
    if (i) Out.Add(',');
    if (i == 0 && (f & kNear)) Out.Add("near ");
    if (i == 0 && (f & kFar)) Out.Add("far ");
    if (i == MemIndex_ && sizeWord) {
      Out.Add(sizeWord);
      Out.Add(' ');
    }
    Out.Add(Ops_[i].View());
    if (i == 0 && Evex_) {
      // The mask belongs to the first operand, as in "zmm1{k1}{z}". A mask field of 0 means no
      // masking and prints nothing.
      if (Mask_) {
        Out.Add("{k");
        Out.Add(static_cast<char>('0' + Mask_));
        Out.Add('}');
      }
      if (Zeroing_) Out.Add("{z}");
    }
    if (i == MemIndex_ && Evex_ && EvexB_) {
      Out.Add("{1to");
      if (Broadcast_ >= 10) Out.Add(static_cast<char>('0' + Broadcast_ / 10));
      Out.Add(static_cast<char>('0' + Broadcast_ % 10));
      Out.Add('}');
    }
  }
  if (Evex_ && EvexB_ && Mod_ == 3) {
    static constexpr const char* kRounding[] = {"{rn-sae}", "{rd-sae}", "{ru-sae}", "{rz-sae}"};
    Out.Add(',');
    // In register form VexL_ is the rounding mode, 0 to 3, and indexes the names directly. Rows
    // without kRound only suppress exceptions.
    Out.Add((f & kRound) ? kRounding[VexL_] : "{sae}");
  }
  return true;
}

// Builds the line from the address, the instruction bytes and the text, which starts at
// kDisasmTextColumn unless the bytes already reach past it. Only the low 32 bits of the address
// are shown: 0x140001000 appears as 40001000.
void Finish(uint64_t Address, const uint8_t* Bytes, uint32_t Length, const TText& Text) {
  String& line = DisasmLine;
  TText head;
  const uint32_t a = static_cast<uint32_t>(Address);
  for (int i = 7; i >= 0; --i) head.Add("0123456789ABCDEF"[(a >> (4 * i)) & 15]);
  head.Add(": ");
  for (uint32_t i = 0; i < Length; ++i) {
    head.Add("0123456789ABCDEF"[Bytes[i] >> 4]);
    head.Add("0123456789ABCDEF"[Bytes[i] & 15]);
  }
  while (head.Len < kDisasmTextColumn) head.Add(' ');
  line.assign(head.View());
  line += Text.View();
}

}  // namespace

// Leaves its results in the shared DisasmLine, DisasmBranch, DisasmDataBytes and DisasmCursor.
// Bytes that do not decode give a one-byte "db" line, so a caller that loops over nonempty input
// always moves forward. A Count of 0 returns 0 without changing the line or the cursor.
uint32_t Disassemble(uint64_t Address, uint32_t Count, uint8_t Mode, const uint8_t* Bytes) {
  DisasmBranch = TDisasmBranch();
  DisasmDataBytes = 0;
  if (Count == 0) return 0;
  const int mode = Mode == 16 ? 16 : Mode == 32 ? 32 : 64;
  TDecoder d(Bytes, Count, mode, Address);
  TText text;
  uint32_t length = 0;
  if (d.Decode(text)) {
    length = d.Length();
    DisasmBranch.Relative = d.Relative();
    DisasmBranch.Target = d.Target();
  } else {
    // The data form: the first byte alone.
    text.Len = 0;
    text.Add("db");
    // The test for at == 2 gives at least one space when the operand column is 2 or less.
    for (int at = 2; at < DisasmOptions.OperandColumn || at == 2; ++at) text.Add(' ');
    text.Hex(Bytes[0]);
    length = 1;
    DisasmBranch = TDisasmBranch();
    DisasmDataBytes = 1;
  }
  Finish(Address, Bytes, length, text);
  // The cursor points just past the printed bytes, ready for a call that continues from there.
  DisasmCursor.Address = Address + length;
  DisasmCursor.Bytes = Bytes + length;
  return length;
}

uint32_t DisassembleOne(uint32_t Address, uint32_t Count, uint8_t Mode, const uint8_t* Bytes,
                        uint8_t AbsoluteRipTargets, uint8_t NameSets) {
  // DisasmOptions is shared, so these values stay in force for later calls. OperandColumn is not
  // set here and keeps its last value.
  DisasmOptions.SignedDisplacements = DisasmSignedSetting;
  DisasmOptions.AbsoluteRipTargets = AbsoluteRipTargets != 0;
  DisasmOptions.NameSets = NameSets;
  return Disassemble(Address, Count, Mode, Bytes);
}

uint32_t DisassembleForViewer(uint64_t Address, uint32_t Count, uint8_t Mode, const uint8_t* Bytes) {
  // Sets the column but leaves AbsoluteRipTargets and NameSets as they were, so the caller must
  // have them set as wanted.
  DisasmOptions.OperandColumn = 17;
  DisasmOptions.SignedDisplacements = DisasmSignedSetting;
  return Disassemble(Address, Count, Mode, Bytes);
}

}  // namespace qor

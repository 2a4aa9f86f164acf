// The decoding tables of the disassembler: one row per opcode form, read
// from the text in optable.cpp into an index by map and opcode once.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qor::x86 {

enum TMap : uint8_t {
  kMapOne,    // the one-byte opcodes
  kMap0F,     // 0F xx
  kMap0F38,   // 0F 38 xx
  kMap0F3A,   // 0F 3A xx
  kMapX87,    // D8-DF with their ModRM
  kMap3DNow,  // 0F 0F, by the suffix byte
  kMapVex1,   // VEX map 1 (0F)
  kMapVex2,   // VEX map 2 (0F 38)
  kMapVex3,   // VEX map 3 (0F 3A)
  kMapXop8,   // XOP maps 8, 9 and 10
  kMapXop9,
  kMapXopA,
  kMapEvex5,  // EVEX maps 5 and 6 (half precision)
  kMapEvex6,
  kMapCount
};

// Mandatory prefix of a row.
enum TPrefix : uint8_t { kPfxNone, kPfx66, kPfxF3, kPfxF2, kPfxAny };

// Row flags.
enum : uint64_t {
  kDefault64 = 1u << 0,   // operand size 64 by default in 64-bit code
  kForce64 = 1u << 1,     // operand size 64 in 64-bit code, whatever the prefixes
  kLockable = 1u << 2,    // may carry lock with a memory destination
  kRep = 1u << 3,         // a string instruction: F3 is rep, F2 repne
  kBnd = 1u << 4,         // a branch that may carry bnd (F2)
  kShort = 1u << 5,       // "short" before the target
  kNear = 1u << 6,        // an indirect near branch: "near"
  kFar = 1u << 7,         // an indirect far branch: "far"
  kSizeSuffix = 1u << 8,  // the mnemonic takes b, w, d or q by operand size
  kHint = 1u << 9,        // a hint_nop: the number follows the mnemonic
  kNoSizeKw = 1u << 10,   // memory operands without a size keyword
  kVexL0 = 1u << 11,      // VEX.L must be 0
  kAddrSize = 1u << 12,   // the mnemonic's alternatives go by address size
  kCyrix = 1u << 13,      // only under name-set bit 1
  kOldName = 1u << 14,    // only under name-set bit 2
  kNotCyrix = 1u << 15,   // not under name-set bit 1
  kNotOld = 1u << 16,     // not under name-set bit 2
  kInvalid64 = 1u << 17,  // not in 64-bit code
  kOnly64 = 1u << 18,     // only in 64-bit code
  kW0 = 1u << 19,         // REX.W or VEX.W must be 0
  kW1 = 1u << 20,         // must be 1
  kVexL1 = 1u << 21,      // VEX.L must be 1
  kNoVvvv = 1u << 22,     // VEX.vvvv must be 1111
  kImm8Suffix = 1u << 23, // 3DNow!: the opcode follows the operands
  kEvex = 1u << 24,       // a VEX row that has an EVEX form of the same name
  kEvexOnly = 1u << 25,   // an EVEX form only
  kBcst = 1u << 26,       // EVEX: the memory operand may be broadcast (elements of 4 or 8 bytes by W)
  kRound = 1u << 27,      // EVEX: a register form may carry a rounding mode
  kSae = 1u << 28,        // EVEX: a register form may suppress exceptions
  kEvexW0 = 1u << 29,     // EVEX.W must be 0
  kEvexW1 = 1u << 30,     // EVEX.W must be 1
  kRepWord = 1u << 31,    // F3 shown as "rep" (no size letter)
  kL512 = 1ull << 32,     // EVEX: 512 bits only
  kElem2 = 1ull << 33,    // EVEX: a broadcast element is 2 bytes (half precision)
  kOwnDest = 1ull << 34,  // the destination is neither source register
};

// ModRM selection of a row.
struct TSelect {
  int8_t Reg = -1;     // the reg field, -1 any
  int8_t Mod = -1;     // 0 memory only, 3 register only, -1 either
  int16_t Exact = -1;  // the whole ModRM byte (a register form), -1 none
};

struct TOpRow {
  std::string_view Mnemonic;  // "a|b|c": by operand size 16, 32, 64
  std::vector<std::string_view> Operands;
  TSelect Select;
  TPrefix Prefix = kPfxNone;
  uint64_t Flags = 0;
  bool ModRM = false;  // the row reads a ModRM byte
};

// The rows of one opcode in one map, in table order.
const std::vector<TOpRow>& OpRows(TMap Map, uint8_t Opcode);
// Whether an opcode of a map reads a ModRM byte (any of its rows does).
bool OpNeedsModRM(TMap Map, uint8_t Opcode);

}  // namespace qor::x86

// Routines on signed 64-bit integers (Comp values) and extended reals:
// bit operations, shifts and rotates, products and quotients, bit scans,
// conditional comparison and power-of-two radix texts.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

using Comp = int64_t;
using Extended = long double;

// Unsigned quotient; the remainder stored. Divisor 0: run-time error 200.
uint32_t DivModU32(uint32_t Dividend, uint32_t Divisor, uint32_t& Remainder);

Extended TruncExt(Extended X);
// Rounded with the current rounding mode (to nearest after start).
Extended RoundExtToComp(Extended X);
Extended CeilExt(Extended X);
Extended FloorExt(Extended X);

// The Comp value of X the way the floating-point unit stores it: a value
// that is no number or out of range gives the integer indefinite
// (the most negative value).
Comp ExtToComp(Extended X);

inline Comp CompOr(Comp A, Comp B) { return A | B; }
inline Comp CompAnd(Comp A, Comp B) { return A & B; }
inline Comp CompXor(Comp A, Comp B) { return A ^ B; }
inline Comp CompNot(Comp A) { return ~A; }
Comp CompNeg(Comp A);
Comp CompShl(Comp A, uint32_t N);  // 0 when N > 63
Comp CompShr(Comp A, uint32_t N);  // logical; 0 when N > 63
Comp CompSar(Comp A, uint32_t N);  // arithmetic; the sign bit when N > 63
Comp CompMul(Comp A, Comp B);
Extended CompDivExt(Comp A, Comp B);
Comp CompDiv(Comp A, Comp B);
Comp CompMod(Comp A, Comp B);

// The processor condition Cond (0 overflow ... 15 greater) after comparing
// the 32-bit values A and B.
bool CompareByCondition(int32_t A, int32_t B, uint32_t Cond);
// The same for two 64-bit values compared as reals.
bool CompCompareByCondition(Comp A, Comp B, uint32_t Cond);

String CompToRadixStr(Comp V, uint32_t BitsPerDigit);
String CompToHexStr(Comp V);
String CompToBinStr(Comp V);
String CompToOctStr(Comp V);

int CompLowestBit(Comp A);   // -1 for 0
int CompHighestBit(Comp A);  // -1 for 0
int CompBitCount(Comp A);
bool CompIsPowerOf2(Comp A);

uint8_t RorByte(uint8_t V, uint32_t N);
uint8_t RolByte(uint8_t V, uint32_t N);
uint16_t RorWord(uint16_t V, uint32_t N);
uint16_t RolWord(uint16_t V, uint32_t N);
uint32_t RorLong(uint32_t V, uint32_t N);
uint32_t RolLong(uint32_t V, uint32_t N);
Comp CompRor(Comp A, uint32_t N);
Comp CompRol(Comp A, uint32_t N);

// Puts the floating-point unit into the program's mode: every exception
// masked, round to nearest.
void MaskFpuExceptions();

}  // namespace qor

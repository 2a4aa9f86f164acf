// Processor identification: which processor the program runs on, from
// CPUID, the time-stamp counter and, on a processor without CPUID, the
// machine status word and the floating-point unit, all asked through the
// installed probe (games/sysinfo/cpuprobe.h). The answers are kept in the
// process-wide variables below and turned into the texts the CPU
// information dialog shows and saves: a three-line summary, two blocks of
// cache sizes and a list of 594 lines that shows 18 CPUID result words bit
// by bit. Nothing here is stored; ResetCpuState puts it all back.
//
// The hardware CRC's choice asks the core's CpuHasSse42 (core/crc32c.h),
// which agrees with leaf 1 ECX bit 20 here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

class TCollection;

struct TCpuRecord {
  uint8_t ProcType = 0;    // leaf 1 EAX bits 12-15: 1 OverDrive, 2 dual processor
  uint8_t Family = 0;      // bits 8-11; without CPUID 3 or 4
  uint8_t Model = 0;       // bits 4-7; without CPUID 0-2, the signs of a floating-point unit
  uint8_t Stepping = 0;    // bits 0-3
  uint32_t Signature = 0;  // leaf 1 EAX
  uint32_t FeatureEdx = 0;
  uint32_t MiscEbx = 0;  // its low byte is the brand index
  uint32_t FeatureEcx = 0;
  char Vendor[13] = {};  // leaf 0 EBX, EDX, ECX, then a zero byte
  uint32_t Signature2 = 0;
  uint32_t Leaf3[4] = {};  // leaf 3 EDX, ECX, EBX, EAX (the serial number)
  uint32_t VendorHash = 0;  // the three vendor words XORed
  uint32_t Leaf2[4] = {};   // leaf 2 EAX, EDX, EBX, ECX (cache descriptors)
};

inline constexpr int kCpuFeatureWordCount = 18;
inline constexpr int kCpuGroupLines = 33;  // a header line and 32 bit lines
inline constexpr int kCpuFeatureLineCount = kCpuFeatureWordCount * kCpuGroupLines;  // 594
inline constexpr int kCpuFeatureNameWidth = 51;

// One bit's name, padded with blanks to 51 characters.
struct TCpuFeatureName {
  char Text[kCpuFeatureNameWidth] = {};
  std::string_view view() const { return std::string_view(Text, kCpuFeatureNameWidth); }
};

// The answers of the operations below.
extern TCpuRecord CpuRecord;           // CpuDetect
extern uint32_t CpuSignature;          // HasCpuidSignature: the source of the summary's family
extern uint32_t MaxBasicLeaf;          // ReadCacheSizes: EAX of leaves 0 and 0x80000000
extern uint32_t MaxExtLeaf;
extern int32_t CacheL1Data;            // ReadCacheSizes, in bytes; -1 unknown
extern int32_t CacheL1Code;
extern int32_t CacheL2;
extern int32_t CacheL3;
extern uint32_t CpuFeatureWords[kCpuFeatureWordCount];  // ReadFeatureWords
extern int32_t CpuMhz;                 // the clock measured last; 0 until then

// The names of the bits of the feature words: block k (32 names, by bit
// number) names word k; a reserved bit is "(reserved)".
extern const std::array<TCpuFeatureName, kCpuFeatureWordCount * 32> CpuFeatureNames;

// Every variable above back to its start.
void ResetCpuState();

// Whether the processor has CPUID.
bool CpuidPresent();
// False without CPUID. Otherwise CpuSignature := EAX of leaf 0 when it
// lies in 0x500-0x5FF (the early processors that report their signature
// there), else EAX of leaf 1; true when it is not 0.
bool HasCpuidSignature();
// Fills CpuRecord (zeroed first).
void CpuDetect();
// Fills MaxBasicLeaf, MaxExtLeaf and the four cache sizes by the vendor
// of leaf 0.
void ReadCacheSizes();
// The clock in MHz: the counter's run over a 512 ms sleep divided by the
// microseconds that passed meanwhile, rounded.
int32_t MeasureCpuMhz();
// Fills CpuFeatureWords; a leaf beyond its maximum gives 0.
void ReadFeatureWords();
// The 12 characters of leaf 0.
String CpuVendorString();
// The 48 characters of leaves 0x80000002-0x80000004 as they stand, or
// empty when leaf 0x80000000 reports fewer.
String CpuBrandString();
// The 16 bytes of leaf 0x8FFFFFFF (EAX, EBX, ECX, EDX); empty when all
// are 0.
String CpuMysteryString();
// The vendor's and the model's name from CpuRecord.
String CpuModelName();
// Three lines, each ended by CR: vendor and clock; family, model and
// stepping; the brand string or the model's name. Zero bytes show as
// blanks.
String CpuSummaryText();
// Language text 486 when Bytes < 0, else the size in KiB.
String CacheSizeText(int32_t Bytes);
// The level-1 code and data caches, or (Second) the level-2 and level-3
// caches: two lines, each beginning with a blank and ended by CR.
String CacheText(bool Second);
// The feature words read again (ReadFeatureWords), then List (a string
// collection kept in insertion order) emptied and filled with the 594
// lines: for each word a header with the word in hexadecimal, then one
// line per bit with its name and "+" or "-".
void FillCpuFeatureList(TCollection* List);
// The privilege level of the running code (0 the most privileged).
uint32_t CpuPrivilegeLevel();
// Clears bit 22 of model-specific register 0x1A0, the cap on the basic
// leaves CPUID reports; false when the register cannot be read or
// written (always in a Linux program).
bool LiftCpuidLimit();
// The time-stamp counter into Value when the processor has CPUID;
// otherwise false and Value untouched. Games seed from it.
bool ReadTsc(uint64_t& Value);

// The build's conditional-compilation symbols as one text:
// "[DEFINES/" + symbols separated by "/" + "]".
String CompilerDefines();

}  // namespace qor

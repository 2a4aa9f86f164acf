/*
 * Holds a recorded key sequence in a heap block that grows as keys are added, each key packed with
 * its shift state into one 32-bit entry. Add fills the block and Get unpacks an entry for
 * playback, while Store and Load carry the entries through a stream. Keys, Limit and Count change
 * together: Limit is the room in the block, and Count never exceeds it.
 */
#include "shell/cmdline/macros.h"

#include <cstring>

#include "core/memory.h"
#include "core/streams.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/screen/drivers.h"

namespace qor {

TMacroBuffer::TMacroBuffer() : Limit(kMacroDelta) {
  Keys = static_cast<uint32_t*>(GetMem(sizeof(uint32_t) * Limit));
}

void TMacroBuffer::Done(bool Free) {
  FreeMem(Keys);
  Keys = nullptr;
  Limit = Count = 0;
  TBaseObject::Done(Free);
}

void TMacroBuffer::Load(TStream& S) {
  TBaseObject::Load(S);
  const auto limit = S.ReadNum<uint16_t>();
  const auto count = S.ReadNum<uint16_t>();
  if (S.Status != stOk) return;
  // A block that the stored entries would overrun, or one larger than a
  // buffer may grow, is not made.
  if (count > limit || limit > kMaxMacroKeys || count > (S.GetSize() - S.GetPos()) / 4) {
    S.Error(stReadError, 0);
    return;
  }
  // A Limit of 0 still gets one entry, so nil here can only mean that memory ran out.
  Keys = static_cast<uint32_t*>(SafeGetMem(sizeof(uint32_t) * (limit ? limit : 1)));
  if (!Keys) {
    S.Error(stReadError, 0);
    return;
  }
  Limit = limit;
  for (uint16_t i = 0; i < count && S.Status == stOk; ++i) Keys[i] = S.ReadNum<uint32_t>();
  Count = S.Status == stOk ? count : 0;
}

void TMacroBuffer::Store(TStream& S) {
  TBaseObject::Store(S);
  S.WriteNum(Limit);
  S.WriteNum(Count);
  for (uint16_t i = 0; i < Count; ++i) S.WriteNum(Keys[i]);
}

bool TMacroBuffer::Add(uint32_t KeyCode, uint8_t ShiftByte) {
  if (Count >= Limit) {
    // Growth stops above 65520; from exactly 65520 the block can still reach 65530, which fits the
    // 16-bit Limit.
    if (Limit > kMaxMacroKeys - kMacroDelta) return false;
    auto* bigger = static_cast<uint32_t*>(SafeGetMem(sizeof(uint32_t) * (Limit + kMacroDelta)));
    // The old block is still in place at this point, so a failed growth loses no recorded keys.
    if (!bigger) return false;
    if (Count) std::memcpy(bigger, Keys, sizeof(uint32_t) * Count);
    FreeMem(Keys);
    Keys = bigger;
    Limit = static_cast<uint16_t>(Limit + kMacroDelta);
  }
  const uint16_t shift = os::Console().ShiftState();
  // Key code 0x1E61 with shift byte 0x04 and shift word 0x0100 is kept as 0x01041E61. Higher bits
  // of KeyCode are dropped.
  Keys[Count++] = (KeyCode & 0xFFFF) | (uint32_t{ShiftByte} << 16) | (uint32_t{static_cast<uint8_t>(shift >> 8)} << 24);
  return true;
}

uint32_t TMacroBuffer::Get(int32_t Index) {
  // An index out of range gives 0 and leaves ShiftState alone.
  if (Index < 0 || Index >= Count) return 0;
  const uint32_t entry = Keys[Index];
  const auto shiftByte = static_cast<uint8_t>(entry >> 16);
  ShiftState = shiftByte;
  const uint32_t key = entry & 0xFFFF;
  return os::ComposeKeyCode(static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), shiftByte);
}

TBaseObject* LoadMacroBuffer(TStream& S) {
  // The load constructor allocates no block; Load would overwrite the pointer to one.
  auto* b = new TMacroBuffer(kLoadTag);
  b->Load(S);
  if (S.Status == stOk) return b;
  FreeObject(b);
  return nullptr;
}

}  // namespace qor

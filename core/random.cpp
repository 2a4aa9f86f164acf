/*
 * Sends seeding and drawing to whichever source is installed, so replacing it changes every later
 * number.
 */
#include "core/random.h"

#include "platform/clock.h"

namespace qor {
namespace {

LinearRandom gProgram;
RandomSource* gSource = &gProgram;

}  // namespace

RandomSource& Randoms() { return *gSource; }
void SetRandomSource(RandomSource* R) { gSource = R ? R : &gProgram; }

void Randomize() { gSource->Seed(os::MillisecondCounter()); }
void RandSeed(uint32_t S) { gSource->Seed(S); }

int32_t Random(int32_t N) {
  if (N <= 0) return 0;
  // The product's high 32 bits scale the draw into 0 .. N - 1: 0x80000000 with N = 10 gives 5.
  return static_cast<int32_t>((static_cast<uint64_t>(gSource->Next()) * static_cast<uint32_t>(N)) >> 32);
}

double RandomReal() { return gSource->Next() / 4294967296.0; }

uint32_t ScriptedRandom::Next() {
  if (Values_.empty()) return 0;
  const uint32_t v = Values_[Next_];
  Next_ = (Next_ + 1) % Values_.size();
  return v;
}

}  // namespace qor

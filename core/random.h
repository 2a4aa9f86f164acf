// The one source of random numbers for the whole program. The program's
// generator is a seeded linear congruential one; tests install a source of
// their own (SetRandomSource) to make random choices predictable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qor {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Seed(uint32_t S) = 0;
  // The next 32 random bits.
  virtual uint32_t Next() = 0;
};

// The installed source; the program's generator unless SetRandomSource
// installed another.
RandomSource& Randoms();
// Installs R (not owned); nullptr puts the program's generator back.
void SetRandomSource(RandomSource* R);

// Seeds the installed source from the millisecond counter.
void Randomize();
// Seeds the installed source with S.
void RandSeed(uint32_t S);
// A whole number 0 .. N - 1; 0 when N <= 0.
int32_t Random(int32_t N);
// A real number 0 <= X < 1.
double RandomReal();

// The program's generator: Seed' = Seed x 134775813 + 1, and Random(N)
// takes the high 32 bits of Seed' x N.
class LinearRandom : public RandomSource {
 public:
  void Seed(uint32_t S) override { Seed_ = S; }
  uint32_t Next() override { return Seed_ = Seed_ * 134775813u + 1u; }

 private:
  uint32_t Seed_ = 0;
};

// A source that answers the given values in turn, over and over; a value V
// makes Random(N) answer V x N / 2^32, so 0 gives 0 and 0xFFFFFFFF gives
// N - 1. Seeding starts the list again.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<uint32_t> Values) : Values_(std::move(Values)) {}
  void Seed(uint32_t) override { Next_ = 0; }
  uint32_t Next() override;

 private:
  std::vector<uint32_t> Values_;
  std::size_t Next_ = 0;
};

}  // namespace qor

// The program's single linear congruential stream. It is the only mutable global of the
// system besides the impurity host's, and its exact sequence is part of the behaviour.

#include "run/random.h"

namespace corvela {

namespace {
std::uint32_t randomState = 1;
}  // namespace

int next_random() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 32767u);
}

void seed_random(std::uint32_t seed) { randomState = seed; }

}  // namespace corvela

#pragma once

#include <cstdint>

namespace corvela {

// The program's one pseudo-random stream: x = x * 214013 + 2531011 (mod 2^32), output
// (x >> 16) & 32767, x = 1 at program start. Every random choice of a run draws from it,
// so the same description and data give the same result on every run.
int next_random();

// Sets the stream's state (cross-validation seeds it with the run tag).
void seed_random(std::uint32_t seed);

}  // namespace corvela

/*
 * next_random steps a linear congruential generator and returns its state shifted down 16 bits;
 * seed_random sets that state, so reseeding replays the sequence.
 */
#include "run/random.h"

#include <gtest/gtest.h>

namespace corvela {
namespace {

// x1 = 1 * 214013 + 2531011 = 2745024, >> 16 = 41; x2 = 2745024 * 214013 + 2531011 mod 2^32.
TEST(RandomStream, FollowsTheLinearCongruentialSequence) {
  seed_random(1);
  EXPECT_EQ(next_random(), 41);
  EXPECT_EQ(next_random(), 18467);
  EXPECT_EQ(next_random(), 6334);
  seed_random(1);
  EXPECT_EQ(next_random(), 41);
}

}  // namespace
}  // namespace corvela

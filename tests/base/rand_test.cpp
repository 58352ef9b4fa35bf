/*
 * Checks two random generators. One is held draw by draw against std::mt19937, through explicit
 * seeding, self-seeding on a first draw, reseeding and scaling to a real number. The other steps a
 * single word owned by the caller and is checked against its recurrence and its lookup table. The
 * first keeps its state in the global MtState, so its tests seed or clear that before drawing.
 */
#include "base/rand.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace {

// Inverse of the MT19937 output tempering, to plant a chosen output in the state.
uint32_t untemper(uint32_t y) {
  // Shifting by 18 twice clears all 32 bits, so this step undoes itself; so does the next, because
  // a second shift by 15 pushes the mask's bits out.
  y ^= y >> 18;
  y ^= (y << 15) & 0xefc60000u;
  uint32_t x = y;
  // The low 7 bits are right from the start and each pass settles 7 more, so the fifth pass is
  // more than enough.
  for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9d2c5680u);
  y = x;
  return y ^ (y >> 11) ^ (y >> 22);
}

TEST(Rand, SeededOneMatchesReferenceOverAHundredThousandDraws) {
  mt_seed(1);
  std::mt19937 ref(1);
  EXPECT_EQ(rand_int32(), 1791095845u);
  EXPECT_EQ(rand_int32(), 4282876139u);
  EXPECT_EQ(rand_int32(), 3093770124u);
  ref.discard(3);
  for (int i = 3; i < 100000; ++i) ASSERT_EQ(rand_int32(), ref()) << i;
}

TEST(Rand, DrawingBeforeAnySeedingSeeds5489) {
  static_assert(kMtDefaultSeed == std::mt19937::default_seed);
  MtState = Mt19937State{};
  std::mt19937 ref;
  uint32_t last = 0;
  for (int i = 0; i < 10000; ++i) {
    last = rand_int32();
    ASSERT_EQ(last, ref()) << i;
  }
  // The C++ standard's check of a default-seeded mt19937: its 10,000th draw. Holds the game's
  // generator to MT19937 itself, not only to the library's.
  EXPECT_EQ(last, 4123659995u);
  EXPECT_EQ(MtState.seeded, 1);
}

TEST(Rand, ReseedingRestartsTheSequence) {
  mt_seed(77);
  const uint32_t a = rand_int32(), b = rand_int32();
  for (int i = 0; i < 700; ++i) rand_int32();  // past a regeneration
  mt_seed(77);
  EXPECT_EQ(rand_int32(), a);
  EXPECT_EQ(rand_int32(), b);
}

TEST(Rand, Real2ScalesByTwoToTheMinus32) {
  mt_seed(1);
  EXPECT_DOUBLE_EQ(rand_real2(), 1791095845.0 / 4294967296.0);
  // Plant the largest output as the next draw.
  mt_seed(1);
  // The first draw after seeding regenerates the state and would overwrite a word planted before
  // it.
  rand_int32();
  MtState.word[MtState.next] = untemper(0xffffffffu);
  const double top = rand_real2();
  EXPECT_LT(top, 1.0);
  EXPECT_EQ(top, 1.0 - 1.0 / 4294967296.0);
  // Floats just below 1 lie 2^-24 apart, so narrowing 1 - 2^-32 rounds up to 1.
  EXPECT_EQ(float(top), 1.0f);
}

TEST(FastRand, StepsFollowRotateAddXor) {
  uint32_t w = kFastRandStart;
  EXPECT_EQ(frand_step(w), 0x8945fa2fu);
  EXPECT_EQ(frand_step(w), 0x95b75d85u);
  EXPECT_EQ(frand_step(w), 0xac5212e9u);
  EXPECT_EQ(w, 0xac5212e9u);
  uint32_t want = w;
  for (int i = 0; i < 1000; ++i) {
    want = (std::rotl(want, 1) + 1) ^ 0x873ca9e5u;
    ASSERT_EQ(frand_step(w), want) << i;
  }
}

TEST(FastRand, ThreeWordsGiveTheSameSequenceFromTheSameStart) {
  uint32_t words[3] = {kFastRandStart, kFastRandStart, kFastRandStart};
  for (int i = 0; i < 50; ++i) {
    const uint32_t a = frand_step(words[0]);
    EXPECT_EQ(frand_step(words[1]), a);
    EXPECT_EQ(frand_step(words[2]), a);
  }
}

TEST(FastRand, TableValuesComeFromSixBitFields) {
  const uint32_t x = 0x8945fa2fu;
  // The default shift of 8 gives index 0xfa & 63 = 58; a shift of 17 gives 34.
  EXPECT_EQ(frand_value(x), FastRandTable[(x >> 8) & 63]);
  EXPECT_EQ(frand_value(x, 17), FastRandTable[(x >> 17) & 63]);
  EXPECT_EQ(frand_value(0x00003f00u), FastRandTable[63]);
  EXPECT_EQ(FastRandTable[7], 1.0f);
  EXPECT_EQ(FastRandTable[8], 0.05f);
  EXPECT_EQ(FastRandTable[31], 0.978f);
  EXPECT_EQ(FastRandTable[63], 1.0f);
  for (float v : FastRandTable) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }
}

}  // namespace

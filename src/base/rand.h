#pragma once
// The game's two random generators: MT19937 behind rand_int32 / rand_real2, and the cheap
// generator stepped in place in three words of the system object.
#include <cstdint>

// MT19937 in its reference layout: regenerated in one pass when the words run out.
struct Mt19937State {
  static constexpr int kWords = 624;
  uint32_t word[kWords] = {};
  int32_t next = 0;  // index of the next word to temper
  int32_t left = 1;  // draws until the next regeneration, plus one
  int32_t seeded = 0;
};

// The one generator every caller shares.
extern Mt19937State MtState;

inline constexpr uint32_t kMtDefaultSeed = 5489;  // used when drawn from before any seeding

void mt_seed(uint32_t seed);
uint32_t rand_int32();
// rand_int32() * 2^-32: in [0, 1) (the largest draw rounds to 1.0 as a float).
double rand_real2();

// The in-place generator. The three words start at kFastRandStart; word A is the general
// sequence, B and C serve particle and effect code that wants its own.
inline constexpr uint32_t kFastRandStart = 0x873ca9e4;
inline constexpr uint32_t kFastRandXor = 0x873ca9e5;
inline constexpr int kFastRandTableSize = 64;
extern const float FastRandTable[kFastRandTableSize];

// word := (rotl(word, 1) + 1) XOR 0x873ca9e5; returns the new value.
inline uint32_t frand_step(uint32_t& word) {
  word = ((word << 1 | word >> 31) + 1) ^ kFastRandXor;
  return word;
}

// The table value at bits shift..shift+5 of a stepped word (shift 8 in most places; 11, 14 and
// 17 take further values from the same step).
inline float frand_value(uint32_t x, int shift = 8) {
  return FastRandTable[(x >> shift) & (kFastRandTableSize - 1)];
}

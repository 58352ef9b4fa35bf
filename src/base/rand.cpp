#include "base/rand.h"

Mt19937State MtState;

const float FastRandTable[kFastRandTableSize] = {
    0.0f,   0.142f, 0.285f, 0.428f, 0.57f,  0.713f, 0.856f, 1.0f,    //
    0.05f,  0.178f, 0.307f, 0.435f, 0.564f, 0.692f, 0.821f, 0.95f,   //
    0.023f, 0.052f, 0.118f, 0.227f, 0.318f, 0.364f, 0.408f, 0.453f,  //
    0.531f, 0.576f, 0.618f, 0.662f, 0.708f, 0.848f, 0.923f, 0.978f,  //
    0.0f,   0.037f, 0.064f, 0.113f, 0.146f, 0.179f, 0.228f, 0.256f,  //
    0.284f, 0.337f, 0.365f, 0.393f, 0.415f, 0.444f, 0.463f, 0.492f,  //
    0.509f, 0.538f, 0.557f, 0.586f, 0.63f,  0.661f, 0.692f, 0.723f,  //
    0.754f, 0.785f, 0.816f, 0.847f, 0.878f, 0.906f, 0.953f, 1.0f,
};

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908b0df;
constexpr uint32_t kUpperMask = 0x80000000;
constexpr uint32_t kLowerMask = 0x7fffffff;

uint32_t twist(uint32_t u, uint32_t v) {
  return (((u & kUpperMask) | (v & kLowerMask)) >> 1) ^ ((v & 1) ? kMatrixA : 0);
}

void regenerate(Mt19937State& s) {
  if (!s.seeded) mt_seed(kMtDefaultSeed);
  s.left = Mt19937State::kWords;
  s.next = 0;
  constexpr int n = Mt19937State::kWords;
  for (int i = 0; i < n; ++i) {
    s.word[i] = s.word[(i + kShift) % n] ^ twist(s.word[i], s.word[(i + 1) % n]);
  }
}

}  // namespace

void mt_seed(uint32_t seed) {
  Mt19937State& s = MtState;
  s.word[0] = seed;
  for (uint32_t i = 1; i < Mt19937State::kWords; ++i) {
    const uint32_t prev = s.word[i - 1];
    s.word[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
  }
  s.left = 1;
  s.seeded = 1;
}

uint32_t rand_int32() {
  Mt19937State& s = MtState;
  if (--s.left == 0) regenerate(s);
  uint32_t y = s.word[s.next++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double rand_real2() {
  // Exact in double: 32 significant bits.
  return double(rand_int32()) * (1.0 / 4294967296.0);
}

// libFuzzer target over the action records read from kind byte blocks: the first byte picks a
// layout, the rest is the block, copied to a buffer of its exact size so that under
// AddressSanitizer any read past it traps. Every layout is also read from the whole block, and
// a chain from it into a short array.
#include <cstdint>
#include <vector>

#include "game/enemy/core/enemy_act_records.h"

namespace {

template <typename T>
void one(const uint8_t* p, size_t n) {
  T r{};
  const bool ok = act_decode(p, n, &r);
  (void)ok;
}

using DecodeFn = void (*)(const uint8_t*, size_t);
constexpr DecodeFn kDecoders[] = {
    one<ActMotion>,        one<ActMotionPair>,      one<ActMotionRec>,   one<ActMotionRecUntil>,
    one<ActMotionMove>,    one<ActMotionTimed>,     one<ActMotionThink>, one<ActAppear>,
    one<ActAppear3>,       one<ActFlinch>,          one<ActFlinchTurn>,  one<ActHeld>,
    one<ActStagger>,       one<ActMotionFace>,      one<ActKnockdown>,   one<ActDownMotion>,
    one<ActFlinchPush>,    one<ActDieFacing>,       one<ActDeathMotion>, one<ActReactTurn>,
    one<EnemyWindow>,      one<ActFlinchDir[2]>,    one<ActKnockback[2]>,
};
constexpr size_t kCount = sizeof(kDecoders) / sizeof(kDecoders[0]);
constexpr size_t kChainMax = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t> block(data + 1, data + size);
  const uint8_t* p = block.empty() ? nullptr : block.data();
  kDecoders[data[0] % kCount](p, block.size());
  for (DecodeFn fn : kDecoders) fn(p, block.size());
  ActChainEntry chain[kChainMax];
  const size_t n = act_decode_chain(p, block.size(), chain, kChainMax);
  if (n == 0 || n > kChainMax) __builtin_trap();
  const uint16_t last = chain[n - 1].motion;
  if (last != kChainEnd8 && last != kChainEnd16) __builtin_trap();
  return 0;
}

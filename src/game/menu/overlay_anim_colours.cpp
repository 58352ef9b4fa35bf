// The emitters' colour cycles. Each runs smoothly from its first entries to entry 32 and back
// to near its start at entry 63; the entries between the fixed ones step linearly per channel.
#include <array>

#include "game/menu/overlay_anim.h"

namespace {

struct Anchors {
  uint32_t e0, e1, e2, e32, e63;
};

constexpr uint32_t channel(uint32_t c, int n) { return (c >> (8 * n)) & 0xff; }

// Entry i of the straight line from entry i0 (colour a) to entry i1 (colour b).
constexpr uint32_t between(uint32_t a, uint32_t b, int i0, int i1, int i) {
  uint32_t out = 0;
  for (int n = 0; n < 3; ++n) {
    const int from = int(channel(a, n)), to = int(channel(b, n));
    out |= uint32_t(from + (to - from) * (i - i0) / (i1 - i0)) << (8 * n);
  }
  return out;
}

constexpr std::array<uint32_t, 64> cycle(const Anchors& k) {
  std::array<uint32_t, 64> t{};
  t[0] = k.e0;
  t[1] = k.e1;
  for (int i = 2; i <= 32; ++i) t[i] = between(k.e2, k.e32, 2, 32, i);
  for (int i = 33; i <= 63; ++i) t[i] = between(k.e32, k.e63, 32, 63, i);
  return t;
}

}  // namespace

constexpr std::array<std::array<uint32_t, 64>, 3> OverlayColourCycles = {
    cycle({0x52C0C8, 0x50BEC4, 0x4EBDC1, 0x50B17B, 0x50BEC5}),
    cycle({0xB89458, 0xB79057, 0xB68D56, 0x8F524C, 0xB69257}),
    cycle({0x612EB7, 0x602CB6, 0x5F2AB6, 0x552B9C, 0x602DB6}),
};

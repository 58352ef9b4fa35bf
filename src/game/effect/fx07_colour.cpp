// The trails' colour handlers and their colour tables, and the cycle of the manager's glow colour
// (kind 19).
#include <array>

#include "game/effect/effect_frame_list.h"
#include "game/effect/fx07_common.h"
#include "game/effect/fx07_tables.h"

namespace {

using namespace fx07;

struct Key {
  uint32_t index, colour;
};

// The tables are known only at a few entries (their ends, and the middle of the ramps that go
// out and back); the entries between are filled linearly per channel, the known ones kept exact.
template <size_t N, size_t K>
constexpr std::array<uint32_t, N> ramp(const Key (&keys)[K]) {
  std::array<uint32_t, N> out{};
  for (size_t k = 0; k + 1 < K; ++k) {
    const Key a = keys[k], b = keys[k + 1];
    for (uint32_t i = a.index; i <= b.index; ++i) {
      uint32_t c = 0;
      for (uint32_t shift = 0; shift < 24; shift += 8) {
        const int32_t ca = int32_t(a.colour >> shift & 0xff),
                      cb = int32_t(b.colour >> shift & 0xff);
        const int32_t span = int32_t(b.index - a.index), at = int32_t(i - a.index);
        const int32_t v = ca + ((cb - ca) * at + (cb >= ca ? span / 2 : -(span / 2))) / span;
        c |= uint32_t(v & 0xff) << shift;
      }
      out[i] = c;
    }
  }
  return out;
}

constexpr Key kRampA[] = {{0, 0x7c1a36}, {16, 0x762048}, {31, 0x7b1a37}};
constexpr Key kRampB[] = {{0, 0xfff8f8}, {1, 0xfef4df}, {14, 0x541734}, {15, 0x410f2b}};
constexpr Key kFlickerA[] = {{0, 0x24381e}, {16, 0x2f3800}, {31, 0x24381c}};
constexpr Key kFlickerB[] = {{0, 0x144dce}, {16, 0x0b07b3}, {31, 0x1348cc}};
constexpr Key kRampC[] = {{0, 0x386188}, {16, 0x2f4569}, {31, 0x356088}};
constexpr Key kCycle[] = {{0, 0xfca271}, {1, 0xfc9c76}, {62, 0xeda772}, {63, 0xf4a471}};

constexpr std::array<uint32_t, 32> TrailColourRampA = ramp<32>(kRampA);
constexpr std::array<uint32_t, 16> TrailColourRampB = ramp<16>(kRampB);
// The first half for kind 0, the second for kind 1.
constexpr std::array<uint32_t, 32> TrailFlickerColours[2] = {ramp<32>(kFlickerA),
                                                             ramp<32>(kFlickerB)};
constexpr std::array<uint32_t, 32> TrailColourRampC = ramp<32>(kRampC);
constexpr std::array<uint32_t, 64> GlowCycleColours = ramp<64>(kCycle);

static_assert(TrailColourRampA[16] == 0x762048 && TrailColourRampB[15] == 0x410f2b);
static_assert(GlowCycleColours[62] == 0xeda772 && TrailFlickerColours[1][31] == 0x1348cc);

// Frame lists of the special mode, by the list a trail was made with.
uint8_t special_list(uint8_t list) {
  static constexpr uint8_t kMap[][2] = {{1, 2},   {11, 21}, {12, 22}, {13, 23}, {14, 24},
                                        {25, 28}, {26, 29}, {27, 30}, {31, 33}, {32, 34}};
  for (const auto& m : kMap)
    if (m[0] == list) return m[1];
  return list;
}

const PartRow* row_of(const Params& p) {
  return p.row_ptr && emu::mem_range_ok(p.row_ptr, sizeof(PartRow))
             ? emu::to_ptr<PartRow>(p.row_ptr)
             : nullptr;
}

// Handler 0: the special mode's frame list and colour while the player is in it.
void special_mode(EffectInstance* e, Params& p) {
  const bool special = (fx07_player_flags() & kSpecialMode) != 0;
  const PartRow* row = row_of(p);
  if (special && !p.colour_step) {
    effect_frame_list(e, special_list(p.colour_list));
    set_rgb(e, 0xc07299);
    p.fade_out = uint8_t(p.alpha_max >> 3);
    if (p.colour_mode & 0x40) p.tip_scale = 1.2f;
    p.colour_step = 1;
  } else if (!special && p.colour_step) {
    effect_frame_list(e, p.colour_list);
    set_rgb(e, p.colour_save);
    if (row) {
      p.fade_out = uint8_t(p.alpha_max >> (row->fade_shift & 31));
      if (p.colour_mode & 0x40) p.tip_scale = row->tip_scale;
    }
    p.colour_step = 0;
  }
}

// Handler 1: the glow colour while the timed power state lasts.
void power_state(EffectInstance* e, Params& p) {
  if (fx07_player_flags() & kPowerState) {
    if (!p.colour_step) effect_frame_list(e, 1);
    p.colour_step = 1;
    set_rgb(e, g_EffectManager.work.glow_colour);
  } else if (p.colour_step) {
    effect_frame_list(e, 0);
    set_rgb(e, p.colour_save);
    p.colour_step = 0;
  }
}

uint32_t blend(uint32_t a, uint32_t b, int32_t t) {
  uint32_t c = 0;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const int32_t ca = int32_t(a >> shift & 0xff), cb = int32_t(b >> shift & 0xff);
    c |= uint32_t((ca * (100 - t) + cb * t) / 100 & 0xff) << shift;
  }
  return c;
}

}  // namespace

namespace fx07 {

void colour_handler(EffectInstance* e) {
  Params& p = params(e);
  switch (p.colour_mode & 0x0f) {
    case 0:
      special_mode(e, p);
      break;
    case 1:
      power_state(e, p);
      break;
    case 2:
      set_rgb(e, TrailColourRampA[p.colour_step++ & 31]);
      break;
    case 3:
      if (p.colour_step <= 15) set_rgb(e, TrailColourRampB[p.colour_step++]);
      break;
    case 4: {
      const uint32_t at = g_EffectManager.update_passes & 31;
      set_rgb(e, TrailFlickerColours[kind_of(e) == 1][at]);
      break;
    }
    case 5:
      set_rgb(e, TrailColourRampC[p.colour_step++ & 31]);
      break;
    default:
      break;
  }
}

// Kind 19: never drawn; writes the colour the power-state trails take. The blend (0-100) is kept
// in state byte 1.
void glow_cycle(EffectInstance* e) {
  constexpr uint32_t kOwn = 0x70231e19, kAlpha = 0x70000000;
  constexpr uint8_t kBlendStep = 5;
  uint32_t& glow = g_EffectManager.work.glow_colour;
  const uint32_t target = GlowCycleColours[g_EffectManager.update_passes & 63] | kAlpha;
  const bool power = (fx07_player_flags() & kPowerState) != 0;
  uint8_t& amount = e->state[1];
  switch (e->state[0]) {
    case 0:
      e->flags = 0;
      e->colour = kOwn;
      e->state[0] = 1;
      break;
    case 1:
      glow = e->colour;
      if (power) {
        amount = 0;
        e->state[0] = 2;
      }
      break;
    case 2:
      if (power) {
        amount = uint8_t(amount + kBlendStep);
        if (amount >= 100) {
          glow = target;
          e->state[0] = 3;
          break;
        }
      } else {
        amount = uint8_t(amount > kBlendStep ? amount - kBlendStep : 0);
        if (amount == 0) {
          glow = e->colour;
          e->state[0] = 1;
          break;
        }
      }
      glow = blend(e->colour, target, amount) | kAlpha;
      break;
    default:
      glow = target;
      if (!power) {
        amount = 100;
        e->state[0] = 2;
      }
      break;
  }
}

}  // namespace fx07

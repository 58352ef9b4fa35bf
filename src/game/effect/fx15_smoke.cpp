// A smoke puff of a burst: a family-3 child that holds, fades out and comes to rest while it
// rises, coloured by one of the area's colour-animation tables.
#include <cstdint>

#include "game/effect/effect_frame_list.h"
#include "game/effect/fx03_child.h"
#include "game/effect/fx15_common.h"
#include "game/effect/fx15_routines.h"

namespace {

using namespace fx15;

constexpr uint16_t kPuffFlags =
    kEffectVisible | kEffectMove | kEffectFirstMove | kEffectBaseMotion;
constexpr uint32_t kPuffList = 19;
constexpr uint32_t kTableHead = 4;
constexpr uint32_t kBuiltinTables = 8;
constexpr uint8_t kCycleFlags = 0x41;  // delay 1, 256 entries, running

struct Timing {
  uint32_t hold, fade_out;
  uint8_t cycle_step;
};

// The colour step shrinks as the puff lasts longer: at the lowest draws 60 updates x 8, 30 x 16
// and 120 x 4 all come to 480, so each timing moves about equally far through its colour table.
Timing timing(EffectInstance* burst, uint8_t rule) {
  switch (rule) {
    case 0: {
      const uint32_t h = 20 + (rand_r(burst) & 3);
      return {h, 40 + (rand_r(burst) & 7), 8};
    }
    case 1: {
      const uint32_t h = 10 + (rand_r(burst) & 3);
      return {h, 20 + (rand_r(burst) & 7), 16};
    }
    default: {
      const uint32_t h = 40 + (rand_r(burst) & 3);
      return {h, 80 + (rand_r(burst) & 7), 4};
    }
  }
}

// Colour-animation table t: 0-7 the manager's own, 8 and up in the area's description block.
// Null for a table outside that block, or a block without colour tables.
const uint8_t* colour_table(uint8_t t) {
  const EffectManager& m = g_EffectManager;
  if (t < kBuiltinTables)
    return m.colour_animation ? m.colour_animation.get() + t * kColourAnimationEntrySize
                              : nullptr;
  if (!m.description_sub || !m.descriptions) return nullptr;
  // Sums in 64 bits, so that a large address plus the table offset cannot wrap round and pass the
  // end test below.
  const uint64_t start = uint64_t(m.description_sub.addr) +
                         uint64_t(t - kBuiltinTables) * kColourAnimationEntrySize;
  const uint64_t end = uint64_t(m.descriptions.addr) + m.descriptions_size;
  // The whole entry has to fit in the block, not just its first byte.
  if (start + kColourAnimationEntrySize > end) return nullptr;
  return emu::to_ptr<uint8_t>(uint32_t(start));
}

}  // namespace

// Needs a burst whose row is not null and whose colour and blend are already set; burst_step sees
// to both before its puff loop.
void fx15_smoke_init(EffectInstance* puff, EffectInstance* burst) {
  const BurstFields& f = fields<BurstFields>(burst);
  const BurstShape b = burst_shape(burst);
  const uint32_t s = b.row->size;
  puff->flags = kPuffFlags;
  puff->blend = burst->blend;
  puff->depth_bias = -20;
  puff->draw_kind = 1;
  effect_frame_list(puff, kPuffList);

  // Larger bursts get larger and more varied puffs: size 15 gives 72 plus 0 to 127, size 3 gives
  // 24 or 25, and size 0 always 12. The size must not exceed 15, or the unsigned subtraction
  // wraps.
  puff->scale = uint16_t(4 * (s + 3) + (rand_r(burst) & (127u >> ((15 - s) / 2))));
  puff->rotation = uint16_t(rand_r(burst) & 4095);
  puff->position = burst->position;
  puff->prev_position = burst->position;

  const Timing t = timing(burst, b.row->puff_timing);
  Fx03ChildFields& c = *std::launder(reinterpret_cast<Fx03ChildFields*>(puff->parameters));
  puff->state[0] = kFx03ChildHold;
  c.fade_counter = uint16_t(t.hold);
  c.fade_out = uint16_t(t.fade_out);
  const uint32_t life = t.hold + t.fade_out + 4;
  c.life = uint16_t(life);
  c.alpha_max = alpha(burst);
  // Growth follows the starting scale: a puff of 72 gets 4 + 2, plus 0 or 1.
  c.scale_speed = int16_t(puff->scale / 16 + 2 + (rand_r(burst) & 1));
  const int16_t spin = int16_t(1 + (rand_r(burst) & 7));
  // The amount is 1 to 8 and the sign a separate draw, so no puff is without spin.
  c.spin_speed = (rand_r(burst) & 1) ? int16_t(-spin) : spin;

  ColorCycle& cycle = c.color_cycle;
  const uint8_t* table = colour_table(f.colour_table);
  if (table) {
    // Byte 1 of the table's head decides whether the colours loop; the colours themselves start
    // after the head.
    cycle.flags = uint8_t(kCycleFlags | (table[1] ? kColorCycleLoop : 0));
    cycle.step = t.cycle_step;
    cycle.countdown = 1;
    cycle.index = 0;
    cycle.table = emu::cptr<uint32_t>(emu::to_addr(table) + kTableHead);
    // Takes the first colour at once, but with the burst's alpha in place of the table's top byte.
    puff->colour = (cycle.table.get()[0] & 0x00ffffffu) | uint32_t(alpha(burst)) << 24;
  } else {
    // No table to cycle: the puff keeps the burst's colour.
    cycle = ColorCycle{};
    puff->colour = burst->colour;
  }

  const Vec4 d = burst_direction(burst, b);
  const float speed = b.k * b.row->puff_speed + rand_f(burst) * b.k * b.row->puff_speed_range;
  puff->velocity = Vec4{d.x * speed, d.y * speed, d.z * speed, 0.0f};
  // Slows the puff evenly to a stop over its life: a speed of 6.4 with a life of 64 loses 0.1 each
  // update.
  const float rest = -1.0f / float(life);
  puff->acceleration = Vec4{puff->velocity.x * rest, puff->velocity.y * rest,
                            puff->velocity.z * rest, 0.0f};
  const float base = b.mode == 1 ? b.row->slow_rise : b.row->rise;
  const float range = b.mode == 1 ? b.row->slow_rise_range : b.row->rise_range;
  // Added after the slowing is set, so the rise comes on top of it and the puff still gains height
  // as its burst speed runs out.
  puff->acceleration.y += b.k * base + rand_f(burst) * b.k * range;
}

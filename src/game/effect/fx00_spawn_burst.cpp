// Setting up a particle burst, in a file of its own so that tests of the families that ask for
// bursts can record the requests in its place.
#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx00_burst.h"

namespace {

constexpr uint32_t kEventBit = 0x40000000;
constexpr uint32_t kEventCategory = 0x2;
constexpr uint8_t kLargestPoolType = 2;

}  // namespace

void fx00_spawn_burst(const Vec4& position, const Vec4& force, uint32_t category,
                      uint32_t colour, uint32_t counts, uint32_t spreads, uint32_t angles,
                      uint32_t draw_word, float speed, float offset) {
  // A burst of no particles would hold an empty pool until its frames ran out: make none.
  if ((counts & 0xff) == 0) return;
  EffectInstance* e = effect_create(0, category);
  if (!e) return;
  if (state_word_a() & kEventBit) e->category |= kEventCategory;
  const Fx00Burst b{e};
  e->colour = colour;
  b.count() = uint8_t(counts);
  b.pool_type() = uint8_t(counts >> 8);
  b.frames() = uint8_t(counts >> 16);
  b.fade() = uint8_t(counts >> 24);
  b.set_spreads(spreads);
  e->angle_x = int16_t(angles & 0xffff);
  e->angle_y = int16_t(angles >> 16);
  e->angle_z = int16_t(draw_word & 0xfff);
  e->blend = uint8_t(draw_word >> 16);
  b.base_move() = uint8_t(draw_word >> 24);
  b.set_speed(speed);
  b.set_offset(offset);
  b.use_offset() = offset != 0.0f;
  e->position = position;
  e->acceleration = force;
  if (b.pool_type() > kLargestPoolType) b.pool_type() = kLargestPoolType;
  if (b.fade() == 0) b.fade() = 1;
  if (b.frames() == 0) b.frames() = 1;
}

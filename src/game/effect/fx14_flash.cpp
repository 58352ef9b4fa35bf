// Family 14 kinds 3 and 13-16: flashes, rings and the impact marks of a weapon on the ground.
#include "base/heap.h"
#include "game/effect/fx14.h"
#include "game/effect/fx14_internal.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/heap.h"

using namespace fx14;

namespace {

constexpr uint32_t kImpactCategory = 0x10200;
constexpr uint8_t kRingBufferMark = 5;
constexpr uint32_t kRingBufferSize = 16;
constexpr uint32_t kCornerBufferSize = 64;
constexpr uint8_t kSpriteMode = 0, kRingMode = 1;
constexpr uint8_t kDrawSprite = 1, kDrawQuad = 2, kDrawRing = 12;

// Last aim angles handed to fx14_set_aim_angles. fx14_flash_init_ring reads them, so they must be
// set before the ring is initialised.
int16_t g_aim_x = 0, g_aim_y = 0;

uint32_t add_rgb(uint32_t colour, uint32_t add) {
  uint32_t out = colour & 0xff000000;
  for (uint32_t s = 0; s < 24; s += 8) {
    // Channels saturate one by one so that none carries into the next: 0xF0 plus 0x40 gives 0xFF.
    const uint32_t v = ((colour >> s) & 0xff) + add;
    out |= (v > 255 ? 255 : v) << s;
  }
  return out;
}

uint32_t with_alpha(uint32_t colour, uint32_t alpha) {
  return (colour & 0xffffff) | (alpha & 0xff) << 24;
}

uint32_t alpha_of(const EffectInstance* e) { return e->colour >> 24; }

bool alloc_buffer(EffectInstance* e, uint32_t size) {
  void* b = heap_alloc(game_heap(), size, 16);
  if (!b) {
    kill(e);
    return false;
  }
  std::memset(b, 0, size);
  e->buffer = emu::to_addr(b);
  return true;
}

void write_radii(EffectInstance* e) {
  if (!e->buffer) return;
  uint8_t* b = emu::to_ptr<uint8_t>(e->buffer);
  b[0] = kRingBufferMark;
  std::memcpy(b + 8, &e->acceleration.x, 4);
  std::memcpy(b + 12, &e->acceleration.y, 4);
}

void ring_common(EffectInstance* e, uint32_t colour, int8_t alpha_step, float inner, float outer,
                 float inner_growth, float outer_growth) {
  e->flags |= kEffectVisible;
  set_instance_frame(e, 5);
  e->colour = colour;
  Params& q = params(e);
  q.alpha_step = alpha_step;
  q.end_mode = kRingMode;
  e->draw_kind = kDrawRing;
  // For rings the acceleration vector holds no motion: x and y are the radii, z and w what flash
  // adds to them per call. The buffer that carries the radii is made by flash on its first call.
  e->acceleration = Vec4{inner, outer, inner_growth, outer_growth};
}

// The burst and wide rings: tilted by x, turned at random about y, coloured once through a ramp.
void ring_once(EffectInstance* e, int32_t x, Random& rnd, Fx14Ramp ramp, uint8_t length) {
  e->angle_x = int16_t(x);
  e->angle_y = int16_t(rnd.bits(0xfff));
  e->angle_z = 0;
  Params& q = params(e);
  q.ramp = 0;
  q.second_ramp = fx14_ramp(ramp);
  q.ramp_length = length;
}

// Colour from the ramps, then the ramp index on.
void flash_colour(EffectInstance* e) {
  Params& q = params(e);
  // The first ramp repeats every 32 entries. The second runs once, and after ramp_length entries
  // the colour stays at the last one.
  if (q.ramp)
    e->colour = (e->colour & 0xff000000) | fx14_ramp_entry(q.ramp, q.ramp_index & 31);
  else if (q.second_ramp && q.ramp_index < q.ramp_length)
    e->colour = (e->colour & 0xff000000) | fx14_ramp_entry(q.second_ramp, q.ramp_index);
  ++q.ramp_index;
}

void ramp_step(EffectInstance* e) {
  Params& q = params(e);
  if (q.ramp_index < 32) {
    e->colour = (e->colour & 0xff000000) | fx14_ramp_entry(q.ramp, q.ramp_index);
    ++q.ramp_index;
  }
}

void corners(EffectInstance* e) {
  if (!(e->flags & kEffectCornerQuad) || !e->buffer) return;
  Mat4 r;
  // The square is built flat in the xz plane and then turned so that up points along velocity,
  // which here holds the surface normal.
  calc_matrix_vec_to_vec(r, Vec4{0, 1, 0, 0}, e->velocity);
  // The factor is close to the square root of 2 over 16, which makes the side of the square scale
  // / 8: at scale 1024 a corner lies 90.5 from the centre and the side is 128.
  const float h = float(e->scale) * 0.0883875f;
  const float d = h * calc_sin(e->rotation), c = h * calc_cos(e->rotation);
  const Vec4 local[4] = {{d, 0, c, 0}, {c, 0, -d, 0}, {-c, 0, d, 0}, {-d, 0, -c, 0}};
  Vec4* out = emu::to_ptr<Vec4>(e->buffer);
  for (uint32_t i = 0; i < 4; ++i) {
    Vec4 v;
    Vu0ApplyMatrix(v, r, local[i]);
    out[i] = Vec4{v.x + e->position.x, v.y + e->position.y, v.z + e->position.z, 1.0f};
  }
}

}  // namespace

namespace fx14 {

void flash(EffectInstance* e) {
  Params& q = params(e);
  // With an owner, velocity is an offset in the joint's space, and the position is rebuilt from it
  // on every call.
  if (GameObject* owner = owner_of(e)) {
    // A flash whose owner goes away stays where it is.
    if (removing(owner))
      e->owner = nullptr;
    else
      e->position = apply(joint_matrix(owner, q.joint), e->velocity);
  }
  if (e->state[0] == 0) {
    e->state[0] = 1;
    if (q.end_mode == kRingMode) {
      if (!alloc_buffer(e, kRingBufferSize)) return;
      write_radii(e);
    }
  } else {
    // Signed arithmetic lets the step reach zero or below and end the flash. Alpha 96 with a step
    // of -6 lasts 16 calls, from 96 down to 6, and the next call kills it.
    const int32_t a = int32_t(alpha_of(e)) + q.alpha_step;
    if (a <= 0) {
      kill(e);
      return;
    }
    e->colour = with_alpha(e->colour, uint32_t(a));
    if (q.end_mode == kRingMode) {
      e->acceleration.x += e->acceleration.z;
      e->acceleration.y += e->acceleration.w;
      write_radii(e);
    } else {
      const int32_t s = int32_t(e->scale) + q.scale_step;
      if (s <= 0) {
        kill(e);
        return;
      }
      e->scale = uint16_t(s > 0xffff ? 0xffff : s);
    }
  }
  flash_colour(e);
}

void rising_sparks(EffectInstance* e) {
  Params& q = params(e);
  if (e->state[0] == 0) {
    if (!pool_create(e, 4, 16)) return;
    e->flags |= kEffectVisible;
    e->colour = 0x402633;
    e->depth_bias = -20;
    q.ramp = fx14_ramp(Fx14Ramp::kWhite);
    e->prev_position.y = e->position.y;
    e->state[0] = 1;
  }
  if (!ending(e)) {
    if (Particle* p = alloc(e)) {
      Random rnd = rng();
      p->max_alpha = uint8_t(rnd.bits(7) | 0x60);
      const uint16_t scale = uint16_t(rnd.bits(31) | 0xa0);
      const uint16_t rotation = uint16_t(rnd.bits(0xfff) ^ 0xcf2);
      sprite(p, e, 1, 0, e->colour & 0xffffff, scale, rotation, true);
      const float x = e->position.x + (rnd.r() - 0.5f) * 20;
      const float t = rnd.r();
      // Sparks are spread over the height climbed in the last call rather than bunched at the
      // current one: after a move from 30 to 63, the next spark starts somewhere between the two.
      const float y = e->prev_position.y + (e->position.y - e->prev_position.y) * t;
      const float z = e->position.z + (rnd.r() - 0.5f) * 20;
      p->position = Vec4{x, y, z, 1};
      const float vx = (rnd.r() - 0.5f) * 0.1f, vy = 0.05f * rnd.r() + 0.1f;
      p->local = Vec4{vx, vy, (rnd.r() - 0.5f) * 0.1f, 0};
      p->first = kParticleFadeIn;
      p->third = 12;
      p->second = 12;
      p->fourth = 6;
      p->word_low = uint16_t(rnd.bits(1) | 6);
      p->ramp_index = uint8_t(rnd.bits(3));
    }
    if (--q.counter <= 0) start_end(e);
  }
  // The old height has to be saved before the move, or the span used for the next spark would be
  // empty.
  e->prev_position.y = e->position.y;
  e->position.y += e->velocity.y;
  e->velocity.y += e->acceleration.y;
  end_when_empty(e, each(e, spark_step));
}

void impact_flash(EffectInstance* e) {
  Params& q = params(e);
  if (e->state[0] == 0) {
    const Vec4& n = e->velocity;
    // A normal of exactly (0, 1, 0) needs no turning and no corner buffer. Any other one gets its
    // four corners computed by corners().
    if (n.x != 0.0f || n.y != 1.0f || n.z != 0.0f) {
      if (!alloc_buffer(e, kCornerBufferSize)) return;
      e->flags |= kEffectVisible | kEffectCornerQuad;
    } else {
      e->flags |= kEffectVisible;
    }
    Random rnd = rng();
    set_instance_frame(e, rnd.bits(1) ? 12 : 11);
    q.ramp = fx14_ramp(Fx14Ramp::kPink);
    e->colour = fx14_ramp_entry(q.ramp, 0);
    e->depth_bias = -20;
    e->palette = 8;
    e->draw_kind = kDrawQuad;
    e->angle_y = int16_t(rnd.bits(0xfff));
    q.counter = 0;
    q.ramp_index = 0;
    e->state[0] = 1;
  }
  switch (e->state[0]) {
    case 1:
      ++q.counter;
      // Four calls grow the mark: alpha 31, 63, 95, 127 and scale 256 to 1024. Corners are rebuilt
      // after the scale is set because they are derived from it.
      e->colour = with_alpha(e->colour, uint32_t(127 * q.counter / 4));
      e->scale = uint16_t(256 * q.counter);
      corners(e);
      if (q.counter >= 4) {
        e->colour = with_alpha(e->colour, 127);
        e->scale = 1024;
        q.counter = 4;
        e->state[0] = 2;
      }
      break;
    case 2:
      // The trail starts once, on the first call of the hold at full size; spare keeps the
      // remaining hold calls from starting another.
      if (q.spare == 0) {
        q.spare = 1;
        if (EffectInstance* t = effect_create(0x0F0E0006, e->category)) t->position = e->position;
      }
      if (--q.counter <= 0) {
        q.counter = 4;
        e->state[0] = 3;
      }
      break;
    default:
      --q.counter;
      e->colour = with_alpha(e->colour, uint32_t(127 * (q.counter < 0 ? 0 : q.counter) / 4));
      if (q.counter <= 0) {
        kill(e);
        return;
      }
      break;
  }
  ramp_step(e);
}

void rising_trail(EffectInstance* e) {
  Params& q = params(e);
  if (e->state[0] == 0) {
    if (!trail_create(e, 16u | 8u << 8 | 0u << 16 | 1u << 24)) {
      kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    set_instance_frame(e, 10);
    q.ramp = fx14_ramp(Fx14Ramp::kPink);
    e->colour = with_alpha(fx14_ramp_entry(q.ramp, 0), 127);
    e->scale = 6144;
    e->palette = 4;
    q.counter = int16_t(6 + rng().bits(3));
    e->velocity.y = 30;
    e->acceleration.y = 3;
    // The sparks get the same start, velocity and acceleration so that they climb with the trail,
    // and four more calls to last through its fade. The copy relies on velocity and acceleration
    // having been set above.
    if (EffectInstance* s = effect_create(0x0D0E0005, e->category)) {
      s->position = e->position;
      params(s).counter = int16_t(q.counter + 4);
      s->velocity = e->velocity;
      s->acceleration = e->acceleration;
    }
    e->state[0] = 1;
  } else if (e->state[0] == 1) {
    if (--q.counter <= 0) {
      q.counter = 4;
      e->state[0] = 2;
    }
  } else {
    --q.counter;
    e->colour = with_alpha(e->colour, uint32_t(127 * (q.counter < 0 ? 0 : q.counter) / 4));
    if (q.counter <= 0) {
      kill(e);
      return;
    }
  }
  ramp_step(e);
  if (e->buffer) emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = uint8_t(alpha_of(e));
  e->position.y += e->velocity.y;
  e->velocity.y += e->acceleration.y;
  trail_push(e, kTrailShift);
}

void shock_flash(EffectInstance* e) {
  Params& q = params(e);
  if (e->state[0] == 0) {
    Random rnd = rng();
    e->flags |= kEffectVisible;
    set_instance_frame(e, 0);
    e->colour = 0x8060A0;
    e->rotation = uint16_t(rnd.bits(0xfff));
    if (q.end_mode == 1) {
      e->scale = uint16_t(rnd.bits(0x7f) | 0x400);
      e->depth_bias = -30;
      e->draw_kind = kDrawQuad;
      q.scale_step = int16_t(rnd.bits(31) | 0x100);
    } else {
      e->scale = uint16_t(rnd.bits(15) | 0x80);
      e->depth_bias = -10;
      e->draw_kind = kDrawSprite;
      q.scale_step = int16_t(rnd.bits(3) | 0x20);
    }
    e->position.y += 5;
    e->state[0] = 1;
  } else if (e->state[0] == 1) {
    // Alpha climbs 16, 32, 48 over three calls, then holds for six.
    const uint32_t a = alpha_of(e) + 16;
    if (a >= 48) {
      e->colour = with_alpha(e->colour, 48);
      q.counter = 6;
      e->state[0] = 2;
    } else {
      e->colour = with_alpha(e->colour, a);
    }
  } else if (e->state[0] == 2) {
    if (--q.counter <= 0) e->state[0] = 3;
  } else {
    // The test comes before the subtraction because alpha is unsigned: from 48 it steps down to 8,
    // and the next call kills the instance instead of reaching 0.
    if (alpha_of(e) <= 8) {
      kill(e);
      return;
    }
    e->colour = with_alpha(e->colour, alpha_of(e) - 8);
  }
  const int32_t s = int32_t(e->scale) + q.scale_step;
  e->scale = uint16_t(s > 0xffff ? 0xffff : s);
}

}  // namespace fx14

void fx14_set_aim_angles(int32_t x, int32_t y) {
  g_aim_x = int16_t(x & kAngleMask);
  g_aim_y = int16_t(y & kAngleMask);
}

void fx14_flash_init_glow(EffectInstance* e, uint32_t half) {
  Random rnd = rng();
  Params& q = params(e);
  e->flags |= kEffectVisible;
  set_instance_frame(e, 0);
  // The colour already in the instance is brightened here, so the caller has to set it before this
  // runs.
  e->colour = with_alpha(add_rgb(e->colour, 80), 96);
  q.alpha_step = -6;
  e->scale = uint16_t(rnd.bits(31) | 0x100);
  e->rotation = uint16_t(half << 11 | rnd.bits(0x7ff));
  e->depth_bias = -40;
  e->draw_kind = kDrawSprite;
  q.end_mode = kSpriteMode;
  q.scale_step = 16;
  q.ramp = 0;
  q.second_ramp = 0;
}

void fx14_flash_init_ring(EffectInstance* e, uint32_t narrow) {
  Random rnd = rng();
  const float r = rnd.r();
  const uint32_t colour = with_alpha(add_rgb(e->colour, 64), 96);
  // One random r scales all four values together, and the narrow ring is 0.9 times the other. The
  // inner radius grows twice as fast as the outer, so in the larger ring the two meet on the fifth
  // step at 30 + 6r.
  if (narrow)
    ring_common(e, colour, -6, 9 + 1.8f * r, 18 + 3.6f * r, 3.6f + 0.72f * r, 1.8f + 0.36f * r);
  else
    ring_common(e, colour, -6, 10 + 2 * r, 20 + 4 * r, 4 + 0.8f * r, 2 + 0.4f * r);
  int32_t x = g_aim_x, y = g_aim_y;
  if (narrow) {
    x += int32_t(rnd.bits(0x1ff)) - 255;
    y += int32_t(rnd.bits(0x1ff)) - 255;
  }
  e->angle_x = int16_t(x & kAngleMask);
  e->angle_y = int16_t(y & kAngleMask);
  e->angle_z = int16_t(rnd.bits(0xfff));
  params(e).ramp = 0;
  params(e).second_ramp = 0;
}

void fx14_flash_init_burst_ring(EffectInstance* e, uint32_t index) {
  Random rnd = rng();
  // The colour starts as alpha 48 with no RGB, which the ramp supplies on flash's first call. At
  // -3 per call it lasts 16 calls, the length of its ramp.
  ring_common(e, 0x30000000, -3, 5, 50, 1.5f, 15);
  const int32_t x = index ? int32_t(961 + rnd.bits(0x7f)) : 1024;
  ring_once(e, x, rnd, Fx14Ramp::kFleck2, 16);
}

void fx14_flash_init_wide_ring(EffectInstance* e, uint32_t index) {
  Random rnd = rng();
  float k = 1.0f;
  int32_t x = 1024;
  if (index) {
    x = 1024 + int32_t(rnd.bits(0xff)) - 127;
    // Later rings are smaller: index 1 gives 0.875 and index 4 gives 0.5, scaling radii and growth
    // alike.
    k = 0.5f + float(4 - int32_t(index)) * 0.125f;
  }
  ring_common(e, 0x70000000, -7, 7.2f * k, 72 * k, 1.8f * k, 18 * k);
  ring_once(e, x, rnd, Fx14Ramp::kWhite, 32);
}

uint32_t fx14_spawn_weapon(const Vec4& position, int32_t angle, float spread) {
  Random rnd = rng();
  for (uint32_t i = 0; i < 2; ++i) {
    // The first mark lands in the outer half of the spread and the second in the inner: with
    // spread 200 they lie 200 to 300 and 100 to 200 away.
    const float b = i == 0 ? 0.5f * rnd.r() + 0.5f : 0.5f * rnd.r();
    const float d = b * spread + 100;
    Vec4 at{position.x + calc_sin(angle) * d, position.y, position.z + calc_cos(angle) * d, 1};
    // Without a floor callback the mark keeps the height of position and this upward normal, which
    // impact_flash draws without corners.
    Vec4 normal{0, 1, 0, 0};
    const Fx14World& w = fx14_world();
    if (w.floor_height) at.y = w.floor_height(at, &normal);
    if (EffectInstance* e = effect_create(0x0E0E0006, kImpactCategory)) {
      e->position = at;
      e->velocity = normal;
    }
    // The angle moves on by 512 to 1023 per mark, and the advanced value is returned in 16 bits
    // for the caller.
    angle += int32_t(rnd.bits(0x1ff) | 0x200);
  }
  for (uint8_t mode = 0; mode < 2; ++mode) {
    if (EffectInstance* e = effect_create(0x100E0002, kImpactCategory)) {
      e->position = position;
      params(e).end_mode = mode;
    }
  }
  return uint32_t(angle) & 0xffff;
}

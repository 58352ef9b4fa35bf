// Flying debris: a burst that throws its pieces in its first update; odd pieces bounce on the
// floor twice and fade, even ones fly until they are 180 steps old.
#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_world.h"
#include "sdk/vu0_math.h"

// Throws a set of pieces from one short-lived burst instance, then flies them. The spawner packs
// the settings into the burst's parameter bytes; the burst's first update hands colour, list and
// mask to the pieces, gives them its own update routine and marks itself for removal. The kind in
// the id's top byte picks the burst or the piece step, and a piece's state[0] goes from 0, set-up,
// to 1, flight, and for floor-seeking pieces to 2, fade.
void fx08_debris_update(EffectInstance* e);

namespace fx08 {
namespace {

constexpr uint8_t kBurst = 0, kPiece = 1;
constexpr uint8_t kBankBurst = 0;
constexpr uint32_t kEventCategory = 0x2;
constexpr uint16_t kMaxAge = 180;
constexpr uint8_t kBounces = 2;

Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0}; }

// The piece's velocity: up at the speed, tipped within a cone about the aim, or anywhere.
Vec4 throw_velocity(const EffectInstance* burst, float speed) {
  DebrisFields f{const_cast<EffectInstance*>(burst)};
  Vec4 v{0, speed * (fx12::rand_f() + 0.5f), 0, 0};
  int32_t ax, az;
  if (f.aimed()) {
    uint32_t r = fx12::rand_r();
    // Both masks take the same draw, so the tilt stays within -767..767: r = 767 gives 767 - 767 -
    // 255 = -255.
    ax = 767 - int32_t(r & 1023) - int32_t(r & 511);
    r = fx12::rand_r();
    az = 767 - int32_t(r & 1023) - int32_t(r & 511);
  } else {
    ax = int32_t(fx12::rand_r() & 0xfff);
    az = int32_t(fx12::rand_r() & 0xfff);
  }
  Mat4 x, z;
  calc_rot_matrix_x(x, ax);
  calc_rot_matrix_z(z, az);
  Mat4 m;
  Vu0MultiplyMatrix(m, z, x);
  Vu0ApplyMatrix(v, m, v);
  if (f.aimed()) {
    Vec4 aim = burst->prev_position;
    aim.w = 0;
    const float length = calc_vec_length(aim);
    // The burst's prev_position holds the aim, of any length. A zero aim would divide by zero, so
    // the cone then stays about straight up.
    if (length > 0) {
      aim = scaled(aim, 1.0f / length);
      Mat4 onto;
      calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0}, aim);
      Vu0ApplyMatrix(v, onto, v);
    }
  }
  v.w = 0;
  return v;
}

void burst_step(EffectInstance* e) {
  DebrisFields f{e};
  for (uint32_t i = 0; i < f.count(); ++i) {
    EffectInstance* p = create(kFamilyOwn, kPiece, f.bank(), e->category);
    // A failed creation costs one piece; the rest are still tried.
    if (!p) continue;
    p->update = e->update;
    DebrisFields d{p};
    p->colour = e->colour;
    p->scale = uint16_t(f.scale() + (fx12::rand_r() & 127));
    d.index() = uint8_t(i);
    d.list() = f.list();
    d.list_mask() = f.list_mask();
    p->position = e->position;
    p->velocity = throw_velocity(e, f.speed());
    // Lead counts steps of travel: with lead 2 and velocity.y 10 the piece starts 20 above the
    // burst.
    if (f.lead() != 0) {
      p->position.x += f.lead() * p->velocity.x;
      p->position.y += f.lead() * p->velocity.y;
      p->position.z += f.lead() * p->velocity.z;
    }
    // The drag is fixed at the throw and uses up the x and z speed in about 91 steps; y gets a
    // constant fall instead.
    p->acceleration = scaled(p->velocity, -0.011f);
    p->acceleration.y = -0.4f;
  }
  kill(e);
}

// False when the piece has faded out.
bool piece_state(EffectInstance* e) {
  DebrisFields f{e};
  if (e->state[0] == 0) {
    e->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    e->blend = 1;
    e->draw_kind = 1;
    e->rotation = uint16_t(fx12::rand_r() & 0xfff);
    f.bounces() = 0;
    e->depth_bias = 0;
    set_frame_list(e, f.list() + (fx12::rand_r() & f.list_mask()));
    e->state[0] = 1;
  }
  if (e->state[0] == 2) {
    const uint8_t a = alpha(e);
    if (a == 0) {
      kill(e);
      return false;
    }
    // Going down by 4, then by 1 below 4, keeps the byte from wrapping: 6, 2, 1, 0, and the update
    // after that kills the piece.
    set_alpha(e, a >= 4 ? a - 4u : a - 1u);
    return true;
  }
  // Only every other piece looks for the floor.
  if (f.index() & 1) {
    float height;
    if (fx12_ground_height(e->position, &height, nullptr) == 0 && height >= e->position.y) {
      // The first contact counts 1 and turns a fall of -8 into a rise of 4; the second reaches 2
      // and starts the fade.
      if (++f.bounces() < kBounces)
        e->velocity.y *= -0.5f;
      else
        e->state[0] = 2;
    }
  }
  return true;
}

void piece_step(EffectInstance* e) {
  if (!piece_state(e)) return;
  Vec4& v = e->velocity;
  const Vec4& a = e->acceleration;
  e->position.x += v.x;
  e->position.y += v.y;
  e->position.z += v.z;
  v.x += a.x;
  v.y += a.y;
  v.z += a.z;
  // Once the drag has carried the speed past zero it would drive the piece backwards, so twice the
  // drag is taken off again. With a.x = -0.11, a speed of 0.05 becomes -0.06 and then 0.16.
  if (v.x * a.x > 0) v.x -= 2 * a.x;
  if (v.z * a.z > 0) v.z -= 2 * a.z;
  DebrisFields f{e};
  f.set_age(uint16_t(f.age() + 1));
  if (f.age() >= kMaxAge) kill(e);
}

}  // namespace
}  // namespace fx08

// Returns the burst, or null when there is no position or creation fails. No piece exists until
// the burst's first update.
EffectInstance* fx08_spawn_debris(const Vec4* position, const Vec4* direction, uint32_t colour,
                                  float lead, float speed, uint16_t scale, uint32_t category,
                                  uint8_t count, uint8_t list, uint8_t list_mask, uint8_t bank) {
  using namespace fx08;
  if (!position) return nullptr;
  if (fx12::event_mode()) category |= kEventCategory;
  EffectInstance* e = create(kFamilyOwn, kBurst, kBankBurst, category);
  if (!e) return nullptr;
  e->update = effect_routine_id(fx08_debris_update);
  DebrisFields f{e};
  e->position = *position;
  if (direction) {
    e->prev_position = *direction;
    f.aimed() = 1;
  }
  e->colour = colour;
  f.set_lead(lead);
  f.set_speed(speed);
  f.set_scale(scale);
  f.count() = count;
  f.list() = list;
  f.list_mask() = list_mask;
  f.bank() = bank;
  return e;
}

void fx08_debris_update(EffectInstance* e) {
  switch (fx08::kind_of(e)) {
    case fx08::kBurst:
      fx08::burst_step(e);
      break;
    case fx08::kPiece:
      fx08::piece_step(e);
      break;
    default:
      break;
  }
}

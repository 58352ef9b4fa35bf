// Shards: grey pieces that a shattered shell or a blown-away body throws off. Blown shards
// (kind 20) fly by the manager's motion and skid; falling ones (kind 21) drop straight and
// bounce; both fade on the floor once their bounces are used.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/fx04_fields.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_world.h"
#include "sdk/vu0_math.h"

namespace fx04 {
namespace {

constexpr uint16_t kShardLife = 256;
constexpr float kNoFloor = -65536.0f;
constexpr uint8_t kBlown = 20;
constexpr uint16_t kMoveFlags = kEffectMove | kEffectFirstMove;
constexpr uint16_t kStopFlags = 0x1e;  // frame stepping and motion

// The floor under the shard, from its top; false for none.
bool probe(const EffectInstance* e, float* height) {
  // The accessor needs a mutable instance, hence the cast; nothing is written here. The ray starts
  // one radius above the centre, so a shard whose centre has already sunk slightly into the ground
  // can still find it.
  Vec4 top = e->position;
  top.y += ShardFields{const_cast<EffectInstance*>(e)}.radius();
  return fx12_ground_height(top, height, nullptr) == 0;
}

// False when the shard faded out.
bool fade(EffectInstance* e) {
  // The step is compared before subtracting because the alpha byte would otherwise wrap back to
  // opaque. With a step of 8, a shard starting at 0x7f drops to 7 after fifteen calls and is
  // killed on the sixteenth.
  const uint8_t a = uint8_t(e->colour >> 24), step = ShardFields{e}.fade();
  if (step >= a) {
    kill(e);
    return false;
  }
  e->colour = (e->colour & 0xffffff) | uint32_t(a - step) << 24;
  return true;
}

// Off screen once its life ran out: it ends.
void life_step(EffectInstance* e) {
  ShardFields f{e};
  if (f.life() != 0) {
    --f.life();
    return;
  }
  IVec4 s;
  float q;
  if (!calc_trans_pers_q(s, e->position, &q)) kill(e);
}

// State 0 turns on the manager's motion and falls through to state 1, flight, in the same call;
// state 2 is resting and fading.
void blown_step(EffectInstance* e) {
  ShardFields f{e};
  if (e->state[0] == 0) {
    e->flags |= kMoveFlags;
    e->state[0] = 1;
  }
  if (e->state[0] == 2) {
    // The life step is skipped after a kill, so an ended shard is not touched again.
    if (fade(e)) life_step(e);
    return;
  }
  float found;
  if (probe(e, &found) && found < f.floor()) f.floor() = found;
  e->rotation = uint16_t(e->rotation + f.spin_speed());
  if (e->position.y <= f.floor() + f.radius()) {
    e->position.y = f.floor() + f.radius();
    // The contact that uses the last bounce stops the shard, so a count of 2 gives one rebound and
    // 4 gives three. The zero test keeps the counter from wrapping.
    if (f.bounces() != 0) --f.bounces();
    if (f.bounces() == 0) {
      e->flags &= uint16_t(~kStopFlags);
      e->state[0] = 2;
    } else {
      Vec4& v = e->velocity;
      v.x *= f.bounce();
      v.y *= f.bounce();
      v.z *= f.bounce();
      Mat4 turn;
      // Turns the rebound by -511 to 512 units of a 4096-unit circle, about 45 degrees to either
      // side.
      calc_rot_matrix_y(turn, 512 - int32_t(fx12::rand_r() & 0x3ff));
      Vu0ApplyMatrix(v, turn, v);
      v.w = 0;
      v.y = std::fabs(v.y);
    }
  }
  if (f.floor() >= e->position.y) f.life() = 0;
  life_step(e);
}

void falling_step(EffectInstance* e) {
  ShardFields f{e};
  if (e->state[0] == 0) {
    float found;
    if (probe(e, &found)) f.floor() = found;
    // From here on the floor field holds the resting height of the centre, radius included. The
    // blown shards keep the bare floor height and add the radius at each test.
    f.floor() += f.radius();
    e->state[0] = 1;
  }
  if (e->state[0] == 2) {
    if (fade(e)) life_step(e);
    return;
  }
  // This kind moves itself: position first, then gravity into the velocity for the next frame, and
  // only while still in the air.
  e->position.y += e->velocity.y;
  if (e->position.y <= f.floor()) {
    e->position.y = f.floor();
    if (f.bounces() != 0) --f.bounces();
    if (f.bounces() == 0) {
      e->flags &= uint16_t(~kEffectFrameStep);
      e->state[0] = 2;
    } else {
      e->velocity.y = std::fabs(e->velocity.y) * f.bounce();
    }
  } else {
    e->rotation = uint16_t(e->rotation + f.spin_speed());
    e->velocity.y += e->acceleration.y;
  }
  life_step(e);
}

}  // namespace

// Reads size_step but does not set it, so it must be filled in before this call.
void shard_setup(EffectInstance* s) {
  ShardFields f{s};
  const uint32_t st = draw();
  const uint32_t d = draw();
  s->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  if (const uint32_t frame = frame_record(s, (d >> 8) & 1, (st >> 11) & 7)) {
    s->frame = emu::cptr<EffectFrameRecord>(frame);
    s->frames_left = s->frame->duration;
  }
  // Only the top byte changes: alpha starts at 0x78 to 0x7f, and no borrow reaches the colour.
  s->colour = 0x7f9f9f9fu - ((d & 7) << 24);
  s->blend = 1;
  s->draw_kind = 1;
  s->scale = uint16_t(((st >> 8) & 31) + 128 * f.size_step() + 160);
  s->rotation = uint16_t((st >> 8) & 0xfff);
  s->depth_bias = -30;
  // The radius follows the drawn size: size step 1 gives a scale of 288 to 319 and a radius of
  // about 2.3 to 2.55.
  f.radius() = float(s->scale) * 0.008f;
  const Fx04World& w = fx04_world();
  f.floor() = w.lowest_floor ? w.lowest_floor() : kNoFloor;
  // One shard in four keeps 0.4 of its speed at a bounce; the others lose all of it but still
  // count their contacts.
  f.bounce() = ((d >> 11) & 3) == 0 ? 0.4f : 0.0f;
  f.bounces() = (d >> 13) & 1 ? 4 : 2;
  f.life() = kShardLife;
  f.spin_speed() = int16_t(32 - int32_t((st >> 8) & 63));
  f.fade() = 8;
}

void shard_step(EffectInstance* e) {
  if (kind_of(e) == kBlown)
    blown_step(e);
  else
    falling_step(e);
}

}  // namespace fx04

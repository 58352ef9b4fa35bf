// Swarms (kind 16): small sprites that wander about their home in a plane and scatter for good
// when the player comes near, at once, or when a game flag is set.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "game/effect/fx11_flock_common.h"
#include "game/effect/fx11_world.h"
#include "game/effect/fx12_world.h"
#include "game/flow/progress.h"

namespace fx11 {

namespace {

constexpr uint32_t kDefaultRgb = 0x3f3f3f;
constexpr uint16_t kDefaultFlee = 80;
constexpr float kHomeRangeMin = 3600.0f;
constexpr float kFleeReach = 1000.0f;
enum Trigger : uint8_t { kNear = 0, kAtOnce = 1, kFlag = 2 };
enum Plane : uint8_t { kXZ = 0, kFloor = 1, kXY = 2, kYZ = 3 };
enum PState : uint8_t { kIdle = 0, kMoving = 1, kFleeing = 2 };
// Offsets of what set_up works out and stores in the parameter bytes, past the placed values it
// reads; swarm_step reads them back every step.
constexpr uint32_t kFleeSqAt = 16, kHomeSqAt = 20, kTriggerAt = 24, kPlaneAt = 25;

struct Axes {
  int a, b;  // the plane's two axes: 0 x, 1 y, 2 z
};
// kXZ and kFloor share the x and z axes; only the stored plane byte tells them apart, which move
// needs for the ground.
Axes axes_of(uint8_t plane) {
  switch (plane) {
    case kXY: return {0, 1};
    case kYZ: return {1, 2};
    default: return {0, 2};
  }
}
float& at(Vec4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float* target(FlockParticle* p, int axis) {
  return axis == 0 ? &p->tx : axis == 1 ? &p->ty : &p->tz;
}

// Rebuilt each step from the instance and the player. What lasts is in the particle: family_byte
// is its state, family_word its heading, hold its timer and tx, ty, tz its target.
struct Swarm {
  EffectInstance* e;
  Axes ax;
  uint8_t trigger;
  float flee_sq, home_sq;
  bool has_player;
  Fx11Player player;
  Rand rnd;

  float plane_dist_sq(Vec4 v, float qa, float qb) const {
    const float x = at(v, ax.a) - qa, y = at(v, ax.b) - qb;
    return x * x + y * y;
  }

  void jitter(FlockParticle* p, float size) {
    *target(p, ax.a) += (rnd.frac() - 0.5f) * size;
    *target(p, ax.b) += (rnd.frac() - 0.5f) * size;
  }

  // Aims 1000 away from the player (trigger 0) or from home.
  void aim_away(FlockParticle* p) {
    Vec4 from = trigger == kNear && has_player ? player.position : e->position;
    Vec4& pos = p->s.position;
    float da = at(pos, ax.a) - at(from, ax.a), db = at(pos, ax.b) - at(from, ax.b);
    const float len = std::sqrt(da * da + db * db);
    // A particle exactly on the point it flees has no direction; da and db stay 0, the target is
    // its own place and the caller's jitter moves it off.
    if (len > 0) {
      da /= len;
      db /= len;
    }
    p->tx = e->position.x;
    p->ty = e->position.y;
    p->tz = e->position.z;
    *target(p, ax.a) = at(pos, ax.a) + kFleeReach * da;
    *target(p, ax.b) = at(pos, ax.b) + kFleeReach * db;
  }

  // There is no way back from kFleeing: hold counts the steps at full alpha, then the fade in step
  // ends the particle.
  void flee(FlockParticle* p) {
    aim_away(p);
    jitter(p, 100.0f);
    p->s.head.hold = uint16_t(64 + rnd.r(31));
    p->retarget = uint8_t(8 + bits(rnd.step(), 11, 7));
    p->s.head.family_byte = kFleeing;
  }

  void retarget_idle(FlockParticle* p) {
    Vec4& pos = p->s.position;
    const float dx = pos.x - e->position.x, dy = pos.y - e->position.y,
                dz = pos.z - e->position.z;
    // Distance from home counts all three axes. A strayed particle aims near home, any other near
    // where it is.
    const bool far = dx * dx + dy * dy + dz * dz > home_sq;
    const Vec4& from = far ? e->position : pos;
    p->tx = from.x;
    p->ty = from.y;
    p->tz = from.z;
    jitter(p, far ? 50.0f : 100.0f);
    p->s.head.family_byte = kMoving;
    // The hold limits the trip, so a particle that never gets to its target still comes to rest.
    p->s.head.hold = uint16_t(48 + rnd.r(127));
  }

  void move(FlockParticle* p, bool fleeing) {
    // A frac() of 0.75 gives a speed of 2.25 when fleeing and 0.9 when wandering.
    const float speed =
        fleeing ? 2.0f + (rnd.frac() - 0.5f) : 0.8f + 0.4f * (rnd.frac() - 0.5f);
    Vec4& pos = p->s.position;
    int32_t h = p->s.head.family_word;
    h += calc_turn_toward_xz(h, 128, at(pos, ax.a), at(pos, ax.b), *target(p, ax.a),
                             *target(p, ax.b));
    h += 64 - int32_t(bits(rnd.step(), 11, 127));
    // Wraps the heading to 4096 units a turn, also from below zero: -10 becomes 4086.
    h &= 0xfff;
    p->s.head.family_word = uint16_t(h);
    at(pos, ax.a) += speed * calc_sin(h);
    at(pos, ax.b) += speed * calc_cos(h);
    if (e->parameters[kPlaneAt] == kFloor) {
      float y;
      // The height changes only when the ground query returns 0; otherwise the particle keeps the
      // one it has.
      if (fx12_ground_height(pos, &y, nullptr) == 0) pos.y = y;
    }
  }

  bool step(FlockParticle* p) {
    // A reference, so a flee() just below changes the state the switch sees and the particle
    // starts fleeing in this same step.
    uint8_t& state = p->s.head.family_byte;
    if (state != kFleeing) {
      if (trigger != kNear) {
        flee(p);
      } else if (state == kMoving && has_player) {
        // Only moving particles notice the player; idle ones wait until they set off again. The
        // distance is over x and z whatever the swarm's plane.
        const float dx = p->s.position.x - player.position.x,
                    dz = p->s.position.z - player.position.z;
        if (dx * dx + dz * dz < flee_sq) flee(p);
      }
    }
    switch (state) {
      case kIdle:
        if (p->s.head.hold) --p->s.head.hold;
        if (p->s.head.hold == 0) retarget_idle(p);
        // Idle particles return before the frame step and the move, so they hold both picture and
        // place.
        return true;
      case kMoving:
        if (p->s.head.hold) --p->s.head.hold;
        // Arrived means within 6 units of the target in the plane, 36 being the square.
        if (plane_dist_sq(p->s.position, *target(p, ax.a), *target(p, ax.b)) < 36.0f ||
            p->s.head.hold == 0) {
          state = kIdle;
          p->s.head.hold = uint16_t(32 + rnd.r(63));
        }
        break;
      default: {
        if (p->s.head.hold) {
          --p->s.head.hold;
        } else {
          const uint32_t a = p->s.colour >> 24;
          // After the hold the alpha loses 16 a step: 40 goes to 24, then 8, and the next step
          // drops the particle.
          if (a <= 16) return false;
          p->s.colour = (p->s.colour & 0x00ffffffu) | (a - 16) << 24;
        }
        if (p->retarget) --p->retarget;
        if (p->retarget == 0) {
          // Only a swarm triggered by nearness aims afresh, from where the player is now; the
          // others just shake the target they have.
          if (trigger == kNear) aim_away(p);
          jitter(p, 100.0f);
          p->retarget = uint8_t(8 + bits(rnd.step(), 11, 7));
        }
        break;
      }
    }
    if (!particle_frame_step(e, &p->s, p->frames_left)) return false;
    move(p, state == kFleeing);
    return true;
  }
};

bool set_up(EffectInstance* e) {
  const uint8_t mode = e->parameters[3];
  uint8_t trigger = (mode >> 2) & 3;
  const uint16_t number = get<uint16_t>(e, 12);
  // Without a flag number there is nothing to wait for, so the swarm scatters at once. A flag
  // already set means no swarm at all.
  if (trigger == kFlag && number == 0) trigger = kAtOnce;
  if (trigger == kFlag && game_flag_test(number)) return false;
  if (!flock_pool(e, get<uint16_t>(e, 4), kDefaultRgb)) return false;
  e->depth_bias = get_or<int16_t>(e, 6, kFlockDepth);
  // The number is the flee distance for kNear and the flag for kFlag. Squares are stored to spare
  // roots: the default 80 becomes 6400, and a home range below 60 is raised to 3600.
  const float flee = float(trigger == kNear ? (number ? number : kDefaultFlee) : kDefaultFlee);
  const float w = float(get<uint16_t>(e, 8));
  put<float>(e, kFleeSqAt, flee * flee);
  put<float>(e, kHomeSqAt, std::max(w * w, kHomeRangeMin));
  e->parameters[kTriggerAt] = trigger;
  e->parameters[kPlaneAt] = mode & 3;
  const Axes ax = axes_of(mode & 3);
  ParticlePool* pool = pool_of(e);
  Rand rnd = main_rand();
  for (uint16_t n = get<uint16_t>(e, 4); n; --n) {
    const uint32_t list = 11 + rnd.r(1);
    // One draw supplies scale, rotation and heading from different bits.
    const uint32_t x = rnd.step();
    Vec4 where = e->position;
    at(where, ax.a) += (rnd.frac() - 0.5f) * 2 * w;
    at(where, ax.b) += (rnd.frac() - 0.5f) * 2 * w;
    FlockParticle* p = flock_particle(e, pool, list, where);
    // Running out of particles keeps those already made and still counts as set up.
    if (!p) break;
    p->s.scale = uint16_t(24 + bits(x, 11, 31));
    p->s.rotation = uint16_t(bits(x, 14, 4095));
    p->s.head.family_word = uint16_t(bits(x, 17, 4095));
    p->s.head.family_byte = kIdle;
    p->s.head.hold = 0;
  }
  return true;
}

bool waiting(const EffectInstance* e) {
  return e->parameters[kTriggerAt] == kFlag && !game_flag_test(get<uint16_t>(e, 12));
}

}  // namespace

void swarm_step(EffectInstance* e) {
  ParticlePool* pool = flock_begin(e, set_up, waiting);
  if (!pool) return;
  const uint8_t trigger = e->parameters[kTriggerAt];
  Swarm s{e, axes_of(e->parameters[kPlaneAt]), trigger, get<float>(e, kFleeSqAt),
          get<float>(e, kHomeSqAt), false, {}, main_rand()};
  // With no player has_player stays false, and a kNear swarm goes on wandering.
  s.has_player = fx11_player(&s.player);
  if (flock_each(pool, [&](FlockParticle* p) { return s.step(p); }) == 0) kill(e);
}

}  // namespace fx11

// Flocks (kind 17): sprites that circle about their home, or about the player when it comes
// near, climbing and diving between their height bounds and the floor.
#include <algorithm>

#include "base/calc.h"
#include "class/c_pause.h"
#include "game/effect/fx11_flock_common.h"
#include "game/effect/fx11_world.h"
#include "game/effect/fx12_world.h"
#include "game/flow/progress.h"
#include "sdk/vu0_math.h"

namespace fx11 {

namespace {

// On its first step a flock makes its pool, finds its floor and scatters its sprites; from then on
// every step moves each live particle toward a target of its own. Home, range, floor and the
// player's joint are gathered once per step into a Flock, which all the particles share. Heading
// turns toward the target in the horizontal plane, while a small state machine steers the pitch,
// and the two together give the movement. The instance is killed when no particle is left. The
// pool, start and particle helpers at the end serve swarms as well.
constexpr uint32_t kDefaultRgb = 0x5f5f5f;
constexpr uint16_t kDefaultRange = 50;
constexpr int32_t kPitchLimit = 512;
constexpr uint32_t kFloorAt = 20, kRangeAt = 24;
constexpr uint8_t kFollow = 0x1, kWait = 0x2;
enum VState : uint8_t { kLevel = 0, kClimb = 1, kDive = 2 };

struct Flock {
  EffectInstance* e;
  float r, floor;
  bool near_player;
  Vec4 joint;
  Rand rnd;

  // The target lies in a cube of side 2r around home, or of side r around the player's joint: with
  // r 50, up to 50 or 25 units off on each axis. It is kept for 32 to 95 steps unless reached
  // sooner, so a player coming near is noticed only at the next choice.
  void new_target(FlockParticle* p) {
    const bool follow = (p->s.head.family_byte & kFollow) && near_player;
    const Vec4& c = follow ? joint : e->position;
    const float size = follow ? r : 2 * r;
    p->tx = c.x + (rnd.frac() - 0.5f) * size;
    p->ty = c.y + (rnd.frac() - 0.5f) * size;
    p->tz = c.z + (rnd.frac() - 0.5f) * size;
    p->s.head.hold = uint16_t(32 + rnd.r(63));
  }

  // Negative pitch climbs and positive pitch dives, with 512 of 4096 units, an eighth of a turn,
  // as the limit. The state chosen here steers the pitch from the next step on.
  void vertical(FlockParticle* p) {
    const float y = p->s.position.y, low = e->position.y - r, high = e->position.y + r;
    int32_t pitch = p->pitch;
    switch (p->retarget) {
      case kLevel:
        // The random walk below can pass the limit by 4, and this brings it back: from -512 to
        // -516, then to -512 again.
        if (pitch < -kPitchLimit)
          pitch = std::min(pitch + 8, -kPitchLimit);
        else if (pitch > kPitchLimit)
          pitch = std::max(pitch - 8, kPitchLimit);
        else
          pitch += rnd.r(1) ? 4 : -4;
        if (y < low || y <= floor || y < p->ty)
          p->retarget = kClimb;
        else if (y > high || y > p->ty)
          p->retarget = kDive;
        break;
      case kClimb:
        pitch = std::max<int32_t>(pitch - int32_t(16 + rnd.r(7)), -kPitchLimit);
        if (y > high || y > p->ty) p->retarget = kLevel;
        break;
      default:
        pitch = std::min<int32_t>(pitch + int32_t(16 | rnd.r(7)), kPitchLimit);
        // The floor is tested first, so a dive that reaches it turns straight into a climb instead
        // of levelling out.
        if (y <= floor)
          p->retarget = kClimb;
        else if (y < low || y < p->ty)
          p->retarget = kLevel;
        break;
    }
    p->pitch = int16_t(pitch);
  }

  bool step(FlockParticle* p) {
    Vec4& pos = p->s.position;
    const float dx = pos.x - p->tx, dy = pos.y - p->ty, dz = pos.z - p->tz;
    // A target counts as reached within 5 units, compared as squares. The new one already guides
    // the pitch and heading of this same step.
    if (p->s.head.hold == 0 || dx * dx + dy * dy + dz * dz < 25.0f)
      new_target(p);
    else
      --p->s.head.hold;
    if (!particle_frame_step(e, &p->s, p->frames_left)) return false;
    vertical(p);
    int32_t h = p->s.head.family_word;
    h += calc_turn_toward_xz(h, 80, pos.x, pos.z, p->tx, p->tz);
    // Adds a wobble of -63 to 64 on top of the turn toward the target.
    h += 64 - int32_t(bits(rnd.step(), 11, 127));
    // Keeps the heading in one turn, for negative sums too: 4110 becomes 14 and -10 becomes 4086.
    // The narrowing casts below rely on this.
    h &= 0xfff;
    p->s.head.family_word = uint16_t(h);
    const float speed = 2.5f + (rnd.frac() - 0.5f) * 0.5f;
    Mat4 m;
    calc_rot_matrix_zxy(m, AngleVec{p->pitch, int16_t(h), 0});
    Vec4 d;
    Vu0ApplyMatrix(d, m, Vec4{0, 0, speed, 0});
    pos.x += d.x;
    pos.y += d.y;
    pos.z += d.z;
    return true;
  }
};

// Holds the particles still until the game flag named at byte 16 is set.
bool waiting(const EffectInstance* e) {
  return (e->parameters[3] & kWait) && !game_flag_test(get<uint32_t>(e, 16));
}

bool set_up(EffectInstance* e) {
  // Flag number 0 means no flag, so the wait bit is dropped. A flock that waits for a flag already
  // set at this point fails its set-up and is killed; it flies only if the flag comes later.
  if (get<uint32_t>(e, 16) == 0) e->parameters[3] &= uint8_t(~kWait);
  if ((e->parameters[3] & kWait) && game_flag_test(get<uint32_t>(e, 16))) return false;
  const uint16_t count = get<uint16_t>(e, 4);
  if (!flock_pool(e, count, kDefaultRgb)) return false;
  e->depth_bias = get_or<int16_t>(e, 6, kFlockDepth);
  const float s = float(get<uint16_t>(e, 8));
  float floor;
  // Without ground below, the floor is the bottom of the cube in which the sprites are scattered.
  if (fx12_ground_height(e->position, &floor, nullptr) != 0) floor = e->position.y - s;
  put<float>(e, kFloorAt, floor);
  put<float>(e, kRangeAt, float(get_or<uint16_t>(e, 12, kDefaultRange)));
  ParticlePool* pool = pool_of(e);
  Rand rnd = main_rand();
  for (uint16_t n = count; n; --n) {
    const uint32_t list = 10 + rnd.r(1);
    const uint32_t x = rnd.step();
    const uint16_t rotation = uint16_t(rnd.r(0xfff)), heading = uint16_t(rnd.r(0xfff));
    const Vec4 at{e->position.x + (rnd.frac() - 0.5f) * 2 * s,
                  e->position.y + (rnd.frac() - 0.5f) * 2 * s,
                  e->position.z + (rnd.frac() - 0.5f) * 2 * s, 1.0f};
    FlockParticle* p = flock_particle(e, pool, list, at);
    // A full pool leaves a smaller flock, not a failure.
    if (!p) break;
    p->s.scale = uint16_t(16 | bits(x, 11, 15));
    p->s.rotation = rotation;
    p->s.head.family_word = heading;
    p->s.head.family_byte = e->parameters[3] & kFollow;
    // A hold of zero makes the particle choose a target on its first step.
    p->s.head.hold = 0;
    p->retarget = kLevel;
  }
  return true;
}

}  // namespace

void flock_step(EffectInstance* e) {
  ParticlePool* pool = flock_begin(e, set_up, waiting);
  if (!pool) return;
  Flock f{e, get<float>(e, kRangeAt), get<float>(e, kFloorAt), false, {}, main_rand()};
  // Without a player near_player stays false, and new_target then never reads the empty joint.
  Fx11Player p;
  if (fx11_player(&p)) {
    const float dx = p.joint11.x - e->position.x, dy = p.joint11.y - e->position.y,
                dz = p.joint11.z - e->position.z;
    f.near_player = dx * dx + dy * dy + dz * dz <= f.r * f.r;
    f.joint = p.joint11;
  }
  if (flock_each(pool, [&](FlockParticle* q) { return f.step(q); }) == 0) kill(e);
}

bool flock_pool(EffectInstance* e, uint16_t count, uint32_t default_rgb) {
  if (count == 0 || count > kParticlePoolMax) return false;
  // The pool may be larger than count, as small counts are raised to the minimum size; set_up
  // still fills only count of them.
  if (!particle_pool_create(e, kSwarmPoolType, std::max<uint16_t>(count, kParticlePoolMin)))
    return false;
  uint32_t rgb = uint32_t(e->parameters[0]) | uint32_t(e->parameters[1]) << 8 |
                 uint32_t(e->parameters[2]) << 16;
  if (rgb == 0) rgb = default_rgb;
  e->colour = rgb | 127u << 24;
  return true;
}

ParticlePool* flock_begin(EffectInstance* e, bool (*set_up)(EffectInstance*),
                          bool (*waiting)(const EffectInstance*)) {
  if (e->state[0] == 0) {
    if (!set_up(e)) {
      kill(e);
      return nullptr;
    }
    e->state[0] = 1;
  }
  // Visibility is settled before the waiting test, so event mode hides a waiting flock too.
  if (state_word_a() & kEventMode)
    e->flags &= uint16_t(~kEffectVisible);
  else
    e->flags |= kEffectVisible;
  if (waiting(e)) return nullptr;
  ParticlePool* pool = pool_of(e);
  if (!pool) kill(e);
  return pool;
}

// Scale, rotation and the head's hold and family fields are left for the caller to fill, as set_up
// does.
FlockParticle* flock_particle(EffectInstance* e, ParticlePool* pool, uint32_t list,
                              const Vec4& at) {
  auto* p = reinterpret_cast<FlockParticle*>(particle_alloc(pool));
  if (!p) return nullptr;
  if (!particle_frame_set(e, &p->s, list, p->frames_left))
    particle_frame_set(e, &p->s, 0, p->frames_left);
  p->s.turned = 0;
  p->s.blend = 0;
  p->s.colour = e->colour;
  p->s.position = at;
  p->tx = at.x;
  p->ty = at.y;
  p->tz = at.z;
  p->pitch = 0;
  p->retarget = 0;
  return p;
}

}  // namespace fx11

// The arena minion's beam (part kind 0x9e) and shot (0x9f) with their effect sets.
#include "game/part/wp9e_wp9f.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/em1d_parts.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp9b_floor.h"
#include "game/part/wp_ranged_util.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// Runs two enemy attacks, a continuous beam and a flying shot, with their effects. The beam's work
// area records its firer; wp9e_beam_update recomputes both ends from the firer's joint, and the
// hit volume and beam effects are built from that result. wp9f_launch gives the shot its position,
// frame and velocity before shot_init runs, then shot_main moves it, bursts it or turns it back.
// Effects bound through owner2 follow their part while it is in its main routine, then fade out.
constexpr uint8_t kBeamKind = 0x9e, kShotKind = 0x9f;
constexpr uint8_t kNoAsset = 0xff;
constexpr uint32_t kNone = 0xffffffff;
constexpr uint8_t kHitKind = 2, kHitKindDeflected = 5;
constexpr uint16_t kHiddenFlags = kObjTakenAway | kObjHidden;
// In the frame of the firer's joint 0, so it turns with that joint. The beam's start and the
// shot's launch point both use it.
constexpr Vec4 kMuzzle{0, 3, 36, 1};
constexpr float kBeamReach = 1800.0f;
constexpr float kRimHeight = 10262.38f;
constexpr float kBeamNear = 60.0f, kBeamFar = 210.0f, kBeamRadius = 30.0f;
constexpr uint32_t kBeamWallMask = 0x10000;
constexpr uint32_t kSoundFollows = 4;

constexpr AttackRecord kBeamTable[] = {{0, 5, 420, 14, 30, 1, 1, 5, 16, 0x0c00f105, 0x600, 0x10},
                                       kAttackEnd};
// Row 0 is loaded for the shot as fired and row 1 once it has been deflected. load_row takes these
// positions as its index.
constexpr AttackRecord kShotTable[] = {{0, 5, 300, 7, 8, 1, 1, 4, 1, kNone, 0x200, 0x10},
                                       {1, 5, 1000, 8, 8, 0, 0, 4, 0, kNone, 0x200, 0x10},
                                       kAttackEnd};
// Indexed by the firer's number capped at 4, so numbers above 4 share the last sound.
constexpr uint32_t kBeamSounds[5] = {0x0b00f105, 0x1e00f105, 0x2100f105, 0x2400f105, 0x2700f105};
constexpr uint32_t kLaunchSounds[5] = {0x2b00f105, 0x2c00f105, 0x2d00f105, 0x2e00f105, 0x2f00f105};

constexpr uint16_t kShotLife = 180;
constexpr uint32_t kGuarded = 0x8;  // the struck volume's flag: the player guarded
constexpr float kDeflectSpeed = 50.0f;
constexpr uint8_t kTargetJoint = 10;
constexpr uint32_t kBurstSound = 0x2900f105, kFloorBurstSound = 0x2a00f105;
constexpr uint32_t kShotCategory = 0x40200;

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
Vec4 xyz0(const Vec4& v) { return Vec4{v.x, v.y, v.z, 0.0f}; }
Vec4 minus(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
// A zero-length vector gives zero rather than a division by zero, so callers then get no direction
// at all.
Vec4 unit(const Vec4& v) { return wp_ranged::normalized_or(xyz0(v), Vec4{0, 0, 0, 0}); }
float rnd() { return float(rand_real2()); }
uint32_t bits(uint32_t mask) { return rand_int32() & mask; }

// Gives null when the part has no extra work or its descriptor declares less than the type needs,
// so callers test the result before using it.
template <class W>
W* work_of(GameObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(W)) return nullptr;
  return reinterpret_cast<W*>(p->extra_work.get());
}
int32_t key_of(const GameObject* p) { return int32_t(emu::to_addr(p)); }
void end(PartObject* p) {
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
}
// A null object counts as hidden, which lets callers test existence and visibility in one call.
bool hidden(const GameObject* o) { return o == nullptr || (o->flags & kHiddenFlags) != 0; }
// The firer's joint 0 (its position's frame without one).
Mat4 joint0_frame(const GameObject* o) {
  const Model* m = o->model.get();
  const Mat4* j = m != nullptr ? model_world_matrix(m, 0) : nullptr;
  if (j != nullptr) return *j;
  Mat4 f;
  calc_rot_matrix_y(f, o->angles.y);
  f.row[3] = xyz1(o->position);
  return f;
}

// ---- The beam

MinionBeamWork* beam_work(GameObject* p) { return work_of<MinionBeamWork>(p); }
GameObject* beam_thrower(PartObject* p) {
  const MinionBeamWork* w = beam_work(p);
  return w != nullptr ? part_recorded_owner(p, w->thrower) : nullptr;
}
uint32_t beam_sound(const MinionBeamWork* w) {
  return kBeamSounds[std::min<uint8_t>(w->thrower_number, 4)];
}

// The volume lies 60 to 210 back from the end toward the muzzle.
void beam_volume(PartObject* p, MinionBeamWork* w) {
  // Points from the beam's end back to the muzzle. For a beam from z = 0 to z = 1000 the volume
  // covers z = 940 down to 790. The offsets are in world axes, which works because the frame keeps
  // an identity rotation and carries only the end point.
  const Vec4 d = unit(minus(w->beam_start, p->position));
  part_volume_setup(
      p,
      {0, 4, 4, Vec4{d.x * kBeamNear, d.y * kBeamNear, d.z * kBeamNear, 1}, kBeamRadius,
       Vec4{d.x * kBeamFar, d.y * kBeamFar, d.z * kBeamFar, 1}, kBeamRadius, kHitKind, 0},
      &w->frame);
}

// The beam lasts while the firer's event bit, its current or previous hit stop, or its act
// countdown is set. Counting hit stop keeps the beam alive while the firer is frozen. A world hook
// that is not installed counts as 0.
bool still_firing(const GameObject* thrower) {
  if (hidden(thrower)) return false;
  const PartWorld& world = part_world();
  const uint32_t events = world.owner_frame_events ? world.owner_frame_events(thrower) : 0;
  const uint16_t countdown = world.owner_act_countdown ? world.owner_act_countdown(thrower) : 0;
  return (events & 0x1) != 0 || thrower->hit_stop != 0 || thrower->hit_stop_prev != 0 ||
         countdown != 0;
}

EffectInstance* fx_new(uint32_t id, uint32_t category, void (*update)(EffectInstance*)) {
  EffectInstance* e = effect_create(id, category);
  if (e != nullptr) e->update = effect_routine_id(update);
  return e;
}

void beam_init(PartObject* p) {
  MinionBeamWork* w = beam_work(p);
  GameObject* thrower = beam_thrower(p);
  if (w == nullptr || hidden(thrower)) {
    end(p);
    return;
  }
  p->flags |= kObjCameraTest;
  p->fixed_direction = 1;
  // Must come before wp9e_beam_update, which writes only the translation row.
  Vu0IdentityMatrix(w->frame);
  wp9e_beam_update(p);
  p->prev_position = thrower->position;
  // The update has just copied the wall state from before the first trace into prev_wall_hit. This
  // makes both agree, so the first frame sees no stale value.
  w->prev_wall_hit = w->wall_hit;
  // Needs beam_start and the position, so it can only follow the update.
  beam_volume(p, w);
  part_hit_window(p, 1, 1, part_table_copy(kBeamTable), 0);
  if (EffectInstance* e = fx_new(kWp9eBeamId, p->hit_attr, wp9e_fx_update)) {
    e->owner2 = p;
    e->position = p->position;
  }
  se_request(beam_sound(w), key_of(p), &p->position, 0, 0, 0, 0);
  part_go_routine(p, kRoutineMain);
}

void beam_main(PartObject* p) {
  MinionBeamWork* w = beam_work(p);
  GameObject* thrower = beam_thrower(p);
  if (w == nullptr || !still_firing(thrower)) {
    // The stop needs the same sound id and key as the start. Both come from the beam itself, so
    // this works even when the firer is gone.
    if (w != nullptr) se_stop(beam_sound(w), key_of(p));
    end(p);
    return;
  }
  wp9e_beam_update(p);
  // Set up again each frame, because the volume's offsets depend on the beam's current direction.
  beam_volume(p, w);
  hit_volume_activate_all(p);
  hit_volume_update(p);
  se_request(beam_sound(w), key_of(p), &p->position, kSoundFollows, 0, 0, 0);
}

// ---- The shot

MinionShotWork* shot_work(GameObject* p) { return work_of<MinionShotWork>(p); }
// The shot stores its velocity in destination and its remaining frames in fade. The trail and glow
// effects read destination directly, so it must remain a velocity.
Vec4& velocity(PartObject* p) { return p->destination; }
uint16_t& life(PartObject* p) { return p->fade; }

// Frame hook that turns volume_bits into the state of the two volumes, bit 0 for volume 0 and bit
// 1 for volume 1. shot_main changes just the bits, and without a work area both volumes go off.
void shot_frame(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  const MinionShotWork* w = shot_work(p);
  const uint8_t on = w != nullptr ? w->volume_bits : 0;
  part_volume_set(p, 0, (on & 0x1) != 0);
  part_volume_set(p, 1, (on & 0x2) != 0);
  hit_volume_update(p);
}

void load_row(PartObject* p, uint32_t row) {
  // Cleared before the window opens, so a latch left by the previous row does not carry over to
  // the new one.
  p->attack_latch = 0;
  part_hit_window(p, 1, 1, p->attack_table.get(), row);
}

void wp9f_burst(PartObject* p, uint8_t type, const Vec4& point, const Vec4& vector);

// Leaves position, velocity and the work frame alone, since wp9f_launch has already set them. Both
// volumes have equal end points and so are spheres, of radius 23 and 35, and stay off until
// shot_main sets the bits.
void shot_init(PartObject* p) {
  MinionShotWork* w = shot_work(p);
  if (w == nullptr) {
    end(p);
    return;
  }
  p->flags |= kObjCameraTest;
  p->frame_hook = obj_code_register(shot_frame);
  const Vec4 origin{0, 0, 0, 1};
  part_volume_setup(p, {0, 1, 2, origin, 23, origin, 23, kHitKind, 1}, &w->frame);
  part_volume_setup(p, {1, 1, 2, origin, 35, origin, 35, 0, 0}, &w->frame);
  p->attack_table = part_table_copy(kShotTable);
  life(p) = kShotLife;
  part_go_routine(p, kRoutineMain);
  w->volume_bits = 0;
}

// Turned round at its thrower, else at the first summoner's joint 10, else straight back; from
// now on it strikes for the player's side.
void wp9f_deflect(PartObject* p, MinionShotWork* w) {
  // Keeps volume 0 and drops volume 1, so the returning shot has just its striking volume on.
  w->volume_bits = 1;
  Vec4& v = velocity(p);
  // One step back along the flight, so the direction taken from it is simply the reverse of the
  // velocity.
  Vec4 target = Vec4{p->position.x - v.x, p->position.y - v.y, p->position.z - v.z, 1};
  if (GameObject* thrower = part_recorded_owner(p, w->thrower)) {
    target = thrower->position;
  } else if (GameObject* summoner = obj_find(2, kEm1dKind, 0)) {
    const Model* m = summoner->model.get();
    const Mat4* j = m != nullptr ? model_world_matrix(m, kTargetJoint) : nullptr;
    target = j != nullptr ? xyz1(j->row[3]) : summoner->position;
  }
  const Vec4 d = unit(minus(target, p->position));
  // The speed becomes 50 whatever it was before. The life counter is not renewed, so the return
  // flight has only the frames that were left.
  v = Vec4{d.x * kDeflectSpeed, d.y * kDeflectSpeed, d.z * kDeflectSpeed, 0};
  p->angles.y = int16_t(obj_angle_to_point(p, p->position.x + v.x, p->position.z + v.z));
  if (p->hit_volume_count != 0) p->hit_volumes[0]->kind = kHitKindDeflected;
  load_row(p, 1);
}

// State 0 arms the shot without moving it, state 1 flies, and the default case ends it one call
// after a strike, floor hit or timeout. Hits the shot has taken are handled after the switch, and
// both hit counters are cleared last so that a hit is acted on once.
void shot_main(PartObject* p) {
  MinionShotWork* w = shot_work(p);
  if (w == nullptr) return;
  // A stream scene removes the shot at once, with no burst.
  if (wp_ranged::stream_scene()) {
    w->volume_bits = 0;
    end(p);
    return;
  }
  Vec4& v = velocity(p);
  bool burst = false;
  switch (p->state) {
    case 0:
      load_row(p, 0);
      w->volume_bits = 3;
      wp9f_burst(p, 0, p->position, v);
      p->state = 1;
      break;
    case 1:
      if (p->hits_dealt != 0) {
        part_hit_first(p);
        if (p->struck_volume_flags & kGuarded) {
          wp9f_burst(p, 1, p->position, v);
          // A guarded shot bounces: x and z reverse, y is kept and state 1 goes on. With its
          // volumes off it cannot strike again unless it is deflected.
          v.x = -v.x;
          v.z = -v.z;
        } else {
          wp9f_burst(p, 2, p->position, v);
          p->state = 2;
        }
        w->volume_bits = 0;
        // Tells the deflection code below that a burst was already made in this call, so a second
        // is not added.
        burst = true;
      } else if (life(p) == 0) {
        p->state = 2;
      } else {
        --life(p);
        p->prev_position = p->position;
        p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
        w->frame.row[3] = p->position;
        Vec4 hit{}, normal{};
        // Tests the whole path moved in this frame, so a fast shot cannot pass through a thin
        // floor between two positions.
        if (part_segment_hit(p->prev_position, p->position, kCollisionMaskFloors, &hit, &normal)) {
          wp9f_burst(p, 3, hit, normal);
          p->state = 2;
          burst = true;
        }
      }
      break;
    default:
      p->flags |= kObjHidden;
      w->volume_bits = 0;
      end(p);
      return;
  }
  if (p->hits_taken != 0) {
    if (!burst) wp9f_burst(p, 1, p->position, v);
    wp9f_deflect(p, w);
  }
  p->hits_dealt = p->hits_taken = 0;
}

// ---- The shot's effects

// Parameter bytes.
enum : uint32_t { kParam = 0, kStarted = 1, kHue = 2, kFadeStep = 3, kLastVel = 16 };

// Entries 1 to 7 are mirrored in 15 to 9, so the glow's colour runs out and back and the wrap from
// 15 to 0 makes no jump.
constexpr uint32_t kShotCycle[16] = {0x7d7060, 0x7d6e61, 0x7e6d63, 0x7f6c64, 0x806b66, 0x806a68,
                                     0x816969, 0x82686b, 0x83676d, 0x82686b, 0x816969, 0x806a68,
                                     0x806b66, 0x7f6c64, 0x7e6d63, 0x7d6e61};
constexpr uint32_t kShotFade[16] = {0x7d7060, 0x776a57, 0x72654e, 0x6d6045, 0x685a3d, 0x635534,
                                    0x5f4e33, 0x5b4731, 0x58402f, 0x54392d, 0x50322b, 0x4c2b2a,
                                    0x452628, 0x3f2126, 0x381c24, 0x311722};

// A particle of the shot's pools (type 5: 32 bytes of its own after the sprite).
struct ShotParticle {
  SpriteParticle sprite;
  Vec4 velocity, acceleration;
};
static_assert(sizeof(ShotParticle) == 80);

// Gives null as soon as the shot leaves its main routine, even if the object still exists. That is
// the signal for the trail and glow to wind down.
GameObject* bound_shot(const EffectInstance* e) {
  GameObject* o = e->owner2.get();
  return o != nullptr && obj_is_valid(o) && o->kind == kShotKind && o->routine == kRoutineMain
             ? o
             : nullptr;
}

ParticlePool* pool_of(EffectInstance* e) {
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  return pool != nullptr && pool->entry_size >= sizeof(ShotParticle) ? pool : nullptr;
}

// Sets what all shot particles share. The caller must still fill in frame, scale, position,
// velocity, acceleration, hold and the fade steps.
ShotParticle* particle_new(ParticlePool* pool) {
  auto* q = reinterpret_cast<ShotParticle*>(particle_alloc(pool));
  if (q == nullptr) return nullptr;
  ParticleEntry& h = q->sprite.head;
  h.life = 0;
  h.life_state = kParticleFadeIn;
  h.life_max = uint8_t(0x18 + bits(7));
  h.family_byte = 0;  // the colour count of the fade
  q->sprite.colour = 0x406080;
  q->sprite.rotation = uint16_t(bits(kAngleMask));
  q->sprite.turned = 1;
  return q;
}

// Fade in, hold and fade out; it moves, grows and takes the fade colours. 0 when spent.
int32_t wp9f_particle_step(ParticleEntry* entry) {
  auto* q = reinterpret_cast<ShotParticle*>(entry);
  SpriteParticle& s = q->sprite;
  if (particle_life_step(entry) == 0) return 0;
  // The position moves before the velocity changes, so the first step uses the full launch
  // velocity.
  s.position = Vec4{s.position.x + q->velocity.x, s.position.y + q->velocity.y,
                    s.position.z + q->velocity.z, 1};
  q->velocity = Vec4{q->velocity.x + q->acceleration.x, q->velocity.y + q->acceleration.y,
                     q->velocity.z + q->acceleration.z, 0};
  s.scale = uint16_t(s.scale + entry->family_word);
  uint32_t rgb = s.colour & 0xffffff;
  // Takes one fade colour per step. After 16 steps the counter stops and the last colour stays,
  // because rgb was read back from the sprite.
  if (entry->family_byte < 16) rgb = kShotFade[entry->family_byte++];
  s.colour = rgb | uint32_t(entry->life) << 24;
  return 1;
}

// One row per burst type. The count is base plus a random 0 to spread, so the third row gives 112
// to 127 particles.
struct BurstLook {
  uint8_t base, spread;
  uint8_t scale;
  bool two_sided;
  float speed, speed_spread;
};
constexpr BurstLook kBursts[4] = {
    {48, 7, 56, false, 7, 1.4f},
    {64, 7, 48, true, 6, 1.2f},
    {112, 15, 64, true, 7, 1.4f},
    {80, 15, 64, false, 7, 1.4f},
};

// The instance's particle pool, made with `count` entries on its first update; null, the instance
// ended, when it cannot be made.
ParticlePool* shot_pool(EffectInstance* e, uint16_t count) {
  // The count matters on the first update alone. Later calls pass any value and get the existing
  // pool back.
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    if (particle_pool_create(e, 5, count) == 0) {
      fx2::kill(e);
      return nullptr;
    }
  }
  ParticlePool* pool = pool_of(e);
  if (pool == nullptr) fx2::kill(e);
  return pool;
}

void burst_fx(EffectInstance* e) {
  const BurstLook& b = kBursts[std::min<uint8_t>(e->parameters[kParam], 3)];
  // Must be read before shot_pool, which sets the started flag.
  const bool first = e->parameters[kStarted] == 0;
  const uint16_t n = first ? uint16_t(b.base + bits(b.spread)) : 0;
  ParticlePool* pool = shot_pool(e, n);
  if (pool == nullptr) return;
  if (first) {
    Mat4 onto;
    // Particle velocities are built around +y, and this matrix turns +y onto the burst's
    // direction.
    calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0}, unit(e->velocity));
    for (uint16_t i = 0; i < n; ++i) {
      ShotParticle* q = particle_new(pool);
      if (q == nullptr) break;
      SpriteParticle& s = q->sprite;
      // The frame is chosen on the instance, list 5 or 6, and then copied to the sprite.
      effect_frame_list(e, 5 + bits(1));
      s.frame = e->frame;
      s.scale = uint16_t(b.scale + bits(15));
      s.head.family_word = uint16_t(s.scale / 16 + 1);
      s.position = xyz1(e->position);
      // Two-sided bursts spread over both halves, one-sided ones over the half the direction
      // points into.
      int32_t pitch, heading;
      if (b.two_sided) {
        // Pitch lies between 1 and 1023 on either side of zero, and the heading sector moves on
        // every four particles, so 32 of them go once round.
        pitch = ((i & 2) ? 512 : -512) + ((i & 1) ? 1 : -1) * int32_t(bits(511));
        heading = (i / 4) * 512 + int32_t(bits(511));
      } else {
        // Pitch stays between -1023 and -1, and each pair of particles takes the next eighth of a
        // turn. For i = 5 the pitch is -512 to -1 and the heading 1024 to 1535.
        pitch = (i & 1) ? int32_t(bits(511)) - 512 : -512 - int32_t(bits(511));
        heading = (i / 2) * 512 + int32_t(bits(511));
      }
      Mat4 r;
      calc_rot_matrix_xy(r, pitch, heading);
      const float speed = b.speed + b.speed_spread * rnd();
      Vec4 local{}, v{};
      Vu0ApplyMatrix(local, r, Vec4{0, speed, 0, 0});
      Vu0ApplyMatrix(v, onto, xyz0(local));
      q->velocity = xyz0(v);
      // Removes 6 percent of the launch velocity per step, so a particle comes to rest after about
      // 17 steps.
      q->acceleration = fx2::scaled(q->velocity, -0.06f);
      s.head.hold = uint16_t(6 + bits(3));
      s.head.fade_in_step = uint8_t(8 + bits(3));
      s.head.life_step = uint8_t(3 + bits(1));
    }
  }
  if (particle_pool_each(pool, wp9f_particle_step) == 0) fx2::kill(e);
}

// Adds four particles an update while the shot flies. Once it is gone the rest play out, and the
// effect ends when the pool is empty.
void trail_fx(EffectInstance* e) {
  const GameObject* shot = bound_shot(e);
  ParticlePool* pool = shot_pool(e, 64);
  if (pool == nullptr) return;
  if (shot != nullptr) {
    e->prev_position = e->position;
    e->position = shot->position;
    const Vec4& sv = shot->destination;
    for (int k = 0; k < 4; ++k) {
      ShotParticle* q = particle_new(pool);
      if (q == nullptr) break;
      SpriteParticle& s = q->sprite;
      // Places the four at 0, 1/4, 1/2 and 3/4 of the way back to the last position, which closes
      // the gaps behind a fast shot. The old position is left out because the previous update
      // already started from it.
      const float f = float(k) / 4.0f;
      s.position = Vec4{e->position.x + (e->prev_position.x - e->position.x) * f,
                        e->position.y + (e->prev_position.y - e->position.y) * f,
                        e->position.z + (e->prev_position.z - e->position.z) * f, 1};
      effect_frame_list(e, 5 + bits(1));
      s.frame = e->frame;
      s.scale = uint16_t(0x60 + bits(31));
      s.head.family_word = 0;
      // About a tenth of the shot's own velocity, so the trail drifts slowly after it.
      const float g = 0.1f + 0.02f * rnd();
      q->velocity = Vec4{sv.x * g + (rnd() - 0.5f) * 0.1f, sv.y * g + (rnd() - 0.5f) * 0.1f,
                         sv.z * g + (rnd() - 0.5f) * 0.1f, 0};
      q->acceleration = fx2::scaled(q->velocity, -0.01f);
      s.head.hold = uint16_t(3 + bits(1));
      s.head.fade_in_step = uint8_t(16 + bits(3));
      s.head.life_step = s.head.fade_in_step;
    }
  }
  const int32_t live = particle_pool_each(pool, wp9f_particle_step);
  if (shot == nullptr && live == 0) fx2::kill(e);
}

void glow_fx(EffectInstance* e) {
  const GameObject* shot = bound_shot(e);
  // Keeps the shot's last velocity in the parameter bytes, so the glow can drift on when the shot
  // can no longer be read.
  Vec4& last = *reinterpret_cast<Vec4*>(&e->parameters[kLastVel]);
  if (e->parameters[kStarted] == 0) {
    if (shot == nullptr) {
      fx2::kill(e);
      return;
    }
    e->parameters[kStarted] = 1;
    const bool second = e->parameters[kParam] != 0;
    effect_frame_list(e, second ? 7 : 9);
    e->colour = second ? 0x1c304860 : 0x70406080;
    e->scale = second ? 384 : 144;
    e->depth_bias = second ? -20 : -10;
    e->blend = second ? 0 : 6;
    // The fade steps suit the starting alphas: 28 by 8 and 112 by 32 both end on the fourth update
    // after the shot is gone, so the two glows vanish together.
    e->parameters[kFadeStep] = second ? 8 : 32;
    e->rotation = uint16_t(bits(kAngleMask));
    e->parameters[kHue] = uint8_t(bits(15));
    e->flags |= kEffectVisible;
  }
  uint8_t& hue = e->parameters[kHue];
  fx2::set_rgb(e, kShotCycle[hue & 15]);
  hue = uint8_t((hue + 1) & 15);
  if (shot != nullptr) {
    e->position = shot->position;
    last = xyz0(shot->destination);
    return;
  }
  // The shot gone, it drifts on and fades.
  e->position = Vec4{e->position.x + last.x, e->position.y + last.y, e->position.z + last.z, 1};
  const uint8_t step = e->parameters[kFadeStep];
  // Compared before subtracting, so the alpha cannot fall below zero.
  if (step >= fx2::alpha(e)) {
    fx2::kill(e);
    return;
  }
  fx2::set_alpha(e, fx2::alpha(e) - step);
}

EffectInstance* shot_fx(PartObject* p, uint32_t id, uint8_t param, const Vec4& at, bool bound) {
  EffectInstance* e = fx_new(id, kShotCategory, wp9f_fx_update);
  if (e == nullptr) return nullptr;
  e->parameters[kParam] = param;
  e->position = xyz1(at);
  if (bound) e->owner2 = p;
  return e;
}

// The burst of the type at the point, sprayed along the vector (turned back for the strikes).
void wp9f_burst(PartObject* p, uint8_t type, const Vec4& point, const Vec4& vector) {
  Vec4 d = unit(vector);
  // Strikes spray back against the flight. Type 3 arrives with the floor's normal and type 0 with
  // the flight direction, and both are used as they are.
  if (type == 1 || type == 2) d = Vec4{-d.x, -d.y, -d.z, 0};
  if (type == 0) {
    // The launch also creates both glows and the trail. They are bound to the shot, while the
    // burst below is not, so that it stays where it happened.
    shot_fx(p, kWp9fGlowId, 0, p->position, true);
    shot_fx(p, kWp9fGlowId2, 1, p->position, true);
    shot_fx(p, kWp9fTrailId, 0, p->position, true);
  }
  if (EffectInstance* e = shot_fx(p, kWp9fBurstId, type, point, false))
    e->velocity = Vec4{d.x, d.y, d.z, 1};
  if (type == 1 || type == 2) wp_ranged::sound_at(kBurstSound, p, point);
  if (type == 3) wp_ranged::sound_at(kFloorBurstSound, p, point);
}

// ---- The beam's effects

// Parameter words of the beam's effects.
enum : uint32_t { kStrength = 4, kMarkedOnce = 8 };
constexpr uint32_t kTrailParams = 0x01001410;  // draw kind 16, 21 points, full from the start
// Has to match the point count in kTrailParams, because beam_fx writes this many points into the
// buffer.
constexpr uint32_t kTrailPoints = 21;
constexpr float kMarkSpacing = 7.0f;

GameObject* bound_beam(const EffectInstance* e) {
  GameObject* o = e->owner2.get();
  return o != nullptr && obj_is_valid(o) && o->kind == kBeamKind && o->routine == kRoutineMain
             ? o
             : nullptr;
}

void scorch_at(EffectInstance* beam, const Vec4& at, const Vec4& normal, float strength) {
  EffectInstance* s = fx_new(kWp9eScorchId, beam->category, wp9e_fx_update);
  if (s == nullptr) return;
  s->position = at;
  // The scorch does not move. Its velocity field carries the surface normal, which scorch_fx uses
  // to lay the mark flat.
  s->velocity = normal;
  fx2::set_param_float(s, kStrength, strength);
}

void spark_at(EffectInstance* beam, const Vec4& at, const Vec4& s_dir, float strength) {
  EffectInstance* k = fx_new(kWp9eSparkId, beam->category, wp9e_fx_update);
  if (k == nullptr) return;
  k->position = Vec4{at.x + (rnd() - 0.5f) * 12, at.y + rnd() * 6, at.z + (rnd() - 0.5f) * 12, 1};
  // Adds between a quarter and three quarters of a turn. With a sideways speed of either sign, the
  // sparks can leave in any direction.
  const int32_t yaw = int32_t(calc_vec_to_angles(s_dir) >> 16) + 1024 + int32_t(bits(2047));
  k->velocity = fx2::turn_y(Vec4{0, 5 + 5 * rnd(), (rnd() - 0.5f) * 20, 0}, yaw);
  k->acceleration = fx2::scaled(k->velocity, -0.005f);
  // The floor of 0.12 is what spark_fx subtracts per update, so even the weakest spark shows on
  // its first one.
  fx2::set_param_float(k, kStrength, std::max(0.12f, strength - 0.12f * rnd()));
}

// The scorch marks along the ground path of the beam's end since last frame.
void beam_marks(EffectInstance* e, const MinionBeamWork* w) {
  const Vec4 s = minus(e->prev_position, e->position);
  const float f = std::sqrt(s.x * s.x + s.z * s.z);
  uint32_t n = 1;
  // An end point that has moved 7 units or less leaves a single mark and then none until it moves
  // further, so a resting beam does not pile up scorches.
  if (f <= kMarkSpacing) {
    if (e->parameters[kMarkedOnce] != 0) return;
    e->parameters[kMarkedOnce] = 1;
  } else {
    e->parameters[kMarkedOnce] = 0;
    // A path of 20 units gives 3 marks, at 2/3, 1/3 and 0 of the way back. They are made from the
    // oldest to the newest.
    n = uint32_t(f / kMarkSpacing) + 1;
  }
  for (uint32_t i = n; i-- > 0;) {
    const float u = float(i) / float(n);
    Vec4 at{e->position.x + s.x * u, e->position.y + s.y * u, e->position.z + s.z * u, 1};
    Vec4 normal = e->velocity;
    // Off a wall, the mark is dropped to the floor and takes its normal. Where there is no floor,
    // the rest of this frame's path is given up.
    if (w->wall_hit == 0 && wp9b_floor_height(at, &normal, &at.y) == 0) return;
    // Older marks start weaker: 0.87 at two thirds of the way back, against 1 at the current end.
    const float h = 1.0f - 0.2f * u;
    scorch_at(e, at, normal, h);
    // Sparks go with odd marks, so a resting beam's single mark, number 0, makes none.
    if (i & 1) spark_at(e, at, s, h);
  }
}

void beam_fx(EffectInstance* e) {
  GameObject* beam = bound_beam(e);
  const MinionBeamWork* w = beam != nullptr ? beam_work(beam) : nullptr;
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    if (trail_create(e, kTrailParams) == 0) {
      fx2::kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    effect_frame_list(e, 8);
    e->colour = 0x7f7f7f7f;
    e->scale = 2560;
    e->blend = 1;
    e->depth_bias = 0;
    // Starting at the beam's end makes the first path zero long. Otherwise marks would run from
    // the instance's initial position.
    if (beam != nullptr) e->position = beam->position;
  }
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  if (w != nullptr) {
    e->prev_position = e->position;
    e->position = beam->position;
    // Holds the surface normal for beam_marks, not a motion.
    e->velocity = w->floor_normal;
    if (w->prev_wall_hit != 0) {
      if (EffectInstance* f = fx_new(kWp9eFlashId, e->category, wp9e_fx_update)) {
        f->owner2 = beam;
        f->position = beam->position;
      }
    }
    beam_marks(e, w);
  } else {
    // With the beam gone the alpha goes 127, 95, 63, 31, and the fourth update ends the effect.
    if (fx2::alpha(e) <= 32) {
      fx2::kill(e);
      return;
    }
    fx2::set_alpha(e, fx2::alpha(e) - 32);
  }
  if (trail == nullptr) return;
  trail->tail_alpha = uint8_t(fx2::alpha(e) * 3 / 4);
  Vec4* points = trail->points.get();
  // Once the trail holds all its points they are laid out evenly each update, from the end at
  // index 0 to the muzzle at 20. This keeps the beam straight where plain pushes would bend it as
  // it sweeps.
  if (w != nullptr && points != nullptr && trail->n + 1u >= kTrailPoints) {
    for (uint32_t i = 0; i < kTrailPoints; ++i) {
      const float u = float(i) / float(kTrailPoints - 1);
      points[i] = Vec4{beam->position.x + (w->beam_start.x - beam->position.x) * u,
                       beam->position.y + (w->beam_start.y - beam->position.y) * u,
                       beam->position.z + (w->beam_start.z - beam->position.z) * u, 1};
    }
  }
  trail_push(e, 0);
}

void scorch_fx(EffectInstance* e) {
  float strength = fx2::param_float(e, kStrength);
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    if (!fx2::corner_buffer(e)) {
      fx2::kill(e);
      return;
    }
    e->flags = kEffectVisible | kEffectCornerQuad;
    effect_frame_list(e, 7);
    e->colour = 0x7f1f3f7f;
    // Lifts the mark 3 units so that it does not coincide with the surface it lies on.
    e->position.y += 3.0f;
    e->depth_bias = -40;
    e->draw_kind = 2;
    const int32_t a = int32_t(bits(kAngleMask));
    // The two values form a vector of length 18 at a random angle, so neighbouring marks are
    // turned differently.
    fx2::corner_square(e, 18.0f * calc_sin(a), 18.0f * calc_cos(a), e->velocity);
  } else {
    // The first update shows the strength it was given. Later ones take off 0.2, so a full mark
    // lasts about five updates.
    strength -= 0.2f;
    fx2::set_param_float(e, kStrength, strength);
  }
  if (strength <= 0.0f) {
    fx2::kill(e);
    return;
  }
  fx2::set_alpha(e, int32_t(strength * 127));
}

void flash_fx(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    e->flags = kEffectVisible;
    effect_frame_list(e, 12);
    e->colour = 0x407f7f7f;
    e->blend = 4;
    e->scale = uint16_t(128 + bits(127));
    e->rotation = uint16_t(bits(kAngleMask));
    e->depth_bias = -50;
    e->draw_kind = 1;
  }
  if (const GameObject* beam = bound_beam(e)) e->position = beam->position;
  // The alpha falls on the first update too: 64 becomes 48, 32 and 16, and the fourth call ends
  // the flash.
  if (fx2::alpha(e) <= 16) {
    fx2::kill(e);
    return;
  }
  fx2::set_alpha(e, fx2::alpha(e) - 16);
  e->scale = uint16_t(e->scale + 24 + bits(7));
}

void spark_fx(EffectInstance* e) {
  float strength = fx2::param_float(e, kStrength);
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    // The move flags leave the motion to the effect system, which works from the velocity and
    // acceleration set in spark_at. This routine only fades and grows the spark.
    e->flags = kEffectVisible | kEffectFrameStep | kEffectMove | kEffectFirstMove;
    effect_frame_list(e, 6);
    e->colour = 0x40202020;
    e->scale = uint16_t(128 + bits(127));
    e->rotation = uint16_t(bits(kAngleMask));
    e->depth_bias = -40;
    e->draw_kind = 1;
  } else {
    strength -= 0.12f;
    fx2::set_param_float(e, kStrength, strength);
    e->scale = uint16_t(e->scale + 32);
  }
  if (strength <= 0.0f) {
    fx2::kill(e);
    return;
  }
  fx2::set_alpha(e, int32_t(strength * 64));
}

// One update of an effect set's kind, by the kind byte; a kind past the set ends.
using FxStep = void (*)(EffectInstance*);
void fx_step(EffectInstance* e, const FxStep* steps, size_t count) {
  if (e == nullptr) return;
  const uint8_t kind = fx2::kind_of(e);
  // The kind byte indexes the caller's table, so the order of entries in kSteps must match the
  // kinds in the effect ids.
  if (kind < count)
    steps[kind](e);
  else
    fx2::kill(e);
}

}  // namespace

void wp9e_beam_update(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  MinionBeamWork* w = beam_work(p);
  GameObject* thrower = beam_thrower(p);
  // Without a firer nothing is changed, so the beam keeps the ends from its last update.
  if (w == nullptr || thrower == nullptr) return;
  const Mat4 j = joint0_frame(thrower);
  w->beam_start = wp_ranged::apply_point(j, kMuzzle.x, kMuzzle.y, kMuzzle.z);
  Vec4 end = wp_ranged::apply_point(j, kMuzzle.x, kMuzzle.y, kMuzzle.z + kBeamReach);
  // Saved before the new trace, because beam_fx decides on its flash from the previous result.
  w->prev_wall_hit = w->wall_hit;
  Vec4 hit{}, normal{};
  if (part_segment_hit(w->beam_start, end, kBeamWallMask, &hit, &normal)) {
    end = xyz1(hit);
    w->floor_normal = normal;
    w->wall_hit = 1;
  } else {
    // No wall: the beam stops where it comes down to the arena's rim height.
    const Vec4& s = w->beam_start;
    if (end.y <= kRimHeight) {
      // The fraction of the beam at which it crosses the rim height. A muzzle 100 above and an end
      // 300 below give 0.25, so the beam stops after a quarter of its reach. A muzzle at or below
      // the rim gives 0, and an end above the rim keeps the full reach.
      const float t = s.y > end.y ? std::clamp((s.y - kRimHeight) / (s.y - end.y), 0.0f, 1.0f) : 0;
      end = Vec4{s.x + (end.x - s.x) * t, kRimHeight, s.z + (end.z - s.z) * t, 1};
    }
    w->floor_normal = Vec4{0, 1, 0, 1};
    w->wall_hit = 0;
  }
  p->position = xyz1(end);
  // The hit volume is placed relative to this frame, so it has to carry the new end before
  // beam_volume and the volume update run.
  w->frame.row[3] = p->position;
}

GameObject* wp9e_spawn(GameObject* owner) {
  PartObject* p = part_spawn(owner, kBeamKind, 0, kNoAsset, 0, 0);
  if (p == nullptr) return nullptr;
  p->angles.y = owner->angles.y;
  if (MinionBeamWork* w = beam_work(p)) {
    w->thrower = emu::to_addr(owner);
    // Copied so that the sound can still be chosen and stopped when the firer is no longer there.
    w->thrower_number = owner->number;
  }
  return p;
}

GameObject* wp9f_launch(GameObject* owner, uint32_t random_range, float speed) {
  PartObject* p = part_spawn(owner, kShotKind, 0, kNoAsset, 0, 0);
  if (p == nullptr) return nullptr;
  MinionShotWork* w = shot_work(p);
  if (w == nullptr) return p;  // its init ends it
  const Mat4 j = joint0_frame(owner);
  p->position = wp_ranged::apply_point(j, kMuzzle.x, kMuzzle.y, kMuzzle.z);
  w->frame = j;
  w->frame.row[3] = p->position;
  // Adds 0 to random_range - 1 to the speed. A range of 0 skips the draw, which also avoids a
  // modulo by zero.
  const float s = speed + (random_range != 0 ? float(rand_int32() % random_range) : 0.0f);
  // The joint's forward axis, normalised so that scaling in the joint matrix does not change the
  // shot's speed.
  const Vec4 d = unit(j.row[2]);
  velocity(p) = Vec4{d.x * s, d.y * s, d.z * s, 0};
  p->angles.y = int16_t(obj_angle_to_point(p, p->position.x + d.x * s, p->position.z + d.z * s));
  p->fixed_direction = 1;
  w->thrower = emu::to_addr(owner);
  w->volume_bits = 0;
  se_request(kLaunchSounds[std::min<uint8_t>(owner->number, 4)], key_of(p), &p->position, 0, 0, 0,
             0);
  return p;
}

void wp9e_fx_update(EffectInstance* e) {
  constexpr FxStep kSteps[] = {beam_fx, scorch_fx, flash_fx, spark_fx};
  fx_step(e, kSteps, std::size(kSteps));
}

void wp9f_fx_update(EffectInstance* e) {
  constexpr FxStep kSteps[] = {glow_fx, burst_fx, trail_fx};
  fx_step(e, kSteps, std::size(kSteps));
}

void wp9e_run(GameObject* part) { part_kind_step(part, beam_init, beam_main); }
void wp9f_run(GameObject* part) { part_kind_step(part, shot_init, shot_main); }

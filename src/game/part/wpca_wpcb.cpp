// em09's and em0c's body volumes (kinds 0xca and 0xe8) and em09's light bolt (kind 0xcb) with
// its effect set.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpcb.h"
#include "sdk/vu0_math.h"

namespace {

// Runs two kinds of invisible body volume, which follow a joint of the owner and strike while its
// motion allows, and a bolt that flies on its own velocity. A bolt that strikes or meets a wall
// spawns a burst through wpcb_effect_spawn; one that runs out of time just ends. Its glow and
// trail are bound to it through owner2, and the trail outlives it briefly. The burst turns into
// sparks in a single update. wpcbfx_update picks each effect's routine by the top byte of its id.
constexpr const char* kModule = "game\\part\\wpca_wpcb";
// The top bit of the owner's motion flags is the mask that body_main passes for its hit window.
constexpr uint32_t kBodyWindow = 0x80000000;
constexpr uint32_t kWallMask = kCollisionMaskFloors | kCollisionMaskThird;

// ---- The body volumes

constexpr AttackRecord kEm09Body[] = {
    {0, 5, 80, 0, 30, 0, 0, 1, 0, 0x2b000902, 0x1000, 16},
    kAttackEnd,
};
constexpr AttackRecord kEm0cBody[] = {
    {0, 8, 150, 8, 10, 0, 0, 2, 2, 0x19000c02, 0x88, 16},
    kAttackEnd,
};

struct Body {
  uint32_t joint;
  PartVolume volume;
  const AttackRecord* table;
  // Kept beside the pointer because the array's size is lost through it, and part_console_copy
  // needs the byte count.
  uint32_t table_bytes;
};
// Both points coincide, so the volume is a sphere of radius 40 at joint 0; the other body sits 20
// units up on joint 12.
constexpr Body kEm09{
    0, {0, 1, 1, {0, 0, 0, 1}, 40, {0, 0, 0, 1}, 40, 2, 2}, kEm09Body, sizeof kEm09Body};
constexpr Body kEm0c{
    12, {0, 1, 2, {0, 20, 0, 1}, 40, {0, 20, 0, 1}, 40, 2, 2}, kEm0cBody, sizeof kEm0cBody};

const Body& body_of(const PartObject* p) { return p->kind == 0xe8 ? kEm0c : kEm09; }

void body_init(PartObject* p) {
  const Body& b = body_of(p);
  p->flags |= kObjCameraTest;
  // The frame is taken from the owner's joint, not from the part, which is how the volume moves
  // with the body.
  part_volume_setup(p, b.volume, part_joint_frame(p->owner.get(), b.joint));
  p->attack_table = emu::to_ptr<AttackRecord>(part_console_copy(b.table, b.table_bytes));
  part_go_routine(p, kRoutineMain);
}

void body_main(PartObject* p) {
  // An owner that is gone counts as one that ended.
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || wpen::ending(owner)) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The window is set from the owner's current motion before the volume is updated, so both use
  // the same frame's state.
  part_hit_window(p, part_motion_flags(owner->motion_links.motion_current.get()), kBodyWindow,
                  p->attack_table.get(), 0);
  hit_volume_update(p);
}

// ---- The light bolt

constexpr AttackRecord kBoltTable[] = {
    {0, 5, 80, 10, 10, 0, 5, 2, 0, 0xffffffff, 0x1000, 16},
    kAttackEnd,
};
constexpr uint16_t kBoltLife = 60;
constexpr uint32_t kFxCategory = 0x40200;
constexpr uint32_t kGlowId = 0x00ff0002, kTrailId = 0x01ff0002, kBurstId = 0x02ff0000,
                   kSparkId = 0x03ff0002;
enum FxKind : uint8_t { kGlow = 0, kTrail = 1, kBurst = 2, kSpark = 3 };
constexpr uint16_t kShownFlags = 7, kTrailFlags = 1;
constexpr uint32_t kColour = 0x2f535452;
constexpr uint16_t kGlowSize = 175;
constexpr int16_t kGlowTurn = 63;
constexpr uint16_t kTrailParticles = 200;
constexpr uint32_t kParticlesPerFrame = 7;
constexpr uint8_t kTrailAfterFrames = 10;
constexpr uint32_t kSparks = 60;
constexpr uint32_t kFrameLists = 4;
// Parameter bytes of the set's instances.
enum : uint32_t {
  kModeByte = 0,
  kStartedByte = 1,
  kAimedByte = 2,
  kAfterByte = 3,  // frames the trail has run since its bolt went
  kSizeWord = 4,   // two bytes: a spark's full size
  // The vector fills bytes 16 to 31, clear of the single bytes and the size word before it.
  kDirectionVec = 16,
};

float rnd() { return float(rand_real2()); }
Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }

void fx_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
Vec4& fx_direction(EffectInstance* e) {
  return *reinterpret_cast<Vec4*>(&e->parameters[kDirectionVec]);
}
uint16_t& fx_size(EffectInstance* e) {
  return *reinterpret_cast<uint16_t*>(&e->parameters[kSizeWord]);
}
// A bound instance's object, null once it is gone.
GameObject* fx_bolt(const EffectInstance* e) {
  GameObject* o = e->owner2.get();
  // A bolt that is hidden or taken away counts as gone even while its object is still valid.
  if (o == nullptr || !obj_is_valid(o) || (o->flags & (kObjTakenAway | kObjHidden))) return nullptr;
  return o;
}

EffectInstance* fx_new(uint32_t id, uint16_t flags) {
  EffectInstance* e = effect_create(id, kFxCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wpcbfx_update);
  e->flags = flags;
  return e;
}

void bolt_hit(GameObject* o) { part_hit_first(static_cast<PartObject*>(o)); }

void bolt_init(PartObject* p) {
  ThrownPartWork* w = thrown_part_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  p->flags |= kObjVisible | kObjCameraTest;
  // The volume is tied to the matrix in the work block, whose last row bolt_main rewrites as the
  // bolt moves.
  part_volume_setup(p, {0, 1, 1, {0, 0, 0, 1}, 35, {0, 0, 0, 1}, 35, 2, 2}, &w->matrix);
  p->attack_table = part_table_copy(kBoltTable);
  p->hit_reaction = obj_code_register(bolt_hit);
  w->timer0 = kBoltLife;
  // If no instance can be had for the glow or the trail, the bolt flies without it.
  for (uint32_t id : {kGlowId, kTrailId}) {
    if (EffectInstance* e = fx_new(id, id == kTrailId ? kTrailFlags : kShownFlags)) {
      e->owner2 = p;
      e->position = p->position;
    }
  }
  part_go_routine(p, kRoutineMain);
}

// The order matters: an earlier hit is handled first, then the lifetime, the move and the wall
// test. Only a bolt that survives them moves its volume and strikes.
void bolt_main(PartObject* p) {
  ThrownPartWork* w = thrown_part_work(p);
  if (w == nullptr) return;
  if (p->hits_dealt != 0) {
    wpcb_effect_spawn(p->position, nullptr, 0);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // The test for 0 comes first so that the unsigned timer cannot wrap. Starting at 60, the bolt
  // moves 59 times and ends on the 60th call.
  if (w->timer0 == 0 || --w->timer0 == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  const Vec4& v = w->velocity;
  p->prev_position = p->position;
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  Vec4 hit{}, normal{};
  // The whole path of the frame is tested, not just its end, so a quick bolt cannot pass through a
  // thin wall.
  if (part_segment_hit(p->prev_position, p->position, kWallMask, &hit, &normal)) {
    p->position = xyz1(hit);
    // The wall's normal is handed on so that the sparks spray away from the surface; a burst from
    // a hit has no direction.
    wpcb_effect_spawn(p->position, &normal, 0);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  w->matrix.row[3] = p->position;
  part_hit_window(p, 1, 1, p->attack_table.get(), 0);
  hit_volume_update(p);
}

// ---- The effects

void glow_update(EffectInstance* e, const GameObject* bolt) {
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    e->colour = kColour;
    e->scale = kGlowSize;
    e->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(e, rand_int32() % kFrameLists);
  }
  // A full turn is 4096, so at 63 a frame the glow goes round in about 65 frames.
  e->rotation = uint16_t((e->rotation + kGlowTurn) & 0xfff);
  e->position = bolt->position;
}

// Overlays a pool entry. The sprite has to stay first, because allocation and release work on the
// particle's head at the start of the entry.
struct TrailParticle {
  SpriteParticle sprite;  // head.family_byte: frames left of the current record
  Vec4 velocity, acceleration;
};

// Alpha down by 8 while it can, then by 2, then 1; false once it is spent.
bool particle_fade(SpriteParticle& s) {
  uint8_t& life = s.head.life;
  // The smaller steps keep the byte from wrapping below zero: 20 goes to 12, 4, 2 and 0, while 9
  // goes to 1 and 0.
  life = life >= 8   ? uint8_t(life - 8)
         : life >= 2 ? uint8_t(life - 2)
         : life > 0  ? uint8_t(life - 1)
                     : 0;
  s.colour = (s.colour & 0x00ffffff) | uint32_t(life) << 24;
  return life != 0;
}

void trail_emit(EffectInstance* e, ParticlePool* pool, const Vec4& at) {
  for (uint32_t i = 0; i < kParticlesPerFrame; ++i) {
    auto* t = reinterpret_cast<TrailParticle*>(particle_alloc(pool));
    // A full pool just means fewer new particles this frame.
    if (t == nullptr) return;
    SpriteParticle& s = t->sprite;
    // The life lies between 15 and 140 and doubles as the alpha. No particle lasts more than 20
    // updates, so 7 a frame keeps at most 140 alive in a pool of 200.
    s.head.life = uint8_t(15 + (rand_int32() & 63) + 2 * (rand_int32() & 31));
    s.position =
        Vec4{at.x + (rnd() - 0.5f) * 30, at.y + (rnd() - 0.5f) * 30, at.z + (rnd() - 0.5f) * 30, 1};
    s.scale = kGlowSize;
    s.rotation = uint16_t(rand_int32() & 0xfff);
    s.turned = 1;
    s.colour = (kColour & 0x00ffffff) | uint32_t(s.head.life) << 24;
    if (!fx11::particle_frame_set(e, &s, rand_int32() % kFrameLists, s.head.family_byte))
      s.frame = nullptr;
    Mat4 turn;
    calc_rot_matrix_xyz(turn, AngleVec{int16_t(rand_int32() & 0xfff), int16_t(rand_int32() & 0xfff),
                                       int16_t(rand_int32() & 0xfff)});
    // The up vector turned at random gives a start speed of 1. The fixed acceleration of a
    // hundredth against it slows the particle evenly, to about 0.8 after 20 frames.
    Vu0ApplyMatrix(t->velocity, turn, Vec4{0, 1, 0, 0});
    t->acceleration =
        Vec4{-0.01f * t->velocity.x, -0.01f * t->velocity.y, -0.01f * t->velocity.z, 0};
  }
}

void trail_update(EffectInstance* e, const GameObject* bolt) {
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    if (particle_pool_create(e, 5, kTrailParticles) == 0) {
      fx_end(e);
      return;
    }
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  // Entries are cast to TrailParticle, so a pool with smaller entries must not be walked or
  // filled.
  if (pool == nullptr || pool->entry_size < sizeof(TrailParticle)) {
    fx_end(e);
    return;
  }
  if (bolt != nullptr) {
    e->position = bolt->position;
    // Once the bolt is gone nothing new is emitted; the particles left keep moving and fading
    // until the tenth update without it ends the trail.
    trail_emit(e, pool, bolt->position);
  } else if (++e->parameters[kAfterByte] >= kTrailAfterFrames) {
    fx_end(e);
    return;
  }
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* t = reinterpret_cast<TrailParticle*>(particle_entry(pool, i));
    SpriteParticle& s = t->sprite;
    // The next index is read before the particle may be freed, since its links are not to be
    // relied on afterwards.
    const uint16_t next = s.head.next;
    const bool shown =
        s.frame.get() == nullptr || fx11::particle_frame_step(e, &s, s.head.family_byte);
    if (!particle_fade(s) || !shown) {
      particle_free(pool, &s.head);
    } else {
      s.position = Vec4{s.position.x + t->velocity.x, s.position.y + t->velocity.y,
                        s.position.z + t->velocity.z, 1};
      t->velocity = Vec4{t->velocity.x + t->acceleration.x, t->velocity.y + t->acceleration.y,
                         t->velocity.z + t->acceleration.z, 0};
    }
    i = next;
  }
}

// Does all its work in one update: it creates up to 60 sparks, fewer if instances run out, and
// ends itself.
void burst_update(EffectInstance* e) {
  const bool aimed = e->parameters[kAimedByte] != 0;
  Vec4 dir = fx_direction(e);
  const float n = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  // A zero direction is left as it is to avoid dividing by zero; the sparks then take the unaimed
  // branch below.
  if (n > 0) dir = Vec4{dir.x / n, dir.y / n, dir.z / n, 0};
  for (uint32_t i = 0; i < kSparks; ++i) {
    EffectInstance* s = fx_new(kSparkId, kShownFlags | kEffectMove | kEffectFirstMove);
    if (s == nullptr) break;
    s->colour = kColour;
    fx_size(s) = uint16_t(144 + (rand_int32() & 63));
    // A spark's full size is 144 to 207 and it starts at a third of that, 48 to 69; spark_update
    // grows it from there.
    s->scale = uint16_t(fx_size(s) / 3);
    s->rotation = uint16_t(rand_int32() & 0xfff);
    effect_frame_list(s, rand_int32() % kFrameLists);
    s->position = e->position;
    Mat4 turn;
    Vec4 unit{};
    if (aimed && n > 0) {
      Mat4 tip, onto;
      // Each tilt is between -1023 and 1023 of 4096, just under a quarter turn either way, so the
      // sparks fan out around the up axis before being aimed.
      calc_rot_matrix_xyz(tip, AngleVec{int16_t(int32_t(rand_int32() % 2047) - 1023), 0,
                                        int16_t(int32_t(rand_int32() % 2047) - 1023)});
      calc_matrix_vec_to_vec(onto, Vec4{0, 1, 0, 0}, dir);
      // The tilt is applied first and the turn onto dir second; the other way round the fan would
      // not be centred on the direction.
      Vu0MultiplyMatrix(turn, onto, tip);
      Vu0ApplyMatrix(unit, turn, Vec4{0, 1, 0, 0});
    } else {
      calc_rot_matrix_xy(turn, int32_t(rand_int32() & 0xfff), int32_t(rand_int32() & 0xfff));
      Vu0ApplyMatrix(unit, turn, Vec4{0, 0, 1, 0});
    }
    const float speed = rnd();
    s->velocity = Vec4{unit.x * speed, unit.y * speed, unit.z * speed, 0};
    const float gravity = speed >= 5.0f ? -0.5f : -0.25f;
    s->acceleration =
        Vec4{-0.04f * s->velocity.x, -0.04f * s->velocity.y + gravity, -0.04f * s->velocity.z, 0};
  }
  fx_end(e);
}

void spark_update(EffectInstance* e) {
  // Growth runs twice an update: by up to 31 each time until the full size caps it, then by up to
  // 15 each time without a cap.
  for (int i = 0; i < 2; ++i) {
    if (e->scale < fx_size(e))
      e->scale = uint16_t(std::min<uint32_t>(e->scale + (rand_int32() & 31), fx_size(e)));
    else
      e->scale = uint16_t(e->scale + (rand_int32() & 15));
  }
  float* v = &e->velocity.x;
  const float* a = &e->acceleration.x;
  // The slowing set by burst_update is constant and would end up driving the spark backwards. Once
  // velocity and acceleration share a sign on x or z, that gain is taken off again. The y axis is
  // left out so that the spark keeps falling.
  for (int i : {0, 2})
    if ((v[i] > 0 && a[i] > 0) || (v[i] < 0 && a[i] < 0)) v[i] -= a[i];
  uint8_t life = uint8_t(e->colour >> 24);
  // The alpha starts at 47, drops by 4 to 3 in 11 updates and then by 1, so a spark lasts 14
  // updates.
  life = life >= 4 ? uint8_t(life - 4) : life > 0 ? uint8_t(life - 1) : 0;
  e->colour = (e->colour & 0x00ffffff) | uint32_t(life) << 24;
  if (life == 0) fx_end(e);
}

}  // namespace

void wpca_run(GameObject* part) { part_kind_step(part, body_init, body_main); }
// Shares its routines with wpca_run; body_of tells the two apart by the part's kind.
void wpe8_run(GameObject* part) { part_kind_step(part, body_init, body_main); }
void wpcb_run(GameObject* part) { part_kind_step(part, bolt_init, bolt_main); }

// second is a direction, not a point, and need not have unit length since burst_update normalises
// it. With null the sparks fly at random. Returns null when no instance could be made.
EffectInstance* wpcb_effect_spawn(const Vec4& point, const Vec4* second, uint8_t mode) {
  EffectInstance* e = fx_new(kBurstId, kShownFlags);
  if (e == nullptr) return nullptr;
  e->parameters[kModeByte] = mode;
  e->position = xyz1(point);
  if (second != nullptr) {
    e->parameters[kAimedByte] = 1;
    fx_direction(e) = Vec4{second->x, second->y, second->z, 0};
  }
  return e;
}

void wpcbfx_update(EffectInstance* e) {
  if (e == nullptr) return;
  switch (uint8_t(e->id >> 24)) {
    case kGlow:
      if (const GameObject* bolt = fx_bolt(e))
        glow_update(e, bolt);
      else
        fx_end(e);
      return;
    case kTrail:
      // The trail is given a null bolt instead of being ended, so that it can finish its remaining
      // frames, unlike the glow above.
      trail_update(e, fx_bolt(e));
      return;
    case kBurst:
      burst_update(e);
      return;
    case kSpark:
      spark_update(e);
      return;
    default:
      fx_end(e);
      return;
  }
}

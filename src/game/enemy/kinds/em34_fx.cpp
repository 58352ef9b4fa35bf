// em34's muzzle burst: one instance that follows the owner's joint and emits, on two frames,
// 14 groups of one lead particle and seven trailing ones fanned out around the burst angle; the
// particles fly, fall, grow, turn and fade.
#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/kinds/em34.h"
#include "game/object/game_object.h"

namespace {

// Makes the burst and its particles from one effect type whose update routine branches on a role
// kept in the instance's parameters. em34_muzzle_fx creates the burst instance, which spends its
// first update getting ready and then emits on the next two before it ends. The particles take
// over its update routine and owner but run on their own from there.
constexpr EffectId kBurstId = 0x00ff0000;
constexpr uint32_t kCategory = 0x40200;
constexpr uint16_t kOwnerGoing = 0x18;
constexpr uint16_t kBurstFlags = 25;
constexpr uint32_t kGroups = 14, kTrailing = 7;
constexpr float kLeadFall = -0.35f, kTrailFall = -0.25f;
constexpr uint32_t kColour = 0x801c484b;
constexpr uint8_t kLife = 40, kFadeFrom = 38, kFade = 4;
constexpr int16_t kThirdAngle = -30;
// The fan: each group's yaw steps 260 from the burst angle, the rows rise by 310 from 800.
constexpr int32_t kFanRise = 800, kFanStep = 260, kFanRow = 310;

enum : uint8_t { kRoleBurst, kRolePiece };
// Laid over the effect's raw parameters, so it must fit in them, as the assert checks. Clearing it
// gives role burst and started 0, so a particle must have its role set after the clear.
struct Fields {
  uint8_t role;
  uint8_t kind;  // pieces: 0 lead, 1 trailing
  uint8_t joint;
  uint8_t counter;
  int16_t angle;
  uint8_t alpha;
  uint8_t started;
};
static_assert(sizeof(Fields) <= sizeof(EffectInstance::parameters));
Fields& fields(EffectInstance* e) { return *reinterpret_cast<Fields*>(e->parameters); }

float rnd() { return float(rand_real2()); }
// Gives a value from -r up to, but not including, r.
float jitter(float r) { return (rnd() * 2.0f - 1.0f) * r; }

Vec4 joint_of(GameObject* owner, uint8_t joint) {
  Vec4 at = owner->position;
  joint_world_position(owner, uint16_t(0x8000 | joint), &at);
  return at;
}

// Creates up to 112 particles per call, 14 groups of 8; u scales their launch speed.
void emit(EffectInstance* b, float u) {
  const Fields& f = fields(b);
  for (uint32_t g = 0; g < kGroups; ++g) {
    const Vec4 start{b->position.x + jitter(10.0f), b->position.y + jitter(10.0f),
                     b->position.z + jitter(10.0f), 1.0f};
    // Seven columns in two rows: group 9 is column 2 of row 1, so before jitter its yaw is the
    // burst angle minus 260 and its rise is 490.
    const int32_t yaw = f.angle + (int32_t(g % 7) - 3) * kFanStep + int32_t(jitter(32.0f));
    const int32_t rise = kFanRise - int32_t(g / 7) * kFanRow + int32_t(jitter(32.0f));
    for (uint32_t i = 0; i <= kTrailing; ++i) {
      // The lead's id equals the burst's own, so the role, not the id, tells the two apart.
      EffectInstance* p = effect_create(EffectId(uint32_t(i == 0 ? 0 : 1) << 24 | kBurstId),
                                        kCategory);
      // A failed create loses that one particle and the loop goes on.
      if (p == nullptr) continue;
      p->update = b->update;
      p->owner = b->owner;
      Fields& pf = fields(p);
      pf = Fields{};
      pf.role = kRolePiece;
      pf.kind = i == 0 ? 0 : 1;
      p->position = Vec4{start.x + jitter(4.0f), start.y + jitter(4.0f), start.z + jitter(4.0f),
                         1.0f};
      const float t = rnd();
      // The speed lies between 1.6u and 10u, so 1.6 to 10 in the first emission and 0.32 to 2 in
      // the second.
      const float speed = (1.6f + 3.6f * t) * u + rnd() * 4.8f * u;
      const float c = calc_cos(rise);
      p->velocity = Vec4{calc_sin(yaw) * c * speed, calc_sin(rise) * speed,
                         calc_cos(yaw) * c * speed, 0.0f};
      p->acceleration = Vec4{0.0f, i == 0 ? kLeadFall : kTrailFall, 0.0f, 0.0f};
      p->scale = uint16_t((frand_step(g_System.fast_random[0]) >> 8) & 15);
    }
  }
}

void burst(EffectInstance* b) {
  Fields& f = fields(b);
  GameObject* owner = b->owner.get();
  // Without its owner the burst has no joint to follow, so it ends before reading one.
  if (owner == nullptr || (owner->flags & kOwnerGoing)) {
    b->flags |= kEffectKillAfter;
    return;
  }
  b->position = joint_of(owner, f.joint);
  if (f.started == 0) {
    f.started = 1;
    b->flags = kBurstFlags;
    f.counter = 1;
    return;
  }
  // The counter goes 1 then 0, which makes u 1.0 (1.2 capped) and then 0.2: a strong emission
  // followed by a weak one that ends the burst.
  emit(b, std::min(float(f.counter) + 0.2f, 1.0f));
  if (f.counter == 0) {
    b->flags |= kEffectKillAfter;
    return;
  }
  --f.counter;
}

void piece(EffectInstance* p) {
  Fields& f = fields(p);
  if (f.started == 0) {
    f.started = 1;
    p->colour = kColour;
    f.alpha = uint8_t(kColour >> 24);
    p->angle_x = int16_t(rand_int32() & 0xfff);
    p->angle_y = int16_t(rand_int32() & 0xfff);
    p->angle_z = kThirdAngle;
    p->frames_left = kLife;
  }
  // Moves before adding acceleration, so the first step uses the launch velocity unchanged.
  p->position.x += p->velocity.x;
  p->position.y += p->velocity.y;
  p->position.z += p->velocity.z;
  p->velocity.x += p->acceleration.x;
  p->velocity.y += p->acceleration.y;
  p->velocity.z += p->acceleration.z;
  if (p->frames_left == 0 || --p->frames_left == 0) {
    p->flags |= kEffectKillAfter;
    return;
  }
  // Fading starts on the third update, when 37 frames are left. Alpha falls from 128 by 4 and the
  // particle is killed on its 34th update, before the frame count runs out. The test against kFade
  // also keeps the byte from wrapping below 0.
  if (p->frames_left < kFadeFrom) {
    if (f.alpha <= kFade) {
      p->flags |= kEffectKillAfter;
      return;
    }
    f.alpha = uint8_t(f.alpha - kFade);
    p->colour = (p->colour & 0x00ffffff) | uint32_t(f.alpha) << 24;
  }
  if (f.kind == 0 && p->scale < 488) p->scale = uint16_t(p->scale + 10);
  if (f.kind == 1 && p->scale < 336) p->scale = uint16_t(p->scale + 7);
  p->rotation = uint16_t(p->rotation + 3);
}

}  // namespace

void em34_fx_update(EffectInstance* e) {
  if (fields(e).role == kRoleBurst)
    burst(e);
  else
    piece(e);
}

// When no instance can be had, the shot simply goes without its burst.
void em34_muzzle_fx(GameObject* o, int32_t angle, uint32_t joint) {
  EffectInstance* b = effect_create(kBurstId, kCategory);
  if (b == nullptr) return;
  b->update = effect_routine_id(em34_fx_update);
  b->owner = o;
  Fields& f = fields(b);
  f = Fields{};
  f.role = kRoleBurst;
  f.joint = uint8_t(joint);
  f.angle = int16_t(angle);
  b->position = joint_of(o, f.joint);
}

// Joint smoke (kinds 80 and 81) and joint spray (kinds 84 and 85): emitters bound to a point in
// one joint's frame, and what they release.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"
#include "game/effect/fx12_particles.h"
#include "sdk/vu0_math.h"

namespace fx12 {

namespace {

// Two emitters follow a point in an owner's joint frame, kept in their prev_position, and release
// sprites there. Smoke puffs get a velocity of their own and drift away from the joint, while
// spray sprites store an offset and are placed against the joint again on each update. Emitters
// and spray sprites die when the owner or the joint's matrix is gone.
constexpr uint8_t kPuffKind = 81;
constexpr uint8_t kSprayKind = 85;
constexpr uint16_t kPuffFlags = kEffectVisible | kEffectMove | kEffectFirstMove | kEffectBaseMotion;
constexpr uint16_t kSprayFlags =
    kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectBaseMotion;
constexpr uint8_t kSprayMaterials = 0x27;
constexpr float kSprayLift = 5.0f;

// The emitter's owner, read through the owner check; false once the emitter is dead.
bool follow(EffectInstance* e, Fx12Object* owner) {
  if (!check_owner(e, owner)) return false;
  // check_owner passes an instance that has no owner and leaves `owner` unfilled, so that case
  // must end here before a caller reads it.
  if (!e->owner) {
    kill(e);
    return false;
  }
  return true;
}

void make_puff(EffectInstance* e, const Fx12Object& owner, const Mat4& joint) {
  EffectInstance* p = create(kPuffKind, kBankSmoke, e->category);
  if (!p) return;
  const SmokeFields f{e};
  p->flags |= kPuffFlags;
  p->colour = 0x005F5F5F;
  set_alpha(p, rand_r() & 3);
  p->draw_kind = 1;
  p->blend = 1;
  // The emitter's scale is also the random mask, so its bits decide the spread: 63 gives 63 to
  // 126, but 64 gives only 64 or 128.
  p->scale = uint16_t(e->scale + (rand_r() & e->scale));
  p->rotation = uint16_t(rand_r() & 4095);
  p->depth_bias = -10;
  SmokeFields{p}.counter() = 0;
  p->owner = e->owner;
  joint_point(owner, f.joint(), e->prev_position, &p->position);
  p->position.w = 1.0f;
  frame_list(p, 3 + (rand_r() & 1));
  Vec4 v;
  // x goes either way but y and z only forward, so puffs leave on one side of the joint, whichever
  // way its matrix turns it.
  v.x = rand_f() - 0.5f;
  v.y = 0.5f * rand_f();
  v.z = 0.5f * rand_f();
  v.w = 0;
  Vu0ApplyMatrix(p->velocity, joint, v);
  scale3(p->velocity, f.speed());
  p->acceleration = p->velocity;
  scale3(p->acceleration, -0.01f);
  // The start is scattered in proportion to speed: speed 2 gives a spread of 10, up to 5 either
  // way on each axis.
  const float spread = f.speed() * 5;
  p->position.x += (rand_f() - 0.5f) * spread;
  p->position.y += (rand_f() - 0.5f) * spread;
  p->position.z += (rand_f() - 0.5f) * spread;
}

}  // namespace

// State 0 counts up to the wait and state 1 makes one puff per update. With wait 3 and count 2,
// updates 3 and 4 emit, since the update that ends the wait falls through, and update 5 closes the
// phase without a puff.
void joint_smoke_step(EffectInstance* e) {
  Fx12Object owner;
  if (!follow(e, &owner)) return;
  const SmokeFields f{e};
  const Mat4* joint = joint_matrix(owner, f.joint());
  if (!joint) return kill(e);
  if (e->state[0] == 0) {
    if (++f.counter() != f.wait()) return;
    f.counter() = 0;
    e->state[0] = 1;
  }
  if (++f.counter() > f.count()) {
    e->state[0] = 0;
    f.counter() = 0;
    // Player and companions get one phase; other owners wait and emit until they go.
    if (owner.cls == 0 || owner.cls == 1) kill(e);
    return;
  }
  make_puff(e, owner, *joint);
}

// Alpha rises by 1 for nine updates and then falls by 1 until it is 0; the update after that kills
// the puff. A puff that starts at alpha 2 peaks at 11.
void smoke_step(EffectInstance* e) {
  if (!check_owner(e)) return;
  const SmokeFields f{e};
  if (e->state[0] == 0) {
    set_alpha(e, alpha(e) + 1);
    if (++f.counter() > 8) {
      e->state[0] = 1;
      f.counter() = 0;
    }
  } else {
    if (alpha(e) == 0) return kill(e);
    set_alpha(e, alpha(e) - 1);
  }
  ++e->scale;
}

void joint_spray_step(EffectInstance* e) {
  Fx12Object owner;
  if (!follow(e, &owner)) return;
  const SprayFields f{e};
  if (!joint_point(owner, f.joint(), e->prev_position, &e->position)) return kill(e);
  const uint8_t material = fx12_material_at(e->position);
  // The material is tested first, so no random number is drawn off a matching surface; on one,
  // about half the updates emit.
  if (!(material & kSprayMaterials) || (rand_r() & 1) != 1) return;
  EffectInstance* p = create(kSprayKind, kBankWater, e->category);
  if (!p) return;
  p->flags |= kSprayFlags;
  p->colour = 0x507F7F7F;
  set_alpha(p, rand_r() & 15);
  p->draw_kind = 1;
  p->blend = 0;
  p->scale = uint16_t(e->scale + (rand_r() & 63));
  p->rotation = uint16_t(rand_r() & 4095);
  p->depth_bias = -20;
  SprayFields{p}.joint() = f.joint();
  p->owner = e->owner;
  frame_list(p, 6, rand_r() & 3);
  const float r = f.radius();
  Vec4 offset;
  offset.x = (rand_f() - 0.5f) * r;
  offset.y = (rand_f() - 0.5f) * r * 0.5f;
  offset.z = (rand_f() - 0.5f) * r;
  offset.w = 0;
  p->position = e->position;
  p->position.x += offset.x;
  p->position.y += offset.y;
  p->position.z += offset.z;
  // Velocity holds the sprite's fixed offset here, not a motion: kSprayFlags leaves out
  // kEffectMove, and joint_spray_sprite_step adds the offset to the joint's point.
  p->velocity = offset;
  p->prev_position = e->prev_position;
  p->acceleration.y = kSprayLift;
}

void joint_spray_sprite_step(EffectInstance* e) {
  Fx12Object owner;
  if (!follow(e, &owner)) return;
  Vec4 at;
  if (!joint_point(owner, SprayFields{e}.joint(), e->prev_position, &at)) return kill(e);
  e->position.x = at.x + e->velocity.x;
  // The position is rebuilt from the joint on every update, so the lift does not build up.
  e->position.y = at.y + e->velocity.y + kSprayLift;
  e->position.z = at.z + e->velocity.z;
  e->position.w = at.w;
}

}  // namespace fx12

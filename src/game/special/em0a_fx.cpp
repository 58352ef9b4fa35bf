// em0a's blade effects: instances of the effect pool with the set's own family, updated here.
#include "game/special/em0a_fx.h"

#include <cmath>
#include <cstring>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/sound/sound_services.h"

namespace {

// Creates and updates the glows, motes and sparks on em0a's weapon. The spawn functions give each
// pool instance an id whose top byte is its kind, the weapon as owner and, for the blade kinds, a
// point index; em0a_fx_update then sends it to the routine for that kind. Phase 0 of an instance
// means set-up is due, and the routine moves it to phase 1 itself. Positions are taken from the
// owner's joint 0 on each update, so the effects follow the weapon.
constexpr uint8_t kFamily = 0xff;
constexpr uint32_t kCategory = 0x40200;
constexpr uint8_t kGlow = 0, kMote = 1, kGlowBack = 2, kTipSpark = 3;
constexpr uint8_t kGlowBank = 18, kMoteBank = 5;
constexpr uint16_t kGlowFlags = 0x1f, kMoteFlags = 0x19, kSparkFlags = 0x1;
constexpr uint32_t kMoteSound = 0x1f000a02;
constexpr uint16_t kSparkCountdown = 10, kMoteLife = 130;
constexpr uint8_t kGlowAlpha = 32;
constexpr float kSparkStride = 20.0f;
constexpr Vec4 kTip{0, 0, 130, 1};

constexpr Em0aBladePoint blade(float x, float z, uint16_t size) { return {{x, 0, z, 1}, size}; }

// Laid over the instance's raw parameter bytes, so it must stay within their size, which the
// assert below checks. The counter means frames to the next look for a mote and updates left for a
// tip spark.
struct Params {
  uint16_t counter;
  uint8_t point;
  uint8_t pad;
  uint16_t age;
};
static_assert(sizeof(Params) <= sizeof(EffectInstance::parameters));
Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }
uint8_t& phase(EffectInstance* e) { return e->state[0]; }

// Bank in the low byte, family in bits 16 to 23, kind in the top byte: bank 5 with kind 1 gives
// 0x01ff0005.
constexpr uint32_t effect_id(uint8_t bank, uint8_t kind) {
  return uint32_t(bank) | uint32_t(kFamily) << 16 | uint32_t(kind) << 24;
}

uint32_t draw() { return frand_step(g_System.fast_random[0]); }
uint32_t draw8() { return draw() >> 8; }
float fraction() { return frand_value(draw()); }

void pick_frames(EffectInstance* e) { effect_frame_list(e, draw8() & 1); }

// Returns null when no instance could be created, so callers must test the result before filling
// it in.
EffectInstance* make(GameObject* owner, uint8_t bank, uint8_t kind, uint16_t flags) {
  EffectInstance* e = effect_create(effect_id(bank, kind), kCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em0a_fx_update);
  e->owner = owner;
  e->flags = flags;
  return e;
}

// The parameter draw is the draw kind and hides the random draw() above inside this function. The
// source's position only serves until the first update puts the instance on its blade point.
void blade_instance(GameObject* source, uint8_t bank, uint8_t kind, uint16_t flags, uint8_t draw,
                    uint32_t i) {
  EffectInstance* e = make(source, bank, kind, flags);
  if (e == nullptr) return;
  e->draw_kind = draw;
  params(e).counter = 0;
  params(e).point = uint8_t(i);
  e->position = source->position;
}

Vec4 blade_at(const GameObject* owner, uint32_t i) {
  // The remainder keeps any stored index inside the table.
  return fx2::joint_point(owner, 0, Em0aBladePoints[i % kEm0aBladePoints].point);
}

// Two kinds share this routine and differ only in depth bias, 30 and -30, so each point has a glow
// on either side. It has no lifetime of its own: it ends when em0a_fx_update finds the owner
// leaving.
void glow(EffectInstance* e, GameObject* owner, int16_t depth) {
  if (phase(e) == 0) {
    e->blend = 0;
    e->palette = 0;
    e->colour = 0x003f3f3f;
    e->depth_bias = depth;
    e->scale = Em0aBladePoints[params(e).point % kEm0aBladePoints].size;
    params(e).counter = 0;
    e->rotation = uint16_t(draw8() & 0xfff);
    pick_frames(e);
    phase(e) = 1;
  } else {
    // Fades in by one step an update and stops at 32.
    if (fx2::alpha(e) < kGlowAlpha) fx2::set_alpha(e, fx2::alpha(e) + 1);
    pick_frames(e);
  }
  e->position = blade_at(owner, params(e).point);
}

uint16_t mote_scale() {
  // The value is not used, but the call moves the shared random stream on, so removing it would
  // change the later draws.
  draw();
  const uint32_t r = draw8();
  // Both terms come from the same draw and reach 190 at most: low bits 0x7f give 127 + 63, while
  // 0x40 gives 64 + 0.
  return uint16_t((r & 0x7f) + (r & 0x3f));
}

void mote_look(EffectInstance* e) {
  pick_frames(e);
  e->rotation = uint16_t(draw8() & 0xfff);
  e->scale = mote_scale();
  params(e).counter = uint16_t(draw8() & 7);
}

void mote(EffectInstance* e, GameObject* owner) {
  if (phase(e) == 0) {
    e->blend = 0;
    e->palette = 0;
    e->colour = 0xdfcf3f6f;
    e->depth_bias = -30;
    e->scale = mote_scale();
    params(e).counter = uint16_t(draw8() & 7);
    params(e).age = 0;
    e->rotation = uint16_t(draw8() & 0xfff);
    pick_frames(e);
    phase(e) = 1;
  } else {
    // A counter of 3 is counted down for three updates, and the fourth picks a new look and a new
    // counter from 0 to 7.
    if (params(e).counter == 0)
      mote_look(e);
    else
      --params(e).counter;
    // Age starts at 0 in the set-up update, so the mote dies on the 130th update after it.
    if (++params(e).age >= kMoteLife) {
      fx2::kill(e);
      return;
    }
  }
  Vec4 at = blade_at(owner, params(e).point);
  // With a fraction from 0 to 1 the mote jumps up to 40 units either way in x and z and 25 in y,
  // measured afresh from the blade point, so it never drifts away.
  at.x += (fraction() - 0.5f) * 80.0f;
  at.y += (fraction() - 0.5f) * 50.0f;
  at.z += (fraction() - 0.5f) * 80.0f;
  e->position = at;
  e->scale = mote_scale();
}

void tip_spark(EffectInstance* e, GameObject* owner) {
  e->position = fx2::joint_point(owner, 0, kTip);
  if (phase(e) == 0) {
    // Drops the spark to the ground under the tip; without a collision world it stays at the tip's
    // own height.
    if (CollisionWorld* world = collision_world_get())
      collision_ground_height(world, e->position, &e->position.y, nullptr);
    fx12_spawn_spark(&e->position, 2, 0);
    phase(e) = 1;
  }
  const float dx = e->position.x - e->prev_position.x, dz = e->position.z - e->prev_position.z;
  // Moving 20 units or more over the ground since the last update, such as 12 in x and 16 in z,
  // returns to phase 0, so the next update throws another spark. Height is left out because phase
  // 0 may have moved it to the floor.
  if (std::sqrt(dx * dx + dz * dz) >= kSparkStride) phase(e) = 0;
  if (params(e).counter > 0) --params(e).counter;
  if (params(e).counter == 0) fx2::kill(e);
  e->prev_position = e->position;
}

}  // namespace

// A line of large points along z at x 0, then smaller ones in pairs mirrored in x towards the tip.
const Em0aBladePoint Em0aBladePoints[kEm0aBladePoints] = {
    blade(0, -10, 416),   blade(0, 0, 416),    blade(0, 10, 416),    blade(0, 20, 416),
    blade(0, 30, 416),    blade(0, 40, 416),   blade(0, 50, 416),    blade(0, 60, 416),
    blade(0, 70, 416),    blade(0, 80, 416),   blade(0, 90, 416),    blade(25, 90, 240),
    blade(-25, 90, 240),  blade(25, 100, 240), blade(-25, 100, 240), blade(25, 110, 240),
    blade(-25, 110, 240), blade(20, 120, 240), blade(-20, 120, 240), blade(15, 130, 240),
    blade(-15, 130, 240), blade(15, 120, 240), blade(-15, 120, 240), blade(10, 110, 240),
    blade(-10, 110, 240), blade(5, 110, 240),  blade(-5, 110, 240),
};

void em0a_fx_body_spawn(GameObject* source, int32_t mode) {
  // Any mode but 0 or 1 spawns nothing. Mode 0 puts both glows on every point, mode 1 one mote.
  if (source == nullptr || (mode != 0 && mode != 1)) return;
  for (uint32_t i = 0; i < kEm0aBladePoints; ++i) {
    if (mode == 0) {
      blade_instance(source, kGlowBank, kGlow, kGlowFlags, 0, i);
      blade_instance(source, kGlowBank, kGlowBack, kGlowFlags, 0, i);
    } else {
      blade_instance(source, kMoteBank, kMote, kMoteFlags, 1, i);
      const Vec4 root = fx2::joint_position(source, 0);
      se_request(kMoteSound, 0, &root, 0, 0, 0, 0);
    }
  }
}

void em0a_fx_tip_sparks(GameObject* part) {
  if (part == nullptr) return;
  EffectInstance* e = make(part, kGlowBank, kTipSpark, kSparkFlags);
  if (e == nullptr) return;
  // Counted down once an update, so the instance is killed on its tenth.
  params(e).counter = kSparkCountdown;
  e->position = e->prev_position = part->position;
}

void em0a_fx_update(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  // Has to come before the dispatch, since the kind routines read the owner's joints without
  // testing it. The reference is dropped before the instance is killed.
  if (fx2::leaving(owner)) {
    e->owner = nullptr;
    fx2::kill(e);
    return;
  }
  switch (uint8_t(e->id >> 24)) {
    case kGlow:
      glow(e, owner, 30);
      break;
    case kGlowBack:
      glow(e, owner, -30);
      break;
    case kMote:
      mote(e, owner);
      break;
    case kTipSpark:
      tip_spark(e, owner);
      break;
    default:
      break;
  }
}

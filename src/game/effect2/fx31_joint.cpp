// The kinds bound to an actor's joints: the glow on every effect joint of an actor, and the
// event forms of the described sprite, emitter, quad and emitted child held on one joint.
#include <algorithm>
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx03_internal.h"
#include "game/effect/joint_position.h"
#include "game/effect/particle_pool.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31_child.h"
#include "game/effect2/fx31_internal.h"
#include "game/effect2/fx31_joint.h"
#include "game/object/game_object.h"

namespace {

using fx2::kState, fx2::kStep;
using fx31::Rand;

// ---- Joint glow (kind 13) ----

constexpr uint32_t kLifeCounter = 0, kLife = 2, kDistance = 12, kFadeIn = 16, kFollow = 17,
                   kSmall = 18, kTint = 19;
constexpr uint32_t kTints[3] = {0x2014110f, 0x20201319, 0x201e1816};
constexpr int32_t kSteadyAlpha = 32, kFadeStep = 2;
constexpr uint8_t kPoolType = 4;
constexpr uint32_t kGlowList = 7;
enum GlowState : uint8_t { kGlowSetUp, kGlowing, kGlowFading };
enum Follow : uint8_t { kFollowGround = 1, kFollowJoint = 2 };

// The sprite of one joint, its joint code in the family bytes after it.
struct JointGlow {
  SpriteParticle sprite;
  uint32_t code;
};

// The actor's effect-joint list: its count, and entry i = the code at order byte i.
uint32_t effect_joints(const GameObject* o) {
  return o->effect_data[0] && o->effect_data[1] ? o->effect_params[0] : 0;
}
uint32_t effect_joint(const GameObject* o, uint32_t i) {
  const auto* codes = reinterpret_cast<const uint32_t*>(o->effect_data[0].get());
  const auto* order =
      emu::to_ptr<uint8_t>(*reinterpret_cast<const uint32_t*>(o->effect_data[1].get()));
  return codes[order[i]];
}

// False without its pool: the glow ends.
bool glow_set_up(EffectInstance* e, const GameObject* o) {
  // Joint list 0 gives the count, the effect-joint list the codes: the shorter one wins.
  const uint32_t n = std::min(model_joint_list_length(o, 0), effect_joints(o));
  // A pool needs room for its links: an actor with fewer joints gets the smallest pool.
  if (!particle_pool_create(e, kPoolType, uint16_t(std::max<uint32_t>(n, kParticlePoolMin))))
    return false;
  e->flags |= kEffectVisible;
  const uint8_t tint = e->parameters[kTint];
  e->colour = kTints[std::min<uint8_t>(tint, 2)];
  const int32_t factor = e->parameters[kSmall] ? 24 : 32;
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  EffectFrameRecord* frame = effect_frame_list_find(e, kGlowList);
  for (uint32_t i = 0; i < n; ++i) {
    auto* p = reinterpret_cast<JointGlow*>(particle_alloc(pool));
    if (p == nullptr) break;
    p->code = effect_joint(o, i);
    p->sprite.frame = frame;
    p->sprite.colour = e->colour;
    p->sprite.scale = uint16_t(int32_t(p->code >> 16) * factor);
    p->sprite.rotation = uint16_t(Rand::bits(kAngleMask));
  }
  fx2::set_param_s16(e, kLifeCounter, fx2::param_s16(e, kLife));
  e->state[kStep] = e->parameters[kFadeIn] != 0;
  if (e->state[kStep]) fx2::set_alpha(e, 0);
  e->state[kState] = kGlowing;
  return true;
}

// The glow whose particles the walk places.
const EffectInstance* g_glow = nullptr;
Vec4 g_toward;

}  // namespace

// Every particle takes the glow's colour and stands on its joint, moved toward the camera.
int32_t fx31_joint_glow_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<JointGlow*>(entry);
  p->sprite.colour = g_glow->colour;
  Vec4 at{};
  joint_world_position(fx2::owner_of(g_glow), uint16_t(p->code), &at);
  p->sprite.position = fx31::along(at, g_toward, 1.0f);
  return 1;
}

void fx31_joint_glow_step(EffectInstance* e) {
  // The glow needs its actor: without one, or once it leaves play, it ends.
  const GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  if (e->parameters[kFollow] == kFollowGround) {
    e->position.x = o->position.x;
    e->position.z = o->position.z;
  } else if (e->parameters[kFollow] == kFollowJoint) {
    e->position = fx2::joint_position(o, 0);
  }
  if (e->state[kState] == kGlowSetUp && !glow_set_up(e, o)) return fx2::kill(e);
  if (e->state[kState] == kGlowing) {
    if (e->state[kStep]) {
      const int32_t a = fx2::alpha(e) + 1;
      fx2::set_alpha(e, a);
      if (a >= kSteadyAlpha) e->state[kStep] = 0;
    } else {
      fx2::set_alpha(e, kSteadyAlpha + int32_t(Rand::bits(3)));
    }
    const int16_t left = int16_t(fx2::param_s16(e, kLifeCounter) - 1);
    fx2::set_param_s16(e, kLifeCounter, left);
    if (left == 0) e->state[kState] = kGlowFading;
  } else if (e->state[kState] == kGlowFading) {
    const int32_t a = fx2::alpha(e) - kFadeStep;
    fx2::set_alpha(e, a);
    if (a <= kFadeStep) return fx2::kill(e);
  }
  const Vec4 facing = fx31::toward_eye(e->position);
  e->velocity = fx2::scaled(facing, fx2::param_float(e, kDistance));
  g_glow = e;
  g_toward = e->velocity;
  particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), fx31_joint_glow_particle_step);
  g_glow = nullptr;
}

// ---- Joint-bound family-3 event kinds (32-35) ----

namespace {

// Where each kind keeps its joint number; the mode byte follows it.
constexpr uint32_t kSpriteBinding = 4, kEmitterBinding = 20, kChildBinding = 18;
constexpr uint32_t kOwnChildren = 22;
enum Binding : uint8_t { kJointSpace = 0 };

// False when the owner is leaving play: the instance ends. Without an owner it stays.
bool bind(EffectInstance* e, uint32_t at) {
  const GameObject* o = fx2::owner_of(e);
  if (o == nullptr) return true;
  if (fx2::leaving(o)) {
    fx2::kill(e);
    return false;
  }
  const uint8_t joint = e->parameters[at];
  if (e->parameters[at + 1] == kJointSpace)
    e->position = fx2::joint_point(o, joint, e->velocity);
  else
    e->position = fx31::along(fx2::joint_position(o, joint), e->velocity, 1.0f);
  return true;
}

// The family-3 steps read the description their first word names every frame: an instance
// whose word names none ends instead.
bool described(EffectInstance* e) {
  uint32_t desc;
  std::memcpy(&desc, e->parameters, sizeof desc);
  if (desc != 0 && emu::mem_range_ok(desc, sizeof(EffectDescription))) return true;
  DbgReportOnce("fx31", __LINE__);  // a joint-bound effect without its description
  fx2::kill(e);
  return false;
}

constexpr fx03::Emission kEmission{fx03::kDelay, fx03::kDuration, fx03::kInterval, fx03::kBurst,
                                   fx03::kEmitFrames};

// The children stay on the emitter's joint: kind-35 instances of family 31 bound as it is.
void bound_children(EffectInstance* e, int32_t count, fx03::Rand) {
  const uint32_t id =
      fx2::effect_id(fx2::bank_of(e), fx31::kFamily, fx31::kJointChild) | (e->id & 0xff00u);
  for (int32_t i = 0; i < count; ++i) {
    EffectInstance* c = effect_create(id, e->category);
    if (c == nullptr) continue;
    fx03_init_child_event(c, e);
    c->flags &= uint16_t(~(kEffectMove | kEffectFirstMove));
    c->owner = e->owner;
    c->parameters[kChildBinding] = e->parameters[kEmitterBinding];
    c->parameters[kChildBinding + 1] = e->parameters[kEmitterBinding + 1];
    c->position = e->position;
    c->velocity = e->velocity;
  }
}

}  // namespace

void fx31_event_emitter_step(EffectInstance* e) {
  if (!described(e)) return;
  auto& w = fx03::work<fx03::EmitterWork>(e);
  fx03::step_color(e, w.cycle, true);
  if (e->state[0] == fx03::kEmitEnded) return fx2::kill(e);
  fx03::emission_step({e->state[0], w.phase_frames, w.interval_left, w.emitted},
                      fx03::desc_of(w.desc), kEmission, fx03::event_rand(), bound_children, e);
}

void fx31_joint_sprite_step(EffectInstance* e) {
  if (bind(e, kSpriteBinding) && described(e)) fx03_sprite_step_event(e);
}

void fx31_joint_emitter_step(EffectInstance* e) {
  if (!bind(e, kEmitterBinding) || !described(e)) return;
  if (e->parameters[kOwnChildren] == 0)
    fx03_emitter_step_event(e);
  else
    fx31_event_emitter_step(e);
}

void fx31_joint_quad_step(EffectInstance* e) {
  if (!bind(e, kSpriteBinding) || !described(e)) return;
  e->state[kStep] = 0;
  fx03_quad_step_event(e);
}

void fx31_joint_child_step(EffectInstance* e) {
  if (bind(e, kChildBinding)) fx03_child_step(e);
}

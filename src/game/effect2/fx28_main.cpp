// Family 28's main, its spawners and its kinds: the dust cloud and its pieces, and the described
// sprites and emitter that ride a stage object while it stays in its state.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_services.h"
#include "game/effect2/fx28.h"
#include "game/effect2/fx28_internal.h"
#include "game/object/game_object.h"

namespace fx28 {

namespace {

using fx2::Rand;

// Runs two groups of effects, chosen by the kind in the effect's id. A dust emitter lives through
// a start, an emitting and a done state and throws bursts of pieces that fade by themselves.
// Mounted sprites and emitters are made by mount(), which stores the owner and a step byte;
// mounted() then reads both each frame to place the effect on a joint until the owner's state ends
// it. Described rows take a third way: walk() spawns them through fx03 and only positions them, so
// they do not come back to the kinds here.
constexpr uint32_t kDustId = 0x011c0000;  // bank 0, entry 0, kind 1
constexpr uint8_t kPieceBank = 2;
constexpr uint8_t kRows = 26;
constexpr uint8_t kSpriteDesc = 0, kEmitterDesc = 1;
constexpr uint8_t kEndsNext = 2;

// Kind 1's parameters and phases (its state byte).
constexpr uint32_t kEmitLeft = 6, kDelay = 7, kBaseAlpha = 8;
// A piece's e, the alpha it started from.
constexpr uint32_t kPieceAlpha = 0;
enum DustStep : uint8_t { kStart, kEmitting, kDone };
constexpr uint8_t kDustFrames = 209, kPiecesPerBurst = 5;
constexpr float kDustAlpha = 70.0f, kAlphaFall = 0.5f;
constexpr uint8_t kFadeBelow = 140;
constexpr uint32_t kPieceColour = 0x00222806;

float real() { return float(rand_real2()); }

// The starting alpha is the emitter's current base plus 0, 2, 8 or 10 (the values the mask 0xa
// lets through), so a fresh cloud gives 70 to 80 and later bursts start fainter as the base falls.
void make_piece(EffectInstance* emitter) {
  EffectInstance* p = fx2::child(emitter, fx2::effect_id(kPieceBank, kFamily, kDustPiece));
  if (p == nullptr) return;
  p->flags = kEffectVisible;
  p->blend = 1;
  const float e = float(rand_int32() & 0xa) + fx2::param_float(emitter, kBaseAlpha);
  p->colour = kPieceColour | uint32_t(int32_t(e)) << 24;
  fx2::set_param_float(p, kPieceAlpha, e);
  const float vx = (0.5f - real()) * 4.0f, vy = (0.5f - real()) * 4.0f;
  p->velocity = Vec4{vx, vy, -6.2f - 5.0f * real(), 0};
  p->acceleration = Vec4{0, 0, 0.2f * real() + 0.01f, 0};
  p->scale = uint16_t(90 + (Rand::next() & 0x10));
  const int32_t a = int32_t(rand_int32() & kAngleMask);
  const float ux = real(), uy = real();
  p->position.x += ux * calc_cos(a) * 7.0f;
  p->position.y += uy * calc_sin(a) * 7.0f;
  // Taken after the scatter, so that the piece's first frame does not show a move from the
  // emitter's centre.
  p->prev_position = p->position;
  effect_frame_list(p, 6 + (Rand::next() & 1));
  p->rotation = uint16_t(Rand::range(0, 4095));
  p->depth_bias = -20;
  p->draw_kind = 1;
}

// Where each mounted kind rides: the joint and the point in its frame, by step byte.
struct Mount {
  uint8_t joint;
  // The low bit of the step byte picks the point; only kSpritePair has two different ones, 6 to
  // either side.
  Vec4 at[2];
};
constexpr Mount kMounts[kKinds] = {
    {},
    {},
    {},
    {1, {{0, 15, 0, 1}, {0, 15, 0, 1}}},
    {0, {{0, -40, 0, 1}, {0, -40, 0, 1}}},
    {0, {{-6, 1, 13, 1}, {6, 1, 13, 1}}},
    {0, {{0, -39, 15, 1}, {0, -39, 15, 1}}},
    {0, {{0, -155, 68, 1}, {0, -155, 68, 1}}},
};

// The owner's state that ends a mounted kind after this frame.
bool ends_now(uint8_t kind, const GameObject* o) {
  switch (kind) {
    case kJointSprite:
      return o->state == 2;
    case kSpritePair:
      return o->parameter == 3 || o->state == 1;
    default:
      return o->state == 1;
  }
}

// Indexed by Kind, so the order must follow the enum; kNone has no routine and fx28_main skips it.
constexpr EffectRoutine kSteps[kKinds] = {nullptr, dust,    dust_piece, mounted,
                                          mounted, mounted, mounted,    mounted};

// Returns the row's count even if some spawns failed, so the result is not the number of effects
// made. With drawn set the object and joint are not read, which lets the _b form pass a null
// object.
int32_t walk(uint8_t r, GameObject* object, int16_t joint, const Vec4* offset, bool drawn,
             const Vec4* at) {
  if (r >= kRows) return 0;
  const Row& w = *row(r);
  for (uint32_t i = 0; i < w.count; ++i) {
    EffectInstance* e = fx03_spawn_from_desc(list_desc(w.list, w.index[i]), kCategory);
    if (e == nullptr) continue;
    if (drawn) {
      e->flags |= kEffectVisible;
      if (at) e->position = *at;
      continue;
    }
    // Bit 15 makes the joint negative as an int16_t and selects the object's position instead of a
    // joint.
    if (joint < 0) {
      // The form asks for an offset; without one the object's position is taken alone.
      const Vec4 base = object ? object->position : Vec4{0, 0, 0, 1};
      e->position =
          offset ? Vec4{base.x + offset->x, base.y + offset->y, base.z + offset->z, base.w} : base;
    } else {
      e->position = offset ? fx2::joint_point(object, uint32_t(joint), *offset)
                           : fx2::joint_position(object, uint32_t(joint));
    }
  }
  return w.count;
}

}  // namespace

// The first call only sets up, the next 209 emit, and one more kills, since kDone is tested on
// entry. The delay of 1 puts the first burst on the second emitting call.
void dust(EffectInstance* e) {
  uint8_t& step = e->state[fx2::kState];
  if (step == kDone) return fx2::kill(e);
  if (step == kStart) {
    e->parameters[kEmitLeft] = kDustFrames;
    e->parameters[kDelay] = 1;
    fx2::set_param_float(e, kBaseAlpha, kDustAlpha);
    step = kEmitting;
    return;
  }
  uint8_t& left = e->parameters[kEmitLeft];
  if (left > 0) {
    // Falls by 0.5 on each of the last 139 emitting calls, so 70 ends at 0.5.
    if (left < kFadeBelow) {
      const float a = fx2::param_float(e, kBaseAlpha) - kAlphaFall;
      fx2::set_param_float(e, kBaseAlpha, a < 0.0f ? 0.0f : a);
    }
    uint8_t& delay = e->parameters[kDelay];
    if (delay > 0) {
      --delay;
    } else {
      for (uint8_t i = 0; i < kPiecesPerBurst; ++i) make_piece(e);
      // The mask gives 0, 1, 4 or 5, so the delay is 5, 6, 9 or 10 and bursts come 6, 7, 10 or 11
      // calls apart.
      delay = uint8_t(5 + (Rand::next() & 5));
    }
    --left;
  }
  if (left == 0) step = kDone;
}

// Alpha is the piece's only lifetime: from 70 it drops by 3 on 23 calls to 1, and the next call
// kills it.
void dust_piece(EffectInstance* e) {
  const uint8_t a = fx2::alpha(e);
  if (a < 3) return fx2::kill(e);
  fx2::set_alpha(e, a - 3);
  if (e->scale != 0) e->scale = uint16_t(e->scale + 20);
  e->velocity.z += e->acceleration.z;
  if (e->velocity.z > 0.0f) {
    e->velocity.z = 0.0f;
    e->velocity.y = 0.5f;
  }
  e->prev_position = e->position;
  e->position.x += e->velocity.x;
  e->position.y += e->velocity.y;
  e->position.z += e->velocity.z;
  // The difference of two draws from 0 to 7 centres the turn on zero, at most 217 units either
  // way, with small turns the likeliest.
  const int32_t m1 = int32_t(rand_int32() & 7), m2 = int32_t(rand_int32() & 7);
  e->angle_y = int16_t(e->angle_y + (m1 - m2) * 31);
}

void mounted(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  GameObject* o = fx2::owner_of(e);
  // Returns before the joint is read, as an owner leaving play must not be followed any more.
  if (fx2::leaving(o)) return fx2::kill(e);
  // No return here: the effect is still placed and stepped once more in the frame that ends it.
  if (ends_now(kind, o)) fx2::kill(e);
  const Mount& m = kMounts[kind];
  e->position = fx2::joint_point(o, m.joint, m.at[e->state[fx2::kStep] & 1]);
  if (kind == kEmitter)
    fx03_emitter_step(e);
  else
    fx03_sprite_step(e);
}

// The kind byte is checked because it decides which fx03 init and step will run on the effect.
// Until the first mounted() call the effect stands at the object's position, not at its joint.
EffectInstance* mount(GameObject* object, const EffectDescription* d, uint8_t kind, uint8_t step) {
  const uint8_t wanted = kind == kEmitter ? kEmitterDesc : kSpriteDesc;
  if (object == nullptr || d == nullptr || d->kind != wanted) return nullptr;
  // The id carries this family and kind, not fx03's, so that fx28_main gets the effect each frame.
  EffectInstance* e = effect_create(
      uint32_t(d->bank) | uint32_t(d->entry) << 8 | uint32_t(kFamily) << 16 | uint32_t(kind) << 24,
      kCategory);
  if (e == nullptr) return nullptr;
  if (kind == kEmitter)
    fx03_init_emitter(e, d);
  else
    fx03_init_sprite(e, d);
  e->owner = object;
  e->position = object->position;
  e->state[fx2::kStep] = step;
  return e;
}

}  // namespace fx28

using namespace fx28;

void fx28_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  if (kind < kKinds && kSteps[kind]) kSteps[kind](e);
}

int32_t effect_spawn_joint_descs(GameObject* object, uint8_t row, int16_t joint,
                                 const Vec4* offset) {
  return walk(row, object, joint, offset, false, nullptr);
}

int32_t effect_spawn_joint_descs_b(uint8_t row, const Vec4* position) {
  return walk(row, nullptr, 0, nullptr, true, position);
}

EffectInstance* fx28_spawn_at(const Vec4* point) {
  if (point == nullptr) return nullptr;
  EffectInstance* e = effect_create(kDustId, kCategory);
  if (e) e->position = e->prev_position = *point;
  return e;
}

void fx28_spawn_set_a(GameObject* object) {
  for (uint32_t i = 0; i < 2; ++i) mount(object, set_a_desc(i), kJointSprite, 0);
}

void fx28_spawn_set_b(GameObject* object) {
  // The index serves twice, as the element of list 10 and as the step byte that gives each sprite
  // its own side.
  for (uint8_t i = 0; i < 2; ++i) mount(object, list_desc(10, i), kSpritePair, i);
}

void fx28_spawn_set_c(GameObject* object) { mount(object, set_c_desc(), kEmitter, 0); }

void fx28_spawn_set_d(GameObject* object) { mount(object, list_desc(14, 0), kSprite, 0); }

void fx28_spawn_set_e(GameObject* object, uint8_t type) {
  // Type 0 takes element 4 of list 15, type 1 element 0, and types 2 and 3 elements 5 and 6;
  // elements 1 to 3 belong to rows 24 and 25.
  constexpr uint8_t kByType[4] = {4, 0, 5, 6};
  if (type < 4) mount(object, list_desc(15, kByType[type]), kTargetSprite, 0);
}

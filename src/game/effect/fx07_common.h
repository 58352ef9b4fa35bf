#pragma once
// What the kinds and spawners of family 7 share: links, joints, alpha, the random streams, the
// frame lists and the per-kind routines the main dispatches to.
#include <cstdint>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx07_params.h"
#include "game/effect/fx07_world.h"

struct CollisionBody;

namespace fx07 {

inline constexpr uint16_t kRemoving = 0x18;
inline constexpr uint16_t kShown = 0x02;
inline constexpr uint32_t kEventReset = 0x40000000;
inline constexpr uint32_t kGlowSwitch = 0x10000000;
inline constexpr uint32_t kEventMode = 0x40000000;  // of sys_flags
inline constexpr uint32_t kJump = 0x10000000;       // of sys_flags: the camera jumps
inline constexpr uint32_t kSpecialMode = 0x80;
inline constexpr uint32_t kPowerState = 0x8000;
inline constexpr uint32_t kEventCategory = 0x2;

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
inline void set_rgb(EffectInstance* e, uint32_t rgb) {
  e->colour = (e->colour & 0xff000000u) | (rgb & 0x00ffffffu);
}
inline bool event_mode() { return (state_word_a() & kEventMode) != 0; }
inline GameObject* object(const emu::cptr<GameObject>& link) {
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(link.addr));
}

// Joint j's world matrix, or null for a joint the model lacks (joints come unchecked from weapon
// kinds and scripts).
inline const Mat4* joint(const Model* model, int32_t j) {
  if (!model || !model->world || j < 0 || j >= int32_t(model->joint_count)) return nullptr;
  return model_world_matrix(model, uint32_t(j));
}
inline bool model_shown(const Model* m) { return m && !(m->flags & kModelFlagHidden); }

Vec4 apply(const Mat4& m, const Vec4& v);
// The rotation rows only (w = 0).
Vec4 turn(const Mat4& m, const Vec4& v);
Vec4 position_of(const Mat4& m);
Vec4 turn_y(const Vec4& v, int32_t angle);
inline Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, v.w}; }
inline Vec4 plus(const Vec4& a, const Vec4& b) {
  return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w};
}
inline Vec4 minus(const Vec4& a, const Vec4& b) {
  return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w};
}
float length(const Vec4& v);

// One stream of draws on one generator word.
struct Rand {
  uint32_t& w;
  uint32_t step() { return frand_step(w); }
  uint32_t next() { return step() >> 8; }  // rand & m takes the bits from here
  float r() { return FastRandTable[next() & (kFastRandTableSize - 1)]; }
};
inline Rand main_rand() { return Rand{g_System.fast_random[0]}; }
// The gun kinds 4-6 draw on the second word while they belong to an event.
inline Rand gun_rand(const EffectInstance* e) {
  return Rand{g_System.fast_random[(e->category & kEventCategory) ? 1 : 0]};
}

// Frame list n in the numbering of the rows (list 2 is the data's first); lists below 2 are left.
void take_list(EffectInstance* e, uint32_t n, uint32_t record = 0);

// The collision body the family's probes share (console memory; null when it has no room).
CollisionBody* probe_body();

// The part (owner2) and carrier (owner) of a part-bound kind; false when either is missing or
// being removed.
bool part_and_carrier(const EffectInstance* e, Fx07PartView* part, Fx07CarrierView* carrier);

// The kinds' steps (the main switches on the kind byte).
void colour_handler(EffectInstance* e);
void glow_cycle(EffectInstance* e);
void hand_glow(EffectInstance* e);
void timed_trail(EffectInstance* e);
void follow_trail(EffectInstance* e);
void gun_flash(EffectInstance* e);
void spent_case(EffectInstance* e);
void flash_line(EffectInstance* e);
void muzzle_burst(EffectInstance* e);
void laser(EffectInstance* e);
void emitter(EffectInstance* e);
void sprite_ahead(EffectInstance* e);
void streak(EffectInstance* e);
void ring(EffectInstance* e);
// An emitter's two local points on joint 0 and its depth, set at creation.
void emitter_points(EffectInstance* e);

// Base into pos, tip into prev_pos by the instance's trail mode; false when a joint or point lies
// outside what the part has.
bool base_and_tip(EffectInstance* e, const Fx07PartView& part, const Fx07CarrierView& carrier);

}  // namespace fx07

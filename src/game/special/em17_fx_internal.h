#pragma once
// What the units of em17's effect sets share: the instance's look and alpha, the children they
// make, the draws, the joints they sit on, the owner's kind work and the behaviours the two
// dispatchers call.
#include <cstdint>

#include "base/rand.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/object/game_object.h"
#include "game/special/em17.h"
#include "game/special/em17_fx.h"
#include "sdk/vu0_types.h"

namespace em17fx {

inline constexpr uint8_t kBankDust = 0, kBankEmitter = 2, kBankBody = 5, kBankLimb = 6,
                         kBankGlow = 22;
inline constexpr uint8_t kDrawSprite = 1, kDrawFlat = 2, kDrawStrip = 18;

inline void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline bool ended(const EffectInstance* e) { return (e->flags & kEffectKillAfter) != 0; }
inline void show(EffectInstance* e) { e->flags |= kEffectVisible; }

inline uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
inline void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
// Alpha plus r with 8-bit wrap-around.
inline void add_alpha(EffectInstance* e, uint32_t r) { set_alpha(e, alpha(e) + r); }

// Frame list k from its first record.
inline void frames(EffectInstance* e, uint32_t k) { effect_frame_list(e, k); }

// A behaviour's first look: visible, phase 1, sub 0, blend 0 and these; a list of kNoList keeps
// the frame cursor.
inline constexpr uint32_t kNoList = 0xff;
struct Look {
  uint8_t draw_kind;
  uint32_t list;
  uint16_t scale;
  uint16_t rotation;
  int16_t depth;
  uint32_t colour;
};
void set_look(EffectInstance* e, const Look& look);

// pos = p (x, y, z); w stays.
inline void point3(EffectInstance* e, const Vec4& p) {
  e->position.x = p.x;
  e->position.y = p.y;
  e->position.z = p.z;
}

// The count loop: a fresh bound after each creation, which counts whether or not the pool gave
// an instance.
template <class Bound, class Create>
void count_loop(Bound bound, Create create) {
  uint32_t made = 0;
  for (uint32_t b = bound(); made < b; b = bound()) {
    create();
    ++made;
  }
}

// A child of the forty-kind set (update em17fx_update_b); null when the pool has none.
EffectInstance* make_b(uint8_t bank, uint8_t kind, uint32_t category = kEm17FxCategory);

// An emitter of the nine-kind set (update em17fx_update_a) with description number `desc`.
EffectInstance* make_emitter(uint8_t kind, GameObject* owner, uint8_t variant, uint32_t desc,
                             uint32_t category = kEm17FxCategory);

// The in-place generator's word A: a new step, its table value u (bits 8-13), and bits of it.
inline uint32_t step() { return em17fx_step(); }
inline float u() { return em17fx_u(); }
inline uint32_t bits(int shift, uint32_t mask) { return (step() >> shift) & mask; }
// (u - 0.5) * a.
inline float jitter(float a) { return (u() - 0.5f) * a; }
inline uint32_t rnd(uint32_t mask) { return rand_int32() & mask; }

// Joint j's matrix applied to the point (w 1); the object's position plus the point when its
// model lacks the joint.
Vec4 joint_apply(const GameObject* o, uint32_t joint, const Vec4& local);
// The translation row of joint j's matrix (the object's position without that joint).
Vec4 joint_at(const GameObject* o, uint32_t joint);
// The joint-point word at index i of the object's table, and the object's byte list n.
uint32_t joint_point_word(const GameObject* o, uint32_t i);
const uint8_t* joint_list(const GameObject* o, uint32_t n);
Vec4 joint_point_position(const GameObject* o, uint32_t word);

// em17's kind work of the owner, or null for an owner without one.
Em17Work* work_of(GameObject* o);
inline Em17Work* work_of(EffectInstance* e) { return work_of(e->owner.get()); }
// The owner's part p is broken (its hit points below 0); false without kind work.
bool part_broken(EffectInstance* e, uint32_t p);
// The player's interaction has ended (there is no interaction object).
bool interaction_over(GameObject* o);

// The parent effect a child keeps in `owner` (kinds 9 and 10).
inline EffectInstance* parent_of(EffectInstance* e) {
  return emu::to_ptr<EffectInstance>(emu::to_addr(e->owner.get()));
}
inline void set_parent(EffectInstance* child, EffectInstance* parent) {
  child->owner = emu::to_ptr<GameObject>(emu::to_addr(parent));
}

// ---- The nine-kind set ----

// The description by its number (1, 3, 4, 5, 7, 8, 9, 10) as a console address; 0 for another
// number or when console memory has no room.
uint32_t description(uint32_t number);
void emitter_init(EffectInstance* e);
void emitter_step(EffectInstance* e);
void emitter_step_turned(EffectInstance* e);
void emitter_step_turned_tab(EffectInstance* e);
void init_child_turned(GameObject* owner, EffectInstance* emitter, EffectInstance* child,
                       int32_t angle);

void a1_joint16(EffectInstance* e);
void a2_held(EffectInstance* e);
void a3_burst(EffectInstance* e);
void a4_grid(EffectInstance* e);
void a5_point(EffectInstance* e);
void a6_state10(EffectInstance* e);
void a7_joint36(EffectInstance* e);
void a8_body(EffectInstance* e);

// ---- The forty-kind set ----

void b0_ground_wave(EffectInstance* e);
void b2_wave_dust(EffectInstance* e);
void b3_ground_mark(EffectInstance* e);
void b5_charge_start(EffectInstance* e);
void b7_charge(EffectInstance* e);
void b9_marker(EffectInstance* e);
void b10_ground_bolt(EffectInstance* e);
void b11_flash(EffectInstance* e);
void b12_orb(EffectInstance* e);
void b13_spark(EffectInstance* e);
void b15_floor_glow(EffectInstance* e);
void b16_shard_burst(EffectInstance* e);
void b17_arc(EffectInstance* e);
void b18_smoke(EffectInstance* e);
void b19_debris(EffectInstance* e);
void b20_spray(EffectInstance* e);
void b21_rising_smoke(EffectInstance* e);
void b22_debris(EffectInstance* e);
void b23_spark_source(EffectInstance* e);
void b24_spark(EffectInstance* e);
void b26_limb_glow(EffectInstance* e);
void b27_core_glow(EffectInstance* e);
void b28_debris(EffectInstance* e);
void b29_falling_debris(EffectInstance* e);
void b30_falling_debris(EffectInstance* e);
void b36_body_glow_wave(EffectInstance* e);
void b37_body_emitters(EffectInstance* e);
void b39_body_glow(EffectInstance* e);

}  // namespace em17fx

#pragma once
// What the kinds of family 31 share: the kind numbers, the draws on the effects' random word,
// the camera-facing yaw, the owner watch, the heap block a kind owns, and every kind's update
// and draw entry as the kind switch and the draw override call them.
#include <cstdint>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"

struct GameObject;
struct UvRect;

namespace fx31 {

inline constexpr uint8_t kFamily = 31;

enum Kind : uint8_t {
  kGroundRing = 0,
  kDome = 1,
  kFlash = 2,
  kLightning = 4,
  kBolt = 5,
  kBoltEnd = 6,
  kAreaShow = 7,
  kFlare = 8,
  kSpark = 9,
  kSwirl = 10,
  kFlashBurst = 11,
  kJointSparks = 12,
  kJointGlow = 13,
  kRipple = 14,
  kParticle = 15,
  kAura = 16,
  kAuraFlame = 17,
  kAuraGlow = 18,
  kGroundRingShort = 20,
  kDomeFull = 21,
  kChain = 22,
  kChainSpark = 23,
  kOrbGrow = 24,
  kOrbBurst = 25,
  kVortex = 26,
  kMist = 27,
  kBand = 28,
  kJointSprite = 32,
  kJointEmitter = 33,
  kJointQuad = 34,
  kJointChild = 35,
  kKindSlots = 36,
};

// The aura marks in the actor's effect-mark word.
inline constexpr uint32_t kAuraEnded = 1u << 28, kAuraActive = 1u << 29, kAuraShown = 1u << 30;

// The draws of family 31, each one step of the generator's second word (the first is left to
// the other families): bits(mask) is (word >> 8) & mask, r the table value at bits 8-13.
struct Rand {
  static constexpr int kShift = 8;
  static uint32_t next() { return frand_step(g_System.fast_random[1]); }
  static uint32_t bits(uint32_t mask) { return (next() >> kShift) & mask; }
  static float r() { return frand_value(next(), kShift); }
};

// The yaw that turns the instance to the game camera's eye.
int16_t facing_yaw(const EffectInstance* e);
// A zeroed block of the game heap, 16-aligned, as the instance's buffer; null when the heap has
// no room (the buffer stays empty).
void* own_block(EffectInstance* e, uint32_t bytes);
// The rects onto this frame's scroll-layer list, in order.
void link_rects(UvRect* rects, uint32_t count);
// A family-31 instance of that bank and kind in the creator's category, at its position; null
// when none could be made.
EffectInstance* child(EffectInstance* creator, uint8_t bank, uint8_t kind);

}  // namespace fx31

// Kind updates, in the order of the kind switch.
void fx31_ground_ring_step(EffectInstance* e);        // 0
void fx31_dome_step(EffectInstance* e);               // 1
void fx31_flash_step(EffectInstance* e);              // 2
void fx31_lightning_step(EffectInstance* e);          // 4
void fx31_bolt_step(EffectInstance* e);               // 5
void fx31_bolt_end_step(EffectInstance* e);           // 6
void fx31_area_show_step(EffectInstance* e);          // 7
void fx31_flare_step(EffectInstance* e);              // 8
void fx31_spark_step(EffectInstance* e);              // 9
void fx31_swirl_step(EffectInstance* e);              // 10
void fx31_flash_burst_step(EffectInstance* e);        // 11
void fx31_joint_sparks_step(EffectInstance* e);       // 12
void fx31_joint_glow_step(EffectInstance* e);         // 13
void fx31_ripple_step(EffectInstance* e);             // 14
void fx31_particle_step(EffectInstance* e);           // 15
void fx31_aura_step(EffectInstance* e);               // 16
void fx31_aura_flame_step(EffectInstance* e);         // 17
void fx31_aura_glow_step(EffectInstance* e);          // 18
void fx31_ground_ring_short_step(EffectInstance* e);  // 20
void fx31_dome_flash_step(EffectInstance* e);         // 21
void fx31_chain_step(EffectInstance* e);              // 22
void fx31_chain_spark_step(EffectInstance* e);        // 23
void fx31_orb_grow_step(EffectInstance* e);           // 24
void fx31_orb_burst_step(EffectInstance* e);          // 25
void fx31_vortex_step(EffectInstance* e);             // 26
void fx31_mist_step(EffectInstance* e);               // 27
void fx31_band_step(EffectInstance* e);               // 28
void fx31_joint_sprite_step(EffectInstance* e);       // 32
void fx31_joint_emitter_step(EffectInstance* e);      // 33
void fx31_joint_quad_step(EffectInstance* e);         // 34
void fx31_joint_child_step(EffectInstance* e);        // 35

// The kinds' own drawing, as the draw override calls it.
void fx31_ground_ring_draw(EffectInstance* e);  // 0 and 20
void fx31_dome_draw(EffectInstance* e);         // 1 and 21
void fx31_area_show_draw(EffectInstance* e);    // 7
void fx31_ripple_draw(EffectInstance* e);       // 14
void fx31_particle_draw(EffectInstance* e);     // 15
void fx31_orb_draw(EffectInstance* e);          // 24 and 25
void fx31_vortex_draw(EffectInstance* e);       // 26
void fx31_band_draw(EffectInstance* e);         // 28

// The ground ring's two parts.
void fx31_ring_mesh_draw(EffectInstance* e);
void fx31_shadow_disc_draw(EffectInstance* e);

// The scene particle's life programs: 1 while it lives, 0 once it is spent (the caller ends it).
int32_t fx31_life_fade(EffectInstance* e);
int32_t fx31_life_decay(EffectInstance* e);
// Its two own-draw styles.
void fx31_particle_draw_front(EffectInstance* e);
void fx31_particle_draw_disc(EffectInstance* e);

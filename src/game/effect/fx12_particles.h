#pragma once
// The per-update steps of family 12's particles and of its joint, water and ground effects,
// reached through fx12_main by kind.
#include "game/effect/effect_core.h"

namespace fx12 {

// Hit-spark particles.
void spark_step_a(EffectInstance* e);      // kinds 50, 51, 53, 54
void spark_step_b(EffectInstance* e);      // kinds 55, 57, 58, 59, 61
void droplet_step(EffectInstance* e);      // kinds 52, 60
void splash_drop_step(EffectInstance* e);  // kind 56
void ground_puff_step(EffectInstance* e);  // kind 62

// Trackers, point bursts and the impact.
void impact_step(EffectInstance* e);         // kind 0
void tracker_event_step(EffectInstance* e);  // kind 47
void tracker_step(EffectInstance* e);        // kind 48
void point_step(EffectInstance* e);          // kind 49

// Joint smoke and spray, water splashes and their drops.
void joint_smoke_step(EffectInstance* e);         // kind 80
void smoke_step(EffectInstance* e);               // kind 81
void joint_spray_step(EffectInstance* e);         // kind 84
void joint_spray_sprite_step(EffectInstance* e);  // kind 85
void water_splash_step(EffectInstance* e);        // kind 86
void water_splash_small_step(EffectInstance* e);  // kind 88
void drop_step(EffectInstance* e);                // kinds 87, 89

// The ground mark (family 255, driven by fx12_ground_mark_main).
void ground_mark_step(EffectInstance* e);

}  // namespace fx12

#pragma once
// Effect family 31: the scene effects that area-script controllers start while an event plays
// (ground rings, light domes, flashes, lightning, auras on event actors, orbs, vortices, chains
// of sparks) and the small particles, sparks and flares they leave behind; its draw override;
// and the calls that start and flicker an actor's aura and fade an actor's model.
#include <cstdint>

struct ControllerState;
struct EffectInstance;
struct GameObject;

// The family update: the kind byte's update, nothing for a kind byte without one.
void fx31_main(EffectInstance* effect);
// The family's draw override: the kind byte's own drawing, nothing for a kind without one.
void fx31_kind_dispatch(EffectInstance* effect);

// Starts an aura on an event actor: a kind-16 emitter (its data by flags bit 7, bit 6 or
// neither) with the aura configuration flags & 0x0f and the particle image; the actor's marks
// say active and shown even when no instance could be made. The controller's step moves on
// and its 16-bit word becomes a countdown of 1 to 7 frames.
void fx31_spawn_scene(ControllerState* sequence, GameObject* actor, uint32_t flags, uint8_t image,
                      float height);
// One frame of the aura's flicker while the controller's step is stage or stage + 1: hidden
// phases of 2 to 12 frames (step stage + 1) and shown phases of 1 to 7 (step stage); with end
// not 0 the aura ends and the step moves to stage + 2.
void fx31_scene_step(ControllerState* sequence, GameObject* actor, uint8_t stage, uint8_t end);

// Fades the actor's model by where frame `now` lies between the frames start and end (128 at
// the end); flags bit 0 fades out instead, bit 1 keeps the model blending at alpha 0.
void fx31_actor_blend(GameObject* actor, uint32_t flags, uint16_t start, uint16_t end,
                      uint16_t now);
// The same up to the alpha `full`; the alpha it set.
uint8_t fx31_actor_blend_b(GameObject* actor, uint32_t flags, uint16_t start, uint16_t end,
                           uint16_t now, uint8_t full);

#pragma once
// The steps of the appearance gate and its scan (family 13) and of the two custom-update effects
// of an enemy's appearance: the em28 motes and the light pillar.
#include <cstdint>

#include "game/effect/particle_pool.h"

struct EffectInstance;

// Custom updates, installed by the spawners.
void fx13_motes_main(EffectInstance* e);
void fx_pillar_main(EffectInstance* e);

void fx13_gate_init(EffectInstance* e);
// The gate's four corners for phase 1 (the growing line) or 2 (opening) over `frames` frames.
void fx13_gate_corners(EffectInstance* e, int32_t phase, int32_t frames);
void fx13_gate_step(EffectInstance* e);

void fx13_scan_step(EffectInstance* e);
// The scan's type-4 pool of 500 particles; without it the scan is killed.
void fx13_scan_pool_create(EffectInstance* e);
int32_t fx13_scan_particle_step(ParticleEntry* p);

void fx13_motes_emit(EffectInstance* e);
void fx13_mote_init(EffectInstance* e);
void fx13_mote_step(EffectInstance* e);

void fx_pillar_step(EffectInstance* e);
void fx_pillar_mote_step(EffectInstance* e);
void fx_pillar_ring_step(EffectInstance* e);
void fx_pillar_draw(EffectInstance* e);
void fx_pillar_draw_textured(EffectInstance* e);

// The 32-entry colour ramp of the motes, in console memory.
const uint32_t* fx13_mote_ramp();

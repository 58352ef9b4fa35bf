#pragma once
// em19's effect set: instances of family 0xff with em19fx_update, which switches on the id's
// kind byte (0-2 the orb's glow, points and motes, 8-11 the ring's waves, disc, band and sparks,
// 16-17 the beam and its sparks, 20-21 the warp's columns and swirls), and their spawners.
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;
struct EnemyObject;

void em19fx_update(EffectInstance* effect);
// The draw of the ring's dome, disc and band and of the warp column.
void em19fx_draw(EffectInstance* effect);

// The glow along the orb's shape points; immediate 1 lights them all at once (no sound).
void em19fx_spawn_orb_glow(GameObject* orb, uint8_t shape, uint8_t immediate);
// Six warp columns round em19.
void em19fx_spawn_warp(EnemyObject* em19);
// The beam's head from the point to the target point, arriving on its tenth update.
void em19fx_spawn_beam(const Vec4& point, const Vec4& target);
// Two waves, then the disc and the band, which hold hold + 62 frames.
void em19fx_spawn_ring(const Vec4& point, uint8_t hold, float limit, float speed);
void em19fx_spawn_ring_wave(const Vec4& point, float speed, float limit, uint8_t hold,
                            uint8_t second);
void em19fx_spawn_ring_disc(const Vec4& point, float speed, float limit, uint8_t hold);
void em19fx_spawn_ring_band(const Vec4& point, float speed, float limit, uint8_t hold);
void em19fx_spawn_ring_spark(const Vec4& point);

struct ParticleEntry;
// The swirl's step of one particle: fade in to 64, hold, fade out once the swirl ends; 0 frees
// it.
int32_t em19fx_swirl_particle(ParticleEntry* entry);

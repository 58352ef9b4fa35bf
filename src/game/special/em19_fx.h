#pragma once
// em19's effect spawners: the glow along an orb, the warp columns, the beam and the defeat ring.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;

// The glow along the orb's shape points; immediate 1 lights them all at once (no sound).
void em19fx_spawn_orb_glow(GameObject* orb, uint8_t shape, uint8_t immediate);
// Six warp columns round em19.
void em19fx_spawn_warp(EnemyObject* em19);
// The beam's head from the point to the target point.
void em19fx_spawn_beam(const Vec4& point, const Vec4& target);
// Two waves, then the disc and the band, which hold hold + 62 frames.
void em19fx_spawn_ring(const Vec4& point, uint8_t hold, float limit, float speed);

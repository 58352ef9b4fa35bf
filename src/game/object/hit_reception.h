#pragma once
// What a hit does once the frame's test has recorded it: actors copy the attack that struck them
// into their last-hit block, parts note what they struck; and the small tables the same paths use
// (hit direction classes and vectors, pad vibration presets).
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;

// Struck volumes with this flag give the attacker's owner no hit-stop.
inline constexpr uint32_t kHitNoHitStop = 0x10;
inline constexpr uint16_t kStunMax = 0x7fff;
inline constexpr uint32_t kHitDirections = 10;

// The actors' hit reaction: 1 when a hit was taken this frame (the last-hit block is filled),
// else 0. An attacking volume whose owner is not a part carries no attack record: its hit counts
// as a zeroed one.
int32_t obj_hit_receive(GameObject* object);
// The parts' hit reaction: the first object the part struck this frame (noted in its tail), or
// null.
GameObject* part_hit_first(PartObject* part);
// The direction class 0-3 of a hit on struck by attacker (normally a part).
int32_t hit_quadrant_attack(const GameObject* struck, const GameObject* attacker);
// Hit direction vector 0-9 (w = 0); others read as the origin.
Vec4 hit_direction_vector(uint32_t index);
// Vibrates pad port 0 by preset kind 0-5 at strength 1-8 (above 8 counts as 8); strength 0 or a
// kind above 5 does nothing.
void pad_vibrate_preset(uint32_t kind, uint32_t strength);
// Hit direction vector `preset` turned about the vertical axis by the angle.
void obj_offset_preset_rotated(uint32_t preset, int32_t angle, Vec4* out);

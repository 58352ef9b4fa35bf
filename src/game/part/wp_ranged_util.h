#pragma once
// Steps the guns, grenades, launchers and thrown objects share: the owner checks, the game's
// modes they read, the background segment test and sounds at a point.
#include <cstdint>

#include "game/object/game_object.h"

namespace wp_ranged {

// An owner of class 1 or 3 that is ending (routine 2 or 3) takes its weapons with it.
bool owner_leaving(const GameObject* owner);
// A stream-paced scene runs; the timed challenge runs; the current area is `area`.
bool stream_scene();
bool challenge_mode();
bool in_area(uint16_t area);
// The first background hit on the segment a to b among the polygon classes of mask: the point
// and the polygon's normal. False without a collision world.
bool segment_hit(const Vec4& a, const Vec4& b, uint32_t mask, Vec4* hit, Vec4* normal);
// One bounce of an object that moves itself (its velocity in `destination`) off the background
// between its last position and this one: it is put back on the near side by the distance it went
// through and its velocity turned off the wall at 0.7 of its speed. A head-on hit, or an object at
// rest, has no heading of its own: the wall's normal serves. True on a wall, with the point met.
bool wall_bounce(GameObject* o, uint32_t mask, Vec4* hit);
// A sound effect of the part at point.
void sound_at(uint32_t id, const GameObject* part, const Vec4& point);
// The weapon id the owner is using (0 for owners that have none).
uint8_t owner_weapon(const GameObject* owner);
// Mesh part i of the model shown or hidden; nothing outside the model.
void mesh_part_show(Model* model, uint32_t i, bool shown);
// The object at a console address while the manager still holds it as class cls, kind kind.
GameObject* object_at(uint32_t addr, uint8_t cls, uint8_t kind);
// m applied to the point (x, y, z, 1).
Vec4 apply_point(const Mat4& m, float x, float y, float z);
// v normalised, or fallback when v is (near) zero.
Vec4 normalized_or(const Vec4& v, const Vec4& fallback);

}  // namespace wp_ranged

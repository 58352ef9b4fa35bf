#pragma once
// The class-4 part kinds: the table of their routine sets and the weapon parts' follow and
// sheathe steps that the player code calls by name. A routine set is called with the part and
// steps it by its routine byte; a null entry means the kind has no code of its own and the part
// dispatcher's default routines serve it. The table lives on the host side only: no entry is
// ever stored in a console field.
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint32_t kPartKindsLow = 112;   // kinds 0-111
inline constexpr uint32_t kPartKindsHigh = 144;  // kinds 112-255

using PartKindRoutine = void (*)(GameObject* part);

struct PartKindTable {
  PartKindRoutine low[kPartKindsLow];
  PartKindRoutine high[kPartKindsHigh];
};
extern const PartKindTable g_PartKindTable;

// The routine set of a part kind; null for the kinds the default routines serve.
PartKindRoutine part_kind_routine(uint8_t kind);

// Follow steps of the chain weapon kinds 16 and 27, 17, 18 and 21, run by the owner: a pull the
// chain still holds is let go (the chain slack), and the chain takes the owner's pose.
void wp10_follow(GameObject* part);
void wp11_follow(GameObject* part);
void wp12_follow(GameObject* part);
void wp15_follow(GameObject* part);
// The pistol (kind 19) put away: its mesh hidden, the owner's full holster (mesh part 17) shown
// and the empty one (18) hidden; an ending owner ends the pistol instead.
void wp13_sheathe(GameObject* part);
// The ground dome of the hero's gauge special (kind 0x3c) at the player's feet.
void wp3c_spawn(GameObject* owner);
// The guard's two presets of the chain of weapon parts 16 and 27: the joint links collapse at
// once and open to a short (a) or a longer (b) length.
void wp10_trail_preset_a(GameObject* part);
void wp10_trail_preset_b(GameObject* part);
// The chain weapons let their chain reach (on: back to its rest over a few frames) or go slack
// (off: at once); kind 21 on its first or second chain. Nothing for a part without a chain.
void wp10_trail_set(GameObject* part, bool on);
void wp11_trail_set(GameObject* part, bool on);
void wp12_trail_set(GameObject* part, bool on);
void wp15_trail_set(GameObject* part, bool on, bool second);
// The pistol drawn (the reverse of wp13_sheathe, its glass in the translucent pass), its muzzle
// lit for a moment, and its slide recoil started.
void wp13_draw(GameObject* part);
void wp13_light_flash(GameObject* part);
void wp13_hold_timer_set(GameObject* part);
// The rising-pieces burst (kind 0x19) of type 0-2 at the point, turned by the angle.
void wp19_spawn(const Vec4& point, int32_t angle, int32_t type);
// The damage columns of the chain character's fire and thunder, spawned for the player: kind
// 0x18 in front of the object (48 frames), kind 0x1a hanging 500 units down from the point (20
// frames); the part or null.
GameObject* wp18_spawn(GameObject* object);
GameObject* wp1a_spawn(const Vec4& point);

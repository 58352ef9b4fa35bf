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

// Per-frame follow steps of the weapon part kinds 16 and 27, 17, 18 and 21.
void wp10_follow(GameObject* part);
void wp11_follow(GameObject* part);
void wp12_follow(GameObject* part);
void wp15_follow(GameObject* part);
// Kind 19: hides its mesh, shows the owner's part 17, hides part 18.
void wp13_sheathe(GameObject* part);
// The ground dome of the hero's gauge special (kind 0x3c) at the player's feet.
void wp3c_spawn(GameObject* owner);
// The weapon trail of weapon parts 16 and 27 set to its second preset.
void wp10_trail_preset_b(GameObject* part);
// The chain weapons' trail layers switched on or off (kinds 16 and 27, 17, 21); record: an
// optional trail record (console address, 0 none).
void wp10_trail_set(GameObject* part, bool on, uint32_t record);
void wp11_trail_set(GameObject* part, bool on, uint32_t record);
void wp15_trail_set(GameObject* part, bool on, uint32_t record);
// Kind 19, the blade part: drawn, lit for a moment, and its hold timer set.
void wp13_draw(GameObject* part);
void wp13_light_flash(GameObject* part);
void wp13_hold_timer_set(GameObject* part);
// How often the hold timer was set (a stand-in's record that tests read and reset).
uint32_t& wp13_hold_timer_calls();
// A kind-0x13 burst of the special of weapon 18 at the point, turned by the angle.
void wp19_spawn(const Vec4& point, int32_t angle, int32_t tier);
// The finisher weapon part (kind 8) against the struck object, for the player (flag 0) or a
// companion; the part or null. Its kind is not built: the call is only recorded (null).
GameObject* wp08_spawn(GameObject* struck, uint8_t flag);
struct Wp08SpawnCall {
  GameObject* struck;
  uint8_t flag;
};
std::vector<Wp08SpawnCall>& wp08_spawn_calls();
// The damage columns of the chain character's fire and thunder: kind 0x18 in front of the object,
// kind 0x1a hanging down from the point; the part or null. Their kinds are not built: the calls
// are only recorded (null).
GameObject* wp18_spawn(GameObject* object);
GameObject* wp1a_spawn(const Vec4& point);
std::vector<GameObject*>& wp18_spawn_calls();
std::vector<Vec4>& wp1a_spawn_calls();

#pragma once
// What the two sets of chain-weapon operations share.
#include <cstdint>

#include "class/c_jchain.h"

struct GameObject;

namespace chain_weapon {

uint8_t owner_kind(const JointChain* chain);
// The path targets of this frame: every link steps from where it is, the root follows its
// anchor, and the links get spring targets on the lead-in line, the path (with a lap offset
// when lap is true) and the lead-out.
void path_targets(JointChain* chain, bool lap);
// Wrap start with the placement of the given set.
void wrap_start(JointChain* chain, void (*place)(JointChain*));
void wrap_place(JointChain* chain, bool lap);
// The links' pull along the path, one joining at a time; no free fall, no velocity.
void wrap_follow(JointChain* chain, const Vec4* plane);
// A link held by the weapon: both hold states 1 (0 frees it).
void hold(ChainLink& link, uint32_t held);
// The owner's ground plane: its active motion controller's, or none.
const Vec4* owner_plane(GameObject* character, Vec4& storage);
// Rest length and spring at once, the flag 0x20 velocity factor.
void set_length_now(ChainLink& l, float length);
void set_spring_now(ChainLink& l, float spring);
void slow_once(ChainLink& l, float factor);
// The links' velocities from their move this frame after the owner placed them.
void settle(JointChain* chain, const Vec4* plane);

}  // namespace chain_weapon

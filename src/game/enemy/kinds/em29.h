#pragma once
// em29 (kind code 0x29): an archer that stands where it was placed, turns to its target, takes
// an arrow to its bow, draws the bow (the bow part's morph sequence), aims up or down by blending
// an aiming motion by the target's elevation, and shoots.
#include <cstdint>

#include "game/part/wpab.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct SequencePlayer;

inline constexpr uint8_t kEm29Kind = 0x29;
inline constexpr uint32_t kEm29ArrowPart = 0xab;

// The kind work, at the front of the enemy's extra work; the bow and the arrow read it.
using Em29KindWork = ArcherKindWork;
// The enemy's kind work; a zeroed stand-in (reported once) for an enemy without extra work.
Em29KindWork& em29_kw(GameObject* enemy);
SequencePlayer* em29_bow(GameObject* enemy);

void em29_init(GameObject* enemy);
void em29_main(GameObject* enemy);
void em29_draw_cb(GameObject* enemy);
// 1 when it wrote a reaction state.
int32_t em29_hit_step(GameObject* enemy);

void em29_think_mode0(GameObject* enemy);
void em29_think(GameObject* enemy);
// 1 when the archer shoots now.
int32_t em29_shot_test(GameObject* enemy);
// The overlay weight for the elevation of the target point t seen from the archer's point e.
float em29_aim_weight_between(const Vec4& e, const Vec4& t);
// The same from the archer's joint 19 to the target model's joint 0; 0.0 without a target.
float em29_aim_weight(GameObject* enemy);

void em29_take_arrow(GameObject* enemy);
void em29_aim(GameObject* enemy);
void em29_shoot(GameObject* enemy);
void em29_state_react(GameObject* enemy);
void em29_state_appear(GameObject* enemy);

#pragma once
// em29 (kind code 0x29): an archer that stands where it was placed, turns to its target, takes
// an arrow to its bow, draws the bow (the bow part's morph sequence), aims up or down by blending
// an aiming motion by the target's elevation, and shoots.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct SequencePlayer;

inline constexpr uint8_t kEm29Kind = 0x29;
inline constexpr uint32_t kEm29ArrowPart = 0xab;

// The kind work, at the front of the enemy's extra work; the arrow part reads it.
struct Em29KindWork {
  uint8_t aim_stage;  // 0 no arrow on the bow, 1 arrow taken, 2 aiming
  uint8_t shooting;
  uint8_t bow_drawn;     // the draw has reached frame 80
  uint8_t bow_reset;     // frames left in which the bow is forced back to frame 0
  uint32_t bow_seq;      // console address of the bow's sequence player, 0 without one
  float aim_weight;      // the aiming overlay's weight, 0.0 (level or up) to 1.0
  uint8_t arrow_held;    // from frame 31 of the draw
  uint8_t string_sound;  // from frame 31 of the draw until the shot
  uint8_t pad[2];
};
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

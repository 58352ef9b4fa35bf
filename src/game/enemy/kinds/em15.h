#pragma once
// em15 (kind code 0x15): a small quick flyer that hovers, glides in eight directions around its
// target, darts away and turns back to sting, perches on a wall, leaves when cornered on screen
// and, in area 0x507, warps between eight fixed points; every hit costs it one hit point. em16
// (kind 0x16) is built on the same plan and uses its appearance from a hiding place and its drop.
#include <cstdint>

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm15Kind = 0x15, kEm16Kind = 0x16;
inline constexpr uint16_t kEm15WarpArea = 0x507;
// Frames the appearance searches for its hiding place before it gives up.
inline constexpr int16_t kEm15SearchFrames = 600;

// What the kinds keep in the enemy's extra work.
struct Em15Work {
  float saved_root_y;  // the root height before the scale callback scaled it
  uint8_t warp_index;  // next point of the warp table, 0-7
  uint8_t drop_asked;  // the item drop of the think appearance was made
};

struct Em15Point {
  int16_t x, y, z, yaw;
};
extern const Em15Point Em15WarpPoints[8];
extern const uint8_t em15_hp_5_7[4];

Em15Work* em15_work(GameObject* enemy);

void em15_init(GameObject* enemy);
void em15_main(GameObject* enemy);
void em15_scale_cb(GameObject* enemy);
void em15_draw(GameObject* enemy);
int32_t em15_hit_step(GameObject* enemy);
void em15_think_idle(GameObject* enemy);
void em15_think(GameObject* enemy);
void em15_choose(GameObject* enemy);
void em15_choose_warp(GameObject* enemy);

// The appearance from the pickup stage object of that trigger key (mode 0: once found; mode 1:
// once found while the key's game flag is clear), shown when the flag is set.
void em15_emerge_at_pickup(GameObject* enemy, uint8_t mode, uint16_t first_motion,
                           uint16_t second_motion, uint32_t key);
// The placement item of the enemy's drop-table row, when it has one.
void em15_item_drop(GameObject* enemy);

void em15_act_hover(GameObject* enemy);
void em15_act_fly(GameObject* enemy);
void em15_act_dash(GameObject* enemy);
void em15_act_warp(GameObject* enemy);
void em15_act_sting(GameObject* enemy);
void em15_act_swipe(GameObject* enemy);
void em15_act_lunge(GameObject* enemy);
void em15_act_react(GameObject* enemy);
void em15_act_drop_think(GameObject* enemy);
void em15_act_appear(GameObject* enemy);
void em15_act_appear2(GameObject* enemy);
void em15_act_emerge_a(GameObject* enemy);
void em15_act_emerge_b(GameObject* enemy);
void em15_act_perch(GameObject* enemy);
void em15_act_leave(GameObject* enemy);
void em15_act_face(GameObject* enemy);

void em15_burst(GameObject* enemy);
void em15_burst_update(EffectInstance* effect);
void em15_burst_particle(EffectInstance* effect);

void em16_init(GameObject* enemy);
void em16_main(GameObject* enemy);
void em16_choose(GameObject* enemy);

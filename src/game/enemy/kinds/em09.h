#pragma once
// em09 (kind code 0x09): a small, weak creature whose collision sphere is kept almost without
// width. It weaves in on its target and lunges, strikes, throws a bolt while it is on screen,
// circles, and on stages with water is carried just under the surface.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kEm09Kind = 0x09;
inline constexpr uint32_t kEm09BoltPart = 0xcb;

void em09_init(GameObject* enemy);
void em09_main(GameObject* enemy);
void em09_draw(GameObject* enemy);

int32_t em09_hit_step(GameObject* enemy);
void em09_think(GameObject* enemy);
void em09_choose(GameObject* enemy);
// Just under the water surface on a stage with water (after the state routine).
void em09_water_float(GameObject* enemy);

void em09_act_weave(GameObject* enemy);
void em09_act_throw(GameObject* enemy);
void em09_act_drop_in(GameObject* enemy);
void em09_act_sneak(GameObject* enemy);

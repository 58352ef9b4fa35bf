#pragma once
// em08 (kind code 0x08): a nimble two-bladed fighter that cuts in alternating two-handed
// combinations while its target stays in reach, throws a blade, circles its target, and appears
// by dropping from above or by creeping up in a zig-zag.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kEm08Kind = 0x08;
inline constexpr uint32_t kEm08BladePart = 0xee;

// kind_bits while a combination runs: the hand and the group of the current cut.
inline constexpr uint8_t kEm08Hand = 0x1, kEm08Group2 = 0x2;

void em08_init(GameObject* enemy);
void em08_main(GameObject* enemy);
void em08_draw(GameObject* enemy);

int32_t em08_hit_step(GameObject* enemy);
void em08_think(GameObject* enemy);
void em08_choose(GameObject* enemy);
// The target within 250 and +-284 of the facing.
bool em08_in_reach(GameObject* enemy);

void em08_act_combo(GameObject* enemy);
void em08_act_throw(GameObject* enemy);
void em08_act_drop_in(GameObject* enemy);
void em08_act_sneak(GameObject* enemy);

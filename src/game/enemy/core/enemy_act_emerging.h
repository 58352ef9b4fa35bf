#pragma once
// The parts the appearances share with the emerging of an event-held enemy: the emerging effect
// and draw, the showing, the effect level that rises over the motion and the return to normal.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"

namespace act {

inline constexpr int16_t kEmergeFrames = 60;
inline constexpr uint32_t kAppearCategory = 0x10000000;

// The emerging effect at the enemy (variant, its three sizes) and the emerging draw against the
// model's world matrix moved up by rise + 10 in model space, inverted.
void emerging_begin(GameObject* enemy, int32_t variant, float a, float b, float c, float rise);
// obj_flags |= 0x42 on the enemy and its eight children.
void show_with_children(GameObject* enemy);
// The effect level one sixtieth higher (at most 1.0).
void fx_level_rise(GameObject* enemy);
// Normal draw and effect level 1.0.
void emerging_end(GameObject* enemy);

}  // namespace act

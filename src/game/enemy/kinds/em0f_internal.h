#pragma once
// What em0f's files share: its block and the crawl's wake distance.
#include "game/enemy/kinds/em0f.h"

namespace em0f {

inline constexpr uint8_t kStateIdle = 0, kStateMove = 1, kStateAttack = 2, kStateReaction = 3,
                         kStateAppear = 4;
inline constexpr uint8_t kSubCrawl = 0, kSubTurn = 1;

// The enemy's block (a spare one, reported once, for an enemy without it).
Em0fWork& work(GameObject* enemy);
// A new wake distance: 120 + 50 x a random fraction.
void wake_dist_draw(GameObject* enemy);

}  // namespace em0f

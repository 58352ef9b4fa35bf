#pragma once
// em02's routine tables: think modes, the 39 reactions of state 3 and the appearances of
// state 4.
#include "game/enemy/core/enemy_kind.h"

extern const EnemyStep Em02ThinkTable[6];
extern const EnemyStep Em02ReactionTable[39];
extern const EnemyStep Em02AppearTable[6];

// Steps em02's tables name beyond em02.h.
void em02_act_walk(GameObject* enemy);
void em02_react_flinch(GameObject* enemy);
void em02_react_down(GameObject* enemy);

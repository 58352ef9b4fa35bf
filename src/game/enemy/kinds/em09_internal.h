#pragma once
// What em09's files share: its sub-state tables.
#include "game/enemy/core/enemy_kind.h"

extern const EnemyStep Em09Stand[1];
extern const EnemyStep Em09Walk[2];
extern const EnemyStep Em09Attack[2];
extern const EnemyStep Em09Reactions[32];
extern const EnemyStep Em09Appear[5];

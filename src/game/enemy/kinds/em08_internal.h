#pragma once
// What em08's files share: its sub-state tables.
#include "game/enemy/core/enemy_kind.h"

extern const EnemyStep Em08Stand[1];
extern const EnemyStep Em08Walk[1];
extern const EnemyStep Em08Attack[3];
extern const EnemyStep Em08Reactions[32];
extern const EnemyStep Em08Appear[5];

#pragma once
// The enemy kinds' routines by kind code, which start-up installs in the enemy core.
#include "game/enemy/core/enemy_tables.h"

extern const EnemyKindRoutineTable EnemyKindTable;
// What the kinds let go of when an enemy is freed; start-up installs it with the table.
void enemy_kinds_release(GameObject* enemy);

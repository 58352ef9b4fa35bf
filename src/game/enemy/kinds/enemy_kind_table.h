#pragma once
// The enemy kinds' routines by kind code, which start-up installs in the enemy core.
#include "game/enemy/core/enemy_tables.h"

extern const EnemyKindRoutineTable EnemyKindTable;

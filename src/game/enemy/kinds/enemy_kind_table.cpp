#include "game/enemy/kinds/enemy_kind_table.h"

// A kind without a row has no routines: its creator reports it once and frees the object.
const EnemyKindRoutineTable EnemyKindTable{};

// Stand-in until the enemy set is built: no enemy is counted, so every area's set reads cleared.
#include "game/enemy/enemy_services.h"

int32_t enemy_set_count_left() { return 0; }

#include "game/menu/challenge.h"

uint32_t challenge_player_flags() { return 0; }

int32_t bgm_area_variant(int32_t, int32_t) { return -1; }

// The enemy layer's area slot, scripted by the tests (the owner's stand-in answers -1).
#include "area_slot_double.h"

#include "game/enemy/enemy_services.h"

int32_t g_area_slot_answer = -1;
int32_t enemy_set_area_slot() { return g_area_slot_answer; }

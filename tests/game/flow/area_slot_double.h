/*
 * Lets tests script the answer of enemy_set_area_slot, -1 by default.
 */
#pragma once
#include <cstdint>

extern int32_t g_area_slot_answer;

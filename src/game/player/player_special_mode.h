#pragma once
// The special mode's time (the special gauge) and its stock, and the water check.
#include <cstdint>

struct GameObject;

// Each frame from the main routine: the time runs down (not in the dying and stock-special
// states) and gives the stock; at its end the form is refreshed and the end effect plays.
void pl_special_mode_tick(GameObject* player);
// stock = min(4, time / 120).
void pl_special_stock(GameObject* player);
// Marks the player in water (second flag word 0x400); 1 when the water slows it.
int32_t pl_water_check(GameObject* player);

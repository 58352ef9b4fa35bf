#pragma once
// The special mode's time (the special gauge) and its stock, the water check and the slide
// check.
#include <cstdint>

struct GameObject;

// Each frame from the main routine: the time runs down (not in the dying and stock-special
// states) and gives the stock; at its end the form is refreshed and the end effect plays.
void pl_special_mode_tick(GameObject* player);
// stock = min(4, time / 120).
void pl_special_stock(GameObject* player);
// The special mode's full time again (600), with the stock effect; with heal also 256 hit
// points, the special form and the faster run-down.
void pl_stock_revive(GameObject* player, int32_t heal);
// Marks the player in water (second flag word 0x400); 1 when the water slows it.
int32_t pl_water_check(GameObject* player);
// 1 while the hero pushes along the slide of areas 0x403-0x405 (running or in the locked move
// toward angle 1024); with test, only against the kind-85 stage object.
int32_t pl_slide_check(GameObject* player, int32_t test);
// The charge button in the free states: 1 by the right stick pulled down (or the lock-on
// button while charging), 2 by the attack button, else 0 (the charge bits let go).
int32_t pl_charge_button(GameObject* player);
// Each frame: the charge grows by 16 while charging (not once kept by the keep button) and
// falls by 40 when let go outside an action; charge_flags 0x1 while there is charge.
void pl_charge_tick(GameObject* player);

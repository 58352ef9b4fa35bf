/*
 * Gives the puzzle gauge and HUD entry points empty bodies that do nothing.
 */
#include "game/menu/menu_services.h"

void puzzle_gauge_clear() {}
void puzzle_gauge_set(int32_t) {}
void puzzle_gauge_draw() {}
void hud_init() {}
void hud_frame_reset() {}
void hud_update(int32_t) {}
void hud_draw(int32_t) {}
void hud_init_from_player(HudRecord*) {}

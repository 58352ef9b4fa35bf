#include "game/menu/menu_services.h"

void layout_draw_sprites(uint32_t, int32_t, const LayoutRow*, uint32_t, uint32_t) {}
void puzzle_gauge_clear() {}
void puzzle_gauge_set(int32_t) {}
void puzzle_gauge_draw() {}
void hud_init() {}
void hud_frame_reset() {}
void hud_update(int32_t) {}
void hud_draw(int32_t) {}
void hud_init_from_player(HudRecord*) {}
void banner_setup_area() {}
void banner_request(int32_t) {}
void banner_frame() {}
int32_t banner_active() { return 0; }
void banner_mark_shown(int32_t) {}
void banner_commit_shown() {}
void banner_clear_shown() {}

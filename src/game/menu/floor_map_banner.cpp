// The names the area start, the area frame, the door triggers and the game start know the floor
// map by. They sit alone so that a test program can record the calls in their place.
#include "game/menu/floor_map.h"
#include "game/menu/menu_services.h"

void banner_setup_area() { floor_map_setup(); }
void banner_request(int32_t name) { floor_map_request(name); }
void banner_frame() { floor_map_frame(); }
int32_t banner_active() { return floor_map_active(); }
void banner_mark_shown(int32_t name) { floor_map_close(name); }
void banner_commit_shown() { floor_map_commit_pass(); }
void banner_clear_shown() { floor_map_clear_pass(); }

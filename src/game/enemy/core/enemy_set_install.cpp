// The enemy set's services as the game flow, the resource manager and the stage objects reach
// them, installed by the program's start-up.
#include <cstdio>

#include "game/enemy/core/enemy_set_internal.h"
#include "game/enemy/core/zone_route.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "sdk/file_names.h"

namespace {

// The areas whose defeated enemies stay defeated: the game's own list is data the program does
// not carry, so every area with a data file in the file-name table keeps a mask, in table order
// (the table names far fewer areas than there are masks).
int16_t g_defeat_areas[kAreaMaskCount];

uint32_t defeat_areas_from_file_names() {
  uint32_t n = 0;
  for (int32_t i = 0; i < kFileNameCount && n < kAreaMaskCount; ++i) {
    const char* name = FileNameTable[i];
    unsigned code = 0;
    char end = 0;
    if (name == nullptr || std::sscanf(name, "Area\\area%3x.ld%c", &code, &end) != 2 || end != 't')
      continue;
    bool listed = false;
    for (uint32_t k = 0; k < n && !listed; ++k) listed = g_defeat_areas[k] == int16_t(code);
    if (!listed) g_defeat_areas[n++] = int16_t(code);
  }
  return n;
}

}  // namespace

void enemy_set_install() {
  EnemySetServices s{};
  s.set_register = enemy_set_chunk_register;
  s.area_slot = enemy_set_area_slot_now;
  s.create_one = [](const EnemyPlacement* placement) -> GameObject* {
    return placement ? enemy_set_place_one(*placement) : nullptr;
  };
  s.reset = enemy_set_reset_now;
  s.preload = enemy_set_preload_now;
  s.spawn = enemy_set_spawn_now;
  s.place_static = enemy_set_place_static_now;
  s.respawn_step = enemy_set_respawn_step_now;
  s.hp_band_update = player_hp_band_update_now;
  s.nav_register = zone_nav_register_now;
  s.nav_clear = zone_nav_clear_now;
  enemy_set_services_install(s);
  // The program carries none of the game's placement lists.
  EnemySetData data{};
  data.defeat_area_count = defeat_areas_from_file_names();
  data.defeat_areas = g_defeat_areas;
  enemy_set_data_install(data);
}

// The enemy set's services as the game flow, the resource manager and the stage objects reach
// them, installed by the program's start-up.
#include "game/enemy/core/enemy_set_internal.h"
#include "game/enemy/core/zone_route.h"
#include "game/enemy/enemy_services.h"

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
  // The program carries none of the game's placement lists or its list of areas with masks.
  enemy_set_data_install(EnemySetData{});
}

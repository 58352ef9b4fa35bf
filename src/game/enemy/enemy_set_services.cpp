// The enemy set's services as the callers below the enemy code reach them: each goes through the
// table the enemy code installs at start-up. The two chunk registrations and the area slot have
// files of their own, so a test program may stand in for one without the others.
#include "game/enemy/enemy_services.h"
#include "game/enemy/enemy_set_link.h"

namespace {
EnemySetServices g_services{};
}  // namespace

void enemy_set_services_install(const EnemySetServices& services) { g_services = services; }
const EnemySetServices& enemy_set_services() { return g_services; }

GameObject* enemy_set_create_one(const EnemyPlacement* placement) {
  return g_services.create_one ? g_services.create_one(placement) : nullptr;
}
void enemy_set_reset() {
  if (g_services.reset) g_services.reset();
}
void enemy_set_preload() {
  if (g_services.preload) g_services.preload();
}
int32_t enemy_set_spawn() { return g_services.spawn ? g_services.spawn() : 1; }
int32_t enemy_set_place_static() { return g_services.place_static ? g_services.place_static() : 1; }
void enemy_set_respawn_step() {
  if (g_services.respawn_step) g_services.respawn_step();
}
void player_hp_band_update() {
  if (g_services.hp_band_update) g_services.hp_band_update();
}
void zone_nav_clear() {
  if (g_services.nav_clear) g_services.nav_clear();
}

// The services hit handling and disposal reach. They sit alone in this file so that a test's
// recorders take their place whole.
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/object/hit_reception.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stageobj_services.h"

int32_t enemy_dissolve_start(GameObject* enemy) { return fx04_spawn_enemy_reaction(enemy); }
void enemy_pin_effect(GameObject* enemy, uint8_t on) { fx04_attach_to_model(enemy, on); }
void enemy_rumble(uint32_t kind, uint32_t strength) { pad_vibrate_preset(kind, strength); }
void enemy_drop_indexed(GameObject* enemy) { obj_drop_item(enemy); }
void enemy_drop_pickup(GameObject* enemy, uint16_t item, uint8_t count) {
  sobj5_a3_drop(enemy, item, count, 0);
}

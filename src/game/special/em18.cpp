#include "game/special/em18.h"

#include "game/enemy/core/enemy_object.h"
#include "game/special/em17.h"

void em18_init(GameObject* enemy) { em17_init(enemy); }
void em18_main(GameObject* enemy) { em17_main(enemy); }

uint8_t em18_target_condition(GameObject* enemy) {
  return enemy != nullptr ? em17_target_condition(enemy_of(enemy)) : 0;
}

// The hold looks for an enemy of kind 0x17 first, then one of kind 0x18.
int32_t em18_grab_start(GameObject* part) { return em17_grab_start(part); }

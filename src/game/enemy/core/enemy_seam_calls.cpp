// The services the enemy layer reaches for its steps. They sit alone in this file so that a
// test's recorders take their place whole.
#include "game/enemy/core/enemy_seams.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_move_services.h"
#include "game/screenfx/screenfx_services.h"

namespace {
// As the enemy code passes them: texture area 1, no asset key, the work heap, create flags 0.
constexpr uint32_t kTextureArea = 1;
}  // namespace

void enemy_shake_request(int32_t mode, int32_t x_amplitude, int32_t y_amplitude, int32_t frames) {
  screfc_shake_request(mode, x_amplitude, y_amplitude, frames);
}

GameObject* enemy_part_create(GameObject* enemy, uint32_t kind, uint32_t variant) {
  return part_create(enemy, kind, variant, kTextureArea, 0, 0, 0);
}

GameObject* enemy_part_spawn(GameObject* enemy, uint32_t kind, uint32_t variant) {
  return part_spawn(enemy, kind, variant, 0, 0, 0);
}

int32_t enemy_player_damage(GameObject* player, int32_t amount, uint32_t flags) {
  return pl_take_damage(player, amount, flags, 0);
}

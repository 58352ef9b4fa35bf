// The player's weapon-action starts, recorded in place of its stand-ins.
#include "fx2_weapon_fixture.h"
#include "game/player/player_services.h"

namespace fx2test {
std::vector<GameObject*>& weapon_action_starts() {
  static std::vector<GameObject*> s;
  return s;
}
}  // namespace fx2test

void pl_weapon_action_start(GameObject* player, uint8_t) {
  fx2test::weapon_action_starts().push_back(player);
}
void pl_signal_byte_set(GameObject*, uint32_t, uint8_t) {}

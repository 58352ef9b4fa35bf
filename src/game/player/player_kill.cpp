/*
 * Puts a player straight into its end routine at state 0, with hp at -1 and a state word A bit
 * raised.
 */
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/object/game_object.h"
#include "game/player/player_flow.h"

namespace {
constexpr uint32_t kStateACountdownHeld = 0x20000000;
}

void pl_kill(GameObject* player) {
  if (player == nullptr) return;
  static_cast<ActorObject*>(player)->hp = -1;
  state_word_a() |= kStateACountdownHeld;  // state word A
  player->routine = kRoutineEnd;
  player->state = 0;
}

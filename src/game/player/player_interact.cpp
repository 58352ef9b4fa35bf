// Interactions and knock-backs that other subsystems start on the player: map triggers, stage
// objects and room characters hand it an object and an action record, and the character's own
// states play them out.
#include <cmath>

#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace {

constexpr uint8_t kStateAfterUse = 19;
constexpr uint8_t kStateDying = 12;
constexpr uint8_t kStateRecover = 10;

// Clearing parameter and step makes the new state start from its beginning; leftovers of the old
// state would drop it into the middle.
void set_state(GameObject* p, uint8_t state, uint8_t sub) {
  p->state = state;
  p->sub_state = sub;
  p->parameter = 0;
  p->step = 0;
}

}  // namespace

// Refuses, with nothing changed, during the special mode, while the countdown runs or while
// another object is held. One interaction must be ended before the next can begin.
bool pl_interact_begin(GameObject* player, GameObject* object, uint32_t record, bool reset_action) {
  if (player == nullptr || object == nullptr || record == 0) return false;
  CharacterBlock* b = pl_block_of(player);
  if ((b->player_flags & kPlSpecialMode) || b->countdown != 0 || b->interact_object) return false;
  b->interact_object = emu::cptr<GameObject>(emu::to_addr(object));
  b->interact_record = record;
  set_state(player, kPlStateInteract, 0);
  if (reset_action) pl_action_reset(player);
  pl_lockon_clear(player);
  return true;
}

bool pl_interact_is(GameObject* player, GameObject* object, uint32_t record) {
  if (player == nullptr || object == nullptr) return false;
  const CharacterBlock* b = pl_block_of(player);
  // The record is compared as well, so an object begun with one record does not answer for
  // another. The object must also still be alive and in its main routine.
  return b->interact_object.get() == object && object->alive && object->routine == kRoutineMain &&
         b->interact_record == record;
}

GameObject* pl_interact_object(GameObject* player) {
  if (player == nullptr) return nullptr;
  const CharacterBlock* b = pl_block_of(player);
  // Record 0 can stand for no interaction because pl_interact_begin refuses it.
  return b->interact_record != 0 ? b->interact_object.get() : nullptr;
}

void pl_interact_end(GameObject* player, int32_t next) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // Released for every value of next, so a new interaction can begin even when the switch leaves
  // the state alone, as it does for 2.
  b->interact_object = {};
  b->interact_record = 0;
  switch (next) {
    case 0:
      set_state(player, 0, 0);
      break;
    case 1:
      // Only negative hit points count as dead, as in pl_death_check; at exactly 0 the player goes
      // on.
      if (pl_actor(player)->hp < 0)
        set_state(player, kStateDying, 1);
      else
        set_state(player, kStateAfterUse, 0);
      break;
    case 3:
      set_state(player, kStateRecover, 2);
      break;
    default:
      break;
  }
}

void pl_knockback_start(GameObject* player, float x, float z, int16_t yaw, float force) {
  if (player == nullptr) return;
  player->destination.x = x;
  player->destination.z = z;
  pl_block_of(player)->knockback_yaw = yaw;
  // In double: 0.02 as a float would make a force of 250 fall just short of 5.
  const int32_t whole = int32_t(std::trunc(std::fabs(double(force)) * 0.02));
  // A force of 250 gives 5 - 4 = 1 frame, and -250 gives 5 - 3 = 2.
  const int32_t frames = whole - (force >= 0.0f ? 4 : 3);
  // Weak forces come out negative: 100 gives 2 - 4 = -2, which would become 65534 in the 16-bit
  // field without the limit at 0.
  player->fade = uint16_t(frames < 0 ? 0 : frames);
  // The sign of the force picks the sub-state: 0 for zero and above, 1 below.
  set_state(player, kPlStateKnockback, force >= 0.0f ? 0 : 1);
}

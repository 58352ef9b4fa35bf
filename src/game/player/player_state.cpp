// The player's reset into a neutral routine-1 state and the questions other subsystems ask of it.
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_words.h"
#include "game/player/player_states.h"
#include "game/player/player_stick.h"

namespace {

constexpr uint8_t kShielded = 0x1;
constexpr uint8_t kActionState = 8;
constexpr uint8_t kActionCodeA = 0x5f;
constexpr uint8_t kActionCodeB = 0x6e;
constexpr uint8_t kActionCodeGrab = 0x79;
constexpr uint8_t kGrabbing = 0x1;

void clear_state_word(GameObject* p) { p->state = p->sub_state = p->parameter = p->step = 0; }

}  // namespace

// Puts the player in the main routine with a zero state word and drops what an interrupted state
// may have left: lock-on, target, action flags, interaction partner, timers and the parts' hit
// volumes. A missing model skips just the two group calls.
void pl_state_reset(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  auto* actor = pl_actor(player);
  player->routine = kRoutineMain;
  clear_state_word(player);
  if (Model* m = player->model.get()) {
    model_show_only_group(m, 0);
    model_show_only_group(m, 3);
  }
  // The whole word is replaced, not masked. The special-mode bit is derived again from the gauge,
  // so a running special mode carries on through the reset while every other bit is lost.
  b->player_flags = b->special_gauge != 0 ? kPlSpecialMode : 0;
  b->player_flags2 = 0;
  pl_model_groups_set(player);
  pl_motion_bank_bind(player);
  player->hits_taken = 0;
  pl_lockon_reset_all(player);
  pl_target_record_clear(player);
  pl_collision_init(player);
  actor->target = {};
  actor->target_point = {};
  actor->target_distance = 0.0f;
  b->action_flags[0] = b->action_flags[1] = 0;
  b->interact_object = {};
  b->interact_record = 0;
  b->shield = 0;
  b->action_chain = 0;
  b->action_timer = 0;
  b->countdown = b->countdown2 = b->countdown_b3 = b->countdown_b4 = 0;
  b->countdown_w1 = b->countdown_w2 = b->countdown_w3 = 0;
  actor->actor_flag_word = 0;
  actor->actor_flags = 0;
  // An attack cut short by the reset may leave hit volumes on in the attached parts. A child
  // handle can be empty or its object no longer valid, so both are checked before the part is
  // touched.
  for (const auto& child : player->children) {
    GameObject* part = child.get();
    if (part && obj_is_valid(part)) hit_volume_disable_all(part);
  }
  // Must come after the assignment to player_flags above, which would wipe the bit.
  b->player_flags |= kPlRestartPending;
}

bool pl_state_bit0(GameObject* player) {
  return player && (pl_block_of(player)->char_state & kCharExamine) != 0;
}

// All four conditions must hold. The character type's block test comes last, so it is asked when
// the other three have passed.
bool pl_can_act(GameObject* player) {
  if (player == nullptr) return false;
  const CharacterBlock* b = pl_block_of(player);
  return (b->char_state & kCharMayAct) && (b->input_held & kPadActButton) &&
         !(b->player_flags & kPlProtected) && !pl_block_test(player);
}

// Any one of the three marks is enough: the shield bit, the protected flag or the actor's guard
// bits.
bool pl_is_guarding(GameObject* player) {
  if (player == nullptr) return false;
  const CharacterBlock* b = pl_block_of(player);
  return (b->shield & kShielded) || (b->player_flags & kPlProtected) ||
         (pl_actor(player)->actor_flags & kPlActorFlagsGuard);
}

void pl_set_flag_20000(GameObject* player) {
  if (player) pl_block_of(player)->player_flags2 |= kPl2Flag20000;
}

// The sense is inverted: true clears the busy bit, and that just in the main routine. False, a
// null player or any other routine sets it.
void pl_set_busy_flag(GameObject* player, bool flag) {
  if (player && player->routine == kRoutineMain && flag)
    state_word_a() &= ~kPlStateABusy;
  else
    state_word_a() |= kPlStateABusy;
}

// Refuses in state 8 alone, and there lets codes 0x5f and 0x6e through. In other states the code
// does not matter.
bool pl_action_allows(GameObject* player) {
  if (player == nullptr) return false;
  const uint8_t code = pl_actor(player)->action_code;
  return !(player->state == kActionState && code != kActionCodeA && code != kActionCodeB);
}

// The weapon type counts for action 11 alone. Any other action, or a null player, gives 60.
int32_t pl_weapon_recovery_frames(GameObject* player, int32_t action) {
  if (player == nullptr || action != 11) return 60;
  switch (pl_block_of(player)->weapon_type) {
    case 0:
      return 30;
    case 1:
      return 40;
    default:
      return 50;
  }
}

bool pl_grab_allowed(GameObject* player, GameObject* object, bool force) {
  if (player == nullptr) return false;
  const CharacterBlock* b = pl_block_of(player);
  // Comes before the force test, so a grab already under way refuses even a forced one.
  if (b->grab_flags & kGrabbing) return false;
  // With code 0x79 or force the object must be the current lock-on target, and null fails.
  // Otherwise the object is not looked at, so the result is true even for null.
  if (pl_actor(player)->action_code == kActionCodeGrab || force)
    return object != nullptr && b->lockon_target.get() == object;
  return true;
}

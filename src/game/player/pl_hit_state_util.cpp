/*
 * Carries out the small steps that the hit states have in common: picking the next state from the
 * pad, turning the player, and marking ground contact and slope posture. Results stay in the
 * CharacterBlock flag words and the motion controller's flags; without a controller that flag
 * write is skipped. Yaws are 12-bit, 4096 to the full turn, and are masked after each sum.
 */
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/pl_hit_pending.h"
#include "game/player/pl_hit_record.h"
#include "game/player/pl_hit_states.h"
#include "game/player/player_states.h"

namespace pl_hit_st {
namespace {
constexpr int32_t kEaseMax = 500;
constexpr uint32_t kSixSlots = 0x3f;
constexpr uint32_t kStickDirections = 0x1e;
constexpr uint32_t kDownSparks = 0x10001;
constexpr uint8_t kStStockSpecial = 22;
}  // namespace

// The order sets the priority: a ready stock special returns before the guard bit is touched. With
// guard_follows false a released button leaves the bit as it was. pl_action_available puts its
// choice in req_action, so the state word has to be set afterwards.
int32_t reaction_choice(GameObject* player, bool guard_follows) {
  CharacterBlock* b = pl_block_of(player);
  if (pl_stock_special_ready(player, b->input_pressed)) {
    pl_state_word_set(player, kStStockSpecial);
    return 1;
  }
  if (pl_guard_input(player))
    b->player_flags2 |= kPl2Guarding;
  else if (guard_follows)
    b->player_flags2 &= ~kPl2Guarding;
  if (pl_action_available(player, b->input_pressed)) {
    pl_state_word_set(player, kPlStAction);
    return 1;
  }
  return 0;
}

// Halving truncates, so a remaining turn of 1 gives 0 and the yaw rests one unit short. From 4000
// toward 100 the short way is 196, half is 98, and 4098 wraps to 2.
void ease_yaw(GameObject* player, int32_t angle) {
  int32_t d = turn_between(player->angles.y, angle) / 2;
  d = d > kEaseMax ? kEaseMax : d < -kEaseMax ? -kEaseMax : d;
  obj_set_yaw_matrix(player, (player->angles.y + d) & 0xfff);
}

int32_t toward_origin(GameObject* player) {
  const Vec4& o = pl_hit::origin(player);
  return obj_angle_to_point(player, o.x, o.z);
}

void pending_turn(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (!(b->player_flags & kPlTurnAtGetUp)) return;
  b->player_flags &= ~kPlTurnAtGetUp;
  obj_set_yaw_matrix(player, (player->angles.y - 2048) & 0xfff);
}

void contact_on(GameObject* player, int32_t mode, int32_t blend) {
  if (MotionController* c = player->motion_links.motion.get()) c->flags |= kMotionGroundContact;
  pl_foot_contact(player, 1, mode);
  pl_contact_slots(player, kSixSlots, blend);
}

// The contact slots set by contact_on are not touched here.
void contact_off(GameObject* player) {
  if (MotionController* c = player->motion_links.motion.get()) c->flags &= ~kMotionGroundContact;
  pl_foot_contact(player, 0, 0);
}

void posture_hold(GameObject* player) {
  if (MotionController* c = player->motion_links.motion.get()) c->flags |= kMotionPostureHeld;
}

void posture_reset(GameObject* player) {
  if (MotionController* c = player->motion_links.motion.get()) c->flags &= ~kMotionPostureHeld;
}

void down_sparks(GameObject* player) {
  fx12_spawn_hit_sparks(player, player->hit_effect.get(), kDownSparks);
}

// A centred stick stores 0, so pushing the same way again counts as a new turn. The read replaces
// stick_prev, so a second call on the same input returns false.
bool stick_turn_read(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t now = uint8_t(b->stick_flags & kStickDirections);
  b->hit.stick_turned = now != 0 && now != b->hit.stick_prev ? 1 : 0;
  b->hit.stick_prev = now;
  return b->hit.stick_turned != 0;
}

}  // namespace pl_hit_st

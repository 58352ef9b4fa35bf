// Type 4's boost gauge (counted pick-ups start a timed boost mode, shown through the stock) and
// the transformation charge that leads into state 23.
#include <algorithm>

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/player/pl00_boost.h"
#include "game/player/pl00_state.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

// One row per difficulty, in the order count_need, mode_length, mode_bonus, charge_need. The first
// two are divided by 5 for the stock, so they must be at least 5, or the division is by zero.
constexpr Pl00BoostTables kTables[4] = {
    {15, 1800, 180, 20}, {30, 1200, 60, 30}, {40, 720, 40, 40}, {50, 720, 20, 50}};
constexpr uint32_t kBoostRunning = 0x8000, kTransformArmed = 0x40000;
constexpr uint32_t kBoostSound = 0x2a003904, kBoostStartSound = 0x2b003904;
constexpr uint32_t kSoundJoint = 12;
constexpr uint32_t kSoundFlagsRunning = 4;
constexpr uint8_t kTransformWeapon = 58;
constexpr int32_t kArmMargin = 8;
constexpr uint8_t kStockMax = 5;
constexpr uint32_t kFirstActionFromStart = 0x800;
constexpr uint8_t kHardest = 3;
constexpr uint8_t kRoutineMainByte = 1;

const Vec4* joint_point(GameObject* player) {
  const Mat4* j = model_world_matrix(player->model.get(), kSoundJoint);
  // Row 3 of the joint matrix is its world translation. The player's own position is used when the
  // joint has no matrix.
  return j ? &j->row[3] : &player->position;
}

void sound_at_joint(GameObject* player, uint32_t id, uint32_t flags) {
  se_request(id, 0, joint_point(player), flags, 0, 0, 0);
}

}  // namespace

const Pl00BoostTables& pl00_boost_tables() {
  if (game_difficulty > kHardest) {
    DbgReportOnce("game\\player\\pl00_boost", __LINE__);
    return kTables[kHardest];
  }
  return kTables[game_difficulty];
}

void pl04_boost_tick(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  Pl00State& s = pl00_state();
  const Pl00BoostTables& t = pl00_boost_tables();
  // The flag is raised while time is left and lowered again below in the same call that reaches
  // zero, so the stock already shows the pick-up count on that call.
  if (s.sm_time > 0) {
    --s.sm_time;
    b->player_flags |= kBoostRunning;
    if (s.sm_time == 0)
      se_stop(kBoostSound, 0);
    else
      sound_at_joint(player, kBoostSound, kSoundFlagsRunning);
  }
  if (s.sm_time == 0) b->player_flags &= ~kBoostRunning;
  if (b->player_flags & kBoostRunning)
    b->stock = uint8_t(std::min<int32_t>(s.sm_time / (t.mode_length / 5) + 1, kStockMax));
  else
    b->stock = uint8_t(s.sm_count / (t.count_need / 5));
}

void pl04_pickup_count(GameObject* player) {
  if (player == nullptr) return;
  Pl00State& s = pl00_state();
  const Pl00BoostTables& t = pl00_boost_tables();
  if (pl_block_of(player)->player_flags & kBoostRunning) {
    // During the mode a pick-up adds time up to one full length: 1700 + 180 is cut to 1800.
    s.sm_time = std::min(s.sm_time + t.mode_bonus, t.mode_length);
    return;
  }
  if (++s.sm_count < t.count_need) return;
  // Only the time is set here; the running flag and the stock follow in the next pl04_boost_tick.
  s.sm_time = t.mode_length;
  s.sm_count = 0;
  sound_at_joint(player, kBoostSound, 0);
  sound_at_joint(player, kBoostStartSound, 0);
}

// Counts toward the transformation, but the forced request is raised only while it is armed.
// Nothing is counted once the player holds weapon 58.
void pl04_pickup_charge(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (b->weapon_kind == kTransformWeapon) return;
  Pl00State& s = pl00_state();
  const int32_t need = pl00_boost_tables().charge_need;
  if (++s.sm_timer < need) return;
  if (b->player_flags & kTransformArmed) {
    b->player_flags |= kPlForcedRequest;
    if (s.sm_time == 0) se_stop(kBoostSound, 0);
  } else {
    // Unarmed, the count waits one short of the need, so the request can't fire before
    // pl00_transform_arm has been called.
    s.sm_timer = need - 1;
  }
}

int32_t pl00_transform_arm(GameObject* player) {
  const int32_t limit = pl00_boost_tables().charge_need - kArmMargin;
  if (player == nullptr) return limit;
  pl_block_of(player)->player_flags |= kTransformArmed;
  Pl00State& s = pl00_state();
  // Arming pulls a nearly full charge back to 8 below the need, so at least 8 more pick-ups are
  // required: with a need of 20, a count of 19 drops to 12. A lower count is kept.
  s.sm_timer = std::min(s.sm_timer, limit);
  return limit;
}

void pl_clear_flag_40000(GameObject* player) {
  if (player) pl_block_of(player)->player_flags &= ~kTransformArmed;
}

bool pl_special_state_test(GameObject* player) {
  if (player == nullptr) return false;
  const CharacterBlock* b = pl_block_of(player);
  // True from the pending request through the forced state and for as long as weapon 58 is held,
  // so there is no gap between the stages.
  return b->weapon_kind == kTransformWeapon || (b->player_flags & kPlForcedRequest) ||
         (player->routine == kRoutineMainByte && player->state == kPlStForced);
}

int32_t pl00_transform_charge_left(GameObject*) {
  // The count can pass the need while armed, hence the floor at zero.
  return std::max(0, pl00_boost_tables().charge_need - pl00_state().sm_timer);
}

void pl_set_flag_800(GameObject* player) {
  if (player == nullptr || game_difficulty == kHardest) return;
  pl_block_of(player)->player_flags2 |= kFirstActionFromStart;
}

// The enemy's grab of the player: it hands the player a hold step, in which the player struggles
// to break free before the time runs out.
#include "class/c_model.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/weapon_part.h"

namespace {

using namespace special;

constexpr uint32_t kHsHolding = 0x20;
constexpr uint8_t kGrabKindHeld = 2;
constexpr uint8_t kTableCPoints = 6, kTableDPoints = 2;
constexpr uint8_t kQuadrantStart[4] = {1, 4, 2, 0};  // ahead, behind, the two sides
constexpr uint32_t kPlHold = 0x24, kPlStruggle1 = 0x25, kPlEnd0 = 0x26, kPlStruggle0 = 0x27,
                   kPlEnd1 = 0x28;
constexpr int16_t kMeterStart = -1, kTimeStart = 150;
constexpr int16_t kMeterUp = 12, kMeterTop = 128, kMeterDown = 6, kMeterBottom = -64;
constexpr int32_t kStruggleFrom = 60, kReleaseFrame = 9;

enum : uint8_t { kHold, kStruggleIn, kStruggleWait, kStruggle, kEnding = 9, kReleased = 10 };
enum : uint8_t { kGrabBegin, kGrabHolding, kGrabAfter };

// The routine is registered on the first call only; later grabs reuse the same record.
uint32_t grab_routine() {
  static const uint32_t record = pl_interact_routine_add(enemy_grab_player_cb);
  return record;
}

// The enemy of the hold while it still takes part: a removed or dying enemy lets go.
EnemyObject* holder(GameObject* player) {
  // Looked up again on each frame of the hold, before a step is chosen, so no step works on an
  // enemy that has gone. Validity is tested before the routine is read.
  GameObject* o = pl_block_of(player)->interact_object.get();
  if (o == nullptr || !obj_is_valid(o) || o->routine == kRoutineEnd || o->routine == 3) {
    return nullptr;
  }
  return enemy_of(o);
}

// The way out when there is no enemy to work with: no closing motion is played and the interaction
// ends on this frame.
int32_t let_go(GameObject* player) {
  pl_weapon_chain_detach(player);
  pl_interact_end(player, 0);
  return 1;
}

// Clearing the hold bit is the signal to the enemy, whose own step then leaves kGrabHolding. The
// player plays the current motion to its end before the interaction is closed.
void release(GameObject* player, EnemyObject* e) {
  e->hit_state &= ~kHsHolding;
  pl_weapon_chain_detach(player);
  player->step = kReleased;
}

void hold_start(GameObject* player, EnemyObject* e, const ActGrabPlayer* r) {
  obj_set_yaw_matrix(e, obj_angle_to_point(e, player->position.x, player->position.z));
  obj_set_yaw_matrix(player, obj_angle_to_point(player, e->position.x, e->position.z));
  motion_start(player, kPlHold, 3, 0, kModeRoot);
  motion_start(e, r->motion[0], 3, 0, kModeRoot);
  // During the hold the enemy's turn_count is the struggle meter and its turn_angle the time left.
  // The player's parameter is the phase: 1 while the meter is below 0, else 0, so a start at -1
  // needs phase 1.
  e->turn_count = kMeterStart;
  e->turn_angle = kTimeStart;
  player->parameter = 1;
  e->hit_state |= kHsHolding;
  Model* m = e->model.get();
  Mat4* joint = m != nullptr ? model_world_matrix(m, e->grab_joints[1]) : nullptr;
  Vec4* points = nullptr;
  uint8_t count = 0;
  // Weapon modes other than 0 and 1 have no table and hand over a null pointer with a count of 0.
  switch (pl_weapon_mode(player)) {
    case 0:
      points = emu::to_ptr<Vec4>(e->grab_tables[2]);
      count = kTableCPoints;
      break;
    case 1:
      points = emu::to_ptr<Vec4>(e->grab_tables[3]);
      count = kTableDPoints;
      break;
    default:
      break;
  }
  // The mask keeps the index inside the four entries of kQuadrantStart.
  const int32_t q = obj_point_quadrant(e, player->position.x, player->position.z) & 3;
  pl_grab_start(player, e, kGrabKindHeld, 0, joint, points, count, kQuadrantStart[q]);
  pl_weapon_chain_reset(player);
  player->step = kStruggleIn;
}

// Restarts a motion from the mirrored frame.
void restart_mirrored(GameObject* o, uint32_t motion) {
  // At frame 70 of a motion 100 frames long the new one starts at 30; a frame past the length
  // would give a negative start and is held at 0.
  const int32_t from = motion_length(o) - motion_frame(o);
  motion_start(o, motion, 8, uint32_t(from > 0 ? from : 0), kModeRoot);
}

// Each frame with a press raises the meter by 12, up to 128, and each frame without one lowers it
// by 6, down to -64. Time runs only here, so the 150 frames do not include the steps before.
void struggle(GameObject* player, EnemyObject* e, const ActGrabPlayer* r) {
  --e->turn_angle;
  const int16_t before = e->turn_count;
  if (pl_block_of(player)->input_pressed != 0) {
    e->turn_count = int16_t(before + kMeterUp > kMeterTop ? kMeterTop : before + kMeterUp);
  } else {
    e->turn_count =
        int16_t(before - kMeterDown < kMeterBottom ? kMeterBottom : before - kMeterDown);
  }
  // Only a change of sign switches the phase: from -1 a press gives 11 and phase 0, and from 2 a
  // frame without one gives -4 and phase 1. Both motions restart together so that the pair stays
  // matched.
  if ((before < 0) != (e->turn_count < 0)) {
    player->parameter ^= 1;
    const bool one = player->parameter != 0;
    restart_mirrored(player, one ? kPlStruggle1 : kPlStruggle0);
    restart_mirrored(e, r->motion[one ? 1 : 2]);
  }
  // The end of the player's motion is tested before the time, so it wins when both fall on the
  // same frame.
  if (motion_advance(player)) {
    const bool one = player->parameter != 0;
    motion_start(player, one ? kPlEnd1 : kPlEnd0, 3, 0, kModeRoot);
    motion_start(e, r->motion[one ? 3 : 4], 3, 0, kModeRoot);
    player->step = kEnding;
  } else if (e->turn_angle <= 0) {
    // On time-out the release comes at once, while the other endings wait in kEnding until frame
    // 9.
    motion_start(player, kPlEnd0, 3, 0, kModeRoot);
    motion_start(e, r->motion[5], 3, 0, kModeRoot);
    release(player, e);
  }
}

}  // namespace

int32_t enemy_act_grab_player(GameObject* o, const ActGrabPlayer* r) {
  EnemyObject* e = enemy_of(o);
  switch (o->parameter) {
    case kGrabBegin: {
      // The callback receives only the player, so the record is left on the enemy for it to find.
      e->grab_record = emu::to_addr(r);
      GameObject* player = obj_player();
      // When the interaction cannot begin, busy is cleared and parameter stays at kGrabBegin, so a
      // further call would try again.
      if (player == nullptr || !pl_interact_begin(player, o, grab_routine(), true)) {
        e->busy = 0;
        return 0;
      }
      o->parameter = kGrabHolding;
      return 0;
    }
    case kGrabHolding:
      // A missing hold bit is read as the end of the hold, so hold_start must have set it before
      // this test runs. The motions are started by the player's callback; here they are only
      // advanced.
      if (e->hit_state & kHsHolding) {
        motion_advance(o);
      } else {
        o->parameter = kGrabAfter;
      }
      return 0;
    default:
      if (!motion_advance(o)) return 0;
      e->busy = 0;
      return 1;
  }
}

int32_t enemy_grab_player_cb(GameObject* player) {
  EnemyObject* e = holder(player);
  const ActGrabPlayer* r = e != nullptr ? emu::to_ptr<ActGrabPlayer>(e->grab_record) : nullptr;
  if (r == nullptr) return let_go(player);
  switch (player->step) {
    case kHold:
      hold_start(player, e, r);
      return 0;
    case kStruggleIn:
      if (motion_advance(player)) {
        motion_start(player, kPlStruggle1, 8, 0, kModeRoot);
        motion_start(e, r->motion[1], 8, 0, kModeRoot);
        player->step = kStruggleWait;
      }
      return 0;
    case kStruggleWait:
      motion_advance(player);
      // Presses count only once the struggle motion is past frame 60; until then meter and time
      // stand still.
      if (motion_frame(player) > kStruggleFrom) player->step = kStruggle;
      return 0;
    case kStruggle:
      struggle(player, e, r);
      return 0;
    case kEnding:
      motion_advance(player);
      if (motion_frame(player) >= kReleaseFrame) release(player, e);
      return 0;
    default:
      if (!motion_advance(player)) return 0;
      pl_interact_end(player, 0);
      return 1;
  }
}

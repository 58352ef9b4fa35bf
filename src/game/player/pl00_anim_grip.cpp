// The twirl of the hero's weapon grip (variant 0): joint 31 rests turned, and after a random
// wait swings through a list of angles and back.
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl00_anim.h"
#include "game/player/pl00_state.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"

namespace {

constexpr uint32_t kObjectsPaused = 0x8000000;
constexpr uint32_t kGripAlways = 0x400, kGripOutsideActions = 0x100;
constexpr uint32_t kGripJoint = 31;
// Entry 0 is the rest angle and -1 the end mark. The 0 in the middle is a real angle, which is why
// the end is tested with < 0.
constexpr int16_t kSwing[] = {3100, 3201, 3329, 3457, 3585, 3713, 3841, 3969, 0,
                              3969, 3841, 3713, 3585, 3457, 3329, 3100, -1};
constexpr uint16_t kSwingCount = sizeof(kSwing) / sizeof(kSwing[0]);

void grip_turn(GameObject* player, int32_t angle) {
  ModelJoint* j = player->model ? model_joint(player->model.get(), kGripJoint) : nullptr;
  if (j == nullptr) return;
  Mat4 r{};
  calc_rot_matrix_z(r, angle);
  // Only the rotation rows are replaced; row 3 keeps the joint's offset.
  for (int i = 0; i < 3; ++i) j->local.row[i] = r.row[i];
}

bool twirl_allowed(const GameObject* player, uint32_t weapon_flags) {
  if (weapon_flags & kGripAlways) return true;
  // The second flag allows the twirl only while the player is not in the action state; kGripAlways
  // overrides that.
  return (weapon_flags & kGripOutsideActions) && player->state != kPlStAction;
}

}  // namespace

void pl00_grip_twirl(GameObject* player) {
  if (player == nullptr || pl_switch_variant(player) != 0) return;
  if (state_word_b() & kObjectsPaused) return;
  if (!twirl_allowed(player, pl_block_of(player)->weapon_flags)) return;
  Pl00State& s = pl00_state();
  switch (s.grip_state) {
    case 0:
      grip_turn(player, kSwing[0]);
      s.grip_state = 1;
      // The wait is a multiple of 60 from 60 to 600: a remainder of 7 gives 7 * 60 + 60 = 480
      // calls.
      s.grip_index = uint16_t((rand_int32() % 10) * 60 + 60);
      break;
    case 1:
      if (s.grip_index > 0) --s.grip_index;
      if (s.grip_index == 0) {
        // grip_index changes its meaning here, from the countdown of the wait to an index into
        // kSwing. It starts at 1 because the rest angle is already set.
        s.grip_index = 1;
        s.grip_state = 2;
      }
      break;
    case 2:
    case 4:
      // An index past the list (a record written elsewhere) ends the swing like its end mark.
      if (s.grip_index < kSwingCount && kSwing[s.grip_index] >= 0) {
        grip_turn(player, kSwing[s.grip_index]);
        ++s.grip_index;
      }
      // Tested after the increment, so the state changes in the same call that sets the last
      // angle: entry 15 turns the grip to 3100, and index 16 finds the end mark. State 2 then goes
      // back to rest and a new wait, while state 4 goes to 3, which has no case here and holds the
      // grip still.
      if (s.grip_index >= kSwingCount || kSwing[s.grip_index] < 0)
        s.grip_state = s.grip_state == 2 ? 0 : 3;
      break;
    default:
      break;
  }
}

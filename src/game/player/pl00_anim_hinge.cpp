// The hinged piece of the hero's variant 2: joint 25 opens and closes on a button, each closing
// moves to the next mesh of parts 31-35, and in the special mode the player's ribbons show while
// it is open.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_pchain_vec.h"
#include "class/c_trail.h"
#include "diag/dbg_output.h"
#include "game/player/character_switch.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl00_anim.h"
#include "game/player/pl00_state.h"
#include "game/player/player_object.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kObjectsPaused = 0x8000000;
// A finished movement sets kReady, and a button press may turn it into kToggle. While the hinge
// moves neither is set, so presses in that time are dropped.
constexpr uint8_t kReady = 0x1, kToggle = 0x2;
constexpr uint32_t kTogglePad = 0x8000000;
constexpr uint32_t kEventTogglePad = 0x100;
constexpr uint16_t kStep = 128, kOpenAngle = 2305, kClosedBelow = 0x800;
constexpr uint32_t kHingeJoint = 25;
constexpr uint32_t kFirstMesh = 31, kLastMesh = 35;
// Modes 1 and 2 do not follow the part order: mode 1 shows part 33 and mode 2 part 32.
constexpr uint32_t kMeshOfMode[5] = {31, 33, 32, 34, 35};
constexpr uint8_t kBlinkFrames = 4;
constexpr uint32_t kRibbonValue = 0;

enum HingeState : uint8_t { kClosed, kOpening, kOpen, kClosing };

void hinge_state_step(Pl00State& s) {
  switch (s.hinge_state) {
    case kClosed:
      s.hinge_open = 0;
      if (s.hinge_flags & kToggle) {
        s.hinge_flags = 0;
        s.hinge_state = kOpening;
        s.hinge_angle = 0;
      }
      break;
    case kOpening:
      s.hinge_open = 1;
      // Angles wrap at 4096 and opening counts down: the first step goes from 0 to 3968. The 14th
      // would reach 2304, just below kOpenAngle, and is set to 2305.
      s.hinge_angle = uint16_t((s.hinge_angle - kStep) & 0xfff);
      if (s.hinge_angle < kOpenAngle) {
        s.hinge_flags = kReady;
        s.hinge_angle = kOpenAngle;
        s.hinge_state = kOpen;
      }
      break;
    case kOpen:
      s.hinge_open = 1;
      if (s.hinge_flags & kToggle) {
        // Modes 3 and 4 are the two halves of the blinking mesh: either goes back to 0.
        s.hinge_mode = s.hinge_mode >= 3 ? 0 : uint8_t(s.hinge_mode + 1);
        s.hinge_flags = 0;
        s.hinge_angle = kOpenAngle;
        s.hinge_state = kClosing;
        s.hinge_blink = 0;
      }
      break;
    case kClosing:
      // The hinge still counts as open on the call that ends the closing. hinge_open falls to 0 on
      // the next call, in kClosed, and only then do the ribbons go off.
      s.hinge_open = 1;
      s.hinge_angle = uint16_t((s.hinge_angle + kStep) & 0xfff);
      // Closing counts up past the wrap: 2305 + 14 * 128 = 4097 becomes 1. A value below 0x800
      // therefore means the turn is complete, and the angle is set to exactly 0.
      if (s.hinge_angle < kClosedBelow) {
        s.hinge_flags = kReady;
        s.hinge_state = kClosed;
        s.hinge_angle = 0;
      }
      break;
    default:
      break;
  }
}

void ribbons(bool on) {
  if (on) {
    ribbon_init_all(kRibbonValue);
    ribbon_player_on();
  } else {
    ribbon_player_off();
  }
}

void hinge_joint_pose(Model* m, uint16_t angle) {
  ModelJoint* j = model_joint(m, kHingeJoint);
  Mat4* world = model_world_matrix(m, kHingeJoint);
  if (j == nullptr || world == nullptr || j->parent_matrix == 0 || m->binds == 0) return;
  calc_rot_matrix_x(j->local, angle);
  // The bind data has four floats per joint, so joint 25 starts at float 100. The offset is taken
  // from there again because the local matrix is rebuilt from the angle.
  const float* rest = emu::to_ptr<float>(m->binds) + 4 * kHingeJoint;
  j->local.row[3] = Vec4{rest[0], rest[1], rest[2], 1.0f};
  // The local matrix has just changed, so the world and skinning matrices of this joint are
  // brought up to date by hand. Joints below it are not touched.
  Vu0MultiplyMatrix(*world, *emu::to_ptr<Mat4>(j->parent_matrix), j->local);
  if (Mat4* skin = pchain::skinning_of(m))
    Vu0MultiplyMatrix(skin[kHingeJoint], *world, j->inverse_bind);
}

}  // namespace

void pl00_hinge_mesh_select(GameObject* player) {
  if (player == nullptr) return;
  Model* m = player->model.get();
  Pl00State& s = pl00_state();
  // All five meshes are hidden first, so at most one shows; a mode above 4 leaves them all hidden.
  for (uint32_t p = kFirstMesh; p <= kLastMesh; ++p) pl_part_show(m, p, false);
  if (s.hinge_mode > 4) {  // a record written by something else: no mesh to show
    DbgReportOnce("game\\player\\pl00_anim_hinge", __LINE__);
    return;
  }
  pl_part_show(m, kMeshOfMode[s.hinge_mode], true);
  // Modes 3 and 4 alternate, each lasting five calls: the counter reaches 5 on the fifth, which
  // exceeds kBlinkFrames. The other mesh appears on the call after that.
  if (s.hinge_mode >= 3 && ++s.hinge_blink > kBlinkFrames) {
    s.hinge_blink = 0;
    s.hinge_mode = s.hinge_mode == 3 ? 4 : 3;
  }
}

// Sets the ribbons from the present state without looking for a change or for the special mode, as
// pl00_hinge_update does.
void pl00_hinge_ribbons_refresh() { ribbons(pl00_state().hinge_open != 0); }

void pl00_hinge_update(GameObject* player) {
  if (player == nullptr || (state_word_b() & kObjectsPaused)) return;
  Pl00State& s = pl00_state();
  // Kept from before the step so that the ribbons are restarted or stopped only when the open
  // state changes, not on each frame.
  const uint8_t was_open = s.hinge_open;
  hinge_state_step(s);
  if ((pl_block_of(player)->player_flags & kPlSpecialMode) && s.hinge_open != was_open)
    ribbons(s.hinge_open != 0);
  if (Model* m = player->model.get()) hinge_joint_pose(m, s.hinge_angle);
  pl00_hinge_mesh_select(player);
}

// Takes its button from the first pad view instead of the player's input, and steps the hinge in
// the same call, so a press starts the movement at once.
void pl00_hinge_update_auto(GameObject* player) {
  Pl00State& s = pl00_state();
  if ((s.hinge_flags & kReady) && (g_Pad.views[0].buttons & kEventTogglePad))
    s.hinge_flags = uint8_t((s.hinge_flags & ~kReady) | kToggle);
  pl00_hinge_update(player);
}

// Only leaves a request in hinge_flags; the next pl00_hinge_update acts on it.
void pl00_hinge_toggle_check(GameObject* player) {
  if (player == nullptr || pl_switch_variant(player) != 2) return;
  Pl00State& s = pl00_state();
  if ((s.hinge_flags & kReady) && (pl_block_of(player)->input_pressed & kTogglePad))
    s.hinge_flags = uint8_t((s.hinge_flags & ~kReady) | kToggle);
}

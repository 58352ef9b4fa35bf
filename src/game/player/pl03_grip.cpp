// Type 3's grip: the hand (joint 16) captured in model space after each sample, and held on that
// pose while the motions blend, so that the hand stays put across a change of motion.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_data.h"
#include "game/object/game_object.h"
#include "game/object/motion_callbacks.h"
#include "game/player/pl03_setup.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kHand = 16, kForearm = 15;
constexpr uint32_t kNoParent = 255;
constexpr uint32_t kBlendIndex = 2, kBlendRow = 1;

// Joint j's model-space matrix from the local poses up its parent chain.
bool model_space(const Model* m, const Mat4* pose, uint32_t j, Mat4* out) {
  Mat4 acc = pose[j];
  for (uint32_t guard = 0; guard < kPoseBufferJoints; ++guard) {
    const uint32_t p = motion_read_model_u8(m->parents + j);
    if (p == kNoParent) {
      *out = acc;
      return true;
    }
    if (p >= m->joint_count || p >= kPoseBufferJoints) return false;
    Mat4 next;
    Vu0MultiplyMatrix(next, pose[p], acc);
    acc = next;
    j = p;
  }
  return false;  // a parent loop in the model's data
}

}  // namespace

void pl03_grip_capture(MotionController*, GameObject* player) {
  if (player == nullptr) return;
  Pl03State& s = pl03_state();
  if (s.grip_flags & kPl03Recapture)
    s.grip_flags = (s.grip_flags & ~kPl03Recapture) | kPl03Captured;
  else
    s.grip_flags &= ~kPl03Captured;
  Model* m = player->model.get();
  const Mat4* hand = m ? model_world_matrix(m, kHand) : nullptr;
  if (hand == nullptr) return;
  Mat4 inverse_root;
  Vu0InvertRigidMatrix(inverse_root, m->root);
  Vu0MultiplyMatrix(s.grip_matrix, inverse_root, *hand);
}

void pl03_grip_hold(Mat4* pose, GameObject* player, float weight) {
  if (pose == nullptr || player == nullptr) return;
  const Pl03State& s = pl03_state();
  if (s.grip_flags & kPl03Captured) return;
  const Model* m = player->model.get();
  if (m == nullptr || m->parents == 0 || kHand >= m->joint_count) return;
  Mat4 forearm;
  if (!model_space(m, pose, kForearm, &forearm)) return;
  Mat4 hand, held, inverse_forearm, local;
  Vu0MultiplyMatrix(hand, forearm, pose[kHand]);
  motion_matrix_blend(&held, s.grip_matrix, hand, weight, kBlendIndex, kBlendRow);
  Vu0InvertRigidMatrix(inverse_forearm, forearm);
  Vu0MultiplyMatrix(local, inverse_forearm, held);
  for (int i = 0; i < 3; ++i) pose[kHand].row[i] = local.row[i];
}

void pl03_motion_callbacks_bind() {
  motion_callback_bind(kMotionCallbackGripCapture,
                       [](MotionControllerLayers* c, Mat4*, uint32_t player, float) {
                         pl03_grip_capture(c, emu::to_ptr<GameObject>(player));
                       });
  motion_callback_bind(kMotionCallbackGripHold,
                       [](MotionControllerLayers*, Mat4* pose, uint32_t player, float t) {
                         pl03_grip_hold(pose, emu::to_ptr<GameObject>(player), t);
                       });
}

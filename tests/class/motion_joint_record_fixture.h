#pragma once
// A small skeleton with a leg (type 9) and an arm (type 5) on a hip, and a layered controller of
// two layers and two limb templates on it.
#include "class/c_motion_joint_record.h"
#include "class/motion_fixture.h"
#include "sdk/vu0_math.h"

#include <vector>

namespace motion_test {

// Joints: 0 root, 1 hip (10 up), 2 leg root (1 right of the hip), 3 knee and 4 ankle (4 down
// each), 5 arm root (1 left, 3 up), 6 elbow and 7 wrist (3 left each), 8 head.
inline constexpr uint32_t kHip = 1, kLeg = 2, kKnee = 3, kAnkle = 4;
inline constexpr uint32_t kArm = 5, kElbow = 6, kWrist = 7, kHead = 8;

// A joint of a test skeleton with its bone length (the bind table's fourth float).
struct LimbJoint {
  uint8_t parent, type;
  float x, y, z, length;
};

inline std::vector<LimbJoint> limb_skeleton() {
  return {
      {255, 2, 0, 0, 0, 0}, {0, 2, 0, 10, 0, 10}, {1, 9, 1, 0, 0, 1},
      {2, 1, 0, -4, 0, 4},  {3, 1, 0, -4, 0, 4},  {1, 5, -1, 3, 0, 3},
      {5, 1, -3, 0, 0, 3},  {6, 1, -3, 0, 0, 3},  {1, 2, 0, 4, 0, 4},
  };
}

class LimbFixture : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    model = build_limb_model(limb_skeleton());
    motion_controller_create(kControllerAt, links(), 1, 2, 2, 0);
    c = static_cast<MotionControllerLayers*>(links()->motion.get());
    motion_bind_model(c, model, 0);
    for (Mat4& m : c->track_root) Vu0IdentityMatrix(m);
  }
  Model* build_limb_model(const std::vector<LimbJoint>& joints) {
    fixture::ModelChunkSpec spec;
    for (const LimbJoint& j : joints) spec.joints.push_back({j.parent, j.type, j.x, j.y, j.z});
    Model* m = build_model(spec);
    float* binds = emu::to_ptr<float>(m->binds);
    for (size_t j = 0; j < joints.size(); ++j) binds[4 * j + 3] = joints[j].length;
    return m;
  }
  JointRecordTemplate* templates() const {
    return emu::to_ptr<JointRecordTemplate>(c->joint_templates);
  }
  MotionLayer* layer(uint32_t i) const { return c->layers.get() + i; }
  JointRecord* record(uint32_t layer_index, uint32_t i) const {
    return emu::to_ptr<JointRecord>(layer(layer_index)->joint_records) + i;
  }
  // The two templates as the track assignment builds them: leg first, then arm.
  void set_up_limbs() {
    ASSERT_TRUE(motion_joint_record_setup(model, &templates()[0], kLeg, 0x806));
    ASSERT_TRUE(motion_joint_record_setup(model, &templates()[1], kArm, 0x002));
  }

  // Every joint of pose buffer b in its bind pose, as the sampling leaves unrotated joints.
  void bind_pose(uint32_t b) {
    Mat4* pose = motion_pose_buffer(b);
    for (uint32_t j = 0; j < model->joint_count; ++j) pose[j] = model_joint(model, j)->local;
  }
  // Layer i plays on track n this frame (sampled into buffer (n >> 1) & 1).
  void play(uint32_t i, uint32_t n) {
    c->track[n] = uint8_t(i);
    layer(i)->flags = n | 0x8;
  }
  // Record k of layer i as the sampling fills it.
  JointRecord* sampled(uint32_t i, uint32_t k, Vec4 pole, Vec4 target, Vec4 end_angles = {},
                       Vec4 extra = {0, 0, 0, 1}) {
    JointRecord* r = record(i, k);
    const Vec4* from[4] = {&pole, &target, &end_angles, &extra};
    float* to[4] = {r->pole, r->target, r->end_angles, r->extra_angles};
    for (int f = 0; f < 4; ++f)
      for (int n = 0; n < 4; ++n) to[f][n] = (*from[f])[n];
    r->pole[3] = 0;
    r->target[3] = 1;
    r->flags |= kJointRecordSampled;
    return r;
  }

  Model* model = nullptr;
  MotionControllerLayers* c = nullptr;
};

inline Vec4 v3(const float* f) { return Vec4{f[0], f[1], f[2], f[3]}; }

}  // namespace motion_test

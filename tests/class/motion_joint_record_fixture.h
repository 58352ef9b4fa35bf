#pragma once
// A small skeleton with a leg (type 9) and an arm (type 5) on a hip, and a layered controller of
// two layers and two limb templates on it.
#include "class/c_motion_joint_record.h"
#include "class/motion_fixture.h"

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

  Model* model = nullptr;
  MotionControllerLayers* c = nullptr;
};

}  // namespace motion_test

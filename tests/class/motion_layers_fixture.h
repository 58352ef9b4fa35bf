#pragma once
// The layered controller's test set-up: a small skeleton with a leg (joint type 9) and an arm
// (type 5), a controller of four layers and two joint records bound to it, and motions of key
// curves built in code.
#include <gtest/gtest.h>

#include "base/calc.h"
#include "class/c_motion_joint_record.h"
#include "class/motion_fixture.h"

namespace motion_layers_test {

using fixture::Bytes;
using fixture::MotionKey;
using fixture::MotionRecordSpec;

// Joints: 0 root; 1 hip (leg, type 9), 2 knee, 3 foot; 4 shoulder (arm, type 5), 5 elbow,
// 6 hand; 7 spine (type 7, adds its parent's angles); 8 head.
inline constexpr uint32_t kJoints = 9;
inline constexpr uint32_t kHip = 1, kShoulder = 4, kSpine = 7, kHead = 8;

// Three constant curves.
inline Bytes constant(float x, float y, float z) {
  return fixture::motion_curves({{0, x, 0, 0}}, {{0, y, 0, 0}}, {{0, z, 0, 0}});
}
// Three straight curves from a at frame 0 to b at frame f.
inline Bytes ramp(uint16_t f, const Vec4& a, const Vec4& b) {
  auto k = [&](float u, float v) {
    const float s = (v - u) / float(f);
    return std::vector<MotionKey>{{0, u, s, s}, {f, v, s, s}};
  };
  return fixture::motion_curves(k(a.x, b.x), k(a.y, b.y), k(a.z, b.z));
}

class LayeredFixture : public motion_test::MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    fixture::ModelChunkSpec spec;
    const uint8_t parents[kJoints] = {255, 0, 1, 2, 0, 4, 5, 0, 7};
    const uint8_t types[kJoints] = {2, 9, 1, 1, 5, 1, 1, 7, 2};
    for (uint32_t j = 0; j < kJoints; ++j)
      spec.joints.push_back({parents[j], types[j], 0.0f, j == 0 ? 0.0f : 1.0f, 0.0f});
    model = build_model(spec);
    motion_controller_create(motion_test::kControllerAt, links(), 1, 4, 2, 0);
    c = static_cast<MotionControllerLayers*>(links()->motion.get());
    motion_bind_model(c, model, 0);
  }
  MotionLayer* layer(uint32_t i) { return c->layers.get() + i; }
  ModelJoint* joint(uint32_t j) { return model_joint(model, j); }
  uint32_t bank(const std::vector<MotionRecordSpec>& records) {
    std::vector<Bytes> r;
    for (const MotionRecordSpec& s : records)
      r.push_back(s.channels.empty() ? Bytes{} : fixture::motion_record(s));
    return place_bank(fixture::motion_bank(r));
  }
  // One frame in the object code's order.
  uint32_t frame(Vec4* root, std::initializer_list<uint32_t> kept = {0}) {
    const MotionOps& ops = motion_ops(c);
    ops.begin_frame(c);
    for (uint32_t t : kept) ops.keep(c, t);
    const uint32_t n = ops.step(c, root);
    motion_layers_write_pose(c);
    motion_layers_blend(c);
    motion_layers_sample(c, root);
    ops.blend_step(c);
    return n;
  }

  Model* model = nullptr;
  MotionControllerLayers* c = nullptr;
};

}  // namespace motion_layers_test

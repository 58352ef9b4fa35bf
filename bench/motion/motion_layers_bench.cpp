// One frame of a layered controller with all four tracks on a 50-joint model with a leg and an
// arm solved from their joint records: the step, the three record passes and the blend step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_joint_record.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace {

constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00400000;
constexpr uint32_t kBankAt = 0x00600000;
constexpr uint32_t kControllerAt = 0x00700000;
constexpr uint32_t kLinksAt = 0x00780000;
constexpr uint32_t kJoints = 50;
constexpr uint16_t kFrames = 30;
// First joint of each limb. The leg takes joints 1 to 3 and the arm 4 to 6, and the loops below
// rely on the two ranges staying apart.
constexpr uint8_t kLeg = 1, kArm = 4;

// Makes three curves, one per argument, each with keys at frames 0, 15 and 29. The value rises by
// 1.5 in the middle and comes back: 0.1 goes to 1.6 and returns to 0.1.
fixture::Bytes wave(float a, float b, float c) {
  auto keys = [](float v) {
    return std::vector<fixture::MotionKey>{
        {0, v, 0.1f, 0.1f}, {15, v + 1.5f, 0, 0}, {kFrames - 1, v, -0.1f, -0.1f}};
  };
  return fixture::motion_curves(keys(a), keys(b), keys(c));
}

// The phase shifts the root and the plain joints but leaves the limb channels alone, so two
// records differ only outside the leg and the arm.
fixture::Bytes record(float phase) {
  fixture::MotionRecordSpec s;
  s.frames = kFrames;
  s.channels.push_back({0x5, 0, wave(0, 0, phase)});  // root
  // The leg (type 9): pole, end angles, target; the arm (type 5): pole, twist, end, target.
  s.channels.push_back({0x10, kLeg, wave(0, 0, 1)});
  s.channels.push_back({0x2, kLeg + 1, wave(0.1f, 0, 0)});
  s.channels.push_back({0x4, kLeg + 2, wave(0.2f, -1.8f, 0.3f)});
  s.channels.push_back({0x10, kArm, wave(0, 1, 0)});
  s.channels.push_back({0x2, kArm, wave(0.3f, 0, 0)});
  s.channels.push_back({0x2, kArm + 1, wave(0, 0.2f, 0)});
  s.channels.push_back({0x4, kArm + 2, wave(1.2f, 0.4f, 0.5f)});
  // Joints 7 to 49 get a plain channel each. With phase 0.5, joint 10 starts its first curve at
  // 0.6.
  for (uint32_t j = kArm + 3; j < kJoints; ++j)
    s.channels.push_back({0x2, uint8_t(j), wave(0.01f * float(j) + phase, 0.02f, 0)});
  return fixture::motion_record(s);
}

void BM_LayeredFrame4Tracks2Limbs50Joints(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory");
    return;
  }
  fixture::ModelChunkSpec spec;
  for (uint32_t j = 0; j < kJoints; ++j) {
    uint8_t type = 2;
    // The types must agree with the channels in record(): 9 and 5 mark the first joint of the leg
    // and the arm, and the two joints after each get 1.
    if (j == kLeg) type = 9;
    if (j == kArm) type = 5;
    if (j == kLeg + 1 || j == kLeg + 2 || j == kArm + 1 || j == kArm + 2) type = 1;
    // Both limbs hang from joint 0 and every other joint from the one before it. Joint 7 therefore
    // follows the arm's last joint, and the chain from there to joint 49 moves with the arm.
    const uint8_t parent = j == 0 ? 255 : (j == kLeg || j == kArm) ? 0 : uint8_t(j - 1);
    spec.joints.push_back({parent, type, 0, 1, 0});
  }
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
  Model* model = emu::to_ptr<Model>(kModelAt);
  *model = Model{};
  model_init(model, kChunkAt, nullptr, kBufferAt, 0);
  // Two records, with phases 0 and 0.5, which the starts below pick by index through motion_code.
  const fixture::Bytes bank = fixture::motion_bank({record(0), record(0.5f)});
  std::memcpy(emu::to_ptr<uint8_t>(kBankAt), bank.data(), bank.size());
  auto* links = emu::to_ptr<MotionObjectLinks>(kLinksAt);
  motion_controller_create(kControllerAt, links, 1, 4, 2, 0);
  // The downcast holds only while the creation call above makes a layered controller, so its kind
  // argument and this type must change together.
  auto* c = static_cast<MotionControllerLayers*>(links->motion.get());
  motion_bind_model(c, model, 0);
  motion_set_joint_masks(c, 0, 0, 0xffff0000u, 0x3ffff);
  motion_layers_assign(c, 0, 1, 2, 3);
  c->flags = kMotionLimbMotionHeights;  // no floor probe: the solve alone
  const MotionOps& ops = motion_ops(c);
  // The low two bits of the last argument run 0, 1, 2, 3 over these four starts, one for each
  // track. Tracks 0 and 3 play the first record, tracks 1 and 2 the second.
  ops.start(c, kBankAt, motion_code(0), 0x40);
  ops.start(c, kBankAt, motion_code(1), 0x1);
  ops.start(c, kBankAt, motion_code(1), 0x2 | 0x200);
  ops.start(c, kBankAt, motion_code(0), 0x3);
  // The weight comes before the track number. Tracks 2 and 3 get fractions, 0.5 and 0.25, so that
  // their poses are mixed in and not taken whole.
  motion_set_blend_weight(c, 0.5f, 2);
  motion_set_blend_weight(c, 0.25f, 3);
  Vec4 root{0, 0, 0, 1};
  for (auto _ : state) {
    ops.begin_frame(c);
    // All four tracks are kept before the step, not just the first, since each one was started.
    for (uint32_t t = 0; t < 4; ++t) ops.keep(c, t);
    benchmark::DoNotOptimize(ops.step(c, &root));
    // The three record passes run between the step and the blend step, in this order, and share
    // the controller's state, so they cannot be reordered or timed alone.
    motion_layers_write_pose(c);
    motion_layers_blend(c);
    motion_layers_sample(c, &root);
    ops.blend_step(c);
  }
  // One pass counts as 50 items however many tracks ran, which keeps the rate in joints per
  // second.
  state.SetItemsProcessed(state.iterations() * kJoints);
}
BENCHMARK(BM_LayeredFrame4Tracks2Limbs50Joints)->Unit(benchmark::kMicrosecond);

}  // namespace

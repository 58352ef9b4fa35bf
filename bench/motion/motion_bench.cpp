// One frame of a kind-2 motion on a 50-joint model while it blends from the saved pose: the
// step writes every joint from its quaternion and the blend step fades each joint's matrix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace {

constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00400000;
// The motion bank, the controller and its links get addresses of their own above the model's
// buffer, and none may grow into the next.
constexpr uint32_t kBankAt = 0x00600000;
constexpr uint32_t kControllerAt = 0x00700000;
constexpr uint32_t kLinksAt = 0x00780000;
constexpr uint32_t kJoints = 50;
constexpr uint16_t kFrames = 30;

// Builds a bank of one record: a quaternion per frame for each joint, then a root channel.
fixture::Bytes walk_bank() {
  fixture::MotionRecordSpec s;
  s.frames = kFrames;
  for (uint32_t j = 0; j < kJoints; ++j) {
    std::vector<float> q;
    for (uint32_t f = 0; f < kFrames; ++f) {
      // The angle is half the turn about y: frame 10 of joint 5 has a = 0.15, a turn of 0.3
      // radians. Sine and cosine of one angle keep the quaternion at unit length, and each joint
      // runs one frame ahead of the joint before it.
      const float a = 0.01f * float(f + j);
      q.insert(q.end(), {0, std::sin(a), 0, std::cos(a)});
    }
    s.channels.push_back({0x2, uint8_t(j), fixture::motion_floats(q)});
  }
  std::vector<float> root;
  // The root channel has three floats per frame where the joints have four, the same (0, 0, 1)
  // throughout.
  for (uint32_t f = 0; f < kFrames; ++f) root.insert(root.end(), {0, 0, 1});
  s.channels.push_back({0x1, 0, fixture::motion_floats(root)});
  return fixture::motion_bank({fixture::motion_record(s)});
}

void BM_QuatStepWithBlend50Joints(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory");
    return;
  }
  fixture::ModelChunkSpec spec;
  // A single chain of joints, with 255 as the parent of the first.
  for (uint32_t j = 0; j < kJoints; ++j)
    spec.joints.push_back({uint8_t(j ? j - 1 : 255), 2, 0, 1, 0});
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
  Model* model = emu::to_ptr<Model>(kModelAt);
  *model = Model{};
  model_init(model, kChunkAt, nullptr, kBufferAt, 0);
  const fixture::Bytes bank = walk_bank();
  std::memcpy(emu::to_ptr<uint8_t>(kBankAt), bank.data(), bank.size());
  auto* links = emu::to_ptr<MotionObjectLinks>(kLinksAt);
  motion_controller_create(kControllerAt, links, 2, 0, 0, 0);
  // The controller is reached through the links, so it can be fetched only after the creation call
  // has been given them.
  MotionController* c = links->motion.get();
  motion_bind_model(c, model, 0);
  c->flags = 0;
  // Starts the bank's only record, index 0, so the bank must already be in console memory and the
  // model bound.
  motion_ops(c).start(c, kBankAt, motion_code(0, 8), kMotionStatusRootMotion);
  // Declared outside the loop, so the step gets the same root on every pass and not a fresh
  // origin.
  Vec4 root{0, 0, 0, 1};
  for (auto _ : state) {
    c->blend_remaining = 4;  // keep blending on every frame measured
    // The frame is opened and the track kept before the step poses the joints; the blend step
    // comes last because it works on the matrices the step has written.
    motion_ops(c).begin_frame(c);
    motion_ops(c).keep(c, 0);
    benchmark::DoNotOptimize(motion_ops(c).step(c, &root));
    motion_ops(c).blend_step(c);
  }
  // Items are joints, so the reported rate is joints per second and not frames.
  state.SetItemsProcessed(state.iterations() * kJoints);
}
BENCHMARK(BM_QuatStepWithBlend50Joints)->Unit(benchmark::kMicrosecond);

}  // namespace

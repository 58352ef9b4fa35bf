// One step of the eleven point chains of class 0 kind 3 (35 points) on a 48-joint skeleton,
// joint writes included.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_model.h"
#include "class/c_pchain.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "sdk/vu0_math.h"

namespace {

// Builds a model from a generated chunk in emulated memory, hangs point chains on it and times
// pchain_simulate. The chunk feeds model_init, the joints' world matrices are then filled by hand,
// and only after that are the chains set up and stepped once untimed.
constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kModelBufferAt = 0x00310000;
constexpr uint32_t kChainAt = 0x00500000;
constexpr uint32_t kChainBufferAt = 0x00500100;

void BM_StepClass0Kind3(benchmark::State& state) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory full");
    return;
  }
  sys_arena_select();
  ot_begin_frame(0);
  fixture::ModelChunkSpec spec;
  // The joints form one line: joint 0 has 255 in place of a parent, and joint 47 hangs from joint
  // 46.
  for (uint32_t j = 0; j < 48; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 1.5f, -4.0f, 0.5f});
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kModelBufferAt, 0);
  Mat4* world = emu::to_ptr<Mat4>(m->world);
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    const ModelJoint* joint = model_joint(m, j);
    // Ascending order matters, since each product reads the matrix finished just before it; joint
    // 0 starts from the model's root.
    Vu0MultiplyMatrix(world[j], j == 0 ? m->root : world[j - 1], joint->local);
  }
  scene_sway.output_a = Vec4{0.2f, 0.0f, 0.1f, 0.0f};
  PointChain* chain = emu::to_ptr<PointChain>(kChainAt);
  pchain_setup(chain, kChainBufferAt, m, 0, 3, 0);
  if (chain->chain_count != 11) {
    state.SkipWithError("class 0 kind 3 has not eleven chains");
    return;
  }
  pchain_simulate(chain, 0);  // first use and its pre-run
  for (auto _ : state) {
    pchain_simulate(chain, 0);
    // Makes the compiler treat memory as read here, so the step's writes cannot be dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StepClass0Kind3)->Unit(benchmark::kMicrosecond);

}  // namespace

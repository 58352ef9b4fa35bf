// One frame of a 50-joint, 30-part model: its world and skinning matrices, and its packets
// (all parts plain, or with a sixth of them needing packets of their own).
#include <benchmark/benchmark.h>

#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "fixtures/fixtures.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00400000;
constexpr int kJoints = 50, kParts = 30;

// On failure the state is already marked as skipped, so a caller that gets null only has to
// return.
Model* build_model(benchmark::State& state) {
  // The library may call a benchmark function several times while it settles on an iteration
  // count, so every build starts from cleared memory.
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) {
    state.SkipWithError("console memory full");
    return nullptr;
  }
  EmuInitMicroProgramTags();
  sys_arena_select();
  Vu0IdentityMatrix(CameraScreenMatrix);
  Vu0IdentityMatrix(CameraClipMatrix);
  fixture::ModelChunkSpec spec;
  spec.parts.resize(kParts);
  // Two strips of 24 vertices in each of 30 parts make 1,440 vertices for the model.
  for (auto& p : spec.parts) p.strips = {fixture::strip_spec(24), fixture::strip_spec(24)};
  // The joints form one chain, each the child of the one before, so the last matrix depends on all
  // 49 above it.
  for (int j = 0; j < kJoints; ++j)
    spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 1, 0.0f, 1.0f, 0.0f});
  const fixture::Bytes chunk = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kBufferAt, 0);
  model_select_frame_buffer(m);
  return m;
}

void BM_WorldMatrices(benchmark::State& state) {
  Model* m = build_model(state);
  if (!m) return;
  int16_t turn = 0;
  for (auto _ : state) {
    model_compute_world_matrices(m, Vec4{1, 2, 3, 1}, AngleVec{0, turn, 0});
    // The heading changes on every pass and wraps at 4,096: after 4,095 comes 6.
    turn = int16_t((turn + 7) & 0xfff);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WorldMatrices)->Unit(benchmark::kMicrosecond);

void BM_DrawPackets(benchmark::State& state) {
  Model* m = build_model(state);
  if (!m) return;
  const bool special = state.range(0) != 0;
  if (special) {
    // One flag each for parts 0, 6, 12, 18 and 24, which is five of the 30. The stride of 6 keeps
    // the highest index below kParts.
    const uint32_t flags[] = {0x1, 0x400, 0x100, 0x2000, 0x80};
    for (int i = 0; i < 5; ++i) {
      ModelPart* part = model_part(m, uint32_t(i * 6));
      part->flags = flags[i];
      // The accessor returns a const record, hence the cast. The change lasts until the next build
      // copies the chunk in again.
      const_cast<ModelPartRecord*>(model_part_record(part))->centre[2] = 1000.0f;
    }
  }
  for (auto _ : state) {
    // Arena, ordering table and main list are all reset before the draw, so each pass builds its
    // packets from the same empty start.
    sys_arena_select();
    ot_begin_frame(0);
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    model_draw(m, nullptr);
    benchmark::ClobberMemory();
  }
}
// Argument 0 draws all parts plain; argument 1 first sets the five flags.
BENCHMARK(BM_DrawPackets)->Arg(0)->Arg(1)->ArgName("special")->Unit(benchmark::kMicrosecond);

}  // namespace

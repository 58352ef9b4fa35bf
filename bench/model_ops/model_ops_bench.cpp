// Per-frame model operations: a face of 4 strips x 64 vertices with 8 morph targets, two of
// them weighted, rebuilt into the current frame buffer; and the nearest-vertex search over a
// 30-part model's part of 8 strips x 64 vertices.
#include <benchmark/benchmark.h>

#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace {

constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00400000;

Model* build(const fixture::ModelChunkSpec& spec) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  if (!sys_static_blocks_init()) return nullptr;
  sys_arena_select();
  ot_begin_frame(0);
  const fixture::Bytes bytes = fixture::model_chunk(spec);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), bytes.data(), bytes.size());
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  model_init(m, kChunkAt, nullptr, kBufferAt, 0);
  return m;
}

void BM_ApplyMorphFace(benchmark::State& state) {
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips.assign(4, fixture::strip_spec(64, 0, 0, 8, 0.01f));
  Model* m = build(spec);
  if (!m) {
    state.SkipWithError("console memory full");
    return;
  }
  float* w = emu::to_ptr<float>(model_part(m, 0)->morph_weights);
  w[2] = 0.5f;
  w[5] = 0.25f;
  for (auto _ : state) {
    model_apply_morph(m, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ApplyMorphFace)->Unit(benchmark::kMicrosecond);

void BM_FindNearestVertex(benchmark::State& state) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(30);
  spec.parts[23].strips.assign(8, fixture::strip_spec(64));
  Model* m = build(spec);
  if (!m) {
    state.SkipWithError("console memory full");
    return;
  }
  const Vec4 point{72, 36.4f, 60.3f, 1};
  for (auto _ : state) benchmark::DoNotOptimize(model_find_nearest_vertex(m, 23, point));
}
BENCHMARK(BM_FindNearestVertex)->Unit(benchmark::kMicrosecond);

}  // namespace
